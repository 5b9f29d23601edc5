// How far the point of the homogeneous iterations misses the quadratic rows as given.
#pragma once

#include <vector>

#include "platform/msk/engine/conic.h"

namespace ipm {

// The largest miss a'x + 1/2 x'Q_i x - u of a quadratic row at the point x = D x~ / tau,
// divided by 1 + |u| + sum |a_j x_j| + 1/2 x'Q_i x.  gx and gxa are G~ x~ and |G~| |x~|
// on the scaled conic form.  0 when no quadratic row is a cone block of the form.
double qrow_relative_miss(const ConicForm &cf, const Scaling &sc, const std::vector<double> &gx,
                          const std::vector<double> &gxa, double tau);

}  // namespace ipm
