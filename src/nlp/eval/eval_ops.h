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
// Links node k after *tail, or makes it *head of an empty list (*tail < 0); k becomes
// the tail.
void ev_append_node(InstructionList *il, int k, int *head, int *tail);
// Takes a node as ev_take_node does and appends it to the list *head .. *tail.
int ev_push_node(InstructionList *il, int v, double c, int a, int *head, int *tail);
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

// --- Steps the operator cases share (op_common.cpp) -----------------------------------

// The instruction list's operand constants (null when absent) and the three the
// operators read: the infinity H, the slope 1e15 and the zero threshold Z.
const double *ev_constants(const EvalCall &c);
double ev_huge(const EvalCall &c);
double ev_slope(const EvalCall &c);
double ev_zero(const EvalCall &c);
bool ev_has_vars(const EvalCall &c, int level);
// Frees the quadratic-term lists of levels from down to 0 (under the quadratic check,
// while the quadratic flag is set) and clears the flag.
void ev_drop_quadratic(EvalCall &c, int from);
// The symbolic step of a nonlinear operator on two levels that need not be adjacent:
// flags raised, code recorded, M's list merged into L's with marking, faults and kinds
// combined, value 0.
int ev_nonlinear_pair(EvalCall &c, int L, int M, int code);
// True when any of the levels f .. last carries variables.
bool ev_any_vars(const EvalCall &c, int f, int last);
// The symbolic step of an operator over the top n levels f .. top with variable
// operands: flags raised, code recorded, the lists merged into f, which becomes the top
// with value 0.  Faults and kinds are left to the caller.
int ev_nonlinear_top(EvalCall &c, int code, int n, int f);
// The domain fault of a two-operand operator on levels i and j = i + 1: level i becomes
// the infinity H, its derivative H, its tape node (kept in shape) has partials H and its
// Taylor vector is 0.  Faults and kinds are left to the caller.
int ev_binary_fault(EvalCall &c, int i, int j);
// The derivative step of a one-operand operator with local derivative f on level i,
// and of a two-operand operator on levels i and i + 1.
int ev_deriv_unary(EvalCall &c, int i, double f);
int ev_deriv_binary(EvalCall &c, int i, double p1, double p2);
// A tape node of n operands at the given levels (in operand order), whose result is
// level `result`.
int ev_tape_node(EvalCall &c, int n, const int *levels, const double *partials, int result);
// Returns the variable (or position) list of a level to the pool.
void ev_release_list(EvalCall &c, int level);
// Taylor work: level i becomes the constant v (its list and those of levels i + 1 ..
// last returned to the pool).
int ev_taylor_constant(EvalCall &c, int i, int last, double v);
// Taylor work: the vector and list of level `from` move to level `to` (to's list is
// released first; from is left without a list).
int ev_taylor_move(EvalCall &c, int from, int to);
// A copy of a list in fresh pool nodes (order, variables, marks and coefficients kept).
int ev_copy_var_list(InstructionList *il, int head, int *copy);
// The symbolic merge of the top n levels into the lowest, with the operator flag as it
// stands; the top becomes the lowest level.  A single level has its list marked.
int ev_merge_top_lists(EvalCall &c, int n);
// The count word after an operator code: 0 and the count, or 2067 when it is missing.
int ev_count_word(const EvalCall &c, long long *n);

// --- Comparison, logical and aggregate steps used by other operators --------------------

// The relative tolerance of the comparisons and the value and partials of comparison
// `code` of a and b.
double ev_cmp_tolerance(double x, double zero);
double ev_cmp_value(int code, double a, double b, double zero);
void ev_cmp_partials(int code, double a, double b, double *p1, double *p2);
// The comparison step on levels L and M, result into L.
int ev_op_compare(EvalCall &c, int code, int L, int M);
int ev_op_equal(EvalCall &c, int L, int M);
int ev_op_and(EvalCall &c, int L, int M);
int ev_op_or(EvalCall &c, int L, int M);
// The IF step with condition, then and else levels; `scratch` is a level above every
// operand that Taylor work may use.  The partial by the condition of c (t - e) + e as
// the smoothed selection gives it.
int ev_op_if(EvalCall &c, int cond, int then, int other, int scratch);
double ev_if_condition_partial(double cond, double then, double other);
// The sum of the top n levels into the lowest.
int ev_op_sum(EvalCall &c, int n);

// --- Operator cases --------------------------------------------------------------------

int ev_op_logexp_unary(EvalCall &c, int code);
int ev_op_logexp_binary(EvalCall &c, int code);
int ev_op_pi(EvalCall &c, int code);
int ev_op_trig_unary(EvalCall &c, int code);
int ev_op_atan2(EvalCall &c, int code);
int ev_op_power(EvalCall &c, int code);
int ev_op_round_unary(EvalCall &c, int code);
int ev_op_round_binary(EvalCall &c, int code);
int ev_op_compare_case(EvalCall &c, int code);
int ev_op_logic_case(EvalCall &c, int code);
int ev_op_not(EvalCall &c, int code);
int ev_op_truth(EvalCall &c, int code);
int ev_op_if_case(EvalCall &c, int code);
int ev_op_sum_case(EvalCall &c, int code);
int ev_op_avg(EvalCall &c, int code);
int ev_op_minmax(EvalCall &c, int code);
int ev_op_npv(EvalCall &c, int code);
int ev_op_vand_vor(EvalCall &c, int code);
int ev_op_sumprod(EvalCall &c, int code);
int ev_op_sumif(EvalCall &c, int code);
int ev_op_vlookup(EvalCall &c, int code);
int ev_op_vmult(EvalCall &c, int code);
int ev_op_user(EvalCall &c, int code);
int ev_op_rand(EvalCall &c, int code);
int ev_op_usrcod(EvalCall &c, int code);
int ev_op_multinv(EvalCall &c, int code);
int ev_op_normal(EvalCall &c, int code);
int ev_op_queue(EvalCall &c, int code);
int ev_op_dist2(EvalCall &c, int code);
int ev_op_dist3(EvalCall &c, int code);
int ev_op_dist4(EvalCall &c, int code);

// --- Pushes --------------------------------------------------------------------------------

int ev_push_operand(EvalCall &c, int code);
int ev_push_vector(EvalCall &c, int code);
int ev_push_stoch_param(EvalCall &c, int code);
// A constant level (value v, kind 0 or 1) above the top.
int ev_push_constant(EvalCall &c, double v, int kind, int fault);
