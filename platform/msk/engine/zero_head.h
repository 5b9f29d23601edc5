// Rotated cones with a leading member held at zero by its bounds.
#pragma once

#include "platform/msk/engine/ipm.h"

namespace ipm {

// When a rotated cone 2 t1 t2 >= |w|^2 has t1 or t2 bounded above by 0, the cone holds
// only with w = 0 and both leading members nonnegative.  Returns false when no cone is
// of that form.  Otherwise, when every member's bounds allow those values, reduced is
// prob with each such cone replaced by the bounds it stands for and *crossing is -1;
// when a member's bounds leave no room for them, *crossing is that column, *gap how far
// apart the two sets of bounds are (> 0), and reduced is not set.
bool drop_zero_head_cones(const Problem &prob, Problem &reduced, int *crossing, double *gap);

// Moves the multipliers of res (a solve of the reduced problem) that belong to the bounds
// the dropped cones stood for, not to the columns' own bounds, back to the cone duals.
void restore_zero_head_duals(const Problem &prob, const Problem &reduced, Result &res);

// Whether the point x leans on a rotated cone whose leading member is held at 0: a
// remaining member of such a cone is off 0 by more than tol, which the cone allows only
// with that leading member off its bound (a point run out along t1 as t2 goes to 0).
bool zero_head_members_off(const Problem &prob, const std::vector<double> &x, double tol);

// After a solve of prob that ended without an answer or only near optimal (res): solves
// it once more with those cones written as bounds, and keeps that solve's result when it
// is a verdict, or near optimal after a first solve without an answer.  t0 is the start
// of the first solve; 0 or 2001.
int retry_zero_head_cones(const Problem &prob, const Options &opt, double t0, Result &res);

}  // namespace ipm
