// Root propagation before the first relaxation: row activities for the root bounds,
// bound propagation and the classification of rows and columns; and the spreading of
// one-sided column classes through rows that become redundant once a one-sided column
// sits at its preferred bound.
#include <cmath>
#include <vector>

#include "mip/bnb.h"
#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"

// Returns 0 without touching anything when there are no integer columns or the root bounds or work
// arrays are absent; class arrays too short for the model, or any step that fails, give
// KXERR_INTERNAL_ERROR.
int mip_root_propagate(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  const int n = lp.nCols;
  if (ip.nIntCols <= 0 || !ctx->col_lb || !ctx->fwork || !ctx->iwork) return 0;
  if (static_cast<int>(lp.rowClass.size()) < lp.nRows || static_cast<int>(lp.colClass.size()) < n)
    return KXERR_INTERNAL_ERROR;
  if (!prop_activity_recompute(&lp, w, ctx->fwork, 0, ctx->col_lb, ctx->col_ub, ip.colToInt, ip.intLower,
                               ip.intUpper))
    return KXERR_INTERNAL_ERROR;
  int sets = 0, cover = 0, infeasible = 0;
  std::vector<int> setRowOf(static_cast<size_t>(n) + 1, 0);
  if (prop_classify_all_rows(&lp, w, lp.rowClass.data(), &sets, &cover, ctx->feas_tol, ctx->zero_tol, 0,
                             ip.colToInt, ip.intLower, ip.intUpper, nullptr, &infeasible, ctx->col_lb,
                             ctx->col_ub, ctx->row_rhs, 0, ctx->fwork, setRowOf.data()) != 0)
    return KXERR_INTERNAL_ERROR;
  // Runs after the row pass because it takes the row classes just written to lp.rowClass as input.
  if (prop_classify_columns(w, &lp, lp.colClass.data(), lp.rowClass.data(), ip.colToInt, nullptr, ctx->col_lb,
                            ctx->col_ub, nullptr, ctx->row_rhs, ctx->iwork, 0, 0) != 0)
    return KXERR_INTERNAL_ERROR;
  return 0;
}

// Returns how many columns it reclassified. Each is appended to list at the caller's *count, which
// is advanced and not reset, so list needs room for up to nCols - 1 more entries. The new classes
// 21 and 22 pass the entry test here, so appended columns can be fed back in.
int mip_propagate_column_class(BnbContext *ctx, int j, int *list, int *count, double t, double zeroTol) {
  (void)zeroTol;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const int cls = lp.colClass[j];
  if (cls != COLCLASS_LOCK_UP && cls != COLCLASS_LOCK_DOWN && cls != 21 && cls != 22) return 0;
  const double v = (cls == COLCLASS_LOCK_DOWN || cls == 22) ? ctx->col_ub[j] : ctx->col_lb[j];
  const bool haveLocks = static_cast<int>(lp.upLockCount.size()) >= lp.nCols &&
                         static_cast<int>(lp.downLockCount.size()) >= lp.nCols;
  std::vector<int> rows;
  std::vector<double> coefs;
  prop_col_terms(&lp, j, &rows, &coefs);
  int appended = 0;
  for (size_t p = 0; p < rows.size(); ++p) {
    const int r = rows[p];
    const double a = coefs[p];
    if (r < 0 || r >= lp.nRows || r >= static_cast<int>(lp.rowMatrix.size()) || a == 0.0) continue;
    // Refreshes a row flagged inexact before its counts and residuals are read below.
    if (lp.rowFlags[r] & ROWF_INEXACT)
      prop_activity_row_recompute(ctx->work_model, &lp, ctx->col_lb, ctx->col_ub, ctx->row_rhs, ip.colToInt,
                                  ip.intLower, ip.intUpper, r);
    const int s = lp.rowSense[r];
    if ((s != BB_SENSE_L && s != BB_SENSE_G) || (lp.rowFlags[r] & ROWF_NONLINEAR)) continue;
    bool qualifies = true;
    // With an infinite v the activity test is skipped and the row qualifies outright.
    if (std::fabs(v) < BB_ACT_INF) {
      // The side of the row that can violate it, with j moved from its worst bound for
      // the row to v: the row qualifies when that side is finite and cannot violate it.
      const bool L = s == BB_SENSE_L;
      int cnt = L ? lp.maxCount[r] : lp.minCount[r];
      double res = L ? lp.maxResidual[r] : lp.minResidual[r];
      const double worst = L ? (a <= 0.0 ? ctx->col_lb[j] : ctx->col_ub[j]) : (a >= 0.0 ? ctx->col_lb[j] : ctx->col_ub[j]);
      // An infinite worst bound was never part of the count or residual, so there is nothing to
      // take out. Example for an L row: a = 2, bounds [0, 3], v = 0 and maxResidual -1 give -1 + 6
      // - 0 = 5, which passes.
      if (std::fabs(worst) < BB_ACT_INF) {
        cnt -= 1;
        res += a * worst;
      }
      cnt += 1;
      res -= a * v;
      qualifies = cnt == lp.termCount[r] - 1 && (L ? res >= -t : res <= t);
    }
    if (!qualifies) continue;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int k = e.index;
      if (k == j || e.value == 0.0 || !haveLocks) continue;
      const int ck = lp.colClass[k];
      if (ck != COLCLASS_MIXED && ck != COLCLASS_SET_BOTH) continue;
      // Goes on only when the column has exactly one lock per entry.
      if (prop_col_length(&lp, k) != lp.upLockCount[k] + lp.downLockCount[k]) continue;
      const double d = e.value * s;
      int to = 0;
      // This row holds the only up lock of k, so once it is redundant k may rise freely: class 22,
      // whose preferred bound is the upper one. Class 21 mirrors this downwards.
      if (d > 0.0 && lp.upLockCount[k] == 1) to = 22;
      else if (d < 0.0 && lp.downLockCount[k] == 1) to = 21;
      if (to == 0) continue;
      // The new class fails the test on ck above, so a later row cannot append k twice.
      lp.colClass[k] = static_cast<short>(to);
      list[(*count)++] = k;
      ++appended;
    }
  }
  return appended;
}
