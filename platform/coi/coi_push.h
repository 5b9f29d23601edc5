// The start point of a run moved off its bounds before the solver sees it.
#pragma once

// The share of a bound's magnitude (at least 1), and of the width between two finite
// bounds, by which a start point is moved inside each finite bound.  The solver's own
// options bound_push and bound_frac are set to these same values (coi_options.cpp), so
// that the point handed over is the one from which its iterations start anyway.
constexpr double kCoiBoundPush = 1e-2;
constexpr double kCoiBoundFrac = 1e-2;

// Moves x inside the finite bounds l and u (|bound| below inf counts as finite) by the
// shares above; a fixed column (l == u) keeps its value.
double coi_pushed_start(double x, double l, double u, double inf);
