// Repair passes of the first presolve rounding search: rows still violated after the
// construction are repaired by moves that cannot break another row (one-direction
// columns, swaps of set-row members, balancing columns of equality rows).  A row left
// violated fails the search; nothing is backtracked.
#include <algorithm>
#include <cmath>

#include "mip/heur/presolve_round/presolve_round.h"

namespace {

bool violated(const RoundSearchState &s, int i) {
  return !rnd_pre_row_ok(s.lp->rowSense[i], s.resid[i], s.tol_feas);
}

bool flagged(const BbLpData *lp, int i) { return (lp->rowFlags[i] & PRND_ROW_BOUND_OK) != 0; }

// Collects the repair entries of row i into the entry buffer: one-direction columns
// (class 4 raised, class 3 lowered) that still have room.  The index of an entry is the
// position of the column in the row.
int collect_repair_entries(const RoundSearchState &s, int i, bool skipFixed) {
  const BbLpData *lp = s.lp;
  const std::vector<BbEntry> &row = lp->rowMatrix[i];
  const double sg = lp->rowSense[i];
  int cnt = 0;
  // The buffer holds n records; a row lists each column once.
  for (size_t p = 0; p < row.size() && cnt < s.n; ++p) {
    const int k = row[p].index;
    const double a = row[p].value;
    if (a == 0.0) continue;
    if (skipFixed && s.work_lb[k] == s.work_ub[k]) continue;
    const int cls = lp->colClass[k];
    const bool raise = cls == 4 && s.x[k] < s.work_ub[k] - s.tol_feas;
    const bool lower = cls == 3 && s.x[k] > s.work_lb[k] + s.tol_feas;
    if (!raise && !lower) continue;
    s.entries[cnt++] = PresolveRoundEntry{static_cast<int>(p), s.row_count[k], std::fabs(s.cost[k] / (sg * a))};
  }
  return cnt;
}

// The value a repair move takes column k to when the row wants t: raised towards t
// (integers rounded up) or lowered (integers rounded down), within the working bounds.
// False when the move would not go the wanted way.
bool repair_value(const RoundSearchState &s, int k, double t, bool raise, double tol, double *out) {
  const bool isInt = rnd_int_index(s.ip, k) >= 0;
  double v;
  if (raise) {
    v = std::min(s.work_ub[k], t);
    if (!(v > s.x[k] + tol)) return false;
    if (isInt) {
      const double f = std::floor(v + tol);
      v = std::min(v - tol > f ? f + 1.0 : f, s.work_ub[k]);
    }
    if (!(v > s.x[k] + tol)) return false;
  } else {
    v = std::max(s.work_lb[k], t);
    if (!(v < s.x[k] + tol)) return false;
    if (isInt) v = std::max(std::floor(v + tol), s.work_lb[k]);
    if (!(v < s.x[k] + tol)) return false;
  }
  *out = v;
  return true;
}

// Applies the sorted repair entries of row i, all of them, also once the row holds.
void apply_repair_entries(RoundSearchState &s, int i, int cnt) {
  const BbLpData *lp = s.lp;
  const double tol = s.tol_feas;
  std::sort(s.entries, s.entries + cnt, rnd_cmp_value_count);
  for (int e = 0; e < cnt; ++e) {
    const BbEntry &en = lp->rowMatrix[i][s.entries[e].index];
    const int k = en.index;
    const double a = en.value;
    const double t = (s.resid[i] + a * s.x[k]) / a;
    double v;
    // A lowered value equal to x_k still counts as a move of this row's repair column.
    if (!repair_value(s, k, t, lp->colClass[k] == 4, tol, &v)) continue;
    s.row_mark[i] = k + 1;
    ++s.repair_moves;
    rnd_pre_set_value(lp, s.x, s.resid, v, k);
  }
}

// Moves of the columns that are one-direction except in one row of class 12 (class 15
// raised, class 14 lowered).
void one_row_exception_moves(RoundSearchState &s, int i) {
  const BbLpData *lp = s.lp;
  const double tol = s.tol_feas;
  for (const BbEntry &en : lp->rowMatrix[i]) {
    const int k = en.index;
    const double a = en.value;
    if (a == 0.0) continue;
    const int cls = lp->colClass[k];
    if (cls != 14 && cls != 15) continue;
    const double t = (a * s.x[k] + s.resid[i]) / a;
    double v;
    if (!repair_value(s, k, t, cls == 15, tol, &v)) continue;
    rnd_pre_set_value(lp, s.x, s.resid, v, k);
  }
}

// Pass 1 on one violated inequality row; false when the row stays violated.
bool pass1_row(RoundSearchState &s, int i) {
  const BbLpData *lp = s.lp;
  const std::vector<BbEntry> &row = lp->rowMatrix[i];
  const double sg = lp->rowSense[i];
  const double tol = s.tol_feas;
  const int cnt = collect_repair_entries(s, i, false);
  int swapA = -1, swapB = -1;
  double bestA = -1.0, bestB = -1.0, coefB = 0.0;
  for (const BbEntry &en : row) {
    const int k = en.index;
    const double a = en.value;
    if (a == 0.0) continue;
    const int cls = lp->colClass[k];
    if ((cls == 4 && s.x[k] < s.work_ub[k] - tol) || (cls == 3 && s.x[k] > s.work_lb[k] + tol)) continue;
    const double ap = sg * a;
    const int others = static_cast<int>(lp->colMatrix[k].size()) - s.flagged_rows[k] - 1;
    const bool cand = (s.x[k] == 1.0 && ap > 0.0 && others == s.up_locks[k]) ||
                      (s.x[k] == 0.0 && ap < 0.0 && others == s.down_locks[k]);
    if (!cand) continue;
    if (s.chosen[k] > 0) {
      if (std::fabs(ap) > bestA) bestA = std::fabs(ap), swapA = k;
    } else if (s.chosen[k] == 0 && s.col_mark[k] > 0) {
      if (std::fabs(ap) > bestB) bestB = std::fabs(ap), swapB = k, coefB = a;
    }
  }
  const double r0 = s.resid[i];
  if (swapB >= 0 && violated(s, i) && std::fabs(coefB) >= std::fabs(r0)) (void)rnd_pre_set_swap(s, swapB, tol);
  if (swapA >= 0 && violated(s, i)) (void)rnd_pre_set_swap(s, swapA, tol);
  if (violated(s, i) && cnt > 0) apply_repair_entries(s, i, cnt);
  if (violated(s, i) && !row.empty()) one_row_exception_moves(s, i);
  return !violated(s, i);
}

// Pass 2 on a violated equality row: balancing columns (column flag 2) take up the
// residual as far as their other rows allow.
bool pass2_equality(RoundSearchState &s, int i) {
  const BbLpData *lp = s.lp;
  const double tol = s.tol_feas;
  for (const BbEntry &en : lp->rowMatrix[i]) {
    if (std::fabs(s.resid[i]) <= tol) break;
    const int k = en.index;
    const double a = en.value;
    if (a == 0.0 || s.work_lb[k] == s.work_ub[k]) continue;
    if (static_cast<size_t>(k) >= lp->colFlags.size() || !(lp->colFlags[k] & 2u)) continue;
    const double v = std::max(s.work_lb[k], std::min(s.work_ub[k], (a * s.x[k] + s.resid[i]) / a));
    if (v != s.x[k] && rnd_pre_move_ok(lp, s.x, s.resid, v, k, i, tol, 0))
      rnd_pre_set_value(lp, s.x, s.resid, v, k);
  }
  return std::fabs(s.resid[i]) <= tol;
}

}  // namespace

int rnd_pre_set_swap(RoundSearchState &s, int k, double tol) {
  const BbLpData *lp = s.lp;
  const double d = s.x[k] == 1.0 ? -1.0 : 1.0;
  int S = -1;
  double aS = 0.0;
  for (const BbEntry &e : lp->colMatrix[k]) {
    const int r = e.index;
    const int sense = lp->rowSense[r];
    if (sense == BB_SENSE_N) continue;
    const double g = sense >= 0 ? 1.0 : -1.0;
    if (!(g * e.value * d > 0.0 || sense == BB_SENSE_E)) continue;
    if (rnd_pre_is_set_row(lp, r)) {
      if (S >= 0) return 0;
      S = r;
      aS = e.value;
    } else if (!flagged(lp, r)) {
      return 0;
    }
  }
  // Without a set row among the disturbed rows there is no role to hand over.
  if (S < 0) return 0;
  const double sig = rnd_pre_set_sign(lp, S);
  if (std::fabs(s.resid[S]) > 0.5) {
    rnd_pre_flip(s, k);
    s.chosen[k] = s.chosen[k] <= 0 ? 1 : 0;
    return 1;
  }
  const double target = ((sig * aS > 0.0 && s.x[k] == 0.0) || (sig * aS < 0.0 && s.x[k] == 1.0)) ? 1.0 : 0.0;
  rnd_pre_flip(s, k);
  int partner = -1;
  double bestGain = 0.0;
  for (const BbEntry &e : lp->rowMatrix[S]) {
    const int p = e.index;
    if (p == k || s.work_lb[p] == s.work_ub[p]) continue;
    const double lit = sig * e.value < 0.0 ? 1.0 - s.x[p] : s.x[p];
    if (lit != target) continue;
    bool ok = true;
    const double dp = 1.0 - 2.0 * s.x[p];
    for (const BbEntry &f : lp->colMatrix[p]) {
      const int r = f.index;
      if (r == S || !rnd_pre_tracked_row(lp, r)) continue;
      const double rr = s.resid[r] - f.value * dp;
      const unsigned side = rnd_pre_side_flags(lp, r);
      if ((side & PRND_SIDE_LE) && !(rr < -tol)) continue;
      if ((side & PRND_SIDE_GE) && !(rr > tol)) continue;
      if (!rnd_pre_row_ok(lp->rowSense[r], rr, tol)) {
        ok = false;
        break;
      }
    }
    if (!ok) continue;
    const double cp = s.cost[p] * s.sigma;
    const double gain = s.x[p] == 1.0 ? cp : -cp;
    if (partner < 0 || gain > bestGain) partner = p, bestGain = gain;
    if (target == 1.0) break;
  }
  if (partner < 0) {
    rnd_pre_flip(s, k);
    return 0;
  }
  s.chosen[k] = s.chosen[k] <= 0 ? 1 : 0;
  rnd_pre_flip(s, partner);
  s.chosen[partner] = s.chosen[partner] == 0 ? 1 : 0;
  return 1;
}

int rnd_pre_repair_passes(RoundSearchState &s) {
  const BbLpData *lp = s.lp;
  std::fill(s.row_mark, s.row_mark + s.m, 0);
  for (int i = 0; i < s.m; ++i) {
    const int sense = lp->rowSense[i];
    if (sense == BB_SENSE_N || flagged(lp, i) || !violated(s, i)) continue;
    if (rnd_pre_side_flags(lp, i) & (PRND_SIDE_LE | PRND_SIDE_GE)) continue;
    if (sense == BB_SENSE_E) return 0;
    if (!pass1_row(s, i)) return 0;
  }
  for (int i = 0; i < s.m; ++i) {
    const int sense = lp->rowSense[i];
    if (sense == BB_SENSE_N || !violated(s, i)) continue;
    if (sense == BB_SENSE_E) {
      if (!pass2_equality(s, i)) return 0;
      continue;
    }
    const int cnt = collect_repair_entries(s, i, true);
    if (cnt > 0) apply_repair_entries(s, i, cnt);
    if (violated(s, i)) return 0;
  }
  return 1;
}
