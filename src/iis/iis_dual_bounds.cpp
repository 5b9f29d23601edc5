// The dual model of the fast scan: its scaling row, and the IIS bounds read off its
// solution.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "driver/analysis/dual_model.h"
#include "iis/iis_work.h"
#include "model/solution.h"

namespace {

constexpr double kInf = 1e30;

int turn_column(KXmodel dual, int j) {
  int nnz = 0;
  char type = 'C';
  double c = 0.0, l = 0.0, u = 0.0;
  if (KXgetLPVariableDataj(dual, j, &type, &c, &l, &u, &nnz, nullptr, nullptr)) return KXERR_INTERNAL_ERROR;
  std::vector<int> rows(static_cast<size_t>(nnz) + 1);
  std::vector<double> vals(static_cast<size_t>(nnz) + 1);
  if (KXgetLPVariableDataj(dual, j, nullptr, nullptr, nullptr, nullptr, &nnz, rows.data(), vals.data()))
    return KXERR_INTERNAL_ERROR;
  for (int k = 0; k < nnz; ++k) vals[k] = -vals[k];
  const double negCost = -c, zero = 0.0, inf = kInf;
  int rc = nnz > 0 ? KXmodifyAj(dual, j, nnz, rows.data(), vals.data()) : 0;
  if (!rc) rc = KXmodifyObjective(dual, 1, &j, &negCost);
  if (!rc) rc = KXmodifyLowerBounds(dual, 1, &j, &zero);
  if (!rc) rc = KXmodifyUpperBounds(dual, 1, &j, &inf);
  return rc ? iis_failed_call(rc) : 0;
}

int add_slice_row(KXmodel dual, IisWork *w) {
  int n = 0;
  if (KXgetInfo(dual, KX_IINFO_NUM_VARS, &n) || n <= 0) return KXERR_INTERNAL_ERROR;
  std::vector<double> c(static_cast<size_t>(n)), l(static_cast<size_t>(n)), u(static_cast<size_t>(n));
  if (KXgetLPData(dual, nullptr, nullptr, c.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, l.data(), u.data()))
    return KXERR_INTERNAL_ERROR;
  // Nonpositive columns become nonnegative ones.
  for (int j = 0; j < n; ++j) {
    if (l[j] <= -kInf && u[j] == 0.0) {
      const int rc = turn_column(dual, j);
      if (rc) return rc;
      c[j] = -c[j];
    }
  }
  double sum = 0.0;
  std::vector<int> idx;
  std::vector<double> val;
  for (int j = 0; j < n; ++j) {
    sum += std::fabs(c[j]);
    if (c[j] != 0.0) {
      idx.push_back(j);
      val.push_back(c[j]);
    }
  }
  const double rhs = std::max(static_cast<double>(n), sum / n);
  const int starts[2] = {0, static_cast<int>(idx.size())};
  char name[] = "CONESLIC";
  char *names[] = {name};
  if (const int rc = KXaddConstraints(dual, 1, "E", names, starts, val.data(), idx.data(), &rhs))
    return iis_failed_call(rc);
  w->slice_rhs = rhs;
  return 0;
}

}  // namespace

int iis_add_cone_slice_row(KXmodel dual, IisWork *w) {
  try {
    return add_slice_row(dual, w);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

namespace {

int bounds_from_dual(KXmodel dual, KXmodel model, IisWork *w, int *n_iis_bounds, int *cols,
                     int *bound_types, const double *dual_costs) {
  IisResult *r = iis_result_of(model);
  if (!r || !n_iis_bounds || !cols || !bound_types) return KXERR_ILLEGAL_NULL_POINTER;
  double tol = 0.0;
  (void)KXgetModelDouParameter(dual, KX_DPARAM_SOLVER_FEASTOL, &tol);
  int dn = 0, dm = 0;
  if (KXgetInfo(dual, KX_IINFO_NUM_VARS, &dn) || KXgetInfo(dual, KX_IINFO_NUM_CONS, &dm))
    return KXERR_INTERNAL_ERROR;
  std::vector<double> x(static_cast<size_t>(dn) + 1), slack(static_cast<size_t>(dm) + 1);
  if (KXgetPrimalSolution(dual, x.data())) return KXERR_INTERNAL_ERROR;
  if (dm > 0 && KXgetSlacks(dual, slack.data())) return KXERR_INTERNAL_ERROR;
  const int n = w->n_cols;
  std::vector<double> lb(static_cast<size_t>(n) + 1), ub(static_cast<size_t>(n) + 1);
  if (n > 0 && KXgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, lb.data(), ub.data()))
    return KXERR_INTERNAL_ERROR;
  // The list has room for one bound per column.  A certificate that leans on more
  // bounds than that cannot be listed whole: the bounds that fit stay, and the scan
  // ends with 2029 instead of passing the cut-down set as the IIS.
  const int cap = r->nColsCap;
  bool overflow = false;
  auto record = [&](int k, int t) {
    if (k < 0 || k >= n) return;
    if (*n_iis_bounds >= cap) {
      overflow = true;
      return;
    }
    cols[*n_iis_bounds] = k;
    bound_types[*n_iis_bounds] = t;
    ++*n_iis_bounds;
  };
  w->phase = 2;
  // Which bound of which column each bound column of the dual stands for, from the
  // layout the dual was built by: the column's cost cannot tell a lower from an upper
  // bound when the two are opposite (l = -u).
  std::vector<int> owner(static_cast<size_t>(dn) + 1, -1), side(static_cast<size_t>(dn) + 1, 0);
  const std::vector<DualBoundColumns> layout = opt_dual_bound_columns(model);
  for (int k = 0; k < n && k < static_cast<int>(layout.size()); ++k) {
    if (layout[k].lower >= 0 && layout[k].lower < dn) {
      owner[layout[k].lower] = k;
      side[layout[k].lower] = -1;
    }
    if (layout[k].upper >= 0 && layout[k].upper < dn) {
      owner[layout[k].upper] = k;
      side[layout[k].upper] = 1;
    }
  }
  for (int j = w->n_rows; j < dn; ++j) {
    if (x[j] <= tol) {
      ++r->nDroppedBnds;
      continue;
    }
    if (owner[j] >= 0) {
      record(owner[j], side[j]);
      continue;
    }
    // A column the layout does not know: judged by its cost.
    int nnz = 0;
    if (KXgetLPVariableDataj(dual, j, nullptr, nullptr, nullptr, nullptr, &nnz, nullptr, nullptr) ||
        nnz <= 0)
      continue;
    std::vector<int> rows(static_cast<size_t>(nnz));
    std::vector<double> vals(static_cast<size_t>(nnz));
    if (KXgetLPVariableDataj(dual, j, nullptr, nullptr, nullptr, nullptr, &nnz, rows.data(), vals.data()))
      continue;
    const int k = rows[0];
    if (k < 0 || k >= n) continue;
    const double d = dual_costs[j];
    if (lb[k] == -d && ub[k] == -d && -d < kInf)
      record(k, vals[0] > 0.0 ? -1 : 1);
    else if (d == lb[k])
      record(k, -1);
    else if (d == -ub[k])
      record(k, 1);
  }
  // Dual row k stands for column k; its type holds a bound at 0: 'L' the lower bound,
  // 'G' the upper bound, which the certificate uses when the row's slack is not zero.
  std::string types(static_cast<size_t>(dm) + 1, '\0');
  if (dm > 0 && KXgetLPData(dual, nullptr, nullptr, nullptr, nullptr, &types[0], nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr))
    return KXERR_INTERNAL_ERROR;
  for (int i = 0; i < dm; ++i) {
    if (i < n && types[i] == 'L' && slack[i] > tol)
      record(i, -1);
    else if (i < n && types[i] == 'G' && slack[i] < -tol)
      record(i, 1);
    else
      ++r->nDroppedBnds;
  }
  return overflow ? KXERR_FEATURE_NOT_YET_SUPPORTED : 0;
}

}  // namespace

int iis_bounds_from_dual(KXmodel dual, KXmodel model, IisWork *w, int *, int *n_iis_bounds,
                         int *cols, int *bound_types, const double *dual_costs) {
  try {
    return bounds_from_dual(dual, model, w, n_iis_bounds, cols, bound_types, dual_costs);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
