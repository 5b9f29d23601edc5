// Rows of the conic form without entries.
#pragma once

#include "platform/msk/engine/conic.h"

namespace ipm {

// An equality or inequality row of cf (unscaled) with no entries whose right-hand side
// 0 cannot meet (0 = h with |h| > tol (1 + |h|), or 0 <= h with h < -tol (1 + |h|))
// makes the problem infeasible before any iteration: out then holds the status and the
// certificate (z the unit vector of that row, signed so that h'z < 0, G'z = 0) and the
// row of cf is returned; -1 (out untouched) when there is no such row.
int empty_row_certificate(const ConicForm &cf, double tol, ConicResult &out);

}  // namespace ipm
