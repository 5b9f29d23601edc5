// The test both decompositions apply to a converged run: a model whose infinite bounds
// were cut back to a finite value for the solves has a point that can rest on such a
// bound.  When a column sits there with a nonzero reduced cost, the objective moves
// with the bound: the program itself is unbounded and the point is no optimum of it.
#include <algorithm>
#include <cmath>

#include "stoch/node_solve.h"
#include "stoch/stoc_data.h"

bool node_leans_on_truncated_bound(const StageBlock &d, double infbnd, const double *x, const double *dj, int n) {
  if (!(infbnd < 1e30) || !x || !dj) return false;
  const double tol = 1e-7 * std::max(1.0, infbnd);
  n = std::min(n, d.ncols);
  for (int j = 0; j < n; ++j) {
    if (std::fabs(dj[j]) <= 1e-7) continue;
    const double lo = d.lb ? d.lb[j] : 0.0, up = d.ub ? d.ub[j] : 1e30;
    if ((up > infbnd && std::fabs(x[j] - infbnd) <= tol) || (lo < -infbnd && std::fabs(x[j] + infbnd) <= tol))
      return true;
  }
  return false;
}
