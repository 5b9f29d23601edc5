// A near optimal end of the barrier on an LP solved without crossover, checked against a
// vertex of the simplex (see crossover.h).  The iterations stall there short of their
// tolerances, and their residuals within the near optimal share say nothing of the
// objective along a column without a bound: beside rows of entries 1e10 a dual of
// 7e-10 is within that share, and the barrier stalled at -232.5 on LPs whose optimum,
// with that column at 9.9e11, is -584.5.
#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

#include "platform/msk/crossover.h"

namespace ipm {

int near_optimum_vertex(const Problem &p, const Options &opt, Result &res, const char **road) {
  if (res.status != kNearOptimal || res.x.size() != static_cast<size_t>(p.n)) return 0;
  try {
    double obj = p.cfix;
    for (int j = 0; j < p.n; ++j) obj += p.c[j] * res.x[j];
    Result vertex(res);
    if (int rc = crossover(p, opt, vertex, true)) return rc;
    // A vertex within the near optimal share of the point leaves the point its answer.
    const double share = opt.tolRelGap * opt.tolNearRel;
    if (!(vertex.status == kOptimal && vertex.hasBasis &&
          vertex.primalObj < obj - share * (1.0 + std::fabs(obj))))
      return 0;
    if (opt.log && opt.verbosity >= 1)
      opt.log("Barrier: a vertex of the simplex beats the near optimal point; it is the answer.",
              opt.logUser);
    res = std::move(vertex);
    *road = "simplex after the barrier";
    return 0;
  } catch (const std::bad_alloc &) {
    return 2001;
  }
}

}  // namespace ipm
