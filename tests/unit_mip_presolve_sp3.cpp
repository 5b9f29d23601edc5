// The 'sp3' group on hand-built working copies: two-valued integer columns tied to a
// binary, aggregated variable upper bounds, dominated switching rows, variable lower
// bounds over set rows and bounds from set rows over a family's partners.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "presolve/mip/dual.h"
#include "presolve/mip/sp3.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

namespace {

// x (integer in [0, 10]) and binary y in a y + b x = rhs, with y in one more row.
Work two_valued(double a, double b, double rhs, double ux) {
  return Work(make({0, 0, 0}, {{a, b, 0}, {1, 0, 1}}, {rhs, 1}, "EL", {0, 0, 0}, {1, ux, 1}), "III");
}

}  // namespace

// 2y + x = 7 makes x = 5 + 2y'; with x in [0, 6] x is fixed at 5; 3y + 2x = 6 fixes x
// at 3; 2y + x = 6.5 cannot be met.
TEST(MipPresolveSp3, TwoValuedIntegerColumns) {
  {
    Work w = two_valued(2, 1, 7, 10);
    EXPECT_EQ(mpre_pass_sp3(&w.ctx, &w.counts, MIP_PRE_SIMPLE, 1), 1);
    EXPECT_EQ(w.ctx.lb[1], 0.0);
    EXPECT_EQ(w.ctx.ub[1], 1.0);
    const std::vector<double> r = w.reals();
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[r.size() - 2], 5.0);  // shift
    EXPECT_EQ(r[r.size() - 1], 2.0);  // scale
  }
  {
    Work w = two_valued(2, 1, 7, 6);
    mpre_pass_sp3(&w.ctx, &w.counts, MIP_PRE_SIMPLE, 1);
    EXPECT_LT(w.ctx.colCount[1], 0);
    EXPECT_EQ(w.ctx.lb[1], 5.0);
  }
  {
    Work w = two_valued(3, 2, 6, 10);
    mpre_pass_sp3(&w.ctx, &w.counts, MIP_PRE_SIMPLE, 1);
    EXPECT_LT(w.ctx.colCount[1], 0);
    EXPECT_EQ(w.ctx.lb[1], 3.0);
  }
  {
    Work w = two_valued(2, 1, 6.5, 10);
    EXPECT_EQ(mpre_pass_sp3(&w.ctx, &w.counts, MIP_PRE_SIMPLE, 1), MPRE_INFEASIBLE);
  }
}

// 25 rows x_k - 5y <= 0 of a binary y that sits in one more row become sum x_k - 125y
// <= 0 (class 9); with u = 5000 (K U >= 100000) nothing happens.
TEST(MipPresolveSp3, AggregatedVariableUpperBounds) {
  for (double u : {5.0, 5000.0}) {
    SCOPED_TRACE(u);
    const int K = 25;
    std::vector<std::vector<double>> a;
    for (int k = 0; k < K; ++k) {
      std::vector<double> row(K + 2, 0.0);
      row[k] = 1;
      row[K] = -u;
      a.push_back(row);
    }
    std::vector<double> last(K + 2, 0.0);
    last[K] = 1;
    last[K + 1] = 1;
    a.push_back(last);
    std::vector<double> b(K + 1, 0.0), l(K + 2, 0.0), ub(K + 2, u), c(K + 2, 0.0);
    b[K] = 1;
    ub[K] = ub[K + 1] = 1;
    std::string rt(K + 1, 'L'), types(K, 'C');
    types += "II";
    Work w(make(c, a, b, rt.c_str(), l, ub), types.c_str());
    const int r = mpre_pass_sp3(&w.ctx, &w.counts, MIP_PRE_SIMPLE, 0);
    int live = 0;
    for (int i = 0; i < K; ++i) live += !mpre_row_removed(&w.ctx, i);
    if (u == 5.0) {
      EXPECT_EQ(r, 1);
      ASSERT_EQ(live, 1);
      EXPECT_EQ(mpre_coef(&w.ctx, 0, K), -125.0);
      EXPECT_EQ(mpre_coef(&w.ctx, 0, 7), 1.0);
      EXPECT_EQ(w.ctx.lp->rowClass[0], 9);
    } else {
      EXPECT_EQ(live, K);
    }
  }
}

// Two rows x1 + x2 <= 2y: one of them goes; a row whose column no other row switches
// stays.
TEST(MipPresolveSp3, DominatedSwitchingRows) {
  Work w(make({0, 0, 0, 0}, {{1, 1, -2, 0}, {1, 1, -2, 0}, {0, 1, -1, 1}}, {0, 0, 1}, "LLL", {0, 0, 0, 0},
              {1, 1, 1, 1}),
         "IIII");
  EXPECT_EQ(mpre_sp3_dominated_rows(&w.ctx, &w.counts, 2), 1);
  EXPECT_EQ(mpre_row_removed(&w.ctx, 0) + mpre_row_removed(&w.ctx, 1), 1);
}

// x >= 3y1, x >= 5y2, x >= 8y3 with y1 + y2 + y3 = 1: x >= 3, the row of y1 goes and
// the other two become one; with y1 + y2 + y3 >= 2 the two smallest go and x >= 5.
TEST(MipPresolveSp3, LowerBoundsOverSetRows) {
  for (const char *sense : {"E", "G"}) {
    SCOPED_TRACE(sense);
    const double b = sense[0] == 'E' ? 1 : 2;
    Work w(make({1, 0, 0, 0}, {{1, -3, 0, 0}, {1, 0, -5, 0}, {1, 0, 0, -8}, {0, 1, 1, 1}}, {0, 0, 0, b},
                (std::string("GGG") + sense).c_str(), {0, 0, 0, 0}, {20, 1, 1, 1}),
           "CIII");
    std::vector<MpreSp3Lower> recs = {{1, 0, 3}, {2, 1, 5}, {3, 2, 8}};
    EXPECT_EQ(mpre_sp3_lower_bound_set_rows(&w.ctx, &w.counts, 0, recs), 1);
    if (sense[0] == 'E') {
      EXPECT_EQ(w.ctx.lb[0], 3.0);
      EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
      EXPECT_EQ(mpre_row_removed(&w.ctx, 1) + mpre_row_removed(&w.ctx, 2), 1);
    } else {
      EXPECT_EQ(w.ctx.lb[0], 5.0);
      EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
      EXPECT_TRUE(mpre_row_removed(&w.ctx, 1));
      // x >= 5 + 3 y3.
      EXPECT_EQ(mpre_coef(&w.ctx, 2, 3), -3.0);
      EXPECT_EQ(w.ctx.rhs[2], 5.0);
    }
  }
}

// x <= 9 - 2y1, x <= 8 - 3y2, x <= 7 - 1y3 with y1 + y2 + y3 >= 2: x <= 6 (the second
// largest of 7, 5, 6); a family of one row is no family.
TEST(MipPresolveSp3, FamiliesOverSetRows) {
  Work w(make({-1, 0, 0, 0}, {{1, 2, 0, 0}, {1, 0, 3, 0}, {1, 0, 0, 1}, {0, 1, 1, 1}}, {9, 8, 7, 2}, "LLLG",
              {0, 0, 0, 0}, {20, 1, 1, 1}),
         "CIII");
  std::vector<MpreSp3PairRec> recs;
  ASSERT_EQ(mpre_sp3_collect_pair_rows(&w.ctx, 0, 0, recs), 1);
  EXPECT_EQ(recs.size(), 3u);
  EXPECT_EQ(mpre_sp3_upper_family(&w.ctx, &w.counts, 0, recs), 1);
  EXPECT_NEAR(w.ctx.ub[0], 6.0, 1e-8);
  Work one(make({0, 0}, {{1, 2}}, {9}, "L", {0, 0}, {20, 1}), "CI");
  EXPECT_EQ(mpre_sp3_collect_pair_rows(&one.ctx, 0, 0, recs), 0);
}
