// The bound a cutoff of the boxed dual mode rests on.  That mode gives every infinite
// bound a finite stand-in (KX_DPARAM_LP_BNDINF, 1e15 by default).  Its running objective
// is c'x over the current primal point, and once a nonbasic column sits at such a
// stand-in the point holds values near 1e15: one unit in the last place there is 0.125,
// and the objective formed from them keeps no digit of the true value (0.78 where the
// node's optimum is 0).  A node closed on that figure loses its solutions.
//
// The bound formed here does not use the stand-ins.  For any row prices y,
//   y'b + sum_j min over l_j <= x_j <= u_j of (c_j - y'a_j) x_j
// is a lower bound of the objective over the box, the logicals included.  Its terms
// use the real bounds only: a column whose minimising bound is a stand-in contributes
// nothing when its reduced cost is zero within the tolerance, and otherwise the bound
// is minus infinity (no cutoff).  The prices are those of the current basis, solved
// afresh from the unperturbed costs; the bound holds whatever their accuracy, and the
// rounding of its own sums is taken off before the comparison.
#include <cfloat>
#include <cmath>

#include "simplex/dual_internal.h"
#include "simplex/scratch_solve.h"

bool spx_dual_art_at_standin(const SimplexWork *w) {
  const int nm = w->n + w->m;
  const double tb = w->dBndInf;
  for (int j = 0; j < nm; ++j) {
    const int s = w->panStatus[j];
    if ((s == SPX_ATLO && w->padLower[j] <= -tb) || (s == SPX_ATUP && w->padUpper[j] >= tb))
      return true;
  }
  return false;
}

bool spx_dual_art_cutoff_bound(SimplexWork *w, double eps0, double *bound) {
  const int n = w->n, m = w->m, nm = n + m;
  const double tb = w->dBndInf, scale = w->dCostScale;
  SpxScratchSolve bt;
  if (!bt.allocate(m)) return false;
  if (bt.basic_prices(w) != 0) return false;
  const std::vector<double> &y = bt.out;
  double sum = 0.0, size = 0.0;
  for (int i = 0; i < m; ++i) {
    sum += y[i] * w->padRhs[i];
    size += std::fabs(y[i] * w->padRhs[i]);
  }
  // Reduced costs below this many units of the cost scale count as zero.
  const double zero = eps0 * scale;
  for (int j = 0; j < nm; ++j) {
    double dj = j < n ? w->padCost[j] : 0.0, djSize = std::fabs(dj);
    const int beg = w->paiColStart[j], end = beg + w->panColCount[j];
    for (int q = beg; q < end; ++q) {
      const double t = y[w->paiColIndex[q]] * w->padColValue[q];
      dj -= t;
      djSize += std::fabs(t);
    }
    if (dj == 0.0) continue;
    const double x = dj > 0.0 ? w->padLower[j] : w->padUpper[j];
    if (std::fabs(x) >= tb) {
      if (std::fabs(dj) <= zero) continue;
      return false;
    }
    sum += dj * x;
    size += djSize * std::fabs(x);
  }
  // The rounding of the products and sums, a few dozen units of the summed magnitudes
  // of their terms.
  const double margin = 64.0 * DBL_EPSILON * size;
  *bound = (sum - margin) / scale + w->dObjConst;
  return true;
}
