// Helpers shared by the probing routines: fresh and exact row activities, the row
// classes whose counters are trusted, bound finiteness, and the reductions over the
// rows of columns that a probe fixed.
#include <algorithm>
#include <cmath>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/probe.h"

void mprb_fresh_row(MipPresolveCtx *ctx, int i) {
  if (ctx->lp->rowFlags[i] & BB_ROW_INEXACT) mpre_refresh_row(ctx, i);
}

MprbRowScan mprb_scan_row(const MipPresolveCtx *ctx, int i, int skip) {
  MprbRowScan r;
  const BbLpData *lp = ctx->lp;
  const int s = lp->rowSense[i];
  double lo = 0.0, hi = 0.0;
  for (const MpreEntry &e : lp->rowMatrix[i]) {
    if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    if (e.index == skip) {
      r.coef = e.value;
      continue;
    }
    ++r.n;
    double v;
    if (prop_min_contrib(e.value, ctx->lb[e.index], ctx->ub[e.index], &v)) ++r.fmin, lo += v;
    if (prop_max_contrib(e.value, ctx->lb[e.index], ctx->ub[e.index], &v)) ++r.fmax, hi += v;
  }
  // The slack of an inequality: finite on one side.
  if (s == BB_SENSE_L || s == BB_SENSE_G) {
    ++r.n;
    if (s == BB_SENSE_L) ++r.fmin;
    else ++r.fmax;
  }
  r.rmin = ctx->rhs[i] - lo;
  r.rmax = ctx->rhs[i] - hi;
  return r;
}

bool mprb_class_trusted(const MipPresolveCtx *ctx, int i) {
  switch (ctx->lp->rowClass[i]) {
    case 4: case 22: case 3: case 15: case 28: case 6: case 1: case 14: case 23:
      return true;
    case 2: case 25:
      return (ctx->lp->rowFlags[i] & 1u) != 0;
    default:
      return false;
  }
}

bool mprb_lb_finite(const MipPresolveCtx *ctx, int j) {
  return mpre_is_int(ctx, j) ? ctx->lb[j] > -2147483646.0 : ctx->lb[j] > -BB_ACT_INF;
}
bool mprb_ub_finite(const MipPresolveCtx *ctx, int j) {
  return mpre_is_int(ctx, j) ? ctx->ub[j] < 2147483645.0 : ctx->ub[j] < BB_ACT_INF;
}

int mprb_reduce_rows(ProbeState &S, const std::vector<int> &rows) {
  MipPresolveCtx *ctx = S.ctx;
  int changed = 0;
  for (const int i : rows) {
    if (i < 0 || i >= ctx->m || mpre_row_removed(ctx, i) || (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR)) continue;
    const int s = ctx->lp->rowSense[i];
    if (s == BB_SENSE_N) continue;
    const MprbRowScan r = mprb_scan_row(ctx, i, -1);
    const double tol = 1e-6 * std::max(1.0, std::fabs(ctx->rhs[i]));
    // Every term finite on a side that the row bounds: the side must be reachable.
    const bool minAll = r.fmin == r.n, maxAll = r.fmax == r.n;
    if ((s == BB_SENSE_L || s == BB_SENSE_E) && minAll && r.rmin < -tol) return -1;
    if ((s == BB_SENSE_G || s == BB_SENSE_E) && maxAll && r.rmax > tol) return -1;
    if (ctx->lp->rowMatrix[i].empty()) {
      pre_remove_row(ctx, i, S.counts);
      changed = 1;
      continue;
    }
    const double eps = 1e-9 * std::max(1.0, std::fabs(ctx->rhs[i]));
    if ((s == BB_SENSE_L && r.fmax == r.n - 1 && r.rmax >= -eps) ||
        (s == BB_SENSE_G && r.fmin == r.n - 1 && r.rmin <= eps)) {
      pre_remove_row(ctx, i, S.counts);
      changed = 1;
      continue;
    }
    const int f = pre_forcing_row(ctx, S.counts, i);
    if (f == 3) return 3;
    if (f == 1) {
      changed = 1;
      if (ctx->lp->rowMatrix[i].empty() && !mpre_row_removed(ctx, i)) pre_remove_row(ctx, i, S.counts);
    }
  }
  return changed;
}

void mprb_refresh_row_max(ProbeState &S, int r) {
  if (static_cast<size_t>(r) >= S.rowMax.size()) return;
  S.rowMax[r] = 0.0;
  for (const MpreEntry &e : S.ctx->lp->rowMatrix[r]) S.rowMax[r] = std::max(S.rowMax[r], std::fabs(e.value));
}

void mprb_state_init(ProbeState &S, MipPresolveCtx *ctx, MipPresolveCounts *counts, PresolveRecord *rec) {
  // Columns of the working copy, slack columns included (the live-count block is longer).
  const int nc = static_cast<int>(std::min<size_t>(static_cast<size_t>(ctx->n) + ctx->XC, ctx->lp->lower.size()));
  if (static_cast<int>(ctx->probeRecords.size()) < nc)
    ctx->probeRecords.resize(static_cast<size_t>(nc), ProbeRecord{0, 0, 0, 0});
  S.ctx = ctx, S.counts = counts, S.rec = rec ? rec : ctx->record;
  S.z = mpre_zero_tol(ctx), S.ft = std::max(1e-6, mpre_feas_tol(ctx)), S.it = mpre_int_tol(ctx);
  S.colMark.assign(static_cast<size_t>(nc), 0);
  S.implMark.assign(static_cast<size_t>(nc), 0);
  S.dualMark.assign(static_cast<size_t>(nc), 0);
  S.dualList.clear();
  S.rowMark.assign(static_cast<size_t>(ctx->m), 0);
  S.savedLb.assign(ctx->lb, ctx->lb + nc);
  S.savedUb.assign(ctx->ub, ctx->ub + nc);
  S.nbrBuf.assign(ctx->conflicts ? 2 * static_cast<size_t>(ctx->conflicts->n) + 1 : 1, 0);
  S.rowMax.assign(static_cast<size_t>(ctx->m), 0.0);
  for (int i = 0; i < ctx->m; ++i) mprb_refresh_row_max(S, i);
  S.margin1.assign(static_cast<size_t>(ctx->m), BB_INF);
  S.margin2.assign(static_cast<size_t>(ctx->m), BB_INF);
  S.nnzStart = counts ? counts->nnz : 0;
}

bool mprb_literal_has_edges(ProbeState &S, int c, double value) {
  const ConflictGraph *g = S.ctx->conflicts;
  if (!g || c >= g->n) return false;
  int cnt = 0;
  cgraph_neighbours(g, value > 0.5 ? c : c + g->n, &cnt, S.nbrBuf.data());
  return cnt > 0;
}
