// Problems whose right-hand sides and bounds are all far below one.
#pragma once

#include "platform/msk/engine/ipm.h"

namespace ipm {

// The stopping tests measure residuals and the gap against one plus the data's size, so
// on a problem whose every finite row and column bound is tiny (1e-5, say) they accept
// a point whose objective is off by a large share of its value.  The problem is
// homogeneous in its bounds: with x = beta x', the bounds divided by beta, the
// quadratic terms times beta and the objective constant divided by beta, the
// objective becomes beta times that of the same problem in x', whose optimal x' is
// x / beta and whose duals are those of the original problem.
//
// Returns beta, the largest size of x that a finite bound implies (a column's bound, a
// row's bound over its largest coefficient), when it is below kSmallData and above
// zero (the problem is then worth solving in x'), otherwise 1.
// prob must be valid (validate()).
double small_data_factor(const Problem &prob);
constexpr double kSmallData = 1e-2;

// prob with x = beta x' (see above).
Problem scale_to_unit(const Problem &prob, double beta);

// Takes a result of the problem in x' back to x.
void unscale_from_unit(double beta, Result &res);

}  // namespace ipm
