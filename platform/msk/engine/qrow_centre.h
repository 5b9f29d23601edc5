// The point about which the cone of a quadratic row measures its quadratic part.
#pragma once

#include <vector>

#include "platform/msk/engine/ipm.h"

namespace ipm {

// x0 (size p.n) receives the centre of the columns idx of a quadratic row: the middle of
// the box of a column (not a fixed one) that lies further from zero than the box is
// wide, zero for every other column.  Returns whether any column is centred away from
// zero.
bool qrow_centre(const Problem &p, const std::vector<int> &idx, std::vector<double> &x0);

// An upper estimate of 1/2 |F (x - x0)|^2 over the columns' boxes, F the k x idx.size()
// row-major factor of the row's quadratic; HUGE_VAL when a column of F is unbounded.
double qrow_centred_spread(const Problem &p, const std::vector<int> &idx,
                           const std::vector<double> &F, int k, const std::vector<double> &x0);

}  // namespace ipm
