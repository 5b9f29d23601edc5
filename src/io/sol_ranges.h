// Sensitivity ranges as the solution report reads them: the allowable decrease and
// increase of every objective coefficient (one per column) and of every right-hand
// side (one per row).  Each returns 0 or an error code.
#pragma once

#include "kavor.h"

int sol_get_objective_ranges(KXmodel model, double *padDec, double *padInc);
int sol_get_constraint_ranges(KXmodel model, double *padDec, double *padInc);
