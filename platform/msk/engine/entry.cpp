// The barrier's entry point: every problem is solved as given first (with far column
// bounds left out for a first try, far_bounds.cpp).  A conic or quadratic solve that
// ends without an answer, or only near optimal, is followed by a solve of the same
// problem in a form the iterations handle better, when the problem has one: rotated
// cones with a leading member held at 0 written as bounds (zero_head.cpp), equality
// rows that repeat others freed (repeated_rows.cpp).  An optimal end whose point
// leans on such a cone, a remaining member off 0 (a point run far out along t1 with t2
// just off 0, close to a cone it never meets), is solved again in the form of bounds
// too.  A conic or quadratic problem whose bounds all imply a tiny x is
// solved in units of that size (data_scale.h).
#include <new>

#include "platform/msk/engine/conic.h"
#include "platform/msk/engine/data_scale.h"
#include "platform/msk/engine/far_bounds.h"
#include "platform/msk/engine/repeated_rows.h"
#include "platform/msk/engine/zero_head.h"

namespace ipm {

namespace {

// How far off 0 an optimal point may leave a remaining member of a rotated cone whose
// leading member is held at 0 before the answer is taken for a point run out along the
// cone rather than one of it.
constexpr double kZeroHeadSlack = 1e-6;

int solve_in_place(const Problem &prob, const Options &opt, Result &res) {
  const double t0 = now_seconds();
  int rc = solve_far_bounds_first(prob, opt, res);
  if (rc != 0 || prob.linear()) return rc;
  const bool leans = res.status == kOptimal && !res.certificate &&
                     zero_head_members_off(prob, res.x, kZeroHeadSlack);
  if ((res.status == kNumericalFailure || res.status == kNearOptimal || leans) &&
      (rc = retry_zero_head_cones(prob, opt, t0, res)) != 0)
    return rc;
  if (res.status == kNearOptimal || res.status == kNumericalFailure)
    rc = retry_without_repeated_rows(prob, opt, t0, res);
  return rc;
}

}  // namespace

int solve(const Problem &prob, const Options &opt, Result &res) {
  try {
    // Malformed input goes the ordinary way, which reports it.
    const char *why = nullptr;
    const double beta =
        prob.linear() || validate(prob, &why) != 0 ? 1.0 : small_data_factor(prob);
    if (beta == 1.0) return solve_in_place(prob, opt, res);
    const int rc = solve_in_place(scale_to_unit(prob, beta), opt, res);
    unscale_from_unit(beta, res);
    return rc;
  } catch (const std::bad_alloc &) {
    res.status = kNumericalFailure;
    return 2001;
  }
}

}  // namespace ipm
