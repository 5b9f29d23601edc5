// The row-activity record: a working copy of a linear model (bounds, costs, row senses,
// a column-wise matrix with a row-wise copy) and, per row, the counters of its
// activity range.  Presolve and bound propagation read and update it in place.
//
// Activity counters of row i with right-hand side b: rowFiniteMin counts the entries
// whose smallest contribution (a*l for a > 0, a*u otherwise) is finite, and
// rowMinResidual is b minus the sum of those finite contributions; the maximum side
// likewise.  When the minimum side is complete (rowFiniteMin == rowNnz) the smallest
// activity of the row is b - rowMinResidual.  An 'L' or 'G' row counts its implicit
// slack as one entry: for 'L' it adds 0 to the minimum side and is infinite on the
// maximum side, for 'G' the other way round.
#pragma once

#include <vector>

#include "kavor.h"

// A bound at or beyond this magnitude does not contribute to row activities.
constexpr double BB_ACT_INF = 1e28;
// A bound at or beyond this magnitude is no bound.
constexpr double BB_INF = 1e30;

enum {
  BB_ROW_INEXACT = 2,  // counters must be rebuilt before use
  BB_ROW_REMOVED = 4,
  BB_ROW_NONLINEAR = 16
};
constexpr unsigned char BB_ROWCLASS_REMOVED = 10;

struct BbEntry {
  int index;     // row (column-wise matrix) or column (row-wise copy)
  double value;
};

struct BbLpData {
  int nCols = 0;          // working columns, appended slack columns included
  int nRows = 0;
  int nModelCols = 0;     // columns of the model the copy was built from
  int spareCols = 0;      // column slots reserved for slack columns
  int addedCols = 0;      // slack columns appended
  double objSign = 1.0;   // +1 minimise, -1 maximise
  double objConstant = 0.0;
  double zeroTol = 1e-10;
  std::vector<std::vector<BbEntry>> cols;  // column-wise matrix (may hold stale entries)
  std::vector<std::vector<BbEntry>> rows;  // row-wise copy, rebuilt from the columns
  std::vector<double> lb, ub;
  std::vector<char> rowSense;              // 'E', 'L', 'G' or 'N'
  std::vector<int> rowNnz;                 // live entries (implicit slack included)
  std::vector<int> rowFiniteMin, rowFiniteMax;
  std::vector<double> rowMinResidual, rowMaxResidual;
  std::vector<unsigned> rowFlags, colFlags;
  std::vector<unsigned char> rowClass;
  int inexactRows = 0;  // rows flagged inexact by the counter updates
  // Quadratic marks: terms of the model, objective terms among them, rows with terms.
  int nQuadTerms = 0;
  int nonlinearObjTerms = 0;
  int nNonlinearRows = 0;
  int nonlinearMarked = 0;
  // Marks of a model whose nonlinear rows and objective the host evaluates through
  // callbacks: set when such a pattern was marked, and when the objective has a
  // nonlinear part.
  int nlpData = 0;
  int nlpObjective = 0;
};

// Marks the columns of model's quadratic terms (colFlags bit BB_ROW_NONLINEAR) and the
// rows that hold such terms (rowFlags bit BB_ROW_NONLINEAR), and counts the terms.
// 0, 2001, or 2015 when the terms cannot be read.
int prop_lpdata_mark_quadratic(KXmodel model, BbLpData *data);
// Marks the columns of model's nonlinear pattern (rows and objective) and the rows
// that hold nonlinear entries, as prop_lpdata_mark_quadratic does for quadratic terms.
// 0, 2001, or 2015 when the pattern cannot be read.
int prop_lpdata_mark_nlp(KXmodel model, BbLpData *data);
// Clears every quadratic and nonlinear mark and count.
void prop_lpdata_clear_nonlinear(BbLpData *data);

// Sense code of row i as propagation and MIP presolve read it: 1 for 'L', -1 for 'G',
// -2 for 'N', 0 for every other type ('E').
inline int prop_row_sense_code(const BbLpData *data, int i) {
  const char t = data->rowSense[i];
  return t == 'L' ? 1 : t == 'G' ? -1 : t == 'N' ? -2 : 0;
}

// Builds the copy of model's linear data with room for spareCols further columns,
// dropping coefficients whose magnitude is below dropTol.  rhs and cost receive the
// right-hand sides and costs (resized).  0, 2001, or the error of the data query.
int prop_lpdata_build(KXmodel model, BbLpData *data, int spareCols, double dropTol,
                      std::vector<double> *rhs, std::vector<double> *cost);

// Smallest and largest contribution of a*x for x in [l, u]; false when infinite.
bool prop_min_contrib(double a, double l, double u, double *v);
bool prop_max_contrib(double a, double l, double u, double *v);

// Recomputes the counters of row i from the current bounds, skipping the columns
// whose live flag (colLive[j]) is false; clears the inexact flag.
void prop_activity_reset_row(BbLpData *data, int i, const double *rhs,
                             const std::vector<int> &colCount);
// Every live row.  0, or 2015 when a row's entry names no column.
int prop_activity_compute(BbLpData *data, const double *rhs, const std::vector<int> &colCount);

// Counter updates of column j's rows after its lower (upper) bound moved.
void prop_lb_changed(BbLpData *data, int j, double oldLower, double newLower);
void prop_ub_changed(BbLpData *data, int j, double oldUpper, double newUpper);

// Counters of row i with column j's share taken out: whether each side of the rest is
// complete and its residual.  Used by the implied-bound tests.
struct BbRowRest {
  bool minComplete, maxComplete;
  double minResidual, maxResidual;
};
BbRowRest prop_row_activity_remove(const BbLpData *data, int i, double a, double l, double u);

// Bounds that row i (an equality or inequality with right-hand side rhs) implies on
// column j with coefficient a: *impLo / *impUp, +-BB_INF when the row implies none.
void prop_implied_col_bounds(const BbLpData *data, int i, int j, double a, double *impLo,
                             double *impUp);
