// The rotated cone of a quadratic row u - a'x >= 1/2 |Fx|^2 holds (t1, t2, w) =
// ((u - a'x) / L, L, Fx) (a, u and w = F (x - x0) about the row's centre x0 when its
// columns are centred), mixed into a standard cone whose first two members carry
// (u - a'x) / L + L and (u - a'x) / L - L (over sqrt 2), L the row's lift.  Measured against the cone's leading entries, which
// hold u and a'x, a residual of the members w = Fx looks small when u and a'x are large
// beside the row's slack; yet it moves |Fx|^2 by twice |Fx| times that residual, so a
// row of terms of 5e8 whose w holds 3e4 misses by 5e5 at a relative cone residual of
// 1e-8.  The row itself, evaluated at the point, tells what the answer will miss.
#include "platform/msk/engine/qrow_miss.h"

#include <algorithm>
#include <cmath>

namespace ipm {

double qrow_relative_miss(const ConicForm &cf, const Scaling &sc, const std::vector<double> &gx,
                          const std::vector<double> &gxa, double tau) {
  // The leading rows carry a / (sqrt 2 L) and (u / L +- L) / sqrt 2.
  const double r2 = std::sqrt(0.5);
  double worst = 0.0;
  for (size_t r = 0; r < cf.qrowBlock.size(); ++r) {
    const int b = cf.qrowBlock[r];
    if (b < 0) continue;  // a linear row of the conic form, measured with the others
    const int first = cf.socStart[b], end = cf.socStart[b + 1];
    const double lift = cf.qrowLift[r];
    // Scaling is uniform inside a cone block: one factor unscales all its rows.
    const double f = 1.0 / (sc.E[first] * tau);
    const double ax = lift / r2 * gx[first] * f, axSize = lift / r2 * gxa[first] * f;
    const double u = lift * (cf.h[first] / (r2 * sc.E[first]) - lift);
    double quad = 0.0;
    for (int i = first + 2; i < end; ++i) {
      const double w = (cf.h[i] * tau - gx[i]) * f;  // F (x - x0), x0 the row's centre
      quad += 0.5 * w * w;
    }
    const double miss = ax + quad - u;
    if (!(miss > 0.0) && std::isfinite(miss)) continue;
    const double size = 1.0 + std::fabs(u) + axSize + quad;
    worst = std::max(worst, std::isfinite(miss) ? miss / size : HUGE_VAL);
  }
  return worst;
}

}  // namespace ipm
