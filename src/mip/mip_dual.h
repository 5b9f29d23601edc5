// Dual values, reduced costs and basis of the LP that remains when every integer
// column is fixed at its incumbent value.
#pragma once

#include "kavor.h"

// Fills the four optional outputs (nCons duals, nVars reduced costs, nVars column and
// nCons row basis statuses); the second argument is 0 from the getters.  Returns 0 or
// an error code of the solve.
int KXgetDualMIPsolution(KXmodel model, int mode, double *padY, double *padDj,
                         int *panCstatus, int *panRstatus);
