// The verdict on a MIP solution that sits at the big-M cap of a set member or a
// semicontinuous column: the cap is a bound of the reformulation, not of the model.
#pragma once

#include "kavor.h"

// After the reformulation is undone: when the model's MIP solution (status 1 or 5) has
// a set member or a semicontinuous column at the cap while the column's own range goes
// on, the continuous problem left with the integer columns and the structure of the
// sets fixed at that point is solved without the cap.  Unbounded: the MIP is unbounded
// and the solution record says so.  Bounded with a better objective: its point is a
// feasible solution the capped search could not reach; it replaces the solution, which
// is then only feasible.  Otherwise nothing changes.  Returns an error code (2001).
int mip_judge_capped_solution(KXmodel model);
