// Bound propagation of the global optimiser over a box of column bounds: the linear
// rows and the objective cut-off of the operation model, the atomic rows of the atomic
// model with their backward steps and probing, period windows of periodic operands,
// integer inference, and the tightening of columns by minimising and maximising them
// over the box's linear relaxation.
//
// A box proved empty is reported through an int flag with status 0; a nonzero status
// is an error of the solve (2001 memory, 2017 time limit, 2023 stop asked, 2067 an
// operator code without a step).
#pragma once

#include <cstdio>

#include "global/box_pool.h"
#include "kavor.h"
#include "runtime/timestamp.h"

// The worklist of the backward propagation: signed column indices (the sign travels
// with the column).  The top index is held by the caller.
struct PropStack {
  int capacity;
  int *data;
};
// Makes an empty stack of the given capacity (0 or 2001) and releases one.
int ia_stack_init(PropStack *stack, int capacity);
void ia_stack_free(PropStack *stack);
// Pushes value, doubling the capacity when at most two slots are left.  Nothing when the
// stack is null; 2001 when the stack cannot grow (nothing is pushed, the stack is left
// empty and must not be used further).
int ia_stack_push(PropStack *stack, int *top, int value);

// The backward step through one atomic row w = op(operands): the operands' ranges are
// narrowed from w's range and integer operands rounded inward.  The row is |signedRow|;
// a positive sign lets the logarithm and square-root family impose its operand domain.
// Column operands past the first norig columns are pushed onto the stack (when given).
// 0 (also when the row has no step), 2067 for an operator without a known class, 2001
// when the stack cannot grow, or 0 with *infeasible set when the box is empty.
int ia_bwd_aux_row(KXmodel M, int signedRow, int norig, int *top, PropStack *stack, int *infeasible);
// Carries a change of the auxiliary column j through the rows that define it and the
// columns met there.  defrow gives the defining atomic row of each column (-1 none).
// 0 or 2001; an empty box only through *infeasible.
int ia_prop_from_column(KXmodel M, const int *defrow, PropStack *stack, int norig, int j, int *infeasible);

// Propagation over the atomic model M (the box is M's instruction-list bounds; the
// first norig columns are also written into box).  P is the controlling model: the
// per-iteration poll goes to P, the polls inside the sweeps to its parent.  sense is
// the objective sense (1 or -1; anything else switches the cut-off off) and incumbent
// the best value in minimisation form (null: none).  Columns narrower than minwidth
// are not narrowed from rows or the objective.
int ia_prop_nl_box(KXmodel M, KXmodel P, GopBox *box, int norig, double sense, const double *incumbent,
                   int *infeasible, double minwidth, TimeStamp start, int maxiter, int extended);
// Up to 50 iterations of the above; in the extended mode also the three probing passes.
int ia_cons_prop_nl(KXmodel M, KXmodel P, GopBox *box, int norig, double sense, const double *incumbent,
                    int *infeasible, double minwidth, TimeStamp start, int extended);
// The probing passes of the extended mode: the condition of every IF row, the integer
// columns that occur nonlinearly, and the factors of products forced to zero.
int ia_probe_if_conditions(KXmodel M, KXmodel P, GopBox *box, int norig, double sense, const double *incumbent,
                           int *infeasible, double minwidth, TimeStamp start, int maxiter, int extended);
int ia_probe_int_columns(KXmodel M, KXmodel P, GopBox *box, int norig, double sense, const double *incumbent,
                         int *infeasible, double minwidth, TimeStamp start, int maxiter, int extended);
int ia_probe_zero_products(KXmodel M, KXmodel P, GopBox *box, int norig, double sense, const double *incumbent,
                           int *infeasible, double minwidth, TimeStamp start, int maxiter, int extended);

// Tightens box over M's linear row entries (coefficients from values, one per matrix
// entry) and the objective cut-off (linear costs c, the incumbent in minimisation form).
// 0, 2001 or 2023; an empty box through *infeasible.
int ia_cons_prop_lp(KXmodel M, KXmodel P, GopBox *box, const double *c, const double *values, double sense,
                    const double *incumbent, int *infeasible, double minwidth, TimeStamp start, int extended);

// Cuts the range of an operand of a periodic or saturating operator down to one window
// when the operand and every auxiliary column it is built from occur nowhere else.
// 0, 2001 or 2023.
int ia_find_period_shifts(KXmodel M, KXmodel P, GopBox *box, int norig, TimeStamp start);

// Marks columns integer (or binary) when the rows that define them make them so; repeats
// until a pass marks nothing.  0, or 2067 for a row with an unknown operator.
int ia_infer_int_columns(KXmodel M);
int ia_infer_int_row(KXmodel M, int row);

// Minimises and maximises the candidate columns of box over the linear relaxation C and
// moves the box's bounds to the optima (integer columns first, then continuous ones).
// *infeasible is cleared and never set: an infeasible bound problem proves nothing here.
// The counters are added to; their totals go into mainModel's global result record.
int var_minmax(KXmodel C, KXmodel mainModel, GopBox *box, int *infeasible, int n, int printLevel,
               const int *nlflags, const char *types, int relbrndmd, double ceilval, const void *reserved,
               int kind, double iteration, double *lpCount, double *nlpCount, double *mipCount,
               double *simIter, double *ipmIter, double *nlpIter, double *mipBranch, int *luOk,
               int *luStable, int *luTotal, TimeStamp start, int inBox, const double *incumbent,
               int incumbentExists, int objVar, int linearIntsOnce, FILE *fp);
