// Coefficient tightening of inequality rows on integer columns and along the
// variable-bound records.  Where a row stays
// slack at one end of an integer column's range, the column's coefficient and the
// right-hand side change together: the row keeps every integer point it had while its
// continuous relaxation shrinks.  One sweep looks at each column at its lower bound,
// one at its upper bound.  No undo record: no column's value changes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/dual.h"
#include "presolve/mip/mip_presolve.h"

namespace {

bool excluded_class(int cls) {
  switch (cls) {
    case 1: case 3: case 4: case 15: case 22: case 28: return true;
    default: return false;
  }
}

// A variable-bound row (class 12) over a continuous column: its coefficient would become
// that column's bound, which the bound passes relax outward by about 1e-9 relative, and
// the binary then carries the slack into the points found (x at its bound lets y sit
// just below 1, and the loaded rows see the difference once y is rounded).
bool continuous_varbound(const MipPresolveCtx *ctx, int i) {
  if (ctx->lp->rowClass[i] != 12) return false;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0 && !mpre_is_int(ctx, e.index)) return true;
  return false;
}

bool recheck_skipped(const BbLpData *lp, int i) {
  const int cls = lp->rowClass[i];
  if (!(lp->rowFlags[i] & BB_ROW_DELICATE) && lp->termCount[i] > 19) return true;
  if (lp->rowFlags[i] & 1u) return true;
  return cls == 2 || cls == 6 || cls == 14 || cls == 23 || cls == 25;
}

bool nonlinear(const BbLpData *lp, int i) {
  return (lp->rowFlags[i] & BB_ROW_NONLINEAR) ||
         (static_cast<int>(lp->rowFlags2.size()) > i && (lp->rowFlags2[i] & BB_ROW_NONLINEAR));
}

bool finite_lb(double l) { return l > -2147483646.0 && l > -1e28; }
bool finite_ub(double u) { return u < 2147483645.0 && u < 1e28; }

struct Tighten {
  MipPresolveCtx *ctx;
  MipPresolveCounts *counts;
  double tolC, cmin, zt;

  // The rest of row i without column j (coefficient a on [l, u]): residuals and
  // whether every other column (the slack aside) is finite on each side.
  void rest(int i, double a, double l, double u, double *rMin, double *rMax, bool *minDone,
            bool *maxDone) const {
    const BbLpData *lp = ctx->lp;
    int fmin = lp->minCount[i], fmax = lp->maxCount[i];
    *rMin = lp->minResidual[i];
    *rMax = lp->maxResidual[i];
    double v;
    if (prop_min_contrib(a, l, u, &v)) --fmin, *rMin += v;
    if (prop_max_contrib(a, l, u, &v)) --fmax, *rMax += v;
    const int others = lp->termCount[i] - 2;
    *minDone = fmin == others;
    *maxDone = fmax == others;
  }

  // The candidate coefficient of the sweep at the lower (atLower) or upper bound; false
  // when the row gives none.
  bool candidate(int i, double a, double l, double u, bool atLower, double *v) const {
    double rMin, rMax;
    bool minDone, maxDone;
    rest(i, a, l, u, &rMin, &rMax, &minDone, &maxDone);
    const int s = ctx->lp->rowSense[i];
    const bool lf = finite_lb(l), uf = finite_ub(u);
    if (atLower && s == MPRE_SENSE_G && minDone) {
      const double d = rMin - a * l;
      if (!(a > d)) return false;
      if (a <= 0) {
        if (!uf || !(a * (u - l) > d)) return false;
        *v = std::min(a, d / (u - l));
      } else {
        *v = std::max(d, 0.0);
      }
      return true;
    }
    if (atLower && s == MPRE_SENSE_L && maxDone) {
      const double d = rMax - a * l;
      if (!(d > a)) return false;
      if (a >= 0) {
        if (!uf || !(d > a * (u - l))) return false;
        *v = std::max(a, d / (u - l));
      } else {
        *v = std::min(d, 0.0);
      }
      return true;
    }
    if (!atLower && s == MPRE_SENSE_L && maxDone) {
      const double d = a * u - rMax;
      if (!(a > d)) return false;
      if (a <= 0) {
        if (!lf || !(a * (u - l) > d)) return false;
        *v = std::min(a, d / (u - l));
      } else {
        *v = std::max(d, 0.0);
      }
      return true;
    }
    if (!atLower && s == MPRE_SENSE_G && minDone) {
      const double d = rMin - a * u;
      if (!(-a > d)) return false;
      if (a >= 0) {
        if (!lf || !(-a * (u - l) > d)) return false;
        *v = std::max(a, -d / (u - l));
      } else {
        *v = std::min(-d, 0.0);
      }
      return true;
    }
    return false;
  }

  // The new coefficient v for the old w passes the change and the zero tests (v may
  // become 0).
  bool accept(int i, double w, double *v) const {
    const double av = std::fabs(*v), aw = std::fabs(w), diff = std::fabs(aw - av);
    const bool changes = ((av < 1e8 || 10.0 * av < aw) && diff > 1000.0 * (av + 1.0) * tolC) ||
                         (ctx->lp->rowClass[i] == 12 && diff > 100.0 * (av + 1.0) * tolC);
    if (!changes) return false;
    if (av < zt) {
      *v = 0.0;
      return true;
    }
    return av >= cmin;
  }

  // Coefficient w of column j in row i becomes v, the column at reference value t.
  void apply(int i, int j, double w, double v, double t) {
    ctx->rhs[i] += (v - w) * t;
    mpre_set_coef(ctx, counts, i, j, v);
    mpre_refresh_row(ctx, i);
    if (std::fabs(w) > 1e8 && std::fabs(v) < 1e8) ctx->lp->rowFlags[i] |= BB_ROW_INEXACT;
  }

  // The rows of variable-bound record k other than its own two.  The record says
  // x >= V*y with x = 0 at y = 0 (its upper row), so beside y = 1 the column x adds at
  // least a*V to a row: a row that x alone would overfill at that value takes a smaller
  // coefficient on x, and a row that always holds at y = 0 takes the slack into y's
  // coefficient, keeping its value at y = 1.
  void vub_record(int k, int *changed, int *removed) {
    BbLpData *lp = ctx->lp;
    VubList &L = ctx->vubList;
    if (!prop_is_vub_pair(k, lp, ctx->ip, ctx->lb, ctx->ub, ctx->rhs.data(), &L, ctx->colCount.data())) return;
    const VubRecord R = L.records[k];
    const int x = R.column, y = R.binary;
    const double V = R.value;
    if (!(V > 0.0 && V < 1e28)) return;
    const std::vector<MpreEntry> entries = lp->colMatrix[x];
    for (const MpreEntry &e : entries) {
      const int i = e.index;
      const double a = e.value;
      const int s = lp->rowSense[i];
      if (a == 0.0 || i == R.lowerRow || i == R.upperRow || mpre_row_removed(ctx, i) || nonlinear(lp, i) ||
          (s != MPRE_SENSE_L && s != MPRE_SENSE_G))
        continue;
      if (lp->rowFlags[i] & BB_ROW_INEXACT) mpre_refresh_row(ctx, i);
      const double b = mpre_coef(ctx, i, y);
      double rMin, rMax;
      bool minDone, maxDone;
      rest(i, a, ctx->lb[x], ctx->ub[x], &rMin, &rMax, &minDone, &maxDone);
      double v = 0.0, bNew = 0.0;
      bool onX = false, onY = false;
      if (s == MPRE_SENSE_G && minDone) {
        if (a > 0 && rMin >= 0 && a > rMin / V + 1e-5) v = std::max(0.0, std::min(a, rMin / V)), onX = true;
        else if (rMin < -1e-5 && b != 0.0) bNew = b <= 0 ? std::min(0.0, b - rMin) : b - rMin, onY = true;
      } else if (s == MPRE_SENSE_L && maxDone) {
        if (a < 0 && rMax <= 0 && a < rMax / V - 1e-5) v = std::min(0.0, std::max(a, rMax / V)), onX = true;
        else if (rMax > 1e-5 && b != 0.0) bNew = b >= 0 ? std::max(0.0, b - rMax) : b - rMax, onY = true;
      }
      if (onX && accept(i, a, &v)) {
        apply(i, x, a, v, 0.0);
        *changed = 1;
        if (v == 0.0) *removed = 1;
      } else if (onY && accept(i, b, &bNew)) {
        apply(i, y, b, bNew, 1.0);
        *changed = 1;
        if (bNew == 0.0) *removed = 1;
      }
    }
  }

  // One sweep of column j; *eligible set when some row took part.  The change and the
  // removal flags accumulate.
  void sweep(int j, bool atLower, bool *eligible, int *changed, int *removed) {
    BbLpData *lp = ctx->lp;
    const std::vector<MpreEntry> entries = lp->colMatrix[j];
    for (const MpreEntry &e : entries) {
      const int i = e.index;
      const double a = e.value;
      if (a == 0.0 || mpre_row_removed(ctx, i)) continue;
      if (nonlinear(lp, i)) continue;
      if (excluded_class(lp->rowClass[i]) || continuous_varbound(ctx, i)) continue;
      *eligible = true;
      if (lp->rowSense[i] != MPRE_SENSE_L && lp->rowSense[i] != MPRE_SENSE_G) continue;
      bool fresh = false;
      if (lp->rowFlags[i] & BB_ROW_INEXACT) mpre_refresh_row(ctx, i), fresh = true;
      const double l = ctx->lb[j], u = ctx->ub[j];
      double v;
      if (!candidate(i, a, l, u, atLower, &v)) continue;
      if (!fresh && !recheck_skipped(lp, i)) {
        mpre_refresh_row(ctx, i);
        if (!candidate(i, a, l, u, atLower, &v)) continue;
      }
      // Large moves towards zero stop short.
      if ((v == 0.0 || (v > 0) == (a > 0)) && std::fabs(v - a) > 1e6 && std::fabs(v) < 1000.0 &&
          std::fabs(v) < std::fabs(a) && lp->rowClass[i] != 12)
        v = a > 0 ? std::min(a - 1e6, 50.0 * std::max(v, 1.0)) : std::max(a + 1e6, 50.0 * std::min(v, -1.0));
      if (!accept(i, a, &v)) continue;
      apply(i, j, a, v, atLower ? l : u);
      *changed = 1;
      if (v == 0.0) *removed = 1;
    }
  }
};

}  // namespace

namespace {

Tighten make_tighten(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  const double tolC = std::max(1e-7, mpre_feas_tol(ctx));
  return Tighten{ctx, counts, tolC, std::max(1e-6, 10.0 * tolC), mpre_zero_tol(ctx)};
}

}  // namespace

int mpre_tighten_vub_coefs(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  if (ctx->lp->minCount.empty() || !ctx->ip || ctx->vubList.count == 0) return 0;
  Tighten T = make_tighten(ctx, counts);
  int changed = 0, removed = 0;
  for (int k = 0; k < ctx->vubList.count; ++k) T.vub_record(k, &changed, &removed);
  return changed + removed;
}

int mpre_tighten_int_coefs(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  if (ctx->lp->minCount.empty() || !ctx->ip) return 0;
  Tighten T = make_tighten(ctx, counts);
  const int vub = mpre_tighten_vub_coefs(ctx, counts);
  int changed = vub > 0 ? 1 : 0, removed = vub > 1 ? 1 : 0;
  for (int k = 0; k < ctx->ip->nIntCols; ++k) {
    const int j = ctx->ip->intCols[k];
    if (j < 0 || j >= ctx->n || ctx->colCount[j] <= 0) continue;
    if (!(ctx->lb[j] < ctx->ub[j])) continue;
    bool ranA = false, eligible = false;
    if (finite_lb(ctx->lb[j])) {
      ranA = true;
      T.sweep(j, true, &eligible, &changed, &removed);
    }
    if (ranA && !eligible) continue;
    if (ctx->colCount[j] > 0 && finite_ub(ctx->ub[j])) T.sweep(j, false, &eligible, &changed, &removed);
  }
  return changed + removed;
}
