// Bounds of a class of parallel continuous columns through the sum z = sum rho_p x_p
// (rho_p = a_p / a_seed) that the class forms in every row.  The rows bound z by
// zLow <= z <= zUp at every feasible point; keeping z, a point can always shift
// contribution from a dearer member (per unit of z) to a cheaper one at no worse cost.
// So the cheapest member may carry at least what z must reach above the others' least
// contributions, and the dearest at most what z may take beyond the others' largest.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "presolve/mip/dual.h"
#include "presolve/mip/dup.h"

namespace {

// The least (largest) contribution rho x over [l, u]; false when it is infinite.
bool contrib(double rho, double l, double u, bool least, double *v) {
  const double b = (rho > 0) == least ? l : u;
  if (!(std::fabs(b) < 1e28)) return false;
  *v = rho * b;
  return true;
}

}  // namespace

int mprb_dup_class_bounds(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &cls,
                          const std::vector<MpreEntry> &seed) {
  const int n = static_cast<int>(cls.size());
  if (n < 2 || seed.empty()) return 0;
  BbLpData *lp = ctx->lp;
  const double ftol = std::max(1e-5, mpre_feas_tol(ctx)), sigma = lp->objSign;
  // The ratio of each member to the seed, from the first row.
  std::vector<double> rho(static_cast<size_t>(n));
  std::vector<char> member(static_cast<size_t>(ctx->n), 0);
  for (int p = 0; p < n; ++p) {
    double a = 0.0;
    for (const MpreEntry &x : lp->colMatrix[cls[p]])
      if (x.index == seed[0].index) a = x.value;
    if (a == 0.0 || ctx->colCount[cls[p]] < 0) return 0;
    rho[p] = a / seed[0].value;
    member[cls[p]] = 1;
  }
  bool upValid = false, lowValid = false, counted = false;
  double zUp = 1e30, zLow = -1e30;
  for (const MpreEntry &e : seed) {
    const int i = e.index;
    const double a = e.value;
    const int sense = lp->rowSense[i];
    const double alpha = sense >= 0 ? a : -a;
    if (std::fabs(alpha) < 0.001 || std::fabs(alpha) > 1000.0) return 0;
    if (mpre_row_removed(ctx, i) || sense == BB_SENSE_N) continue;
    if (lp->rowFlags[i] & BB_ROW_NONLINEAR) return 0;
    counted = true;
    // The least and largest activity of the row's other columns.
    double minO = 0.0, maxO = 0.0;
    bool minFin = true, maxFin = true;
    for (const MpreEntry &x : lp->rowMatrix[i]) {
      const int c = x.index;
      if (x.value == 0.0 || ctx->colCount[c] < 0 || (c < ctx->n && member[c])) continue;
      double l, u, v;
      mprb_col_bounds(ctx, c, &l, &u);
      if (minFin && contrib(x.value, l, u, true, &v)) minO += v;
      else minFin = false;
      if (maxFin && contrib(x.value, l, u, false, &v)) maxO += v;
      else maxFin = false;
    }
    // a z + rest <= rhs gives a z <= rhs - minO; a z + rest >= rhs gives a z >= rhs - maxO.
    auto bound = [&](double t, bool le) {
      const double v = t / a;
      if ((a > 0) == le) {
        upValid = true;
        zUp = std::min(zUp, v + 1e-8 + std::fabs(v) * 1e-8);
      } else {
        lowValid = true;
        zLow = std::max(zLow, v - 1e-8 - std::fabs(v) * 1e-8);
      }
    };
    if (sense >= 0 && minFin) bound(ctx->rhs[i] - minO, true);
    if (sense <= 0 && maxFin) bound(ctx->rhs[i] - maxO, false);
  }
  if (!counted || (!upValid && !lowValid)) return 0;
  std::vector<MprbKeyRec> recs;
  for (int p = 0; p < n; ++p) recs.push_back({cls[p], p, ctx->cost[cls[p]] * sigma / rho[p]});
  std::qsort(recs.data(), recs.size(), sizeof(MprbKeyRec), mprb_cmp_key_asc);
  // The others' least (largest) contributions beside member q; false when one is infinite.
  auto others = [&](int q, bool least, double *sum) {
    double t = 0.0;
    for (int p = 0; p < n; ++p) {
      if (p == q || ctx->colCount[cls[p]] < 0) continue;
      double v;
      if (!contrib(rho[p], ctx->lb[cls[p]], ctx->ub[cls[p]], least, &v)) return false;
      t += v;
    }
    *sum = t;
    return true;
  };
  int changed = 0;
  // The dearest member, in positive ratio, carries at most zUp less the others' largest
  // contributions (nothing beyond its lower bound when another can take any amount).
  if (upValid) {
    const MprbKeyRec &r = recs.back();
    const int c = r.col, p = r.pos;
    double rest = 0.0;
    if (ctx->colCount[c] >= 0 && rho[p] > 0) {
      const double v = others(p, false, &rest) ? std::max(ctx->lb[c], (zUp - rest) / rho[p]) : ctx->lb[c];
      if (v > -1e8 && v < ctx->ub[c] - ftol && v < 1e8) {
        mpre_keep_col_bounds(ctx, c);
        mpre_set_ub(ctx, c, v);
        changed = 1;
      }
    }
  }
  // The cheapest member carries at least zLow less the others' least contributions
  // (everything it can when another can give any amount).
  if (lowValid) {
    const MprbKeyRec &r = recs.front();
    const int c = r.col, p = r.pos;
    double rest = 0.0;
    if (ctx->colCount[c] >= 0) {
      const bool fin = others(p, true, &rest);
      if (rho[p] > 0) {
        const double v = fin ? std::min(ctx->ub[c], (zLow - rest) / rho[p]) : ctx->ub[c];
        if (v < 1e8 && v > ctx->lb[c] + ftol && v > -1e8) {
          mpre_keep_col_bounds(ctx, c);
          mpre_set_lb(ctx, c, v);
          changed = 1;
        }
      } else {
        const double v = fin ? std::max(ctx->lb[c], (zLow - rest) / rho[p]) : ctx->lb[c];
        if (v > -1e8 && v < ctx->ub[c] - ftol && v < 1e8) {
          mpre_keep_col_bounds(ctx, c);
          mpre_set_ub(ctx, c, v);
          changed = 1;
        }
      }
    }
  }
  if (!changed) return 0;
  return mprb_fix_met_members(ctx, counts, cls, -1);
}
