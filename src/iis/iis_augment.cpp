// The augmented model of an IIS filter run and the switching of single rows.
//
// The costs and the quadratic terms of the objective become 0.  Under the norms with
// elastic columns every row k gets one elastic column (-1 for 'L' and 'E' rows, +1 for
// 'G' rows) and every 'E' row a second one (+1), so that a row is switched off by one
// cost or bound change.  The largest violation norm adds a bound column t and one row
// e_k - t <= 0 per elastic column.  Under the original-row norm a row is switched off
// by giving it type 'N'.
#include <new>
#include <string>
#include <vector>

#include "iis/iis_work.h"
#include "runtime/mem.h"

namespace {

constexpr double kInf = 1e30;

// The columns and rows an adding call left in the model beyond the original ones are
// counted as added even when the call failed part way (an addition that runs out of
// memory after it has grown the model reports the failure with the new entries in
// place), so that the restore removes them.  0, or the run's code for the call's rc.
int after_add(KXmodel model, IisWork *w, int rc) {
  int cols = 0, rows = 0;
  if (!KXgetInfo(model, KX_IINFO_NUM_VARS, &cols) && cols > w->n_cols)
    w->n_added_cols = cols - w->n_cols;
  if (!KXgetInfo(model, KX_IINFO_NUM_CONS, &rows) && rows > w->n_rows)
    w->n_added_rows = rows - w->n_rows;
  return rc ? iis_failed_call(rc) : 0;
}

int add_elastic_columns(KXmodel model, IisWork *w) {
  const int m = w->n_rows, n = w->n_cols, ne = w->n_elastic;
  std::vector<int> starts(static_cast<size_t>(ne) + 1, 0), rows;
  std::vector<double> vals, cost(static_cast<size_t>(ne)), lo(static_cast<size_t>(ne), 0.0),
      up(static_cast<size_t>(ne));
  for (int k = 0; k < ne; ++k) {
    const int r = k < m ? k : w->eq_rows[k - m];
    const char t = w->saved_row_types[r];
    double a = 0.0;
    if (k >= m)
      a = 1.0;
    else if (t == 'L' || t == 'E')
      a = -1.0;
    else if (t == 'G')
      a = 1.0;
    // A free row's elastic column has no coefficient.
    if (a != 0.0) {
      rows.push_back(r);
      vals.push_back(a);
    }
    starts[k + 1] = static_cast<int>(rows.size());
    switch (w->norm) {
      case IIS_NORM_ONE_OBJ: cost[k] = w->elastic_weight; up[k] = kInf; break;
      case IIS_NORM_INF_OBJ: cost[k] = 0.0; up[k] = kInf; break;
      default: cost[k] = w->elastic_weight; up[k] = 0.0; break;
    }
  }
  if (rows.empty()) {
    rows.push_back(0);
    vals.push_back(0.0);
  }
  if (int rc = after_add(model, w,
                         KXaddVariables(model, ne, nullptr, nullptr, starts.data(), nullptr,
                                        vals.data(), rows.data(), cost.data(), lo.data(), up.data())))
    return rc;
  for (int k = 0; k < ne; ++k) w->elastic_cols[k] = n + k;
  return 0;
}

// The bound column t and the rows e_k - t <= 0 of the largest violation norm.
int add_bound_rows(KXmodel model, IisWork *w) {
  const int n = w->n_cols, ne = w->n_elastic;
  const int noStart[2] = {0, 0};
  const int noRow = 0;
  const double noVal = 0.0, one = 1.0, zero = 0.0, inf = kInf;
  if (int rc = after_add(model, w,
                         KXaddVariables(model, 1, nullptr, nullptr, noStart, nullptr, &noVal, &noRow,
                                        &one, &zero, &inf)))
    return rc;
  const int t = n + ne;
  if (ne <= 0) return 0;
  const size_t m = static_cast<size_t>(ne);
  std::vector<int> starts(m + 1), cols(2 * m);
  std::vector<double> vals(2 * m), rhs(m, 0.0);
  std::string types(m, 'L');
  for (int k = 0; k < ne; ++k) {
    starts[k] = 2 * k;
    cols[2 * k] = n + k;
    vals[2 * k] = 1.0;
    cols[2 * k + 1] = t;
    vals[2 * k + 1] = -1.0;
  }
  starts[ne] = 2 * ne;
  return after_add(model, w,
                   KXaddConstraints(model, ne, types.c_str(), nullptr, starts.data(), vals.data(),
                                    cols.data(), rhs.data()));
}

// The quadratic terms of the objective are kept aside and set to 0: the working model
// measures violation only.  A quadratic objective left in place would let the solves
// trade violation against it, so a feasible candidate set could end with positive
// elastic values, and the dual prices of the sensitivity filter would not be those of
// the violation alone.
int zero_objective_quadratic(KXmodel model, IisWork *w) {
  if (!model->padQCcoef || !model->paiQCrows) return 0;
  int count = 0;
  for (int k = 0; k < model->nQCnnz; ++k)
    if (model->paiQCrows[k] < 0) ++count;
  if (count == 0) return 0;
  if (mem_calloc_doubles(&w->saved_obj_qc, static_cast<mem_count_t>(count), MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  w->n_obj_qc = 0;
  for (int k = 0; k < model->nQCnnz; ++k)
    if (model->paiQCrows[k] < 0) {
      w->saved_obj_qc[w->n_obj_qc++] = model->padQCcoef[k];
      model->padQCcoef[k] = 0.0;
    }
  return 0;
}

int build(KXmodel model, IisWork *w) {
  const int m = w->n_rows, n = w->n_cols;
  for (int j = 0; j < n; ++j) w->col_index[j] = j;
  for (int i = 0; i < m; ++i) w->row_index[i] = i;
  if (m > 0) {
    const int rc = KXgetLPData(model, nullptr, nullptr, nullptr, nullptr, w->saved_row_types,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (rc) return iis_failed_call(rc);
  }
  w->n_eq_rows = 0;
  for (int i = 0; i < m; ++i)
    if (w->saved_row_types[i] == 'E') w->eq_rows[w->n_eq_rows++] = i;

  std::vector<double> zeros(static_cast<size_t>(n) + 1, 0.0);
  int rc = n > 0 ? KXmodifyObjective(model, n, w->col_index, zeros.data()) : 0;
  if (!rc) rc = KXmodifyObjConstant(model, 0.0);
  if (rc) return iis_failed_call(rc);
  rc = zero_objective_quadratic(model, w);
  if (rc) return rc;

  if (w->norm == IIS_NORM_ONE_ORG || m == 0) {
    w->n_elastic = 0;
    return 0;
  }
  w->n_elastic = m + w->n_eq_rows;
  rc = add_elastic_columns(model, w);
  if (!rc && w->norm == IIS_NORM_INF_OBJ) rc = add_bound_rows(model, w);
  return rc;
}

// 0, or the run's code for a change of the working model that failed with rc.
int refused(KXmodel model, IisWork *w, int rc) {
  if (!rc) return 0;
  if (iis_logs_at(model, w, 2)) iis_log(model, "%s", "\nUnable to modify model data...\n");
  return iis_failed_call(rc);
}

// Switches row r off (on = false) or on.
int switch_row(KXmodel model, IisWork *w, int r, bool on) {
  const int m = w->n_rows, n = w->n_cols;
  if (r < 0 || r >= m) return KXERR_INDEX_OUT_OF_RANGE;
  const int e = w->saved_row_types[r] == 'E' ? iis_eq_position(w, r) : -1;
  switch (w->norm) {
    case IIS_NORM_ONE_ORG: {
      const char t = on ? w->saved_row_types[r] : 'N';
      (void)KXmodifyConstraintType(model, 1, &r, &t);
      return 0;
    }
    case IIS_NORM_INF_OBJ: {
      if (w->n_added_rows <= 0) return 0;
      const char t = on ? 'L' : 'N';
      const int a = m + r;
      (void)KXmodifyConstraintType(model, 1, &a, &t);
      if (e >= 0) {
        const int b = 2 * m + e;
        (void)KXmodifyConstraintType(model, 1, &b, &t);
      }
      return 0;
    }
    case IIS_NORM_ONE_OBJ: {
      if (w->n_added_cols <= 0) return 0;
      const double c = on ? w->elastic_weight : 0.0;
      const int a = n + r;
      if (int rc = refused(model, w, KXmodifyObjective(model, 1, &a, &c))) return rc;
      if (e >= 0) {
        const int b = n + m + e;
        if (int rc = refused(model, w, KXmodifyObjective(model, 1, &b, &c))) return rc;
      }
      return 0;
    }
    default: {
      if (w->n_added_cols <= 0) return 0;
      const double u = on ? 0.0 : kInf;
      const int a = n + r;
      if (int rc = refused(model, w, KXmodifyUpperBounds(model, 1, &a, &u))) return rc;
      if (e >= 0) {
        const int b = n + m + e;
        if (int rc = refused(model, w, KXmodifyUpperBounds(model, 1, &b, &u))) return rc;
      }
      return 0;
    }
  }
}

}  // namespace

int iis_build_augmented(KXmodel model, IisWork *w) {
  try {
    return build(model, w);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

int iis_drop_row(KXmodel model, IisWork *w, int r) { return switch_row(model, w, r, false); }

int iis_enforce_row(KXmodel model, IisWork *w, int r) { return switch_row(model, w, r, true); }
