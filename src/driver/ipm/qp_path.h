// The quadratic and nonlinear path of KXoptimize: presolve, solver choice (interior
// point for quadratic and conic models, the nonlinear solver otherwise), postsolve and
// the post-solve re-optimisation.
#pragma once

#include "kavor.h"

int opt_solve_qp_nlp(KXmodel model, int code);
int opt_dispatch_nlp_solver(KXmodel model, int code, int presolveLevel);
