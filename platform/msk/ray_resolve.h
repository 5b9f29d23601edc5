// A ray of unboundedness of an LP found again without the columns that break a row.
#pragma once

#include <vector>

#include "platform/msk/engine/ipm.h"

namespace ipm {

// x is a direction that misses some row by the whole of the terms it puts there (a free
// column through an entry of 6.5e-10 in an equality row, whose share the simplex's ray
// takes for rounding).  No ray of the model moves those columns so, and another ray may
// go without them: the cheapest direction of the unit box that moves no column against
// a bound, keeps each row in its bounds' recession cone and leaves the columns of such
// rows at zero, again while the new direction misses a row in full (a few rounds).
// *found true, and the direction in x, when one lowers the costs and breaks no row (the
// caller still checks it as a certificate); false, x untouched, otherwise.  Returns 0,
// or 2001 when memory runs out.
int recession_ray_without_breaks(const Problem &p, std::vector<double> &x, bool *found);

}  // namespace ipm
