// Row and cone measures and integer rounding shared by the solution checks and the
// rounding of a MIP point.
#pragma once

#include "kavor.h"

// The rows of the model evaluated at x, each row's violation by its sense (as the
// solution checks measure it) relative to the row's size: the largest v / (1 + |rhs|)
// in *relative, NaN when a row's value is NaN.  1, or 0 when the rows cannot be
// evaluated (*relative then 0).  May throw std::bad_alloc.
int mpre_relative_row_violation(KXmodel model, const double *x, double *relative);

// Largest violation of the model's cones at x: max(0, ||tail|| - x0) for a 'Q' cone;
// for an 'R' cone the larger of -x0, -x1 and sqrt(||tail||^2 - 2 x0 x1).
double mpre_cone_violation(KXmodel model, const double *x);

// The cone term of a rounded point: the square root of the tail's excess over the head
// term, x0^2 for a 'Q' cone and 2 x0 x1 for an 'R' cone, sqrt(||tail||^2 - head) when
// positive.  A negative head is violated by at least its size; it enters the head term
// as 0.
double mpre_round_cone_violation(KXmodel model, const double *x);

// The same cones measured as distances, for tests against a feasibility tolerance: an
// 'R' cone 2 x0 x1 >= ||tail||^2 (x0, x1 >= 0) is the 'Q' cone
// (x0 + x1) / sqrt 2 >= ||((x0 - x1) / sqrt 2, tail)||, so its violation is
// max(0, sqrt((x0 - x1)^2 / 2 + ||tail||^2) - (x0 + x1) / sqrt 2).  Unlike the square
// root of the missing head product, it grows like the point's error: a point on the
// boundary that is 1e-11 off measures about 1e-11, not about 3e-6.  An 'R' cone also
// measures max(0, ||tail|| - sqrt(2 x0 x1)), the tail's excess with the heads held: the
// distance alone vanishes in rounding when one head is huge and the other 0, and such
// a point with a tail lies outside the cone whatever its scale.
double mpre_cone_distance_violation(KXmodel model, const double *x);

// Nearest integer of x, taken from its integer part toward zero k and the remainder
// f = x - k (exact): k + 1 when f >= 0.5, k - 1 when f < -0.5, else k.  Unlike
// floor(x + 0.5) it cannot round up a value just below a half, whose sum with 0.5
// rounds to the next integer (0.49999999999999994 stays 0).
double mpre_nearest_integer(double x);
