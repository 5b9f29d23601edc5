// Trimming of near certificates (rays) of a quadratic or conic problem.
#pragma once

#include <vector>

#include "platform/msk/engine/conic.h"

namespace ipm {

// x: the homogeneous iterate x~ on the scaled form cf (x = D x~ unscaled), close to a ray
// of unboundedness.  A ray leaves the columns that P or the quadratic rows' cones hold
// at zero, or moves them only along directions with P d = 0, but the iterations drive
// such columns to zero only as fast as tau (about halving per step) and meet P d = 0
// only to their accuracy, while the rest keeps its size: the ray then misses Px = 0 long
// after its misses are rounding beside the rest.  The ray as it is, then with its
// entries at most 1e-8, 1e-6 or 1e-4 of its largest (unscaled) set to zero, has its kept
// entries moved by the least change that makes the equality rows and Px = 0 hold; the
// first such ray that passes the certificate check on the data as given (cf unscaled)
// replaces x and gives true.
// x is left alone (false) when none passes.
bool trim_dual_ray(const ConicForm &cf, const Scaling &sc, std::vector<double> &x);

// The same for a near certificate z~ of primal infeasibility (z = E z~ up to a factor):
// remnants on the rows the certificate leaves at zero hold G'z off zero.  Entries at
// most 1e-8, 1e-6 or 1e-4 of the largest are set to zero in turn, the column-bound rows
// set again to carry what their signs allow of the rest (carry_column_misses); the first
// that passes the check on the data as given replaces z and gives true.
bool trim_primal_ray(const ConicForm &cf, const Scaling &sc, std::vector<double> &z);

}  // namespace ipm
