// Rounding a point onto the integers and re-solving the continuous columns with the
// integer columns fixed there.
#pragma once

#include "kavor.h"

// Rounds every non-continuous column of xin below 1e8 in magnitude to the nearest
// integer (halves up) and one step back inside its bounds, into xout (may equal xin;
// null: only the evaluation).  *obj and *viol receive the objective and the largest
// row and cone violation at the rounded point (bounds are not measured).  0, 1 when
// the point could not be evaluated, or 2001.
int mpre_round_mip_solution(KXmodel model, const double *xin, double *xout, double *obj,
                            double *viol);
// Largest row violation by row type at x (0 when none); false when a row could not be
// evaluated.
bool mip_row_violation(KXmodel model, const double *x, double *viol);
// Largest row, bound and cone violation at x, the cones by the tail's excess over the
// head (the incumbent test's measure); false when a row could not be evaluated.
bool mip_point_violation(KXmodel model, const double *x, double *viol);
// Fixes the integer columns at x and re-solves the continuous ones into x; *status
// gets the re-solve's model status (12 until a solve reports one).
int mip_resolve_fixed_integers(KXmodel model, double *x, int *status);
