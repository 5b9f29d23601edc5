// Repair and improvement of the LP-free rounding: violated rows are repaired by integer
// and continuous shifts of the listed columns, and lock-free integer columns are then
// stepped towards a better objective while no row gets violated.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cuts/cut_util.h"
#include "mip/heur/lpfree_round.h"

// R = b - A.v over all columns.
void heu_round_residuals(LpFreeRound &w, const std::vector<double> &v) {
  std::copy(w.b, w.b + w.m, w.R.begin());
  // Columns fixed by equal bounds count here too, though list_columns leaves them out of L.
  for (int j = 0; j < w.n; ++j)
    if (v[j] != 0.0) w.for_col(j, [&](int r, double a) { w.R[r] -= a * v[j]; });
}

// A residual within tol passes: with tol = 1e-7 an L row at -5e-8 holds, and one at -2e-7 is
// violated.
bool heu_round_violated(const LpFreeRound &w, int r, double v) {
  switch (w.sense(r)) {
    case BB_SENSE_E: return std::fabs(v) > w.tol;
    case BB_SENSE_L: return v < -w.tol;
    case BB_SENSE_G: return v > w.tol;
    default: return false;
  }
}

bool heu_round_any_violated(const LpFreeRound &w) {
  for (int r = 0; r < w.m; ++r)
    if (heu_round_violated(w, r, w.R[r])) return true;
  return false;
}

namespace {

// Applies a shift of column j by delta; true when it repaired a violated row.
bool apply(LpFreeRound &w, int j, double delta) {
  w.y[j] += delta;
  // Only a row that goes from violated to satisfied counts. The shift stays in y and R even when
  // the result is false, for instance when it merely halves a violation.
  bool repaired = false;
  w.for_col(j, [&](int r, double a) {
    const bool before = heu_round_violated(w, r, w.R[r]);
    w.R[r] -= delta * a;
    if (before && !heu_round_violated(w, r, w.R[r])) repaired = true;
  });
  return repaired;
}

// One integer-repair move of column j: the shift, 0 for none.
double int_repair_shift(const LpFreeRound &w, int j) {
  const int k = w.cls(j);
  const double v = w.y[j], lbj = w.lb[j], ubj = w.ub[j];
  double delta = 0.0;
  if (heu_cls_down(k) && v > lbj) {
    w.for_col(j, [&](int r, double a) {
      const double rr = w.R[r] - delta * a;
      // delta carries over from row to row and is replaced only where the shift so far leaves the
      // residual on the wrong side. R = -3 and a = 2 need 1.5 steps; adding 0.99 before truncation
      // makes that 2, so delta is -2 and the residual becomes 1. The lower bound caps the shift.
      if ((a > 0 && rr < 0) || (a < 0 && rr > 0)) delta = std::max(lbj - v, -std::trunc(-w.R[r] / a + 0.99));
    });
    return delta;
  }
  if (heu_cls_up(k) && v < ubj) {
    w.for_col(j, [&](int r, double a) {
      const double rr = w.R[r] - delta * a;
      if ((a > 0 && rr > 0) || (a < 0 && rr < 0)) delta = std::min(ubj - v, std::trunc(w.R[r] / a + 0.99));
    });
    return delta;
  }
  // Lock-free columns already at their free bound also get here. U and D are the largest steps up
  // and down that bounds and rows allow; W is the worst violation and only tells whether there is
  // anything to repair.
  double U = std::max(ubj - v, 0.0), D = std::max(v - lbj, 0.0), W = 0.0;
  w.for_col(j, [&](int r, double a) {
    const double rho = w.R[r];
    switch (w.sense(r)) {
      case BB_SENSE_E:
        if (std::fabs(rho) > w.tol) W = std::max(W, std::fabs(rho));
        // An E row leaves open only the direction that shrinks its residual: rho = 4 and a = 2
        // give U = 2 and D = 0.
        U = std::min(U, std::max(rho / a, 0.0));
        D = std::min(D, std::max(-rho / a, 0.0));
        break;
      case BB_SENSE_L:
        if (rho < -w.tol) W = std::max(W, -rho);
        if (a > 0) U = std::min(U, std::max(rho / a, 0.0));
        else if (a < 0) D = std::min(D, std::max(-rho / a, 0.0));
        break;
      case BB_SENSE_G:
        if (rho > w.tol) W = std::max(W, rho);
        if (a > 0) D = std::min(D, std::max(-rho / a, 0.0));
        else if (a < 0) U = std::min(U, std::max(rho / a, 0.0));
        break;
      default: break;
    }
  });
  if (W == 0.0) return 0.0;
  // Truncation keeps the step whole and within the limit: U = 2.7 gives 2. On a tie the column
  // goes down.
  return U > D ? std::trunc(U) : std::max(lbj - v, -std::trunc(D));
}

// One continuous-repair move of column j.
double cont_repair_shift(const LpFreeRound &w, int j) {
  const double v = w.y[j], tol = w.tol;
  double U = std::max(w.ub[j] - v, 0.0), D = std::max(v - w.lb[j], 0.0), W = 0.0;
  bool upLim = false, downLim = false;
  w.for_col(j, [&](int r, double a) {
    const double rho = w.R[r];
    const int sn = w.sense(r);
    if (sn == BB_SENSE_N || a == 0.0) return;
    if (sn == BB_SENSE_E) {
      if (std::fabs(rho) > tol) W = std::max(W, std::fabs(rho));
      if (a > 0) {
        // Unlike the integer case, the limits include the tolerance, so a step may carry the
        // residual past zero by up to tol.
        U = std::min(U, std::max((rho + tol) / a, 0.0));
        D = std::min(D, std::max((tol - rho) / a, 0.0));
      } else {
        U = std::min(U, std::max((rho - tol) / a, 0.0));
        D = std::min(D, std::max(-(rho + tol) / a, 0.0));
      }
      upLim = downLim = true;
    } else if (sn == BB_SENSE_L) {
      if (rho < -tol) W = std::max(W, -rho);
      if (a > 0) U = std::min(U, std::max((rho + tol) / a, 0.0)), upLim = true;
      else D = std::min(D, std::max(-(rho + tol) / a, 0.0)), downLim = true;
    } else {
      if (rho > tol) W = std::max(W, rho);
      if (a > 0) D = std::min(D, std::max((tol - rho) / a, 0.0)), downLim = true;
      else U = std::min(U, std::max((rho - tol) / a, 0.0)), upLim = true;
    }
  });
  // A direction in which no row sets a limit is dropped; otherwise the bare distance to a bound,
  // perhaps 1e30, could become the shift.
  if (!upLim) U = 0.0;
  if (!downLim) D = 0.0;
  if (W > 0 && std::max(U, D) > 0) return U > D ? U : -D;
  return 0.0;
}

}  // namespace

// Step 6: at most 11 repair passes; true when no row is violated afterwards.
bool heu_round_repair(LpFreeRound &w) {
  heu_round_residuals(w, w.y);
  for (int pass = 0; pass < 11; ++pass) {
    bool repaired = false;
    for (int j : w.L) {
      if (!w.is_int(j)) continue;
      const double delta = int_repair_shift(w, j);
      if (delta != 0.0 && apply(w, j, delta)) repaired = true;
    }
    // Continuous columns move only in a pass where no integer move repaired a row, and they are
    // taken from the end of the list.
    if (!repaired) {
      for (int p = w.nL - 1; p >= 0; --p) {
        const int j = w.L[p];
        if (w.is_int(j)) continue;
        const double delta = cont_repair_shift(w, j);
        if (delta != 0.0 && apply(w, j, delta)) repaired = true;
      }
    }
    if (!repaired) break;
  }
  return !heu_round_any_violated(w);
}

// Step 7: one-unit objective steps of the lock-free integer columns.
void heu_round_improve(LpFreeRound &w) {
  std::vector<int> ints;
  for (int j : w.L)
    if (w.is_int(j)) ints.push_back(j);
  std::vector<double> key(static_cast<size_t>(w.n), 0.0);
  // For a lock-free column the key is the objective change of one step away from its free bound,
  // so only negative keys are worth a move: c = 3 and s = 1 in an up class give -3 for a step
  // down.
  for (int j : ints) key[j] = heu_cls_up(w.cls(j)) ? -w.c[j] * w.s : w.c[j] * w.s;
  cut_heapsort_by_key(static_cast<int>(ints.size()), w.n, ints.data(), key.data());
  if (w.c3 + w.c4 == 0) return;
  // A move lowers the objective by a positive amount, so the passes end; the budget
  // only guards against a column that no row limits.
  long budget = 10000000;
  // A step changes R and may open room for another column, so the sweep repeats until nothing
  // moves.
  bool moved = true;
  while (moved && budget > 0) {
    moved = false;
    for (int j : ints) {
      const int k = w.cls(j);
      if (key[j] >= 0) continue;
      double delta = 0.0;
      if (heu_cls_down(k) && w.y[j] < w.ub[j]) {
        bool blocked = false;
        w.for_col(j, [&](int r, double a) {
          // This test has no tolerance: a = 3 with R = 2.5 would leave -0.5 and blocks the step.
          if ((a > 0 && w.R[r] - a < 0) || (a < 0 && w.R[r] - a > 0)) blocked = true;
        });
        if (!blocked) delta = std::max(std::min(1.0, w.ub[j] - w.y[j]), w.lb[j] - w.y[j]);
      } else if (heu_cls_up(k) && w.y[j] > w.lb[j]) {
        bool blocked = false;
        w.for_col(j, [&](int r, double a) {
          if ((a > 0 && w.R[r] + a > 0) || (a < 0 && w.R[r] + a < 0)) blocked = true;
        });
        if (!blocked) delta = std::max(std::min(-1.0, w.ub[j] - w.y[j]), w.lb[j] - w.y[j]);
      }
      if (delta != 0.0) {
        (void)apply(w, j, delta);
        moved = true;
        --budget;
      }
    }
  }
}
