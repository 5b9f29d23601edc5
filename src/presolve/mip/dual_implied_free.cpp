// Implied-free columns in the dual reduction sweep.  A continuous column whose rows
// imply its bounds (or that has none) can later leave through an equality row or a
// merge of duplicate columns; that stays true once the bound pass gives tightened
// bounds back only if the bounds of the other continuous columns of the rows that
// imply them are kept.
#include <algorithm>
#include <cmath>

#include "presolve/mip/dual.h"

namespace {

constexpr unsigned kMergedMark = 0x200u;  // set on the members of merged duplicate-column groups

bool merged_mark(const MipPresolveCtx *ctx, int j) {
  return static_cast<size_t>(j) < ctx->colInfo.size() && (ctx->colInfo[j].word[0] & kMergedMark) != 0;
}

bool col_free(const MipPresolveCtx *ctx, int j) { return ctx->lb[j] <= -1e30 && ctx->ub[j] >= 1e30; }

}  // namespace

int mpre_implied_free_test(MipPresolveCtx *ctx, int j, MpreImpliedFree *out) {
  const double zt = mpre_zero_tol(ctx), e5 = std::max(1e-5, mpre_feas_tol(ctx));
  const double l = ctx->lb[j], u = ctx->ub[j];
  *out = MpreImpliedFree{};
  out->free = col_free(ctx, j);
  double minMag = 1e30, maxMag = 0.0, bestLo = l, bestUp = u;
  int eqLen = 0;
  for (const MpreEntry &ce : ctx->lp->colMatrix[j]) {
    const int r = ce.index;
    const double a = ce.value;
    if (mpre_row_removed(ctx, r)) continue;
    if (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR) return 0;
    if (a == 0.0) continue;
    if (ctx->lp->rowClass[r] == 12) out->class12 = 1;
    const double m = std::fabs(a);
    if (m > 1e-10) minMag = std::min(minMag, m);
    maxMag = std::max(maxMag, m);
    // An equality row through which j could leave: a moderate right-hand side and a
    // coefficient within 1e8 of j's others; the shortest wins.
    const int len = static_cast<int>(ctx->lp->rowMatrix[r].size());
    if (ctx->lp->rowSense[r] == MPRE_SENSE_E && std::fabs(ctx->rhs[r]) < 1e8 && m * 1e-8 < minMag &&
        maxMag < m * 1e8 && (out->eqRow < 0 || len < eqLen)) {
      out->eqRow = r;
      eqLen = len;
    }
    if ((ctx->lp->rowFlags[r] & BB_ROW_INEXACT) || m <= 1e-4) continue;
    double lo, up;
    mpre_row_implied_bounds(ctx, r, j, a, &lo, &up);
    if (up < 1e30 && (out->upRow < 0 ? up <= bestUp + zt : up <= bestUp) && (bestUp <= 1e8 || up / 1e8 <= bestUp)) {
      bestUp = up;
      out->upRow = r;
    }
    if (lo > -1e30 && (out->loRow < 0 ? lo >= bestLo - zt : lo >= bestLo) && (bestLo >= -1e8 || lo / 1e8 >= bestLo)) {
      bestLo = lo;
      out->loRow = r;
    }
  }
  if (std::fabs(bestUp - bestLo) <= zt) {
    out->eqRow = -1;
    return 0;
  }
  const bool loHeld = l <= -1e30 || (out->loRow >= 0 && bestLo >= l - zt);
  const bool upHeld = u >= 1e30 || (out->upRow >= 0 && bestUp <= u + zt);
  const bool narrow = bestUp <= bestLo + e5 || (l > -1e30 && u < 1e30 && u - l <= e5);
  if (loHeld && upHeld && !narrow) out->free = 1;
  return out->free && (out->eqRow >= 0 || merged_mark(ctx, j)) ? 1 : 0;
}

void mpre_dual_implied_free_step(MpreDualSweep *S, int j) {
  MipPresolveCtx *ctx = S->ctx;
  const int live = ctx->colCount[j];
  if (!ctx->keepLo || !ctx->topLevel || mpre_is_int(ctx, j)) return;
  if (ctx->ub[j] - ctx->lb[j] <= S->ztol || (live > 4 && !merged_mark(ctx, j))) return;
  // Every implied-free column goes on, also one without an equality row to leave
  // through that is not in a merged group: the bounds kept here are implied by rows, so
  // keeping them is always sound, and the search is stronger with them (gesa2 needs
  // 2.7 times the branches when the rows of such columns give their bounds back).
  MpreImpliedFree t;
  mpre_implied_free_test(ctx, j, &t);
  if (!t.free || (t.loRow < 0 && t.upRow < 0)) return;
  // The rows giving the implied bounds (every row of a two-entry column) keep the
  // bounds of their other continuous columns (j's own too when it has more than two
  // entries).
  const bool cones = ctx->lp->nCones > 0;
  for (const MpreEntry &ce : ctx->lp->colMatrix[j]) {
    const int r = ce.index;
    if (ce.value == 0.0 || mpre_row_removed(ctx, r) || S->rowMark[r]) continue;
    if (live != 2 && r != t.loRow && r != t.upRow) continue;
    S->rowMark[r] = 1;
    for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
      const int k = e.index;
      if ((k == j && live <= 2) || ctx->colCount[k] < 0 || mpre_is_int(ctx, k)) continue;
      const unsigned f = static_cast<size_t>(k) < ctx->lp->colFlags.size() ? ctx->lp->colFlags[k] : 0u;
      if (cones && (f & BB_COL_NONLINEAR)) continue;
      if (ctx->lb[k] > -10000.0 && ctx->lb[k] > ctx->keepLo[k] + S->ktol) {
        ctx->keepLo[k] = ctx->lb[k];
        S->changed = 1;
      }
      if (ctx->ub[k] < 10000.0 && ctx->ub[k] < ctx->keepHi[k] - S->ktol) {
        ctx->keepHi[k] = ctx->ub[k];
        S->changed = 1;
      }
    }
  }
}
