// The view of the branch-and-bound data shared by the flow cover separators: term
// bounds and slack values, the family's scratch, the flow-set record and small helpers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "mip/cut_pool.h"
#include "mip/sep/flow/flow_internal.h"
#include "mip/sep/sep_util.h"
#include "model/solution.h"
#include "runtime/callback.h"

namespace flowsep {

// Puts the model's rows and the pool's cuts into one row index space, with r below m naming a
// model row and r - m a pool cut, so that sense, slack and slack bound are asked for the same way.
// Column indices work alike: j at or above n stands for the slack of row j - n. Bounds come from
// the workspace and tolerances from the context. separate_base_row copies a caller's row into the
// context's flow scratch, fills in the slack values through a View and runs the separator on those
// copies. The scratch lives in the context and is shared between calls, so marks left in it are
// seen by the next user.
View::View(BnbContext *c, CutWorkspace *ws)
    : ctx(c), w(ws), lp(c->lpdata), n(c->lpdata.nCols), m(c->lpdata.nRows), lb(ws->lb), ub(ws->ub),
      zeroTol(c->zero_tol), feasTol(c->feas_tol), cutTol(c->cut_tol), intTol(c->int_tol) {}

// The result is the sign that turns the row into '<=' form. 0 covers equalities, unknown senses
// and indices out of range alike, so it does not prove an equality; row_is_equality answers that.
// With m = 10, r = 12 reads pool cut 2.
int View::row_sense(int r) const {
  if (r < 0) return 0;
  if (r < m) {
    const int s = lp.rowSense[static_cast<size_t>(r)];
    return s == BB_SENSE_L ? 1 : s == BB_SENSE_G ? -1 : 0;
  }
  const int k = r - m;
  int count = 0;
  pool_get_count(ctx->work_model, &count, nullptr);
  if (k >= count) return 0;
  char s = 'E';
  pool_get_senses(ctx->work_model, 1, &k, &s);
  return s == 'L' ? 1 : s == 'G' ? -1 : 0;
}

bool View::row_is_equality(int r) const {
  if (r < 0) return false;
  if (r < m) return lp.rowSense[static_cast<size_t>(r)] == BB_SENSE_E;
  const int k = r - m;
  int count = 0;
  pool_get_count(ctx->work_model, &count, nullptr);
  if (k >= count) return false;
  // The starting value differs from the 'E' in row_sense on purpose: if the call leaves it alone,
  // the answer here is "not an equality", and there it is 0.
  char s = 'N';
  pool_get_senses(ctx->work_model, 1, &k, &s);
  return s == 'E';
}

double View::slack_ub(int r) const {
  if (r < 0) return 0.0;
  if (r < m) {
    if (lp.rowSense[static_cast<size_t>(r)] == BB_SENSE_E) return 0.0;
    // The flag array may be shorter than the row count; a row past its end counts as unflagged.
    if (r < static_cast<int>(lp.rowFlags.size()) && (lp.rowFlags[static_cast<size_t>(r)] & BB_ROW_TIGHT))
      return 0.0;
    return ctx->row_slack_mark ? ctx->row_slack_mark[r] : 1e30;
  }
  return pool_get_bound_slack(ctx->work_model, r - m);
}

// The recomputed value is signed: a row x >= 2 at x = 5 gives 2 - 5 = -3. Users that need the
// distance take the absolute value, as cut_violation does.
double View::slack_value(int r, const double *x) const {
  int count = 0;
  const double *s = lp_slacks(ctx, &count);
  if (s && r >= 0 && r < count) return s[r];
  if (r < 0) return 0.0;
  // Not covered by the LP solution: b_r - a_r x from the row itself.
  if (r < m) {
    KXmodel md = ctx->work_model;
    double act = 0.0;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)])
      if (e.index >= 0 && e.index < n) act += e.value * x[e.index];
    return md->padB[r] - act;
  }
  char sense = 'L';
  int nnz = 0;
  const int *idx = nullptr;
  const double *val = nullptr;
  double rhs = 0.0;
  // The defaults above describe an empty cut with right-hand side 0, so a call that fills in
  // nothing yields slack 0.
  pool_peek_cut(ctx->work_model, r - m, nullptr, &sense, nullptr, &nnz, &idx, &val, &rhs);
  double act = 0.0;
  for (int k = 0; k < nnz; ++k)
    if (idx[k] >= 0 && idx[k] < n) act += val[k] * x[idx[k]];
  return rhs - act;
}

double View::row_rhs(int r) const { return sep_row_rhs_less_fixed(ctx, r, lb, ub); }

// Without an active tree split each row passes. Otherwise r must be a model row, since it indexes
// rowMatrix directly. Fixed columns are ignored, so a row with only fixed columns passes too.
bool View::row_in_tree(int r) const {
  if (!(ctx->tree_count > 0 && ctx->cur_tree >= 0 && ctx->col_tree)) return true;
  for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
    const int j = e.index;
    if (j < 0 || j >= n || e.value == 0.0 || fixed(j)) continue;
    // col_tree counts from 1 and cur_tree from 0: for cur_tree = 0 the columns must carry 1.
    if (ctx->col_tree[j] != ctx->cur_tree + 1) return false;
  }
  return true;
}

// The arrays only grow, and resize fills only the new entries. Old entries keep what the last user
// left, so each user must restore its marks or call scratch_reset.
FlowScratch &scratch(BnbContext *ctx) {
  FlowScratch &s = ctx->flow_scratch;
  const size_t n = static_cast<size_t>(std::max(ctx->lpdata.nCols, 0));
  const size_t m = static_cast<size_t>(std::max(ctx->lpdata.nRows, 0));
  if (s.colPos.size() < n) s.colPos.resize(n, -1);
  if (s.aggPos.size() < n) s.aggPos.resize(n, -1);
  if (s.binUse.size() < n) s.binUse.resize(n, 0);
  if (s.binSum.size() < n) s.binSum.resize(n, 0.0);
  if (s.dense.size() < n) s.dense.resize(n, 0.0);
  if (s.groupHead.size() < m) s.groupHead.resize(m, -1);
  if (s.groupSum.size() < m) s.groupSum.resize(m, 0.0);
  return s;
}

// The fill values must match those scratch() gives to new entries. The row buffers and row copies
// are not touched.
void scratch_reset(BnbContext *ctx) {
  FlowScratch &s = ctx->flow_scratch;
  std::fill(s.colPos.begin(), s.colPos.end(), -1);
  std::fill(s.aggPos.begin(), s.aggPos.end(), -1);
  std::fill(s.binUse.begin(), s.binUse.end(), 0);
  std::fill(s.binSum.begin(), s.binSum.end(), 0.0);
  std::fill(s.dense.begin(), s.dense.end(), 0.0);
  std::fill(s.groupHead.begin(), s.groupHead.end(), -1);
  std::fill(s.groupSum.begin(), s.groupSum.end(), 0.0);
}

const double *lp_slacks(const BnbContext *ctx, int *count) {
  *count = 0;
  KXmodel md = ctx->work_model;
  if (!md || !md->pSolution || !md->pSolution->padS) return nullptr;
  *count = std::min(mdl_lp_row_count(md), md->pSolution->nConsCap);
  return md->pSolution->padS;
}

// The first nonzero term shared with row r decides: 2x + 3y against a derived -4x gives -1. Slack
// terms are skipped, and 0 means that nothing is shared.
int row_orientation(const BnbContext *ctx, int r, int len, const int *cols, const double *coefs) {
  const BbLpData &lp = ctx->lpdata;
  if (r < 0 || r >= lp.nRows || static_cast<int>(lp.rowMatrix.size()) <= r) return 0;
  const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r)];
  for (int i = 0; i < len; ++i) {
    if (coefs[i] == 0.0 || cols[i] >= lp.nCols) continue;
    for (const BbEntry &e : row)
      if (e.index == cols[i] && e.value != 0.0) return (e.value > 0.0) == (coefs[i] > 0.0) ? 1 : -1;
  }
  return 0;
}

// 0 means carry on; any other value is the error code with which the caller should stop.
int poll(BnbContext *ctx) {
  const double limit = ctx->has_time_limit ? ctx->time_limit : -1.0;
  const int a = env_callback_dispatch(ctx->work_model, ctx->start_stamp, limit, KX_LOC_MIP, 0);
  if (a > 0) return KXERR_TIME_LIMIT_REACHED;
  if (a < 0) return KXERR_USER_INTERRUPT;
  return 0;
}

// Tags must match whole. The result is -1 for null or an unknown tag, so test it before using it
// as an index.
int stat_index(const char *tag) {
  static const struct {
    const char *tag;
    int idx;
  } kMap[] = {{"LATC", 15}, {"GMRY", 8}, {"MIGC", 9}, {"COFR", 16}, {"GCDC", 10},
              {"LIFT", 3},  {"COV", 17}, {"FLOS", 5}, {"FLOW", 4},  {"FLOP", 6}};
  if (!tag) return -1;
  for (const auto &e : kMap)
    if (std::strcmp(tag, e.tag) == 0) return e.idx;
  return -1;
}

// Also serves as a reset, since assign overwrites old values. k = 5 gives slots 0 to 5; a negative
// k still gives one slot. K goes back to 0, not to k.
void FlowSet::resize(int k) {
  const size_t s = static_cast<size_t>(std::max(k, 0)) + 1;
  for (std::vector<double> *v : {&coef, &cap, &flow, &bval, &shift, &ratio, &alpha, &beta, &rho, &ucap})
    v->assign(s, 0.0);
  for (std::vector<int> *v : {&column, &sign, &bin, &status, &cov, &ex}) v->assign(s, 0);
  K = 0;
  b = 0.0;
  lambda = 0.0;
}

// Reads the cut as '<=' and does not scale the result: 2x + 3y <= 4 at (1, 1) gives 1. A positive
// value means violated.
double cut_violation(const View &v, const FlowCut &cut, const double *x) {
  double act = 0.0;
  for (size_t i = 0; i < cut.cols.size(); ++i) {
    const double a = cut.coefs[i];
    if (!(std::fabs(a) > 1e-10)) continue;
    const int j = cut.cols[i];
    act += a * (j < v.n ? x[j] : std::fabs(v.slack_value(j - v.n, x)));
  }
  return act - cut.rhs;
}

int separate_base_row(BnbContext *ctx, CutWorkspace *work, CutCandidate *cand, int direction, int len,
                      const int *cols, const double *coefs, double rhs, const double *x, unsigned mask,
                      double minViolation, int slackRound, int sourceRow, int origin) {
  if (!ctx || !work || !cand || len <= 0 || !x) return 0;
  FlowScratch &s = ctx->flow_scratch;
  const int n = ctx->lpdata.nCols;
  int top = -1;
  try {
    // The buffers serve rows of up to max(n + 1, len) entries; a longer row renews them
    // (the cut buffer holds the row's length plus a margin of 16).
    const int want = std::max(n + 1, len);
    if (s.rowBuffers.empty() || s.rowBuffers.front().cut.size() < static_cast<size_t>(len) + 16) {
      s.rowBuffers.clear();
      s.rowBuffers.emplace_back(want);
    }
    s.rowCols.assign(cols, cols + len);
    s.rowCoefs.assign(coefs, coefs + len);
    // The slack terms of a derived row carry their rows' slacks at the point.  Without
    // them the separators would read every slack as 0, a loose row as tight, and record
    // cuts whose violation vanishes once the slacks are substituted back.
    for (int i = 0; i < len; ++i) top = std::max(top, cols[i] - n);
    if (top >= 0) {
      // Slots are indexed by row, not by term: with n = 10, column 13 uses slot 3 and needs size
      // 4. Only the slots of this row's terms are refreshed; the rest may be stale.
      if (s.rowSlacks.size() < static_cast<size_t>(top) + 1) s.rowSlacks.resize(static_cast<size_t>(top) + 1);
      const View v(ctx, work);
      for (int i = 0; i < len; ++i)
        if (cols[i] >= n) s.rowSlacks[static_cast<size_t>(cols[i] - n)] = v.slack_value(cols[i] - n, x);
    }
  } catch (const std::bad_alloc &) {
    // Running out of memory counts as finding no cut.
    return 0;
  }
  const double *slack = top >= 0 ? s.rowSlacks.data() : nullptr;
  // The separator shifts x and the row to bound form and restores both before it returns.
  double *xm = const_cast<double *>(x);
  return s.rowBuffers.front().separate(direction, s.rowCoefs.data(), xm, slack, rhs, len, s.rowCols.data(), mask,
                                       minViolation, ctx->cut_tol, n, ctx, cand, slackRound, 0, sourceRow, work,
                                       origin);
}

}  // namespace flowsep
