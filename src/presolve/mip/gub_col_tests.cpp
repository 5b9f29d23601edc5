// Column tests of the group-wise row tightening: membership in variable-upper-bound
// and mixed rows, the bounds a column's rows already imply, and the elimination of a
// free continuous column singleton through its row.
#include <cmath>
#include <cstdlib>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub_groups.h"

int gub_col_in_class_rows(int j, MipPresolveCtx *ctx) {
  const BbLpData *lp = ctx->lp;
  for (const MpreEntry &e : lp->colMatrix[static_cast<size_t>(j)]) {
    if (e.value == 0.0 || mpre_row_removed(ctx, e.index)) continue;
    switch (lp->rowClass[static_cast<size_t>(e.index)]) {
      case ROWCLASS_SWITCH:
      case ROWCLASS_MIXED_BIN:
      case ROWCLASS_VARBOUND:
      case ROWCLASS_INT_CONT_PAIR:
      case ROWCLASS_SWITCH_TIGHT:
      case ROWCLASS_FORCING_BIN:
      case 21:  // a class without a name of its own
      case ROWCLASS_SWITCH_LOOSE:
        return 1;
      default:
        break;
    }
  }
  return 0;
}

void gub_col_implied_bound_flags(int j, MipPresolveCtx *ctx, unsigned *flags) {
  BbLpData *lp = ctx->lp;
  if (lp->colFlags[static_cast<size_t>(j)] & BB_COL_NONLINEAR) return;
  const double tol = mpre_zero_tol(ctx);
  const double l = ctx->lb[j], u = ctx->ub[j];
  bool lFinite = l > -BB_ACT_INF, uFinite = u < BB_ACT_INF;
  if (mpre_is_int(ctx, j)) {
    const int k = ctx->ip->colToInt[j];
    lFinite = lFinite && ctx->ip->intLower[k] >= -2147483646;
    uFinite = uFinite && ctx->ip->intUpper[k] <= 2147483645;
  }
  for (const MpreEntry &e : lp->colMatrix[static_cast<size_t>(j)]) {
    const int i = e.index;
    const double a = e.value;
    if (a == 0.0 || (lp->rowFlags[static_cast<size_t>(i)] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR))) continue;
    if (lp->rowFlags[static_cast<size_t>(i)] & BB_ROW_INEXACT)
      prop_activity_reset_row(lp, i, ctx->rhs.data(), ctx->colCount);
    if (!(std::fabs(a) > 1e-4)) continue;
    int fmin = lp->minCount[static_cast<size_t>(i)], fmax = lp->maxCount[static_cast<size_t>(i)];
    double smin = lp->minResidual[static_cast<size_t>(i)], smax = lp->maxResidual[static_cast<size_t>(i)];
    // j's own term leaves both sides.
    const bool minAtLower = a > 0;
    if (minAtLower ? lFinite : uFinite) fmin -= 1, smin += a * (minAtLower ? l : u);
    if (minAtLower ? uFinite : lFinite) fmax -= 1, smax += a * (minAtLower ? u : l);
    const int T = lp->termCount[static_cast<size_t>(i)];
    // The minimum side of the rest bounds a x from above, the maximum side from below.
    const int upCount = a > 0 ? fmin : fmax, loCount = a > 0 ? fmax : fmin;
    const double up = (a > 0 ? smin : smax) / a, lo = (a > 0 ? smax : smin) / a;
    if (upCount == T - 1 && up < 1e8 && up <= u + tol) *flags |= 4u;
    if (loCount == T - 1 && lo > -1e8 && lo >= l - tol) *flags |= 2u;
  }
}

int gub_elim_free_col_singleton(int j, MipPresolveCtx *ctx, MipPresolveCounts *counts, int *label,
                                const int *vubLink, int *colWork, int r) {
  BbLpData *lp = ctx->lp;
  if ((lp->colFlags[static_cast<size_t>(j)] & BB_COL_NONLINEAR) || ctx->colCount[static_cast<size_t>(j)] != 1 ||
      mpre_is_int(ctx, j))
    return 0;
  int i = -1;
  for (const MpreEntry &e : lp->colMatrix[static_cast<size_t>(j)])
    if (e.value != 0.0 && !mpre_row_removed(ctx, e.index)) {
      i = e.index;
      break;
    }
  if (i < 0) return 0;
  for (const MpreEntry &e : lp->rowMatrix[static_cast<size_t>(r)]) {
    const int c = e.index;
    label[c] = 0;
    if (!vubLink) continue;
    colWork[c] = 0;
    if (vubLink[c] != 0) colWork[std::abs(vubLink[c]) - 1] = 0;
  }
  // The record computes j from row i, folds j's cost into the row's other columns and
  // the objective constant, and removes the row with its entries.
  if (!pre_push_row_record(ctx, counts, i, j, 0)) return MPRE_NO_MEMORY;
  return 1;
}
