// The barrier's solve of quadratic and conic problems with far column bounds left out
// for a first try (linear problems go to the solve as given).
#pragma once

#include "platform/msk/engine/ipm.h"

namespace ipm {

int solve_far_bounds_first(const Problem &prob, const Options &opt, Result &res);

}  // namespace ipm
