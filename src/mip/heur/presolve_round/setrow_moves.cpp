// Set-row moves of the first presolve rounding search: once every row holds, the
// objective is lowered by local moves inside set rows (rows of 0/1 literals of which
// at most one is on).  Every move is checked on the rows of the columns it flips and
// undone when a check fails, so the point stays feasible and the objective only falls.
#include <algorithm>
#include <cmath>

#include "mip/heur/presolve_round/presolve_round.h"

namespace {

double cmin(const RoundSearchState &s, int k) { return s.cost[k] * s.sigma; }

// Change in minimisation-form cost of flipping k.
double flip_delta(const RoundSearchState &s, int k) { return s.x[k] == 0.0 ? cmin(s, k) : -cmin(s, k); }

bool fixed_col(const RoundSearchState &s, int k) { return s.work_lb[k] == s.work_ub[k]; }

bool zero_one(const RoundSearchState &s, int k) { return s.work_lb[k] == 0.0 && s.work_ub[k] == 1.0; }

// Switching the member on lowers the objective by more than tol_zero.
bool cheaper_on(const RoundSearchState &s, double sig, double a, int k) {
  const double c = cmin(s, k);
  return (sig * a > 0.0 && c < -s.tol_zero) || (sig * a < 0.0 && c > s.tol_zero);
}

bool is_on(const RoundSearchState &s, double sig, double a, int k) {
  return (sig * a < 0.0 ? 1.0 - s.x[k] : s.x[k]) == 1.0;
}

// Every counted row of k holds at the current point.
bool row_check(const RoundSearchState &s, int k) {
  return rnd_pre_move_ok(s.lp, s.x, s.resid, s.x[k], k, -1, s.tol_feas, 0) != 0;
}

bool flip_ok(const RoundSearchState &s, int k, int skip) {
  return rnd_pre_move_ok(s.lp, s.x, s.resid, 1.0 - s.x[k], k, skip, s.tol_feas, 0) != 0;
}

bool walked_set_row(const BbLpData *lp, int i) {
  return rnd_pre_is_set_row(lp, i) && lp->rowSense[i] != BB_SENSE_N;
}

// Flips k and p and keeps the pair when both columns' rows hold.
bool try_pair(RoundSearchState &s, int k, int p) {
  rnd_pre_flip(s, k);
  rnd_pre_flip(s, p);
  if (row_check(s, p) && row_check(s, k)) return true;
  rnd_pre_flip(s, p);
  rnd_pre_flip(s, k);
  return false;
}

// A member of the empty set row i that is blocked by one row of class 1 or 2 goes on
// together with a partner in that row whose flip restores it.
bool compensated_switch(RoundSearchState &s, int i, double sig) {
  const BbLpData *lp = s.lp;
  for (const BbEntry &e : lp->rowMatrix[i]) {
    const int k = e.index;
    if (fixed_col(s, k) || !cheaper_on(s, sig, e.value, k)) continue;
    double ark = 0.0;
    const int r = rnd_pre_blocking_row(lp, s.x, s.resid, 1.0 - s.x[k], k, i, s.tol_feas, &ark, nullptr);
    if (r < 0 || (lp->rowClass[r] != 1 && lp->rowClass[r] != 2)) continue;
    const double sr = lp->rowSense[r];
    const double w = sr * ark;
    for (const BbEntry &f : lp->rowMatrix[r]) {
      const int p = f.index;
      // A partner must be a free 0/1 column: a flip of anything else leaves its bounds.
      if (p == k || fixed_col(s, p) || !zero_one(s, p)) continue;
      if (!(sr * (s.resid[r] + (2.0 * s.x[p] - 1.0) * f.value) + (2.0 * s.x[k] - 1.0) * w >= -s.tol_feas)) continue;
      if (!flip_ok(s, p, r)) continue;
      if (!(flip_delta(s, k) + flip_delta(s, p) < -s.tol_zero)) continue;
      if (try_pair(s, k, p)) return true;
    }
  }
  return false;
}

// One walk of the best swap over the tight set rows; true when a move was made.
bool best_swap_walk(RoundSearchState &s) {
  const BbLpData *lp = s.lp;
  bool moved = false;
  for (int i = 0; i < s.m; ++i) {
    if (!walked_set_row(lp, i) || std::fabs(s.resid[i]) > s.tol_zero) continue;
    const double sig = rnd_pre_set_sign(lp, i);
    int q = -1, t = -1;
    double best = 0.0;
    for (const BbEntry &e : lp->rowMatrix[i]) {
      const int k = e.index;
      if (fixed_col(s, k)) continue;
      if (is_on(s, sig, e.value, k)) {
        t = k;
        continue;
      }
      if (!cheaper_on(s, sig, e.value, k) || !flip_ok(s, k, i)) continue;
      const double c = std::fabs(cmin(s, k));
      if (q < 0 || c > best) q = k, best = c;
    }
    if (q < 0) continue;
    if (t < 0) {
      rnd_pre_flip(s, q);
      moved = true;
      continue;
    }
    if (flip_delta(s, q) + flip_delta(s, t) < -s.tol_zero && try_pair(s, t, q)) moved = true;
  }
  return moved;
}

// One walk of the chain swap: the on member moves along every cheaper member.
bool chain_swap_walk(RoundSearchState &s) {
  const BbLpData *lp = s.lp;
  bool moved = false;
  for (int i = 0; i < s.m; ++i) {
    if (!walked_set_row(lp, i) || std::fabs(s.resid[i]) > s.tol_zero) continue;
    const double sig = rnd_pre_set_sign(lp, i);
    int t = -1;
    for (const BbEntry &e : lp->rowMatrix[i])
      if (!fixed_col(s, e.index) && is_on(s, sig, e.value, e.index)) {
        t = e.index;
        break;
      }
    if (t < 0) continue;
    for (const BbEntry &e : lp->rowMatrix[i]) {
      const int k = e.index;
      if (k == t || fixed_col(s, k)) continue;
      if (flip_delta(s, k) + flip_delta(s, t) < -s.tol_zero && try_pair(s, k, t)) {
        moved = true;
        t = k;
      }
    }
  }
  return moved;
}

}  // namespace

void rnd_pre_empty_rows(RoundSearchState &s) {
  const BbLpData *lp = s.lp;
  for (int i = 0; i < s.m; ++i) {
    if (!walked_set_row(lp, i) || !(std::fabs(s.resid[i]) > 0.5)) continue;
    const double sig = rnd_pre_set_sign(lp, i);
    int win = -1;
    double best = 0.0;
    for (const BbEntry &e : lp->rowMatrix[i]) {
      const int k = e.index;
      if (fixed_col(s, k) || !cheaper_on(s, sig, e.value, k) || !flip_ok(s, k, i)) continue;
      const double c = std::fabs(cmin(s, k));
      if (win < 0 || c > best) win = k, best = c;
    }
    if (win >= 0) {
      rnd_pre_flip(s, win);
      continue;
    }
    (void)compensated_switch(s, i, sig);
  }
}

void rnd_pre_best_swap(RoundSearchState &s) {
  while (best_swap_walk(s)) {
  }
}

void rnd_pre_chain_swap(RoundSearchState &s) {
  while (chain_swap_walk(s)) {
  }
}

void rnd_pre_conflict_swap(RoundSearchState &s) {
  const BbLpData *lp = s.lp;
  bool any = false;
  for (int i = 0; i < s.m; ++i) {
    if (!rnd_pre_is_set_row(lp, i) || lp->rowMatrix[i].size() > 100) continue;
    const double sig = rnd_pre_set_sign(lp, i);
    int listed = 0;
    for (const BbEntry &e : lp->rowMatrix[i]) {
      if (!zero_one(s, e.index)) continue;
      for (const BbEntry &f : lp->colMatrix[e.index]) {
        const int r = f.index;
        if (r == i || lp->rowSense[r] == BB_SENSE_N) continue;
        if (s.row_mark[r] == 0) s.row_list[listed++] = r;
        ++s.row_mark[r];
      }
    }
    for (const BbEntry &e : lp->rowMatrix[i]) {
      const int k = e.index;
      if (!zero_one(s, k)) continue;
      for (const BbEntry &f : lp->colMatrix[k]) {
        const int r = f.index;
        if (r == i || lp->rowSense[r] == BB_SENSE_N || s.row_mark[r] <= 1) continue;
        s.chosen[k] = sig * e.value > 0.0 ? i + 1 : -(i + 1);
        any = true;
        break;
      }
    }
    for (int l = 0; l < listed; ++l) s.row_mark[s.row_list[l]] = 0;
  }
  if (!any) return;
  auto on_in_set = [&](int j) {
    return (s.chosen[j] > 0 && s.x[j] == 1.0) || (s.chosen[j] < 0 && s.x[j] == 0.0);
  };
  int cnt = 0;
  for (int t = 0; t < s.ip->nIntCols; ++t) {
    const int j = s.ip->intCols[t];
    if (j < 0 || j >= s.n || fixed_col(s, j) || s.chosen[j] == 0 || !on_in_set(j)) continue;
    const int S = std::abs(s.chosen[j]) - 1;
    bool have = false;
    double D = 0.0;
    for (const BbEntry &e : lp->rowMatrix[S]) {
      const int q = e.index;
      if (q == j || s.chosen[q] == 0) continue;
      const double dq = flip_delta(s, q);
      if (!have || dq < D) D = dq, have = true;
    }
    if (D + flip_delta(s, j) < -s.tol_zero) s.entries[cnt++] = PresolveRoundEntry{j, 0, D + flip_delta(s, j)};
  }
  std::sort(s.entries, s.entries + cnt, rnd_cmp_value_count);
  for (int e = 0; e < cnt; ++e) {
    const int j = s.entries[e].index;
    if (s.chosen[j] == 0 || !on_in_set(j)) continue;
    const int S = std::abs(s.chosen[j]) - 1;
    const double sig = rnd_pre_set_sign(lp, S);
    const double dj = flip_delta(s, j);
    rnd_pre_flip(s, j);
    int partner = -1;
    double best = 0.0;
    for (const BbEntry &f : lp->rowMatrix[S]) {
      const int q = f.index;
      if (q == j || fixed_col(s, q) || s.chosen[q] == 0) continue;
      double d;
      if (sig * f.value > 0.0 && dj + cmin(s, q) < -1e-6)
        d = dj + cmin(s, q);
      else if (sig * f.value < 0.0 && dj - cmin(s, q) < -1e-6)
        d = dj - cmin(s, q);
      else
        continue;
      if (partner >= 0 && !(d < best - s.tol_zero)) continue;
      rnd_pre_flip(s, q);
      if (row_check(s, j) && row_check(s, q)) partner = q, best = d;
      rnd_pre_flip(s, q);
    }
    if (partner >= 0)
      rnd_pre_flip(s, partner);
    else
      rnd_pre_flip(s, j);
  }
}
