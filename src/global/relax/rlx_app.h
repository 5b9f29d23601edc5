// The frame that the relaxation routines of operators with several operands share:
// the application's span and the counts to restore on failure, the fold of each
// operand, the result column (search, constant, new column, defining row), the
// rewrite of the application, and a writer of relaxation rows.
#pragma once

#include <climits>

#include "global/relax/relax.h"
#include "model/model.h"

constexpr int kRlxNoNumber = INT_MIN;

// One operand after its fold: a column, or a constant pushed by its number index (or,
// for a one-word constant, by its value).
struct RlxOperand {
  int begin = 0, end = 0;
  int col = -1;
  bool isConst = false;
  double value = 0.0, lo = 0.0, hi = 0.0;
  int numIdx = kRlxNoNumber;
};

struct RlxApp {
  KXmodel m;
  int set, index, mode;
  RlxOperandStack *st;
  int *top;
  int n;        // operands
  int opWord;   // position of the operator word
  int first;    // first word of the application
  int end;      // one past its last word (the count word where there is one)
  int cols0, added0, funcs0, ints0;
  // The result.
  int w = -1;
  bool found = false, fromTail = false, isNumber = false;
  int number = 0;
  double wl = -1e30, wu = 1e30, wv = 0.0;
};

// pos: the last word of the application (the count word where there is one).
void rlx_app_init(RlxApp &a, KXmodel m, int set, int index, int opWord, int pos, int n,
                  RlxOperandStack *st, int *top, int mode);
CodeBlock *rlx_app_block(const RlxApp &a);
// Span of operand k (0-based).
void rlx_app_span(const RlxApp &a, int k, int *begin, int *end);
// Folds operand k into o; varCount is decreased for a constant.
int rlx_app_fold(RlxApp &a, int k, RlxOperand &o, int *varCount);
// Starts a two-operand application at the operator word pos and folds both operands.
// True when that settles it: level 0 (the entries merged), a failed fold (*rc set,
// counts restored) or two constants (the application kept).
bool rlx_app_begin_two(RlxApp &a, KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top,
                       int mode, RlxOperand &x, RlxOperand &y, int *count, int *rc);
// The search for a defining row over the application.
int rlx_app_search(RlxApp &a);
// Result step without a found column: a constant for exact or near-point intervals,
// else a new column of the type.  evalFails: 0 return the evaluator's error, 1 take
// [-1e30, 1e30].  binary01: the new column gets [0, 1] whatever the interval.
int rlx_app_make(RlxApp &a, char type, int evalFails, bool binary01);
// The defining row of the application for column w.
int rlx_app_define(RlxApp &a);
// The application becomes its result (column, constant, or the rebuild blank).
void rlx_app_finish(RlxApp &a);
// The application becomes the constant of this number index.
void rlx_app_number(RlxApp &a, int index);
int rlx_app_value(RlxApp &a, double value);
// The application becomes a push of column c (no new column).
void rlx_app_column(RlxApp &a, int c);
// Operands stay in place; n slots become one with this count.
void rlx_app_keep(RlxApp &a, int varRefs);
// Failure: counts restored, n slots become one with this count, rc returned.
int rlx_app_fail(RlxApp &a, int rc, int varRefs);
// The level a routine tests for "no rows": the level less 10 from 12 up.
inline int rlx_app_level(const RlxApp &a) { return rlx_level(a.mode); }
// Re-enters the dispatcher on the last row of the constraint block.
int rlx_app_relax_last_row(RlxApp &a, int level);
int rlx_relax_last_row(KXmodel m, RlxOperandStack *st, int top, int level);

bool rlx_is_int_col(KXmodel m, int c);
bool rlx_is_binary_col(KXmodel m, int c);
// The tolerances of the model's options (defaults without them).
struct RlxTols {
  double flt, box, wid, delta, bndlim;
  int optMode, subout;
};
RlxTols rlx_tols(KXmodel m);
// Interval and value of the words [from, to) of the constraint block.
int rlx_eval_rows(KXmodel m, int from, int to, double *value, double *lo, double *hi);
// A new column with bounds and start (the midpoint when start is not finite or
// outside).
int rlx_new_col(KXmodel m, double lo, double hi, char type, double start, int *c);

// Writes one row into the constraint block; the first error sticks.
class RlxRow {
 public:
  explicit RlxRow(KXmodel m);
  RlxRow &var(int c);
  RlxRow &num(double v);   // a new number-table entry
  RlxRow &idx(int index);  // a stored number by its index
  RlxRow &op(int code);
  RlxRow &operand(const RlxOperand &o);
  int close(char type);
  int rc = 0;

 private:
  KXmodel m_;
};
// The number's index (reserved ones for 0, 1, -1).
int rlx_number(KXmodel m, double v, int *index);
