// A row without entries asks 0 = h (or 0 <= h) of every point: a nonzero (negative) h
// is a certificate of infeasibility on its own, and the iterations are not needed to
// find it.  Left to them, a model that also has a ray of decrease can follow the ray
// instead and end without a verdict.
#include "platform/msk/engine/empty_rows.h"

#include <algorithm>
#include <cmath>

namespace ipm {

int empty_row_certificate(const ConicForm &cf, double tol, ConicResult &out) {
  const int linearRows = cf.nzero + cf.nlin;
  std::vector<char> used(static_cast<size_t>(cf.rows), 0);
  for (int k = 0; k < (int)cf.G.rowIndex.size(); ++k)
    if (cf.G.value[k] != 0.0) used[cf.G.rowIndex[k]] = 1;
  for (int i = 0; i < linearRows; ++i) {
    if (used[i]) continue;
    const double h = cf.h[i], slack = tol * (1.0 + std::fabs(h));
    const bool zeroCone = i < cf.nzero;
    if (!(zeroCone ? std::fabs(h) > slack : h < -slack)) continue;
    out.status = kPrimalInfeasible;
    out.x.assign(static_cast<size_t>(cf.n), 0.0);
    out.s.assign(static_cast<size_t>(cf.rows), 0.0);
    out.z.assign(static_cast<size_t>(cf.rows), 0.0);
    out.z[i] = h > 0.0 ? -1.0 : 1.0;
    out.iterations = 0;
    return i;
  }
  return -1;
}

}  // namespace ipm
