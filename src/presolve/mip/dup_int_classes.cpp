// Integer members of one pattern group of 'dcp'.  Integer columns merge only in ratio
// +-1 (the merged bounds are integral), so this half leans on dominance: parallel
// binaries of a common set row keep the cheaper one, a member whose move another
// member absorbs at no worse cost goes to its bound, and of two binaries of one
// pattern that a row keeps from being 1 (or 0) together the dominated one is fixed.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "presolve/mip/dual.h"
#include "presolve/mip/dup.h"

bool mprb_row_least_rest(const MipPresolveCtx *ctx, int i, double s, int j, int k, double *v) {
  double sum = 0.0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
    const int c = e.index;
    if (e.value == 0.0 || c == j || c == k || ctx->colCount[c] < 0) continue;
    double l, u;
    mprb_col_bounds(ctx, c, &l, &u);
    const double a = s * e.value, b = a > 0 ? l : u;
    if (!(std::fabs(b) < 1e28)) return false;
    sum += a * b;
  }
  *v = sum;
  return true;
}

namespace {

bool binary_bounds(const MipPresolveCtx *ctx, int j) { return ctx->lb[j] == 0.0 && ctx->ub[j] == 1.0; }

// The first live set row (class 3 or 15) of the pattern and its orientation (+1, -1).
int set_row_of(const MipPresolveCtx *ctx, const std::vector<MpreEntry> &e, int *orient) {
  for (const MpreEntry &x : e) {
    if (mpre_row_removed(ctx, x.index)) continue;
    const int c = ctx->lp->rowClass[x.index];
    if (c == 3 || c == 15) {
      *orient = c == 3 ? 1 : -1;
      return x.index;
    }
  }
  return -1;
}

double coef_in(const std::vector<MpreEntry> &e, int row) {
  for (const MpreEntry &x : e)
    if (x.index == row) return x.value;
  return 0.0;
}

// Whether some row of the pattern forbids x_j = x_k = 1 (want 1) or x_j = x_k = 0
// (want 0) at every value of its other columns.
bool row_forbids(const MipPresolveCtx *ctx, const std::vector<MpreEntry> &ej, const std::vector<MpreEntry> &ek,
                 int j, int k, int want) {
  for (size_t t = 0; t < ej.size(); ++t) {
    const int i = ej[t].index;
    const int sense = ctx->lp->rowSense[i];
    if (mpre_row_removed(ctx, i) || (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR) || sense == BB_SENSE_N) continue;
    for (double s : {1.0, -1.0}) {
      if ((sense == BB_SENSE_L && s < 0) || (sense == BB_SENSE_G && s > 0)) continue;
      const double aj = s * ej[t].value, ak = s * ek[t].value, b = s * ctx->rhs[i];
      double rest;
      if (!mprb_row_least_rest(ctx, i, s, j, k, &rest)) continue;
      const double tol = (1.0 + std::fabs(b)) * mpre_feas_tol(ctx);
      if (want == 1 && aj > 0 && ak > 0 && rest + aj + ak > b + tol) return true;
      if (want == 0 && aj < 0 && ak < 0 && rest > b + tol) return true;
    }
  }
  return false;
}

// Compares columns j and k of one pattern row by row ("better" uses no more of an 'L'
// row, gives no less to a 'G' row) and in the cost: false when an equality or nonlinear
// row holds them or each is better somewhere; else the rows and the cost where k, resp.
// j, is strictly better, and the live rows.
bool compare_pair(const MipPresolveCtx *ctx, int j, int k, const std::vector<MpreEntry> &ej,
                  const std::vector<MpreEntry> &ek, int *kBetter, int *jBetter, int *live) {
  const double tol = mpre_zero_tol(ctx), sigma = ctx->lp->objSign;
  *kBetter = *jBetter = *live = 0;
  for (size_t t = 0; t < ej.size(); ++t) {
    const int i = ej[t].index;
    if (ek[t].index != i) return false;
    if (mpre_row_removed(ctx, i)) continue;
    const int sense = ctx->lp->rowSense[i];
    if (sense == BB_SENSE_E || (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR)) return false;
    ++*live;
    if (sense == BB_SENSE_N || std::fabs(ej[t].value - ek[t].value) < tol) continue;
    if (sense * ej[t].value > sense * ek[t].value) ++*kBetter;
    else ++*jBetter;
    if (*kBetter && *jBetter) return false;
  }
  const double cj = sigma * ctx->cost[j], ck = sigma * ctx->cost[k];
  if (std::fabs(cj - ck) >= tol) (ck < cj ? *kBetter : *jBetter) += 1;
  return !(*kBetter && *jBetter);
}

// Two binaries j, k of one pattern, not parallel.  When k is at least as good as j in
// every row and in the cost, any point with x_j = 1, x_k = 0 may swap the two.  So when
// a row forbids both at 1, j goes to 0; when a row forbids both at 0, k goes to 1.
// Identical columns keep the one of the larger index.  1 a column was fixed, 0 nothing,
// 3 memory.
int pair_binaries(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, int k, const std::vector<MpreEntry> &ej,
                  const std::vector<MpreEntry> &ek, int kBetter, int jBetter) {
  const bool kDominates = kBetter > 0 || (jBetter == 0 && j < k);
  const int dom = kDominates ? k : j, sub = kDominates ? j : k;
  const auto &ed = kDominates ? ek : ej, &es = kDominates ? ej : ek;
  if (row_forbids(ctx, es, ed, sub, dom, 1)) {
    const int s = mprb_fix_at_bound(ctx, counts, sub, 0.0);
    return s == 1 ? 1 : s;
  }
  if (row_forbids(ctx, es, ed, sub, dom, 0)) {
    const int s = mprb_fix_at_bound(ctx, counts, dom, 1.0);
    return s == 1 ? 1 : s;
  }
  return 0;
}

// Two integer columns j, k of one pattern with finite bounds, not both binaries.  When
// the dominant one D is at least as good as the other, O, in every row and in the cost,
// a unit of O may always move onto D, so some optimal point has x_O at its lower bound
// or x_D at its upper.  A row that cannot hold both at their upper bounds then caps O
// at what is left beside D at its upper bound.  1 a bound moved (or a column was
// fixed), 0 nothing, 3 memory.
int pair_integers(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, int k, const std::vector<MpreEntry> &ej,
                  const std::vector<MpreEntry> &ek, int kBetter, int jBetter, int live) {
  // Binaries may carry conflict-graph edges that a move onto them would not respect.
  if (binary_bounds(ctx, j) || binary_bounds(ctx, k) || live == 0) return 0;
  for (int c : {j, k})
    if (!(std::fabs(ctx->lb[c]) < 1e28) || !(std::fabs(ctx->ub[c]) < 1e28)) return 0;
  const int type = kBetter > 0 ? 1 : jBetter > 0 ? 2 : 3;
  const double ft = mpre_feas_tol(ctx), itol = mpre_int_tol(ctx);
  const double Rj = ctx->ub[j] - ctx->lb[j], Rk = ctx->ub[k] - ctx->lb[k];
  for (size_t t = 0; t < ej.size(); ++t) {
    const int i = ej[t].index;
    if (mpre_row_removed(ctx, i)) continue;
    const int sense = ctx->lp->rowSense[i];
    const double aj = ej[t].value, ak = ek[t].value;
    const double shift = aj * ctx->lb[j] + ak * ctx->lb[k];
    int dom = k, oth;
    double room = 0.0, ad, ao, rest = 0.0;
    bool fits = false;
    if (sense == BB_SENSE_L && aj > 0 && ak > 0 && mprb_row_least_rest(ctx, i, 1.0, j, k, &rest)) {
      room = ctx->rhs[i] - rest - shift;
      fits = room + (std::fabs(room) + 10.0) * ft < aj * Rj + ak * Rk;
      dom = type == 2 ? j : k;
    } else if (sense == BB_SENSE_G && aj < 0 && ak < 0 && mprb_row_least_rest(ctx, i, -1.0, j, k, &rest)) {
      room = ctx->rhs[i] + rest - shift;  // rhs less the others' largest activity
      fits = aj * Rj + ak * Rk < room + (std::fabs(room) + 10.0) * ft;
      dom = type == 1 ? k : j;
    }
    if (!fits) continue;
    oth = dom == j ? k : j;
    ad = dom == j ? aj : ak;
    ao = dom == j ? ak : aj;
    const double Rd = dom == j ? Rj : Rk, Ro = dom == j ? Rk : Rj;
    const double td = std::min(Rd, std::floor(std::max(0.0, room / ad) + itol));
    double u;
    if (sense == BB_SENSE_L) {
      u = std::min(Ro, std::floor(std::max(0.0, (room - td * ad) / ao) + itol));
    } else {
      u = std::floor(std::max(0.0, (room - td * ad) / ao) + itol);
      if (!(room <= ao * u)) u += 1.0;
      u = std::min(u, Ro);
    }
    if (!(u < Ro)) return 0;
    const double nu = ctx->lb[oth] + u;
    if (nu <= ctx->lb[oth]) {
      const int s = mprb_fix_at_bound(ctx, counts, oth, ctx->lb[oth]);
      return s == 1 ? 1 : s;
    }
    mpre_keep_col_bounds(ctx, oth);
    mpre_set_ub(ctx, oth, nu);
    ctx->boundsChanged = 1;
    return 1;
  }
  return 0;
}

// The pair test of two integer columns of one pattern that were not merged.
int pair_dominance(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, int k, const std::vector<MpreEntry> &ej,
                   const std::vector<MpreEntry> &ek) {
  if (ej.size() != ek.size()) return 0;
  int kBetter, jBetter, live;
  if (!compare_pair(ctx, j, k, ej, ek, &kBetter, &jBetter, &live)) return 0;
  if (binary_bounds(ctx, j) && binary_bounds(ctx, k)) return pair_binaries(ctx, counts, j, k, ej, ek, kBetter, jBetter);
  return pair_integers(ctx, counts, j, k, ej, ek, kBetter, jBetter, live);
}

}  // namespace

int mprb_int_class_reduce(MipPresolveCtx *ctx, MipPresolveCounts *counts, const std::vector<int> &cls,
                          const std::vector<double> &acoef, const MprbColumns *pairCols) {
  const double tol = mpre_zero_tol(ctx);
  const double sigma = ctx->lp->objSign;
  int changed = 0;
  // The pair test of two live members; 3 on memory failure, else 0.
  const bool pairs = pairCols && cls.size() < 100;
  auto pair_test = [&](int a, int b) {
    if (!pairs || ctx->colCount[a] < 0 || ctx->colCount[b] < 0) return 0;
    const int s = pair_dominance(ctx, counts, a, b, pairCols->ents[a], pairCols->ents[b]);
    if (s == 1) changed = 1;
    return s == 1 ? 0 : s;
  };
  std::vector<MprbKeyRec> recs;
  recs.clear();
  for (size_t p = 0; p < cls.size(); ++p) {
    const int c = cls[p];
    recs.push_back({c, static_cast<int>(p), ctx->cost[c] * sigma / acoef[p]});
  }
  std::qsort(recs.data(), recs.size(), sizeof(MprbKeyRec), mprb_cmp_key_asc);
  // Merges in ratio +-1 at equal cost per unit.
  for (size_t i = 0; i < recs.size(); ++i) {
    const int p = recs[i].col;
    if (ctx->colCount[p] < 0) continue;
    int alike = 0;
    if (binary_bounds(ctx, p)) {
      for (size_t m = i + 1; m < recs.size() && alike <= 10; ++m) {
        const int q = recs[m].col;
        if (ctx->colCount[q] < 0) continue;
        const double r = acoef[recs[i].pos] / acoef[recs[m].pos];
        const double d = (ctx->cost[p] - ctx->cost[q] * r) * sigma;
        if (std::fabs(d) > tol) break;
        if (std::fabs(std::fabs(r) - 1.0) < tol) ++alike;
      }
    }
    for (size_t m = i + 1; m < recs.size(); ++m) {
      const int q = recs[m].col;
      if (ctx->colCount[q] < 0) continue;
      const double r = acoef[recs[i].pos] / acoef[recs[m].pos];
      const double d = (ctx->cost[p] - ctx->cost[q] * r) * sigma;
      if (std::fabs(d) > tol) break;
      const bool units = ctx->ub[p] - ctx->lb[p] == 1.0 && ctx->ub[q] - ctx->lb[q] == 1.0;
      if (std::fabs(std::fabs(r) - 1.0) >= tol || (units && alike <= 10)) {
        if (const int s = pair_test(p, q)) return s;
        if (ctx->colCount[p] < 0) break;
        continue;
      }
      const int s = mprb_merge_into(ctx, counts, p, q, r > 0 ? 1.0 : -1.0);
      if (s != 1) return s;
      changed = 1;
      break;
    }
  }
  // Dominance in ratio +-1: the move stays integral.
  for (size_t i = 0; i < recs.size(); ++i) {
    const int k = recs[i].col;
    if (ctx->colCount[k] < 0) continue;
    int loNeed, upNeed;
    double il, iu;
    mprb_col_implied_free(ctx, k, &loNeed, &upNeed, &il, &iu);
    const double ak = acoef[recs[i].pos];
    auto examine = [&](size_t from, size_t to) -> int {
      for (size_t m = from; m < to && ctx->colCount[k] >= 0; ++m) {
        const int j2 = recs[m].col;
        if (j2 == k || ctx->colCount[j2] < 0) continue;
        const double r = ak / acoef[recs[m].pos];
        if (std::fabs(std::fabs(r) - 1.0) > 10.0 * tol) {
          if (const int s = pair_test(k, j2)) return s;
          continue;
        }
        const double d = (ctx->cost[k] - ctx->cost[j2] * r) * sigma;
        double v = 0.0;
        bool fix = false;
        if (r > 0 && d < -tol && !upNeed) v = ctx->lb[j2], fix = true;
        else if (r > 0 && d > tol && !loNeed) v = ctx->ub[j2], fix = true;
        else if (r < 0 && d > tol && !loNeed) v = ctx->lb[j2], fix = true;
        else if (r < 0 && d < -tol && !upNeed) v = ctx->ub[j2], fix = true;
        if (fix) {
          const int s = mprb_fix_at_bound(ctx, counts, j2, v);
          if (s != 1) return s;
          changed = 1;
        }
        if (const int s = pair_test(k, j2)) return s;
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

int mprb_dup_int_group(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &members,
                       const MprbColumns &cols, int passCount) {
  const double tol = mpre_zero_tol(ctx);
  const double sigma = ctx->lp->objSign;
  int changed = 0;
  // The pair test runs on the first run of the pass, within a budget of entries read.
  long long pairBudget = passCount == 0 ? 2000000 : 0;
  std::vector<int> remaining(members), cls;
  while (!remaining.empty()) {
    const int j = remaining.front();
    remaining.erase(remaining.begin());
    if (ctx->colCount[j] < 0) continue;
    cls.assign(1, j);
    for (size_t t = 0; t < remaining.size() && ctx->colCount[j] >= 0;) {
      const int k = remaining[t];
      double r;
      if (ctx->colCount[k] < 0) {
        ++t;
        continue;
      }
      if (!mprb_cols_parallel(cols.ents[j], cols.ents[k], tol, &r)) {
        if (pairBudget > 0) {
          pairBudget -= static_cast<long long>(cols.ents[j].size());
          const int s = pair_dominance(ctx, counts, j, k, cols.ents[j], cols.ents[k]);
          if (s == MPRE_NO_MEMORY || s < 0) return s;
          if (s == 1) {
            changed = 1;
            if (ctx->colCount[j] < 0) break;
            if (ctx->colCount[k] < 0) {
              remaining[t] = remaining.back();
              remaining.pop_back();
              continue;
            }
          }
        }
        ++t;
        continue;
      }
      int orient = 0;
      const int sr = std::fabs(r - 1.0) < tol && binary_bounds(ctx, j) && binary_bounds(ctx, k)
                         ? set_row_of(ctx, cols.ents[j], &orient)
                         : -1;
      if (sr >= 0) {
        // At most one literal of the pair is true in the set row, and the two columns
        // are interchangeable elsewhere: the dearer literal is never needed.
        const double o = orient * coef_in(cols.ents[j], sr) > 0 ? 1.0 : -1.0;
        const double cj = sigma * ctx->cost[j] * o, ck = sigma * ctx->cost[k] * o;
        const int fixed = cj <= ck ? k : j;
        const int s = mprb_fix_at_bound(ctx, counts, fixed, o < 0 ? 1.0 : 0.0);
        if (s != 1) return s;
        changed = 1;
        remaining[t] = remaining.back();
        remaining.pop_back();
        if (fixed == j) {
          remaining.push_back(k);
          break;
        }
        continue;
      }
      remaining[t] = remaining.back();
      remaining.pop_back();
      cls.push_back(k);
    }
    if (ctx->colCount[j] < 0) {
      for (size_t p = 1; p < cls.size(); ++p) remaining.push_back(cls[p]);
      continue;
    }
    if (cls.size() < 2) continue;
    {
      const int o = mprb_dup_int_oriented_dominance(ctx, counts, cls, cols);
      if (o < 0 || o >= 3) return o;
      if (o > 0) changed = 1;
      if (cls.size() < 2) continue;
    }
    const int seed = cls[0];
    if (cols.ents[seed].size() >= 2) {
      // The members in ratio +-1 to the seed share the bounds the rows put on their sum.
      std::vector<int> prefix(1, seed);
      for (size_t p = 1; p < cls.size(); ++p)
        if (std::fabs(std::fabs(cols.ents[cls[p]][0].value / cols.ents[seed][0].value) - 1.0) < tol)
          prefix.push_back(cls[p]);
      const int u = mprb_dup_unit_class_bounds(ctx, counts, static_cast<int>(prefix.size()), prefix, cols.ents[seed]);
      if (u == MPRE_NO_MEMORY) return u;
      if (u > 0) {
        changed = 1;
        cls.erase(std::remove_if(cls.begin(), cls.end(), [&](int c) { return ctx->colCount[c] < 0; }), cls.end());
        if (cls.size() < 2) continue;
      }
    }
    std::vector<double> acoef;
    for (int c : cls) acoef.push_back(cols.ents[c][0].value);
    const int s = mprb_int_class_reduce(ctx, counts, cls, acoef, passCount == 0 ? &cols : nullptr);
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
