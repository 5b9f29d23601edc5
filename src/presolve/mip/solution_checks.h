// Cone measure shared by the solution checks and the rounding of a MIP point.
#pragma once

#include "kavor.h"

// Largest violation of the model's cones at x: max(0, ||tail|| - x0) for a 'Q' cone;
// for an 'R' cone the larger of -x0, -x1 and sqrt(||tail||^2 - 2 x0 x1).
double mpre_cone_violation(KXmodel model, const double *x);
