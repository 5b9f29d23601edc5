// Path-flow cuts ("FLOP"): rows chained along continuous flow columns (typically
// flow-balance rows and the rows that tie the flows to binaries) are aggregated into one
// row, which is rewritten into a simple flow-cover inequality or tightened and offered
// as a cut; and demand cover cuts ("COFR") on aggregated paths of flow-balance rows.
//
// A path row is held in the derived-row form of the flow separators: term j < n is
// column j, n + r the slack b_r - a_r x of row r (model row r < m, pool cut r - m);
// sense +1 reads sum <= rhs, -1 sum >= rhs.  The position map (per column) holds
// position + 1 of a column in the row, -(position + 1) once the column has been
// eliminated from it, and 0 for a column not in the row.
#pragma once

#include <functional>
#include <vector>

struct BnbContext;
struct CutWorkspace;
struct CutCandidate;
struct CutStats;

struct PathRow {
  std::vector<int> idx;
  std::vector<double> coef;
  double rhs = 0.0;
  int sense = 1;
};

// The flow-cover substitution on the >= form of the row: a cover of arcs (flows bounded
// by binaries) that can each meet the demand is replaced by its binaries with the
// demand as coefficient.  1 when the row was rewritten, 0 when it is left as it was.
// ownCoefOk admits variable upper bounds with a coefficient of their own.
int flow_path_vb_subst(BnbContext *ctx, CutWorkspace *work, const double *x, const double *slack, PathRow &row,
                       std::vector<int> *posmap, double tolA, double eps, double delta, int ownCoefOk);

// Drops the terms that the row's sense lets rest at a bound and tightens the
// coefficients of the integer columns that remain.  mode 0: every such term; mode 2:
// only terms within tol of the bound used.  The number of coefficient changes plus
// eliminations; *eliminated receives the latter.
int flow_path_tighten_row(BnbContext *ctx, CutWorkspace *work, const double *x, const double *slack, PathRow &row,
                          std::vector<int> *posmap, int *eliminated, int mode, double tol);

// Mixed-integer rounding of the path row in bound form: 1 with the cut over the row's
// columns and model-row slacks in *cut, 0 when the rounding gives none (or the row has a
// column without a usable bound, or an integer column that does not start at zero).
int flow_path_mir(BnbContext *ctx, CutWorkspace *work, const PathRow &row, const double *x, const double *slack,
                  double minEff, PathRow *cut);

// Adds the cut (sense, rhs, entries over columns) to the pool with the tag's class: 1
// added, 2 no row (empty, or a single integer column turned into a bound change), -1
// cut limit reached or refused.
int flow_path_add_cut(BnbContext *ctx, CutWorkspace *work, int cutLimit, int sense, double rhs, int count,
                      const int *idx, const double *coef, int *cutCount, const char *tag, CutStats *stats);
// The same after the cut's slack terms are replaced by their rows: 1 added, else 0.
int flow_path_add_cut_slack(BnbContext *ctx, CutWorkspace *work, double rhs, int count, const int *idx,
                            const double *coef, int sense, int cutLimit, const char *tag, int *cutCount,
                            CutStats *stats, const double *x);

// What merging a candidate row (entries cols/vals, multiplier lambda) into a path row
// of the given sense brings: arcs, fractional integers, re-entering columns, the arcs'
// binary sum and the change of the path's flow.  0 when the merge would create a
// coefficient above 1e8, else 1.  Column skip is left out of the rating.
struct BalanceEval {
  int nFrac = 0, nArcs = 0, nBack = 0;
  double binSum = 0.0, flowSum = 0.0;
};
int flow_balance_eval_row(BnbContext *ctx, CutWorkspace *work, const double *x, const std::vector<int> &posmap,
                          const std::vector<double> &coef, int sense, double lambda, int len, const int *cols,
                          const double *vals, int skip, BalanceEval *out, double tol, double tol2);

// Demand cover cuts on a path of flow-balance rows grown from the start row (its
// unfixed columns and right-hand side as multiplied; senseCode 1 '<=', other '>=').
// 2 when the demand cover separator added cuts, 1 when a substitution cut was added,
// 0 otherwise.  path receives the rows of the path (start row first).
int flow_path_cofr_cuts(BnbContext *ctx, CutWorkspace *work, int len, int senseCode, int startRow, const int *cols,
                        const double *coefs, double rhs, const double *x, double thr, std::vector<int> &path,
                        int cutLimit, int *cutCount, CutStats *stats, int aggLimit, CutCandidate *cand,
                        std::vector<int> &rowScratch);

// What the row choice of a path needs: the column j to eliminate with its coefficient
// a, the path row with its position map and sense, the start's model row, the longest
// row admitted, the class-strict switch of the retry, whether the path's
// variable-upper-bound cover succeeded, and the path's tolerances.  far(c, coef) tells
// whether continuous column c with that coefficient would be a preferred (far)
// candidate; listedFar(c) whether it is listed as one now.
struct PathRowQuery {
  int j = -1;
  double a = 0.0;
  int baseRow = -1, sense = 1, maxLen = 50;
  bool classStrict = false, vubSuccess = false, linear = true;
  double tA = 0.0, tF = 0.0, tI = 0.0;
  const PathRow *row = nullptr;
  const std::vector<int> *pos = nullptr;
  const double *x = nullptr, *slack = nullptr;
  const int *rowDone = nullptr;
  std::function<bool(int, double)> far;
  std::function<bool(int)> listedFar;
};
// The chosen row (model row, or m + k for pool cut k; -1 none), its coefficient of j and
// the number of rows refused for their class or length.
struct PathRowPick {
  int row = -1;
  double ar = 0.0;
  int refused = 0;
};
PathRowPick flow_path_next_row(BnbContext *ctx, CutWorkspace *work, const PathRowQuery &q);
// The tight pool cut that bounds j (the context's variable-bound pool-cut map), when it
// applies in the right direction and its merge brings at least its length less 2 new
// continuous columns.
PathRowPick flow_path_pool_row(BnbContext *ctx, CutWorkspace *work, const PathRowQuery &q);
// The unfixed entries and the right-hand side (net of fixed columns) of model row r or of
// pool cut r - m; false for an empty pool cut.
bool flow_path_row_entries(BnbContext *ctx, CutWorkspace *work, int r, std::vector<int> *cols,
                           std::vector<double> *vals, double *rhs);

// One path from the start row (baseRow its model row, -1 for a combination of rows):
// 2 when its best cut was added; otherwise 0, or the result of the emission of the
// final aggregated row.  useSubst: try the flow-cover substitution; zeroOnly:
// variable-bounded columns are candidates only at 0; vubMode: variable-upper-bounded
// outflows are candidates too.
int flow_path_aggregate(BnbContext *ctx, CutWorkspace *work, const PathRow &start, int baseRow, const double *x,
                        const double *slack, double minEff, std::vector<int> &path, int cutLimit, int *cutCount,
                        CutStats *stats, unsigned mask, int aggLimit, CutCandidate *cand, int useSubst, int zeroOnly,
                        int vubMode);

// The path-flow driver over positions [first, end) of the round's row order: two-link
// start rows from variable-bound rows (root only) and the rows themselves in both
// forms.  1 when a path added a cut; *status 2017 or 2023 when the host asks to stop.
int sep_path_flow_cuts(BnbContext *ctx, int first, int end, int cutLimit, int *cutCount, int baseCount, int mask,
                       int aggLimit, double minEff, double effTol, CutStats *stats, CutWorkspace *work,
                       const double *x, CutCandidate *cand, int *status);

// Path-flow cuts from one flow-balance row in <= form: 2 when a cut was added, else 0.
int flow_balance_path_cut(BnbContext *ctx, CutWorkspace *work, const PathRow &start, int baseRow, const double *x,
                          const double *slack, double effThr, std::vector<int> &path, int cutLimit, int *cutCount,
                          CutStats *stats, int aggLimit, CutCandidate *cand);

// The balance-row entry of the cut rounds over the round's equality rows: the number of
// rows that produced a cut.
int sep_path_flow_balance(BnbContext *ctx, int *cutCount, int cutLimit, int mask, int aggLimit, double minEff,
                          CutStats *stats, const double *x, CutWorkspace *work, CutCandidate *cand);
