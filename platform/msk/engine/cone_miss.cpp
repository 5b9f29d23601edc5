// A point of a form in which the cones differ from the user's (rotated cones lifted to
// (a t1, t2 / a)) holds them there only to the tolerances of that form: a lift of a
// thousand turns a residual of 1e-8 in t2 / a into 1e-5 in t2.  A cone whose t1 is held
// at 0 by its bounds gets a lift of 1e4 from the rounding left in t1, and its t2 came
// back at -3e-5 from a point declared near optimal.  These measures read the cones in
// the user's own members.
#include "platform/msk/engine/cone_miss.h"

#include <algorithm>
#include <cmath>

namespace ipm {

double cone_relative_miss(const Problem &p, const std::vector<double> &x) {
  double worst = 0.0;
  for (const Cone &k : p.cones) {
    if (k.members.empty()) continue;
    double big = 0.0;
    for (int j : k.members) big = std::max(big, std::fabs(x[j]));
    double head = x[k.members[0]], rest = 0.0;
    size_t first = 1;
    if (k.type == kRotatedCone && k.members.size() >= 2) {
      const double t1 = x[k.members[0]], t2 = x[k.members[1]];
      head = (t1 + t2) * std::sqrt(0.5);
      const double d = (t1 - t2) * std::sqrt(0.5);
      rest = d * d;
      first = 2;
    }
    for (size_t i = first; i < k.members.size(); ++i) rest += x[k.members[i]] * x[k.members[i]];
    const double miss = std::sqrt(rest) - head;
    if (miss > 0.0) worst = std::max(worst, miss / (1.0 + big));
  }
  return worst;
}

bool cones_hold_as_claimed(const Problem &p, const Options &opt, Status st,
                           const std::vector<double> &x) {
  if (st != kOptimal && st != kNearOptimal) return true;
  const double tol = opt.tolPfeas * (st == kNearOptimal ? opt.tolNearRel : 1.0);
  return cone_relative_miss(p, x) <= tol;
}

}  // namespace ipm
