// Helpers shared by the probing routines: fresh and exact row activities, the row
// classes whose counters are trusted, bound finiteness, and the reductions over the
// rows of columns that a probe fixed.
#include <algorithm>
#include <cmath>

#include "mip/cuts/cgraph.h"
#include "mip/prop/col_class.h"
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
    // The rounding allowed in the redundancy test grows with the right-hand side, but
    // never past the feasibility tolerance: a big right-hand side (a big-M row, or one
    // that a substituted binary moved by M) must not hide a row that the bounds still
    // break by more than that, since the dropped row is not checked again.
    const double eps = std::min(1e-9 * std::max(1.0, std::fabs(ctx->rhs[i])), mpre_feas_tol(ctx));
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

namespace {

// Row r holds exactly the live nonzeros of j and p (an inequality with right-hand side 0
// within z): their coefficients, else false.
bool two_entry_link(const MipPresolveCtx *ctx, int r, int j, int p, double z, double *aj, double *ap) {
  if (r < 0 || r >= ctx->m || mpre_row_removed(ctx, r) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) return false;
  const int s = ctx->lp->rowSense[r];
  if ((s != BB_SENSE_L && s != BB_SENSE_G) || !(std::fabs(ctx->rhs[r]) <= z)) return false;
  *aj = *ap = 0.0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    if (e.index == j) *aj = e.value;
    else if (e.index == p) *ap = e.value;
    else return false;
  }
  // In 'L' form.
  if (s == BB_SENSE_G) *aj = -*aj, *ap = -*ap;
  return *aj != 0.0 && *ap != 0.0;
}

}  // namespace

MprbPartner mprb_vub_partner(const ProbeState &S, int j) {
  MprbPartner out;
  const MipPresolveCtx *ctx = S.ctx;
  const VubList &L = ctx->vubList;
  if (!L.recordOf || L.count <= 0 || j < 0 || j >= ctx->n) return out;
  if (!(ctx->lp->colFlags[j] & COLF_SWITCH_BINARY)) return out;
  const int t = L.recordOf[j] - 1;
  if (t < 0 || t >= L.count || L.records[t].binary != j) return out;
  const VubRecord &R = L.records[t];
  const int p = R.column;
  if (p < 0 || p >= ctx->n || p == j || ctx->colCount[j] < 2 || ctx->colCount[p] < 2) return out;
  if (!mprb_is01(ctx, j, ctx->lb, ctx->ub) || ctx->lb[p] != 0.0 || !(ctx->ub[p] > 0.0)) return out;
  if (mprb_is01(ctx, p, ctx->lb, ctx->ub)) return out;
  double uj, up, lj, lp;
  // p <= M x_j: u_p p + u_j x_j <= 0 with u_p > 0 > u_j; p >= m x_j: l_p p + l_j x_j <= 0
  // with l_p < 0 < l_j.
  if (!two_entry_link(ctx, R.upperRow, j, p, S.z, &uj, &up) || !(up > 0.0 && uj < 0.0)) return out;
  if (!two_entry_link(ctx, R.lowerRow, j, p, S.z, &lj, &lp) || !(lp < 0.0 && lj > 0.0)) return out;
  out.col = p, out.lowRow = R.lowerRow, out.upRow = R.upperRow;
  out.m = -lj / lp;
  return out;
}
