// Covered rests of single-binary rows on a hand-built working copy: w = y1 + y2 is at
// least 2 x1, 5 x2 and 9 x3, and x1 + x2 + x3 >= 2 makes w >= 5; and rows over the
// complements, which a packing row over the binaries covers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presolve/mip/dual.h"
#include "presolve/mip/sob.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

TEST(MipPresolveSobCover, CoveringRowBoundsTheRest) {
  for (bool room : {true, false}) {
    SCOPED_TRACE(room);
    Work w(make({1, 1, 1, 1, 1},
                {{2, 0, 0, -1, -1}, {0, 5, 0, -1, -1}, {0, 0, 9, -1, -1}, {1, 1, 1, 0, 0}}, {0, 0, 0, 2}, "LLLG",
                {0, 0, 0, 0, 0}, {1, 1, 1, 1e30, 1e30}),
           "IIICC");
    int infeasible = 0;
    ASSERT_EQ(mpre_refresh_working_model(&w.ctx, &infeasible), 0);
    if (!room) w.ctx.XC = w.ctx.n - w.ctx.nL;  // the allowance of added columns is used up
    const int n = w.ctx.n, rows = w.counts.ncons;
    const int r = mprb_sob_first(&w.ctx, &w.counts);
    if (!room) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(w.ctx.n, n);
      EXPECT_EQ(w.counts.ncons, rows);
      continue;
    }
    EXPECT_EQ(r, 2);
    ASSERT_EQ(w.ctx.n, n + 1);
    const int wc = n;
    EXPECT_DOUBLE_EQ(w.ctx.lb[wc], 5.0);
    // Row 0 defines w = y1 + y2, row 1 goes, row 2 reads w - 4 x3 >= 5.
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_E);
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 0, 3), 1.0);
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 0, wc), -1.0);
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 0, 0), 0.0);
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 1));
    EXPECT_EQ(w.ctx.lp->rowSense[2], MPRE_SENSE_G);
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 2, 2), -4.0);
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 2, wc), 1.0);
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 2, 3), 0.0);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[2], 5.0);
    EXPECT_EQ(w.counts.ncons, rows - 1);
  }
}

// Rows y1 + y2 >= M_i (1 - x_i) written as -M_i x_i - y1 - y2 <= -M_i (ratios 3, 5, 9 on
// the complements of x0, x1, x2) and a row over the binaries that leaves at most r of
// them at 1: 3 - r complements are true, so w = y1 + y2 >= the (3 - r)-th smallest
// ratio.  The same row negated (-x0 - x1 - x2 >= -r) says the same.
TEST(MipPresolveSobCover, PackingRowOverBinariesCountsTrueComplements) {
  struct Case {
    const char *sense;
    double sign, r, lb;
  };
  const Case cases[] = {
      {"LLLL", 1, 2, 3}, {"LLLL", 1, 1, 5}, {"LLLG", -1, 2, 3}, {"LLLG", -1, 1, 5},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.sense) + " r=" + std::to_string(k.r));
    const double s = k.sign;
    Work w(make({0, 0, 0, 1, 1},
                {{-3, 0, 0, -1, -1}, {0, -5, 0, -1, -1}, {0, 0, -9, -1, -1}, {s, s, s, 0, 0}},
                {-3, -5, -9, s * k.r}, k.sense, {0, 0, 0, 0, 0}, {1, 1, 1, 1e30, 1e30}),
           "IIICC");
    int infeasible = 0;
    ASSERT_EQ(mpre_refresh_working_model(&w.ctx, &infeasible), 0);
    const int n = w.ctx.n;
    const int r = mprb_sob_first(&w.ctx, &w.counts);
    EXPECT_EQ(r, 2);
    ASSERT_EQ(w.ctx.n, n + 1);
    EXPECT_DOUBLE_EQ(w.ctx.lb[n], k.lb);
  }
}
