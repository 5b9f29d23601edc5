// The row-activity record: the branch-and-bound copy of a model's linear data (the
// matrix column-wise and row-wise, row sense codes, a sparse copy of the objective,
// optional copies of the bounds and right-hand sides) with, per row and for the
// objective, the counters of the activity range under the current column bounds, the
// marks of quadratic, cone and nonlinear parts, row classes, column classes and the
// grouping of the columns by objective coefficient.  Branch and bound keeps one in its
// context; LP presolve, MIP presolve and the heuristics build their own.
//
// Activity counters of row i with right-hand side b: minCount counts the terms whose
// smallest contribution (a*l for a > 0, a*u otherwise) is finite, and minResidual is b
// minus the sum of those finite contributions; the maximum side likewise.  termCount
// counts every term, the implicit slack of an 'L' or 'G' row included: for 'L' the
// slack adds 0 to the minimum side and is infinite on the maximum side, for 'G' the
// other way round.  The minimum activity is complete when minCount == termCount, and
// is then b - minResidual.  The objective is held the same way with right-hand side 0
// and no slack.
//
// The matrices are kept as one list of entries per vector, the form that presolve
// edits in place (it appends slack columns and fill-in); an empty list of lists means
// the matrix is absent.
#pragma once

#include <vector>

#include "kavor.h"
#include "runtime/lmatrix.h"

// A bound at or beyond this magnitude does not contribute to row activities.
constexpr double BB_ACT_INF = 1e28;
// A bound at or beyond this magnitude is no bound.
constexpr double BB_INF = 1e30;

// Row and objective flag bits (rowFlags, objFlags).
enum {
  BB_ROW_INEXACT = 2,    // counters must be rebuilt before use
  BB_ROW_REMOVED = 4,
  BB_ROW_NONLINEAR = 16, // quadratic or nonlinear terms (rowFlags2 holds the model's mark)
  BB_ROW_TIGHT = 32,
  BB_ROW_DELICATE = 64
};
// Column flag bits (colFlags).
enum {
  BB_COL_NONLINEAR = 16,
  BB_COL_CONE_HEAD = 0x200,
  BB_COL_CONE_MEMBER = 0x400
};
constexpr unsigned char BB_ROWCLASS_REMOVED = 10;

// Row sense codes.
enum { BB_SENSE_E = 0, BB_SENSE_L = 1, BB_SENSE_G = -1, BB_SENSE_N = -2 };

struct BbEntry {
  int index;     // row (column-wise matrix) or column (row-wise matrix)
  double value;
};
typedef std::vector<std::vector<BbEntry>> BbMatrix;

struct BbLpData {
  BbMatrix colMatrix;               // column-wise linear coefficients (may hold stale entries)
  BbMatrix rowMatrix;               // row-wise copy
  std::vector<int> objIndex;        // columns of the objective nonzeros, ascending
  std::vector<double> objValue;     // their coefficients
  int objCount = 0;
  unsigned objFlags = 0;
  int objTermCount = 0;
  int objMinCount = 0;
  int objMaxCount = 0;
  int objUpdateCount = 0;
  double objMaxResidual = 0.0;
  double objMinResidual = 0.0;
  const double *objOverride = nullptr;  // borrowed dense objective, or null
  KXmodel objModel = nullptr;           // borrowed: the model whose costs updates read
  int nonlinearObjTerms = 0;            // quadratic objective terms + nonlinear objective nonzeros
  double objMaxAbs = 0.0;
  double objLastAbs = 0.0;              // |c| of the highest-indexed objective nonzero
  double objGuard = 0.0;
  std::vector<int> rowSense;            // BB_SENSE_* per row
  std::vector<unsigned char> rowClass;  // the row's type character, then its class code
  std::vector<short> colClass;
  std::vector<int> downLockCount, upLockCount;
  int objSense = KX_MIN;
  double objSign = 1.0;                 // +1 minimise, -1 maximise
  int nCols = 0;                        // columns (presolve adds its slack columns here)
  int nRows = 0;
  int nCones = 0;
  int nNonzeros = 0;
  int rowCapacity = 0;
  int extraCols = 0;                    // column slots reserved at the build
  double objConstant = 0.0;
  double coefTol = 0.0;
  int colMatrixReady = 0;
  int rowMatrixReady = 0;
  int nonzerosReady = 0;
  std::vector<double> lower, upper;     // bound copies (nCols + extraCols), with copyBounds
  std::vector<double> rhs;              // right-hand sides, with copyBounds
  std::vector<char> rowTypes;           // type characters (rowCapacity), with copyBounds
  BbMatrix fullColMatrix;               // every entry of the matrix, kept by the B&B set-up
  std::vector<int> maxCount, minCount, termCount;
  std::vector<unsigned> rowFlags;       // rowCapacity + 1
  std::vector<double> maxResidual, minResidual;
  std::vector<double> rowMaxCoef;
  std::vector<unsigned> colFlags;       // nCols + extraCols + 1
  std::vector<double> bigCoefScale;     // as colFlags; see BbIpData::bigCoefScale
  std::vector<unsigned> rowFlags2;      // rowCapacity + 1; bit 16: nonlinear in the model
  int nNonlinearRows = 0;
  int nonlinearMarked = 0;
  int nQuadTerms = 0;
  int nConeMembers = 0;
  int convex = 1;
  int nObjClasses = 0;
  std::vector<int> objClassOf, colsByObjClass;
  int nDropped = 0;
  int zeroNlPairCount = 0;
  std::vector<int> zeroNlPairs;         // (column, row) pairs
  KXmodel model = nullptr;              // borrowed: the model the record was built from
  // Kept beside the record's own fields for presolve: the model's column count (nCols
  // grows with the slack columns presolve appends), the slack columns appended, the
  // rows flagged inexact, and whether a nonlinear pattern (and a nonlinear objective
  // part) was marked.
  int nModelCols = 0;
  int addedCols = 0;
  int inexactRows = 0;
  int nlpData = 0;
  int nlpObjective = 0;
};

// Builds the record from model.  copyBounds adds lower, upper, rhs and rowTypes;
// withActivities the activity arrays; withObjClasses the objective classes.  The extras
// reserve room for rows, columns and nonzeros added later.  Coefficients at or below
// coefTol are left out, except entries of the nonlinear pattern, which are kept (as 1.0
// with unitNonlinear).  0, 2001, 2015 when the model's data cannot be read, or the
// code of a failing query; the record is cleared on failure.
int prop_lpdata_build(KXmodel model, int copyBounds, int withActivities, BbLpData *record,
                      int extraRows, int extraCols, int extraNonzeros, double coefTol,
                      int unitNonlinear, int withObjClasses);
// Frees everything and clears the record; harmless on a cleared record.
void prop_lpdata_free(BbLpData *record);
// Frees the two matrices.
void prop_lpdata_free_matrices(BbLpData *record);
void prop_lpdata_free_rowmat(BbLpData *record);
// 1 when the row-wise matrix is present or was rebuilt from the record's model, 0 when
// that fails.
int prop_lpdata_ensure_rowmat(BbLpData *record);

// Marks the columns of model's quadratic terms (colFlags bit BB_COL_NONLINEAR) and the
// rows that hold such terms (bit BB_ROW_NONLINEAR of rowFlags2 and rowFlags), and
// counts the terms.  0, 2001, or 2015 when the terms cannot be read.
int prop_lpdata_mark_quadratic(KXmodel model, BbLpData *data);
// Marks the columns of model's nonlinear pattern (rows and objective) and the rows
// that hold nonlinear entries, as prop_lpdata_mark_quadratic does for quadratic terms.
// 0, 2001, or 2015 when the pattern cannot be read.
int prop_lpdata_mark_nlp(KXmodel model, BbLpData *data);
// Clears every quadratic, cone and nonlinear mark and count.
void prop_lpdata_clear_nonlinear(BbLpData *data);

// Sense code of row i: 1 for 'L', -1 for 'G', -2 for 'N', 0 for 'E'.
inline int prop_row_sense_code(const BbLpData *data, int i) { return data->rowSense[i]; }
inline int prop_sense_of_type(char t) {
  return t == 'L' ? BB_SENSE_L : t == 'G' ? BB_SENSE_G : t == 'N' ? BB_SENSE_N : BB_SENSE_E;
}
inline char prop_type_of_sense(int s) {
  return s == BB_SENSE_L ? 'L' : s == BB_SENSE_G ? 'G' : s == BB_SENSE_N ? 'N' : 'E';
}
// Row i's type character, and setting it.
inline char prop_row_type(const BbLpData *data, int i) {
  return prop_type_of_sense(data->rowSense[i]);
}
inline void prop_set_row_type(BbLpData *data, int i, char t) {
  data->rowSense[i] = prop_sense_of_type(t);
}

// Rebuilds the row-wise matrix from the column-wise one (each row then lists its
// columns in ascending order), and the other way round.
void prop_rows_from_cols(BbLpData *data);
void prop_cols_from_rows(BbLpData *data);

// Smallest and largest contribution of a*x for x in [l, u]; false when infinite.
bool prop_min_contrib(double a, double l, double u, double *v);
bool prop_max_contrib(double a, double l, double u, double *v);

// Recomputes the counters of row i from the bounds in lower/upper, skipping the columns
// whose colCount is negative; clears the inexact flag and copies the nonlinear mark
// from rowFlags2.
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

// The bounds of column j: its int32 bounds when it is an integer column (colToInt[j] >=
// 0; colToInt may be null), infinite ones as -BB_INF / BB_INF.
void prop_col_bounds(int j, const double *lower, const double *upper, const int *colToInt,
                     const int *intLower, const int *intUpper, double *l, double *u);
// Counter updates of column j's rows and of the objective after its int32 lower
// (upper) bound moved; bounds at or beyond -2147483646 / 2147483645 are infinite.
void prop_int_lb_changed(BbLpData *data, int col, int oldLower, int newLower);
void prop_int_ub_changed(BbLpData *data, int col, int oldUpper, int newUpper);
// Every row from firstRow on (and the objective when firstRow is 0) from the given
// bounds; integer columns (colToInt >= 0) use their int32 bounds.  rowWork (nRows)
// receives the right-hand sides read from model, then each row's largest |a|.  1, or
// 0 when the model's right-hand sides cannot be read.
int prop_activity_recompute(BbLpData *data, KXmodel model, double *rowWork, int firstRow,
                            const double *lower, const double *upper, const int *colToInt,
                            const int *intLower, const int *intUpper);
// One row rebuilt from the bounds (rhs null: the model's right-hand sides).
void prop_activity_row_recompute(KXmodel model, BbLpData *data, const double *lower,
                                 const double *upper, const double *rhs, const int *colToInt,
                                 const int *intLower, const int *intUpper, int row);
// One row's (the objective's) figures with column skipCol left out; skipCoef receives
// its coefficient in the row.  Columns with a negative colStatus are left out.
void prop_row_activity_scan(const BbLpData *data, const double *rhs, const double *lower,
                            const double *upper, const int *colToInt, const int *intLower,
                            const int *intUpper, int row, const int *colStatus, int skipCol,
                            int *termCount, int *maxCount, int *minCount, double *maxResidual,
                            double *minResidual, double *skipCoef);
void prop_obj_activity_scan(const BbLpData *data, const double *lower, const double *upper,
                            const int *colToInt, const int *intLower, const int *intUpper,
                            const int *colStatus, int skipCol, int *termCount, int *maxCount,
                            int *minCount, double *maxResidual, double *minResidual);
