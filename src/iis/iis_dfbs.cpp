// The depth-first binary search filter: its driver (the shared filter run with this
// row search) and its necessary-row search.
//
// The search follows one candidate set down by halving: it relaxes half of the test
// set and solves.  When the working model stays infeasible the relaxed half is not
// needed and stays relaxed, and the search goes on with the kept half; when it becomes
// feasible a needed row lies in the relaxed half, the kept half is set aside in the
// pool, and the search goes on with the relaxed half.  A single row left this way is
// needed and joins the IIS; the search then starts again on the pool.
//
// Under the original-row norm a row is relaxed by giving it type 'N'.  A dropped row
// keeps that type until the necessary searches end, so that the later tests see the
// model without it; the reset before the sufficiency searches gives every row its
// type back.
#include "iis/iis_row_sets.h"
#include "model/solution.h"

int iis_filter_dfbs(KXmodel model, int *n_suf_rows, int *n_iis_rows, int *rows,
                    int *n_suf_bounds, int *n_iis_bounds, int *cols, int *bound_types, void *) {
  const IisFilterPlan plan{/*use_ltf=*/0, /*zero_counts=*/0, iis_dfbs_step};
  return iis_run_filter(model, plan, n_suf_rows, n_iis_rows, rows, n_suf_bounds, n_iis_bounds,
                        cols, bound_types);
}

int iis_dfbs_advance(KXmodel, IisBinarySearch &s, int *n_iis_rows, bool lastInfeasible,
                     bool *finished) {
  *finished = false;
  IisRowSet &iis = *s.groups[0];
  if (s.test->size() > 1) return 0;
  // The rows not dropped: those of the test set, the pool and the IIS set.
  const int left = s.w->n_rows - s.dropped.size();
  if (left == iis.size()) {
    *finished = true;
    return 0;
  }
  // The last undecided row is tested by itself: a test set that only infeasible
  // outcomes narrowed may hold a row that is not needed.
  if (left == iis.size() + 1 && lastInfeasible) return 0;
  if (s.test->move_all_to(&iis) || s.pool.move_all_to(s.test)) return KXERR_NOT_ENOUGH_MEMORY;
  *n_iis_rows = iis.size();
  // Nothing left to test: the phase ends without a solve of the unchanged model.
  if (s.test->size() == 0 && left == iis.size()) *finished = true;
  return 0;
}

int iis_dfbs_split(KXmodel, IisBinarySearch &s) {
  s.relaxed.clear();
  s.kept.clear();
  int pos = 0;
  for (const IisRowItem &it : s.test->items()) {
    IisRowSet &half = (pos % 2 == 0) ? s.relaxed : s.kept;
    if (half.insert(it)) return KXERR_NOT_ENOUGH_MEMORY;
    ++pos;
  }
  return 0;
}

int iis_dfbs_step(KXmodel model, IisWork *w, int *, int *n_iis_rows, int *rows, int *, int *) {
  if (!n_iis_rows || !rows) return KXERR_ILLEGAL_NULL_POINTER;
  IisResult *r = iis_result_of(model);
  if (!r) return KXERR_USER_INTERRUPT;
  const int m = w->n_rows;
  IisBinarySearch s;
  s.w = w;
  s.test = &s.own_test;
  s.test_index = 0;
  if (s.add_group() || s.check()) return KXERR_NOT_ENOUGH_MEMORY;
  for (int i = 0; i < m; ++i)
    if (s.test->insert(iis_row_item(w, i))) return KXERR_NOT_ENOUGH_MEMORY;

  if (iis_search_begin(model, w, n_iis_rows)) return KXERR_USER_INTERRUPT;
  bool lastInfeasible = true;
  for (;;) {
    if (iis_trace_now(model, w, 0) < 0) return KXERR_USER_INTERRUPT;
    if (lastInfeasible && w->use_sfilter) {
      const int rc = iis_search_sensitivity(model, s, iis_item_relax);
      if (rc) return rc;
    }
    bool finished = false;
    int rc = iis_dfbs_advance(model, s, n_iis_rows, lastInfeasible, &finished);
    if (rc) return rc;
    if (finished) {
      if (iis_trace_now(model, w, 1) < 0) return KXERR_USER_INTERRUPT;
      *n_iis_rows = 0;
      for (const IisRowItem &it : s.groups[0]->items()) {
        rows[*n_iis_rows] = it.row;
        ++*n_iis_rows;
      }
      r->nActiveNodes -= *n_iis_rows;
      return 0;
    }
    // Every undecided row is in the test set or the pool; an empty test set here
    // would repeat the same solve.
    if (s.test->size() == 0) return KXERR_INTERNAL_ERROR;
    rc = iis_dfbs_split(model, s);
    if (rc) return rc;
    for (const IisRowItem &it : s.relaxed.items()) {
      rc = iis_item_relax(model, w, it);
      if (rc) return rc;
    }
    bool feasible = false;
    rc = iis_search_test(model, w, &feasible);
    if (rc) return rc;
    if (!feasible) {
      // The relaxed half is not needed: it stays relaxed.
      if (iis_search_drop_relaxed(s, r)) return KXERR_NOT_ENOUGH_MEMORY;
    } else {
      for (const IisRowItem &it : s.kept.items()) {
        if (s.pool.insert(it)) return KXERR_NOT_ENOUGH_MEMORY;
        s.test->erase(it.row);
      }
      for (const IisRowItem &it : s.relaxed.items()) {
        rc = iis_item_enforce(model, w, it);
        if (rc) return rc;
      }
    }
    lastInfeasible = !feasible;
  }
}
