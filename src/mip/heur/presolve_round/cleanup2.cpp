// Clean-up and objective improvement of the second presolve rounding search: equality
// rows closed through columns that absorb them, the rows the construction left aside
// repaired with one-direction columns, then columns moved toward the value their cost
// prefers as far as every row allows, and the columns of the rows they loosened after
// them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/heur/presolve_round/presolve_round.h"

namespace {

constexpr double kFar = 1e12;
constexpr int kMaxCandidates = 100;
constexpr size_t kShortRow = 50;

bool improvable(short cls) {
  switch (cls) {
    case 3: case 4: case 6: case 12: case 13: case 14: case 15: case 17: case 18: case 19: case 20: case 21:
    case 22:
      return true;
    default:
      return false;
  }
}

class Finish {
 public:
  explicit Finish(const RoundSearch2State &st) : s_(st), lp_(st.lp) {}

  int run() {
    close_equalities();
    int result = repair_rows();
    if (result == 0 || !s_.work) return result;
    improve();
    return 1;
  }

 private:
  const RoundSearch2State &s_;
  const BbLpData *lp_;
  int listed_ = 0;

  bool is_int(int c) const { return rnd_int_index(s_.ip, c) >= 0; }
  void set(int c, double v) { rnd_pre_set_value(lp_, s_.x, s_.R, v, c); }
  bool holds(int i) const { return rnd_pre_row_ok(lp_->rowSense[i], s_.R[i], s_.tol); }

  // Step 1: every equality row off by more than tol, through its columns flagged as
  // absorbing (one equality row, every other row pushing the same way).
  void close_equalities() {
    const double tol = s_.tol;
    for (int i = 0; i < s_.m; ++i) {
      if (lp_->rowSense[i] != BB_SENSE_E || std::fabs(s_.R[i]) <= tol) continue;
      for (const BbEntry &e : lp_->rowMatrix[i]) {
        const int c = e.index;
        const double a = e.value;
        if (s_.lb[c] == s_.ub[c] || a == 0.0) continue;
        if (c >= static_cast<int>(lp_->colFlags.size()) || !(lp_->colFlags[c] & 2u)) continue;
        const double v = std::max(s_.lb[c], std::min(s_.ub[c], (a * s_.x[c] + s_.R[i]) / a));
        if (v == s_.x[c]) continue;
        if (!rnd_pre_move_ok(lp_, s_.x, s_.R, v, c, i, tol, 0)) continue;
        set(c, v);
        if (std::fabs(s_.R[i]) <= tol) break;
      }
    }
  }

  // Raise (class 4 like) or lower (class 3 like) column c toward the value that
  // zeroes the residual of row i, integer columns rounded toward the move.
  void raise(int c, double target) {
    double v = std::min(s_.ub[c], target);
    if (!(v > s_.x[c] + s_.tol)) return;
    if (is_int(c)) {
      double r = std::floor(v + s_.tol);
      if (r < v - s_.tol) r += 1.0;
      v = std::min(r, s_.ub[c]);
    }
    if (v > s_.x[c] + s_.tol) set(c, v);
  }
  void lower(int c, double target) {
    double v = std::max(s_.lb[c], target);
    if (!(v < s_.x[c] + s_.tol)) return;
    if (is_int(c)) v = std::max(std::floor(v + s_.tol), s_.lb[c]);
    if (v < s_.x[c] + s_.tol) set(c, v);
  }

  // Step 2: every row under the plain test; 0 when some row stays violated.
  int repair_rows() {
    const double tol = s_.tol;
    int result = 1;
    PresolveRoundEntry cand[kMaxCandidates];
    for (int i = 0; i < s_.m; ++i) {
      const int sense = lp_->rowSense[i];
      if (sense == BB_SENSE_N) continue;
      if (sense == BB_SENSE_E) {
        if (std::fabs(s_.R[i]) > tol) result = 0;
        continue;
      }
      if (!(sense * s_.R[i] < -tol)) continue;
      const std::vector<BbEntry> &row = lp_->rowMatrix[i];
      int nc = 0;
      for (size_t k = 0; k < row.size() && nc < kMaxCandidates; ++k) {
        const int c = row[k].index;
        const double a = row[k].value;
        const short cls = lp_->colClass[c];
        if (s_.col_mark[c] < 0 || a == 0.0) continue;
        if (!((cls == 4 && s_.x[c] < s_.ub[c] - tol) || (cls == 3 && s_.x[c] > s_.lb[c] + tol))) continue;
        cand[nc].index = static_cast<int>(k);
        cand[nc].count = static_cast<int>(lp_->colMatrix[c].size());
        cand[nc].value = std::fabs(s_.cost[c] / (sense * a));
        ++nc;
      }
      if (nc > 1) std::sort(cand, cand + nc, rnd_cmp_value_count);
      for (int k = 0; k < nc; ++k) {
        const BbEntry &e = row[cand[k].index];
        const int c = e.index;
        const double target = s_.x[c] + s_.R[i] / e.value;
        if (lp_->colClass[c] == 4) raise(c, target);
        else lower(c, target);
      }
      if (!holds(i)) {
        for (const BbEntry &e : row) {
          const int c = e.index;
          const short cls = lp_->colClass[c];
          if (s_.col_mark[c] < 0 || e.value == 0.0 || (cls != 15 && cls != 14)) continue;
          const double target = (e.value * s_.x[c] + s_.R[i]) / e.value;
          if (cls == 15) raise(c, target);
          else lower(c, target);
        }
      }
      if (!holds(i)) result = 0;
    }
    return result;
  }

  // Steps 3 and 4, one attempt: column j moved to the end of its feasible range that
  // its cost prefers, when that improves.
  void attempt(int j) {
    const double tol = s_.tol;
    const double d = s_.sigma * s_.cost[j], xj = s_.x[j];
    if (!((d < -s_.ztol && s_.ub[j] > xj + tol) || (d > s_.ztol && xj - tol > s_.lb[j]))) return;
    double lo, hi;
    if (!rnd_pre_feasible_range(lp_, s_.ip, s_.lb, s_.ub, s_.x, s_.R, j, &lo, &hi, tol, 1, -1)) return;
    double v = d < 0 ? std::min(hi, kFar) : std::max(lo, -kFar);
    if (is_int(j)) {
      const double hiI = std::floor(hi + tol);
      double loI = std::floor(lo + tol);
      if (loI < lo - tol) loI += 1.0;
      if (loI > hiI) return;
      v = rnd_search2_round(v, loI, hiI, tol);
      lo = loI;
      hi = hiI;
    }
    if (!(lo - tol <= v && v <= hi + tol)) return;
    if (!((d > 0 && v < xj - tol) || (d < 0 && v > xj + tol))) return;
    s_.col_mark[j] = 1;
    set(j, v);
    s_.work->move_list[listed_++] = j;
  }

  void improve() {
    for (int j = 0; j < s_.n; ++j)
      if (s_.col_mark[j] == 1) s_.col_mark[j] = 0;
    listed_ = 0;
    for (int j = 0; j < s_.n; ++j)
      if (s_.col_mark[j] == 0 && s_.lb[j] != s_.ub[j] && improvable(lp_->colClass[j])) attempt(j);
    for (int k = 0; k < listed_; ++k) {
      const int j = s_.work->move_list[k];
      const double d = s_.sigma * s_.cost[j];
      for (const BbEntry &e : lp_->colMatrix[j]) {
        const int i = e.index, sense = lp_->rowSense[i];
        if (sense != BB_SENSE_L && sense != BB_SENSE_G) continue;
        if (lp_->rowMatrix[i].size() > kShortRow) continue;
        if (!((sense * e.value > 0 && d > 0) || (sense * e.value < 0 && d <= 0))) continue;
        for (const BbEntry &f : lp_->rowMatrix[i]) {
          const int c = f.index;
          if (s_.col_mark[c] == 0 && improvable(lp_->colClass[c])) attempt(c);
        }
      }
    }
  }
};

}  // namespace

int rnd_search2_finish(const RoundSearch2State &st) { return Finish(st).run(); }
