// The objective that one more simplex step from the final basis would gain.  The
// optimality test of a run weighs each reduced cost against the optimality tolerance
// alone; beside rows and bounds of 1e27 a reduced cost of the wrong sign of 5e-14 passes
// that test and still leaves 2.6e14 of objective on the table, because the step it
// allows is that long.  Here every nonbasic column (logicals included) whose reduced
// cost has the wrong sign, by more than the rounding of its terms, is priced once more
// with the current factor, and its ratio test over the basic values gives the length of
// its step: reduced cost times length is the gain in the model's objective.  A step that
// no bound stops is handed back as a direction in the model's units, to be proven a ray
// (or refuted) on the model's own data.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "simplex/scratch_solve.h"
#include "simplex/simplex.h"

namespace {

// A reduced cost below this share of the terms it is summed from is rounding.
constexpr double kRoundingShare = 1e-9;
// Below kRoundingShare but above this share a reduced cost counts when its two
// computations agree: from the duals (one solve with B') and from the transformed
// column (one solve with B).  Their errors are those of two different solves, and a
// reduced cost that both give to within kAgreement is no rounding of either: beside
// rows of entries 2.6e9 a dual of 4.2e-9 makes a reduced cost of -4.2e-9 against terms
// of 6, exact to the last digits, that leaves 352 of an optimum of 584.5 on the table.
constexpr double kAgreedShare = 1e-13;
constexpr double kAgreement = 1e-3;
// Columns priced at most: the check is one solve each.
constexpr int kMaxPriced = 200;

// A bound of the work that the model gives.  Infinite bounds are held as the infinity
// value itself, and scaling leaves them there; a finite bound of the model divided by
// a small column scale can land beyond it (-3.9e27 over a scale of 2.4e-4 is -1.6e31)
// and still stops the column, where the step along it is measured in model units.
bool given_bound(double v, double inf) { return std::isfinite(v) && std::fabs(v) != inf; }

// The direction of a step of column j (sign dir) over the structural columns, in the
// model's units and largest entry 1: column j moves by dir, basic column b by -dir times
// its entry of the transformed column.  False when no structural column moves.
bool model_direction(const SimplexWork *w, int j, double dir, const std::vector<double> &alpha,
                     std::vector<double> *out) {
  const int n = w->n;
  try {
    out->assign(static_cast<size_t>(n), 0.0);
  } catch (...) {
    return false;
  }
  std::vector<double> &d = *out;
  if (j < n) d[j] = dir;
  for (int p = 0; p < w->m; ++p) {
    const int b = w->paiHead[p];
    if (b >= 0 && b < n) d[b] = -dir * alpha[p];
  }
  double big = 0.0;
  for (int k = 0; k < n; ++k) {
    if (w->nScaleMode != 0 && w->padColScale) d[k] *= w->padColScale[k];
    if (w->paiFlipped && w->paiFlipped[k]) d[k] = -d[k];
    big = std::max(big, std::fabs(d[k]));
  }
  if (!(big > 0.0) || !std::isfinite(big)) return false;
  for (double &v : d) v /= big;
  return true;
}

}  // namespace

double spx_improving_step_gain(SimplexWork *w, SpxUnendedStep *unended, SpxGainStep *taken) {
  if (taken) *taken = SpxGainStep{};
  if (!w || !w->pLu || !w->paiHead || !w->panStatus || !w->padCost) return 0.0;
  // The factor must fit the final basis: the solves below price against it.  A cutoff
  // met at a basis without primal infeasibilities is an optimum of the tolerances whose
  // objective lies beyond the cutoff, and is priced as one.
  const bool feasibleCutoff = w->nStat == SPX_STAT_CUTOFF && w->nPinfCount == 0;
  if ((w->nStat != SPX_STAT_OPTIMAL && w->nStat != SPX_STAT_UNBOUNDED &&
       w->nStat != SPX_STAT_INF_OR_UNB && !feasibleCutoff) ||
      w->nFactorStale != 0)
    return 0.0;
  const int n = w->n, m = w->m, nm = n + m;
  if (m <= 0) return 0.0;
  const double inf = w->dInf;
  SpxScratchSolve s;
  std::vector<double> xb, y;
  try {
    xb.assign(static_cast<size_t>(m), 0.0);
    y.assign(static_cast<size_t>(m), 0.0);
  } catch (...) {
    return 0.0;
  }
  if (!s.allocate(m)) return 0.0;

  // Basic values B^-1 (b - N x_N) and duals c_B B^-1 of the final basis.
  if (s.basic_values(w) != 0) return 0.0;
  for (int p = 0; p < m; ++p) xb[p] = s.out[p];
  if (s.basic_prices(w) != 0) return 0.0;
  for (int i = 0; i < m; ++i) y[i] = s.out[i];

  double best = 0.0;
  int priced = 0, pricedAgreed = 0;
  SpxUnendedStep agreedUnended;
  for (int j = 0; j < nm && priced < kMaxPriced; ++j) {
    const int st = w->panStatus[j];
    if (st >= 0 || st == SPX_FIXED) continue;
    double d = w->padCost[j], terms = std::fabs(d);
    const int beg = w->paiColStart[j], end = beg + w->panColCount[j];
    for (int q = beg; q < end; ++q) {
      const double t = w->padColValue[q] * y[w->paiColIndex[q]];
      d -= t;
      terms += std::fabs(t);
    }
    // The direction that lowers the objective, where the column may move that way.
    double dir;
    if (st == SPX_ATLO && d < 0.0)
      dir = 1.0;
    else if (st == SPX_ATUP && d > 0.0)
      dir = -1.0;
    else if ((st == SPX_FREE || st == SPX_FREE2) && d != 0.0)
      dir = d < 0.0 ? 1.0 : -1.0;
    else
      continue;
    const bool clear = std::fabs(d) > kRoundingShare * terms;
    if (!clear && !(std::fabs(d) > kAgreedShare * terms)) continue;
    // The columns that need the agreement have a budget of their own, so that they
    // take no solve from the clear ones.
    if (!clear && ++pricedAgreed > kMaxPriced) continue;
    if (clear) ++priced;

    std::fill(s.rhs.begin(), s.rhs.end(), 0.0);
    for (int q = beg; q < end; ++q) s.rhs[w->paiColIndex[q]] += w->padColValue[q];
    if (s.ftran(w) != 0) return best;
    // The reduced cost again from the transformed column: c_j - c_B B^-1 a_j, with the
    // size of its terms, so that one that is only rounding of them is passed over.
    double dd = w->padCost[j], ddTerms = std::fabs(dd);
    for (int p = 0; p < m; ++p) {
      const double t = w->padCost[w->paiHead[p]] * s.out[p];
      dd -= t;
      ddTerms += std::fabs(t);
    }
    // A logical's reduced cost is its row's dual and clear by its own terms; its size
    // against the terms of the transformed column decides.
    if (!(dd * d > 0.0)) continue;
    const bool clearToo = clear && std::fabs(dd) > kRoundingShare * ddTerms;
    const bool agreed = std::fabs(dd) > kAgreedShare * ddTerms &&
                        std::fabs(dd - d) <= kAgreement * std::fabs(d);
    if (!clearToo && !agreed) continue;

    // Ratio test: the column's own range, then every basic value that moves.
    // The step may be longer than the infinity value where scaled bounds lie beyond it.
    // The basic column that stops the step first leaves at the bound it meets.
    double theta = std::numeric_limits<double>::infinity();
    int leave = -1;
    bool leaveUp = false;
    const double lo = w->padLower[j], up = w->padUpper[j];
    if (given_bound(lo, inf) && given_bound(up, inf)) theta = up - lo;
    for (int p = 0; p < m; ++p) {
      const double a = s.out[p];
      if (a == 0.0) continue;
      const int b = w->paiHead[p];
      const double move = -dir * a, bl = w->padLower[b], bu = w->padUpper[b];
      double t;
      if (move < 0.0 && given_bound(bl, inf))
        t = std::max(0.0, xb[p] - bl) / -move;
      else if (move > 0.0 && given_bound(bu, inf))
        t = std::max(0.0, bu - xb[p]) / move;
      else
        continue;
      if (t < theta) {
        theta = t;
        leave = p;
        leaveUp = move > 0.0;
      }
    }
    // A step without end adds no gain: it is either a ray, which the caller proves on
    // the model's data, or a sign that the basis is no optimum.
    // A clear column's direction comes first: the agreed ones stand in only without it.
    if (!std::isfinite(theta)) {
      SpxUnendedStep *into = clear ? unended : &agreedUnended;
      if (unended && !into->found) into->found = model_direction(w, j, dir, s.out, &into->dir);
      continue;
    }
    const double gain = std::fabs(dd) * theta / w->dCostScale;
    if (gain > best) {
      best = gain;
      if (taken) *taken = SpxGainStep{j, dir, leave, leaveUp, gain};
    }
  }
  if (unended && !unended->found && agreedUnended.found) *unended = std::move(agreedUnended);
  return best;
}
