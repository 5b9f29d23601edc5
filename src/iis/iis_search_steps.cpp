// The steps that the depth-first and the generalized binary search share: the start
// of their necessary-row phase, the test solve, the drop of a relaxed half that the
// test showed not needed, and the sensitivity pass.
//
// After an infeasible outcome, rows whose dual price is zero at the optimal solution
// of the working model do not take part in the infeasibility: the sensitivity pass
// relaxes them for good without a solve.  Prices of an infeasible end prove nothing
// and are not used.
#include <cmath>
#include <cstdio>

#include "iis/iis_row_sets.h"
#include "model/solution.h"

int iis_search_begin(KXmodel model, IisWork *w, int *n_iis_rows) {
  w->phase = 1;
  if (iis_logs_at(model, w, 1)) w->trace_rows = 0;
  std::snprintf(w->tag, sizeof w->tag, "%s", "BF");
  if (iis_trace_now(model, w, 1) < 0) return KXERR_USER_INTERRUPT;
  *n_iis_rows = 0;
  return 0;
}

int iis_search_test(KXmodel model, IisWork *w, bool *feasible) {
  if (w->norm == IIS_NORM_ONE_BND && w->is_pure_lp) {
    const int rc = KXloadBasis(model, w->col_status, w->row_status);
    if (rc) return rc;
  }
  int verdict = -1;
  const int rc = iis_solve_subproblem(model, w, &verdict);
  if (rc) return rc;
  // A sub-solve without verdict proves nothing either way.
  if (verdict < 0) return KXERR_NUMERICAL_INSTABILITY;
  *feasible = verdict != 0;
  return 0;
}

int iis_search_drop_relaxed(IisBinarySearch &s, IisResult *r) {
  for (const IisRowItem &it : s.relaxed.items()) {
    if (s.dropped.insert(it)) return KXERR_NOT_ENOUGH_MEMORY;
    s.test->erase(it.row);
    ++r->nDroppedRows;
    --r->nActiveNodes;
  }
  return 0;
}

namespace {

// The undecided set that holds row i (the pool, the depth-first search's own test set
// or a group), its item in *it; nullptr when no undecided set holds it.
IisRowSet *undecided_set_of(IisBinarySearch &s, int i, IisRowItem *it) {
  if (s.pool.find(i, it)) return &s.pool;
  if (s.own_test.find(i, it)) return &s.own_test;
  for (const auto &g : s.groups)
    if (g->find(i, it)) return g.get();
  return nullptr;
}

}  // namespace

int iis_search_sensitivity(KXmodel model, IisBinarySearch &s, IisRelaxRow relax) {
  IisWork *w = s.w;
  IisResult *r = iis_result_of(model);
  const LpNlpSolution *sol = model->pSolution;
  const int m = w->n_rows;
  if (!r || m == 0 || !iis_solution_is_optimal(w) || !sol || !sol->padY || sol->nConsHeld < m)
    return 0;
  const std::vector<double> size = iis_row_sizes(model, m, w->n_cols);
  auto price_zero = [&](int i) { return size[i] * std::fabs(sol->padY[i]) <= w->feas_tol; };
  int qualifying = 0;
  for (int i = 0; i < m; ++i)
    if (price_zero(i)) ++qualifying;
  if (qualifying == m) return 0;
  for (int i = 0; i < m; ++i) {
    if (!price_zero(i)) continue;
    IisRowItem it{};
    IisRowSet *set = undecided_set_of(s, i, &it);
    if (!set) {
      if (!s.dropped.contains(i)) return KXERR_INTERNAL_ERROR;
      continue;
    }
    if (relax(model, w, it)) return KXERR_INTERNAL_ERROR;
    if (s.dropped.insert(it)) return KXERR_NOT_ENOUGH_MEMORY;
    ++r->nDroppedRows;
    --r->nActiveNodes;
    set->erase(i);
  }
  return 0;
}
