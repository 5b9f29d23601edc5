// Crossover from an interior solution of an LP to an optimal basis, done by the
// external simplex engine (COIN-OR Clp) started from the interior point in its
// values pass.
#pragma once

#include <vector>

#include "platform/msk/engine/ipm.h"

namespace ipm {

// Replaces res's solution by the basic one and fills the basis statuses (exactly m
// basic) when the simplex finishes optimal; otherwise leaves the interior solution
// and hasBasis false.  fromPoint: start from res's point (the values pass); otherwise
// the dual simplex starts from the slack basis.  Without a point, an unbounded verdict
// of the simplex becomes res's status (a ray of unboundedness in x, with
// res.certificate, when the simplex has one), and an infeasible one only with a Farkas
// ray that verifies on the model (res.certificate, in the duals).  Returns 0, or 2001
// when memory ran out.
int crossover(const Problem &prob, const Options &opt, Result &res, bool fromPoint = true);

// The same on the columns as given (crossover() first tries the model with its far
// columns scaled; see crossover_far.cpp).
int crossover_as_given(const Problem &prob, Result &res, bool fromPoint);

// prob with every column that has a finite bound the simplex would take for infinite
// (1e20 and more) scaled by a power of two, x_j = scale_j x'_j, so that its bounds
// fall to 1e18 at most.  False (out untouched) when no column needs it.
bool clp_scaled(const Problem &prob, Problem &out, std::vector<double> &scale);

// Whether row multipliers y (either sign; empty for none), or else the row duals of the
// model's elastic form, give a Farkas ray of the LP that verifies on its conic form: then
// res holds it as a certificate (bound duals, y, no point).
bool farkas_certificate(const Problem &prob, const std::vector<double> &y, Result &res);

// A near optimal end (res.status kNearOptimal) of an LP solved without crossover: the
// crossover from its point, and when the vertex it reaches is optimal and lower than the
// point by more than the near optimal share (tolRelGap tolNearRel) of its objective, res
// takes that vertex and *road names the simplex.  Otherwise res stays.  Returns 0, or
// 2001 when memory ran out.
int near_optimum_vertex(const Problem &prob, const Options &opt, Result &res, const char **road);

// What the simplex with zero costs, from the slack basis, says of the LP's rows and
// bounds: a feasible point, no point (with a Farkas ray that verifies on the model as
// given), or neither (its "infeasible" end has no such ray).
enum class Feasibility { kPoint, kNone, kUnknown };

// With kNone, *proof (when given) holds the ray as farkas_certificate leaves it.
// Returns 0, or 2001 when memory ran out.
int lp_feasible(const Problem &prob, Feasibility *verdict, Result *proof = nullptr);

}  // namespace ipm
