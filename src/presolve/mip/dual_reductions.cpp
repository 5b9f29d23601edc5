// The dual reduction pass 'spd': every live column that all its rows lock in one
// direction only is looked at once.  When its cost pushes it the free way it goes to
// that bound (an infinite one: the model is unbounded if it is feasible); otherwise its
// one or two set rows may decide it (dual_one_entry.cpp, dual_two_entry.cpp), and a
// continuous column left with one entry either makes its row an equality (its optimal
// value always makes the row tight) or takes the bound beyond which the row no longer
// holds it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/prop/col_class.h"
#include "mip/prop/row_class.h"
#include "presolve/mip/dual_set_rows.h"

namespace {

// The activity range of row r without column j: the finite parts and the counts of
// terms that are infinite on each side.
void rest_range(const MipPresolveCtx *ctx, int r, int j, double *lo, double *hi, int *nlo, int *nhi) {
  *lo = *hi = 0.0;
  *nlo = *nhi = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    const int k = e.index;
    if (k == j || e.value == 0.0 || ctx->colCount[k] < 0) continue;
    const bool isInt = mpre_is_int(ctx, k);
    const double l = isInt && ctx->lb[k] <= -2147483646.0 ? -BB_INF : ctx->lb[k];
    const double u = isInt && ctx->ub[k] >= 2147483645.0 ? BB_INF : ctx->ub[k];
    const double atMin = e.value > 0 ? l : u, atMax = e.value > 0 ? u : l;
    if (std::fabs(atMin) >= BB_ACT_INF) ++*nlo;
    else *lo += e.value * atMin;
    if (std::fabs(atMax) >= BB_ACT_INF) ++*nhi;
    else *hi += e.value * atMax;
  }
}

struct Pass {
  MipPresolveCtx *ctx;
  MipPresolveCounts *counts;
  int noEquality;
  double tol;
  int changed = 0;

  double signed_cost(int j) const { return ctx->lp->objSign * ctx->cost[j]; }
  bool infinite_up(int j) const {
    return ctx->ub[j] >= BB_ACT_INF || (mpre_is_int(ctx, j) && ctx->ub[j] >= 2147483645.0);
  }
  bool infinite_down(int j) const {
    return ctx->lb[j] <= -BB_ACT_INF || (mpre_is_int(ctx, j) && ctx->lb[j] <= -2147483646.0);
  }
  int fix(int j, double v) {
    if (!mpre_fix_at(ctx, j, v, counts)) return MPRE_NO_MEMORY;
    changed = 1;
    return 0;
  }

  // A bound moves only by more than this, so that repeated passes over columns that
  // bound each other come to an end.
  double step(double bound) const { return std::max(tol, 1e-9 * (1.0 + std::fabs(bound))); }

  // The upper (or lower) bound of j moves to v; j is fixed when its range closes.
  int tighten(int j, double v, bool upper) {
    if (upper) mpre_set_ub(ctx, j, v);
    else mpre_set_lb(ctx, j, v);
    ctx->boundsChanged = 1;
    changed = 1;
    if (ctx->ub[j] - ctx->lb[j] < tol) return fix(j, ctx->lb[j]);
    return 0;
  }

  // Inequality row r becomes an equality; the columns and the row are classified again
  // by the passes that read classes.
  void make_equality(int r) {
    mpre_set_sense(ctx, r, MPRE_SENSE_E);
    for (const MpreEntry &e : ctx->lp->rowMatrix[r])
      if (e.value != 0.0 && ctx->colCount[e.index] >= 0 && static_cast<size_t>(e.index) < ctx->lp->colClass.size())
        ctx->lp->colClass[e.index] = 7;
    ctx->lp->rowClass[r] = 9;
    changed = 1;
  }

  // Continuous column j with one live entry (row r, coefficient a) that its row alone
  // keeps from its free direction (up when up, else down), and its cost pulls it there
  // (or is nil).  At an optimum j sits where the row becomes tight or at its bound.
  int singleton(int j, bool up) {
    int r = -1;
    double a = 0.0;
    for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
      if (e.value == 0.0 || mpre_row_removed(ctx, e.index)) continue;
      r = e.index, a = e.value;
      break;
    }
    if (r < 0 || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) return 0;
    const int s = ctx->lp->rowSense[r];
    if (s != MPRE_SENSE_L && s != MPRE_SENSE_G) return 0;
    if (mpre_is_int(ctx, j) || ctx->lb[j] <= -BB_INF) return 0;
    double lo, hi;
    int nlo, nhi;
    rest_range(ctx, r, j, &lo, &hi, &nlo, &nhi);
    const double b = ctx->rhs[r];
    // Rows as read here: up means the row is a*x + rest >= b with a > 0 or
    // a*x + rest <= b with a < 0, and j wants to go down; down is the mirror.
    const double l = ctx->lb[j], u = ctx->ub[j];
    if (up) {
      // j goes down until the row is tight: x = (b - rest) / a.  The row is tight at
      // every optimum when even the largest (a > 0) or smallest (a < 0) rest leaves j
      // at or above its lower bound.
      if (signed_cost(j) <= -tol) return 0;
      const bool tight = a > 0 ? nhi == 0 && l <= (b - hi) / a : nlo == 0 && l <= (b - lo) / a;
      if (tight) {
        if (noEquality) return 0;
        make_equality(r);
        return 0;
      }
      double nb;
      if (a > 0 && nlo == 0) nb = (b - lo) / a;
      else if (a < 0 && nhi == 0) nb = (b - hi) / a;
      else return 0;
      if (!(nb < u - step(u))) return 0;
      return tighten(j, std::max(nb, l), true);
    }
    if (signed_cost(j) >= tol) return 0;
    // j goes up until the row is tight, x = (b - rest) / a, unless its upper bound
    // stops it first: tight at every optimum when u lies beyond every such value.
    const bool tight = signed_cost(j) <= 0 &&
                       (a > 0 ? nlo == 0 && u >= (b - lo) / a : nhi == 0 && u >= (b - hi) / a);
    if (tight) {
      if (noEquality) return 0;
      make_equality(r);
      return 0;
    }
    double nb;
    if (a < 0 && nlo == 0) nb = (b - lo) / a;
    else if (a > 0 && nhi == 0) nb = (b - hi) / a;
    else return 0;
    if (!(nb > l + step(l))) return 0;
    return tighten(j, std::min(nb, u), false);
  }

  int column(int j) {
    const int cls = mprb_lock_class(ctx, j);
    if (cls == MPRB_LOCK_NONE || ctx->colCount[j] == 0) return 0;
    const bool up = cls == MPRB_LOCK_UP_FREE;
    const double c = signed_cost(j);
    const bool costFree = std::fabs(ctx->cost[j]) <= tol;
    // The cost pushes j the free way (or is nil and the bound is finite).
    if (up ? c <= tol && (!infinite_up(j) || !costFree) : c >= -tol && (!infinite_down(j) || !costFree)) {
      if (up ? infinite_up(j) : infinite_down(j)) return MPRE_UNBOUNDED;
      return fix(j, up ? ctx->ub[j] : ctx->lb[j]);
    }
    int st = 0;
    if (ctx->colCount[j] == 1) st = mprb_dual_col_singleton(ctx, counts, j);
    else if (ctx->colCount[j] == 2) st = mprb_dual_col_doubleton(ctx, counts, j);
    if (st == MPRE_NO_MEMORY) return st;
    if (st) changed = 1;
    if (ctx->colCount[j] == 1) return singleton(j, up);
    return 0;
  }
};

// Columns that only rows of a special kind lock against their cost: rows that the
// one-sided columns, moved their free way, always satisfy.  Such a row is kept
// satisfied at a price per unit of its activity no higher than the dearest of its
// continuous one-sided columns; a column whose cost gain outweighs that price over
// all of its rows goes to the bound its cost prefers.  Rows with an integer one-sided
// column give no price (whole units may overshoot).  Returns 0 or a failure status.
int dominated_by_row_prices(MipPresolveCtx *ctx, MipPresolveCounts *counts, int *changed) {
  BbLpData *lp = ctx->lp;
  const int n = ctx->n, m = ctx->m;
  // Classes from the model as it is now: one-sided columns 3 and 4, the others 6.
  std::vector<short> cls(static_cast<size_t>(n) + 1, 0);
  for (int j = 0; j < n; ++j) {
    if (ctx->colCount[j] < 0) continue;
    const int c = mprb_lock_class(ctx, j);
    cls[j] = c == MPRB_LOCK_DOWN_FREE ? COLCLASS_LOCK_UP : c == MPRB_LOCK_UP_FREE ? COLCLASS_LOCK_DOWN : COLCLASS_MIXED;
    if (c == MPRB_LOCK_NONE && !mpre_col_reducible(ctx, j)) cls[j] = 0;
  }
  std::vector<unsigned char> rowCls(static_cast<size_t>(m) + 1, 0);
  for (int i = 0; i < m; ++i)
    if (mpre_row_removed(ctx, i)) rowCls[i] = ROWCLASS_REDUNDANT;
  const auto rowFlags = lp->rowFlags;
  const auto colFlags = lp->colFlags;
  const int marked = prop_mark_bound_rows(nullptr, lp, cls.data(), rowCls.data(), ctx->colCount.data(), ctx->lb,
                                          ctx->ub, ctx->cost.data());
  std::vector<char> priced(static_cast<size_t>(m), 0);
  for (int i = 0; i < m; ++i) priced[i] = (lp->rowFlags[i] & ROWF_BOUND_REDUNDANT) != 0;
  lp->rowFlags = rowFlags;
  lp->colFlags = colFlags;
  if (marked <= 0) return 0;
  const double sObj = lp->objSign;
  std::vector<int> nInt(static_cast<size_t>(m), 0);
  std::vector<double> price(static_cast<size_t>(m), 0.0);
  for (int i = 0; i < m; ++i) {
    const int s = lp->rowSense[i];
    if (!priced[i] || mpre_row_removed(ctx, i) || (s != MPRE_SENSE_L && s != MPRE_SENSE_G)) {
      priced[i] = 0;
      continue;
    }
    bool first = true;
    for (const MpreEntry &e : lp->rowMatrix[i]) {
      const int k = e.index;
      if (e.value == 0.0 || ctx->colCount[k] < 0 || (cls[k] != COLCLASS_LOCK_UP && cls[k] != COLCLASS_LOCK_DOWN))
        continue;
      if (mpre_is_int(ctx, k)) ++nInt[i];
      const double v = -(s * sObj) * ctx->cost[k] / e.value;
      if (first || v > price[i]) price[i] = v;
      first = false;
    }
  }
  for (int j = 0; j < n; ++j) {
    if (ctx->colCount[j] < 0 || (cls[j] != COLCLASS_DUAL_UP && cls[j] != COLCLASS_DUAL_DOWN)) continue;
    if (!mpre_col_reducible(ctx, j)) continue;
    double sum = 0.0;
    bool skip = false;
    for (const MpreEntry &e : lp->colMatrix[j]) {
      const int i = e.index;
      if (e.value == 0.0 || !priced[i]) continue;
      if (nInt[i] > 0) {
        skip = true;
        break;
      }
      sum += std::max(0.0, std::fabs(e.value) * price[i]);
    }
    if (skip) continue;
    const double c = sObj * ctx->cost[j];
    const bool isInt = mpre_is_int(ctx, j);
    if (cls[j] == COLCLASS_DUAL_DOWN) {
      // Raising j violates only priced rows.
      if (!(c <= 0 && -c >= sum)) continue;
      if (ctx->ub[j] >= BB_ACT_INF || (isInt && ctx->ub[j] >= 2147483645.0)) continue;
      if (!mpre_fix_at(ctx, j, ctx->ub[j], counts)) return MPRE_NO_MEMORY;
    } else {
      if (!(c >= 0 && c >= sum)) continue;
      if (ctx->lb[j] <= -BB_ACT_INF || (isInt && ctx->lb[j] <= -2147483646.0)) continue;
      if (!mpre_fix_at(ctx, j, ctx->lb[j], counts)) return MPRE_NO_MEMORY;
    }
    *changed = 1;
  }
  return 0;
}

// A column singleton of a row that some optimum meets with equality: with the row made
// an equality, the singleton reductions may take the column out (an implied free
// column is computed from the row).  1 when one did, else 0 with the row restored, or a
// failure status; *attempted says whether any row was tried.
int tight_row_singletons(MipPresolveCtx *ctx, MipPresolveCounts *counts, bool *attempted) {
  BbLpData *lp = ctx->lp;
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] != 1 || ctx->lb[j] == ctx->ub[j] || !mpre_col_reducible(ctx, j)) continue;
    int i = -1;
    for (const MpreEntry &e : lp->colMatrix[j])
      if (e.value != 0.0 && !mpre_row_removed(ctx, e.index)) {
        i = e.index;
        break;
      }
    if (i < 0 || !(lp->rowFlags[i] & BB_ROW_TIGHT)) continue;
    const int s = lp->rowSense[i];
    if (s == MPRE_SENSE_E || s == MPRE_SENSE_N) continue;
    *attempted = true;
    mpre_set_sense(ctx, i, MPRE_SENSE_E);
    const int st = pre_col_singleton(ctx, counts, j, 0);
    if (st < 0 || st >= 3) return st;
    if (st > 0) {
      lp->rowClass[i] = 9;
      return MPRE_REDUCED;
    }
    mpre_set_sense(ctx, i, s);
  }
  return MPRE_NONE;
}

}  // namespace

int mprb_dual_reductions(MipPresolveCtx *ctx, MipPresolveCounts *counts, int noEquality) {
  if (ctx->lp->nNonlinearRows > 0 || ctx->lp->minCount.empty()) return MPRE_NONE;
  int dominated = 0;
  const int d = dominated_by_row_prices(ctx, counts, &dominated);
  if (d != 0) return d;
  // Two-entry inequality rows that some optimal point meets with equality (by the lock
  // analysis of the model as it is now) become equalities; that alone is no change.
  if (!noEquality) {
    mpre_mark_tight_rows(ctx);
    bool attempted = false;
    const int t = tight_row_singletons(ctx, counts, &attempted);
    if (t != MPRE_NONE) return t;
    if (!attempted) mpre_tight_pairs_to_equalities(ctx);
  }
  Pass P{ctx, counts, noEquality, mpre_zero_tol(ctx)};
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] < 0) continue;
    const int st = P.column(j);
    if (st != 0) return st;
  }
  return P.changed || dominated ? MPRE_REDUCED : MPRE_NONE;
}
