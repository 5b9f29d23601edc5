// A quadratic row u - a'x >= 1/2 x'Qx whose columns keep far from zero in narrow boxes
// (y in [2888, 2895], say) holds its cone member w = Fy at some 2.5e4, while y moves w
// by less than 30 over its box: the iterations then resolve the row's slack only as the
// difference of two members of the size of |w|^2, and their dual residual stalls some
// digits short of the tolerances.  About a centre x0 inside the boxes the same row reads
//   (a + Q x0)'x + 1/2 |F (x - x0)|^2 <= u + 1/2 x0'Q x0,
// whose cone holds only what moves over the boxes; the larger linear terms are measured
// like those of any other row.
#include "platform/msk/engine/qrow_centre.h"

#include <algorithm>
#include <cmath>

namespace ipm {

namespace {

// The box of column j when both of its bounds are finite.
bool box(const Problem &p, int j, double &lo, double &up) {
  switch (p.colType[j]) {
    case kFixed: lo = up = p.blx[j]; return true;
    case kRanged: lo = p.blx[j]; up = p.bux[j]; return true;
    default: return false;
  }
}

}  // namespace

bool qrow_centre(const Problem &p, const std::vector<int> &idx, std::vector<double> &x0) {
  x0.assign(static_cast<size_t>(p.n), 0.0);
  bool any = false;
  for (int j : idx) {
    double lo, up;
    if (!box(p, j, lo, up)) continue;
    // A fixed column keeps its terms: centred, its members would move with tau alone
    // (w = F (x - x0 tau) where x = tau x0), and such cones make the iterations cycle.
    if (lo == up) continue;
    if (lo <= 0.0 && up >= 0.0) continue;  // the box holds zero
    if (std::min(std::fabs(lo), std::fabs(up)) <= up - lo) continue;
    x0[j] = 0.5 * (lo + up);
    any = true;
  }
  return any;
}

double qrow_centred_spread(const Problem &p, const std::vector<int> &idx,
                           const std::vector<double> &F, int k, const std::vector<double> &x0) {
  const int d = static_cast<int>(idx.size());
  // Largest distance of each column from its centre over its box.
  std::vector<double> reach(d, HUGE_VAL);
  for (int t = 0; t < d; ++t) {
    double lo, up;
    if (box(p, idx[t], lo, up)) reach[t] = std::max(std::fabs(lo - x0[idx[t]]), std::fabs(up - x0[idx[t]]));
  }
  double spread = 0.0;
  for (int e = 0; e < k; ++e) {
    double w = 0.0;
    for (int t = 0; t < d; ++t) {
      const double f = F[static_cast<size_t>(e) * d + t];
      if (f != 0.0) w += std::fabs(f) * reach[t];
    }
    spread += 0.5 * w * w;
  }
  return spread;
}

}  // namespace ipm
