// Column singletons and dual fixing in the MIP presolve working copy.
#include <algorithm>
#include <cmath>

#include "presolve/mip/dual.h"
#include "presolve/mip/mip_presolve.h"

namespace {

bool lb_finite(const MipPresolveCtx *ctx, int j) { return ctx->lb[j] > -1e28; }
bool ub_finite(const MipPresolveCtx *ctx, int j) { return ctx->ub[j] < 1e28; }

// Cost preference: positive when the objective wants the column low.
double pref(const MipPresolveCtx *ctx, int j) { return ctx->lp->objSign * ctx->cost[j]; }

// Activity of row i without column j: finite parts and infinite counts.
void rest_activity(const MipPresolveCtx *ctx, int i, int j, double *rmin, double *rmax, int *fmin,
                   int *fmax) {
  double lo = 0.0, hi = 0.0;
  int nlo = 0, nhi = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
    if (e.index == j) continue;
    const double a = e.value, l = ctx->lb[e.index], u = ctx->ub[e.index];
    const bool lf = l > -1e28, uf = u < 1e28;
    if (a > 0) {
      if (lf) lo += a * l; else ++nlo;
      if (uf) hi += a * u; else ++nhi;
    } else if (a < 0) {
      if (uf) lo += a * u; else ++nlo;
      if (lf) hi += a * l; else ++nhi;
    }
  }
  *rmin = lo;
  *rmax = hi;
  *fmin = nlo;
  *fmax = nhi;
}

// An integer column computed from its row stays integral: b / a and every other
// coefficient over a are integers, and the other columns are integer.
bool integral_substitution(const MipPresolveCtx *ctx, int i, int j, double a) {
  const double zt = std::max(1e-10, mpre_zero_tol(ctx));
  auto integral = [&](double v) { return std::fabs(v) < 1e8 && std::fabs(v - std::floor(v + 0.5)) <= zt; };
  if (!integral(ctx->rhs[i] / a)) return false;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
    if (e.index == j || e.value == 0.0) continue;
    if (!mpre_is_int(ctx, e.index) || !integral(e.value / a)) return false;
  }
  return true;
}

// Fixes j at its lower (toLower) or upper bound; -2 when that bound is infinite and
// the cost wants the column there, 0 when it is infinite without cost.
int fix_to_bound(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, bool toLower) {
  const bool fin = toLower ? lb_finite(ctx, j) : ub_finite(ctx, j);
  if (!fin) return std::fabs(ctx->cost[j]) > mpre_zero_tol(ctx) ? MPRE_UNBOUNDED : 0;
  if (!mpre_fix_at(ctx, j, toLower ? ctx->lb[j] : ctx->ub[j], counts)) return 3;
  return 2;
}

// Row i becomes an equality (the column singleton will absorb its slack).
void make_equality(MipPresolveCtx *ctx, int i) {
  mpre_keep_row_bounds(ctx, i);
  ctx->lp->rowSense[i] = MPRE_SENSE_E;
  ctx->lp->rowClass[i] = 9;
  if (!ctx->lp->minCount.empty()) prop_activity_reset_row(ctx->lp, i, ctx->rhs.data(), ctx->colCount);
}

int singleton(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, int allowSlack) {
  const MpreEntry ce = ctx->lp->colMatrix[j].front();
  const int i = ce.index;
  const double a = ce.value;
  if (a == 0.0 || std::fabs(a) <= mpre_zero_tol(ctx) || (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR)) return 0;
  const int s = ctx->lp->rowSense[i];
  const double b = ctx->rhs[i], l = ctx->lb[j], u = ctx->ub[j], p = pref(ctx, j);
  const bool isInt = mpre_is_int(ctx, j);
  double rmin, rmax;
  int fmin, fmax;
  rest_activity(ctx, i, j, &rmin, &rmax, &fmin, &fmax);
  // Bounds the row implies: a x = b - rest on an equality, one side of it otherwise.
  double vlo = -1e30, vup = 1e30;
  if (s == MPRE_SENSE_E || s == MPRE_SENSE_L) {
    // a x <= b - rmin: an upper bound when a > 0, a lower one otherwise
    if (fmin == 0) (a > 0 ? vup : vlo) = (b - rmin) / a;
  }
  if (s == MPRE_SENSE_E || s == MPRE_SENSE_G) {
    // a x >= b - rmax
    if (fmax == 0) (a > 0 ? vlo : vup) = (b - rmax) / a;
  }
  const bool loRed = l <= -1e30 || (vlo > -1e30 && vlo >= l && (vlo >= -1e8 || vlo >= l / 1e8));
  const bool upRed = u >= 1e30 || (vup < 1e30 && vup <= u && (vup <= 1e8 || vup <= u / 1e8));
  if (s != MPRE_SENSE_E) {
    const double t = s * a;  // t > 0: raising x tightens the row
    if (t > 0) {
      if (p >= 0) return fix_to_bound(ctx, counts, j, true);
      // The cost pushes x up until the row binds: the row is tight in every optimum.
      if (!isInt && (u >= 1e28 || (vup < 1e30 && vup <= u))) {
        make_equality(ctx, i);
        return 1;
      }
    } else {
      if (p <= 0) return fix_to_bound(ctx, counts, j, false);
      if (!isInt && (l <= -1e28 || (vlo > -1e30 && vlo >= l))) {
        make_equality(ctx, i);
        return 1;
      }
    }
    return 0;
  }
  const bool substOk = !isInt || integral_substitution(ctx, i, j, a);
  if (loRed && upRed && substOk) {
    if (!pre_push_row_record(ctx, counts, i, j, 0)) return 3;
    return 2;
  }
  if (ctx->lp->rowMatrix[i].size() == 2) {
    const int r = pre_doubleton_equation(ctx, counts, i);
    if (r != 0) return r;
    return 0;
  }
  if (!allowSlack || !substOk || std::fabs(ctx->cost[j]) >= 1e8) return 0;
  if (loRed == upRed) return 0;
  // One bound is implied: the row keeps the other one as an inequality over the rest.
  // x = (b - rest) / a; x >= l is rest <= b - a l for a > 0 (rest >= b - a l for a < 0),
  // x <= u is rest >= b - a u for a > 0 (rest <= b - a u for a < 0).
  const double keep = upRed ? l : u;
  if (!(std::fabs(keep) < 1e8)) return 0;
  const int newSense = (upRed == (a > 0)) ? MPRE_SENSE_L : MPRE_SENSE_G;
  if (!pre_push_row_record(ctx, counts, i, j, 1)) return 3;
  ctx->rhs[i] = b - a * keep;
  ctx->lp->rowSense[i] = newSense;
  ctx->lp->rowClass[i] = 9;
  if (!ctx->lp->minCount.empty()) prop_activity_reset_row(ctx->lp, i, ctx->rhs.data(), ctx->colCount);
  return 2;
}

// Lock class over the column's live rows: 7 an equality row, 3 no row limits a
// decrease, 4 no row limits an increase, 6 both limited.
int lock_class(const MipPresolveCtx *ctx, int j) {
  bool up = false, down = false;
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
    const int i = e.index;
    if (mpre_row_removed(ctx, i) || e.value == 0.0) continue;
    const int s = ctx->lp->rowSense[i];
    if (s == MPRE_SENSE_N) continue;
    if (s == MPRE_SENSE_E) return 7;
    if (s * e.value > 0) up = true;
    else down = true;
  }
  return up && down ? 6 : up ? 3 : down ? 4 : 4;
}

}  // namespace

int pre_col_singleton(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, int allowSlack) {
  if (!mpre_col_reducible(ctx, j)) return 0;
  const int cnt = ctx->colCount[j];
  if (ctx->ub[j] - ctx->lb[j] <= mpre_zero_tol(ctx)) return 0;
  if (cnt == 1) return singleton(ctx, counts, j, allowSlack);
  if (cnt == 0 || cnt > 20) return 0;
  const int cls = lock_class(ctx, j);
  const double p = pref(ctx, j), zt = mpre_zero_tol(ctx);
  if (cls == 3 && p > -zt) return fix_to_bound(ctx, counts, j, true);
  if (cls == 4 && p < zt) return fix_to_bound(ctx, counts, j, false);
  return 0;
}
