// The knapsack row analysis: every row over integer columns read as a knapsack and
// rewritten with smaller, integral weights that cut off no integer point; columns that
// can never be nonzero are fixed, rows that always hold removed.  This file holds the
// knapsack form of a row, the rewrite, the driver and the normalisation by the
// smallest weight.
#include <algorithm>
#include <cmath>
#include <new>

#include "presolve/mip/knapsack.h"

// Each row is turned into a knapsack form, a worker derives new weights from it, and the rewrite
// puts them back into the same row. For an inequality the workers run in a fixed order until one
// reports a change; an equality goes to mpre_knapsack_strengthen alone. A form is a snapshot of
// the row and its bounds, so each worker here builds its own instead of reusing one from before a
// change. Results travel up as small codes, of which the driver keeps the largest.
KnapTols knap_tols(const MipPresolveCtx *ctx) {
  const double ft = mpre_feas_tol(ctx);
  return {std::max(1e-6, ft), ft, mpre_zero_tol(ctx), mpre_int_tol(ctx)};
}

// Shifting each column to a distance z >= 0 from a finite bound makes every weight positive and
// moves the constant into c. For 3x - 2y <= 4 with x >= 0 and y <= 5, y = 5 - z gives 3z1 + 2z2 <=
// 14. On false the form is only partly filled and must not be used.
bool knap_build(const MipPresolveCtx *ctx, int i, double s, KnapForm *f) {
  f->row = i;
  f->s = s;
  f->items.clear();
  f->nCont = 0;
  const int sigma = ctx->lp->rowSense[i];
  f->kind = sigma == MPRE_SENSE_E ? KNAP_EQUALITY : sigma * s > 0 ? KNAP_PACKING : KNAP_COVERING;
  double c = s * ctx->rhs[i];
  for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
    const int j = e.index;
    if (e.value == 0.0 || ctx->colCount[j] < 0) continue;
    const double w = s * e.value, l = ctx->lb[j], u = ctx->ub[j];
    KnapItem it{j, false, w, u - l, mpre_is_int(ctx, j)};
    if (w > 0 && l > -1e28) {
      c -= w * l;
    } else if (w < 0 && u < 1e28) {
      it.comp = true;
      it.w = -w;
      c -= w * u;
    } else {
      return false;
    }
    // An infinite opposite bound gives the range 1e30, which callers test for or multiply as a
    // very large number.
    if (!(u < 1e28 && l > -1e28)) it.range = 1e30;
    if (!it.isInt) ++f->nCont;
    f->items.push_back(it);
  }
  f->c = c;
  return true;
}

// Undoes the shift of knap_build: the bound terms go back into the right side, and s and comp
// restore the signs. It reads the current bounds, so the bound each item is measured from must not
// have moved since the form was built.
void knap_rewrite(MipPresolveCtx *ctx, MipPresolveCounts *counts, const KnapForm &f,
                  const std::vector<double> &wNew, double cNew, double D) {
  const int i = f.row;
  double b = cNew;
  for (size_t k = 0; k < f.items.size(); ++k) {
    const KnapItem &it = f.items[k];
    b += it.comp ? -wNew[k] * ctx->ub[it.col] : wNew[k] * ctx->lb[it.col];
  }
  ctx->rhs[i] = f.s * b / D;
  for (size_t k = 0; k < f.items.size(); ++k) {
    const KnapItem &it = f.items[k];
    const double v = (it.comp ? -f.s : f.s) * wNew[k] / D;
    mpre_set_coef(ctx, counts, i, it.col, v);
  }
  mpre_refresh_row(ctx, i);
  ctx->lp->rowFlags[i] |= BB_ROW_INEXACT;
  ctx->lp->rowClass[i] = 9;
}

// z = 0 means x = u for a complemented item, so its lower bound is raised; otherwise the upper
// bound drops to l. A column already out of the problem counts as success.
int knap_fix_item(MipPresolveCtx *ctx, MipPresolveCounts *counts, const KnapItem &it) {
  const int j = it.col;
  if (ctx->colCount[j] < 0) return 1;
  if (it.comp) mpre_set_lb(ctx, j, ctx->ub[j]);
  else mpre_set_ub(ctx, j, ctx->lb[j]);
  return pre_fix_col_value(ctx, ctx->record, j, counts);
}

namespace {

bool changed_by(double a, double b, double tol) { return std::fabs(a - b) > tol; }

// Packing row Σ w z <= c over integer items.
int normalize_packing(MipPresolveCtx *ctx, MipPresolveCounts *counts, const KnapForm &f, const KnapTols &t,
                      double wmin, double wmax) {
  const double c = f.c, tolB = t.tolB;
  if (c < tolB) return 0;
  const size_t n = f.items.size();
  std::vector<double> w2(n);
  int fixed = 0;
  // This keeps k below about 10000 and leaves rows of extreme scale to the clipping below.
  if (wmin > 1e-4 * c && wmax * c > 1e-6) {
    // k is how many copies of the smallest weight fit; the next line corrects a quotient rounded
    // down too far.
    double k = std::trunc(c / wmin + t.it);
    if ((k + 1) * wmin <= c) k += 1;
    if (k >= 1) {
      auto g = [tolB](double v) { return v + (std::fabs(v) + 1.0) * tolB; };
      // Three bands keep the same integer points: up to c/k, any k items fit and k + 1 do not; up
      // to c(k-1)/k, an item fits beside one small item but not two; above c - wmin it stands
      // alone. So 3z1 + 6z2 + 8z3 <= 10 has k = 3 and becomes z1 + 2z2 + 3z3 <= 3. A weight
      // between the bands fails the whole test.
      const double t1 = c / k, t2 = c * (k - 1) / k;
      const double e1 = g(c / (k + 1)), e2 = g(std::max(c - 2 * wmin, c / 2)), e3 = g(c - wmin);
      bool changed = std::max(1e-5, t.ft) * (std::fabs(c) + 1.0) < c - k;
      bool passed = true;
      std::vector<size_t> toFix;
      for (size_t q = 0; q < n && passed; ++q) {
        const double w = f.items[q].w;
        if (w <= t1) {
          if (w <= e1) passed = false;
          w2[q] = 1;
        } else if (w <= t2) {
          if (w <= e2) passed = false;
          w2[q] = k - 1;
        } else {
          if (w <= e3) passed = false;
          w2[q] = k;
          if (w > c + tolB) w2[q] = 0, toFix.push_back(q);
        }
        if (passed && changed_by(w2[q], w, tolB)) changed = true;
      }
      if (passed && changed) {
        // Fixing waits until every weight has passed, so a failed test leaves the columns
        // untouched for the clipping loop.
        for (size_t q : toFix) {
          if (!knap_fix_item(ctx, counts, f.items[q])) return MPRE_NO_MEMORY;
          fixed = 1;
        }
        // No rewrite follows a fixing, because f still lists the fixed items; the new weights are
        // dropped.
        if (fixed) return 2;
        knap_rewrite(ctx, counts, f, w2, k, 1.0);
        return 1;
      }
    }
  }
  // Clipping.
  bool changed = false;
  for (size_t q = 0; q < n; ++q) {
    const double w = f.items[q].w;
    w2[q] = w;
    if (w > c + tolB) {
      if (!knap_fix_item(ctx, counts, f.items[q])) return MPRE_NO_MEMORY;
      fixed = 1;
    } else if (c - 2 * wmin + tolB < w && w < c && w > wmin + tolB && w + wmin > c) {
      // An item that leaves no room for even the smallest weight is raised to c: with c = 10 and
      // wmin = 4, a weight of 8 becomes 10. One within tolB of c - wmin is set to exactly that, so
      // that its partner still fits.
      w2[q] = w > (c - wmin) + tolB ? c : c - wmin;
      if (changed_by(w2[q], w, tolB)) changed = true;
    }
  }
  if (fixed) return 2;
  if (!changed) return 0;
  knap_rewrite(ctx, counts, f, w2, c, 1.0);
  return 1;
}

// Covering row Σ w z >= c over integer items.
int normalize_covering(MipPresolveCtx *ctx, MipPresolveCounts *counts, const KnapForm &f, const KnapTols &t,
                       double wmin, double wmax) {
  const double c = f.c, tolB = t.tolB;
  // With z >= 0 and positive weights, a capacity of practically zero is met by every point.
  if (c < std::min(t.ft, 1e-7)) {
    pre_remove_row(ctx, f.row, counts);
    return 1;
  }
  const size_t n = f.items.size();
  std::vector<double> w2(n);
  // Returns 0 when no weight really moves, so that an unchanged row is not reported as changed;
  // capacityMoved forces the rewrite.
  auto rewrite_if = [&](double cNew, bool capacityMoved = false) {
    if (capacityMoved) {
      knap_rewrite(ctx, counts, f, w2, cNew, 1.0);
      return 1;
    }
    for (size_t q = 0; q < n; ++q)
      if (changed_by(w2[q], f.items[q].w, (std::fabs(f.items[q].w) + 1.0) * tolB)) {
        knap_rewrite(ctx, counts, f, w2, cNew, 1.0);
        return 1;
      }
    return 0;
  };
  if (wmin > 1e-4 * c && wmax * c > 1e-6) {
    // From a upwards an item covers alone; from b upwards it covers with any one partner.
    const double a = c - tolB, b = c - tolB - wmin;
    bool binaries = true;
    for (const KnapItem &it : f.items)
      if (!(it.isInt && ctx->lb[it.col] == 0.0 && ctx->ub[it.col] == 1.0)) binaries = false;
    double x = 0.0, y = 1e30;
    int nSmall = 0;
    if (binaries && b >= wmin) {
      for (const KnapItem &it : f.items)
        if (it.w < c - wmin) {
          if (it.w >= b) {
            // A weight in the rounding strip just under c - wmin cannot be classed reliably, so x
            // = -1 turns this case off.
            x = -1;
            break;
          }
          x += it.w, ++nSmall;
        }
      if (x >= 0)
        for (const KnapItem &it : f.items)
          if (!(it.w < c - wmin) && it.w < a) y = std::min(y, it.w);
    }
    double k = std::trunc(c / wmin + t.it);
    if (c > k * wmin) k += 1;
    if (x > 0 && x <= c) {
      // The single small item never helps, since every other item covers alone: 2z1 + 7z2 + 9z3 >=
      // 6 becomes z2 + z3 >= 1.
      if (nSmall == 1 && y >= 1e30) {
        for (size_t q = 0; q < n; ++q) w2[q] = f.items[q].w == wmin ? 0.0 : 1.0;
        return rewrite_if(1.0);
      }
      // The small items together reach at most c. If they fall short, m is one more than their
      // number, so they cannot cover without a larger item; if they just reach c, all are needed.
      // With c = 10, weights 2, 3, 8, 10 become 1, 1, 2, 3 against 3.
      const double m = nSmall + (x < c - (c + 1.0) * tolB ? 1 : 0);
      for (size_t q = 0; q < n; ++q) {
        const double w = f.items[q].w;
        w2[q] = w < b ? 1.0 : w < a ? m - 1 : m;
      }
      return rewrite_if(m);
    }
    // Here k copies of the smallest weight are needed. Below e, k - 1 items fall short; from tt
    // upwards, one partner completes the cover. For general integers, weights 4, 9, 12 with c = 10
    // give k = 3 and become 1, 2, 3.
    const double tt = c * (k - 1) / k, e = (k < 2 ? 1e30 : c / (k - 1)) - tolB;
    bool passed = true;
    for (size_t q = 0; q < n && passed; ++q) {
      const double w = f.items[q].w;
      if (w < e) w2[q] = 1.0;
      else if (w >= tt) w2[q] = w >= a ? k : k - 1;
      else passed = false;
    }
    const bool moved = std::max(1e-5, t.ft) * (std::fabs(c) + 1.0) < std::fabs(c - std::trunc(c / wmin + t.it));
    if (passed && rewrite_if(k, moved)) return 1;
  }
  if (c > tolB) {
    // Clipping; an item lowered to c - wmin needs a partner unless two copies of it
    // still cover.
    bool changed = false;
    for (size_t q = 0; q < n; ++q) {
      const KnapItem &it = f.items[q];
      w2[q] = it.w;
      // Weight beyond c adds nothing, as one unit of z already covers. With c = 10 and wmin = 3, a
      // weight of 8 drops to 7, which still covers beside the smallest.
      if (it.w >= c) w2[q] = c;
      else if (it.w > c - wmin && it.w < c - tolB && (it.range <= 1.0 || 2 * (c - wmin) >= c)) w2[q] = c - wmin;
      if (changed_by(w2[q], it.w, tolB)) changed = true;
    }
    if (changed) {
      knap_rewrite(ctx, counts, f, w2, c, 1.0);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int mpre_knapsack_normalize(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, double s) {
  KnapForm f;
  if (!knap_build(ctx, row, s, &f) || f.nCont > 0) return 0;
  if (f.items.size() < 2 || f.c <= 0) return 0;
  const KnapTols t = knap_tols(ctx);
  double wmin = 1e300, wmax = 0.0;
  // A row whose every weight fits and divides the capacity is in normal form already.
  bool normal = true;
  // For example, weights 3, 4 and 6 against 12 are left as they are.
  for (const KnapItem &it : f.items) {
    wmin = std::min(wmin, it.w), wmax = std::max(wmax, it.w);
    const double r = f.c / it.w;
    if (it.w > f.c || !(r >= 1e8 || std::fabs(std::trunc(r + t.zt) - r) <= t.it)) normal = false;
  }
  if (normal) return 0;
  if (f.kind == KNAP_EQUALITY) return 0;
  return f.kind == KNAP_PACKING ? normalize_packing(ctx, counts, f, t, wmin, wmax)
                                : normalize_covering(ctx, counts, f, t, wmin, wmax);
}

int mpre_knapsack_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  if (ctx->lp->minCount.empty()) return 0;
  int best = 0;
  try {
    for (int i = 0; i < ctx->m; ++i) {
      const BbLpData *lp = ctx->lp;
      if (mpre_row_removed(ctx, i) || (lp->rowFlags[i] & BB_ROW_NONLINEAR) ||
          (static_cast<int>(lp->rowFlags2.size()) > i && (lp->rowFlags2[i] & BB_ROW_NONLINEAR)))
        continue;
      // Rewritten rows carry class 9, which is not skipped here, so a later run looks at them
      // again.
      switch (lp->rowClass[i]) {
        case 1: case 3: case 4: case 6: case 14: case 15: case 16: case 22: case 24: case 28: continue;
        default: break;
      }
      const int sigma = lp->rowSense[i];
      if (sigma == MPRE_SENSE_N) continue;
      const double s = ctx->rhs[i] < 0 ? -1.0 : 1.0;
      int r = 0;
      if (sigma != MPRE_SENSE_E) {
        r = mpre_knapsack_normalize(ctx, counts, i, s);
        // The opposite orientation swaps the packing and covering readings, so both are tried.
        if (r == 0 && !mpre_row_removed(ctx, i)) r = mpre_knapsack_normalize(ctx, counts, i, -s);
        // knap_build reads orientation -sigma as covering and sigma as packing, the kinds these
        // two workers are meant for.
        if (r == 0 && !mpre_row_removed(ctx, i)) r = mpre_knapsack_cover_patterns(ctx, counts, i, -sigma);
        if (r == 0 && !mpre_row_removed(ctx, i)) r = mpre_knapsack_strengthen(ctx, counts, i, sigma);
      } else {
        r = mpre_knapsack_strengthen(ctx, counts, i, s);
      }
      if (r == MPRE_NO_MEMORY || r < 0) return r;
      best = std::max(best, r);
    }
  } catch (const std::bad_alloc &) {
    return MPRE_NO_MEMORY;
  }
  // Counted only after a complete pass; from then on the pattern and lifting steps skip rows with
  // ten or more small items.
  ctx->knapsackCount += 1;
  return best;
}
