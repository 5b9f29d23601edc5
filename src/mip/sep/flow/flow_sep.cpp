// The lifted flow cover separator ("FLOW"): one inequality read as a single-node flow
// set, a cover chosen, the lifted inequality built and, when the point violates it,
// recorded as a candidate or added to the pool.
#include <cmath>
#include <vector>

#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/strengthen.h"
#include "mip/sep/flow/flow.h"
#include "mip/sep/flow/flow_internal.h"

using flowsep::FlowCut;
using flowsep::View;

namespace {

// Sign of the slack term of row r as the flow set reads it: -1 for a 'G' row (its
// slack b_r - a_r x is not positive), +1 otherwise.
double slack_orientation(const View &v, int r) {
  if (r < v.m) {
    const int s = v.lp.rowSense[static_cast<size_t>(r)];
    const bool twoSided = r < static_cast<int>(v.lp.rowFlags.size()) &&
                          (v.lp.rowFlags[static_cast<size_t>(r)] & BB_ROW_TIGHT);
    return s == BB_SENSE_G && !twoSided ? -1.0 : 1.0;
  }
  return v.row_sense(r) < 0 ? -1.0 : 1.0;
}

}  // namespace

int flow_flow_cuts(BnbContext *ctx, CutWorkspace *work, int sense, int nnz, const int *idx, const double *val,
                   double rhs, const double *x, double minViolation, int cutLimit, int *cutCount,
                   CutCandidate *cand, int substitute, int row) {
  (void)row;
  if (!ctx || !work || !idx || !val || !x || nnz <= 0 || !work->vubLiteral || !work->colMark) return 0;
  View v(ctx, work);
  const int n = v.n;
  // 1. A row of binaries only.
  bool allBinary = true;
  for (int i = 0; i < nnz && allBinary; ++i) allBinary = v.binary(idx[i]);
  if (allBinary) return 0;
  // 2.-3. The row in less-or-equal form, every slack column non-negative.
  // The row copy, the flow set and the cut live in the context's scratch: the arrays
  // keep their storage from call to call and are overwritten in full here.
  FlowScratch &scr = ctx->flow_scratch;
  std::vector<int> &cols = scr.flowCols;
  std::vector<double> &coefs = scr.flowCoefs;
  cols.assign(idx, idx + nnz);
  coefs.assign(val, val + nnz);
  const double s = sense < 0 ? -1.0 : 1.0;
  double b = s * rhs;
  for (int i = 0; i < nnz; ++i) {
    coefs[static_cast<size_t>(i)] *= s;
    if (cols[static_cast<size_t>(i)] >= n) coefs[static_cast<size_t>(i)] *= slack_orientation(v, cols[static_cast<size_t>(i)] - n);
  }
  // 4. The engine.
  flowsep::FlowSet &fs = scr.flowSet;
  FlowCut &cut = scr.flowCut;
  cut.clear();
  if (!flowsep::build_flow_set(v, x, nnz, cols.data(), coefs.data(), b, fs)) return 0;
  if (!flowsep::choose_cover(v, fs)) return 0;
  if (!flowsep::lift_cover(v, x, fs, cut)) return 0;
  // 5. Violation.
  double viol = flowsep::cut_violation(v, cut, x);
  if (!(viol > 0.25 * minViolation)) return 0;
  int len = static_cast<int>(cut.cols.size());
  // 6. Strengthening (slack columns read as non-negative variables).
  if (cand) {
    (void)cut_strengthen_cut(len, cut.coefs.data(), x, nullptr, nullptr, &cut.rhs, cut.cols.data(), 1, v.cutTol,
                             "FLOW", ctx, work, 0);
    viol = flowsep::cut_violation(v, cut, x);
  }
  // 7. The slack terms in their rows' orientation, then replaced by the rows.
  bool slacks = false;
  for (int i = 0; i < len; ++i)
    if (cut.cols[static_cast<size_t>(i)] >= n) {
      cut.coefs[static_cast<size_t>(i)] *= slack_orientation(v, cut.cols[static_cast<size_t>(i)] - n);
      slacks = true;
    }
  if (slacks && (!cand || substitute)) {
    cut.cols.resize(static_cast<size_t>(std::max(len, n)) + 1);
    cut.coefs.resize(cut.cols.size());
    flow_substitute_slack_terms(ctx, work, &cut.rhs, &len, cut.cols.data(), cut.coefs.data(), nullptr, nullptr,
                                nullptr, 1, x);
    cut.cols.resize(static_cast<size_t>(len));
    cut.coefs.resize(static_cast<size_t>(len));
    if (len == 0) return 0;
    viol = flowsep::cut_violation(v, cut, x);
  }
  // 8. Recorded, or added.
  if (cand) {
    const int got = cut_record_candidate(cand, 1, len, cut.cols.data(), cut.coefs.data(), cut.rhs, "FLOW", viol,
                                         minViolation, v.zeroTol, v.intTol, v.lb, v.ub, x, nullptr, n, 1, ctx);
    return got == 1 ? 1 : 0;
  }
  (void)cut_strengthen_cut(len, cut.coefs.data(), x, nullptr, nullptr, &cut.rhs, cut.cols.data(), 1, v.cutTol,
                           "FLOW", ctx, work, 0);
  int counter = cutCount ? *cutCount : 0;
  const int r = cut_add_cut(ctx, cutLimit, 1, v.zeroTol, cut.rhs, len, cut.cols.data(), cut.coefs.data(), &counter,
                            0, work->rhs, 0, "FLOW");
  if (cutCount) *cutCount = counter;
  return r == CUT_ADD_ADDED ? 1 : 0;
}
