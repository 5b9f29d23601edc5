// The objective that an optimal end owes for the primal infeasibilities its tolerance
// accepted.  A basic value short of its bound by less than the feasibility tolerance
// passes the run's test, yet the dual step that removes the shortfall raises the
// objective (of a minimisation) by the shortfall times the step's dual ratio: beside
// rows of 8e10 and entries of 1e-6 that ratio is 1e10, and a basic value 3.3e-10 below
// its lower bound of 0 left an "optimum" of 23.97 where the optimum is 27.36.  From a
// dual feasible basis that step ends at a dual feasible point whose objective bounds
// the optimum from below, so an end whose objective lies that far below is no optimum.
// Each basic value short of its bound by more than the rounding its rows carry gets one
// dual ratio test over the nonbasic columns with the current factor; a reduced cost
// counts only beyond the rounding of its terms and a wrong-signed one as zero, so the
// ratio found does not exceed the true one.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "simplex/scratch_solve.h"
#include "simplex/simplex.h"

namespace {

// A reduced cost, or an entry of the tableau row, below this share of the terms it is
// summed from is rounding.
constexpr double kRoundingShare = 1e-9;
// Basic positions tested at most: the test is one solve and one pass over the columns
// each.
constexpr int kMaxTested = 200;

bool given_bound(double v, double inf) { return std::isfinite(v) && std::fabs(v) != inf; }

}  // namespace

double spx_shortfall_cost(SimplexWork *w, SpxGainStep *taken) {
  if (taken) *taken = SpxGainStep{};
  if (!w || !w->pLu || !w->paiHead || !w->panStatus || !w->padCost || !w->padRhs) return 0.0;
  if (w->nStat != SPX_STAT_OPTIMAL || w->nFactorStale != 0) return 0.0;
  const int n = w->n, m = w->m, nm = n + m;
  if (m <= 0) return 0.0;
  const double inf = w->dInf;
  SpxScratchSolve s;
  std::vector<double> xb, d, term;
  try {
    xb.assign(static_cast<size_t>(m), 0.0);
    d.assign(static_cast<size_t>(nm), 0.0);
    term.assign(static_cast<size_t>(m), 0.0);
  } catch (...) {
    return 0.0;
  }
  if (!s.allocate(m)) return 0.0;

  // Basic values B^-1 (b - N x_N) of the final basis.
  if (s.basic_values(w) != 0) return 0.0;
  for (int p = 0; p < m; ++p) xb[p] = s.out[p];

  // Most optimal ends leave every basic value within its bounds: then no position is
  // tested below and the terms, the prices and the reduced costs are not needed.
  bool anyShort = false;
  for (int p = 0; p < m && !anyShort; ++p) {
    const int b = w->paiHead[p];
    const double lo = w->padLower[b], up = w->padUpper[b];
    anyShort = (given_bound(lo, inf) && xb[p] < lo) || (given_bound(up, inf) && xb[p] > up);
  }
  if (!anyShort) return 0.0;

  // The largest term of each row at the final point: its right-hand side, a nonbasic
  // column at its bound or a basic column at its value.  A basic value carries the
  // rounding of these terms, weighed by its row of the basis inverse; beside rows whose
  // right-hand side is 0 the basic terms alone set it (7.5e-12 short at a vertex of an
  // optimum of -58063.7 is such rounding).
  for (int i = 0; i < m; ++i) term[i] = std::fabs(w->padRhs[i]);
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    double x;
    if (st >= 0 && st < m)
      x = xb[st];
    else if (st == SPX_ATLO || st == SPX_FIXED)
      x = w->padLower[j];
    else if (st == SPX_ATUP)
      x = w->padUpper[j];
    else
      continue;
    if (x == 0.0 || !std::isfinite(x)) continue;
    for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q) {
      double &t = term[w->paiColIndex[q]];
      t = std::max(t, std::fabs(w->padColValue[q] * x));
    }
  }

  // Reduced costs of the nonbasic columns, each on the side its bound lets it move,
  // less the rounding of its terms; none below zero.
  if (s.basic_prices(w) != 0) return 0.0;
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    if (st >= 0 || st == SPX_FIXED) continue;
    double dj = w->padCost[j], terms = std::fabs(dj);
    for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q) {
      const double t = w->padColValue[q] * s.out[w->paiColIndex[q]];
      dj -= t;
      terms += std::fabs(t);
    }
    const double right = st == SPX_ATLO ? dj : st == SPX_ATUP ? -dj : 0.0;
    d[j] = std::max(0.0, right - kRoundingShare * terms);
  }

  double worst = 0.0;
  int tested = 0;
  for (int p = 0; p < m && tested < kMaxTested; ++p) {
    const int b = w->paiHead[p];
    const double lo = w->padLower[b], up = w->padUpper[b];
    double shortfall = 0.0, need = 0.0;  // need: +1 the value must rise, -1 fall
    if (given_bound(lo, inf) && xb[p] < lo) {
      shortfall = lo - xb[p];
      need = 1.0;
    } else if (given_bound(up, inf) && xb[p] > up) {
      shortfall = xb[p] - up;
      need = -1.0;
    } else {
      continue;
    }
    ++tested;

    // Row p of the tableau: alpha_j = rho' a_j with rho' = e_p' B^-1.  Basic value p
    // moves by -alpha_j per unit of column j.
    std::fill(s.rhs.begin(), s.rhs.end(), 0.0);
    s.rhs[p] = 1.0;
    if (s.btran(w) != 0) return worst;
    double floor = 0.0;
    for (int i = 0; i < m; ++i) floor += std::fabs(s.out[i]) * term[i];
    // A shortfall within the rounding of its rows proves nothing.
    if (!(shortfall > 16.0 * DBL_EPSILON * floor)) continue;
    double ratio = std::numeric_limits<double>::infinity(), dir = 0.0;
    int enter = -1;
    for (int j = 0; j < nm && ratio > 0.0; ++j) {
      const int st = w->panStatus[j];
      if (st >= 0 || st == SPX_FIXED) continue;
      double alpha = 0.0, terms = 0.0;
      for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q) {
        const double t = w->padColValue[q] * s.out[w->paiColIndex[q]];
        alpha += t;
        terms += std::fabs(t);
      }
      // An entry that is rounding of its terms moves nothing: a basic value that only
      // such entries reach is held by its rows, and its shortfall is their rounding.
      if (!(std::fabs(alpha) > kRoundingShare * terms)) continue;
      const double move = -alpha * need;  // rise of the shortfall per unit of column j
      const bool fits = st == SPX_ATLO ? move > 0.0 : st == SPX_ATUP ? move < 0.0 : true;
      if (!fits) continue;
      if (d[j] / std::fabs(alpha) < ratio) {
        ratio = d[j] / std::fabs(alpha);
        enter = j;
        dir = move > 0.0 ? 1.0 : -1.0;
      }
    }
    // No column lifts the shortfall: the dual has a ray and the tolerance alone stands
    // between the end and an infeasible verdict; that is no cost to weigh here.
    if (!std::isfinite(ratio)) continue;
    const double cost = shortfall * ratio / w->dCostScale;
    if (w->nTrace > 0) {
      std::printf("\nshortfall: position %d short %.3e (floor %.3e), ratio %.3e, cost %.3e", p,
                  shortfall, 16.0 * DBL_EPSILON * floor, ratio, cost);
      std::fflush(stdout);
    }
    if (cost > worst) {
      worst = cost;
      // The dual step: the short basic value leaves at the bound it misses and the
      // column of the ratio test takes its place.
      if (taken) *taken = SpxGainStep{enter, dir, p, need < 0.0, cost};
    }
  }
  return worst;
}
