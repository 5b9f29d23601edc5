// The deletion filter: its driver (the shared filter run with this row search) and
// its necessary-row search.
//
// The search switches off one undecided row at a time and re-solves: when the working
// model stays infeasible the row is not needed and stays off; when it becomes feasible
// the row belongs to the IIS and is switched on again.  The sensitivity filter drops,
// without a solve, every undecided row whose dual price at the current infeasible
// solution is zero.
#include <cstdio>
#include <cstdlib>

#include "iis/iis_work.h"
#include "model/solution.h"

int iis_filter_deletion(KXmodel model, int *n_suf_rows, int *n_iis_rows, int *rows,
                        int *n_suf_bounds, int *n_iis_bounds, int *cols, int *bound_types,
                        void *) {
  const IisFilterPlan plan{/*use_ltf=*/1, /*zero_counts=*/0, iis_deletion_step};
  return iis_run_filter(model, plan, n_suf_rows, n_iis_rows, rows, n_suf_bounds, n_iis_bounds,
                        cols, bound_types);
}

namespace {

// Restricts the search to the rows a pre-filter left in rows[0 .. count-1].
void start_from_candidates(KXmodel model, IisWork *w, const int *rows, int count) {
  const int m = w->n_rows;
  for (int k = 0; k < m; ++k) {
    (void)iis_drop_row(model, w, w->row_list[k].index);
    w->row_list[k].state = 0;
  }
  std::qsort(w->row_list, static_cast<size_t>(m), sizeof(IisRankEntry), iis_cmp_index_asc);
  for (int k = 0; k < count; ++k) {
    const int r = rows[k];
    if (r < 0 || r >= m) continue;
    w->row_list[r].state = -1;
    (void)iis_enforce_row(model, w, r);
  }
  std::qsort(w->row_list, static_cast<size_t>(m), sizeof(IisRankEntry), iis_cmp_key_desc);
}

}  // namespace

int iis_deletion_step(KXmodel model, IisWork *w, int *, int *n_iis_rows, int *rows, int *,
                      int *) {
  if (!n_iis_rows || !rows) return KXERR_ILLEGAL_NULL_POINTER;
  IisResult *r = iis_result_of(model);
  if (!r) return KXERR_USER_INTERRUPT;
  const int m = w->n_rows;
  bool sfilterPending = true;
  w->phase = 1;
  if (iis_logs_at(model, w, 1)) w->trace_rows = 0;
  std::snprintf(w->tag, sizeof w->tag, "%s", "-");
  if (*n_iis_rows != 0) {
    start_from_candidates(model, w, rows, *n_iis_rows);
    sfilterPending = false;
  }
  *n_iis_rows = 0;
  w->row_pos = w->col_pos = 0;
  if (iis_trace_now(model, w, 1) < 0) return KXERR_USER_INTERRUPT;
  int lastChange = 0;
  for (;;) {
    if (iis_trace_now(model, w, 0) < 0) return KXERR_USER_INTERRUPT;
    if (sfilterPending && w->use_sfilter) {
      lastChange = iis_sensitivity_filter(model, w, w->row_pos, &r->nDroppedRows);
      if (iis_trace_now(model, w, 0) < 0) return KXERR_USER_INTERRUPT;
    }
    while (w->row_pos < m && w->row_list[w->row_pos].state != -1) ++w->row_pos;
    if (w->row_pos >= m) {
      if (iis_trace_now(model, w, 1) < 0) return KXERR_USER_INTERRUPT;
      return lastChange;
    }
    IisRankEntry &e = w->row_list[w->row_pos];
    const int row = e.index;
    (void)iis_drop_row(model, w, row);
    int verdict = -1;
    const int rc = iis_solve_subproblem(model, w, &verdict);
    if (rc) return rc;
    if (verdict == 1) {
      rows[*n_iis_rows] = row;
      ++*n_iis_rows;
      iis_set_tag(model, w, "\nDF-KEEP_R(%7d)", row);
      lastChange = iis_enforce_row(model, w, row);
      e.state = 1;
      sfilterPending = false;
      ++w->row_pos;
    } else if (verdict == 0) {
      iis_set_tag(model, w, "\nDF-DELE_R(%7d)", row);
      e.state = 0;
      ++w->row_pos;
      ++r->nDroppedRows;
      sfilterPending = true;
    } else {
      // No verdict: the rows kept so far stay, the search stops undecided.
      return KXERR_NUMERICAL_INSTABILITY;
    }
    --r->nActiveNodes;
  }
}
