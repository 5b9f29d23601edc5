// A rotated cone 2 t1 t2 >= |w|^2 whose leading members end far apart in size (the
// epigraph t1 of an objective of 5e5 beside a member fixed at 0.5) is held by the
// iterations as the standard cone of (t1 + t2, t1 - t2) / sqrt 2: two members of 3.5e5
// whose difference, the fixed member, is of size one.  Residuals of 1e-9 of the cone's
// size then move t2, and with it the cone's bound on |w|^2, by parts in 1e4, and the
// iterations stall short of an answer.  The cone of (a t1, t2 / a, w) is the same set;
// with a from the stalled point both leading members are of one size again.
#include "platform/msk/engine/cone_lift.h"

#include <cmath>

namespace ipm {

bool rotated_cone_lifts(const Problem &p, const std::vector<double> &x, std::vector<double> &lifts) {
  lifts.assign(p.cones.size(), 1.0);
  if (x.size() != static_cast<size_t>(p.n)) return false;
  bool any = false;
  for (size_t c = 0; c < p.cones.size(); ++c) {
    const Cone &k = p.cones[c];
    if (k.type != kRotatedCone || k.members.size() < 2) continue;
    const double t1 = x[k.members[0]], t2 = x[k.members[1]];
    if (!(t1 > 0.0 && t2 > 0.0) || !std::isfinite(t1) || !std::isfinite(t2)) continue;
    const double ratio = t1 / t2;
    if (ratio < kConeLiftRatio && ratio > 1.0 / kConeLiftRatio) continue;
    lifts[c] = std::sqrt(t2 / t1);
    any = true;
  }
  return any;
}

}  // namespace ipm
