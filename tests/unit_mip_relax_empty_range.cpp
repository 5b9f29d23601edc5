// A node whose column range is empty (probing leaves one for the next solve to find) is
// infeasible.  On a relaxation with a quadratic row the solve takes the interior-point
// road, whose solver would reject such a model as malformed input.
#include <gtest/gtest.h>

#include "mip/tree/node.h"
#include "mip/tree/tree.h"
#include "unit_mip_support.h"

using miptest::MipWork;

TEST(MipRelax, EmptyColumnRangeIsInfeasible) {
  for (bool quadratic : {false, true}) {
    SCOPED_TRACE(quadratic ? "quadratic row" : "linear");
    MipWork t;
    ASSERT_EQ(t.load(miptest::two_rows(), "II"), 0);
    if (quadratic) {
      // x0 + 2 x1 + x0^2 <= 6.
      const int row = 1, col = 0;
      const double q = 2.0;
      ASSERT_EQ(KXloadQCData(t.m, 1, &row, &col, &col, &q), 0);
    }
    ASSERT_EQ(t.setup(), 0);
    int st = 0, bv = 0;
    bnb_solve_relaxation(t.ctx, &st, -1.0, -1, 4, t.ctx->fwork, 0, &bv, 1, -1e30, 1, 0);
    ASSERT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
    // Column 0 gets the empty range [3, 2], as after a probe whose two halves failed.
    const int j = 0;
    const double lo = 3.0, up = 2.0;
    t.ctx->col_lb[j] = lo;
    t.ctx->col_ub[j] = up;
    ASSERT_EQ(node_modify_lower_bounds(t.ctx, 1, &j, &lo), 0);
    ASSERT_EQ(node_modify_upper_bounds(t.ctx, 1, &j, &up), 0);
    bnb_solve_relaxation(t.ctx, &st, -1.0, -1, 4, t.ctx->fwork, 0, &bv, 1, -1e30, 1, 0);
    EXPECT_EQ(st, RELAX_INFEASIBLE);
    EXPECT_EQ(t.m->padL[0], 3.0);  // the node's bounds stay as the search set them
    EXPECT_EQ(t.m->padU[0], 2.0);
  }
}
