// The generalized binary search filter: its driver (the shared filter run with this
// row search) and its necessary-row search.
//
// The search keeps several candidate groups at once.  Each iteration relaxes half of
// the largest candidate set (a group, or the pool of rows that belong to no group) and
// solves: when the working model stays infeasible the relaxed rows are not needed and
// stay relaxed; when it becomes feasible a needed row lies among the relaxed rows that
// the solution violates, and the set under test narrows to them.  The search ends when
// the pool is empty and every group holds one row: those rows form the IIS.
#include <cmath>

#include "iis/iis_row_sets.h"
#include "model/solution.h"

namespace {

constexpr double kInf = 1e30;

// Relaxes the rows of the relaxed half for the test.
int relax_half(KXmodel model, IisBinarySearch &s) {
  for (const IisRowItem &it : s.relaxed.items())
    if (iis_item_relax(model, s.w, it)) return KXERR_INTERNAL_ERROR;
  return 0;
}

// Relaxes a row for good in the sensitivity pass: its elastic columns get an infinite
// upper bound and no cost.
int relax_for_good(KXmodel model, const IisWork *, const IisRowItem &it) {
  return iis_item_set_upper(model, it, kInf) || iis_item_set_cost(model, it, 0.0);
}

// After the test: rows that proved needed are enforced again; dropped rows stay
// relaxed (under the bounds norm their cost is set to 0 once more).
int restore_half(KXmodel model, IisBinarySearch &s, bool feasible) {
  const IisWork *w = s.w;
  for (const IisRowItem &it : s.relaxed.items()) {
    if (feasible) {
      if (iis_item_enforce(model, w, it)) return KXERR_INTERNAL_ERROR;
    } else if (w->norm == IIS_NORM_ONE_BND && iis_item_set_cost(model, it, 0.0)) {
      return KXERR_INTERNAL_ERROR;
    }
  }
  return 0;
}

// The pool when it is not empty, else the largest group of more than one row; the
// pool wins ties, and the lowest group index among groups.  False when nothing
// qualifies.
bool choose_largest(IisBinarySearch &s) {
  s.pool_size = s.pool.size();
  s.test_index = -2;
  s.largest_size = 0;
  if (s.pool_size > 0) {
    s.test_index = -1;
    s.largest_size = s.pool_size;
  }
  for (size_t g = 0; g < s.groups.size(); ++g) {
    const int size = s.groups[g]->size();
    s.group_sizes[g] = size;
    if (size > s.largest_size && size > 1) {
      s.test_index = static_cast<int>(g);
      s.largest_size = size;
    }
  }
  if (s.test_index == -2) return false;
  s.test = s.test_index == -1 ? &s.pool : s.groups[static_cast<size_t>(s.test_index)].get();
  return true;
}

}  // namespace

int iis_filter_gbs(KXmodel model, int *n_suf_rows, int *n_iis_rows, int *rows,
                   int *n_suf_bounds, int *n_iis_bounds, int *cols, int *bound_types, void *) {
  const IisFilterPlan plan{/*use_ltf=*/1, /*zero_counts=*/0, iis_gbs_step};
  return iis_run_filter(model, plan, n_suf_rows, n_iis_rows, rows, n_suf_bounds, n_iis_bounds,
                        cols, bound_types);
}

int iis_gbs_split(KXmodel model, IisBinarySearch &s) {
  s.relaxed.clear();
  s.kept.clear();
  const std::vector<IisRowItem> items = s.test->items();
  const int k = static_cast<int>(items.size());
  if (s.test_index == -1 && s.largest_size == 1) {
    for (const IisRowItem &it : items)
      if (s.relaxed.insert(it)) return KXERR_NOT_ENOUGH_MEMORY;
    return 0;
  }
  IisWork *w = s.w;
  if (w->rank_mode == 1 || w->rank_mode == 2) {
    s.sorted.clear();
    for (const IisRowItem &it : items)
      if (s.sorted.insert(it)) return KXERR_NOT_ENOUGH_MEMORY;
    if (s.sorted.size() == k) {
      int pos = 0;
      for (const IisRowItem &it : s.sorted.items()) {
        IisRowSet &half = pos < k / 2 ? s.kept : s.relaxed;
        if (half.insert(it)) return KXERR_NOT_ENOUGH_MEMORY;
        ++pos;
      }
      s.sorted.clear();
      return 0;
    }
    // Two rows share a key: the keys cannot order the set.
    s.sorted.clear();
    if (iis_logs_at(model, w, 1)) iis_log(model, "%s", "\nResetting to default selection rule\n");
    w->rank_mode = 0;
  }
  int pos = 0;
  for (const IisRowItem &it : items) {
    IisRowSet &half = pos % 2 == 0 ? s.kept : s.relaxed;
    if (half.insert(it)) return KXERR_NOT_ENOUGH_MEMORY;
    ++pos;
  }
  return 0;
}

int iis_gbs_narrow(KXmodel model, IisBinarySearch &s) {
  IisWork *w = s.w;
  s.violated.clear();
  const double *x = nullptr;
  int len = 0;
  if (w->has_integers) {
    if (const MipSolution *ms = model->pMipSolution) {
      x = ms->padX;
      len = ms->nXLen;
    }
  } else if (const LpNlpSolution *ls = model->pSolution) {
    x = ls->padX;
    len = ls->nVarsHeld;
  }
  const std::vector<IisRowItem> relaxed = s.relaxed.items();
  auto value = [&](int j) { return x && j >= 0 && j < len ? std::fabs(x[j]) : 0.0; };
  for (const IisRowItem &it : relaxed) {
    double v = value(it.elastic);
    if (v < w->feas_tol && it.elastic2 >= 0) v = value(it.elastic2);
    if (v > w->feas_tol && s.violated.insert(it)) return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (s.violated.size() == 0 && !relaxed.empty() && s.violated.insert(relaxed.front()))
    return KXERR_NOT_ENOUGH_MEMORY;

  if (s.test_index >= 0) {
    // The group shrinks to its violated rows; the others go to the pool.
    IisRowSet *group = s.test;
    for (const IisRowItem &it : group->items()) {
      if (s.violated.contains(it.row)) continue;
      if (s.pool.insert(it)) return KXERR_NOT_ENOUGH_MEMORY;
      group->erase(it.row);
    }
    return 0;
  }
  // The violated rows of the pool form a new group.
  if (s.add_group()) return KXERR_NOT_ENOUGH_MEMORY;
  IisRowSet *group = s.groups.back().get();
  for (const IisRowItem &it : s.violated.items()) {
    if (group->insert(it)) return KXERR_NOT_ENOUGH_MEMORY;
    s.pool.erase(it.row);
  }
  return 0;
}

void iis_gbs_write_result(const IisBinarySearch &s, int *n_iis_rows, int *rows) {
  *n_iis_rows = 0;
  for (const auto &g : s.groups) {
    const std::vector<IisRowItem> items = g->items();
    if (items.empty()) continue;
    rows[*n_iis_rows] = items.front().row;
    ++*n_iis_rows;
  }
}

int iis_gbs_step(KXmodel model, IisWork *w, int *, int *n_iis_rows, int *rows, int *, int *) {
  if (!n_iis_rows || !rows) return KXERR_ILLEGAL_NULL_POINTER;
  IisResult *r = iis_result_of(model);
  if (!r) return KXERR_USER_INTERRUPT;
  const int m = w->n_rows;
  IisBinarySearch s;
  s.w = w;
  s.groups.reserve(static_cast<size_t>(m / 10 > 5 ? m / 10 : 5));
  if (s.add_group() || s.check()) return KXERR_NOT_ENOUGH_MEMORY;
  for (int i = 0; i < m; ++i)
    if (s.groups[0]->insert(iis_row_item(w, i))) return KXERR_NOT_ENOUGH_MEMORY;

  if (iis_search_begin(model, w, n_iis_rows)) return KXERR_USER_INTERRUPT;
  bool lastInfeasible = true;
  // Whether a feasible outcome has narrowed group 0.  Group 0 starts with every row
  // and otherwise only loses relaxed halves that proved not needed, so its last row
  // was never shown needed: the bounds, or integrality, can be infeasible without any
  // row.  That row is tested alone before the search ends.
  bool firstNarrowed = false;
  for (;;) {
    if (iis_trace_now(model, w, 0) < 0) return KXERR_USER_INTERRUPT;
    if (lastInfeasible && w->use_sfilter) {
      const int rc = iis_search_sensitivity(model, s, relax_for_good);
      if (rc) return rc;
    }
    if (!choose_largest(s) && !firstNarrowed && !s.groups.empty() && s.groups[0]->size() == 1) {
      firstNarrowed = true;
      s.test_index = 0;
      s.test = s.groups[0].get();
      s.relaxed.clear();
      s.kept.clear();
      if (s.relaxed.insert(s.test->items().front())) return KXERR_NOT_ENOUGH_MEMORY;
      int rc = relax_half(model, s);
      bool feasible = false;
      if (!rc) rc = iis_search_test(model, w, &feasible);
      if (!rc && !feasible && iis_search_drop_relaxed(s, r)) rc = KXERR_NOT_ENOUGH_MEMORY;
      if (!rc) rc = restore_half(model, s, feasible);
      if (rc) return rc;
      continue;
    }
    if (!choose_largest(s)) {
      // The pool is empty and every group holds one row; a group that the
      // sensitivity pass emptied holds none and is left out.
      if (iis_trace_now(model, w, 1) < 0) return KXERR_USER_INTERRUPT;
      iis_gbs_write_result(s, n_iis_rows, rows);
      r->nActiveNodes -= *n_iis_rows;
      return 0;
    }
    *n_iis_rows = static_cast<int>(s.groups.size());
    int rc = iis_gbs_split(model, s);
    if (!rc) rc = relax_half(model, s);
    if (rc) return rc;
    bool feasible = false;
    rc = iis_search_test(model, w, &feasible);
    if (rc) return rc;
    if (!feasible) {
      if (iis_search_drop_relaxed(s, r)) return KXERR_NOT_ENOUGH_MEMORY;
    } else {
      if (s.test_index == 0) firstNarrowed = true;
      rc = iis_gbs_narrow(model, s);
      if (rc) return rc;
    }
    rc = restore_half(model, s, feasible);
    if (rc) return rc;
    lastInfeasible = !feasible;
  }
}
