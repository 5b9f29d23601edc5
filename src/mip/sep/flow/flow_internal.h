// Shared view of the branch-and-bound data for the flow cover separators, and the
// flow-set record of the lifted flow cover engine.
//
// Term indices of the rows these separators handle: j < n is column j; n + r is the
// slack b_r - a_r x of row r, a model row for r < m and pool cut r - m otherwise.  A
// slack is non-negative for an 'L' row, non-positive for a 'G' row, zero for an 'E' row
// or a row used like one (BB_ROW_TIGHT).
#pragma once

#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/integral_entry.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/flow_scratch.h"
#include "model/model.h"

struct CutCandidate;

namespace flowsep {

struct View {
  BnbContext *ctx;
  CutWorkspace *w;
  const BbLpData &lp;
  int n, m;
  const double *lb, *ub;
  double zeroTol, feasTol, cutTol, intTol;

  View(BnbContext *c, CutWorkspace *ws);

  bool slack(int j) const { return j >= n; }
  bool integer(int j) const {
    const BbIpData &ip = ctx->ipdata;
    return j >= 0 && j < n && ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
  }
  bool binary(int j) const { return integer(j) && lb[j] == 0.0 && ub[j] == 1.0; }
  bool fixed(int j) const { return j < n && lb[j] == ub[j]; }
  // Integer columns and continuous ones that count as integer (flag 8, whole bounds).
  bool treated_integer(int j) const {
    return integer(j) || (j >= 0 && j < n && cut_entry_integral(ctx, n, j, lb[j], ub[j] - lb[j]));
  }
  // Sense of row r (model row or pool cut r - m): 1 'L', -1 'G', 0 otherwise.
  int row_sense(int r) const;
  // Row r is an equality (model row of sense 'E', or an 'E' pool cut).
  bool row_is_equality(int r) const;
  // Upper bound of the (non-negative) slack of row r.
  double slack_ub(int r) const;
  // Slack b_r - a_r x of row r at the point (the LP solution's, else computed from x).
  double slack_value(int r, const double *x) const;
  // Right-hand side of model row r net of the columns fixed under lb and ub.
  double row_rhs(int r) const;
  // False when the search runs tree by tree and model row r holds an unfixed column of
  // another tree than the current one.
  bool row_in_tree(int r) const;
  // Bounds of a term: a column's, or 0 and the slack bound of a row's slack.
  double term_lb(int j) const { return j < n ? lb[j] : 0.0; }
  double term_ub(int j) const { return j < n ? ub[j] : slack_ub(j - n); }
  // Value of a literal code (k + 1 column k, n + k + 1 its complement) at x.
  double literal_value(int lit, const double *x) const {
    if (lit >= 1 && lit <= n) return x[lit - 1];
    if (lit > n && lit <= 2 * n) return 1.0 - x[lit - n - 1];
    return 0.0;
  }
  // Column of a literal code, -1 for none.
  int literal_column(int lit) const {
    if (lit >= 1 && lit <= n) return lit - 1;
    if (lit > n && lit <= 2 * n) return lit - n - 1;
    return -1;
  }
  // The entries of column j over the model rows.
  template <typename F>
  void for_column(int j, F f) const;
};

// The family's scratch in the context, sized for the working model.
FlowScratch &scratch(BnbContext *ctx);
// Puts every scratch array back at rest (after an interrupted call).
void scratch_reset(BnbContext *ctx);

// Model slack of the LP solution, or nullptr; *count: the rows it covers.
const double *lp_slacks(const BnbContext *ctx, int *count);
// The factor (+1 or -1) by which the row (cols, coefs) is model row r times a
// positive number; 0 when the entries do not tell.
int row_orientation(const BnbContext *ctx, int r, int len, const int *cols, const double *coefs);
// Poll of the host's dispatcher: 0 go on, 2017 or 2023.
int poll(BnbContext *ctx);
// Statistics index of a tag, -1 none.
int stat_index(const char *tag);
// The per-row separator of the tableau families on a copy of the row (orientation
// direction, entries over columns and slack terms); the best cut goes to cand.  1 when
// a cut was stored.
int separate_base_row(BnbContext *ctx, CutWorkspace *work, CutCandidate *cand, int direction, int len,
                      const int *cols, const double *coefs, double rhs, const double *x, unsigned mask,
                      double minViolation, int slackRound, int sourceRow, int origin);

// ---- The lifted flow cover engine (FlowSet and FlowCut: flow_records.h) ----------
// First stage of the "FLOW" engine: the flow set of the row sum coef[i] x_{cols[i]} <=
// b (slack columns non-negative).  false when no cover should be sought.
bool build_flow_set(const View &v, const double *x, int nnz, const int *cols, const double *coefs, double b,
                    FlowSet &fs);
// Second stage: the cover (cov, lambda); false when there is none.
bool choose_cover(const View &v, FlowSet &fs);
// The ratio greedy of the second stage: flows of status 1 outside the cover with a
// ratio below 1e8 join it, least ratio first (the lower index on ties), until *Q, the
// capacity taken, reaches T; false when they run out first.
bool greedy_cover_fill(FlowSet &fs, double T, double *Q);
// Third stage: the lifted inequality written over the row's columns; false for no cut.
bool lift_cover(const View &v, const double *x, FlowSet &fs, FlowCut &cut);

// Violation of the cut at the point (slack terms at their absolute values).
double cut_violation(const View &v, const FlowCut &cut, const double *x);

}  // namespace flowsep

template <typename F>
void flowsep::View::for_column(int j, F f) const {
  if (lp.colMatrixReady && j < static_cast<int>(lp.colMatrix.size())) {
    for (const BbEntry &e : lp.colMatrix[static_cast<size_t>(j)])
      if (e.index >= 0 && e.index < m) f(e.index, e.value);
    return;
  }
  KXmodel md = ctx->work_model;
  const int b0 = md->paiAcols[j];
  for (int k = b0; k < b0 + md->panAcols[j]; ++k)
    if (md->paiArows[k] >= 0 && md->paiArows[k] < m) f(md->paiArows[k], md->padAcoef[k]);
}
