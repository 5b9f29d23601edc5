// Second presolve rounding search: every column placed, in index order, inside the
// interval its rows allow given the columns placed before it and at the end the
// objective prefers (integer columns rounded); the rows still violated then go
// through a schedule of repair passes, and the point through the clean-up and the
// objective improvement.  1 when the final point satisfies every row within tol.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/heur/presolve_round/presolve_round.h"

namespace {

constexpr double kFar = 1e12;  // placement targets stay within +-1e12

bool is_int(const BbIpData *ip, int j) { return rnd_int_index(ip, j) >= 0; }

bool one_direction(short cls) { return cls == 3 || cls == 4; }

// Value a column takes when its rows do not decide: its bound nearest zero.
double near_zero(double lb, double ub) { return lb > 0 ? lb : std::min(ub, 0.0); }


class Search {
 public:
  Search(const RoundSearch2State &st, RoundSearch2Work *w) : s_(st), w_(w) {}

  // Steps 1 to 9; 1 when the clean-up may start, 0 when the search fails.
  int build() {
    settle_and_count();
    if (!class11_rows()) return 0;
    zero_point_rows();
    if (any_free()) {
      first_sweep();
      if (any_free()) second_sweep();
    }
    integer_upper_bounds();
    if (any_free()) return 0;
    if (rnd_search2_violated_count(s_.lp, s_.R, s_.tol) == 0) return 1;
    if (w_) designate();
    return schedule();
  }

 private:
  const RoundSearch2State &s_;
  RoundSearch2Work *w_;

  bool any_free() const {
    for (int j = 0; j < s_.n; ++j)
      if (s_.col_mark[j] == 0) return true;
    return false;
  }

  void set(int j, double v) { rnd_pre_set_value(s_.lp, s_.x, s_.R, v, j); }

  // Step 1: fixed columns settled, the others at their bound nearest zero; the lock
  // and untracked-row counts of the free columns.
  void settle_and_count() {
    const BbLpData *lp = s_.lp;
    for (int j = 0; j < s_.n; ++j) {
      s_.x[j] = 0.0;
      if (s_.lb[j] == s_.ub[j]) {
        set(j, s_.lb[j]);
        s_.col_mark[j] = -2;
        continue;
      }
      if (s_.lb[j] > 0) set(j, s_.lb[j]);
      else if (s_.ub[j] < 0) set(j, s_.ub[j]);
      if (!w_) continue;
      for (const BbEntry &e : lp->colMatrix[j]) {
        const int i = e.index, sense = lp->rowSense[i];
        if (!rnd_pre_tracked_row(lp, i)) ++w_->skip_rows[j];
        else if (sense == BB_SENSE_L || sense == BB_SENSE_G) {
          if (sense * e.value > 0) ++w_->up_locks[j];
          else ++w_->down_locks[j];
        }
      }
    }
  }

  // Step 2: a class-11 equality row settles its first free column at rhs / a.
  bool class11_rows() {
    const BbLpData *lp = s_.lp;
    const double tol = s_.tol;
    for (int i = 0; i < s_.m; ++i) {
      if (lp->rowSense[i] != BB_SENSE_E || lp->rowClass[i] != 11) continue;
      const BbEntry *first = nullptr;
      for (const BbEntry &e : lp->rowMatrix[i])
        if (s_.col_mark[e.index] == 0) {
          first = &e;
          break;
        }
      if (!first || first->value == 0.0) continue;
      const int c = first->index;
      double v = s_.rhs[i] / first->value;
      if (is_int(s_.ip, c)) {
        double r = std::floor(v + tol);
        if (r < v - tol) r += 1.0;
        else if (r > v + tol) r -= 1.0;
        if (std::fabs(r - v) > tol) return false;
        v = r;
      }
      if (v < s_.lb[c] - tol || v > s_.ub[c] + tol) return false;
      set(c, v);
      s_.col_mark[c] = -2;
    }
    return true;
  }

  // Step 3: rows that hold with every free column nearest zero place those columns.
  void zero_point_rows() {
    const BbLpData *lp = s_.lp;
    for (int i = 0; i < s_.m; ++i) {
      const unsigned f = lp->rowFlags[i];
      if ((f & (BB_ROW_REMOVED | PRND_ROW_BOUND_OK)) || lp->rowClass[i] == BB_ROWCLASS_REMOVED ||
          !(f & PRND_ROW_ZERO_POINT))
        continue;
      for (const BbEntry &e : lp->rowMatrix[i]) {
        const int c = e.index;
        if (s_.col_mark[c] != 0) continue;
        set(c, near_zero(s_.lb[c], s_.ub[c]));
        s_.col_mark[c] = 1;
      }
    }
  }

  // Places j at v (rounded for an integer column) when v lies within [lo, hi] by tol.
  bool place(int j, double v, double lo, double hi) {
    if (is_int(s_.ip, j)) v = rnd_search2_round(v, lo, hi, s_.tol);
    if (!(lo - s_.tol <= v && v <= hi + s_.tol)) return false;
    set(j, v);
    s_.col_mark[j] = 1;
    return true;
  }

  bool range(int j, double *lo, double *hi, int skip) const {
    return rnd_pre_feasible_range(s_.lp, s_.ip, s_.lb, s_.ub, s_.x, s_.R, j, lo, hi, s_.tol, 0, skip) != 0;
  }

  // Step 4: the objective's end of the interval, a column without cost and every
  // one-direction column at the value nearest zero.
  void first_sweep() {
    for (int j = 0; j < s_.n; ++j) {
      if (s_.col_mark[j] != 0) continue;
      double lo, hi;
      if (!range(j, &lo, &hi, -1)) continue;
      const double c = s_.cost[j];
      const bool oneDir = one_direction(s_.lp->colClass[j]);
      double v;
      if (s_.sigma * c >= 0) {
        v = std::max(lo, -kFar);
        if (std::fabs(c) <= s_.ztol || oneDir) v = std::max(v, std::min(hi, 0.0));
      } else {
        v = std::min(hi, kFar);
        if (oneDir) v = std::min(v, std::max(lo, 0.0));
      }
      (void)place(j, v, lo, hi);
    }
  }

  // The column's one equality row when, by the counts, it has exactly one.
  int single_equality_row(int j) const {
    const std::vector<BbEntry> &col = s_.lp->colMatrix[j];
    const int entries = static_cast<int>(col.size());
    if (entries - 1 != w_->down_locks[j] + w_->up_locks[j] + w_->skip_rows[j]) return -1;
    for (const BbEntry &e : col)
      if (s_.lp->rowSense[e.index] == BB_SENSE_E && rnd_pre_tracked_row(s_.lp, e.index)) return e.index;
    return -1;
  }

  // Step 5: the objective's end without the zero preference; then without the
  // column's single equality row; then at the bound nearest zero whatever its rows.
  void second_sweep() {
    for (int j = 0; j < s_.n; ++j) {
      if (s_.col_mark[j] != 0) continue;
      const double c = s_.cost[j];
      double lo, hi;
      if (range(j, &lo, &hi, -1) &&
          place(j, s_.sigma * c >= 0 ? std::max(lo, -kFar) : std::min(hi, kFar), lo, hi))
        continue;
      if (!w_) continue;
      const int e = single_equality_row(j);
      if (e >= 0 && range(j, &lo, &hi, e) && place(j, c >= 0 ? std::max(lo, -kFar) : std::min(hi, kFar), lo, hi))
        continue;
      set(j, near_zero(s_.lb[j], s_.ub[j]));
      s_.col_mark[j] = 1;
    }
  }

  // Step 6: integer columns that prefer their upper bound go there.
  void integer_upper_bounds() {
    const BbIpData *ip = s_.ip;
    if (!ip || !ip->intCols) return;
    for (int k = 0; k < ip->nIntCols; ++k) {
      const int c = ip->intCols[k];
      if (c < 0 || c >= s_.n || s_.col_mark[c] == -2) continue;
      const short cls = s_.lp->colClass[c];
      if (s_.lb[c] != 0.0 || !(s_.ub[c] == 1.0 || (is_int(ip, c) && s_.ub[c] < 1e5))) continue;
      if (cls == 4 || cls == PRND_CLASS_UP) set(c, s_.ub[c]);
    }
  }

  // Step 8: the designated column of an equality row, one that can absorb its
  // residual (two-way columns replace one-way ones).
  void designate() {
    const BbLpData *lp = s_.lp;
    const double tol = s_.tol;
    for (int j = 0; j < s_.n; ++j) {
      if (j >= static_cast<int>(lp->colFlags.size()) || !(lp->colFlags[j] & 2u)) continue;
      int e = -1;
      bool excluded = false, up = false, down = false;
      double hiLim = s_.ub[j], loLim = s_.lb[j];
      const double xj = s_.x[j];
      for (const BbEntry &en : lp->colMatrix[j]) {
        const int i = en.index;
        if (!rnd_pre_tracked_row(lp, i)) continue;
        const int sense = lp->rowSense[i];
        if (sense == BB_SENSE_E) {
          if (e >= 0) {
            excluded = true;
            break;
          }
          e = i;
          continue;
        }
        const double t = sense * en.value, q = sense * s_.R[i];
        if (t > 0) {
          up = true;
          hiLim = std::min(hiLim, q > tol ? (xj * t + q) / t : xj);
        } else {
          down = true;
          loLim = std::max(loLim, q > tol ? (xj * t + q) / t : xj);
        }
      }
      if (excluded || e < 0 || (up && down)) continue;
      const bool twoWay = !down ? hiLim > xj + tol : xj - tol > loLim;
      int &fixer = w_->row_fixer[e];
      if (twoWay) fixer = -(j + 1);
      else if (fixer == 0) fixer = j + 1;
    }
  }

  int pass(int openMode, int limit, bool tabu) {
    const RoundSearch2Work *w = w_;
    return rnd_pre_repair_pass(s_.lp, s_.ip, s_.lb, s_.ub, s_.rhs, s_.tol, s_.col_mark,
                               w ? w->down_locks : nullptr, w ? w->up_locks : nullptr,
                               w ? w->skip_rows : nullptr, s_.x, s_.R, openMode, limit,
                               tabu && w ? w->tabu : nullptr, w ? w->move_list : nullptr, tabu ? 1 : 0,
                               w ? w->row_fixer : nullptr);
  }

  int violated() const { return rnd_search2_violated_count(s_.lp, s_.R, s_.tol); }

  // Step 9: opening passes, wide passes, narrow passes while they gain, tabu passes.
  int schedule() {
    for (int k = 0; k < 2; ++k) {
      (void)pass(1, 2, false);
      if (violated() == 0) return 1;
    }
    (void)pass(0, 2, false);
    (void)pass(0, 2, false);
    int best = violated();
    if (best == 0) return 1;
    if (best > 100 || 10LL * best >= s_.m) return 0;
    for (;;) {
      (void)pass(0, 1, false);
      (void)pass(0, 1, false);
      const int k = violated();
      if (k == 0) return 1;
      if (k >= best) break;
      best = k;
    }
    for (int k = 0; k < 11; ++k) {
      const int moves = pass(0, 1, true);
      if (violated() == 0) return 1;
      if (moves == 0) return 0;
    }
    return 0;
  }
};

}  // namespace

RoundSearch2Work rnd_search2_carve(int *block, int n) {
  RoundSearch2Work w;
  w.down_locks = block;
  w.up_locks = block + n;
  w.skip_rows = block + 2 * static_cast<long long>(n);
  w.tabu = block + 3 * static_cast<long long>(n);
  w.move_list = block + 4 * static_cast<long long>(n);
  w.row_fixer = block + 7 * static_cast<long long>(n);
  return w;
}

int rnd_search2_violated_count(const BbLpData *lp, const double *R, double tol) {
  int k = 0;
  for (int i = 0; i < lp->nRows; ++i)
    if (rnd_pre_tracked_row(lp, i) && rnd_pre_side_violated(lp, i, R[i], tol)) ++k;
  return k;
}

bool rnd_search2_plain_ok(const BbLpData *lp, const double *R, double tol) {
  for (int i = 0; i < lp->nRows; ++i)
    if (lp->rowSense[i] != BB_SENSE_N && !rnd_pre_row_ok(lp->rowSense[i], R[i], tol)) return false;
  return true;
}

double rnd_search2_round(double v, double lo, double hi, double tol) {
  double r = std::floor(v + tol);
  if (r < lo - tol) r += 1.0;
  else if (r > hi + tol) r -= 1.0;
  return r;
}

int rnd_round_search2(BbLpData *lp, BbIpData *ip, double *lb, double *ub, double *rhs, double *cost,
                      MipOptions *opts, double *rowResid, int *iwork, int, int niwork, int *colMark, int *,
                      double *x) {
  if (!lp || !opts || !colMark) return 0;
  const int n = lp->nCols, m = lp->nRows;
  if ((n > 0 && (!lb || !ub || !cost || !x)) || (m > 0 && (!rhs || !rowResid))) return 0;
  std::copy(rhs, rhs + m, rowResid);
  // The block is the front of iwork when that is long enough, else one of our own;
  // without either the search runs in its reduced form.
  const long long need = rnd_search2_block_size(n, m);
  std::vector<int> own;
  int *block = nullptr;
  if (iwork && niwork >= need) {
    block = iwork;
  } else {
    try {
      own.assign(static_cast<size_t>(need), 0);
      block = own.data();
    } catch (const std::bad_alloc &) {
      block = nullptr;
    }
  }
  RoundSearch2Work w{};
  if (block) {
    w = rnd_search2_carve(block, n);
    std::fill(block, block + 5LL * n, 0);
    std::fill(w.row_fixer, w.row_fixer + m, 0);
  }
  std::fill(colMark, colMark + n, 0);
  const RoundSearch2State st{lp, ip, lb, ub, rhs, cost, n, m, opts->dPivotTol, opts->dZeroTol, lp->objSign,
                             x, rowResid, colMark, block ? &w : nullptr};
  Search search(st, block ? &w : nullptr);
  int result = search.build();
  if (result == 1) result = rnd_search2_finish(st);
  if (result == 1 && !rnd_search2_plain_ok(lp, rowResid, st.tol)) result = 0;
  std::fill(colMark, colMark + n, 0);
  return result;
}
