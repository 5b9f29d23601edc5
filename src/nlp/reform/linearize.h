// Linearisation of nonsmooth and logical operators into big-M rows: the walk over one
// function's code, the operator routines and the product and power rewrites.
#pragma once

#include "kavor.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_routines.h"

// What every routine sees: the function's own block (objectives or rows), the row
// block that receives the new rows, the variables, the numbers, the constant slots
// (big-M at operand -1, delta -2, infinity -3), the walk's stack and its top index.
struct LinWalk {
  KXmodel model;
  CodeBlock *fb;
  CodeBlock *rb;
  NlpVarData *vars;
  NumberTable *numbers;
  const double *constants;
  LinOperandStack *stack;
  int *top;
  int level;
  int set;   // 0 objective block, 1 row block
  int func;  // function walked
};

// Operator linearisations; p is the operator's position in w.fb.
int lin_linearize_abs(LinWalk &w, int p);
int lin_linearize_min_max(LinWalk &w, int p, int k);
int lin_linearize_and_or(LinWalk &w, int p, bool isAnd, int lower, int upper, int end);
int lin_linearize_not(LinWalk &w, int p);
int lin_linearize_comparison(LinWalk &w, int p);
int lin_linearize_equality(LinWalk &w, int p);
int lin_linearize_sign(LinWalk &w, int p);
int lin_linearize_floor(LinWalk &w, int p);
int lin_linearize_if(LinWalk &w, int p);

// Product and power rewrites (no stack pops; a pattern that does not match changes
// nothing).
int lin_linearize_complementarity(LinWalk &w, int p);
int lin_reorder_product_chain(LinWalk &w, int p);
int lin_linearize_binary_product(LinWalk &w, int p);
int lin_reduce_binary_power(LinWalk &w, int p);

// Walks function index of the block (0 objectives, 1 rows).
int lin_linearize_operators(KXmodel model, int set, int index, LinOperandStack *stack, int level);

// Shared by the routines: row emission and the replacement of a sub-expression.
namespace linz {
// Entry k of the stack: its start, and the end of its code (next entry's start, or
// the operator position for the top).
int start(const LinWalk &w, int k);
int end(const LinWalk &w, int k, int p);
// Appends code words of the row being built.
int var(LinWalk &w, int j);
int num(LinWalk &w, int operand);
int op(LinWalk &w, int code);
int copy(LinWalk &w, int from, int to);
int close(LinWalk &w, char type);
// Row pieces that recur: "K * v" combined into the row (K the operand word of a
// constant), and "+ v" / "- v".
int times(LinWalk &w, int k, int v, int combine);
int plus_var(LinWalk &w, int v);
int minus_var(LinWalk &w, int v);
// Adds a variable; on failure the caller restores through Saved.
int add(LinWalk &w, char type, double lo, double up, int *index);
double bigM(const LinWalk &w);
// The big-M of one operator: its value, and the operand word that pushes it (-1, the
// parameter's slot, or a number of the table when a larger M was needed).
struct BigM {
  double value;
  int operand;
};
// The range of the code words [from, to) of the function's block over the variables'
// bounds; false when it is not finite (or not known).
bool range_of(const LinWalk &w, int from, int to, double *lo, double *hi);
// True when that range is finite (and below the size taken as unknown), so that some
// M makes the operator's rows exact.
bool range_known(const LinWalk &w, int from, int to);
// The largest magnitude of that range; HUGE_VAL when it is not known.
double magnitude(const LinWalk &w, int from, int to);
// The parameter's M when it is at least need (or need is not finite), else need
// itself, appended to the number table.  0 or 2001.
int size_big_m(LinWalk &w, double need, BigM *m);
// Saves the variable and function counts for a restore on failure.
struct Saved {
  int vars, added, ints, funcs;
};
Saved save(const LinWalk &w);
int fail(LinWalk &w, const Saved &s, int rc);
// Writes EP_PUSH_VAR v at s and blanks s + 2 .. last (inclusive).
void replace(LinWalk &w, int s, int last, int v);
bool is_binary_push(const LinWalk &w, int from, int to, int *var);
// Bounds of a comparison's two binaries b1 and b2: fixed when its operands [s1, e1) and
// [s2, e2) are the same words, else [0, 1].
struct ComparisonBounds {
  double lo1, up1, lo2, up2;
};
ComparisonBounds comparison_bounds(const LinWalk &w, int code, int s1, int e1, int s2, int e2);
// Upper bound of SIGN's negative (or positive) switch over the operand [from, to): 0 when
// the operand's range excludes that side, else 1.
double sign_switch_upper(const LinWalk &w, int from, int to, bool negative);
}  // namespace linz
