// Decomposed solve of a linear model with independent blocks: each block solved as a
// model of its own, the block solutions assembled in the model's solution record, and
// one final solve of the whole model warm-started from the assembled basis.
#pragma once

#include "kavor.h"

// KXoptimize calls this for KX_IPARAM_DECOMPOSITION_TYPE 2 with its method.  0 when
// the model was solved by blocks (or a block ended without a usable solution, whose
// statuses the model then reports) and when it was left to the ordinary roads (a
// quadratic, conic or nonlinear model, or one without two independent blocks); else
// an error code: 2010 for a null model, 2040 for a type other than 2, the errors of
// the finder, the block models and the solves.
int opt_solve_decomposed(KXmodel model, int method, int decompositionType);
