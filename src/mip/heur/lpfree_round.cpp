// The LP-free rounding heuristic: set-up, column listing, the propagation rounding with
// its row queue, and the entry that offers a rounded point as an incumbent.  The repair
// and improvement steps are in lpfree_repair.cpp.
#include "mip/heur/lpfree_round.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "mip/cuts/cut_util.h"
#include "mip/prop/col_access.h"
#include "mip/sep/sep_pending.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "nlp/nlp_eval.h"

namespace {

// The rounding's own zero tolerance; no parameter sets it.
constexpr double kRoundTol = 1e-7;
// Marks an integer column in y that has no value yet. It is compared with ==, so it must be stored
// unchanged.
constexpr double kUnrounded = 1e30;

}  // namespace

// Equal keys compare as 0, and qsort leaves their relative order open.
int heu_cmp_abs_key_desc(const void *a, const void *b) {
  const float ka = std::fabs(static_cast<const HeuKeyItem *>(a)->key);
  const float kb = std::fabs(static_cast<const HeuKeyItem *>(b)->key);
  return ka > kb ? -1 : ka < kb ? 1 : 0;
}

int heu_cmp_key_asc(const void *a, const void *b) {
  const float ka = static_cast<const HeuKeyItem *>(a)->key;
  const float kb = static_cast<const HeuKeyItem *>(b)->key;
  return ka < kb ? -1 : ka > kb ? 1 : 0;
}

// Columns beyond the end of the class table count as class 0.
int LpFreeRound::cls(int j) const {
  const BbLpData &lp = ctx->lpdata;
  return j < static_cast<int>(lp.colClass.size()) ? lp.colClass[j] : 0;
}
bool LpFreeRound::is_int(int j) const { return ctx->ipdata.colToInt && ctx->ipdata.colToInt[j] >= 0; }
int LpFreeRound::sense(int r) const { return ctx->lpdata.rowSense[r]; }
// For integer columns only, as colToInt[j] is used as an index without a test. The value comes
// from the context's integer bounds, while lb and ub point into the working model.
double LpFreeRound::int_lo(int j) const {
  const int v = ctx->ipdata.intLower[ctx->ipdata.colToInt[j]];
  return v <= -2147483645 ? -1e30 : static_cast<double>(v);
}
double LpFreeRound::int_hi(int j) const {
  const int v = ctx->ipdata.intUpper[ctx->ipdata.colToInt[j]];
  return v >= 2147483645 ? 1e30 : static_cast<double>(v);
}

namespace {

template <typename F> void col_entries(const LpFreeRound &w, int j, F f) { prop_for_column(&w.ctx->lpdata, j, f); }

// The row copy with the integer entries first, ordered by decreasing |a| unless every
// integer entry has |a| = 1.
void prepare_rows(LpFreeRound &w) {
  const BbLpData &lp = w.ctx->lpdata;
  const int m = w.m;
  // Counts go into rowStart[r + 1], so the running sum turns them into start offsets: rows of 2
  // and 3 entries give 0, 2, 5. Counting and filling must skip the same entries, or the offsets
  // would not fit.
  w.rowStart.assign(static_cast<size_t>(m) + 1, 0);
  w.cnt.assign(static_cast<size_t>(m), 0);
  const bool haveRows = static_cast<int>(lp.rowMatrix.size()) >= m;
  if (haveRows) {
    for (int r = 0; r < m; ++r)
      for (const BbEntry &e : lp.rowMatrix[r])
        if (e.index >= 0 && e.index < w.n) ++w.rowStart[r + 1];
  } else {
    for (int j = 0; j < w.n; ++j) col_entries(w, j, [&](int r, double) { ++w.rowStart[r + 1]; });
  }
  for (int r = 0; r < m; ++r) w.rowStart[r + 1] += w.rowStart[r];
  w.rowCol.assign(static_cast<size_t>(w.rowStart[m]), 0);
  w.rowVal.assign(static_cast<size_t>(w.rowStart[m]), 0.0);
  std::vector<int> fill(w.rowStart.begin(), w.rowStart.end() - 1);
  if (haveRows) {
    for (int r = 0; r < m; ++r)
      for (const BbEntry &e : lp.rowMatrix[r])
        if (e.index >= 0 && e.index < w.n) {
          w.rowCol[fill[r]] = e.index;
          w.rowVal[fill[r]++] = e.value;
        }
  } else {
    for (int j = 0; j < w.n; ++j)
      col_entries(w, j, [&](int r, double a) {
        w.rowCol[fill[r]] = j;
        w.rowVal[fill[r]++] = a;
      });
  }
  std::vector<HeuKeyItem> items;
  std::vector<int> cols;
  std::vector<double> vals;
  for (int r = 0; r < m; ++r) {
    int *col = w.rowCol.data() + w.rowStart[r];
    double *val = w.rowVal.data() + w.rowStart[r];
    int e = w.rowStart[r + 1] - w.rowStart[r];
    while (e > 0 && !w.is_int(col[e - 1])) --e;
    // After a swap i stays put, since the entry brought in has not been looked at. For continuous,
    // integer, integer, continuous, the last entry is cut off first, then the first and third
    // swap, and cnt becomes 2.
    int i = 0;
    while (i < e) {
      if (!w.is_int(col[i])) {
        --e;
        std::swap(col[i], col[e]);
        std::swap(val[i], val[e]);
      } else {
        ++w.cnt[r];
        ++i;
      }
    }
    const int k = w.cnt[r];
    if (k <= 1) continue;
    bool unit = true;
    for (int p = 0; p < k && unit; ++p) unit = std::fabs(val[p]) == 1.0;
    if (unit) continue;
    items.resize(static_cast<size_t>(k));
    // Positions are sorted instead of entries, so columns and values can follow the same
    // permutation from their copies.
    for (int p = 0; p < k; ++p) items[p] = {p, static_cast<float>(val[p])};
    std::qsort(items.data(), static_cast<size_t>(k), sizeof(HeuKeyItem), heu_cmp_abs_key_desc);
    cols.assign(col, col + k);
    vals.assign(val, val + k);
    for (int p = 0; p < k; ++p) {
      col[p] = cols[items[p].index];
      val[p] = vals[items[p].index];
    }
  }
}

// Listing and scores (step 1 of the rounding); y holds the scores afterwards.
void list_columns(LpFreeRound &w) {
  w.L.clear();
  w.nI = w.c3 = w.c4 = w.c12 = 0;
  w.maxFrac = 0.0;
  for (int j = 0; j < w.n; ++j) {
    if (w.lb[j] == w.ub[j]) {
      w.x[j] = w.lb[j];
      continue;
    }
    // A reduced cost that favours an infinite bound is cleared, as propagate would otherwise take
    // its direction from it. d is the caller's array, so the change is visible outside too.
    if ((w.lb[j] <= -1e30 && w.d[j] * w.s > 0) || (w.ub[j] >= 1e30 && w.d[j] * w.s < 0)) w.d[j] = 0.0;
    w.L.push_back(j);
    if (!w.is_int(j)) {
      // Continuous scores are at least 1 and integer scores at most 0.5 (x = 2.75 scores 0.25), so
      // sorting by score keeps the two groups apart.
      w.y[j] = std::fabs(w.d[j] * w.s) + 1.0;
    } else {
      ++w.nI;
      const double f = std::fabs(w.x[j] - std::trunc(w.x[j]));
      const double g = f <= 0.5 ? f : 1.0 - f;
      w.y[j] = g;
      w.maxFrac = std::max(w.maxFrac, g);
    }
    const int k = w.cls(j);
    if (heu_cls_down(k)) ++w.c3;
    else if (heu_cls_up(k)) ++w.c4;
    else if (k == 12) ++w.c12;
  }
  w.nL = static_cast<int>(w.L.size());
}

// Step 4.2: rounding ranges, start values and the two slacks of every row.
void init_slacks(LpFreeRound &w) {
  // Smin is the slack at the row's lowest activity, Smax the slack at its highest. With b = 10 and
  // a single entry a = 2 over the range 2 to 3, Smin is 6 and Smax is 4.
  std::copy(w.b, w.b + w.m, w.Smin.begin());
  std::copy(w.b, w.b + w.m, w.Smax.begin());
  for (int j = 0; j < w.n; ++j) {
    if (w.lb[j] == w.ub[j]) {
      w.y[j] = w.lb[j];
      continue;
    }
    double lo, hi;
    if (!w.is_int(j)) {
      lo = hi = w.y[j] = w.x[j];
    } else {
      const int k = w.cls(j);
      const double t = std::trunc(w.x[j]);
      // Lock-free columns start at their free bound, the others on a unit range: x = -1.5 gives -2
      // to -1, and x = 4 at an upper bound of 4 gives 3 to 4.
      if (heu_cls_down(k)) lo = hi = w.lb[j];
      else if (heu_cls_up(k)) lo = hi = w.ub[j];
      else if (w.lb[j] >= t) lo = w.lb[j], hi = w.lb[j] + 1.0;
      else if (t >= w.ub[j]) lo = w.ub[j] - 1.0, hi = w.ub[j];
      else if (t > w.x[j]) lo = t - 1.0, hi = t;
      else lo = t, hi = t + 1.0;
      w.y[j] = kUnrounded;
    }
    col_entries(w, j, [&](int r, double a) {
      double &mn = w.Smin[r], &mx = w.Smax[r];
      // Once one slack holds its infinite marker, the row takes no further updates, so its other
      // slack is incomplete.
      if (mn == 1e30 || mx == -1e30) return;
      if (a > 0) {
        if (lo < -1e28) mn = 1e30;
        else if (hi > 1e28) mx = -1e30;
        else mn -= a * lo, mx -= a * hi;
      } else {
        if (lo < -1e28) mx = -1e30;
        else if (hi > 1e28) mn = 1e30;
        else mx -= a * lo, mn -= a * hi;
      }
    });
  }
}

// The rows' vote on the direction of column j: -1 none, else 0 down or 1 up.
int vote(const LpFreeRound &w, int j) {
  // In an L row with a > 0, Smin / a is how far the column may rise: a = 4 and Smin = 1 allow a
  // quarter of a unit, so the row votes down with strength 0.75. In each direction the strongest
  // vote counts, not the sum.
  const double e = 1.0 - w.tol, tol = w.tol;
  bool up = false, down = false;
  double upS = 0.0, downS = 0.0;
  auto cast = [&](bool isUp, double strength) {
    if (isUp) {
      if (!up || strength > upS) upS = strength;
      up = true;
    } else {
      if (!down || strength > downS) downS = strength;
      down = true;
    }
  };
  col_entries(w, j, [&](int r, double a) {
    const int sn = w.sense(r);
    if (sn == BB_SENSE_N || a == 0.0) return;
    const double mn = w.Smin[r], mx = w.Smax[r];
    if (sn == BB_SENSE_L && mn != 1e30) {
      if (a > 0 && mn / a < e) cast(false, 1.0 - mn / a);
      else if (a < 0 && mn / a - 1.0 > tol) cast(true, mn / a - 1.0);
      return;
    }
    if (sn == BB_SENSE_G && mx != -1e30) {
      if (a > 0 && mx / a - 1.0 > tol) cast(true, mx / a - 1.0);
      else if (a < 0 && mx / a < e) cast(false, 1.0 - mx / a);
      return;
    }
    // E rows get here, and so do L rows with an infinite Smin and G rows with an infinite Smax. In
    // an E row, a = 2, Smin = 4 and Smax = 3 give P = 2 and Q = 0.5, a vote for up with strength
    // 0.5.
    const double P = a > 0 ? mn / a : mx / a;
    const double Q = a > 0 ? mx / a - 1.0 : mn / a - 1.0;
    if (P < e && Q < tol) cast(false, 1.0 - P);
    else if (P > e && Q > tol && Q < e) cast(true, Q);
  });
  if (!up && !down) return -1;
  // Votes of equal strength round the column down.
  return up && (!down || upS > downS) ? 1 : 0;
}

// First position among row r's integer entries whose column is not rounded yet, or -1.
int first_open(const LpFreeRound &w, int r) {
  // Relies on prepare_rows having put the integer entries first. Fixed columns hold their bound in
  // y and are passed over.
  for (int p = 0; p < w.cnt[r]; ++p)
    if (w.y[w.rowCol[w.rowStart[r] + p]] == kUnrounded) return p;
  return -1;
}

// Lock-free columns get no vote from the rows; they wait for the list phase.
bool votes_in_queue(const LpFreeRound &w, int j) {
  const int k = w.cls(j);
  return w.lb[j] != w.ub[j] && w.y[j] == kUnrounded && !heu_cls_down(k) && !heu_cls_up(k);
}

// Steps 4.3 and 5: the propagation rounding of the listed integer columns.
void propagate(LpFreeRound &w) {
  // The queue is a ring of m slots, and tail = -1 means empty. With m = 0 it starts empty and the
  // list phase decides everything.
  const int m = w.m;
  w.queue.assign(static_cast<size_t>(m), 0);
  w.inQ.assign(static_cast<size_t>(m), 0);
  w.pos.assign(static_cast<size_t>(m), -1);
  for (int i = 0; i < m; ++i) {
    w.queue[i] = i;
    w.pos[i] = first_open(w, i);
  }
  w.head = 0;
  w.tail = m - 1;
  w.feasible = true;
  size_t cursor = 0;
  for (;;) {
    while (w.tail != -1) {
      const int r = w.queue[w.head];
      int k = w.pos[r];
      while (k >= 0) {
        const int j = w.rowCol[w.rowStart[r] + k];
        if (votes_in_queue(w, j)) {
          const int dir = vote(w, j);
          // Without a vote the column stays open, for another row or the list phase to decide.
          if (dir >= 0) heu_round_fix_column(w, j, dir);
        }
        k += 1;
        if (k == w.cnt[r]) k = -1;
        w.pos[r] = k;
      }
      w.inQ[w.queue[w.head]] = 0;
      if (w.head == w.tail) w.tail = -1;
      else w.head = w.head + 1 == m ? 0 : w.head + 1;
    }
    // List phase.
    bool queued = false;
    while (!queued) {
      while (cursor < w.L.size() && (!w.is_int(w.L[cursor]) || w.y[w.L[cursor]] != kUnrounded)) ++cursor;
      if (cursor == w.L.size()) return;
      const int j = w.L[cursor];
      // With the queue reset, the next row queued lands in slot 0. The cursor never goes back,
      // since a decided column is not opened again.
      w.head = 0;
      w.tail = -1;
      const double x = w.x[j], t = std::trunc(x), delta = t - x, g = w.d[j] * w.s;
      int dir;
      // The reduced cost decides first, and the position of x only when it is zero: x = 2.75 then
      // goes up to 3 and x = 2.25 down to 2.
      if (g > 0) dir = 0;
      else if (g < 0) dir = 1;
      else if (w.lb[j] >= t) dir = 0;
      else if (t >= w.ub[j]) dir = 1;
      else if (t > x) dir = delta <= 0.5 ? 1 : 0;
      else dir = x - t > 0.5 ? 1 : 0;
      // A value this close to its truncation is kept as it is; no slack changes, and the loop goes
      // on to the next column.
      if (std::fabs(delta) <= w.intTol) {
        w.y[j] = x;
        continue;
      }
      if (g == 0) {
        const int k = w.cls(j);
        if (heu_cls_up(k)) dir = 1;
        else if (heu_cls_down(k)) dir = 0;
      }
      heu_round_fix_column(w, j, dir);
      // If the rounding put rows at risk, control returns to the row queue; otherwise the next
      // listed column is taken.
      queued = w.tail != -1;
    }
  }
}

}  // namespace

int heu_round_setup(LpFreeRound &w, BnbContext *ctx, const double *point, double *reducedCosts) {
  const KXmodel wm = ctx->work_model;
  w.ctx = ctx;
  w.n = ctx->lpdata.nCols;
  w.m = ctx->lpdata.nRows;
  w.tol = kRoundTol;
  w.s = ctx->lpdata.objSign;
  w.intTol = ctx->int_tol;
  w.relIntTol = ctx->rel_int_tol;
  // lb, ub, b, c and d are borrowed pointers, while x is a copy. The arrays behind them must stay
  // in place as long as w is used.
  w.lb = wm->padL;
  w.ub = wm->padU;
  w.b = ctx->lastCutDepth != 0 && ctx->row_rhs ? ctx->row_rhs : wm->padB;
  w.c = wm->padC;
  w.d = reducedCosts;
  try {
    const size_t n = static_cast<size_t>(w.n), m = static_cast<size_t>(w.m);
    w.x.assign(point, point + n);
    w.y.assign(n, 0.0);
    w.R.assign(m, 0.0);
    w.Smin.assign(m, 0.0);
    w.Smax.assign(m, 0.0);
    w.L.reserve(n);
    prepare_rows(w);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

// f is the lower end of the unit range that init_slacks gives columns that are not lock-free, so
// the case lists there and here must agree. x = 4 at an upper bound of 4 has f = 3, and dir = 1
// brings it back to 4.
void heu_round_fix_column(LpFreeRound &w, int j, int dir) {
  const double x = w.x[j], t = std::trunc(x);
  double f;
  if (w.lb[j] >= t) f = w.lb[j];
  else if (t >= w.ub[j]) f = w.ub[j] - 1.0;
  else if (t > x) f = t - 1.0;
  else f = t;
  w.y[j] = f + dir;
  col_entries(w, j, [&](int r, double a) {
    const int sn = w.sense(r);
    if (sn == BB_SENSE_N || w.Smin[r] == 1e30 || w.Smax[r] == -1e30) return;
    // raised lifts the row's lowest activity and lowered cuts its highest. With slacks 6 and 4
    // from a = 2 over the range 2 to 3, rounding up brings Smin to 4 and rounding down brings Smax
    // to 6; either way the two meet.
    const bool raised = (dir == 1 && a > 0) || (dir == 0 && a < 0);
    const bool lowered = (dir == 0 && a > 0) || (dir == 1 && a < 0);
    const bool atRisk = (raised && (sn == BB_SENSE_L || sn == BB_SENSE_E)) ||
                        (lowered && (sn == BB_SENSE_G || sn == BB_SENSE_E));
    if (atRisk) {
      if (w.inQ[r] == 0 && w.feasible) {
        // The tail wraps to slot 0 after slot m - 1, and the same step takes it from -1 to 0 when
        // the queue was empty.
        w.tail = w.tail + 1 >= w.m ? 0 : w.tail + 1;
        w.queue[w.tail] = r;
        w.inQ[r] = 1;
        w.pos[r] = w.cnt[r] > 0 ? 0 : -1;
      }
      // This test needs the slacks from before the update below: |a| > Smin + tol means the new
      // Smin falls under -tol. Once feasible is false no more rows are queued, and any violation
      // is left to the repair.
      if ((raised && std::fabs(a) > w.Smin[r] + w.tol) || (lowered && std::fabs(a) > w.tol - w.Smax[r]))
        w.feasible = false;
    }
    if (raised) w.Smin[r] -= std::fabs(a);
    if (lowered) w.Smax[r] += std::fabs(a);
  });
}

int heu_round_propagate(LpFreeRound &w) {
  list_columns(w);
  bool rounded = w.maxFrac >= 1e-5;
  if (rounded) {
    // Both pre-passes read and update R, so it has to match x first.
    heu_round_residuals(w, w.x);
    const int collected = w.c12 > 0 ? heu_round_class12_pass(w) : 0;
    const int shifted = heu_round_shift_pass(w);
    if (collected > 0 || shifted) {
      // The pre-passes may have moved x, which makes scores, class counts and maxFrac stale.
      list_columns(w);
      rounded = w.maxFrac >= 1e-5;
    }
  }
  if (rounded) {
    // The sort must precede init_slacks, which overwrites the scores in y with start values.
    cut_heapsort_by_key(w.nL, w.n, w.L.data(), w.y.data());
    init_slacks(w);
    propagate(w);
  } else {
    // No integer column is 1e-5 or more away from an integer, so the repair starts from x itself.
    w.y = w.x;
  }
  if (!heu_round_repair(w)) return 0;
  heu_round_improve(w);
  // The improvement steps changed R, so the rows are tested again. Values kept unrounded in y may
  // still fail the integrality test that follows.
  if (heu_round_any_violated(w)) return 0;
  int nFrac = 0;
  if (!prop_frac_violations(&w.ctx->ipdata, w.y.data(), w.intTol, w.relIntTol, &nFrac)) return 0;
  w.x = w.y;
  return 1;
}

int heu_round_lpfree_point(BnbContext *ctx, const double *point, double *reducedCosts, double *out, int *error) {
  if (error) *error = 0;
  // The rounding and repair see only the linear rows: a model with nonlinear rows or
  // cones is left to the other heuristics.
  if (!ctx || !ctx->work_model || !point || !reducedCosts || ctx->lpdata.nNonlinearRows > 0 || ctx->lpdata.nCones > 0)
    return 0;
  try {
    LpFreeRound w;
    const int rc = heu_round_setup(w, ctx, point, reducedCosts);
    // An error and a plain lack of a point both return 0; only *error tells them apart. out is
    // written on success alone.
    if (rc) {
      if (error) *error = rc;
      return 0;
    }
    if (!heu_round_propagate(w)) return 0;
    std::copy(w.x.begin(), w.x.end(), out);
    return 1;
  } catch (const std::bad_alloc &) {
    if (error) *error = KXERR_NOT_ENOUGH_MEMORY;
    return 0;
  }
}

int heu_round_and_repair(BnbContext *ctx, const double *x, int *found) {
  if (found) *found = 0;
  if (!ctx || !ctx->work_model || !x || !ctx->node_lp.reduced_costs) return 0;
  const int n = ctx->lpdata.nCols;
  std::vector<double> point;
  try {
    point.assign(static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  int error = 0;
  // error is 0 when the rounding just found no point, so the caller then sees success with found
  // at 0.
  if (!heu_round_lpfree_point(ctx, x, ctx->node_lp.reduced_costs, point.data(), &error)) return error;
  // Set before the cutoff test, so a point that is not offered as an incumbent still counts as
  // found.
  if (found) *found = 1;
  int err = 0;
  const double obj = nlp_objective_value(ctx->work_model, point.data(), &err);
  if (err) return 0;
  const double s = ctx->lpdata.objSign;
  // Multiplying by s makes smaller better in both directions: with s = -1, objective 12 against
  // cutoff 10 compares -12 < -10 and goes on. An objective equal to the cutoff is not offered, nor
  // is a NaN.
  if (ctx->use_cutoff && !(s * obj < s * ctx->cutoff_value)) return 0;
  int code = 0;
  (void)bnb_new_solution(ctx, point.data(), obj, -1, 1, 0, 0, -1.0, &code, 4);
  return code;
}
