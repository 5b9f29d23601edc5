// Constructive starts of the presolve rounding: every one-direction column at the
// bound its rows prefer, then moved toward the bound the objective prefers as far as
// the rows allow (with a bulk move and row repair for large candidate sets); and the
// set-row start, which picks one true member for every equality set row.
#include <algorithm>
#include <cmath>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/heur/presolve_round/presolve_round.h"

namespace {

// Bounds at or beyond this magnitude count as infinite throughout the starts, so such a bound
// serves as a direction and no column is placed on it.
constexpr double kInf = 1e28;
constexpr int kSortLimit = 10000;

// Exact comparison: a column whose bounds differ by even a rounding error is still treated as
// free.
bool fixed(const PresolveRoundModel &pm, int j) { return pm.lb[j] == pm.ub[j]; }
int nnz(const BbLpData *lp, int j) { return static_cast<int>(lp->colMatrix[j].size()); }

// First placement of a column. R holds right side minus activity, and the old x[j] is ignored, so
// column j must not yet be counted in R or obj; calling this twice for one column would count it
// twice. A zero value adds nothing, hence the early return.
void place(const PresolveRoundModel &pm, double *x, double *R, double *obj, int j, double v) {
  x[j] = v;
  if (v == 0.0) return;
  for (const BbEntry &e : pm.lp->colMatrix[j]) R[e.index] -= e.value * v;
  *obj += pm.cost[j] * v;
}

// Moves a column that is already counted, applying just the difference to R and obj. x[j] is
// written last because the step d is taken from its old value.
void move_to(const PresolveRoundModel &pm, double *x, double *R, double *obj, int j, double v) {
  const double d = v - x[j];
  for (const BbEntry &e : pm.lp->colMatrix[j]) R[e.index] -= e.value * d;
  *obj += pm.cost[j] * d;
  x[j] = v;
}

// The sense works as a sign: an L row fails when its residual is below -feas_tol, a G row when it
// is above feas_tol, and an E row on either side. Removed rows and those of other senses never
// count as violated.
bool row_violated(const PresolveRoundModel &pm, const double *R, int i) {
  const BbLpData *lp = pm.lp;
  if (lp->rowFlags[i] & BB_ROW_REMOVED) return false;
  const int s = lp->rowSense[i];
  if (s == BB_SENSE_E) return std::fabs(R[i]) > pm.feas_tol;
  if (s == BB_SENSE_L || s == BB_SENSE_G) return s * R[i] < -pm.feas_tol;
  return false;
}

// Integer rounding of a target: class-3 columns down, the others up within feas_tol,
// then within the integer bounds (clamped first, so that no target leaves 32 bits).
double round_target(const PresolveRoundModel &pm, int idx, bool down, double t) {
  const double il = pm.ip->intLower[idx], iu = pm.ip->intUpper[idx];
  t = std::min(std::max(t, il), iu);
  if (down) t = std::floor(t);
  else {
    // trunc cuts toward zero, so the test serves both signs: with feas_tol 1e-6, 3.0000004 stays
    // 3, 3.2 becomes 4 and -2.5 becomes -2.
    const double k = std::trunc(t);
    t = t - pm.feas_tol <= k ? k : k + 1;
  }
  return std::min(std::max(t, il), iu);
}

// Integer bounds are held in 32 bits, so the values at the ends of that range stand for infinity
// here, in place of the kInf test used on continuous bounds.
bool int_inf(int idx, const PresolveRoundModel &pm, bool up) {
  return up ? pm.ip->intUpper[idx] >= 2147483646 : pm.ip->intLower[idx] <= -2147483647;
}

// Steps 6 and 7 on the sorted candidates: -2 unbounded, 0 no point, 1 a point.
int greedy(const PresolveRoundModel &pm, PresolveRoundEntry *cand, int nc, double *x, double *R, double *obj,
           int *state, bool listForm) {
  const BbLpData *lp = pm.lp;
  // The order of the candidates matters: each one uses up row residual that the later ones then
  // lack, and no column is revisited.
  for (int c = 0; c < nc; ++c) {
    const int j = cand[c].index;
    const bool c3 = lp->colClass[j] == 3;
    const int idx = rnd_int_index(pm.ip, j);
    double t;
    // The target starts at the far bound on the objective's side, upper for class 3 and lower for
    // the others; the row loop below can only pull it back.
    if (c3) t = pm.ub[j] >= kInf ? kInf : idx >= 0 ? pm.ip->intUpper[idx] : pm.ub[j];
    else t = pm.lb[j] <= -kInf ? -kInf : idx >= 0 ? pm.ip->intLower[idx] : pm.lb[j];
    for (const BbEntry &e : lp->colMatrix[j]) {
      const int i = e.index, s = lp->rowSense[i];
      const double a = e.value;
      if ((R[i] - (t - x[j]) * a) * s < -pm.feas_tol) {
        // R[i] + x[j] * a is the residual without column j, so ti is the value at which the row
        // becomes tight. With R = 4, x = 1 and a = 2, ti = (4 + 2) / 2 = 3. The min or max keeps
        // the tightest limit over the rows.
        const double ti = (R[i] + x[j] * a) / a;
        t = c3 ? std::min(t, ti) : std::max(t, ti);
      }
    }
    // No row limits the move toward an infinite bound: with a cost that gains from it
    // the model is unbounded in that direction; without one the column stays.
    const bool infinite = std::fabs(t) >= kInf || (idx >= 0 && int_inf(idx, pm, c3) &&
                                                   (c3 ? t >= pm.ip->intUpper[idx] : t <= pm.ip->intLower[idx]));
    if (infinite) {
      // The absolute value is enough: row_preferred has already settled or rejected the columns
      // whose cost opposes this move, so a nonzero cost here gains from it.
      if (std::fabs(pm.cost[j]) > pm.zero_tol) return -2;
      continue;
    }
    if (idx < 0) t = std::min(std::max(t, pm.lb[j]), pm.ub[j]);
    else t = round_target(pm, idx, c3, t);
    if (t != x[j]) move_to(pm, x, R, obj, j, t);
  }
  (void)state;
  (void)listForm;
  return 1;
}

// Used when sorting is not an option: candidates jump to their objective bound with no row check,
// violated rows are then repaired one by one, and columns that the repair pushed back are finally
// tried again. Returns 0 as soon as a row cannot be repaired.
int bulk(const PresolveRoundModel &pm, PresolveRoundEntry *cand, int nc, double *x, double *R, double *obj,
         int *state, PresolveRoundEntry *rowList) {
  const BbLpData *lp = pm.lp;
  const int m = pm.m;
  // Candidates whose objective bound is infinite stay where the earlier steps put them.
  for (int c = 0; c < nc; ++c) {
    const int j = cand[c].index, cls = lp->colClass[j];
    if (cls == 4 && pm.lb[j] > -kInf) move_to(pm, x, R, obj, j, pm.lb[j]);
    else if (cls == 3 && pm.ub[j] < kInf) move_to(pm, x, R, obj, j, pm.ub[j]);
  }
  // From here a state of zero or more counts the violated rows a column lies in. Negative states
  // mark columns settled earlier and are left alone, which keeps them out of the counts and of the
  // final improvement.
  for (int j = 0; j < pm.n; ++j)
    if (state[j] > 0) state[j] = 0;
  int nv = 0;
  for (int i = 0; i < m; ++i) {
    if (!row_violated(pm, R, i)) continue;
    rowList[nv++] = PresolveRoundEntry{i, static_cast<int>(lp->rowMatrix[i].size()), std::fabs(R[i])};
    for (const BbEntry &e : lp->rowMatrix[i])
      if (e.index >= 0 && e.value != 0.0 && state[e.index] >= 0) state[e.index] += 1;
  }
  if (nv == 0) return 0;
  std::sort(rowList, rowList + nv, rnd_cmp_negcount_value);
  const double ft = pm.feas_tol;
  for (int v = 0; v < nv; ++v) {
    const int i = rowList[v].index;
    // Equality rows are not repaired. One that was violated after the bulk move passes only if
    // repairs of earlier rows happened to bring it back within tolerance.
    if (lp->rowSense[i] == BB_SENSE_E) {
      if (row_violated(pm, R, i)) return 0;
      continue;
    }
    int moves = 0;
    while (row_violated(pm, R, i)) {
      // A row gets at most 101 moves; if it is still violated after them the start gives up.
      if (moves == 101) return 0;
      int best = -1;
      double bestT = 0.0, bestD = 0.0;
      for (const BbEntry &e : lp->rowMatrix[i]) {
        const int k = e.index;
        const double a = e.value;
        if (k < 0 || a == 0.0) continue;
        const int cls = lp->colClass[k], idx = rnd_int_index(pm.ip, k);
        double t;
        if (cls == 4 && x[k] < pm.ub[k] - ft) {
          // The move goes against the bulk step, just far enough to make the row tight: the target
          // is x + R / a, held between the current value and the bound. With x = 0, R = -3 and a =
          // -2 it is 1.5, and an integer column goes on to 2, since stopping at 1 would leave the
          // row violated.
          t = std::min(std::max((a * x[k] + R[i]) / a, x[k]), pm.ub[k]);
          if (idx >= 0) t = std::ceil(t);
          if (!(std::fabs(t - x[k]) > ft)) continue;
        } else if (cls == 3 && x[k] > pm.lb[k] + ft) {
          // Mirror case for class 3: the column comes down, and an integer target is floored so
          // that rounding adds to the repair and does not undo part of it.
          t = std::max(std::min((a * x[k] + R[i]) / a, x[k]), pm.lb[k]);
          if (idx >= 0) t = std::floor(t);
        } else {
          continue;
        }
        // Change of the minimised objective. The smallest change wins; when two lie within
        // feas_tol, the column found in more violated rows is taken, as its move may help those
        // rows too.
        const double d = pm.sigma * pm.cost[k] * (t - x[k]);
        if (best < 0 || d + ft < bestD || (std::fabs(d - bestD) <= ft && state[k] > state[best])) {
          best = k;
          bestT = t;
          bestD = d;
        }
      }
      if (best < 0) return 0;
      move_to(pm, x, R, obj, best, bestT);
      ++moves;
    }
    // This row is done, so its members' counts drop and the tie-break for later rows sees just the
    // rows still open.
    for (const BbEntry &e : lp->rowMatrix[i])
      if (e.index >= 0 && e.value != 0.0 && state[e.index] >= 0) state[e.index] -= 1;
  }
  // Final improvement: all-or-nothing moves of candidates back toward the objective.
  int ni = 0;
  for (int k = 0; k < pm.n; ++k) {
    if (state[k] != 0) continue;
    const int cls = lp->colClass[k];
    double target;
    // Only columns sitting exactly on the bound the rows prefer, with a cost that gains at the
    // opposite bound, are worth another try.
    if (cls == 4 && x[k] == pm.ub[k] && pm.sigma * pm.cost[k] > pm.zero_tol) target = pm.lb[k];
    else if (cls == 3 && x[k] == pm.lb[k] && pm.sigma * pm.cost[k] < -pm.zero_tol) target = pm.ub[k];
    else continue;
    if (std::fabs(target) >= kInf || !rnd_pre_move_ok(lp, x, R, target, k, -1, ft, 0)) continue;
    rowList[ni++] = PresolveRoundEntry{k, nnz(lp, k), -std::fabs(pm.cost[k])};
  }
  std::sort(rowList, rowList + ni, rnd_cmp_value_count);
  for (int c = 0; c < ni; ++c) {
    const int k = rowList[c].index, idx = rnd_int_index(pm.ip, k);
    const bool c3 = lp->colClass[k] == 3;
    double t = c3 ? pm.ub[k] : pm.lb[k];
    // Tested a second time because moves made earlier in this loop have changed the residuals
    // since the column was listed.
    if (!rnd_pre_move_ok(lp, x, R, t, k, -1, ft, 0)) continue;
    if (idx >= 0) t = round_target(pm, idx, c3, t);
    if (t != x[k]) move_to(pm, x, R, obj, k, t);
  }
  return 1;
}

// Steps 4 and 5, then 6 or 7.
int order_and_move(const PresolveRoundModel &pm, PresolveRoundEntry *cand, int nc, double *x, double *R,
                   double *obj, int *state, int *buckets, int *sortOut, bool listForm) {
  // Counts costs that are whole numbers within zero_tol. The counting sort uses rounded costs as
  // keys, so it gives a proper order only if all of them are.
  int integral = 0;
  for (int c = 0; c < nc; ++c) {
    const double a = std::fabs(pm.cost[cand[c].index]);
    integral += std::fabs(std::trunc(a + 0.5) - a) < pm.zero_tol;
  }
  const bool allInt = integral == nc;
  // Below 10000 candidates a comparison sort is used whatever the costs. At exactly 10000, whole
  // costs still get that sort while others go to bulk; above it, whole costs get the counting
  // sort.
  if (nc < kSortLimit || (nc == kSortLimit && allInt)) {
    if (nc >= 2) std::sort(cand, cand + nc, rnd_cmp_value_count);
  } else if (allInt) {
    (void)rnd_count_sort(pm, nc, cand, buckets, sortOut);
  } else {
    // The row list of the repair reuses the candidates' room behind them.
    std::vector<PresolveRoundEntry> rows(static_cast<size_t>(std::max(pm.m, pm.n)) + 1);
    // bulk fills this list twice, first with up to m violated rows and then with up to n columns,
    // hence the size by the larger of the two.
    return bulk(pm, cand, nc, x, R, obj, state, rows.data());
  }
  return greedy(pm, cand, nc, x, R, obj, state, listForm);
}

// The value is the change in minimised cost per unit moved toward the objective bound, so negative
// means a gain. With sigma 1 and cost 5, a class-3 column, which would move up, gets 5 and a
// class-4 column, which would move down, gets -5.
PresolveRoundEntry entry_of(const PresolveRoundModel &pm, int j, bool c3) {
  const int len = nnz(pm.lp, j);
  return c3 ? PresolveRoundEntry{j, -len, pm.sigma * pm.cost[j]} : PresolveRoundEntry{j, len, -pm.sigma * pm.cost[j]};
}

// Step 2 for one column of effective class c3 (3) or not (4): -2 unbounded, 1 candidate
// with a finite bound, 2 candidate without one (listed), 0 settled.
int row_preferred(const PresolveRoundModel &pm, int j, bool c3, double *x, double *R, double *obj, int *state,
                  int *colList, int *nList) {
  // Class 3 is placed at its lower bound and the others at their upper one. As a state, -2 means
  // the cost agrees with that bound and the column is settled; as a return value, -2 means
  // unbounded.
  const int idx = rnd_int_index(pm.ip, j);
  const double sc = pm.sigma * pm.cost[j];
  if (c3) {
    if (pm.lb[j] > -kInf) {
      place(pm, x, R, obj, j, idx >= 0 ? pm.ip->intLower[idx] : pm.lb[j]);
      state[j] = sc > pm.zero_tol ? -2 : 0;
      return state[j] == 0 ? 1 : 0;
    }
    // The bound that rows and cost both prefer is infinite, so nothing stops the column from
    // improving the objective.
    if (sc > pm.zero_tol) return -2;
  } else {
    if (pm.ub[j] < kInf) {
      place(pm, x, R, obj, j, idx >= 0 ? pm.ip->intUpper[idx] : pm.ub[j]);
      state[j] = sc < -pm.zero_tol ? -2 : 0;
      return state[j] == 0 ? 1 : 0;
    }
    if (sc < -pm.zero_tol) return -2;
  }
  // The zero is provisional and needs no residual update; place_unbounded_side later gives the
  // listed column its real value and counts it then.
  x[j] = 0.0;
  state[j] = 0;
  colList[(*nList)++] = j;
  return 2;
}

void place_unbounded_side(const PresolveRoundModel &pm, const int *colList, int nList, double *x, double *R,
                          double *obj, bool listForm) {
  const BbLpData *lp = pm.lp;
  for (int c = 0; c < nList; ++c) {
    const int j = colList[c];
    const bool c3 = listForm ? lp->colClass[j] == 3 : lp->colClass[j] == 3;
    // Starts from the value nearest zero within the bounds. Column j is not yet in R, so R[i] /
    // e.value is the value that makes row i tight.
    double v = std::min(std::max(0.0, pm.lb[j]), pm.ub[j]);
    for (const BbEntry &e : lp->colMatrix[j]) {
      const int i = e.index, s = lp->rowSense[i];
      if ((R[i] - e.value * v) * s < -pm.feas_tol) v = c3 ? std::min(v, R[i] / e.value) : std::max(v, R[i] / e.value);
    }
    const int idx = rnd_int_index(pm.ip, j);
    // Rounds in the direction the rows prefer: a class-3 limit of -7 / 2 = -3.5 becomes -4, not
    // -3. Each column is placed before the next is looked at, so later ones see its effect on the
    // residuals.
    if (idx >= 0) v = c3 ? std::floor(v) : std::ceil(v);
    place(pm, x, R, obj, j, v);
  }
}

}  // namespace

// Orders entries by rising value in linear time. Indices are bucketed by rounded absolute value,
// then read backwards for the negative values and forwards for the rest: -3, 2, -1, 0 are bucketed
// as 0, -1, 2, -3 and come out as -3, -1, 0, 2.
int rnd_count_sort(const PresolveRoundModel &pm, int count, PresolveRoundEntry *entries, int *buckets, int *out) {
  long long K = 0;
  std::vector<long long> key(static_cast<size_t>(count));
  for (int c = 0; c < count; ++c) {
    key[c] = static_cast<long long>(std::trunc(std::fabs(entries[c].value) + 0.5));
    K = std::max(K, key[c]);
  }
  // Limits the bucket count by the model size. With max(n, m) = 20 and a largest key of 50, keys 0
  // to 19 get their own bucket and larger ones share the last, where they keep their input order.
  // buckets must have room for max(n, m) + 2 numbers.
  const long long Kp = std::min(static_cast<long long>(std::max(pm.n, pm.m)) - 1, K);
  const int nb = static_cast<int>(std::max(Kp, 0LL)) + 2;  // buckets 0..K' and the overflow one
  std::fill(buckets, buckets + nb + 1, 0);
  auto bucket_of = [&](int c) { return key[c] > Kp ? nb - 1 : static_cast<int>(key[c]); };
  // Counts are stored one place to the right, so that after the running sum buckets[b] is the
  // first output position of bucket b; the next loop advances it with each index written.
  for (int c = 0; c < count; ++c) buckets[bucket_of(c) + 1] += 1;
  for (int b = 0; b < nb; ++b) buckets[b + 1] += buckets[b];
  for (int c = 0; c < count; ++c) out[buckets[bucket_of(c)]++] = entries[c].index;
  int w = 0;
  // entries can be overwritten from here on, because out holds the indices and the values are
  // computed again from the costs.
  for (int p = count - 1; p >= 0; --p) {
    const int j = out[p];
    const bool c3 = pm.lp->colClass[j] == 3;
    const double v = c3 ? pm.sigma * pm.cost[j] : -pm.sigma * pm.cost[j];
    if (v < 0) entries[w++] = entry_of(pm, j, c3);
  }
  for (int p = 0; p < count; ++p) {
    const int j = out[p];
    const bool c3 = pm.lp->colClass[j] == 3;
    const double v = c3 ? pm.sigma * pm.cost[j] : -pm.sigma * pm.cost[j];
    if (!(v < 0)) entries[w++] = entry_of(pm, j, c3);
  }
  return 1;
}

// Builds a point from nothing: x, residuals, objective and states are all set here. Returns -2 for
// an unbounded direction, in which case the arrays are left half filled.
int rnd_one_direction_start(const PresolveRoundModel &pm, const PresolveRoundWork &w, double *objective) {
  const int n = pm.n, m = pm.m;
  std::fill(w.col_state, w.col_state + n, 0);
  std::copy(pm.rhs, pm.rhs + m, w.row_resid);
  *objective = pm.lp->objConstant;
  int nList = 0;
  for (int j = 0; j < n; ++j) {
    if (fixed(pm, j)) {
      place(pm, w.x, w.row_resid, objective, j, pm.lb[j]);
      w.col_state[j] = -2;
      continue;
    }
    if (row_preferred(pm, j, pm.lp->colClass[j] == 3, w.x, w.row_resid, objective, w.col_state, w.col_list,
                      &nList) == -2)
      return -2;
  }
  // Has to wait until all other columns are placed, since the value of a listed column is derived
  // from the residuals they leave.
  place_unbounded_side(pm, w.col_list, nList, w.x, w.row_resid, objective, false);
  int nc = 0;
  // Listed columns also have state 0, so they become candidates here, whereas
  // rnd_one_direction_greedy takes only those placed at a finite bound.
  for (int j = 0; j < n; ++j)
    if (w.col_state[j] == 0) w.sort_buf[nc++] = entry_of(pm, j, pm.lp->colClass[j] == 3);
  return order_and_move(pm, w.sort_buf, nc, w.x, w.row_resid, objective, w.col_state, w.buckets, w.sort_out, false);
}

// Continues from a partial point: rowResid and objective must already include the columns outside
// the list and none of those in it. The list is overwritten with the candidates, which is possible
// because nc never passes the read position.
int rnd_one_direction_greedy(const PresolveRoundModel &pm, int count, PresolveRoundEntry *list, double *x,
                             double *rowResid, double *objective, int *colState, int *colList, int *buckets,
                             int *sortOut) {
  // Columns outside the list get -1, so bulk leaves them out of its counts and its final
  // improvement.
  std::fill(colState, colState + pm.n, -1);
  int nList = 0, nc = 0;
  for (int c = 0; c < count; ++c) {
    const int j = list[c].index;
    const bool c3 = pm.lp->colClass[j] == 3;
    const int r = row_preferred(pm, j, c3, x, rowResid, objective, colState, colList, &nList);
    if (r == -2) return -2;
    if (r == 1) list[nc++] = entry_of(pm, j, c3);
  }
  place_unbounded_side(pm, colList, nList, x, rowResid, objective, true);
  const int r = order_and_move(pm, list, nc, x, rowResid, objective, colState, buckets, sortOut, true);
  return r;
}

// ---- Set-row start ------------------------------------------------------------------

namespace {

// Row classes are numbered apart from column classes: the 3 here has nothing to do with a class-3
// column.
bool is_set_row(const BbLpData *lp, int i) { return lp->rowClass[i] == 15 || lp->rowClass[i] == 3; }
// Sign that turns a coefficient into a literal: where orient times a is positive the literal is x,
// otherwise 1 - x.
double orient(const BbLpData *lp, int i) { return lp->rowClass[i] == 15 ? -1.0 : 1.0; }
bool live_row(const BbLpData *lp, int i) {
  return lp->rowSense[i] != BB_SENSE_N && lp->rowClass[i] != BB_ROWCLASS_REMOVED && !(lp->rowFlags[i] & BB_ROW_REMOVED);
}
// Value of column k that makes its literal in row i false.
double false_value(const BbLpData *lp, int i, double a) { return orient(lp, i) * a > 0 ? 0.0 : 1.0; }

// Tells whether k may be made false without emptying another equality row than r. rowCnt holds the
// members already ruled out: with 3 terms and 2 ruled out just one is left, so the answer is -1.
int set_col_check(const BbLpData *lp, int k, int r, const int *rowCnt) {
  for (const BbEntry &e : lp->colMatrix[k]) {
    const int i = e.index;
    if (i == r || e.value == 0.0 || lp->rowSense[i] != BB_SENSE_E) continue;
    if (lp->termCount[i] - rowCnt[i] < 2) return -1;
  }
  return 1;
}

void set_col_count(const BbLpData *lp, int k, int *rowCnt, int step) {
  for (const BbEntry &e : lp->colMatrix[k])
    if (e.value != 0.0) rowCnt[e.index] += step;
}

// Step 4 for a column that a class-11 row determines: -1 ends the start, 1 determined,
// 0 not determined.
int determine(const PresolveRoundModel &pm, int j, const double *R, double *x) {
  const BbLpData *lp = pm.lp;
  int by = -1;
  for (const BbEntry &e : lp->colMatrix[j]) {
    const int i = e.index;
    if (!live_row(lp, i) || lp->rowClass[i] != 11 || e.value == 0.0) continue;
    // t is the value that makes the row tight on its own. A negative sa, as in a G row with a > 0,
    // means the row asks for x >= t; a positive one means x <= t.
    const double a = e.value, t = R[i] / a, sa = lp->rowSense[i] * a;
    const bool bin = rnd_int_index(pm.ip, j) >= 0 && pm.lb[j] == 0.0 && pm.ub[j] == 1.0;
    if (lp->rowSense[i] == BB_SENSE_E) x[j] = t;
    else if (sa < 0) {
      if (std::fabs(t - pm.ub[j]) > pm.zero_tol) x[j] = t;
      else if (t > pm.lb[j] + pm.feas_tol) {
        if (!bin) return -1;
        x[j] = 1.0;
      } else continue;
    } else {
      if (std::fabs(t - pm.lb[j]) > pm.zero_tol) x[j] = t;
      else if (t < pm.ub[j] - pm.feas_tol) {
        if (!bin) return -1;
        x[j] = 0.0;
      } else continue;
    }
    by = i;
    break;
  }
  if (by < 0) return 0;
  for (const BbEntry &e : lp->colMatrix[j]) {
    const int i = e.index;
    if (i == by || !live_row(lp, i) || lp->rowClass[i] != 11 || e.value == 0.0) continue;
    const double a = e.value, t = R[i] / a, sa = lp->rowSense[i] * a;
    if (lp->rowSense[i] == BB_SENSE_E) {
      if (std::fabs(t - x[j]) > pm.feas_tol) return -1;
      break;
    }
    if ((sa < 0 && t > pm.ub[j] + pm.feas_tol) || (sa > 0 && t < pm.lb[j] - pm.feas_tol)) return -1;
  }
  return 1;
}

}  // namespace

int rnd_set_row_start(const PresolveRoundModel &pm, const PresolveRoundWork &w, double *objective) {
  const BbLpData *lp = pm.lp;
  const int n = pm.n, m = pm.m;
  // The start handles models made of set rows and class-11 rows only; one live row of another
  // class ends it before anything is written.
  for (int i = 0; i < m; ++i)
    if (live_row(lp, i) && !is_set_row(lp, i) && lp->rowClass[i] != 11) return 0;
  int *state = w.col_state, *cnt = w.row_cnt;
  double *x = w.x, *R = w.row_resid;
  std::fill(state, state + n, 0);
  std::fill(cnt, cnt + m, 0);
  std::copy(pm.rhs, pm.rhs + m, R);
  for (int j = 0; j < n; ++j)
    if (fixed(pm, j)) {
      state[j] = -1;
      x[j] = pm.lb[j];
      for (const BbEntry &e : lp->colMatrix[j]) R[e.index] -= e.value * x[j];
    }
  int nc = 0, n2 = 0;
  for (int j = 0; j < n; ++j) {
    if (state[j] == -1) continue;
    const int d = determine(pm, j, R, x);
    if (d < 0) return 0;
    if (d > 0) {
      state[j] = -1;
      continue;
    }
    // Counts how often the column appears as x and as 1 - x in set rows, and in how many equality
    // ones. An equality row of 5 terms and an inequality row of 3 give weight 5 + 2 = 7.
    int pos = 0, neg = 0, eq = 0, weight = 0;
    for (const BbEntry &e : lp->colMatrix[j]) {
      const int i = e.index;
      if (!live_row(lp, i) || !is_set_row(lp, i) || e.value == 0.0) continue;
      (orient(lp, i) * e.value > 0 ? pos : neg) += 1;
      eq += lp->rowSense[i] == BB_SENSE_E;
      weight += lp->termCount[i] - (lp->rowSense[i] == BB_SENSE_E ? 0 : 1);
    }
    // A column with one kind of literal can make all its literals false at once, and starts that
    // way. State 1 means no equality set row, 2 exactly one; states 3 and 4 make the start give up
    // below.
    if (pos == 0 || neg == 0) {
      state[j] = eq == 0 ? 1 : eq == 1 ? 2 : 4;
      x[j] = pos == 0 ? pm.ub[j] : pm.lb[j];
    } else {
      state[j] = eq ? 4 : 3;
      x[j] = pm.lb[j];
    }
    n2 += state[j] == 2;
    w.sort_buf[nc++] = PresolveRoundEntry{j, weight, x[j] == 0.0 ? pm.sigma * pm.cost[j] : -pm.sigma * pm.cost[j]};
  }
  if (nc == 0 || n2 < 2) return 0;
  for (int c = 0; c < nc; ++c)
    if (state[w.sort_buf[c].index] != 1 && state[w.sort_buf[c].index] != 2) return 0;
  PresolveRoundEntry *buf = w.sort_buf;
  // Brings the n2 state-2 columns to the front, so that the sort and the selection loop can work
  // on that prefix alone.
  std::stable_partition(buf, buf + nc, [&](const PresolveRoundEntry &e) { return state[e.index] == 2; });
  std::sort(buf, buf + n2, rnd_cmp_count_value);
  int E = 0;
  for (int i = 0; i < m; ++i) E += live_row(lp, i) && lp->rowSense[i] == BB_SENSE_E && is_set_row(lp, i);
  int served = 0;
  int *undo = w.iwork_tail;
  for (int c = 0; c < n2; ++c) {
    const int j = buf[c].index;
    if (state[j] != 2) continue;
    int r = -1;
    double ar = 0.0;
    for (const BbEntry &e : lp->colMatrix[j])
      if (live_row(lp, e.index) && is_set_row(lp, e.index) && lp->rowSense[e.index] == BB_SENSE_E && e.value != 0.0) {
        r = e.index;
        ar = e.value;
        break;
      }
    if (r < 0) continue;
    // The column has one kind of literal, so this value makes it true in all its set rows; the
    // other members of those rows must then become false.
    const double val = 1.0 - false_value(lp, r, ar);
    int nu = 0;
    bool fail = false;
    for (const BbEntry &e : lp->colMatrix[j]) {
      const int i = e.index;
      if (fail) break;
      if (!live_row(lp, i) || !is_set_row(lp, i) || e.value == 0.0) continue;
      for (const BbEntry &o : lp->rowMatrix[i]) {
        const int k = o.index;
        if (k < 0 || k == j || o.value == 0.0) continue;
        if (state[k] == 1) {
          // The sign keeps the old value, plus for 0 and minus for 1, and the offset of one lets
          // column 0 carry a sign: column 0 at 1 is stored as -1. A column enters at most once, as
          // its state changes at the same time.
          undo[nu++] = x[k] == 0.0 ? k + 1 : -(k + 1);
          x[k] = false_value(lp, i, o.value);
          state[k] = -2;
        } else if (state[k] == 2) {
          // No check is needed in r, where j itself becomes the true member. In another row, k may
          // be the last hope of its own equality row, and then j cannot be chosen.
          if (i != r && set_col_check(lp, k, r, cnt) == -1) {
            fail = true;
            break;
          }
          undo[nu++] = x[k] == 0.0 ? k + 1 : -(k + 1);
          x[k] = false_value(lp, i, o.value);
          set_col_count(lp, k, cnt, 1);
          state[k] = -4;
        }
      }
    }
    if (!fail) {
      x[j] = val;
      state[j] = -3;
      ++served;
      continue;
    }
    // Takes back the tentative choices. The marks -2 and -4 tell whether a column was in state 1
    // or 2, and only the latter had been added to the row counts.
    for (int u = 0; u < nu; ++u) {
      const int k = std::abs(undo[u]) - 1;
      x[k] = undo[u] > 0 ? 0.0 : 1.0;
      if (state[k] == -2) state[k] = 1;
      else if (state[k] == -4) {
        state[k] = 2;
        set_col_count(lp, k, cnt, -1);
      }
    }
    // j is ruled out for good: it stays false and is counted as such, so later checks see one
    // member fewer in its rows.
    x[j] = 1.0 - val;
    state[j] = -3;
    set_col_count(lp, j, cnt, 1);
  }
  std::fill(cnt, cnt + m, 0);
  // Each served column satisfies one equality set row and shuts out the other candidates there, so
  // equal numbers mean that all these rows have been served.
  if (served != E) return 0;
  // Residuals are rebuilt from the right side because the selection changed x without updating
  // them. State-1 columns are skipped, as rnd_one_direction_greedy places and counts them itself.
  std::copy(pm.rhs, pm.rhs + m, R);
  *objective = lp->objConstant;
  for (int j = 0; j < n; ++j) {
    if (state[j] == 1) continue;
    for (const BbEntry &e : lp->colMatrix[j]) R[e.index] -= e.value * x[j];
    *objective += pm.cost[j] * x[j];
  }
  int n1 = 0;
  // The remaining free columns must be gathered before the greedy call, which resets the state
  // array.
  for (int c = 0; c < nc; ++c)
    if (state[buf[c].index] == 1) buf[n1++] = buf[c];
  if (n1 > 0)
    (void)rnd_one_direction_greedy(pm, n1, buf, x, R, objective, state, w.col_list, w.buckets, w.sort_out);
  // Improves the point by swapping the true member of an equality set row for a cheaper one, in at
  // most 11 passes or until a pass changes nothing.
  for (int pass = 0; pass < 11; ++pass) {
    bool changed = false;
    for (int i = 0; i < m; ++i) {
      if (!live_row(lp, i) || lp->rowSense[i] != BB_SENSE_E || !is_set_row(lp, i)) continue;
      int k0 = -1, best = -1;
      double bestCh = 0.0;
      for (const BbEntry &e : lp->rowMatrix[i]) {
        const int k = e.index;
        if (k < 0 || e.value == 0.0 || pm.lb[k] == pm.ub[k]) continue;
        const double lit = orient(lp, i) * e.value > 0 ? x[k] : 1.0 - x[k];
        if (lit == 1.0) k0 = k;
      }
      for (const BbEntry &e : lp->rowMatrix[i]) {
        const int k = e.index;
        if (k < 0 || k == k0 || e.value == 0.0 || pm.lb[k] == pm.ub[k]) continue;
        // The step of a 0/1 flip: +1 from 0 and -1 from 1.
        const double dk = 1.0 - 2.0 * x[k];
        bool ok = true;
        for (const BbEntry &q : lp->colMatrix[k]) {
          const int r = q.index;
          // Row i is skipped because the swap switches one member off and another on, which leaves
          // its activity as it was.
          if (r == i || lp->rowSense[r] == BB_SENSE_N || lp->rowClass[r] == BB_ROWCLASS_REMOVED) continue;
          const double rp = R[r] - q.value * dk;
          const int s = lp->rowSense[r];
          // An L row forbids a negative residual, a G row a positive one, and an E row fails both
          // tests' exceptions and so is held on both sides.
          if ((s != BB_SENSE_G && rp < -pm.feas_tol) || (s != BB_SENSE_L && rp > pm.feas_tol)) {
            ok = false;
            break;
          }
        }
        if (!ok) continue;
        const double ch = pm.sigma * pm.cost[k] * dk;
        if (best < 0 || ch < bestCh) {
          best = k;
          bestCh = ch;
        }
      }
      if (best < 0 || k0 < 0) continue;
      const double d0 = 1.0 - 2.0 * x[k0];
      // Both flips are weighed together: switching off a member of cost 5 and switching on one of
      // cost 3 gives -5 + 3 = -2. Requiring more than zero_tol keeps equal-cost members from being
      // swapped back and forth.
      if (pm.sigma * pm.cost[k0] * d0 + bestCh < -pm.zero_tol) {
        move_to(pm, x, R, objective, k0, x[k0] + d0);
        move_to(pm, x, R, objective, best, x[best] + (1.0 - 2.0 * x[best]));
        changed = true;
      }
    }
    if (!changed) break;
  }
  return 1;
}
