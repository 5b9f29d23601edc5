// A check of the duals of an optimal end against the signs the model's own rows and
// column bounds ask for.
#pragma once

#include "kavor.h"

// The largest sign miss of the duals y (nCons values) and reduced costs dj (nVars
// values, dj = c - A^T y) of an optimal end, in the sense of minimisation: a row
// "<= b" needs y <= 0, a row ">= b" y >= 0; a column without a finite upper bound
// needs dj >= 0, one without a finite lower bound dj <= 0 (a free column dj = 0).  A
// column's miss is divided by 1 + |c_j| + sum |a_ij y_i| (the terms its reduced cost
// cancels), a row's by 1 + the largest |y|.  A value that is not finite counts as an
// infinite miss.
double opt_dual_sign_miss(KXmodel model, const double *y, const double *dj);
