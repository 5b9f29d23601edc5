// The number check of a model's data before a solve.
#pragma once

#include "kavor.h"

// 0 when every number a solver reads from the model's linear and quadratic data is
// usable: costs, right-hand sides, matrix entries, quadratic coefficients and the
// numbers of the instruction lists finite and at most 1e30 in size, bounds not NaN (a
// bound beyond ±1e30 is the infinity).
// Otherwise 2047: a NaN, an infinity or a number beyond the infinity there turns the
// solvers' arithmetic into NaN or overflow, which would be reported as a solution or
// keep a solver from ending.  Only models that the host drives are checked; the
// library's own working models pass.  A refusal is the model's last error, and
// *pnStatus (when given) is set to unknown.
int opt_check_data_numbers(KXmodel model, int *pnStatus);

// The first column that can take no value, or -1 when there is none: a lower bound at
// or above the model's infinity (1e30 at the most) asks for x >= +infinity and an upper
// bound at or below minus it for x <= -infinity.  A model with such a column has no
// feasible point, however its rows read; the solvers would otherwise take the infinity
// for a value and report it.
int opt_column_without_value(KXmodel model);
