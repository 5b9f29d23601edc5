// The sufficiency searches: each IIS member is taken out of the full working model on
// its own; a member whose removal alone makes the model feasible is sufficient and
// moves to the front of its array.
#include <cstdio>
#include <utility>

#include "iis/iis_work.h"
#include "model/solution.h"

namespace {

// A bound at this magnitude counts as absent; point_outside_bounds in the sub-solve uses the same
// limit.
constexpr double kInf = 1e30;

// Both cursors must be 0 before the trace call, since iis_under_test subtracts them from the IIS
// counts in phases 4 and 8. Clearing trace_rows makes the forced line start with a new column
// header.
int start_search(KXmodel model, IisWork *w, int phase) {
  w->phase = phase;
  w->row_pos = w->col_pos = 0;
  if (iis_logs_at(model, w, 1)) w->trace_rows = 0;
  std::snprintf(w->tag, sizeof w->tag, "%s", "-");
  return iis_trace_now(model, w, 1) < 0 ? KXERR_USER_INTERRUPT : 0;
}

}  // namespace

// Sufficient rows are gathered by swapping into the front of rows, so the order of the others can
// change: {4, 7, 9} with only 9 sufficient becomes {9, 7, 4} and a count of 1. The front part
// never grows past row_pos, so untested rows stay in place.
int iis_sufficient_rows(KXmodel model, IisWork *w, int *n_suf_rows, int *n_iis_rows, int *rows,
                        int *, int *, int *, int) {
  if (!n_suf_rows || !n_iis_rows) return KXERR_ILLEGAL_NULL_POINTER;
  IisResult *r = iis_result_of(model);
  *n_suf_rows = 0;
  int rc = start_search(model, w, 4);
  if (rc) return rc;
  int lastEnforce = 0;
  for (w->row_pos = 0; w->row_pos < *n_iis_rows; ++w->row_pos) {
    if (iis_trace_now(model, w, 0) < 0) return KXERR_USER_INTERRUPT;
    const int row = rows[w->row_pos];
    if (iis_drop_row(model, w, row)) return KXERR_INTERNAL_ERROR;
    // A return code of 0 does not imply a verdict: a sub-solve that stops at its own iteration
    // limit can leave -1, which ends the search below.
    int verdict = -1;
    rc = iis_solve_subproblem(model, w, &verdict);
    if (rc) return rc;
    if (verdict == 1) {
      std::swap(rows[w->row_pos], rows[*n_suf_rows]);
      ++*n_suf_rows;
      iis_set_tag(model, w, "\nDF-SUFF_R(%7d)", row);
    } else if (verdict == 0) {
      iis_set_tag(model, w, "\nDF-NECE_R(%7d)", row);
    } else {
      (void)iis_enforce_row(model, w, row);
      return KXERR_NUMERICAL_INSTABILITY;
    }
    // The row has to be back before the next one is dropped, because each member is tested against
    // the otherwise full model.
    lastEnforce = iis_enforce_row(model, w, row);
    if (r) --r->nActiveNodes;
  }
  if (iis_trace_now(model, w, 1) < 0) return KXERR_USER_INTERRUPT;
  return lastEnforce;
}

// Works like the row search, on pairs of cols and bound_types: a type below 1 means the lower
// bound of the column, other values the upper one.
int iis_sufficient_bounds(KXmodel model, IisWork *w, int *, int *, int *, int *n_suf_bounds,
                          int *n_iis_bounds, int *cols, int *bound_types,
                          const double *saved_lower, const double *saved_upper) {
  if (!n_suf_bounds || !n_iis_bounds) return KXERR_ILLEGAL_NULL_POINTER;
  IisResult *r = iis_result_of(model);
  *n_suf_bounds = 0;
  int rc = start_search(model, w, 8);
  if (rc) return rc;
  for (w->col_pos = 0; w->col_pos < *n_iis_bounds; ++w->col_pos) {
    if (iis_trace_now(model, w, 0) < 0) return KXERR_USER_INTERRUPT;
    // A copy, because the swap below moves another column into this slot while put_back still
    // needs the tested one.
    int j = cols[w->col_pos];
    const int t = bound_types[w->col_pos];
    const double off = t < 1 ? -kInf : kInf;
    if ((t < 1 ? KXmodifyLowerBounds(model, 1, &j, &off) : KXmodifyUpperBounds(model, 1, &j, &off)))
      return KXERR_INTERNAL_ERROR;
    int verdict = -1;
    rc = iis_solve_subproblem(model, w, &verdict);
    // Taken from the saved arrays by column index, as the model itself now holds the infinite
    // value.
    const double back = t < 1 ? saved_lower[j] : saved_upper[j];
    auto put_back = [&]() {
      return t < 1 ? KXmodifyLowerBounds(model, 1, &j, &back) : KXmodifyUpperBounds(model, 1, &j, &back);
    };
    // The bound goes back first, but the code returned is that of the solve.
    if (rc) {
      (void)put_back();
      return rc;
    }
    if (verdict == 1) {
      std::swap(cols[w->col_pos], cols[*n_suf_bounds]);
      // The types must move in step with the columns, or a bound would be paired with the wrong
      // side.
      std::swap(bound_types[w->col_pos], bound_types[*n_suf_bounds]);
      ++*n_suf_bounds;
      iis_set_tag(model, w, "\nDF-SUFF_C(%7d)", j);
    } else if (verdict == 0) {
      iis_set_tag(model, w, "\nDF-NECE_C(%7d)", j);
    } else {
      (void)put_back();
      return KXERR_NUMERICAL_INSTABILITY;
    }
    // Later members are tested with this bound in force, so a failed restore ends the search.
    rc = put_back();
    if (rc) return rc;
    if (r) --r->nActiveNodes;
  }
  return iis_trace_now(model, w, 1) < 0 ? KXERR_USER_INTERRUPT : 0;
}
