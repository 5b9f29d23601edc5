// Row repair and single-column moves: violated inequality rows are repaired by columns
// whose class guarantees the move helps every row; a feasible point is improved by
// moving one column at a time to the objective-best end of its feasible range and then
// following the short rows that gained slack.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/heur/round/round.h"

namespace {

double round_down(double v, double tol) { return std::floor(v + tol); }
double round_up(double v, double tol) {
  const double f = std::floor(v + tol);
  return v - tol > f ? f + 1.0 : f;
}

// Rows that put no limit on a column in rnd_feasible_range.
bool row_skipped(const BnbContext *ctx, int i) {
  return rnd_sense(ctx, i) == BB_SENSE_N || rnd_row_class(ctx, i) == 10 ||
         (rnd_row_flags(ctx, i) & 4u);
}

// Moves candidate k toward the tight value of row i (down for down, else up).
void move_toward(BnbContext *ctx, int k, double a, int i, bool down, double *obj, double *x,
                 double *r, double tol) {
  // r is right-hand side minus activity, so x + r / a is the value that makes the row tight: a =
  // 2, x = 3, r = -4 gives t = 1. Callers pass a nonzero a.
  const double t = (a * x[k] + r[i]) / a;
  double nv;
  if (down) {
    nv = std::max(rnd_lb(ctx, k), t);
    // Rounding continues in the direction of the move, so an integer column goes past the tight
    // value rather than stopping short: t = 1.4 becomes 1 going down and 2 going up.
    if (rnd_is_int(ctx, k)) nv = std::max(rnd_lb(ctx, k), round_down(nv, tol));
    // When earlier candidates have already given the row slack, t lies on the other side of x[k];
    // a move that would go backwards is dropped here.
    if (!(nv < x[k] + tol)) return;
  } else {
    nv = std::min(rnd_ub(ctx, k), t);
    if (rnd_is_int(ctx, k)) nv = std::min(rnd_ub(ctx, k), round_up(nv, tol));
    if (!(nv > x[k] + tol)) return;
  }
  rnd_move_column(k, nv, ctx, x, r, obj);
}

// *dir is written only when the result is true: 1 to raise, -1 to lower, whichever reduces cost
// times objSign, provided more than tol of room is left to that bound.
bool eligible(const BnbContext *ctx, int j, const double *x, double tol, int *dir) {
  if (rnd_lb(ctx, j) == rnd_ub(ctx, j)) return false;
  switch (rnd_col_class(ctx, j)) {
    case 3: case 4: case 6: case 12: case 13: case 14: case 15: case 17: case 18: case 19:
    case 20: case 21: case 22: break;
    default: return false;
  }
  const double c = rnd_cost(ctx, j) * ctx->lpdata.objSign;
  if (c < -ctx->zero_tol && rnd_ub(ctx, j) > x[j] + tol) *dir = 1;
  else if (c > ctx->zero_tol && x[j] - tol > rnd_lb(ctx, j)) *dir = -1;
  else return false;
  return true;
}

bool attempt(BnbContext *ctx, int j, int dir, double *obj, double *x, double *r, double tol) {
  double lo, hi;
  if (rnd_feasible_range(ctx, x, r, j, &lo, &hi, tol, 1, -1) == 0) return false;
  // An open range end is cut at 1e12 in size so that the target stays finite.
  double target = dir > 0 ? std::min(hi, 1e12) : std::max(lo, -1e12);
  if (rnd_is_int(ctx, j)) {
    lo = round_up(lo, tol);
    hi = round_down(hi, tol);
    if (lo > hi) return false;
    target = round_down(target, tol);
    // The target was taken from lo before lo was rounded: going down with lo = 1.3, lo becomes 2
    // but the target 1, and one step brings it back into range.
    if (target < lo - tol) target += 1.0;
    else if (target > hi + tol) target -= 1.0;
  }
  if (!(lo - tol <= target && target <= hi + tol)) return false;
  if (!(dir > 0 ? target > x[j] + tol : target < x[j] - tol)) return false;
  rnd_move_column(j, target, ctx, x, r, obj);
  return true;
}

}  // namespace

// Intersects the column's bounds with what each row allows while all other columns stay put. On 0,
// lo and hi hold the plain bounds. Misses within tol are accepted, so lo may end up above hi by
// about tol.
int rnd_feasible_range(const BnbContext *ctx, const double *x, const double *r, int j, double *lo,
                       double *hi, double tol, int, int) {
  *lo = rnd_lb(ctx, j);
  *hi = rnd_ub(ctx, j);
  double l = *lo, h = *hi;
  int ok = 1;
  rnd_for_col(ctx, j, [&](int i, double a) {
    if (!ok || row_skipped(ctx, i) || a == 0.0) return;
    const int s = rnd_sense(ctx, i);
    const double t = (a * x[j] + r[i]) / a;
    if (s == BB_SENSE_E) {
      if (t < l - tol || t > h + tol) ok = 0;
      else l = h = t;
    } else if (s * a > 0.0) {
      // For an 'L' row with a = 2, x = 1 and r = 4 the tight value 3 is an upper end; with s * a
      // negative the tight value is a lower end.
      if (t < l - tol) ok = 0;
      else h = std::min(h, t);
    } else {
      if (t > h + tol) ok = 0;
      else l = std::max(l, t);
    }
  });
  if (!ok) return 0;
  *lo = l;
  *hi = h;
  return 1;
}

// Returns 1 when each row that is not free was within tol once its visit ended. On 0 the moves
// already made stay in x, r and obj. Equality rows are checked but get no repair.
int rnd_repair_rows(BnbContext *ctx, double *obj, double *x, double *r, double tol) {
  const int m = rnd_nrows(ctx);
  int ok = 1;
  for (int i = 0; i < m; ++i) {
    const int s = rnd_sense(ctx, i);
    if (s == BB_SENSE_N) continue;
    if (s == BB_SENSE_E) {
      if (std::fabs(r[i]) > tol) ok = 0;
      continue;
    }
    if (s * r[i] >= -tol) continue;
    RoundValueEntry cand[100];
    int nc = 0;
    for (const BbEntry &e : rnd_row(ctx, i)) {
      const int k = e.index;
      if (k < 0 || e.value == 0.0 || rnd_lb(ctx, k) == rnd_ub(ctx, k)) continue;
      const int cls = rnd_col_class(ctx, k);
      if ((cls == 3 && x[k] > rnd_lb(ctx, k) + tol) || (cls == 4 && x[k] < rnd_ub(ctx, k) - tol)) {
        // The value is the cost per unit of row change: cost 6 with coefficient 3 gives 2.
        cand[nc++] = {k, rnd_col_len(ctx, k), std::fabs(rnd_cost(ctx, k) / (e.value * s))};
        if (nc == 100) break;
      }
    }
    if (nc > 1) std::qsort(cand, static_cast<size_t>(nc), sizeof(RoundValueEntry), rnd_cmp_value_tol_asc);
    for (int q = 0; q < nc; ++q) {
      const int k = cand[q].index;
      // The record carries no coefficient, so it is looked up in the row again.
      double a = 0.0;
      for (const BbEntry &e : rnd_row(ctx, i))
        if (e.index == k) a = e.value;
      if (a == 0.0) continue;
      move_toward(ctx, k, a, i, rnd_col_class(ctx, k) == 3, obj, x, r, tol);
    }
    // Classes 15 (up) and 14 (down) are a second resort, used in row order while classes 3 and 4
    // leave the row violated.
    if (s * r[i] < -tol) {
      for (const BbEntry &e : rnd_row(ctx, i)) {
        const int k = e.index;
        if (k < 0 || e.value == 0.0 || rnd_lb(ctx, k) == rnd_ub(ctx, k)) continue;
        const int cls = rnd_col_class(ctx, k);
        if (cls == 15) move_toward(ctx, k, e.value, i, false, obj, x, r, tol);
        else if (cls == 14) move_toward(ctx, k, e.value, i, true, obj, x, r, tol);
      }
    }
    if (s * r[i] < -tol) ok = 0;
  }
  return ok;
}

// mark needs a zero for each column on entry, and list needs room for all columns.
void rnd_improve_by_moves(BnbContext *ctx, double *obj, double *x, double *r, double tol, int *mark,
                          int *list) {
  const int n = rnd_ncols(ctx);
  int len = 0;
  int dir = 0;
  // Phase 1.
  for (int j = 0; j < n; ++j) {
    if (!rnd_in_block(ctx, j) || !eligible(ctx, j, x, tol, &dir)) continue;
    if (attempt(ctx, j, dir, obj, x, r, tol)) {
      mark[j] = 1;
      list[len++] = j;
    }
  }
  // Phase 2: rows that gained slack.
  const double so = ctx->lpdata.objSign;
  // The list grows while it is walked. mark bars a second move of a column, so the walk ends after
  // at most n entries.
  for (int p = 0; p < len; ++p) {
    const int mcol = list[p];
    const double cm = rnd_cost(ctx, mcol) * so;
    std::vector<int> rows;
    rnd_for_col(ctx, mcol, [&](int i, double a) {
      const int s = rnd_sense(ctx, i);
      if ((s != 1 && s != -1) || rnd_row(ctx, i).size() > 50) return;
      // A positive cm means the column went down, otherwise up. In an 'L' row with a = 2, lowering
      // it by 3 adds 6 to the residual, which other columns can use.
      if ((s * a > 0.0 && cm > 0.0) || (s * a < 0.0 && cm <= 0.0)) rows.push_back(i);
    });
    for (int i : rows)
      for (const BbEntry &e : rnd_row(ctx, i)) {
        const int k = e.index;
        if (k < 0 || mark[k] || !rnd_in_block(ctx, k) || !eligible(ctx, k, x, tol, &dir)) continue;
        if (attempt(ctx, k, dir, obj, x, r, tol) && len < n) {
          mark[k] = 1;
          list[len++] = k;
        }
      }
  }
  for (int p = 0; p < len; ++p) mark[list[p]] = 0;
}
