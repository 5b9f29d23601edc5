// Completion of a ray of unboundedness of an LP whose rows are not all met.
#pragma once

#include <vector>

#include "platform/msk/engine/ipm.h"

namespace ipm {

// Cancels, row by row, what of Ax the row's bounds do not allow (a_i x > 0 beside an
// upper bound, < 0 beside a lower one) by moving one component x_j of a sign the
// column's bounds allow and that keeps c'x negative: of those, the one that leaves the
// fewest other rows a larger miss (they are cancelled in the sweeps after), then the
// one that lowers c'x the most.  True when x changed and every row is met to rounding
// then; false otherwise (x may be changed in part).
bool complete_recession_ray(const Problem &p, std::vector<double> &x);

}  // namespace ipm
