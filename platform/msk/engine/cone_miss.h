// How far a point misses the cones of the problem as given.
#pragma once

#include <vector>

#include "platform/msk/engine/ipm.h"

namespace ipm {

// The largest distance by which the members of a cone of p at x lie outside it, divided
// by 1 + their largest magnitude: for x1 >= |(x2, ..., xk)| the amount |(x2, ...)| - x1,
// for a rotated cone the same of its standard form ((t1 + t2), (t1 - t2)) / sqrt 2, w.
// 0 when every cone holds.
double cone_relative_miss(const Problem &p, const std::vector<double> &x);

// Whether a point x that a solve of another form of p (rotated cones lifted) ended at
// with status st holds the cones of p to the primal tolerance that status claims (times
// tolNearRel for kNearOptimal).  Statuses other than kOptimal and kNearOptimal claim
// nothing and pass.
bool cones_hold_as_claimed(const Problem &p, const Options &opt, Status st,
                           const std::vector<double> &x);

}  // namespace ipm
