// The verdict on a MIP optimum found while set members and semicontinuous columns of far
// range were held below the big-M cap of the reformulation: the cap bounds the
// reformulated model only, so the optimum there is the model's only when no point with
// such a column beyond the cap is better.
#pragma once

#include "kavor.h"
#include "runtime/timestamp.h"

// After the reformulation is undone and the point at the cap is judged: when the search
// ended optimal (searchStatus 1) on a linear model with set members reaching past the
// cap (by their propagated bounds) or semicontinuous columns of infinite upper level,
// and the model's MIP status is still optimal or the judge of points at the cap made it
// feasible (5, a point no worse than the search's optimum), each such column is shown
// unable to improve on the point beyond the cap by the cheapest test that settles it: moving it back to the cap keeps every row and does not worsen the
// objective (its cost and coefficients point that way); the relaxation with the column
// beyond the cap is no better; or copies of the model with the column beyond the cap,
// the structure of its sets as that allows, and the optimum as cutoff, find nothing
// better.  When all are settled the point held is optimal (1).  A better point found
// becomes the solution (optimal when every copy ended with a proof); a column left
// unsettled makes the status feasible (5) with an open bound.  Returns an error code
// (2001).
int mip_judge_far_members(KXmodel model, TimeStamp start, int searchStatus);
