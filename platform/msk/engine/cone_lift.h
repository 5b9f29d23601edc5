// Balance of the two leading members of rotated cones between two barrier solves.
#pragma once

#include <vector>

#include "platform/msk/engine/ipm.h"

namespace ipm {

// lifts (one per cone of p) receives the factor a that balances each rotated cone at the
// point x: the cone holds (a t1, t2 / a, w), the same set, with a t1 = t2 / a where t1,
// t2 > 0 at x.  Cones already within kConeLiftRatio keep 1, as does every other cone.
// Returns whether any cone was lifted.
bool rotated_cone_lifts(const Problem &p, const std::vector<double> &x, std::vector<double> &lifts);

// Ratio of the leading members of a rotated cone beyond which a lift is worth a solve.
constexpr double kConeLiftRatio = 1e4;

}  // namespace ipm
