// The necessary-bound search of the IIS filters, and the reset of the working model
// to its full form before the sufficiency searches.
//
// The bound search drops one column bound at a time and re-solves: a bound without
// which the working model becomes feasible belongs to the IIS and is put back (in a
// linear program the column's other bound is then dropped for the rest of the run: an
// IIS of an LP holds both bounds of one column only when they cross; with integers or
// crossed bounds the other bound is tested too, and listed as well when it is needed);
// a bound that is not needed stays dropped.
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "iis/iis_work.h"
#include "model/solution.h"

namespace {

constexpr double kInf = 1e30;

int set_lower(KXmodel model, int j, double v) { return KXmodifyLowerBounds(model, 1, &j, &v); }
int set_upper(KXmodel model, int j, double v) { return KXmodifyUpperBounds(model, 1, &j, &v); }

int drop_bound(KXmodel model, int j, int type) {
  return type < 0 ? set_lower(model, j, -kInf) : set_upper(model, j, kInf);
}

// Column status in the model's current solution, or 1 (basic) when there is none.
int column_status(KXmodel model, int j) {
  const LpNlpSolution *s = model->pSolution;
  if (!s || !s->panCstatus || j >= s->nVarsHeld) return 1;
  return s->panCstatus[j];
}

// A pure LP's nonbasic column whose bound is dropped moves to the status of its other
// side (free at zero when none is left).
void set_column_status(KXmodel model, int j, int status) {
  LpNlpSolution *s = model->pSolution;
  if (s && s->panCstatus && j < s->nVarsHeld) s->panCstatus[j] = status;
}

// Bounds whose reduced cost is zero at the current optimal solution are not needed:
// both are dropped without a solve.  Reduced costs of an infeasible end prove nothing.  0, or 2015 when an upper bound could not be dropped.
int bound_sensitivity_pass(KXmodel model, IisWork *w, IisResult *r) {
  double optTol = 0.0;
  (void)KXgetModelDouParameter(model, KX_DPARAM_SOLVER_OPTTOL, &optTol);
  const double tol = optTol / 100.0;
  const LpNlpSolution *s = model->pSolution;
  if (!s || !s->padDj || !iis_solution_is_optimal(w)) return 0;
  int dropped = 0, rc = 0;
  for (int k = w->col_pos; k < w->n_cols; ++k) {
    IisRankEntry &e = w->col_list[k];
    if (e.state != -1 || e.index >= s->nVarsHeld) continue;
    if (std::fabs(s->padDj[e.index]) > tol) continue;
    e.state = 0;
    (void)set_lower(model, e.index, -kInf);
    if (set_upper(model, e.index, kInf)) {
      rc = KXERR_INTERNAL_ERROR;
      ++dropped;
      --r->nActiveNodes;
      break;
    }
    if (iis_logs_at(model, w, 3)) iis_log(model, "\nSF-DELE_C(%7d)", e.index);
    ++dropped;
    --r->nActiveNodes;
  }
  r->nDroppedBnds += dropped;
  return rc;
}

// State of a column entry whose two bounds are both needed.
constexpr int kBothBounds = 2;

// Lists the second bound of every column whose two bounds are both needed, after the
// column's first one.  Without it the set reported would be feasible.  The list has
// room for one entry per column of the model (what a caller's buffers hold), so the
// second bounds are added after the search, as far as that room goes.  In a linear
// program this happens only to a column whose bounds cross: the two bounds are then
// the whole IIS.  An IIS with more bounds than the model has columns (integrality can
// make both bounds of several columns needed) cannot be listed whole: 2029, with the
// bounds that fit left in the list, each of them a true member.  A column whose second
// bound is listed counts as kept, so that a second call lists nothing twice.
int list_second_bounds(IisWork *w, const IisResult *r, int *n_iis_bounds, int *cols,
                       int *bound_types) {
  const int listed = *n_iis_bounds;
  for (int k = 0; k < listed; ++k) {
    const int j = cols[k];
    if (j < 0 || j >= w->n_cols || w->col_list[j].index != j) continue;
    if (w->col_list[j].state != kBothBounds) continue;
    if (*n_iis_bounds >= r->nColsCap) return KXERR_FEATURE_NOT_YET_SUPPORTED;
    cols[*n_iis_bounds] = j;
    bound_types[*n_iis_bounds] = -bound_types[k];
    ++*n_iis_bounds;
    w->col_list[j].state = 1;
  }
  return 0;
}

// Puts the caller's bounds back on the columns that are binary again.  The MIP takes
// a 'B' column with the bounds it holds, so a binary whose bounds the bound search
// dropped would be a free integer in the sufficiency searches: the model they test
// would not be the caller's, and a row of such columns without an integer solution
// (2x0 + 2x1 + 2x2 = 5) would keep branch and bound from ever closing.  The other
// columns keep the bounds the bound search left.
int put_back_binary_bounds(KXmodel model, const IisWork *w, const double *saved_lower,
                           const double *saved_upper) {
  const int n = w->n_cols < model->nVars ? w->n_cols : model->nVars;
  bool any = false;
  for (int j = 0; j < n && !any; ++j)
    any = w->saved_col_types[j] == 'B' &&
          (model->padL[j] != saved_lower[j] || model->padU[j] != saved_upper[j]);
  if (!any) return 0;
  std::vector<double> lower(model->padL, model->padL + n), upper(model->padU, model->padU + n);
  for (int j = 0; j < n; ++j)
    if (w->saved_col_types[j] == 'B') {
      lower[j] = saved_lower[j];
      upper[j] = saved_upper[j];
    }
  return iis_put_back_bounds(model, n, lower.data(), upper.data());
}

// The necessary-bound search proper; iis_bound_step below wraps it.
int bound_search(KXmodel model, IisWork *w, IisResult *r, int *n_iis_bounds, int *cols,
                 int *bound_types, const double *saved_lower, const double *saved_upper) {
  *n_iis_bounds = 0;
  w->phase = 2;
  w->row_pos = w->col_pos = 0;
  if (iis_logs_at(model, w, 1)) w->trace_rows = 0;
  std::snprintf(w->tag, sizeof w->tag, "%s", "-");
  bool bfilterPending = false;
  int lastChange = 0;
  if (iis_trace_now(model, w, 1) < 0) return KXERR_USER_INTERRUPT;
  const int n = w->n_cols;
  for (;;) {
    if (iis_trace_now(model, w, 0) < 0) return KXERR_USER_INTERRUPT;
    if (bfilterPending && w->use_sfilter) {
      lastChange = bound_sensitivity_pass(model, w, r);
      if (iis_trace_now(model, w, 0) < 0) return KXERR_USER_INTERRUPT;
    }
    while (w->col_pos < n && w->col_list[w->col_pos].state != -1) ++w->col_pos;
    if (w->col_pos >= n) {
      const int listRc = list_second_bounds(w, r, n_iis_bounds, cols, bound_types);
      (void)iis_trace_now(model, w, 1);
      return listRc ? listRc : lastChange;
    }
    IisRankEntry &e = w->col_list[w->col_pos];
    const int j = e.index;
    const double L = model->padL[j], U = model->padU[j];
    auto finite = [](double v) { return v > -kInf && v < kInf; };
    int type = 0, tries = 1;
    if ((U >= kInf && L <= -kInf) || iis_is_semicontinuous(model, j)) {
      // A free column has no bound to test.  A semicontinuous column's bounds are part
      // of its restriction (the model takes no change of them): they stay in force,
      // like integrality, and are not listed.
      ++r->nDroppedBnds;
      e.state = 0;
      iis_set_tag(model, w, "\nFR-SKIP_N(%7d)", j);
      if (iis_logs_at(model, w, 3)) iis_log(model, "%s", w->tag);
      ++w->col_pos;
      --r->nActiveNodes;
      continue;
    }
    const int status = column_status(model, j);
    if (U >= kInf && finite(L)) {
      type = -1;
      if (w->is_pure_lp && status < 0) set_column_status(model, j, KX_BASTYPE_FNUL);
    } else if (finite(U) && L <= -kInf) {
      type = 1;
      if (w->is_pure_lp && status < 0) set_column_status(model, j, KX_BASTYPE_FNUL);
    } else if (finite(U) && finite(L)) {
      tries = 2;
      type = 1;
      if (w->is_pure_lp) {
        if (status == KX_BASTYPE_ATLO || status == KX_BASTYPE_SBAS) {
          type = -1;
          set_column_status(model, j, KX_BASTYPE_ATUP);
        } else if (status == KX_BASTYPE_ATUP) {
          set_column_status(model, j, KX_BASTYPE_ATLO);
        }
      }
    } else {
      // Bounds that are not numbers pass none of the tests above; the column is
      // passed over undecided.
      std::printf("** warning for bound range (4)\n");
      ++w->col_pos;
      continue;
    }
    for (int t = 0; t < tries; ++t) {
      if (t == 1) type = -type;
      if (drop_bound(model, j, type)) return KXERR_INTERNAL_ERROR;
      int verdict = -1;
      const int rc = iis_solve_subproblem(model, w, &verdict);
      if (rc) return rc;
      lastChange = 0;
      if (verdict == 1 && e.state == 1) {
        // The column's other bound is needed as well (integrality elsewhere can leave
        // a single point of the column's range to rule out, or the bounds cross): it
        // stays in force, so that the working model stays infeasible for the tests
        // that follow, and is listed when the search ends (list_second_bounds).
        lastChange = type < 0 ? set_lower(model, j, saved_lower[j]) : set_upper(model, j, saved_upper[j]);
        e.state = kBothBounds;
        break;
      }
      if (verdict == 0 && e.state == 1) {
        // Not needed beside the kept bound: it stays dropped.
        lastChange = drop_bound(model, j, type) ? KXERR_INTERNAL_ERROR : 0;
        break;
      }
      if (verdict == 1) {
        cols[*n_iis_bounds] = j;
        bound_types[*n_iis_bounds] = type;
        ++*n_iis_bounds;
        e.state = 1;
        lastChange = type < 0 ? set_lower(model, j, saved_lower[j]) : set_upper(model, j, saved_upper[j]);
        iis_set_tag(model, w, type < 0 ? "\nLB-KEEP_N(%7d)" : "\nUB-KEEP_N(%7d)", j);
        if (iis_logs_at(model, w, 3)) iis_log(model, "%s", w->tag);
        bfilterPending = false;
        // In a linear program an IIS holds both bounds of one column only when they
        // cross (lower above upper), so otherwise the other one is dropped without a
        // test.  With integers, or crossed bounds, it may be needed too: it is tested
        // next, with the kept bound in force.
        const bool crossed = saved_lower[j] > saved_upper[j];
        if (t == 0 && tries == 2 && (!w->is_pure_lp || crossed)) continue;
        if (type < 0 ? set_upper(model, j, kInf) : set_lower(model, j, -kInf))
          return KXERR_INTERNAL_ERROR;
        break;
      }
      if (verdict == 0) {
        iis_set_tag(model, w, type < 0 ? "\nLB-DELE_N(%7d)" : "\nUB-DELE_N(%7d)", j);
        if (iis_logs_at(model, w, 3)) iis_log(model, "%s", w->tag);
        lastChange = drop_bound(model, j, type) ? KXERR_INTERNAL_ERROR : 0;
        if (t == tries - 1) {
          e.state = 0;
          ++r->nDroppedBnds;
        }
        bfilterPending = true;
        continue;
      }
      // No verdict: what was found stays, the search stops undecided.
      std::printf("** warning for bound range (7)\n");
      return KXERR_NUMERICAL_INSTABILITY;
    }
    ++w->col_pos;
    --r->nActiveNodes;
  }
}

}  // namespace

int iis_bound_step(KXmodel model, IisWork *w, int *, int *, int *, int *, int *n_iis_bounds,
                   int *cols, int *bound_types, const double *saved_lower,
                   const double *saved_upper, int *, int) {
  if (!n_iis_bounds) return KXERR_ILLEGAL_NULL_POINTER;
  IisResult *r = iis_result_of(model);
  if (!r) return KXERR_USER_INTERRUPT;
  const int rc =
      bound_search(model, w, r, n_iis_bounds, cols, bound_types, saved_lower, saved_upper);
  // A search that stops early (a sub-solve without verdict, a spent budget) leaves the
  // members it has proven in the record: the second bound of a column whose two
  // bounds are both needed is one of them, though it is listed only at the end.
  if (rc) (void)list_second_bounds(w, r, n_iis_bounds, cols, bound_types);
  return rc;
}

int iis_reset_full_model(KXmodel model, IisWork *w, const double *saved_lower,
                         const double *saved_upper) {
  const int n = w->n_cols, m = w->n_rows, ne = w->n_elastic;
  int rc = 0;
  auto check = [&rc](int c) {
    if (c && !rc) rc = c;
  };
  const bool boundsBack = w->norm == IIS_NORM_ONE_OBJ || w->norm == IIS_NORM_ONE_BND;
  if (w->n_added_cols > 0) {
    for (int k = 0; k < ne; ++k) {
      const int j = n + k;
      if (w->norm == IIS_NORM_ONE_BND) {
        check(set_upper(model, j, 0.0));
      } else if (w->norm == IIS_NORM_ONE_OBJ) {
        check(KXmodifyObjective(model, 1, &j, &w->elastic_weight));
        check(set_upper(model, j, kInf));
      }
    }
  }
  if (w->norm == IIS_NORM_INF_OBJ && w->n_added_rows > 0) {
    for (int k = 0; k < w->n_added_rows; ++k) {
      const int i = m + k;
      const char t = 'L';
      check(KXmodifyConstraintType(model, 1, &i, &t));
    }
  }
  if (boundsBack && n > 0) {
    try {
      check(iis_put_back_bounds(model, n, saved_lower, saved_upper));
    } catch (const std::bad_alloc &) {
      check(KXERR_NOT_ENOUGH_MEMORY);
    }
  }
  if (w->saved_row_types && m > 0 && w->saved_row_types[0] != '\0')
    check(KXmodifyConstraintType(model, m, w->row_index, w->saved_row_types));
  if (w->saved_col_types && model->pachVarTypes && n > 0) {
    for (int j = 0; j < n; ++j) model->pachVarTypes[j] = w->saved_col_types[j];
    if (!boundsBack) {
      try {
        check(put_back_binary_bounds(model, w, saved_lower, saved_upper));
      } catch (const std::bad_alloc &) {
        check(KXERR_NOT_ENOUGH_MEMORY);
      }
    }
  }
  return rc;
}
