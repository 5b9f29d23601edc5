// The exclusion row of the root improvement search on a small model at the root: one-
// column rows become bound changes (and re-solve only when they tighten), other rows go
// to the pool as "HEU" rows, and the re-solve raises nothing it should not.
#include <gtest/gtest.h>

#include <vector>

#include "mip/cut_pool.h"
#include "mip/heur/root_improve.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// max 3x + 2y + z, x + y + z <= 7.5, x, y integer in [0, 10], z continuous in [0, 4].
void root(MipWork &w) {
  kxtest::DenseLp lp = miptest::rows({{1, 1, 1}}, "L", {7.5}, {3, 2, 1}, {0, 0, 0}, {10, 10, 4});
  lp.sense = KX_MAX;
  w.run_root(lp, "IIC");
}

}  // namespace

TEST(MipExclusionRow, OneColumnRowsBecomeBoundChangesAndOtherRowsPoolRows) {
  struct Case {
    std::vector<int> idx;
    std::vector<double> coef;
    double rhs;
    int result;
    int lower0, upper0;  // integer bounds of x afterwards
    bool resolved, pooled;
  };
  const std::vector<Case> cases = {
      // -x >= -3.5: x <= 3.
      {{0}, {-1.0}, -3.5, 1, 0, 3, true, false},
      // -x >= -12: no tighter than the upper bound 10, so nothing and no re-solve.
      {{0}, {-1.0}, -12.0, 0, 0, 10, false, false},
      // 2x >= 3: x >= 1 (the quotient truncated toward zero).
      {{0}, {2.0}, 3.0, 1, 1, 10, true, false},
      // -x >= -2.9999999: x <= 3 after the move away from zero.
      {{0}, {-1.0}, -2.99999999, 1, 0, 3, true, false},
      // A continuous column is left alone.
      {{2}, {-1.0}, -1.0, 0, 0, 10, false, false},
      // Two columns: a pool row.
      {{0, 1}, {-1.0, -1.0}, -5.0, 2, 0, 10, true, true},
  };
  for (size_t t = 0; t < cases.size(); ++t) {
    const Case &cs = cases[t];
    MipWork w;
    root(w);
    BnbContext &c = *w.ctx;
    const int lps = c.lp_count, pool = miptest::pool_size(w.m);
    int cuts = 0, err = 0, finished = 0, fixes = 0, row = 7;
    const int r = heu_add_exclusion_row(&c, 10, &cuts, static_cast<int>(cs.idx.size()), cs.idx.data(), cs.coef.data(),
                                        cs.rhs, &err, &finished, 1, 0, &fixes, &row, 0, 0);
    EXPECT_EQ(r, cs.result) << t;
    EXPECT_EQ(err, 0) << t;
    EXPECT_EQ(finished, 0) << t;
    EXPECT_EQ(c.ipdata.intLower[0], cs.lower0) << t;
    EXPECT_EQ(c.ipdata.intUpper[0], cs.upper0) << t;
    EXPECT_EQ(c.col_ub[0], cs.upper0) << t;
    EXPECT_EQ(c.lp_count > lps, cs.resolved) << t;
    EXPECT_EQ(miptest::pool_size(w.m), pool + (cs.pooled ? 1 : 0)) << t;
    EXPECT_EQ(row, cs.pooled ? pool : -1) << t;
    if (cs.resolved && !cs.pooled) {
      // The re-solved root respects the new bound.
      const double *x = c.node_lp.x;
      double act = 0;
      for (size_t p = 0; p < cs.idx.size(); ++p) act += cs.coef[p] * x[cs.idx[p]];
      EXPECT_GE(act, cs.rhs - 1e-7) << t;
    }
  }
}

// No room for cuts, or noRow: nothing is added; noRow still re-solves.
TEST(MipExclusionRow, NoRoomAddsNothingAndNoRowOnlyResolves) {
  MipWork w;
  root(w);
  BnbContext &c = *w.ctx;
  const int idx[] = {0, 1};
  const double coef[] = {-1.0, -1.0};
  int cuts = 3, err = 0, finished = 0, fixes = 0, row = 0;
  const int lps = c.lp_count, pool = miptest::pool_size(w.m);
  EXPECT_EQ(heu_add_exclusion_row(&c, 3, &cuts, 2, idx, coef, -5.0, &err, &finished, 1, 0, &fixes, &row, 0, 0), 0);
  EXPECT_EQ(miptest::pool_size(w.m), pool);
  EXPECT_EQ(c.lp_count, lps);
  EXPECT_EQ(row, -1);
  cuts = 0;
  EXPECT_EQ(heu_add_exclusion_row(&c, 3, &cuts, 0, nullptr, nullptr, 0.0, &err, &finished, 1, 1, &fixes, &row, 0, 1),
            0);
  EXPECT_EQ(miptest::pool_size(w.m), pool);
  EXPECT_GT(c.lp_count, lps);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(finished, 0);
}
