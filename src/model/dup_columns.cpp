/*
 * Applies the generic duplicate-vector routines to a model's columns by lending them the column
 * arrays through a view. The view holds pointers, not copies, so it must not outlive a
 * reallocation of those arrays.
 */
#include "model/dup_columns.h"

#include "model/model.h"

namespace {

DupVectorView column_view(KXmodel model, int count) {
  DupVectorView v;
  v.count = count;
  v.begin = model->paiAcols;
  v.length = model->panAcols;
  v.index = model->paiArows;
  v.value = model->padAcoef;
  return v;
}

}  // namespace

int mdl_find_duplicate_columns(KXmodel model, int m, int *work, int *link, const int *trim,
                               int values, double tol) {
  if (!model || !model->nSortedCols || !model->paiAcols) return 0;
  const DupVectorView v = column_view(model, model->nVars);
  return dup_find_duplicates(&v, m, work, link, trim, values, tol);
}

int mdl_dup_refine_values(KXmodel model, const int *trim, int count, int *link, int *tag,
                          int *depth, int *members, DupKeyRecord *rec, double tol) {
  // A count below nVars limits the view to the leading columns; a larger one would reach past
  // them.
  if (!model || !model->paiAcols || count > model->nVars) return -1;
  const DupVectorView v = column_view(model, count);
  return dup_refine_values(&v, trim, link, tag, depth, members, rec, tol);
}
