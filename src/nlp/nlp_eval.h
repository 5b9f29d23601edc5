// Function values of a model at a point, as the local NLP solvers compute them: row
// slacks and the objective value.
#pragma once

#include "kavor.h"

// For every row, its slack at x (right-hand side minus the row's value, linear and
// quadratic parts included) into slacks (nCons doubles).  *failures receives the
// number of rows whose value could not be evaluated (their nonlinear part is left
// out).  The last two arguments are reserved (pass 0).  Returns 0 or 2010.
int nlp_constraint_values(KXmodel model, const double *x, double *slacks, int *failures, int,
                          int);

// Objective value at x into *pdObj: constant, linear and quadratic parts.  Returns 0,
// 2010, or 2029 when the objective has a nonlinear part that has no evaluator yet.
int KXcalcObjFunc(KXmodel pModel, const double *padPrimal, double *pdObj);
