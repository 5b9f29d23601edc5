// Rays of unboundedness of convex quadratic and conic programs found from the data alone.
#pragma once

#include <vector>

#include "platform/msk/engine/ipm.h"

namespace ipm {

// For a problem with a quadratic objective or cones, and no quadratic rows: looks for a
// direction d with Q d = 0, A d in the recession cone of the rows, d in that of the
// column bounds, d = 0 on the cone members and c'd < 0, as the optimum of the linear
// program
//
//   minimise c'd  subject to  Q d = 0,  A d and d in those recession cones,  d_K = 0,
//             -1 <= d <= 1.
//
// The homogeneous iterations need not reach such a ray: the curvature of the objective
// holds the point off it, or the ray runs along columns that no cone or bound row holds
// (the KKT systems are then singular along it); the dual residual stays where it started
// while tau and kappa collapse together, and neither certificate forms.  The direction found is checked on
// the problem's own data (Q d, A d, the column signs and the gain c'd, each against
// the size of its terms); *found is set only when it holds, and d then holds it scaled
// to a largest entry of one.  Returns 0, or 2001 when memory ran out.
int qp_recession_ray(const Problem &p, const Options &opt, double t0, std::vector<double> &d,
                     bool *found);

// Makes the ray d (of qp_recession_ray) the answer held in res: status dual infeasible,
// a certificate, the row activities A d, and no duals.
void set_recession_answer(const Problem &p, std::vector<double> &&d, Result &res);

}  // namespace ipm
