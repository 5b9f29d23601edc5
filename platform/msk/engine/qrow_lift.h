// Balance of the two leading members of the cones of quadratic rows between two barrier
// solves.
#pragma once

#include <vector>

#include "platform/msk/engine/conic.h"

namespace ipm {

// lifts (one per quadratic row of cf) receives the lift L that balances each row's cone
// at the point x: t1 = (u - a'x) / L and t2 = L are of one size when L^2 is the size of
// u - a'x and of 1/2 |w|^2 there.  Rows whose members are already within
// kQrowLiftRatio of each other keep the lift of cf, as do rows that are no cone of cf.
// Returns whether any row got a new lift.
bool qrow_balanced_lifts(const ConicForm &cf, const std::vector<double> &x,
                         std::vector<double> &lifts);

// Ratio of the leading members of a quadratic row's cone beyond which a new lift is
// worth a solve.
constexpr double kQrowLiftRatio = 1e4;

}  // namespace ipm
