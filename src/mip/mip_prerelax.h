// The pre-relaxation pass as the MIP driver runs it.
#pragma once

#include "kavor.h"

// KXPreRelaxMIP with the driver's settings, or, while the heuristic behind it cannot
// find a point, only the pass's lasting effects: the MIP feasibility tolerance of the
// option block and the heuristic's refusal of a level (2024).  Returns an error code.
int mip_prerelax_in_solve(KXmodel model, int level, int preLevel, int printLevel);
