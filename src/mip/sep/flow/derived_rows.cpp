// Separation and emission of cuts from derived rows (aggregations of model rows and
// pool cuts that may carry slack terms): the per-row separator of the tableau families
// and the flow cover separators in the row's orientation and, with slack terms, in the
// opposite one (the row is then an equality), and the same after bound substitution.
// The emission takes the best candidate, replaces its slack terms and adds it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/sep/flow/flow.h"
#include "mip/sep/flow/flow_internal.h"
#include "mip/sep/sep_pending.h"

using flowsep::View;

namespace {

struct Row {
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = 0.0;
};

// The per-row separator of the tableau families on the row (origin code in the mode).
void tab_row(BnbContext *ctx, CutWorkspace *work, CutCandidate *cand, const Row &r, int orientation, const double *x,
             double tau, unsigned mask, int cutLimit, int *cutsAdded, int origin) {
  if (r.cols.empty()) return;
  (void)cutLimit;
  (void)cutsAdded;
  (void)flowsep::separate_base_row(ctx, work, cand, orientation, static_cast<int>(r.cols.size()), r.cols.data(),
                                   r.coefs.data(), r.rhs, x, mask, tau, 0, -1, origin);
}

Row nonzero_copy(const View &v, int len, const int *cols, const double *coefs, double rhs) {
  Row r;
  r.rhs = rhs;
  for (int i = 0; i < len; ++i)
    if (std::fabs(coefs[i]) > v.zeroTol) {
      r.cols.push_back(cols[i]);
      r.coefs.push_back(coefs[i]);
    }
  return r;
}

// Bound substitution of a copy of the row (mode, loosening flag 0); true when it
// rewrote the row.
bool substituted(BnbContext *ctx, CutWorkspace *work, const View &v, const Row &src, int orientation, int mode,
                 const double *x, Row &out) {
  out = src;
  int len = static_cast<int>(out.cols.size());
  if (len == 0) return false;
  const int got = flow_check_flow_row(ctx, work, &len, orientation, -1, out.cols.data(), out.coefs.data(), &out.rhs, x,
                                      nullptr, mode, 0);
  out.cols.resize(static_cast<size_t>(std::max(len, 0)));
  out.coefs.resize(out.cols.size());
  (void)v;
  return got == 0 && len > 0;
}

}  // namespace

int flow_separate_derived_row(BnbContext *ctx, CutWorkspace *work, CutCandidate *cand, const double *x, int len,
                              const int *cols, const double *coefs, const double *slackMult, double rhs,
                              int orientation, int, int nRows, const int *rows, double tau, int tries, int slackMode,
                              unsigned mask, int cutLimit, int full, int *cutsAdded) {
  if (!ctx || !work || !cand || !x || !cols || !coefs || len < 0) return 0;
  View v(ctx, work);
  const int s = orientation < 0 ? -1 : 1;
  // 1.-2. The row's nonzero entries, with the slack terms of the aggregated rows.
  Row row = nonzero_copy(v, len, cols, coefs, rhs);
  bool appended = false;
  if (slackMode && slackMult && rows) {
    for (int k = 0; k < nRows; ++k) {
      const int r = rows[k];
      if (r < 0 || r >= v.m || v.row_sense(r) == 0) continue;
      if (!(std::fabs(slackMult[r]) > v.zeroTol)) continue;
      row.cols.push_back(v.n + r);
      row.coefs.push_back(slackMult[r]);
      appended = true;
    }
  }
  const int L = static_cast<int>(row.cols.size());
  if (L == 0) return 0;
  // 3a.-3b.
  if (tries != 0) {
    tab_row(ctx, work, cand, row, s, x, tau, mask, cutLimit, cutsAdded, 8);
    if ((mask & 4u) && full)
      (void)flow_flow_cuts(ctx, work, s, L, row.cols.data(), row.coefs.data(), row.rhs, x, tau, cutLimit, cutsAdded,
                           cand, 1, -1);
    if (appended) {
      tab_row(ctx, work, cand, row, -s, x, tau, mask, cutLimit, cutsAdded, 9);
      if (mask & 4u)
        (void)flow_flow_cuts(ctx, work, -s, L, row.cols.data(), row.coefs.data(), row.rhs, x, tau, cutLimit, cutsAdded,
                             cand, 1, -1);
    }
  }
  // 3c. The two substitution attempts.
  if (!full) return 0;
  for (int mode = 0; mode < 2; ++mode) {
    Row sub;
    if (!substituted(ctx, work, v, row, s, mode, x, sub)) continue;
    double slack = s * sub.rhs;
    for (size_t i = 0; i < sub.cols.size(); ++i)
      if (sub.cols[i] < v.n) slack -= s * sub.coefs[i] * x[sub.cols[i]];
    if (slack >= -100.0 * v.feasTol * (std::fabs(sub.rhs) + 1.0))
      tab_row(ctx, work, cand, sub, s, x, tau, mask, cutLimit, cutsAdded, 10);
  }
  return 1;
}

int flow_emit_derived_cut(BnbContext *ctx, CutWorkspace *work, int orientation, int len, const int *cols,
                          const double *coefs, double rhs, const double *x, int slackMode, double tau, unsigned mask,
                          int, int cutLimit, int *cutsAdded, CutStats *stats, CutCandidate *cand, int add, int skip) {
  if (!ctx || !work || !cand || !x || !cols || !coefs || len <= 0) return -1;
  View v(ctx, work);
  const int n = v.n;
  Row row = nonzero_copy(v, len, cols, coefs, rhs);
  const int L = static_cast<int>(row.cols.size());
  if (L > 0) {
    // 1. In the row's orientation.
    if (!skip) tab_row(ctx, work, cand, row, orientation < 0 ? -1 : 1, x, tau, mask, cutLimit, cutsAdded, 4);
    const int s = orientation < 0 ? -1 : 1;
    if (mask & 4u) {
      const int got = flow_flow_cuts(ctx, work, s, L, row.cols.data(), row.coefs.data(), row.rhs, x, tau, cutLimit,
                                     cutsAdded, cand, 1, -1);
      if (!got)
        (void)flow_flos_cuts(ctx, work, x, L, s, row.rhs, row.cols.data(), row.coefs.data(), tau, cutLimit, cutsAdded,
                             cand, 0, -1);
    }
    Row sub;
    if (substituted(ctx, work, v, row, s, 0, x, sub)) tab_row(ctx, work, cand, sub, s, x, tau, mask, cutLimit, cutsAdded, 5);
    // 2. With slack terms the row is an equality: the other orientation too.
    if (slackMode) {
      if (!skip) tab_row(ctx, work, cand, row, -s, x, tau, mask, cutLimit, cutsAdded, 6);
      if (mask & 4u)
        (void)flow_flow_cuts(ctx, work, -s, L, row.cols.data(), row.coefs.data(), row.rhs, x, tau, cutLimit, cutsAdded,
                             cand, 1, -1);
      if (substituted(ctx, work, v, row, -s, 0, x, sub)) tab_row(ctx, work, cand, sub, -s, x, tau, mask, cutLimit, cutsAdded, 7);
    }
  }
  // 3. The candidate.
  if (cand->sense == 0 || !(cand->violation > tau)) return -1;
  if (!add) return 1;
  // 4.-5. Its cut over columns.
  int k = cand->nnz;
  if (k <= 0) return -1;
  std::vector<int> cc(static_cast<size_t>(std::max(k, n)) + 1);
  std::vector<double> cv(cc.size());
  std::copy(cand->indices, cand->indices + k, cc.begin());
  std::copy(cand->values, cand->values + k, cv.begin());
  double crhs = cand->rhs;
  const int sense = cand->sense;
  char tag[sizeof cand->tag];
  std::copy(cand->tag, cand->tag + sizeof cand->tag, tag);
  flow_substitute_slack_terms(ctx, work, &crhs, &k, cc.data(), cv.data(), nullptr, nullptr, nullptr, sense, x);
  // 6.-10. Added as the add-cut rules add a cut (a one-column cut on an integer column
  // at the root becomes a bound change).
  pool_reserve_nnz(ctx->work_model, k);
  int dummy = 0;
  int *counter = cutsAdded ? cutsAdded : &dummy;
  if (cutLimit <= *counter || k == 0) return -1;
  const int before = *counter;
  const int r = cut_add_cut(ctx, cutLimit, sense, v.zeroTol, crhs, k, cc.data(), cv.data(), counter, 0, work->rhs, 0, tag);
  if (r != CUT_ADD_ADDED) return -1;
  const int idx = flowsep::stat_index(tag);
  if (stats && idx >= 0) stats->count[idx] += static_cast<unsigned>(*counter - before);
  return 2;
}
