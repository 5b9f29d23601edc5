// The pre-relaxation pass as the MIP driver runs it.
#pragma once

#include "kavor.h"

// KXPreRelaxMIP with the driver's settings, or, while the heuristic behind it cannot
// find a point, only the pass's lasting effects: the MIP feasibility tolerance of the
// option block and the heuristic's refusal of a level (2024).  Returns an error code.
int mip_prerelax_in_solve(KXmodel model, int level, int preLevel, int printLevel);

// The point x of the model's columns (presolve's solution of a model it removed
// completely) becomes the model's stored point when it satisfies the model's rows,
// bounds and integrality within the MIP tolerances; a known stored point (known) that
// is better stays.  1 when x was acceptable, 0 when it violates the model, -1 when,
// without a known point, it misses the objective cutoff in use (in both cases the
// stored point is left as it was).
int mip_prerelax_take_point(KXmodel model, const double *x, bool known);
