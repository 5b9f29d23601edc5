// The relaxation search of the coefficient-reduction separator: the entries far from
// their bound spoil the violation of a reduced cut, so when the near entries alone
// still cover enough of the right-hand side the far ones are fixed at the top.
#include <algorithm>
#include <cmath>

#include "mip/sep/cofr.h"

namespace {

bool visited(const CofrRow &R, int k) { return R.indices[k] >= 0 && R.a[k] != 0.0 && R.c[k] != 0.0; }

bool bounded(const CofrRow &R, int k, double B) { return R.a[k] < 0.0 ? R.d[k] <= B : R.d[k] < B; }

}  // namespace

double cofr_violation(const CofrRow &R, double lambda, double tau, double B) {
  double v = lambda;
  for (int k = 0; k < R.n; ++k) {
    if (!visited(R, k)) continue;
    const double zk = R.z(k);
    const bool near = R.a[k] < 0.0 ? (R.d[k] > B || zk <= tau) : (R.y[k] <= tau || R.d[k] >= B);
    if (!near) continue;
    const double w = std::fabs(R.a[k]);
    v -= (R.integral[k] ? std::min(lambda, w) : w) * zk;
  }
  return v;
}

void cofr_fix_far_entries(CofrRow &R, double tau, double B) {
  for (int k = 0; k < R.n; ++k) {
    if (!visited(R, k) || !(R.z(k) > tau) || !bounded(R, k, B)) continue;
    R.beta -= std::fabs(R.a[k]) * R.d[k];
    R.c[k] = 0.0;
    --R.cnt;
    if (R.integral[k]) --R.icnt;
  }
}

void cofr_relax(CofrRow &R) {
  const double t = R.t, tiny = R.tiny();
  if (R.Snear > 0.25 || R.Wmid <= t) return;
  const double Rn = R.beta - R.Wmid;
  if (Rn >= tiny && Rn > tiny && cofr_violation(R, Rn, 5.0 * t, R.BIG) / Rn > R.v)
    cofr_fix_far_entries(R, 5.0 * t, R.BIG);
}
