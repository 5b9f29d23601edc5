// Bound tightening from row activities ('coe' and its light form).  Bounds the rows
// imply are valid for every feasible point; the passes keep only those that serve:
// integral bounds of implied-integer columns, fixings, a sign bound of a free column,
// and the bounds of a continuous singleton whose row is otherwise integer.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/mip_presolve.h"

namespace {

struct Ranges {
  std::vector<double> lo, hi;
  std::vector<int> nlo, nhi;
  std::vector<char> skip;
};

void range_row(const MipPresolveCtx *ctx, Ranges *r, int i) {
  r->skip[i] = 0;
  if (mpre_row_removed(ctx, i) || (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR)) {
    r->skip[i] = 1;
    return;
  }
  pre_row_activity(ctx, i, &r->lo[i], &r->hi[i], &r->nlo[i], &r->nhi[i]);
  // Terms of very different magnitude lose the digits the bounds would need.
  for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
    const double l = ctx->lb[e.index], u = ctx->ub[e.index];
    if ((l > -1e28 && std::fabs(e.value * l) > 1e8) || (u < 1e28 && std::fabs(e.value * u) > 1e8))
      r->skip[i] = 1;
  }
}

void ranges(const MipPresolveCtx *ctx, Ranges *r) {
  const int m = ctx->m;
  r->lo.assign(m, 0.0);
  r->hi.assign(m, 0.0);
  r->nlo.assign(m, 0);
  r->nhi.assign(m, 0);
  r->skip.assign(m, 0);
  for (int i = 0; i < m; ++i) range_row(ctx, r, i);
}

// Bounds on column j from its rows, exact (not relaxed).
void implied(const MipPresolveCtx *ctx, const Ranges &rr, int j, double *lo, double *up) {
  const double l = ctx->lb[j], u = ctx->ub[j];
  *lo = -1e30;
  *up = 1e30;
  for (const MpreEntry &ce : ctx->lp->colMatrix[j]) {
    const int i = ce.index;
    if (rr.skip[i] || ctx->lp->rowSense[i] == MPRE_SENSE_N) continue;
    const double a = ce.value;
    if (std::fabs(a) <= 1e-8) continue;
    const bool lf = l > -1e28, uf = u < 1e28;
    double smin, smax;
    int imin, imax;
    if (a > 0) {
      imin = !lf; smin = lf ? a * l : 0.0;
      imax = !uf; smax = uf ? a * u : 0.0;
    } else {
      imin = !uf; smin = uf ? a * u : 0.0;
      imax = !lf; smax = lf ? a * l : 0.0;
    }
    pre_bounds_from_row(ctx, i, a, rr.lo[i] - smin, rr.hi[i] - smax, rr.nlo[i] - imin,
                        rr.nhi[i] - imax, lo, up);
  }
}

bool only_integers_beside(const MipPresolveCtx *ctx, int j) {
  if (ctx->colCount[j] != 1) return false;
  const int i = ctx->lp->colMatrix[j].front().index;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i])
    if (e.index != j && !mpre_is_int(ctx, e.index)) return false;
  return true;
}

int bounds_pass(MipPresolveCtx *ctx, MipPresolveCounts *counts, bool full) {
  int changed = 0;
  const int r0 = mpre_round_implied_int_bounds(ctx, counts);
  if (r0 < 0 || r0 > 2) return r0;
  changed |= r0;
  Ranges rr;
  ranges(ctx, &rr);
  const double ft = mpre_feas_tol(ctx), zt = mpre_zero_tol(ctx);
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] <= 0 || mpre_is_int(ctx, j)) continue;
    const unsigned f = static_cast<size_t>(j) < ctx->lp->colFlags.size() ? ctx->lp->colFlags[j] : 0u;
    if (f & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER)) continue;
    const double l = ctx->lb[j], u = ctx->ub[j];
    if (u - l <= zt) continue;
    double lo, up;
    implied(ctx, rr, j, &lo, &up);
    const double ml = std::max(l, lo), mu = std::min(u, up);
    if (ml > mu + (std::fabs(mu) + 1.0) * 1e-6) return MPRE_INFEASIBLE;
    if (ml > -1e28 && mu < 1e28 && mu - ml <= (std::fabs(mu) + 1.0) * zt) {
      // The fixing moves the right-hand sides of the column's rows: their ranges are
      // taken again.
      std::vector<int> rows;
      for (const MpreEntry &e : ctx->lp->colMatrix[j]) rows.push_back(e.index);
      if (!mpre_fix_at(ctx, j, 0.5 * (ml + mu), counts)) return MPRE_NO_MEMORY;
      for (int i : rows) range_row(ctx, &rr, i);
      changed = 1;
      continue;
    }
    if (!full) continue;
    double nl, nu;
    const int r = pre_relaxed_implied_bounds(l, u, lo, up, &nl, &nu);
    if (l <= -1e28 && u >= 1e28) {
      // A free column keeps the sign its rows give it.
      if ((r & 2) && nl >= 0.0) mpre_set_lb(ctx, j, 0.0), changed = 1;
      else if ((r & 4) && nu <= 0.0) mpre_set_ub(ctx, j, 0.0), changed = 1;
      continue;
    }
    if ((ctx->impliedInt.size() > static_cast<size_t>(j) && ctx->impliedInt[j]) || only_integers_beside(ctx, j)) {
      if ((r & 2) && nl > -1e5 && nl > l) mpre_set_lb(ctx, j, std::min(nl, ctx->ub[j])), changed = 1;
      if ((r & 4) && nu < 1e5 && nu < u) mpre_set_ub(ctx, j, std::max(nu, ctx->lb[j])), changed = 1;
    }
    (void)ft;
  }
  if (changed) {
    const int r1 = mpre_round_implied_int_bounds(ctx, counts);
    if (r1 < 0 || r1 > 2) return r1;
  }
  return changed ? 1 : 0;
}

}  // namespace

int mpre_round_implied_int_bounds(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  const double itol = std::max(1e-6, mpre_int_tol(ctx)), ftol = std::max(1e-5, mpre_feas_tol(ctx));
  const double zt = mpre_zero_tol(ctx);
  int changed = 0;
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] < 0 || mpre_is_int(ctx, j)) continue;
    if (static_cast<size_t>(j) >= ctx->impliedInt.size() || !ctx->impliedInt[j]) continue;
    const double l = ctx->lb[j], u = ctx->ub[j];
    if (l > -1e8) {
      const double f = l < 0 ? std::floor(l + itol) : std::floor(l);
      const double nl = l >= f + ftol ? f + 1.0 : f;
      if (nl > l) {
        if (nl > u + 0.5) return MPRE_INFEASIBLE;
        mpre_set_lb(ctx, j, std::min(nl, std::max(u, l)));
        changed = 1;
      }
    }
    const double l2 = ctx->lb[j];
    if (u < 1e8) {
      const double g = std::floor(u + itol);
      const double nu = u >= g + 1.0 - ftol ? g + 1.0 : g;
      if (nu < u) {
        if (l2 > nu + 0.5) return MPRE_INFEASIBLE;
        mpre_set_ub(ctx, j, std::max(nu, l2));
        changed = 1;
      }
    }
    if (std::fabs(ctx->ub[j] - ctx->lb[j]) <= zt) {
      if (!mpre_fix_at(ctx, j, ctx->lb[j], counts)) return MPRE_NO_MEMORY;
      changed = 1;
    }
  }
  return changed;
}

int mpre_pass_coe(MipPresolveCtx *ctx, MipPresolveCounts *counts, int) { return bounds_pass(ctx, counts, true); }
int mpre_pass_coe_light(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  return bounds_pass(ctx, counts, false);
}
