// Set rows that a probe side of a 0/1 column j sets entirely to 0: j's literal then
// conflicts with every literal of such a row r.  When a set row of j already holds
// every literal of r, r says nothing that row does not say (a part of a set row is a
// set row) and is removed.
#include <cmath>

#include "presolve/mip/dual_set_rows.h"
#include "presolve/mip/probe.h"

bool mprb_read_packing(const ProbeState &S, int q, MprbSetRow *out) {
  const MipPresolveCtx *ctx = S.ctx;
  const BbLpData *lp = ctx->lp;
  if (mpre_row_removed(ctx, q) || (lp->rowFlags[q] & BB_ROW_NONLINEAR)) return false;
  if (static_cast<int>(lp->rowFlags2.size()) > q && (lp->rowFlags2[q] & BB_ROW_NONLINEAR)) return false;
  const int s = lp->rowSense[q];
  if (s == MPRE_SENSE_N) return false;
  const double o = s == MPRE_SENSE_G ? -1.0 : 1.0;
  double b = o * ctx->rhs[q];
  out->row = q, out->kind = -1, out->equality = s == MPRE_SENSE_E;
  out->lits.clear();
  for (const MpreEntry &e : lp->rowMatrix[q]) {
    const int k = e.index;
    if (e.value == 0.0 || ctx->colCount[k] < 0) continue;
    if (!mprb_is01(ctx, k, S.savedLb.data(), S.savedUb.data()) || std::fabs(o * e.value) != 1.0) return false;
    const int sign = o * e.value > 0.0 ? 1 : -1;
    if (sign < 0) b += 1.0;
    out->lits.push_back({k, sign});
  }
  return !out->lits.empty() && std::fabs(b - 1.0) < 1e-9;
}

int mprb_set_row_contained(ProbeState &S, int r, int j) {
  MipPresolveCtx *ctx = S.ctx;
  MprbSetRow R;
  if (!mprb_read_packing(S, r, &R) || R.equality || R.lits.size() >= 50) return 0;
  // Every literal of r is 0 under the side.
  for (const MprbLiteral &l : R.lits) {
    if (l.col == j || ctx->lb[l.col] != ctx->ub[l.col]) return 0;
    if (ctx->lb[l.col] != (l.sign > 0 ? 0.0 : 1.0)) return 0;
  }
  std::vector<int> &mark = S.setMark;
  if (mark.size() < static_cast<size_t>(ctx->n)) mark.assign(static_cast<size_t>(ctx->n), 0);
  for (const MprbLiteral &l : R.lits) mark[l.col] = l.sign;
  int removed = 0;
  MprbSetRow Q;
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
    const int q = e.index;
    if (q == r || e.value == 0.0 || ctx->lp->rowMatrix[q].size() >= 100) continue;
    if (ctx->lp->rowMatrix[q].size() <= R.lits.size() || !mprb_read_packing(S, q, &Q)) continue;
    size_t held = 0;
    for (const MprbLiteral &l : Q.lits)
      if (mark[l.col] == l.sign) ++held;
    if (held == R.lits.size()) {
      pre_remove_row(ctx, r, S.counts);
      removed = 1;
      break;
    }
  }
  for (const MprbLiteral &l : R.lits) mark[l.col] = 0;
  return removed;
}

int mprb_set_rows_contained(ProbeState &S, int j) {
  const MipPresolveCtx *ctx = S.ctx;
  if (!mprb_is01(ctx, j, S.savedLb.data(), S.savedUb.data())) return 0;
  int count = 0;
  for (const int r : S.rowList)
    if (!mpre_row_removed(ctx, r)) count += mprb_set_row_contained(S, r, j);
  return count;
}
