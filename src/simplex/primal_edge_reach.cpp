// How far the sum of infeasibilities can fall along one edge of the basis: a nonbasic
// column moves while every other nonbasic column stays, and the basic columns follow.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "simplex/primal.h"
#include "simplex/scratch_solve.h"

// Along the edge the sum of infeasibilities is convex and piecewise linear in the step t:
// its slope starts at the phase-1 reduced cost that the basic columns' moves give, and
// rises by |alpha_p| wherever basic column p meets a bound (a feasible one leaving its
// box, an infeasible one reaching its violated bound and then its far bound).  The fall
// is the area above the slope while it is negative; it is infinite when the slope stays
// negative past the last such point.  Every nonzero entry of B^-1 a_j counts, however
// small: a tiny entry against a bounded basic column is what ends a long step.
double spx_primal_edge_reach(SimplexWork *w, const std::vector<double> &xb, int j, int dir) {
  const int m = w->m;
  const double inf = w->dInf, tol = w->dFeasTol;
  SpxScratchSolve ft;
  if (!ft.allocate(m)) return 0.0;  // no room for the check: the column counts as before
  for (int i = 0; i < m; ++i) ft.rhs[i] = 0.0;
  for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q)
    ft.rhs[w->paiColIndex[q]] = w->padColValue[q];
  if (ft.ftran(w) != 0) return 0.0;
  std::vector<std::pair<double, double>> points;  // (step, rise of the slope)
  double slope = 0.0;
  for (int p = 0; p < m; ++p) {
    const double rate = -dir * ft.out[p];  // change of basic value p per unit step
    if (rate == 0.0) continue;
    const int h = w->paiHead[p];
    const double lo = w->padLower[h], up = w->padUpper[h];
    const double v = xb[p];
    const double a = std::fabs(rate);
    // The bound it meets on the way: for one outside its box, after the violated one.
    const bool rising = rate > 0.0;
    const double meet = rising ? up : lo;
    if (rising ? v < lo - tol : v > up + tol) {
      slope -= a;  // moving back into its box
      points.emplace_back(((rising ? lo : up) - v) / rate, a);
      if (std::fabs(meet) < inf) points.emplace_back((meet - v) / rate, a);
    } else if (rising ? v > up + tol : v < lo - tol) {
      slope += a;  // moving further out
    } else if (std::fabs(meet) < inf) {
      points.emplace_back(std::max(0.0, (meet - v) / rate), a);
    }
  }
  if (!(slope < 0.0)) return 0.0;
  std::sort(points.begin(), points.end());
  double fall = 0.0, t = 0.0;
  for (const auto &pt : points) {
    fall -= slope * (pt.first - t);
    t = pt.first;
    slope += pt.second;
    if (!(slope < 0.0)) return fall;
  }
  return INFINITY;
}
