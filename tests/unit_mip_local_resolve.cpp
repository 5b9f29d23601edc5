// The root cut loop re-solves the relaxation after its heuristics and cuts and closes
// the root on an infeasible answer.  Over a relaxation that is not convex the local
// solver's answer "locally infeasible" proves nothing, and the closure must be noted as
// the node loop notes it, so that the MIP driver reports the model locally infeasible
// rather than infeasible.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/tree/tree.h"
#include "unit_mip_support.h"

namespace {

// min x2 - x0  s.t.  x1^2 - x2^2 <= 0,  x1 - x0 >= 0.5,  x0 in [0, 3] integer,
// x1, x2 in [0, 4]: the quadratic row is not convex, so the root goes to the local
// nonlinear solver.
int load_hyperbolic(KXmodel m) {
  kxtest::DenseLp lp;
  lp.c = {-1, 0, 1};
  lp.a = {{0, 0, 0}, {-1, 1, 0}};
  lp.types = "LG";
  lp.b = {0, 0.5};
  lp.l = {0, 0, 0};
  lp.u = {3, 4, 4};
  int rc = kxtest::load(m, lp);
  if (rc) return rc;
  const int rows[] = {0, 0}, c1[] = {1, 2}, c2[] = {1, 2};
  const double q[] = {2.0, -2.0};
  if ((rc = KXloadQCData(m, 2, rows, c1, c2, q))) return rc;
  return KXloadVarType(m, "ICC");
}

TEST(UnitMipLocalResolve, CutResolveNotesALocalInfeasibleVerdict) {
  miptest::MipWork t;
  ASSERT_EQ(load_hyperbolic(t.m), 0);
  ASSERT_NO_FATAL_FAILURE(t.run_loaded_root());
  ASSERT_EQ(t.ctx->local_infeasible_closed, 0);
  // x1 >= 1 and x2 <= 0.2 leave no point: x1 <= x2 on the quadratic row.
  KXmodel w = t.ctx->work_model;
  const int c1 = 1, c2 = 2;
  const double lo = 1.0, hi = 0.2;
  ASSERT_EQ(KXmodifyLowerBounds(w, 1, &c1, &lo), 0);
  ASSERT_EQ(KXmodifyUpperBounds(w, 1, &c2, &hi), 0);
  const int st = cut_solve(t.ctx, 0);
  ASSERT_EQ(st, RELAX_INFEASIBLE);
  ASSERT_EQ(t.ctx->relax_local_infeasible, 1) << "the answer is the local solver's";
  EXPECT_EQ(t.ctx->local_infeasible_closed, 1);
}

}  // namespace
