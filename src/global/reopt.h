// Local re-optimisation of a point through the run's re-optimisation model (Rmodel).
#pragma once

#include "global/box_pool.h"
#include "global/run_state.h"

// Variants: 0 the box as given; 1 and -1 a thin box around the operation model's
// point; 3 and -3 boxes of growing width around the Rmodel's point; 6 the integer
// columns fixed at the rounded point; -2 the objective variable narrowed; 2, 4, -4 and
// 5 nested global runs.  *flg is 1 when a point was accepted, *objval its objective in
// the run's internal sense.  0, 2023, or an error a sub-solve may not end on.
int reopt_local_sol(GopRun &r, GopBox *box, int *flg, double *objval, int om_mip, int variant, int autodev);
// One nested global run on the Rmodel with the settings of its side.
int reopt_nested_run(GopRun &r, KXmodel rmodel, bool mipSide, int optFlag, bool reduced, double brnlim,
                     double timeLimit, double usedIters);
