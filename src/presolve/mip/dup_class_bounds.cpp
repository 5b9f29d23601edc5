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
  // zUp / zLow: the bounds the rows put on z.  zUpFree: below it no row that bounds z
  // from above can bind, whatever the other columns do; zLowFree likewise above it for
  // the rows that bound z from below.  The free values hold only while every such row
  // has one.
  int changed = 0;
  // A large class first tightens the continuous columns beside it from their rows, so
  // that the rows' bounds on z below are read over tighter neighbours.
  if (n >= 11) {
    std::vector<int> near;
    for (const MpreEntry &e : seed) {
      const int i = e.index;
      if (near.size() >= 100) break;
      if (mpre_row_removed(ctx, i) || static_cast<int>(lp->rowMatrix[i].size()) - n >= 100) continue;
      for (const MpreEntry &x : lp->rowMatrix[i]) {
        const int c = x.index;
        if (x.value == 0.0 || c >= ctx->n || ctx->colCount[c] < 0 || member[c] || mpre_is_int(ctx, c)) continue;
        member[c] = 2;
        near.push_back(c);
        int loNeed, upNeed;
        double L, U;
        mprb_col_implied_free(ctx, c, &loNeed, &upNeed, &L, &U);
        if (U < ctx->ub[c] - ftol && U < 1e6) {
          mpre_keep_col_bounds(ctx, c);
          mpre_set_ub(ctx, c, U);
          changed = 1;
        }
        if (L > ctx->lb[c] + ftol && L > -1e6) {
          mpre_keep_col_bounds(ctx, c);
          mpre_set_lb(ctx, c, L);
          changed = 1;
        }
      }
    }
    for (int c : near) member[c] = 0;
  }
  // The result when the class itself is left alone.
  auto neighbours_only = [&]() {
    if (changed) ctx->boundsChanged = 1;
    return changed;
  };
  bool upValid = false, lowValid = false, counted = false;
  bool upRows = false, lowRows = false, upFreeOk = true, lowFreeOk = true;
  double zUp = 1e30, zLow = -1e30, zUpFree = 1e30, zLowFree = -1e30;
  for (const MpreEntry &e : seed) {
    const int i = e.index;
    const double a = e.value;
    const int sense = lp->rowSense[i];
    const double alpha = sense >= 0 ? a : -a;
    if (std::fabs(alpha) < 0.001 || std::fabs(alpha) > 1000.0) return neighbours_only();
    if (mpre_row_removed(ctx, i) || sense == BB_SENSE_N) continue;
    if (lp->rowFlags[i] & BB_ROW_NONLINEAR) return neighbours_only();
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
    // a z + rest <= rhs gives a z <= rhs - minO, and holds for every rest once
    // a z <= rhs - maxO; a z + rest >= rhs the same way round.
    const double up = 1e-8, lo = -1e-8;
    auto loosen = [](double v, double d) { return v + d + (d > 0 ? 1 : -1) * std::fabs(v) * 1e-8; };
    auto side = [&](bool le, bool tightFin, double tight, bool freeFin, double free) {
      if ((a > 0) == le) {
        upRows = true;
        if (tightFin) upValid = true, zUp = std::min(zUp, loosen(tight / a, up));
        if (freeFin) zUpFree = std::min(zUpFree, loosen(free / a, lo));
        else upFreeOk = false;
      } else {
        lowRows = true;
        if (tightFin) lowValid = true, zLow = std::max(zLow, loosen(tight / a, lo));
        if (freeFin) zLowFree = std::max(zLowFree, loosen(free / a, up));
        else lowFreeOk = false;
      }
    };
    if (sense >= 0) side(true, minFin, ctx->rhs[i] - minO, maxFin, ctx->rhs[i] - maxO);
    if (sense <= 0) side(false, maxFin, ctx->rhs[i] - maxO, minFin, ctx->rhs[i] - minO);
  }
  const bool upFreeValid = upRows && upFreeOk, lowFreeValid = lowRows && lowFreeOk;
  if (!counted || (!upValid && !lowValid && !upFreeValid && !lowFreeValid)) return neighbours_only();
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
  // Below zUpFree only the rows that bound z from below can bind, and those gain from
  // a larger z; so when raising z pays (the cheapest member's key is not positive),
  // some optimal point has that member at its far bound or z at zUpFree at least,
  // with the others at their least contributions.
  // The step runs where the class's least sum has an infinite term or lies above
  // zUpFree; only the first case can move a bound.
  double zMin = 0.0;
  bool zMinFin = true;
  for (int p = 0; p < n && zMinFin; ++p) {
    double v;
    if (ctx->colCount[cls[p]] < 0) continue;
    if (contrib(rho[p], ctx->lb[cls[p]], ctx->ub[cls[p]], true, &v)) zMin += v;
    else zMinFin = false;
  }
  if (upFreeValid && (!zMinFin || zMin > zUpFree + ftol)) {
    const MprbKeyRec &r = recs.front();
    const int c = r.col, p = r.pos;
    double rest = 0.0;
    if (ctx->colCount[c] >= 0 && r.key <= 0.0) {
      const bool fin = others(p, true, &rest);
      if (rho[p] <= 0) {
        const double v = fin ? std::max(ctx->lb[c], (zUpFree - rest) / rho[p]) : ctx->lb[c];
        if (v > -1e8 && v < ctx->ub[c] - ftol && v < 1e8) {
          mpre_keep_col_bounds(ctx, c);
          mpre_set_ub(ctx, c, v);
          changed = 1;
        }
      } else {
        const double v = fin ? std::min(ctx->ub[c], (zUpFree - rest) / rho[p]) : ctx->ub[c];
        if (v < 1e8 && v > ctx->lb[c] + ftol && v > -1e8) {
          mpre_keep_col_bounds(ctx, c);
          mpre_set_lb(ctx, c, v);
          changed = 1;
        }
      }
    }
  }
  // Above zLowFree only the rows that bound z from above can bind; while lowering z
  // pays (keys not negative), the dearest members carry at most what is left of
  // zLowFree beside the others at their largest contributions.
  if (lowFreeValid) {
    for (size_t t = recs.size() - 1; t >= 1; --t) {
      const MprbKeyRec &r = recs[t];
      const int c = r.col, p = r.pos;
      if (ctx->colCount[c] < 0 || r.key < 0.0) break;
      double rest = 0.0;
      const bool fin = others(p, false, &rest);
      // An infinite contribution beside the dearest member lies with a cheaper one, which
      // can take all of its share.  Beside a cheaper member it may lie with a dearer one,
      // and moving the share there can pay without end (an unbounded class): no bound.
      if (!fin && t + 1 < recs.size()) break;
      if (rho[p] >= 0) {
        const double v = fin ? std::max(ctx->lb[c], (zLowFree - rest) / rho[p]) : ctx->lb[c];
        if (!(v > -1e8 && v < ctx->ub[c] - ftol && v < 1e8)) break;
        mpre_keep_col_bounds(ctx, c);
        mpre_set_ub(ctx, c, v);
        changed = 1;
        break;
      }
      const double v = fin ? std::min(ctx->ub[c], (zLowFree - rest) / rho[p]) : ctx->ub[c];
      if (v < 1e8 && v > ctx->lb[c] + ftol && v > -1e8) {
        mpre_keep_col_bounds(ctx, c);
        mpre_set_lb(ctx, c, v);
        changed = 1;
      }
      double all = 0.0, own = 0.0;
      if (others(p, false, &all) && contrib(rho[p], ctx->lb[c], ctx->ub[c], false, &own) &&
          all + own < zLowFree + ftol)
        break;
    }
  }
  if (!changed) return 0;
  return mprb_fix_met_members(ctx, counts, cls, -1);
}
