// A check of a primal point against the model's own rows and bounds, each measured
// against the size of its terms.
#pragma once

#include "kavor.h"

// The largest miss of a row or a column bound by the point x (nVars values), each
// divided by 1 + the row's |b| + sum |a_ij x_j| (1 + |bound| for a column); a value
// that is not finite counts as an infinite miss.
double opt_point_relative_miss(KXmodel model, const double *x);

// The same miss divided only by 1 + the row's |b| (1 + |bound| for a column): what the
// point misses by on the scale of the model's own data, however large its terms.
double opt_point_rhs_miss(KXmodel model, const double *x);

// The miss above which such a point does not meet the model.  The simplex meets its
// rows on a scaled copy within the feasibility tolerance, which leaves relative misses
// of a few 1e-7 on the rows as given (relaxations of the global optimiser show 3.7e-7);
// the faults this check is for miss by whole units.
constexpr double kOptPointMissTol = 1e-6;

// The relative miss that the rounding of a row's activity alone can leave: a few units
// in the last place of the size of its terms.  Below it an absolute miss, however large
// (terms of 1e30 and more leave misses of 1e17), says nothing of the point.
constexpr double kOptPointRoundingMiss = 1e-14;
