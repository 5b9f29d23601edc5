// Pull-back of a quadratic problem's optimal point along an optimal face without end.
#pragma once

#include "platform/msk/engine/ipm.h"

namespace ipm {

// res holds an optimal (or near optimal) point of a problem with a quadratic objective
// and neither quadratic rows nor cones.  When the point lies far out along a direction
// d on which the objective is constant (P d = 0, c'd = 0) and the constraints that hold
// it stay met, the point is moved back along d, as far as the bounds allow and no
// further than the point nearest the origin on that line.  The move is kept only when
// the new point is at least as feasible, its duals as stationary, and its gap to the
// dual objective within the tolerance (or no wider than the old point's, up to the
// agreement below); then res.x, res.xc, the objectives and the residuals are those of
// the new point and the result is true.
bool pull_back_along_face(const Problem &p, const Options &opt, Result &res);

// A quadratic objective, no quadratic rows, no cones: the problems the pull-back and
// the agreement test below serve.
bool quadratic_objective_only(const Problem &p);

// Whether the primal and dual objectives of res agree to a relative 1e-4: an answer
// whose objectives are further apart is no optimum, whatever the iterations measured.
bool objectives_agree(const Result &res);

// Largest bound violation and stationarity residual of the point and duals in res.
void measure_residuals(const Problem &p, Result &res);

}  // namespace ipm
