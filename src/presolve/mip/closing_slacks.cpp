// 'sps': an integer column with a cost that only one inequality row holds back in the
// cost's direction gets that row as an equality with a continuous slack column.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/mip_presolve.h"

namespace {

bool finite_int_bounds(const MipPresolveCtx *ctx, int j) {
  return ctx->lb[j] > -2147483646.0 && ctx->ub[j] < 2147483645.0;
}

}  // namespace

int mpre_pass_sps(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  if (!ctx->ip || ctx->lp->minCount.empty()) return 0;
  BbLpData *lp = ctx->lp;
  const double ft = mpre_feas_tol(ctx);
  std::vector<char> marked(static_cast<size_t>(ctx->m), 0);
  int made = 0;
  // Row r gets its slack: 1 appended, 0 the row is passed over, -1 the pass ends.
  auto slack_row = [&](int r, bool up) -> int {
    if (marked[r]) return 0;
    const int cls = lp->rowClass[r];
    const bool classOk = cls == ROWCLASS_MIXED || cls == ROWCLASS_INT_GENERAL || cls == ROWCLASS_INT_CONT_MULTI ||
                         (!up && cls == ROWCLASS_MIXED_BIN);
    if (!classOk) return 0;
    if (lp->rowFlags[r] & BB_ROW_INEXACT) {
      mpre_refresh_row(ctx, r);
      lp->rowFlags[r] &= ~static_cast<unsigned>(BB_ROW_INEXACT);
    }
    const int s = lp->rowSense[r];
    const int K = s == MPRE_SENSE_L ? lp->minCount[r] : lp->maxCount[r];
    if (K == lp->termCount[r]) return 0;
    double amax = 0.0, amin = HUGE_VAL;
    for (const MpreEntry &e : lp->rowMatrix[r]) {
      if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
      amax = std::max(amax, std::fabs(e.value));
      amin = std::min(amin, std::fabs(e.value));
    }
    if (amax * 100.0 >= amin * 1e8) return 0;
    if (lp->termCount[r] <= 1) return -1;
    if (mpre_append_column(ctx, counts, r, s == MPRE_SENSE_L ? 1.0 : -1.0, 0.0, 1e30) < 0) return -1;
    mpre_set_sense(ctx, r, MPRE_SENSE_E);
    lp->rowFlags[r] |= BB_ROW_INEXACT;
    marked[r] = 1;
    ++made;
    return 1;
  };
  const int nInt = ctx->ip->nIntCols;
  for (int k = 0; k < nInt; ++k) {
    const int j = ctx->ip->intCols[k];
    if (j < 0 || j >= ctx->n || ctx->colCount[j] <= 0) continue;
    const double c = ctx->cost[j];
    if (!(std::fabs(c) > 1e-6) || !(ctx->lb[j] < ctx->ub[j]) || !finite_int_bounds(ctx, j)) continue;
    if (static_cast<size_t>(j) < lp->colFlags.size() && (lp->colFlags[j] & BB_COL_NONLINEAR)) continue;
    int down = -1, up = -1, nDown = 0, nUp = 0;
    bool skip = false;
    for (const MpreEntry &e : lp->colMatrix[j]) {
      const int r = e.index;
      if (e.value == 0.0 || mpre_row_removed(ctx, r)) continue;
      const int s = lp->rowSense[r];
      if (s == MPRE_SENSE_N) continue;
      if (s == MPRE_SENSE_E || (lp->rowFlags[r] & (BB_ROW_NONLINEAR | BB_ROW_TIGHT))) {
        skip = true;
        break;
      }
      if (e.value * s <= 0) down = r, ++nDown;
      else up = r, ++nUp;
    }
    if (skip) continue;
    const double cs = c * lp->objSign;
    if (nDown == 1 && cs >= ft) {
      const int t = slack_row(down, false);
      if (t < 0) return made;
    }
    if (nUp == 1 && cs <= -ft) {
      const int t = slack_row(up, true);
      if (t < 0) return made;
    }
  }
  return made;
}
