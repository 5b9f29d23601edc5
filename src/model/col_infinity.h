// Column bounds at the infinity.  A column bound at or beyond the model's numeric
// infinity (KX_DPARAM_LP_INFINITY) bounds nothing, as the simplex reads it.  The other
// layers (presolve, the branch and bound's records, the barrier and the external simplex
// engine, the checks of a ray) take 1e30 for the first infinite value; they read the
// model's bounds through these calls, so that a bound between the model's infinity and
// 1e30 is no bound there either.  The model keeps the bounds as the host set them.
#pragma once

#include "model/model.h"

// A lower bound l under the infinity inf: -1e30 when l lies at or below -inf, else l.
double mdl_lower_bound(double l, double inf);
// An upper bound u under the infinity inf: 1e30 when u lies at or above inf, else u.
double mdl_upper_bound(double u, double inf);
// Column j's lower (upper) bound under the model's own infinity; the model must hold
// its bounds.
double mdl_col_lower(KXmodel model, int j);
double mdl_col_upper(KXmodel model, int j);
// How column j's bounds leave it no value: 1 when its lower bound lies at or above the
// model's infinity, -1 when its upper bound lies at or below minus it, else 0.  A bound
// at 1e30 leaves no value under any larger infinity as well.
int mdl_col_without_value(KXmodel model, int j);
// Copies of n column bounds (either may be null) read in place under the model's
// infinity.
void mdl_fold_col_bounds(KXmodel model, int n, double *lower, double *upper);
