// Duals of the quadratic rows refitted to stationarity at the returned point.
#pragma once

#include "platform/msk/engine/conic.h"

namespace ipm {

// A quadratic row held as a cone hands back the cone's leading duals as its multiplier,
// which matches the row's gradient only at complementarity: away from it the column
// stationarity c + Qx - A'y - sum y_k (a_k + Q_k x) - s = 0 misses by the cone's
// remaining gap.  Refits the multipliers of the active cone rows by least squares on
// that residual (the other duals held), keeping the refit only when every multiplier
// keeps its sign and the largest residual falls.  Updates res.y, res.suc and
// res.dualInf; returns whether it changed them.
bool refit_qrow_duals(const Problem &p, const ConicForm &cf, Result &res);

}  // namespace ipm
