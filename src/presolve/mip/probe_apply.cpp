// What a probe of the binary j proved about another column k on one side: when the side
// fixes k at a value strictly inside its range, k's rows are asked for the bounds they
// imply outside the probe, and a column left without room is fixed for good; when it
// fixes k at its lower bound 0, k's rows are rewritten (probe_apply_rows.cpp).
//
// A side that fixes k at its upper bound does not make k a 0/1 column by itself (k may
// still take values between its bounds when j is on the other side); k is rescaled only
// when the two sides fix it at its two bounds, in the comparison of the probe.
#include <algorithm>
#include <cmath>

#include "presolve/mip/dual.h"
#include "presolve/mip/probe.h"

int mprb_apply_column_findings(ProbeState &S, int j, int k, double lbK, double ubK, int side) {
  MipPresolveCtx *ctx = S.ctx;
  if (k < 0 || k == j || ctx->colCount[k] < 0 || !mpre_is_int(ctx, j)) return 0;
  if (S.savedLb[j] != 0.0 || S.savedUb[j] != 1.0) return 0;
  const double lS = S.savedLb[k], uS = S.savedUb[k];
  if (lS == uS || (lbK == lS && ubK == uS)) return 0;
  // A column with one live entry: that row must hold j too.
  if (ctx->colCount[k] == 1) {
    int row = -1;
    for (const MpreEntry &e : ctx->lp->colMatrix[k])
      if (e.value != 0.0 && !mpre_row_removed(ctx, e.index)) row = e.index;
    if (row < 0 || mpre_coef(ctx, row, j) == 0.0) return 0;
  }
  if (lbK != ubK) return 0;
  if (ctx->lp->colFlags[k] & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER)) return 0;
  const double v = lbK;
  const double z8 = std::max(1e-8, S.ft);
  int result = 0;
  // The side fixes k at its lower bound 0: rows of k that other rows and the set rows
  // of j then imply are rewritten, and k may be linked into a switch row of j.
  if (lS == 0.0 && std::fabs(v) <= z8) {
    bool walkedAll = true;
    result = mprb_apply_rows(S, j, k, side, &walkedAll);
    if (ctx->colCount[k] < 0) return result;
    // Linking needs a row of j of class 12 or 19 (counted when j's rows were marked;
    // the findings give no row of j those classes).
    const bool linkRows = S.applyJ != j || S.applyLinkRows > 0;
    if (walkedAll && linkRows && ctx->colCount[j] > 1 && (S.level & MIP_PRE_SP3) &&
        mprb_link_column(S, j, k, side) == 2)
      result = 2;
    return result;
  }
  if (!(v > lS && v < uS) || uS - lS == 1.0) return result;
  // The bounds outside the probe stand in the context here; the counters of k's rows are
  // made exact first (the implied bounds pass over rows flagged inexact).
  for (const MpreEntry &e : ctx->lp->colMatrix[k])
    if (!mpre_row_removed(ctx, e.index)) mprb_fresh_row(ctx, e.index);
  double lo = lS, up = uS;
  const int bits = pre_col_implied_bounds(ctx->lp, ctx->ip, S.savedLb.data(), S.savedUb.data(), ctx->rhs.data(), k,
                                          nullptr, &lo, &up);
  const bool isInt = mpre_is_int(ctx, k);
  if ((bits & 4) && up < 1e8 && up < uS && up > lS - z8) {
    const double u = isInt ? std::floor(up + S.it) : up;
    if (u < uS) S.savedUb[k] = u, mpre_set_ub(ctx, k, u), result = 1;
  }
  if ((bits & 2) && lo > -1e8 && lo > lS && lo < S.savedUb[k] + z8) {
    const double l = isInt ? std::ceil(lo - S.it) : lo;
    if (l > lS) S.savedLb[k] = l, mpre_set_lb(ctx, k, std::min(l, S.savedUb[k])), result = 1;
  }
  if (S.savedUb[k] - S.savedLb[k] < z8 / 10.0) {
    // Fixed: at the lower value (the two differ by less than the tolerance).
    const double f = S.savedLb[k];
    if (ctx->ub[k] != f) mpre_set_ub(ctx, k, f);
    S.savedUb[k] = f;
    for (const MpreEntry &e : ctx->lp->colMatrix[k]) S.reduceRows.push_back(e.index);
    const int ok = isInt ? pre_fix_col_value(ctx, S.rec, k, S.counts) : pre_fix_col_real(ctx, S.rec, k, S.counts);
    if (!ok) return 3;
    result = 1;
  }
  return result;
}
