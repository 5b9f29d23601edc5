// Pass 'spe': equality knapsacks.  An equality row over integer columns with integral
// coefficients and right-hand side is written as sum A_k z_k = R with A_k > 0 and z_k
// in [0, r_k] the distance of x_k from one of its bounds (from the lower bound for a
// coefficient of the orientation's sign, from the upper bound otherwise).  A column
// whose coefficient equals R takes at most one unit, and its binaries exclude each
// other; when all coefficients but one count as the same number of smallest steps, the
// total of those steps must fit R, which bounds the odd column.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/mip_presolve.h"

namespace {

struct Item {
  int col;
  bool comp;     // z = u - x
  long long A;   // coefficient (positive)
  long long r;   // range
};

long long ceil_div(long long a, long long b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
long long floor_div(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The values R - t A of the other entries admit a whole number of steps between
// A_min - 1 and A_min each.
bool fits(long long rest, long long amin) { return ceil_div(rest, amin) <= floor_div(rest, amin - 1); }

bool excluded_class(int c) {
  switch (c) {
    case 16: case 9: case 33: case 3: case 22: case 15: case 6: case 4: case 1: case 14: case 23: return true;
    default: return false;
  }
}

// New range [lo, hi] of z for item it: the column's bounds follow.
void set_z_range(MipPresolveCtx *ctx, const Item &it, long long lo, long long hi) {
  const int j = it.col;
  const double l = ctx->lb[j], u = ctx->ub[j];
  if (!it.comp) {
    if (hi < it.r) mpre_set_ub(ctx, j, l + static_cast<double>(hi));
    if (lo > 0) mpre_set_lb(ctx, j, l + static_cast<double>(lo));
  } else {
    if (hi < it.r) mpre_set_lb(ctx, j, u - static_cast<double>(hi));
    if (lo > 0) mpre_set_ub(ctx, j, u - static_cast<double>(lo));
  }
  ctx->boundsChanged = 1;
}

// Column c is a live binary now: an integer column whose int bounds are exactly [0, 1].
// The binary flag of the context is not enough: it was set for the column's first
// bounds, and a column fixed since (at 1, say) measures its z from the new lower
// bound, so its literal "z = 1" would no longer be "x = 1".
bool live_binary(const MipPresolveCtx *ctx, int c) {
  if (ctx->colCount[c] < 0 || !mpre_is_int(ctx, c) || !ctx->conflicts || c >= ctx->conflicts->n) return false;
  const int t = ctx->ip->colToInt[c];
  return ctx->ip->intLower[t] == 0 && ctx->ip->intUpper[t] == 1;
}

int literal(const MipPresolveCtx *ctx, const Item &it) {
  // z = x for an uncomplemented binary (x = 1 true), z = 1 - x for a complemented one.
  return it.comp ? ctx->conflicts->n + it.col : it.col;
}

// Lock counts over the live inequality rows: down[c] rows that lowering column c can
// violate, up[c] rows that raising it can violate; -1 for a column that takes part in
// no dual argument.
void lock_counts(const MipPresolveCtx *ctx, std::vector<int> &down, std::vector<int> &up) {
  down.assign(ctx->n, 0);
  up.assign(ctx->n, 0);
  for (int c = 0; c < ctx->n; ++c) {
    if (ctx->colCount[c] < 0 || !mpre_is_int(ctx, c)) continue;
    if (!mpre_col_reducible(ctx, c)) {
      down[c] = up[c] = -1;
      continue;
    }
    for (const MpreEntry &e : ctx->lp->colMatrix[c]) {
      if (e.value == 0.0 || mpre_row_removed(ctx, e.index)) continue;
      const int s = ctx->lp->rowSense[e.index];
      if (s != MPRE_SENSE_L && s != MPRE_SENSE_G) continue;
      if (e.value * s > 0) ++up[c];
      else ++down[c];
    }
  }
}

// One entry of an equality knapsack written in the variable y that the column's other
// rows and its cost let fall freely: y = x - l when only the knapsack stops x from
// falling, y = u - x when only the knapsack stops it from rising.
struct FreeItem {
  int col;
  bool comp;     // y = u - x
  long long v;   // signed coefficient of y
  long long r;   // range of y
  double cost;   // cost per unit of y (never negative)
};

// Bucket step of an equality knapsack sum v_k y_k = R' whose every y_k may fall freely
// (lowering it keeps every other row and does not raise the objective).  Because all of
// them may fall together:
//  - with v_k = R', a point with y_k >= 1 yields one with y_k = 1 and every other y at
//    0: y_k takes at most one unit and, as a binary, excludes the other binaries;
//  - two binaries with coefficients v and -v may both drop a unit: they exclude each
//    other;
//  - with v_c = R' and v_p = -v_c, a point with y_p >= 1 yields the point y_c = 1, every
//    other y at 0, which keeps c's other rows when each of them holds p with at least
//    c's weight, and costs no more when y_c is not dearer than y_p: y_p is fixed at 0.
// Returns 1 when a bound changed, 0 when not, 3 on memory failure.
int bucket_step(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, long long Rsigned,
                const std::vector<int> &down, const std::vector<int> &up) {
  const double z = mpre_zero_tol(ctx), objSign = ctx->lp->objSign;
  std::vector<FreeItem> items;
  long long R = Rsigned;
  long long amax = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[row]) {
    const int c = e.index;
    if (e.value == 0.0 || ctx->colCount[c] < 0) continue;
    const long long a = static_cast<long long>(std::floor(e.value + 0.5));
    if (a == 0) continue;
    const int t = ctx->ip->colToInt[c];
    const long long il = ctx->ip->intLower[t], iu = ctx->ip->intUpper[t];
    const double cy = objSign * ctx->cost[c];
    const int others = ctx->colCount[c] - 1;
    FreeItem it{c, false, a, iu >= 2147483645 ? (1LL << 40) : iu - il, cy};
    if (up[c] >= 0 && up[c] == others && cy >= 0) {
      R -= a * il;
    } else if (down[c] >= 0 && down[c] == others && cy <= 0 && iu < 2147483645) {
      it = FreeItem{c, true, -a, iu - il, -cy};
      R -= a * iu;
    } else {
      return 0;
    }
    if (std::llabs(R) > 2147483645LL) return 0;
    amax = std::max(amax, std::llabs(a));
    items.push_back(it);
  }
  if (items.size() < 2 || 2 * amax >= ctx->n) return 0;
  auto binary = [&](const FreeItem &it) {
    return live_binary(ctx, it.col);
  };
  auto lit = [&](const FreeItem &it) { return it.comp ? ctx->conflicts->n + it.col : it.col; };
  auto edge = [&](const FreeItem &x, const FreeItem &y) {
    (void)cgraph_add_edge(ctx->conflicts, lit(x), lit(y), 1, 3 * ctx->conflicts->n);
  };
  // c's other rows all hold p with at least c's weight.
  auto dominated = [&](const FreeItem &c, const FreeItem &p) {
    for (const MpreEntry &e : ctx->lp->colMatrix[c.col]) {
      if (e.value == 0.0 || e.index == row || mpre_row_removed(ctx, e.index)) continue;
      bool held = false;
      for (const MpreEntry &f : ctx->lp->rowMatrix[e.index])
        if (f.index == p.col && f.value != 0.0) {
          held = std::fabs(e.value) <= std::fabs(f.value) + z;
          break;
        }
      if (!held) return false;
    }
    return true;
  };
  std::vector<char> cleared(items.size(), 0);  // partner fixed: no more partners of -v
  int changed = 0;
  for (size_t k = 0; k < items.size(); ++k) {
    FreeItem &it = items[k];
    if (ctx->colCount[it.col] < 0) continue;
    const bool atRhs = it.v == R;
    if (atRhs) {
      if (it.r >= 2) {
        const int c = it.col;
        if (!it.comp) mpre_set_ub(ctx, c, ctx->lb[c] + 1.0);
        else mpre_set_lb(ctx, c, ctx->ub[c] - 1.0);
        it.r = 1;
        ctx->boundsChanged = 1;
        changed = 1;
      }
      if (binary(it))
        for (size_t o = 0; o < items.size(); ++o)
          if (o != k && binary(items[o])) edge(it, items[o]);
    }
    if (!binary(it)) continue;
    int partner = -1, count = 0;
    for (size_t o = 0; o < items.size(); ++o)
      if (items[o].v == -it.v && !cleared[o] && ctx->colCount[items[o].col] >= 0) partner = static_cast<int>(o), ++count;
    if (partner < 0 || count < (it.v > 0 ? 2 : 1)) continue;
    const FreeItem &p = items[partner];
    if (atRhs && p.cost >= it.cost && dominated(it, p)) {
      const int c = p.col;
      if (!mpre_fix_at(ctx, c, p.comp ? ctx->ub[c] : ctx->lb[c], counts)) return MPRE_NO_MEMORY;
      for (size_t o = 0; o < items.size(); ++o)
        if (items[o].v == -it.v) cleared[o] = 1;
      ctx->boundsChanged = 1;
      changed = 1;
    }
    if (binary(p)) edge(it, p);
  }
  return changed;
}

}  // namespace

int mpre_pass_spe(MipPresolveCtx *ctx, MipPresolveCounts *counts, double orientation) {
  const double z = mpre_zero_tol(ctx);
  int changed = 0;
  std::vector<Item> items;
  std::vector<int> down, up;  // lock counts of the +1 call, computed at its first row
  for (int i = 0; i < ctx->m; ++i) {
    if (mpre_row_removed(ctx, i) || (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR)) continue;
    if (ctx->lp->rowSense[i] != MPRE_SENSE_E || excluded_class(ctx->lp->rowClass[i])) continue;
    const double b = ctx->rhs[i];
    const double Rb = std::floor(std::fabs(b) + 0.5);
    if (std::fabs(Rb - std::fabs(b)) >= z || Rb > 1e15) continue;
    long long R = static_cast<long long>(Rb);
    if (b * orientation < 0) R = -R;
    const long long Rsigned = b < 0 ? -static_cast<long long>(Rb) : static_cast<long long>(Rb);
    if (orientation > 0 && up.empty()) lock_counts(ctx, down, up);
    items.clear();
    bool ok = true;
    long long amin = 0, amax = 0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
      const int c = e.index;
      if (e.value == 0.0 || ctx->colCount[c] < 0) continue;
      if (!mpre_is_int(ctx, c)) { ok = false; break; }
      const int t = ctx->ip->colToInt[c];
      const long long il = ctx->ip->intLower[t], iu = ctx->ip->intUpper[t];
      const double ao = e.value * orientation;
      if (il <= -2147483646 || (iu >= 2147483645 && ao < 0)) { ok = false; break; }
      const double Ad = std::floor(std::fabs(e.value) + 0.5);
      if (std::fabs(Ad - std::fabs(e.value)) > z || Ad > 1e8) { ok = false; break; }
      const long long A = static_cast<long long>(Ad);
      if (A == 0) continue;
      Item it{c, ao < 0, A, iu >= 2147483645 ? (1LL << 40) : iu - il};
      // sum over the row of (+-A) x = R: shift to z.
      R -= (ao >= 0 ? A : -A) * il;
      if (it.comp) R += it.r * A;
      if (100.0 * std::fabs(static_cast<double>(it.r) * A + R) > 2147483645.0) { ok = false; break; }
      items.push_back(it);
      amin = amin == 0 ? A : std::min(amin, A);
      amax = std::max(amax, A);
    }
    if (!ok || items.size() < 2) continue;
    if (orientation > 0) {
      const int bk = bucket_step(ctx, counts, i, Rsigned, down, up);
      if (bk == MPRE_NO_MEMORY) return bk;
      if (bk) {
        changed = 1;
        continue;
      }
    }
    bool rowChanged = false;
    // A column whose coefficient is R takes at most one unit; its binaries exclude the
    // other binaries of the row.
    for (const Item &it : items) {
      if (it.A != R) continue;
      if (it.r >= 2) {
        set_z_range(ctx, it, 0, 1);
        rowChanged = true;
      }
      if (it.r >= 1 && live_binary(ctx, it.col))
        for (const Item &o : items)
          if (o.col != it.col && live_binary(ctx, o.col))
            (void)cgraph_add_edge(ctx->conflicts, literal(ctx, it), literal(ctx, o), 1, 3 * ctx->conflicts->n);
    }
    if (rowChanged) {
      changed = 1;
      continue;
    }
    if (amin < 2 || R < 1) continue;
    // Entries whose coefficient counts as the same number q of smallest steps whatever
    // step size between A_min - 1 and A_min is taken.
    const long long Rhi = ceil_div(R, amin), Rlo = floor_div(R, amin - 1);
    if (Rhi == Rlo && items.size() == 2) {
      const Item &p = items[0].A != amin ? items[0] : items[1];
      const Item &o = items[0].A != amin ? items[1] : items[0];
      if (p.A == amin || R % amin != 0) continue;
      // A_min z_o + A z_p = R: the largest z_p that leaves a multiple of A_min.
      long long m = std::min(p.r, R / p.A);
      while (m >= 0 && ((R - m * p.A) % o.A != 0 || (R - m * p.A) / o.A > o.r)) --m;
      if (m >= 0 && m < p.r) {
        set_z_range(ctx, p, 0, m);
        changed = 1;
      }
    } else if (Rhi > Rlo) {
      int same = 0, odd = -1, nOdd = 0;
      for (size_t t = 0; t < items.size(); ++t) {
        if (ceil_div(items[t].A, amin) == floor_div(items[t].A, amin - 1)) ++same;
        else odd = static_cast<int>(t), ++nOdd;
      }
      if (same < 1 || nOdd != 1) continue;
      const Item &p = items[odd];
      const long long top = std::min(p.r, 1000000LL);
      long long t = top + 1;
      for (long long v = 1; v <= top; ++v)
        if (fits(R - v * p.A, amin)) {
          t = v;
          break;
        }
      t = std::min(t, p.r);
      long long u = p.r;
      if (p.r - t < 10000 && t < p.r) {
        // Downward from the top, with the same divisor A_min - 1 as the upward search: a
        // larger one would reject values that the row admits.
        u = t;
        for (long long v = p.r; v > t; --v)
          if (fits(R - v * p.A, amin)) {
            u = v;
            break;
          }
      }
      set_z_range(ctx, p, t, u);
      changed = 1;
    }
  }
  return changed;
}
