// The verdict on a MIP whose relaxation improves without limit: such a model is either
// unbounded or has no integer point at all, and the relaxation alone cannot tell which.
#pragma once

#include "kavor.h"
#include "runtime/timestamp.h"

// After the search: when the model's MIP status is unbounded (4) or infeasible or
// unbounded (6) without a point to show for it, a copy of the model with a zero
// objective (linear and quadratic terms), with its sets and semicontinuous columns, is
// solved within the time left of the MIP time limit and at most 20000 branches.  A
// point there (its rows, cones and integrality checked to the feasibility tolerances)
// proves the model unbounded (status 4: a feasible integer point and an improving ray
// of the relaxation give integer points without limit); a proof that none exists makes
// the model infeasible (status 3); otherwise the status is 6.  Models with linear and
// quadratic rows and cones, with or without integer columns; models with instruction
// lists or function callbacks keep their status.  Returns an error code (2001).
int mip_judge_unbounded_verdict(KXmodel model, TimeStamp start);
