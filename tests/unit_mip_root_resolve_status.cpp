// The root cut phase when a re-solve of its outer rounds gives no usable answer: the
// relaxation's status ends the rounds, it is not the caller's error code.
#include <gtest/gtest.h>

#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "unit_mip_support.h"

// min -x - y - z, x^2 + y^2 <= 8, x >= 2 z, x + 3 z <= 3, x, y integer in [-3, 3], z
// binary: the relaxation takes z fractional and no row alone fixes it, but probing z = 1
// asks for x >= 2 and x <= 0, so probing fixes z at 0 and the relaxation is solved
// again.  With the primal simplex set as the top node's method after the root solve,
// that re-solve of the quadratic row answers "method unusable" (60): the phase ends its
// rounds with status 0 and result 0 and returns 1, so the search goes on from the root.
TEST(UnitMipRootResolve, UnusableReSolveEndsTheRoundsWithoutAnError) {
  miptest::MipWork t;
  ASSERT_EQ(t.load(miptest::rows({{0, 0, 0}, {1, 0, -2}, {1, 0, 3}}, "LGL", {8, 0, 3}, {-1, -1, -1}, {-3, -3, 0},
                                 {3, 3, 1}),
                   "IIB"),
            0);
  const int qRow[] = {0, 0}, qCol[] = {0, 1};
  const double qVal[] = {2, 2};
  ASSERT_EQ(KXloadQCData(t.m, 2, qRow, qCol, qCol, qVal), 0);
  t.run_loaded_root();
  BnbContext *ctx = t.ctx;
  ASSERT_TRUE(ctx->lpdata.nonlinearMarked);
  ASSERT_EQ(ctx->col_ub[2], 1.0) << "the set-up must leave z free for the probing to fix";
  // Every solve from here on is refused; the moved incumbent mark makes round 0 probe.
  ctx->top_opt = 1;
  ctx->cut_probe_incumbent = 0.0;
  int added = 0, secondary = 0, status = -1, result = -1;
  EXPECT_EQ(1, cut_root_cut_driver(ctx, &added, &secondary, 100, 100, 5, 0, 0, &status, 1, 1, &result));
  EXPECT_EQ(0, status);
  EXPECT_EQ(0, result);
  EXPECT_EQ(0.0, ctx->col_ub[2]) << "probing fixed z";
}
