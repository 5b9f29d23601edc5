// The save at the start of every IIS filter run and the restore at its end: the
// caller's model gets back its objective, bounds, size, and row and column types.
#include <cstring>
#include <new>
#include <vector>

#include "iis/iis_work.h"
#include "model/solution.h"

namespace {

// Deletes count columns (or rows) from first on; 0 or the call's code.
int delete_trailing(KXmodel model, bool columns, int first, int count) {
  std::vector<int> idx(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) idx[k] = first + k;
  return columns ? KXdeleteVariables(model, count, idx.data())
                 : KXdeleteConstraints(model, count, idx.data());
}

// Deletes the *added columns (or rows) that follow the first original ones and clears
// *added once they are gone.  A deletion that failed part way leaves fewer of them in
// the model than *added says: only those still there are deleted.
int delete_added(KXmodel model, bool columns, int first, int *added) {
  if (*added <= 0) return 0;
  int now = 0;
  if (KXgetInfo(model, columns ? KX_IINFO_NUM_VARS : KX_IINFO_NUM_CONS, &now))
    return KXERR_INTERNAL_ERROR;
  const int count = now - first < *added ? now - first : *added;
  const int rc = count > 0 ? delete_trailing(model, columns, first, count) : 0;
  if (!rc) *added = 0;
  return rc;
}

// Runs one step of the restore.  Every step puts back one part of the model and can be
// repeated: a step that ran out of memory runs once more, since the failed call has
// given back what it took while it unwound; a second failure is the step's result.
// The steps do not depend on each other, so that a failed one leaves the others done.
template <typename Step>
int restore_step(Step step) {
  int rc = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      rc = step();
    } catch (const std::bad_alloc &) {
      rc = KXERR_NOT_ENOUGH_MEMORY;
    }
    if (rc != KXERR_NOT_ENOUGH_MEMORY) break;
  }
  return rc;
}

}  // namespace

bool iis_is_semicontinuous(KXmodel model, int j) {
  return model->nSCVars > 0 && model->paiSCpos && j >= 0 && j < model->nVars &&
         model->paiSCpos[j] > 0;
}

int iis_put_back_bounds(KXmodel model, int n, const double *lower, const double *upper) {
  if (n > model->nVars) n = model->nVars;
  std::vector<int> lo, up;
  std::vector<double> loVal, upVal;
  for (int j = 0; j < n; ++j) {
    if (model->padL[j] != lower[j]) {
      lo.push_back(j);
      loVal.push_back(lower[j]);
    }
    if (model->padU[j] != upper[j]) {
      up.push_back(j);
      upVal.push_back(upper[j]);
    }
  }
  int rc = 0;
  if (!lo.empty()) rc = KXmodifyLowerBounds(model, static_cast<int>(lo.size()), lo.data(), loVal.data());
  if (!up.empty()) {
    const int b = KXmodifyUpperBounds(model, static_cast<int>(up.size()), up.data(), upVal.data());
    if (!rc) rc = b;
  }
  return rc;
}

int iis_save_model(KXmodel model, IisWork *w) {
  int rc = iis_alloc_state(model, w);
  if (rc) return rc;
  for (int j = 0; j < w->n_cols; ++j) w->col_index[j] = j;
  for (int i = 0; i < w->n_rows; ++i) w->row_index[i] = i;
  rc = KXgetLPData(model, nullptr, &w->objconst0, w->saved_costs, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, w->saved_lower, w->saved_upper);
  if (!rc) rc = KXgetVarType(model, w->saved_col_types);
  return rc;
}

int iis_restore_model(KXmodel m, IisWork *w, bool rowTypesSaved) {
  if (LpNlpSolution *s = m->pSolution) {
    s->dSimIter += s->dSimIterSum;
    s->dBarIter += s->dBarIterSum;
    s->dSimIterSum = s->dBarIterSum = 0.0;
  }
  if (!w) return 0;
  int bad = 0;
  auto check = [&bad](int rc) {
    if (rc) bad = rc;
  };
  const int n = w->n_cols, rows = w->n_rows;
  check(restore_step([&] { return KXmodifyObjConstant(m, w->objconst0); }));
  if (w->saved_obj_qc && m->padQCcoef && m->paiQCrows) {
    int k = 0;
    for (int t = 0; t < m->nQCnnz && k < w->n_obj_qc; ++t)
      if (m->paiQCrows[t] < 0) m->padQCcoef[t] = w->saved_obj_qc[k++];
    if (k != w->n_obj_qc) bad = KXERR_INTERNAL_ERROR;
  }
  if (n > 0) {
    check(restore_step([&] { return KXmodifyObjective(m, n, w->col_index, w->saved_costs); }));
    check(restore_step([&] { return iis_put_back_bounds(m, n, w->saved_lower, w->saved_upper); }));
  }
  // The counts of added columns and rows stay until their deletion succeeded, so that a
  // second restore after a failed one still removes them.
  check(restore_step([&] { return delete_added(m, true, n, &w->n_added_cols); }));
  check(restore_step([&] { return delete_added(m, false, rows, &w->n_added_rows); }));
  if (rowTypesSaved && rows > 0)
    check(restore_step(
        [&] { return KXmodifyConstraintType(m, rows, w->row_index, w->saved_row_types); }));
  // Column types go back the way they were changed: straight into the type array.
  if (m->pachVarTypes && n > 0 && m->nVars >= n) std::memcpy(m->pachVarTypes, w->saved_col_types, n);
  return bad;
}

int iis_restore_code(int bad, int code) {
  if (!bad) return code;
  return bad == KXERR_NOT_ENOUGH_MEMORY ? bad : KXERR_INTERNAL_ERROR;
}
