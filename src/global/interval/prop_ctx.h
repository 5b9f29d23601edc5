// What the propagation routines share: a view of one model's box, tolerances, linear
// matrix and atomic rows, the narrowing of one column from one row or from the
// objective, and the layout of an atomic row w = op(operands).
#pragma once

#include <vector>

#include "kavor.h"
#include "runtime/timestamp.h"

struct CodeBlock;

// The layout of an atomic row: its code span, operator, operand count and result column.
struct AtomRow {
  int b = 0, e = 0;
  int op = 0;     // operator word
  int count = 0;  // operands of a list operator (its count word), else 0
  int w = -1;     // the defined column
};
// Reads the row's layout: false when the row is shorter than five words or does not end
// in EP_PUSH_VAR w EP_MINUS.
bool prop_atom_layout(const CodeBlock *rows, int row, AtomRow *a);
// A row whose function is nonlinear (its linearity class is nonzero).
bool prop_row_nonlinear(KXmodel M, int row);
// First atomic row of a derived atomic model (the row count when it has none).
int prop_first_atomic_row(KXmodel M);

struct PropCtx {
  KXmodel M = nullptr;
  const CodeBlock *rows = nullptr;
  int n = 0;      // columns of the box
  int ncols = 0;  // columns of the model's matrix (at most n are read)
  int m = 0;      // rows of the constraint block
  double *lower = nullptr, *upper = nullptr, *x = nullptr;  // the box being narrowed
  const char *type = nullptr;
  double flttol = 1e-10, boxtol = 1e-6, bndlim = 1e10, ratio = 0.9999, eps = 5e-15, deltatol = 1e-7;
  // Column-wise linear matrix; coef may be the caller's copy.
  const int *colStart = nullptr, *colLen = nullptr, *rowIdx = nullptr;
  const double *coef = nullptr;
  // Entries through which a column occurs nonlinearly in its row (their linear
  // coefficient, if any, does not describe the row), and columns that occur nonlinearly
  // in the objective.
  std::vector<char> nlEntry, nlObj;
  // Row-wise index of the matrix: the entries of each row in column order.
  std::vector<int> rowStart, rowEntry, rowCol;
  // Defining atomic row of each column (-1 none).
  std::vector<int> defrow;
  int firstAtomic = 0;
  // Scratch ends of the operands of list operators, sized for the longest one.
  std::vector<double> listLo, listHi;

  int begin(int j) const { return colStart[j]; }
  int end(int j) const { return colStart[j] + (colLen ? colLen[j] : colStart[j + 1] - colStart[j]); }
  // The entry's coefficient when it is a linear occurrence, else 0.
  double linear(int e) const { return nlEntry.empty() || !nlEntry[e] ? coef[e] : 0.0; }
};

// Sets the context up for M: box arrays (null: M's instruction-list bounds and start
// values), coefficients (null: M's own), tolerances of M's options.  With rowIndex the
// row-wise index is built, with atomic the defining rows and the list scratch.  0, or
// 2033 when M has no instruction list.
int prop_ctx_init(PropCtx &c, KXmodel M, double *lower, double *upper, double *x, const double *values,
                  bool rowIndex, bool atomic);

// Interval of row i (or of the objective) over the context's box; the evaluator's code.
int prop_eval_row(const PropCtx &c, int row, double *lo, double *hi);
int prop_eval_objective(const PropCtx &c, double *lo, double *hi);

// Narrows column j from the entry (row, a): the row is evaluated with j taken out, the
// new range follows from the row type, crossed ends within crossTol (relative, mode 2)
// meet, and integer columns are rounded inward when roundInt.  0, 3 when the range is
// empty, or the evaluator's nonzero code (the column is then left as it was).
int prop_narrow_from_row(PropCtx &c, int j, int row, double a, double crossTol, bool roundInt);
// Narrows column j (linear cost cj) from the objective cut-off: sense 1 keeps objective
// values at most cutoff, -1 at least.  Results as above.
int prop_narrow_from_objective(PropCtx &c, int j, double cj, double sense, double cutoff, bool roundInt);

// The model whose callback the polls inside the sweeps reach: P's parent, else P.
KXmodel prop_poll_model(KXmodel P);
// One poll of that model without a time limit: 0, or 2023 when the callback asks to stop.
int prop_poll_stop(KXmodel P, TimeStamp start);

struct PropStack;
// The backward step of one atomic row and the worklist from one column, on a context
// made with the defining rows and the list scratch (see ia_bwd_aux_row and
// ia_prop_from_column).
int prop_bwd_row(PropCtx &c, int row, int sign, int norig, int *top, PropStack *stack, int *infeasible);
int prop_from_column(PropCtx &c, PropStack *stack, int norig, int j, int *infeasible);
