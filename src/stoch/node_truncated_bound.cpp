// The test both decompositions apply to a converged run: a model whose infinite bounds
// were cut back to a finite value for the solves has a point that can rest on such a
// bound.  When a column sits there with a nonzero reduced cost, the objective moves
// with the bound: the program itself is unbounded and the point is no optimum of it.
// A MIP has no reduced costs; its LP with the integer columns fixed gives them.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "model/hook_forward.h"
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

bool node_at_truncated_bound(const StageBlock &d, double infbnd, const double *x, int n) {
  if (!(infbnd < 1e30) || !x) return false;
  const double tol = 1e-7 * std::max(1.0, infbnd);
  n = std::min(n, d.ncols);
  for (int j = 0; j < n; ++j) {
    const double lo = d.lb ? d.lb[j] : 0.0, up = d.ub ? d.ub[j] : 1e30;
    if ((up > infbnd && std::fabs(x[j] - infbnd) <= tol) || (lo < -infbnd && std::fabs(x[j] + infbnd) <= tol))
      return true;
  }
  return false;
}

bool node_fixed_integer_lp(KXmodel m, const double *point, int np, double infbnd, std::vector<double> *x,
                           std::vector<double> *dj, int *error) {
  *error = 0;
  if (!m || !point) return false;
  int rc = 0;
  KXmodel lp = KXcopyModel(m, &rc);
  if (!lp) {
    if (rc == KXERR_NOT_ENOUGH_MEMORY) *error = rc;
    return false;
  }
  // The copy calls the host's callbacks as the node model does: as they are now.
  mdl_forward_hooks(lp, m, HOOK_PROGRESS | HOOK_LOG);
  bool ok = false;
  try {
    int n = 0;
    rc = KXgetInfo(lp, KX_IINFO_NUM_VARS, &n);
    std::vector<char> types(static_cast<size_t>(std::max(n, 0)) + 1, 'C');
    if (!rc) rc = KXgetVarType(lp, types.data());
    const double tol = 1e-7 * std::max(1.0, infbnd);
    std::vector<int> fix;
    std::vector<double> at;
    for (int j = 0; !rc && j < n && j < np; ++j) {
      if (types[static_cast<size_t>(j)] == 'C' || std::fabs(std::fabs(point[j]) - infbnd) <= tol) continue;
      fix.push_back(j);
      at.push_back(std::round(point[j]));
    }
    std::fill(types.begin(), types.end() - 1, 'C');
    types.back() = '\0';
    const int nf = static_cast<int>(fix.size());
    if (!rc && nf) rc = KXmodifyLowerBounds(lp, nf, fix.data(), at.data());
    if (!rc && nf) rc = KXmodifyUpperBounds(lp, nf, fix.data(), at.data());
    if (!rc) rc = KXloadVarType(lp, types.data());
    int st = 0;
    if (!rc) rc = KXoptimize(lp, 0, &st);
    ok = !rc && (st == KX_STATUS_OPTIMAL || st == KX_STATUS_BASIC_OPTIMAL);
    if (ok) {
      x->assign(static_cast<size_t>(n) + 1, 0.0);
      dj->assign(static_cast<size_t>(n) + 1, 0.0);
      ok = !KXgetPrimalSolution(lp, x->data()) && !KXgetReducedCosts(lp, dj->data());
      x->resize(static_cast<size_t>(n));
      dj->resize(static_cast<size_t>(n));
    }
    // Without memory the question is open: the caller ends with 2001.
    if (rc == KXERR_NOT_ENOUGH_MEMORY) *error = rc;
  } catch (const std::bad_alloc &) {
    ok = false;
    *error = KXERR_NOT_ENOUGH_MEMORY;
  }
  KXdeleteModel(&lp);
  return ok;
}
