// A row whose right-hand side lies at the infinity.  A right-hand side at or beyond the
// model's numeric infinity (KX_DPARAM_LP_INFINITY) is infinite, as a bound at or beyond
// it is.  On the row's open side ('L' at +infinity, 'G' at -infinity) such a row bounds
// nothing; on its closed side ('L' at -infinity, 'G' at +infinity, 'E' at either) no
// finite point meets it.  A ranged row is held as an equality row with a slack column,
// so the range vector plays no part here.
#pragma once

#include "model/model.h"

// How a row of type t with right-hand side b acts under the infinity inf: 1 when it
// bounds nothing, -1 when no finite point meets it, 0 for a finite right-hand side, a
// free row ('N') or another type.
int mdl_rhs_at_infinity(char t, double b, double inf);
// The numeric infinity of the model (1e30 without an option block).
double mdl_numeric_infinity(KXmodel model);
// mdl_rhs_at_infinity for row i of the model under its own infinity; 0 when the model
// holds no row types or right-hand sides.
int mdl_row_at_infinity(KXmodel model, int i);
