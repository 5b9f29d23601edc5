// Products and residuals of a problem at a point, shared by the solve's report and the
// quadratic-row dual refit.
#pragma once

#include <vector>

#include "platform/msk/engine/ipm.h"

namespace ipm {

// y += Q x for a lower-triangle Q.
void add_q_times(const CscMatrix &q, int n, const std::vector<double> &x, std::vector<double> &y);

// y += A x (the rows of the problem).
void add_a_times(const Problem &p, const std::vector<double> &x, std::vector<double> &y);

// The column stationarity residual c + Qx - A'y - sum_i y_i Q_i x - slx + sux - snx of the
// point and duals held in res.
std::vector<double> stationarity_residual(const Problem &p, const Result &res);

// Whether the dual residual res.dualInf of a near-optimal point of an LP stays within the
// near-optimal share (tolDfeas tolNearRel) of the costs' size, 1 + max |c_j|.  The
// iterations measure it against the duals' own terms, and duals grown huge along the null
// space of A' (equality rows repeated in the free columns of a ray) make any residual look
// small there: LPs unbounded along such columns ended near optimal with a residual of 0.5.
bool lp_dual_residual_fits(const Problem &p, const Options &opt, const Result &res);

}  // namespace ipm
