// The start point of a run moved off its bounds before the solver sees it.
//
// The solver moves a start point that lies on or near a bound into the interior before
// its first iteration, but it takes the scaling of the objective and the rows from the
// gradients at the point as handed over.  At a bound where a function has a pole
// (ln x at x = 1e-11, where its slope is 1e11) that scales the objective down by 1e-8
// for the whole run: the iterations start at 0.01 with a gradient they see as 1e-6,
// the barrier term outweighs it, and the run drifted to x = 0.4 and ended there at the
// acceptable level, or crawled on for thousands of iterations with steps of 1e-6.  The
// move done here is the solver's own (the same shares, see coi_push.h), so the
// iterations start where they did; only the scaling is now that of the point they
// start from.
#include "platform/coi/coi_push.h"

#include <algorithm>
#include <cmath>

double coi_pushed_start(double x, double l, double u, double inf) {
  const bool hasL = l > -inf, hasU = u < inf;
  if (hasL && hasU && !(l < u)) return x;
  const double width = hasL && hasU ? kCoiBoundFrac * (u - l) : HUGE_VAL;
  if (hasL) x = std::max(x, l + std::min(kCoiBoundPush * std::max(1.0, std::fabs(l)), width));
  if (hasU) x = std::min(x, u - std::min(kCoiBoundPush * std::max(1.0, std::fabs(u)), width));
  return x;
}
