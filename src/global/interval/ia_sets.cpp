// Intersection, overlap and hull of ranges.  Two ends that miss each other by at most
// 1e-10 max(1, |u|, |v|) touch: the intersection of ranges apart by such a gap is the
// near end of the first range rather than empty.
#include <algorithm>

#include "global/interval/interval.h"
#include "global/reldiff.h"

namespace {

bool touch(double u, double v) { return gop_reldiff(2, u, v, 1e-10) >= -1e-10; }

// The second range with an end moved onto the first range where the two just touch.
void snap_second(double la, double ua, double lb, double ub, double *bl, double *bu) {
  *bu = ub;
  if (la > ub && touch(ub, la)) *bu = la;
  *bl = lb;
  if (lb > ua && touch(ua, lb)) *bl = ua;
}

}  // namespace

int ia_intersect(double la, double ua, double lb, double ub, double *lo, double *up) {
  double bl = 0.0, bu = 0.0;
  snap_second(la, ua, lb, ub, &bl, &bu);
  if (la > bu || bl > ua) return 3;
  if (lo) *lo = std::max(la, bl);
  if (up) *up = std::min(ua, bu);
  return 0;
}

int ia_intersect_vec(int n, const double *la, const double *ua, const double *lb,
                     const double *ub, double *lo, double *up) {
  for (int i = 0; i < n; ++i)
    if (ia_intersect(la[i], ua[i], lb[i], ub[i], &lo[i], &up[i])) return 3;
  return 0;
}

void ia_hull_vec(int n, const double *la, const double *ua, const double *lb, const double *ub,
                 double *lo, double *up) {
  for (int i = 0; i < n; ++i) {
    const double l = std::min(la[i], lb[i]), u = std::max(ua[i], ub[i]);
    lo[i] = l;
    up[i] = u;
  }
}

int ia_overlap_test(double la, double ua, double lb, double ub) {
  double bl = 0.0, bu = 0.0;
  snap_second(la, ua, lb, ub, &bl, &bu);
  return (la > bu || bl > ua) ? 1 : 5;
}
