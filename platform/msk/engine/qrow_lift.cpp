// The lift L = sqrt(max(1, |u|)) of a quadratic row u - a'x >= 1/2 |w|^2 measures the
// row by its bound.  A row whose bound is small beside its terms (21.6e6 x0 + 1/2 |w|^2
// <= 0, active with both parts near 3.8e7) then holds t1 = (u - a'x) / L at 3.8e7 beside
// t2 = 1, the difference of two members of 2.7e7, and the iterations stall with the
// row missed by some 2e-6 of its terms.  The point they stall at tells the size the
// row's parts take, and a second solve lifts the row to it.
#include "platform/msk/engine/qrow_lift.h"

#include <algorithm>
#include <cmath>

namespace ipm {

bool qrow_balanced_lifts(const ConicForm &cf, const std::vector<double> &x,
                         std::vector<double> &lifts) {
  lifts = cf.qrowLift;
  if (x.size() != static_cast<size_t>(cf.n)) return false;
  for (double v : x)
    if (!std::isfinite(v)) return false;
  // s = h - G x on the rows of the cone blocks.
  std::vector<double> s(cf.h);
  for (int j = 0; j < cf.n; ++j)
    for (int k = cf.G.colStart[j]; k < cf.G.colStart[j + 1]; ++k)
      s[static_cast<size_t>(cf.G.rowIndex[k])] -= cf.G.value[k] * x[j];
  const double r2 = std::sqrt(0.5);
  bool any = false;
  for (size_t r = 0; r < cf.qrowBlock.size(); ++r) {
    const int b = cf.qrowBlock[r];
    if (b < 0) continue;
    const int first = cf.socStart[b], end = cf.socStart[b + 1];
    const double lift = cf.qrowLift[r];
    // The leading members carry (t1 + t2, t1 - t2) / sqrt 2 with t2 = L, so
    // u - a'x = L t1.
    const double slack = lift * r2 * (s[first] + s[first + 1]);
    double quad = 0.0;
    for (int i = first + 2; i < end; ++i) quad += 0.5 * s[i] * s[i];
    const double size = std::max({1.0, quad, slack});
    if (!std::isfinite(size)) continue;
    const double ratio = size / (lift * lift);
    if (ratio < kQrowLiftRatio && ratio > 1.0 / kQrowLiftRatio) continue;
    lifts[r] = std::sqrt(size);
    any = true;
  }
  return any;
}

}  // namespace ipm
