/*
 * Translates column bounds from the model's own infinity to the fixed 1e30: two scalar folds hold
 * the rule, and the per-column and array forms apply it.
 */
#include "model/col_infinity.h"

#include <cmath>

#include "model/edit_steps.h"
#include "model/row_infinity.h"

// Only the open side folds: with inf 1e20, -1e25 becomes -1e30 but +1e25 comes back unchanged.
double mdl_lower_bound(double l, double inf) { return l <= -inf ? -MDL_INF : l; }

double mdl_upper_bound(double u, double inf) { return u >= inf ? MDL_INF : u; }

double mdl_col_lower(KXmodel model, int j) {
  return mdl_lower_bound(model->padL[j], mdl_numeric_infinity(model));
}

double mdl_col_upper(KXmodel model, int j) {
  return mdl_upper_bound(model->padU[j], mdl_numeric_infinity(model));
}

int mdl_col_without_value(KXmodel model, int j) {
  const double inf = std::fmin(mdl_numeric_infinity(model), MDL_INF);
  // The lower bound is tested first, so a column failing on both sides gives 1.
  if (model->padL[j] >= inf) return 1;
  return model->padU[j] <= -inf ? -1 : 0;
}

void mdl_fold_col_bounds(KXmodel model, int n, double *lower, double *upper) {
  const double inf = mdl_numeric_infinity(model);
  for (int j = 0; j < n; ++j) {
    if (lower) lower[j] = mdl_lower_bound(lower[j], inf);
    if (upper) upper[j] = mdl_upper_bound(upper[j], inf);
  }
}
