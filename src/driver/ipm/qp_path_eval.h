// Evaluators of quadratic rows and objective for the nonlinear solver, and the
// derived structures they read (pNlpMat1 to pNlpMat3).
#pragma once

#include "kavor.h"

// Value of row r (-1 the objective): left-hand side minus right-hand side.  0, or 2001
// when the evaluators' scratch cannot be made (the value then lacks the quadratic part).
int opt_qp_funcalc(KXmodel model, void *userData, int row, double *x, int changed,
                   double previous, double *value, void *reserved);
// Partials of row r at x for the listed columns, written into partial[column]; fixed
// columns (equal bounds) get 0.  0, or 2001 when the scratch cannot be made (every
// listed partial is then 0).
int opt_qp_gradcalc(KXmodel model, void *userData, int row, double *x, double *lower,
                    double *upper, int newPoint, int count, int *columns, double *partial);
// Builds pNlpMat2, pNlpMat3 and (when a constraint row has quadratic terms) pNlpMat1
// unless pNlpMat2 exists.  0, 2001, or the error of sorting the column entries.
int opt_qp_build_structures(KXmodel model);
