// Primitives of the dual reductions: row counters as the steps read them, lock counts
// and slack partners, the thresholds past which a column's rows hold whatever the
// other columns take, and the test that a column alone can make a row tight.
#include <algorithm>
#include <cmath>

#include "presolve/mip/dual.h"

bool mpre_row_act(MipPresolveCtx *ctx, int r, MpreRowAct *act) {
  BbLpData *lp = ctx->lp;
  if (r < 0 || r >= ctx->m || lp->minCount.empty()) return false;
  const unsigned f = lp->rowFlags[r];
  if (f & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) return false;
  if (f & BB_ROW_INEXACT) prop_activity_reset_row(lp, r, ctx->rhs.data(), ctx->colCount);
  act->n = lp->termCount[r];
  act->nlo = lp->minCount[r];
  act->nhi = lp->maxCount[r];
  act->rmin = lp->minResidual[r];
  act->rmax = lp->maxResidual[r];
  act->sense = lp->rowSense[r];
  return true;
}

void mpre_act_exclude(MpreRowAct *act, double a, double l, double u) {
  if (a == 0.0) return;
  double v;
  if (prop_min_contrib(a, l, u, &v)) act->nlo -= 1, act->rmin += v;
  if (prop_max_contrib(a, l, u, &v)) act->nhi -= 1, act->rmax += v;
  act->n -= 1;
}

void mpre_act_include(MpreRowAct *act, double a, double l, double u) {
  if (a == 0.0) return;
  double v;
  if (prop_min_contrib(a, l, u, &v)) act->nlo += 1, act->rmin -= v;
  if (prop_max_contrib(a, l, u, &v)) act->nhi += 1, act->rmax -= v;
  act->n += 1;
}

// The slack of an 'L' row is infinite on the maximum side, that of a 'G' row on the
// minimum side.
int mpre_act_open_min(const MpreRowAct &act) {
  return act.n - act.nlo - (act.sense == MPRE_SENSE_G ? 1 : 0);
}
int mpre_act_open_max(const MpreRowAct &act) {
  return act.n - act.nhi - (act.sense == MPRE_SENSE_L ? 1 : 0);
}

double mpre_coef(const MipPresolveCtx *ctx, int r, int j) {
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (e.index == j) return e.value;
  return 0.0;
}

void mpre_keep_col_bounds(MipPresolveCtx *ctx, int j) {
  if (!ctx->keepLo || j < 0 || j >= ctx->n) return;
  ctx->keepLo[j] = ctx->lb[j];
  ctx->keepHi[j] = ctx->ub[j];
}

void mpre_keep_row_bounds(MipPresolveCtx *ctx, int r) {
  if (!ctx->keepLo || r < 0 || r >= ctx->m) return;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (ctx->colCount[e.index] >= 0) mpre_keep_col_bounds(ctx, e.index);
}

namespace {

bool live_ineq(const MipPresolveCtx *ctx, int r) {
  const unsigned f = ctx->lp->rowFlags[r];
  const int s = ctx->lp->rowSense[r];
  return !(f & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) && (s == MPRE_SENSE_L || s == MPRE_SENSE_G);
}

// Column k may stand for row r's slack: a live continuous linear column in r alone.
bool partner_ok(const MipPresolveCtx *ctx, int k, int j) {
  return k >= 0 && k != j && ctx->colCount[k] == 1 && !mpre_is_int(ctx, k) && mpre_col_reducible(ctx, k);
}

// Moves the partner's share on one side of the counters from its bound there to the
// other bound (the end that helps the row); false when that end is infinite.
bool partner_to_other_end(MpreRowAct *act, bool minSide, double ak, double l, double u) {
  // On the minimum side a > 0 contributes a l, a < 0 contributes a u; the other end is
  // the maximum contribution, and the reverse on the maximum side.
  double cur, other;
  const bool curF = minSide ? prop_min_contrib(ak, l, u, &cur) : prop_max_contrib(ak, l, u, &cur);
  const bool othF = minSide ? prop_max_contrib(ak, l, u, &other) : prop_min_contrib(ak, l, u, &other);
  if (!othF) return false;
  int &cnt = minSide ? act->nlo : act->nhi;
  double &res = minSide ? act->rmin : act->rmax;
  if (curF) cnt -= 1, res += cur;
  cnt += 1;
  res -= other;
  return true;
}

// One threshold; down: lowering the column (down-lock rows), else raising it.
double threshold(MipPresolveCtx *ctx, int j, const int *slackPartner, bool down, bool capped) {
  const double c = mpre_pref(ctx, j), l = ctx->lb[j], u = ctx->ub[j];
  const double objSense = ctx->lp->objSign;
  double T = down ? -1e30 : 1e30;
  int moved = 0;
  for (const MpreEntry &ce : ctx->lp->colMatrix[j]) {
    const int r = ce.index;
    const double a = ce.value;
    if (a == 0.0 || !live_ineq(ctx, r)) continue;
    const int s = ctx->lp->rowSense[r];
    if (down ? s * a >= 0 : s * a <= 0) continue;
    MpreRowAct act;
    if (!mpre_row_act(ctx, r, &act)) return down ? 1e30 : -1e30;
    // Lowering: a 'G' row with a > 0 holds for all others once a x >= b - min(rest), an
    // 'L' row with a < 0 once a x <= b - max(rest).  Raising: 'L' with a > 0 uses the
    // maximum side, 'G' with a < 0 the minimum side.
    const bool minSide = down ? a > 0 : a < 0;
    if (slackPartner && slackPartner[r] > 0) {
      const int k = slackPartner[r] - 1;
      const double ak = partner_ok(ctx, k, j) ? mpre_coef(ctx, r, k) : 0.0;
      if (ak != 0.0) {
        // Moving the partner to keep the row costs ratio per unit of j lowered (minus
        // ratio per unit raised); only the first partner may cost something.
        const double ratio = a * objSense * ctx->cost[k] / ak;
        const bool ok = down ? ratio <= c && (moved == 0 || ratio <= 0.0)
                             : c <= ratio && (moved == 0 || ratio >= 0.0);
        if (ok) {
          ++moved;
          if (!partner_to_other_end(&act, minSide, ak, ctx->lb[k], ctx->ub[k])) continue;
        }
      }
    }
    mpre_act_exclude(&act, a, l, u);
    const int open = minSide ? mpre_act_open_min(act) : mpre_act_open_max(act);
    if (open != 0) return down ? 1e30 : -1e30;
    const double v = (minSide ? act.rmin : act.rmax) / a;
    T = down ? std::max(T, capped ? std::max(l, v) : v) : std::min(T, capped ? std::min(u, v) : v);
  }
  return T;
}

}  // namespace

double mpre_dual_threshold_raw(MipPresolveCtx *ctx, int j, const int *slackPartner, bool down) {
  return threshold(ctx, j, slackPartner, down, false);
}

void mpre_lock_counts(MipPresolveCtx *ctx, int *downLocks, int *upLocks, int *slackPartner,
                      double costTol) {
  const BbLpData *lp = ctx->lp;
  for (int j = 0; j < ctx->n; ++j) {
    downLocks[j] = upLocks[j] = 0;
    if (ctx->colCount[j] < 0) continue;
    const unsigned f = static_cast<size_t>(j) < lp->colFlags.size() ? lp->colFlags[j] : 0u;
    if (f & (BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER)) continue;
    for (const MpreEntry &e : lp->colMatrix[j]) {
      if (e.value == 0.0 || !live_ineq(ctx, e.index)) continue;
      if (lp->rowSense[e.index] * e.value > 0) ++upLocks[j];
      else ++downLocks[j];
    }
  }
  if (!slackPartner) return;
  for (int r = 0; r < ctx->m; ++r) {
    slackPartner[r] = 0;
    if (lp->rowFlags[r] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) continue;
    int cheap = -1, any = -1;
    for (const MpreEntry &e : lp->rowMatrix[r]) {
      if (e.value == 0.0 || !partner_ok(ctx, e.index, -1)) continue;
      if (any < 0) any = e.index;
      if (std::fabs(ctx->cost[e.index]) <= costTol) {
        cheap = e.index;
        break;
      }
    }
    const int k = cheap >= 0 ? cheap : any;
    if (k >= 0) slackPartner[r] = k + 1;
  }
}

double mpre_dual_upper_threshold(MipPresolveCtx *ctx, int j, const int *slackPartner) {
  return threshold(ctx, j, slackPartner, true, true);
}

double mpre_dual_lower_threshold(MipPresolveCtx *ctx, int j, const int *slackPartner) {
  return threshold(ctx, j, slackPartner, false, true);
}

int mpre_row_binds_within_bounds(MipPresolveCtx *ctx, int j, int r) {
  if (!live_ineq(ctx, r)) return 0;
  const double e = std::max(mpre_zero_tol(ctx), std::min(1e-8, mpre_feas_tol(ctx)));
  const double a = mpre_coef(ctx, r, j);
  if (a == 0.0) return 0;
  MpreRowAct act;
  if (!mpre_row_act(ctx, r, &act)) return 0;
  mpre_act_exclude(&act, a, ctx->lb[j], ctx->ub[j]);
  if (mpre_act_open_min(act) != 0 || mpre_act_open_max(act) != 0) return 0;
  // a x = b - rest for rest in [min, max]: x in [rmax / a, rmin / a] when a > 0.
  const double lo = a > 0 ? act.rmax / a : act.rmin / a;
  const double hi = a > 0 ? act.rmin / a : act.rmax / a;
  if (!(ctx->lb[j] <= lo + e && hi - e <= ctx->ub[j])) return 0;
  // The tolerance lets j stop a little outside its bounds.  Once the row is an
  // equality, that miss (|a| times the overshoot) falls on the other columns instead,
  // and a column with a coefficient much smaller than |a| then has to move far in its
  // own units: a binary with coefficient 5e-5 is pushed to 2e-5 by a miss of 1e-9 and
  // rounded up to 1.  Accept the miss only while every other movable column takes it
  // within the feasibility tolerance in its own units.
  const double shiftTol = std::max(e, mpre_feas_tol(ctx));
  const double miss = std::max({0.0, ctx->lb[j] - lo, hi - ctx->ub[j]}) * std::fabs(a);
  if (miss == 0.0) return 1;
  for (const MpreEntry &en : ctx->lp->rowMatrix[r]) {
    const int k = en.index;
    if (k == j || en.value == 0.0 || ctx->colCount[k] < 0 || !(ctx->ub[k] > ctx->lb[k])) continue;
    if (miss > shiftTol * std::fabs(en.value)) return 0;
  }
  return 1;
}
