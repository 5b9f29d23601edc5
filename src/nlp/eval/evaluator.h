// The instruction-list evaluator as the loader and its neighbours call it: the
// interpreter, the node pool of its term lists, the operator-code list it keeps in the
// model, the sizing of its derivative work, and the evaluation callbacks that a load
// installs in the model.
#pragma once

#include "kavor.h"
#include "nlp/loader/records.h"

// Modes of KXexecuteInstruct: 0 is the symbolic pass.
constexpr int EV_MODE_SYMBOLIC = 0;
// Status of an evaluation that met an argument outside an operator's domain.
constexpr int EV_DOMAIN_FAULT = 11;
// First room of the model's operator-code list: every code an instruction list can
// hold (EP_NO_OP and 1001 to 1166 without 1099); the evaluator doubles it when full.
constexpr int EV_OPCODE_ROOM = 166;

// Sizes the node pool to max(variables, 1000) nodes and links them in order.
int ev_size_work_lists(const NlpVarData *vars, WorkArray<double> *coef, WorkArray<int> *aux,
                       WorkArray<int> *var, WorkArray<int> *next);
// Returns the quadratic-term lists of levels top down to 0 to the free list.
void ev_free_stack_lists(WorkArray<int> *levelLink, int top, int *freeHead, WorkArray<int> *next,
                         WorkArray<int> *aux);
// Returns a simple node list to the free list; a negative head does nothing.
void ev_free_node_list(int head, int *freeHead, int *next);
// Adds an operator code to the model's list of codes met (once), growing the list.
void ev_note_opcode(KXmodel model, int code);

int der_size_hessian_arrays(KXmodel model);
int der_size_jacobian_arrays(KXmodel model);

int ev_funcalc_callback(KXmodel model, void *data, int row, double *x, int jDiff, double xjBase,
                        double *value, void *reserved);
int ev_gradcalc_callback(KXmodel model, void *data, int row, double *x, double *lower,
                         double *upper, int newPoint, int nPartial, int *partials,
                         double *values);
int ev_hessian_callback(KXmodel model, void *data, int row, double *x, double *direction,
                        double *lower, double *upper, int newPoint, int nPartial,
                        int *partials, double *values);
