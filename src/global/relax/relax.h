// The convex-relaxation framework of the global optimiser: derived models, the
// relaxation passes with their per-instruction dispatcher, sub-expression matching and
// reuse, and the relaxation routines of the operators.
#pragma once

#include "global/gop.h"

#include "kavor.h"
#include "nlp/loader/records.h"

struct LpNlpSolution;

// --- Derived models -------------------------------------------------------------------

// Makes *out a loaded model derived from parent (its instruction list, callbacks,
// parameters and remaining time); loading it runs the relaxation passes its kind asks
// for.  0, 2001, 2017 or the code of the failing step; *out is null on failure.
int rlx_create_derived_model(KXmodel *out, KXmodel parent, int kind);

// --- Passes and dispatcher --------------------------------------------------------------

// The dispatcher's operand stack: per entry the first word of the span computing it and
// the number of column pushes in that span (0 = constant).
struct RlxOperandStack {
  int capacity;
  int *start;
  int *nvars;
};

int rlx_stack_create(RlxOperandStack *stack, int capacity);
void rlx_stack_free(RlxOperandStack *stack);

// Walks function index of set (0 objectives, 1 rows), or the span [begin, end) when
// index is -1, and hands each column-dependent operator to its routine.
int rlx_relax_instruction(KXmodel model, int set, int index, int begin, int end,
                          RlxOperandStack *stack, int top, int mode);
// Appends code to the model's relaxed-operator list unless it is there already.
void rlx_note_operator(KXmodel model, int code);
int rlx_cmp_int(const void *a, const void *b);
// Developer aid: writes every row's code words to a text file.
int rlx_dump_rows(KXmodel model, const char *path);

// A relaxation routine of one operator application (the operator word at pos).
typedef int (*RlxRoutine)(KXmodel model, int set, int index, int pos, RlxOperandStack *stack,
                          int *top, int mode);

// --- Matching, folding and reuse ---------------------------------------------------------

// 1 when codeA[beginA, endA) and codeB[beginB, endB) compute the same sub-expression.
int rlx_match_subexpr(const NumberTable *numbers, const double *constants,
                      const StringTable *strings, const int *codeB, const int *codeA, int beginA,
                      int endA, int beginB, int endB);
// *col: the column of the first row of the block (from row 0) that defines the span
// [begin, end) of words, else -1.  0 or 2010.
int rlx2_match_subexpr_rows(const NumberTable *numbers, const double *constants,
                            const StringTable *strings, const CodeBlock *rows, const int *words,
                            int begin, int end, int *col);
// The column defined by an atomic row (from the first atomic row on, rows flagged 2
// skipped) whose expression equals code[begin, end); -1 when none.
int rlx_search_atomic_rows(KXmodel model, const int *code, int begin, int end);
// Folds the operand span [begin, end) of function index of set into a number push or a
// single column push (see the routines' contract).
int rlx2_fold_subexpr(int unused, KXmodel model, int set, int index, int begin, int end,
                      int *col, double *value, double *lower, double *upper, int *isConst,
                      int *varCount);
int rlx2_find_aux_row(KXmodel model, const CodeBlock *block, const CodeBlock *rows,
                      const NlpVarData *vars, int begin, int end, int excluded, int *col,
                      double *lower, double *upper, int *fromTail);

// Interval evaluation of code words [begin, end) of set at the current point.
int rlx_eval_span(KXmodel model, int set, int begin, int end, double *value, double *lower,
                  double *upper);
// Every word of [from, to) of the block becomes EP_NO_OP (counted).
void rlx_blank(CodeBlock *block, int from, int to);
CodeBlock *rlx_block(KXmodel model, int set);
// The mode a routine tests for the bound-only level: mode - 10 from 12 up.
inline int rlx_level(int mode) { return mode >= 12 ? mode - 10 : mode; }

// --- The unary frame -------------------------------------------------------------------

struct RlxFrame {
  KXmodel model;
  int set, index, pos, mode;
  RlxOperandStack *stack;
  int *top;
  int s;             // first word of the instruction
  int x;             // operand column after the fold (-1 none)
  double lo, hi;     // operand range
  bool noCuts;       // the operand counts as constant: no cut rows
  int w;             // result column
  int op;            // the operator word
};

// Operator-specific parts of the frame.  fold null: the shared fold; cuts null: none.
// fold returns an error code and sets *finished when the instruction was settled.
struct RlxUnaryRules {
  int (*fold)(RlxFrame &f, bool *finished);
  int (*cuts)(RlxFrame &f);
  bool integerResult;  // the result of an integer operand is integer
  bool nonnegativeResult = false;  // the result interval starts at 0 at the lowest
};
int rlx_unary_frame(KXmodel model, int set, int index, int pos, RlxOperandStack *stack, int *top,
                    int mode, const RlxUnaryRules &rules);
// The operand span [s, pos) of the frame as one column: the pushed column itself when
// the span is one push over a proper range (*single true), else the column of an atomic
// defining row, else a new column over the span's interval with its defining row; the
// span then reads that column.  f.x, f.lo and f.hi are set.  0 or an error code.
int rlx_operand_column(RlxFrame &f, bool *single);
// lin_add_envelope_cuts over [l, u] for the instruction of the frame.
int rlx_envelope(RlxFrame &f, double l, double u, int secant, int convex);
// Cut rows of an operator of one curvature on either side of 0 (convexAbove and
// convexBelow: 1 convex, 0 concave), or of the univariate rule with the curvature code
// across 0; domain: the operand is held to [-1, 1] first.  Nothing at level 3.
int rlx_curvature_cuts(RlxFrame &f, bool domain, int convexAbove, int convexBelow, int code);
// Row x + c on its own (number entry c), closed with the side: a statement no point
// of the box meets.
int rlx_infeasible_row(RlxFrame &f, int number, char side);

// --- Operator routines -----------------------------------------------------------------

int rlx_exp(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_erf(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_log(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_lgm(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_sqrt(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_abs(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_sqr(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_sin(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_cos(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_tan(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_asin(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_acos(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_atan(KXmodel, int, int, int, RlxOperandStack *, int *, int);

// Routines of the hyperbolic, two-argument and composite operators (rlx_hyp.cpp,
// rlx_binary.cpp, rlx_sum_reuse.cpp, rlx_product.cpp, rlx_quotient.cpp, rlx_power.cpp,
// rlx_maxmin.cpp, rlx_logic.cpp, rlx_compare.cpp, rlx_step.cpp, rlx_mod.cpp).
int rlx_sinh(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_cosh(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_tanh(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_asinh(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_acosh(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_atanh(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_atan2(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_logb(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_trunc(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx_plus_minus(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_multiply(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_divide(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_power(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_eq_ne(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_compare(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_mod(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_fpa(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_fpl(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_pel(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_peb(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_pps(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_wrap(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_xexpnax(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_not(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_psn(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_psl(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_sign(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_floor(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_normdens(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_normsinv(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_int(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_lnpsnx(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_if(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_normpdf(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_normcdf(KXmodel, int, int, int, RlxOperandStack *, int *, int);
int rlx2_max(KXmodel, int, int, int, int, RlxOperandStack *, int *, int);
int rlx2_min(KXmodel, int, int, int, int, RlxOperandStack *, int *, int);
int rlx2_and_or(KXmodel, int, int, int, int, int, RlxOperandStack *, int *, int);

// The quadratic-mode reformulation that replaces the atomic walk when
// KX_IPARAM_GOP_QUADMD is set.
int lin_reform_quadratic_mode(KXmodel model);

// --- Services of the global optimiser ------------------------------------------------------

// The optimiser's own routines (start points, column tests, solution copies, the
// callback poll and the sub-solve wrappers) are declared in global/gop.h.


// --- Tangent cuts of the atomic rows ----------------------------------------------------

// Adds tangent cuts of the atomic model's nonlinear rows at the point to the relaxation
// (prev: the point of the previous cuts, degree 0 or 1).  0 or an error code.
int add_recur_tgcuts(KXmodel relax, KXmodel atomic, const double *point, double *prev, int degree);
// Deletes the added cut rows that are slack at the relaxation's solution.
int rlx2_drop_slack_cuts(KXmodel relax, KXmodel atomic);
// Records the cut rows of the atomic model's table for the box.
int rlx2_list_cut_rows(KXmodel atomic, GopBox *box);
