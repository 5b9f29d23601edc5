// Continuous members of one pattern group of 'dcp': classes of parallel columns, the
// bounds that the rows put on the sum of the members in ratio +-1, the merge of
// members whose costs are in the ratio of their coefficients, and the fixing of
// members that another member of the class dominates.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "presolve/mip/dual.h"
#include "presolve/mip/dup.h"

int mprb_cont_class_reduce(MipPresolveCtx *ctx, MipPresolveCounts *counts, const std::vector<int> &cls,
                           const std::vector<double> &acoef) {
  const double tol = mpre_zero_tol(ctx);
  const double sigma = ctx->lp->objSign;
  int changed = 0;
  std::vector<MprbKeyRec> recs;
  // Merge pass in the order of the cost per unit of the first coefficient.
  recs.clear();
  for (size_t p = 0; p < cls.size(); ++p) {
    const int c = cls[p];
    recs.push_back({c, static_cast<int>(p), ctx->cost[c] * sigma / acoef[p]});
  }
  std::qsort(recs.data(), recs.size(), sizeof(MprbKeyRec), mprb_cmp_key_asc);
  for (size_t i = 0; i < recs.size(); ++i) {
    const int a = recs[i].col;
    if (ctx->colCount[a] < 0) continue;
    for (size_t m = i + 1; m < recs.size(); ++m) {
      const int k = recs[m].col;
      if (ctx->colCount[k] < 0) continue;
      const double r = acoef[recs[i].pos] / acoef[recs[m].pos];
      const double d = (ctx->cost[a] - ctx->cost[k] * r) * sigma;
      if (std::fabs(d) > tol) continue;
      const int s = mprb_merge_into(ctx, counts, a, k, r);
      if (s != 1) return s;
      changed = 1;
      break;
    }
  }
  // Dominance: a member whose move towards a bound another member absorbs at no
  // worse cost goes to that bound.
  for (size_t i = 0; i < recs.size(); ++i) {
    const int k = recs[i].col;
    if (ctx->colCount[k] < 0) continue;
    int loNeed, upNeed;
    double il, iu;
    mprb_col_implied_free(ctx, k, &loNeed, &upNeed, &il, &iu);
    const double ak = acoef[recs[i].pos];
    auto examine = [&](size_t from, size_t to) -> int {
      for (size_t m = from; m < to && ctx->colCount[k] >= 0; ++m) {
        const int j = recs[m].col;
        if (j == k || ctx->colCount[j] < 0) continue;
        const double r = ak / acoef[recs[m].pos];
        const double d = (ctx->cost[k] - ctx->cost[j] * r) * sigma;
        double v = 0.0;
        bool fix = false;
        if (r > 0 && d < 0 && !upNeed) v = ctx->lb[j], fix = true;
        else if (r > 0 && d > 0 && !loNeed) v = ctx->ub[j], fix = true;
        else if (r < 0 && d > 0 && !loNeed) v = ctx->lb[j], fix = true;
        else if (r < 0 && d < 0 && !upNeed) v = ctx->ub[j], fix = true;
        if (!fix) continue;
        const int s = mprb_fix_at_bound(ctx, counts, j, v);
        if (s != 1) return s;
        changed = 1;
      }
      return 1;
    };
    if ((!upNeed && ak < 0) || (!loNeed && ak > 0)) {
      const int s = examine(0, i >= 1 ? i - 1 : 0);
      if (s != 1) return s;
    }
    if ((!upNeed && ak > 0) || (!loNeed && ak < 0)) {
      const int s = examine(i + 1, recs.size());
      if (s != 1) return s;
    }
  }
  return changed;
}

namespace {

// Continuous members in ratio +-1 (sgn) with the rows' bounds zL <= z <= zU on their
// signed sum.  At z* every member sits at the bound its cost prefers.  For any z the
// cheapest way to reach it moves only the members whose preferred bound gives the
// larger contribution (when z < z*, by z* - z <= z* - zL in all) or only the others
// (when z > z*, by z - z* <= zU - z*): so each member may stay within that distance of
// its preferred bound.  Whether a bound moved by more than the tolerance or met the
// other one.
int preferred_point_bounds(MipPresolveCtx *ctx, int m, const std::vector<int> &cls, const std::vector<double> &sgn,
                           bool lowValid, double zL, bool upValid, double zU) {
  if (!lowValid && !upValid) return 0;
  const double ftol = std::max(1e-5, mpre_feas_tol(ctx)), sigma = ctx->lp->objSign;
  double zstar = 0.0;
  std::vector<char> high(static_cast<size_t>(m));
  for (int p = 0; p < m; ++p) {
    const int c = cls[p];
    const bool neg = ctx->cost[c] * sigma < 0;
    const double pref = neg ? ctx->ub[c] : ctx->lb[c];
    if (!(std::fabs(pref) < 1e28)) return 0;
    zstar += sgn[p] * pref;
    high[p] = neg == (sgn[p] > 0);  // the preferred bound gives the larger contribution
  }
  int changed = 0;
  auto keep_near = [&](int p, double e) {
    const int c = cls[p];
    if (ctx->colCount[c] < 0) return;
    if (ctx->cost[c] * sigma < 0) {
      const double old = ctx->lb[c], v = ctx->ub[c] - e;
      if (!(v > old + ftol && v > -1e8)) return;
      mpre_keep_col_bounds(ctx, c);
      mpre_set_lb(ctx, c, v);
      if (v - old > (std::fabs(old) + 1.0) * ftol || ctx->lb[c] >= ctx->ub[c]) changed = 1;
    } else {
      const double old = ctx->ub[c], v = ctx->lb[c] + e;
      if (!(v < old - ftol && v < 1e8)) return;
      mpre_keep_col_bounds(ctx, c);
      mpre_set_ub(ctx, c, v);
      if (old - v > (std::fabs(old) + 1.0) * ftol || ctx->lb[c] >= ctx->ub[c]) changed = 1;
    }
  };
  if (lowValid && zL > -1e30) {
    const double e = std::max(0.0, zstar - zL);
    for (int p = 0; p < m; ++p)
      if (high[p]) keep_near(p, e);
  }
  if (upValid && zU < 1e30) {
    const double e = std::max(0.0, zU - zstar);
    for (int p = 0; p < m; ++p)
      if (!high[p]) keep_near(p, e);
  }
  return changed;
}

}  // namespace

int mprb_dup_unit_class_bounds(MipPresolveCtx *ctx, MipPresolveCounts *counts, int m, std::vector<int> &cls,
                               const std::vector<MpreEntry> &seed) {
  if (m < 2) return 0;
  BbLpData *lp = ctx->lp;
  const double ftol = std::max(1e-5, mpre_feas_tol(ctx)), sigma = lp->objSign;
  const int s0 = cls[0];
  // Sign of each member against the seed: z = sum sgn_p x_p.
  std::vector<double> sgn(static_cast<size_t>(m));
  std::vector<const std::vector<MpreEntry> *> ents(static_cast<size_t>(m));
  for (int p = 0; p < m; ++p) {
    const int c = cls[p];
    const auto &e = lp->colMatrix[c];
    double a = 0.0;
    for (const MpreEntry &x : e)
      if (x.index == seed[0].index) a = x.value;
    if (a == 0.0) return 0;
    sgn[p] = a / seed[0].value > 0 ? 1.0 : -1.0;
    ents[p] = &e;
  }
  auto coef = [&](int p, int row) {
    for (const MpreEntry &x : *ents[p])
      if (x.index == row) return x.value;
    return 0.0;
  };
  // The bounds that the rows of the seed put on z.
  bool lowValid = false, upValid = false;
  double zL = -1e30, zU = 1e30;
  for (const MpreEntry &e : seed) {
    const int i = e.index;
    if (lp->rowFlags[i] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) continue;
    if (lp->rowFlags[i] & BB_ROW_INEXACT) prop_activity_reset_row(lp, i, ctx->rhs.data(), ctx->colCount);
    int finMin = lp->minCount[i], finMax = lp->maxCount[i];
    double restMin = lp->minResidual[i], restMax = lp->maxResidual[i];
    for (int p = 0; p < m; ++p) {
      const int c = cls[p];
      const double a = coef(p, i), l = ctx->lb[c], u = ctx->ub[c];
      const bool lf = l >= -1e28, uf = u <= 1e28;
      if (a > 0) {
        if (lf) finMin -= 1, restMin += a * l;
        if (uf) finMax -= 1, restMax += a * u;
      } else {
        if (uf) finMin -= 1, restMin += a * u;
        if (lf) finMax -= 1, restMax += a * l;
      }
    }
    const double beta = e.value;
    const int others = lp->termCount[i] - m;
    // beta z <= restMin when the rest's minimum is complete, beta z >= restMax when
    // its maximum is.
    if (finMin == others) {
      const double v = restMin / beta;
      if (beta > 0) upValid = true, zU = std::min(zU, v);
      else lowValid = true, zL = std::max(zL, v);
    }
    if (finMax == others) {
      const double v = restMax / beta;
      if (beta > 0) lowValid = true, zL = std::max(zL, v);
      else upValid = true, zU = std::min(zU, v);
    }
  }
  if (!lowValid && !upValid) return 0;
  if (mpre_is_int(ctx, s0)) {
    // Integer members: the sum is integral too.
    const double itol = mpre_int_tol(ctx);
    if (lowValid && zL > -1e30) zL = std::ceil(zL - itol);
    if (upValid && zU < 1e30) zU = std::floor(zU + itol);
  }
  auto zsum = [&](bool low) {
    double z = 0.0;
    for (int p = 0; p < m; ++p) {
      const int c = cls[p];
      const double v = (sgn[p] > 0) == low ? ctx->lb[c] : ctx->ub[c];
      if (!(std::fabs(v) < 1e28)) return low ? -1e30 : 1e30;
      z += sgn[p] * v;
    }
    return z;
  };
  int changed = 0;
  // The members are interchangeable in every row: the cheapest carries what z must
  // reach above its minimum, the dearest what it must give up below its maximum.
  for (int pass = 0; pass < 2; ++pass) {
    const bool low = pass == 0;
    if (low ? !lowValid : !upValid) continue;
    const double target = low ? zL : zU;
    for (int guard = 0; guard < m; ++guard) {
      const double z = zsum(low);
      if (low ? !(z < target - (std::fabs(target) + 1.0) * ftol) : !(z > target + (std::fabs(target) + 1.0) * ftol))
        break;
      int best = -1;
      double bestCost = 0.0;
      for (int p = 0; p < m; ++p) {
        const int c = cls[p];
        if (ctx->colCount[c] < 0 || !(ctx->lb[c] < ctx->ub[c])) continue;
        const double sc = ctx->cost[c] * sgn[p] * sigma;
        if (best < 0 || (low ? sc < bestCost : sc > bestCost)) best = p, bestCost = sc;
      }
      if (best < 0) break;
      const int c = cls[best];
      const double delta = std::min(ctx->ub[c] - ctx->lb[c], low ? target - z : z - target);
      if (!(100.0 * delta <= 1e8)) break;
      // Raising z: lb up for a plain member, ub down for a complemented one; lowering
      // z the other way round.
      const bool raiseLb = (sgn[best] > 0) == low;
      const double old = raiseLb ? ctx->lb[c] : ctx->ub[c];
      if (!(delta > (std::fabs(old) + 1.0) * ftol)) break;
      mpre_keep_col_bounds(ctx, c);
      if (raiseLb) mpre_set_lb(ctx, c, std::min(ctx->ub[c], ctx->lb[c] + delta));
      else mpre_set_ub(ctx, c, std::max(ctx->lb[c], ctx->ub[c] - delta));
      changed = 1;
    }
  }
  if (!changed && !mpre_is_int(ctx, s0)) changed = preferred_point_bounds(ctx, m, cls, sgn, lowValid, zL, upValid, zU);
  if (!changed) return 0;
  return mprb_fix_met_members(ctx, counts, cls, s0);
}

int mprb_dup_cont_group(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &members,
                        const MprbColumns &cols) {
  const double tol = mpre_zero_tol(ctx);
  // Column singletons in large numbers are left to the singleton merge of their row.
  if (cols.ents[members[0]].size() == 1 && members.size() > 20) return 0;
  int changed = 0;
  std::vector<int> remaining(members), cls;
  while (!remaining.empty()) {
    const int j = remaining.front();
    remaining.erase(remaining.begin());
    if (ctx->colCount[j] < 0) continue;
    cls.assign(1, j);
    size_t unit = 1;
    for (size_t t = 0; t < remaining.size();) {
      const int k = remaining[t];
      double r;
      if (ctx->colCount[k] >= 0 && mprb_cols_parallel(cols.ents[j], cols.ents[k], tol, &r)) {
        remaining[t] = remaining.back();
        remaining.pop_back();
        cls.push_back(k);
        if (std::fabs(std::fabs(r) - 1.0) < tol) std::swap(cls[unit++], cls.back());
        continue;
      }
      ++t;
    }
    if (cls.size() < 2) continue;
    int classMoved = 0;
    if (cols.ents[j].size() >= 2) {
      classMoved = mprb_dup_class_bounds(ctx, counts, cls, cols.ents[j]);
      if (classMoved == MPRE_NO_MEMORY) return classMoved;
      if (classMoved > 0) {
        changed = 1;
        if (cls.size() < 2) continue;
      }
    }
    if (!changed && !classMoved && unit >= 2 && cols.ents[j].size() >= 2) {
      std::vector<int> prefix(cls.begin(), cls.begin() + static_cast<long>(unit));
      const int u = mprb_dup_unit_class_bounds(ctx, counts, static_cast<int>(unit), prefix, cols.ents[j]);
      if (u == MPRE_NO_MEMORY) return u;
      if (u > 0) {
        changed = 1;
        cls.erase(std::remove_if(cls.begin(), cls.end(), [&](int c) { return ctx->colCount[c] < 0; }), cls.end());
        if (cls.size() < 2) continue;
      }
    }
    std::vector<double> acoef;
    for (int c : cls) acoef.push_back(cols.ents[c][0].value);
    const int s = mprb_cont_class_reduce(ctx, counts, cls, acoef);
    if (s < 0 || s >= 3) return s;
    if (s > 0) changed = 1;
    int live = 0;
    for (int c : cls) live += ctx->colCount[c] >= 0;
    if (live >= 2)
      for (int c : cls)
        if (ctx->colCount[c] >= 0) ctx->colInfo[c].word[0] |= 0x200u;
  }
  return changed;
}
