// Corner planes of a two-operand term over the box of its operand columns.
#pragma once

#include "kavor.h"

// Two rows w (side) plane, each plane through three of the corner values F of the box
// [a1, a2] x [x1, x2] (corners in the order (a1, x1), (a1, x2), (a2, x1), (a2, x2)).
// The diagonal is chosen so that both planes lie on the row's side of the fourth
// corner: for side 'L' the upper hull of the corner values, for 'G' the lower one.
// Values beyond 1e29 or a flat box add nothing.  0 or the emitter's error.
int rlx_corner_planes(KXmodel m, double a1, double a2, double x1, double x2, const double *F,
                      int w, int ca, int cx, char side);
