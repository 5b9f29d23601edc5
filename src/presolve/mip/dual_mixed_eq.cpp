// Dual reductions on columns that their rows lock in both directions or that sit in
// equality rows: the census of the column's rows, the bound rules shared by the mixed
// steps, and the two steps through equality rows, in which other columns of the row
// that cost no more absorb the column's move.
#include <algorithm>
#include <cmath>

#include "presolve/mip/dual.h"

namespace {

void keep_column_rows(MipPresolveCtx *ctx, int j) {
  if (!ctx->keepLo) return;
  mpre_keep_col_bounds(ctx, j);
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) mpre_keep_row_bounds(ctx, e.index);
}

// Every other live row of column k locks it only in direction dir (+1: raising k is
// free there, -1: lowering is); equality rows never are free.
bool free_direction(const MipPresolveCtx *ctx, int k, int skipRow, int dir) {
  for (const MpreEntry &e : ctx->lp->colMatrix[k]) {
    const int r = e.index;
    if (r == skipRow || e.value == 0.0 || mpre_row_removed(ctx, r)) continue;
    if (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR) return false;
    const int s = ctx->lp->rowSense[r];
    if (s == MPRE_SENSE_N) continue;
    if (s == MPRE_SENSE_E) return false;
    // s * a > 0: raising k tightens the row.
    if (dir > 0 ? s * e.value > 0 : s * e.value < 0) return false;
  }
  return true;
}

int fix_col(MpreDualSweep *S, int j, double v) {
  if (!mpre_fix_at(S->ctx, j, v, S->counts)) return 3;
  S->changed = 1;
  return 0;
}

// Census of column j's rows: equality rows without (E0) and with (E1) a slack
// partner, down-lock (D) and up-lock (U) inequality rows.  False when the visit must
// end (a nonlinear row, or an equality after an equality without partner).
bool census(MpreDualSweep *S, int j) {
  MipPresolveCtx *ctx = S->ctx;
  S->E0 = S->E1 = S->D = S->U = 0;
  S->lastD = S->lastU = -1;
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
    const int r = e.index;
    if (e.value == 0.0 || mpre_row_removed(ctx, r)) continue;
    if (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR) return false;
    const int s = ctx->lp->rowSense[r];
    if (s == MPRE_SENSE_N) continue;
    if (s == MPRE_SENSE_E) {
      if (S->E0 > 0) return false;
      const int k = S->partner[r] - 1;
      if (k >= 0 && k != j && ctx->colCount[k] == 1 && mpre_coef(ctx, r, k) != 0.0) {
        ++S->E1;
      } else {
        ++S->E0;
        ++S->D;
        ++S->U;
      }
    } else if (s * e.value < 0) {
      ++S->D;
      S->lastD = r;
    } else {
      ++S->U;
      S->lastU = r;
    }
  }
  return true;
}

// Step 1: one equality row r and inequality rows of one direction.  The other columns
// of r that are free in the helping direction and cost no more per unit of r absorb
// the column's move: lowering j by d takes a d from r, which the helpers give back
// (helper k moves by a d / ak at ratio = sense cost_k a / ak per unit of d).
int one_equality(MpreDualSweep *S, int j, int r) {
  MipPresolveCtx *ctx = S->ctx;
  const double p = mpre_pref(ctx, j), a = mpre_coef(ctx, r, j);
  const bool isInt = mpre_is_int(ctx, j);
  if (a == 0.0) return 0;
  const double objSense = ctx->lp->objSign;
  const bool dn = p >= 0, up = p <= 0;
  MpreRowAct act;
  if (!mpre_row_act(ctx, r, &act)) return 0;
  mpre_act_exclude(&act, a, ctx->lb[j], ctx->ub[j]);
  // The counters with every helper at its far end, one copy per direction.
  MpreRowAct actDn = act, actUp = act;
  int movedDn = 0, movedUp = 0;
  bool unlimitedDn = false, unlimitedUp = false;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    const int k = e.index;
    const double ak = e.value;
    if (k == j || ak == 0.0 || ctx->colCount[k] < 0 || !mpre_col_reducible(ctx, k)) continue;
    // Integer helpers give whole steps only: they fit an integer column with the same
    // step size.
    if (mpre_is_int(ctx, k) && !(isInt && std::fabs(std::fabs(ak) - std::fabs(a)) <= S->ztol)) continue;
    const double ratio = a * objSense * ctx->cost[k] / ak;
    const double lk = ctx->lb[k], uk = ctx->ub[k];
    for (int side = 0; side < 2; ++side) {
      const bool lowering = side == 0;
      if (lowering ? !dn : !up) continue;
      // Lowering j: ak x_k grows by a d, so k moves in the direction of a / ak.
      const int dir = (a / ak > 0) == lowering ? 1 : -1;
      if (lowering ? ratio > p : ratio < p) continue;
      if (!free_direction(ctx, k, r, dir)) continue;
      const double far = dir > 0 ? uk : lk;
      MpreRowAct &t = lowering ? actDn : actUp;
      (lowering ? movedDn : movedUp) += 1;
      if (!(far > -1e28 && far < 1e28)) {
        (lowering ? unlimitedDn : unlimitedUp) = true;
        continue;
      }
      mpre_act_exclude(&t, ak, lk, uk);
      mpre_act_include(&t, ak, far, far);
    }
  }
  const double l = ctx->lb[j], u = ctx->ub[j];
  const bool dnClear = S->D == 0, upClear = S->U == 0;
  if (up && unlimitedUp && upClear) {
    if (dn && unlimitedDn && dnClear && l > -1e28) return fix_col(S, j, l);
    if (u < 1e28) return fix_col(S, j, u);
    return 0;
  }
  if (dn && unlimitedDn && dnClear && l > -1e28) return fix_col(S, j, l);
  // The thresholds of the inequality rows are taken without partners: the helpers of
  // this row already spend the column's gain.
  if (dn && movedDn) {
    // Whatever the other columns take, j comes down to (b - far helpers - min rest) / a
    // for a > 0 (the maximum side for a < 0), or to its lower bound.
    double v = -1e30;
    if (!unlimitedDn) {
      const bool minSide = a > 0;
      if ((minSide ? mpre_act_open_min(actDn) : mpre_act_open_max(actDn)) != 0) v = 1e30;
      else v = (minSide ? actDn.rmin : actDn.rmax) / a;
    }
    if (!dnClear) v = std::max(v, mpre_dual_upper_threshold(ctx, j, nullptr));
    v = std::max(v, l);
    if (v < 1e30 && mpre_dual_apply_ub(S, j, v, true) == 3) return 3;
  }
  if (ctx->colCount[j] < 0) return 0;
  if (up && movedUp) {
    double v = 1e30;
    if (!unlimitedUp) {
      const bool maxSide = a > 0;
      if ((maxSide ? mpre_act_open_max(actUp) : mpre_act_open_min(actUp)) != 0) v = -1e30;
      else v = (maxSide ? actUp.rmax : actUp.rmin) / a;
    }
    if (!upClear) v = std::min(v, mpre_dual_lower_threshold(ctx, j, nullptr));
    v = std::min(v, ctx->ub[j]);
    if (v > -1e30 && mpre_dual_apply_lb(S, j, v, true) == 3) return 3;
  }
  return 0;
}

// Step 2: every equality row of the column has a slack partner, a continuous
// singleton that absorbs the column's move there.
int partnered_equalities(MpreDualSweep *S, int j) {
  MipPresolveCtx *ctx = S->ctx;
  const double p = mpre_pref(ctx, j), objSense = ctx->lp->objSign;
  const double l = ctx->lb[j], u = ctx->ub[j];
  bool lowerOk = p >= 0, raiseOk = p <= 0;
  int passedLower = 0, passedRaise = 0;
  double Tmax = -1e30, Tmin = 1e30;
  for (const MpreEntry &ce : ctx->lp->colMatrix[j]) {
    const int r = ce.index;
    const double a = ce.value;
    if (a == 0.0 || mpre_row_removed(ctx, r) || ctx->lp->rowSense[r] != MPRE_SENSE_E) continue;
    const int k = S->partner[r] - 1;
    if (k < 0 || k == j || ctx->colCount[k] != 1 || mpre_is_int(ctx, k)) return 0;
    const double ak = mpre_coef(ctx, r, k);
    if (ak == 0.0) return 0;
    MpreRowAct act;
    if (!mpre_row_act(ctx, r, &act)) return 0;
    mpre_act_exclude(&act, a, l, u);
    const double lk = ctx->lb[k], uk = ctx->ub[k];
    mpre_act_exclude(&act, ak, lk, uk);
    // Moving j by d (down) needs the partner to move by a d / ak, at rho per unit.
    const double rho = objSense * ctx->cost[k] * a / ak;
    const double q = p - rho;
    if (q >= 0.0 && (passedLower == 0 || rho <= 0.0)) ++passedLower;
    else lowerOk = false;
    if (q <= 0.0 && (passedRaise == 0 || rho >= 0.0)) ++passedRaise;
    else raiseOk = false;
    // The partner at either end of its range bounds the values j takes: with its
    // largest share j is at most (b - min(rest) - max(ak x_k)) / a when a > 0, with its
    // smallest j is at least (b - max(rest) - min(ak x_k)) / a (the other way round for
    // a < 0).  The lowest value j can be brought down to lies between them.
    double kmax, kmin;
    if (prop_max_contrib(ak, lk, uk, &kmax)) {
      if (mpre_act_open_min(act) != 0) return 0;
      const double v = (act.rmin - kmax) / a;
      Tmax = std::max(Tmax, v);
      Tmin = std::min(Tmin, v);
    }
    if (prop_min_contrib(ak, lk, uk, &kmin)) {
      if (mpre_act_open_max(act) != 0) return 0;
      const double v = (act.rmax - kmin) / a;
      Tmax = std::max(Tmax, v);
      Tmin = std::min(Tmin, v);
    }
  }
  // Lowering is limited by the down-lock rows: without them the rows alone bound it,
  // with them (and no up-lock row) their threshold joins; raising mirrors it.
  if (lowerOk && p >= 0 && Tmax > -1e30 && (S->D == 0 || S->U == 0)) {
    double v = std::max(l, Tmax);
    if (S->D > 0) v = std::max(v, mpre_dual_upper_threshold(ctx, j, nullptr));
    if (v < 1e30 && mpre_dual_apply_ub(S, j, v, false) == 3) return 3;
  }
  if (raiseOk && p <= 0 && Tmin < 1e30 && (S->U == 0 || S->D == 0)) {
    double v = std::min(ctx->ub[j], Tmin);
    if (S->U > 0) v = std::min(v, mpre_dual_lower_threshold(ctx, j, nullptr));
    if (v > -1e30 && mpre_dual_apply_lb(S, j, v, true) == 3) return 3;
  }
  return 0;
}

}  // namespace

int mpre_dual_apply_ub(MpreDualSweep *S, int j, double v, bool fixWhenMet) {
  MipPresolveCtx *ctx = S->ctx;
  const double l = ctx->lb[j], u = ctx->ub[j];
  if (!(v < 1e6) || !(v < u - S->ftol)) return 0;
  if (mpre_is_int(ctx, j)) {
    if (!(v > -1000.0 && v < 1e8)) return 0;
    // Rounded with a tight tolerance: a bound a little inside would cut the point
    // where the threshold's row binds.
    v = std::ceil(v - 1e-9 * (1.0 + std::fabs(v)));
    if (!(v < u)) return 0;
  } else {
    // Far down only onto the lower bound itself, and never onto an infinite one: a
    // threshold at minus infinity says no row stops the column, not where to fix it.
    if (v <= -1000.0 && (std::fabs(v - l) > S->ztol || !(l > -1e28))) return 0;
    v += 1e-9 * (1.0 + std::fabs(v));
    // A value next to the other bound but not on it keeps some room.
    if (std::fabs(v - l) <= (std::fabs(v) + 1.0) * S->ktol && std::fabs(v - l) > S->ztol)
      v += std::fabs(v) < 1000.0 ? 1.0 : std::fabs(v) / 1000.0;
    if (!(v < u - S->ktol)) return 0;
  }
  v = std::max(v, l);
  keep_column_rows(ctx, j);
  mpre_set_ub(ctx, j, v);
  mpre_keep_col_bounds(ctx, j);
  ctx->boundsChanged = 1;
  S->changed = 1;
  if (fixWhenMet && ctx->ub[j] - ctx->lb[j] <= S->ztol) return fix_col(S, j, ctx->lb[j]) == 3 ? 3 : 1;
  return 1;
}

int mpre_dual_apply_lb(MpreDualSweep *S, int j, double v, bool fixWhenMet) {
  MipPresolveCtx *ctx = S->ctx;
  const double l = ctx->lb[j], u = ctx->ub[j];
  if (!(v > -1e6) || !(v > l + S->ftol)) return 0;
  if (mpre_is_int(ctx, j)) {
    if (!(v > -1e8 && v < 1000.0)) return 0;
    v = std::floor(v + 1e-9 * (1.0 + std::fabs(v)));
    if (!(v > l)) return 0;
  } else {
    if (v >= 1000.0 && (std::fabs(v - u) > S->ztol || !(u < 1e28))) return 0;
    v -= 1e-9 * (1.0 + std::fabs(v));
    if (std::fabs(u - v) <= (std::fabs(v) + 1.0) * S->ktol && std::fabs(u - v) > S->ztol)
      v -= std::fabs(v) < 1000.0 ? 1.0 : std::fabs(v) / 1000.0;
    if (!(v > l + S->ktol)) return 0;
  }
  v = std::min(v, u);
  keep_column_rows(ctx, j);
  mpre_set_lb(ctx, j, v);
  mpre_keep_col_bounds(ctx, j);
  ctx->boundsChanged = 1;
  S->changed = 1;
  if (fixWhenMet && ctx->ub[j] - ctx->lb[j] <= S->ztol) return fix_col(S, j, ctx->lb[j]) == 3 ? 3 : 1;
  return 1;
}

int mpre_dual_mixed_eq(MpreDualSweep *S, int j, bool *handled) {
  *handled = true;
  if (!census(S, j)) return 0;
  if (S->E0 + S->E1 == 1 && S->E1 == 1 && (S->D == 0 || S->U == 0)) {
    int r = -1;
    for (const MpreEntry &e : S->ctx->lp->colMatrix[j])
      if (e.value != 0.0 && !mpre_row_removed(S->ctx, e.index) && S->ctx->lp->rowSense[e.index] == MPRE_SENSE_E)
        r = e.index;
    return r >= 0 ? one_equality(S, j, r) : 0;
  }
  if (S->E0 == 0 && S->E1 >= 1) return partnered_equalities(S, j);
  if (S->E0 >= 1) return 0;
  *handled = false;
  return 0;
}
