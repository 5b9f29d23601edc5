// Developer diagnostics: checking an optimal basic LP solution against the model data
// and comparing the data of two models.  Both print to standard output.
#pragma once

#include "kavor.h"

// Checks x (primal values), y (duals), s (slacks) and d (reduced costs) for primal
// and dual feasibility, agreement of the objectives and complementarity, printing
// what exceeds the tolerances.  Null arrays are taken from the model's solution.
// 0; 2010 for a null model or one without a solution record; 2009 when the solution
// is not basic optimal; 2001.
int opt_verify_lp_solution(KXmodel model, const double *x, const double *y, const double *s,
                           const double *d);

// Prints the first difference between the data of two models (and, when both keep a
// simplex work, between the work copies of their data); nothing when they agree.
void opt_compare_models(KXmodel a, KXmodel b);
