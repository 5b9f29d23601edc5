// The routines the interpreter, its operators and its derivative machinery share: the
// node lists of the symbolic pass, the reverse-mode tape, the operator cases, and the
// Taylor coefficient rules.
#pragma once

#include "nlp/eval/evaluator.h"
#include "nlp/loader/loader.h"
#include "nlp/reform/builders.h"
#include "nlp/eval/workspace.h"

// --- Stacks and node lists -----------------------------------------------------------

// Grows an array to at least n entries, at least doubling it; 0 or 2001.
int ev_grow_ints(WorkArray<int> *w, long long n);
int ev_grow_doubles(WorkArray<double> *w, long long n);
// Doubles the node pool and puts the new nodes on the free list; 0 or 2001.
int ev_grow_node_pool(InstructionList *il);
// Takes a node off the free list (growing the pool when it is empty): variable v,
// coefficient c, aux a, no successor.
int ev_take_node(InstructionList *il, int v, double c, int a, int *node);
// Makes room for the level above the top in every per-level array the work uses.
int ev_reserve_level(EvalCall &c);
// Marks every node of a list nonlinear and raises the flag (symbolic pass only).
void ev_mark_list_nonlinear(int work, int *nlFlag, int head, int *aux, int *next);
// Merges two lists sorted by decreasing variable into *result (see workspace.cpp);
// 0, or 1 for a head below -1.
int ev_merge_var_lists(int *opFlag, int *headA, int *headB, int *result, InstructionList *il);
// The quadratic-term list of A + B, left in *quadA.
int ev_add_quadratic_terms(int work, int nlFlag, int quadFlag, int *quadA, int *quadB, int varA,
                           int varB, double valueA, double valueB, InstructionList *il);
// Merges quadratic-term list B into A.
int ev_merge_quadratic_lists(int *headA, int *headB, InstructionList *il);
// Multiplies every partner coefficient of a quadratic-term list.
void ev_scale_quadratic_terms(double factor, int head, InstructionList *il);
// Returns one quadratic-term list to the pool; the head becomes -1.
void ev_free_quadratic_list(int *head, InstructionList *il);
// Returns the lists of levels top down to 0 (variable lists and quadratic lists).
void ev_free_all_levels(EvalCall &c);

// --- Reverse-mode tape -----------------------------------------------------------------

int der_set_double(WorkArray<double> *w, int index, double value);
int der_set_int(WorkArray<int> *w, int index, int value);
// Appends the node of an operator with n (1 or 2) operands whose first is at level.
int der_tape_push(KXmodel m, int n, int level, int *counter, double p1, double p2);
// Fills the gradient (one entry per variable) from the tape; 0, 11 or 2001.
int der_reverse_sweep(KXmodel m, int last, double *gradient);

// --- Operators ---------------------------------------------------------------------------

// One operator case; returns 0 to go on or the status that ends the call.
typedef int (*EvOperator)(EvalCall &c, int code);

int ev_op_plus_minus(EvalCall &c, int code);
int ev_op_multiply_case(EvalCall &c, int code);
int ev_op_divide(EvalCall &c, int code);
int ev_op_negate(EvalCall &c, int code);
int ev_op_posate(EvalCall &c, int code);
int ev_op_scale(EvalCall &c, int code);
int ev_op_sqr(EvalCall &c, int code);
// The product of levels L and M into L.
int ev_op_multiply(EvalCall &c, int L, int M);
// The quadratic-term list of (c1 + list1)(c2 + list2) into *out.
int ev_quad_product(int head1, int head2, double c1, double c2, int *out, InstructionList *il);
// Operators whose own rules come later: their symbolic step, 2067 in any other work.
int ev_op_pending(EvalCall &c, int code);

// Faults add and kinds combine from level j into level i.
void ev_combine(EvalCall &c, int i, int j, int code);
// Merges the variable lists of levels base..last into base with marking, raises the
// nonlinear flag and records the code; quadratic terms of levels last..0 go.
int ev_nonlinear_merge(EvalCall &c, int base, int last, int code);

// --- Pushes --------------------------------------------------------------------------------

int ev_push_operand(EvalCall &c, int code);
int ev_push_vector(EvalCall &c, int code);
int ev_push_stoch_param(EvalCall &c, int code);
// A constant level (value v, kind 0 or 1) above the top.
int ev_push_constant(EvalCall &c, double v, int kind, int fault);
