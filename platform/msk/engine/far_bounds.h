// The barrier's solve of quadratic and conic problems with far column bounds left out
// for a first try (linear problems go to the solve as given).
#pragma once

#include "platform/msk/engine/ipm.h"

namespace ipm {

int solve_far_bounds_first(const Problem &prob, const Options &opt, Result &res);

// A second solve of a reformed problem within the time the first left (it started at
// t0); *verdict tells whether its result is one (optimal, primal or dual infeasible),
// the only kind that may replace the first answer.
int solve_reformed(const Problem &reformed, const Options &opt, double t0, Result &again,
                   bool *verdict);

}  // namespace ipm
