// Function values of a model at a point, as the local NLP solvers compute them: row
// residuals, the objective value, the dual objective of a primal-dual pair and the
// largest row violation.  Rows with nonlinear entries take their whole value from the
// model's function-evaluation adapter; quadratic blocks add 1/2 x'Qx to their row.
#pragma once

#include "kavor.h"

// Row residuals r_i = b_i - (value of row i at x) into r (nCons doubles).  *errors
// (may be null) receives the number of rows whose evaluation failed; such a row's
// residual holds b_i minus what the adapter left.  skipNonlinear 1 leaves the
// adapter out (rows then take their linear and quadratic parts only).  markRows is
// accepted for the callers that pass it; the per-row nonlinear counts are not
// overwritten with marks.  Returns 0, or 2010 for a null model, point or output.
int nlp_constraint_values(KXmodel model, const double *x, double *r, int *errors, int markRows,
                          int skipNonlinear);

// Objective value at x: the adapter's value plus the constant when the objective has
// nonlinear columns, else constant, linear and quadratic parts.  *errors (may be null)
// receives 1 when the adapter's evaluation failed, else 0.
double nlp_objective_value(KXmodel model, const double *x, int *errors);

// Dual objective of the primal-dual pair (x, duals y, reduced costs d); 0 for a model
// whose objective has nonlinear columns.  *errors (may be null) receives 0.
double nlp_dual_objective_value(KXmodel model, const double *x, const double *y,
                                const double *d, int *errors);

// Largest violation of the residuals r by row type, with the number of rows violated
// beyond KX_DPARAM_NLP_FEASTOL in *violated (may be null).
double nlp_max_row_violation(KXmodel model, const double *r, int *violated);
