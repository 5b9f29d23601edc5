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

// A column that its own bound row x1 <= y forces to 0 leaves the tight switching row
// x1 + x2 <= 3y, which becomes x2 <= 2y; with level bit 0x100 the step is skipped and
// the bound row, which the switching row implies, goes instead.  A column of two
// switching rows leaves the second one (x1 + x3 <= 2y becomes x3 <= y).
TEST(MipPresolveSp3, ColumnsLeaveSwitchingRowsThatOthersForce) {
  for (int level : {int(MIP_PRE_SIMPLE), MIP_PRE_SIMPLE | MIP_PRE_SP3}) {
    SCOPED_TRACE(level);
    Work w(make({0, 0, 0, 0}, {{1, 1, -3, 0}, {1, 0, -1, 0}, {0, 0, 1, 1}}, {0, 0, 1}, "LLL", {0, 0, 0, 0},
                {1, 2, 1, 1}),
           "CCII");
    EXPECT_EQ(mpre_pass_sp3(&w.ctx, &w.counts, level, 0), 1);
    if (level & MIP_PRE_SP3) {
      EXPECT_TRUE(mpre_row_removed(&w.ctx, 1));
      EXPECT_EQ(mpre_coef(&w.ctx, 0, 2), -3.0);
    } else {
      EXPECT_FALSE(mpre_row_removed(&w.ctx, 1));
      EXPECT_EQ(mpre_coef(&w.ctx, 0, 0), 0.0);
      EXPECT_EQ(mpre_coef(&w.ctx, 0, 2), -2.0);
    }
  }
  Work w(make({0, 0, 0, 0, 0}, {{1, 1, 0, -2, 0}, {1, 0, 1, -2, 0}, {0, 0, 0, 1, 1}}, {0, 0, 1}, "LLL",
              {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}),
         "CCCII");
  EXPECT_EQ(mpre_sp3_merge_partner(&w.ctx, &w.counts, 3, 1, 1), 1);
  EXPECT_EQ(mpre_coef(&w.ctx, 1, 0), 0.0);
  EXPECT_EQ(mpre_coef(&w.ctx, 1, 3), -1.0);
  EXPECT_EQ(mpre_coef(&w.ctx, 0, 0), 1.0);
}

// A binary whose only variable-bound row reads x + 5y <= 5 becomes its complement (the
// row x - 5y' <= 0); a binary in its bound row x - 4y <= 0 and the set row
// y + c1 + c2 = 1 only leaves through the set row: x + 4c1 + 4c2 <= 4, c1 + c2 >= 0,
// and postsolve gives y back.
TEST(MipPresolveSp3, ComplementAndSetRowSubstitution) {
  {
    Work w(make({0, 0, 0}, {{1, 5, 0}, {0, 1, 1}, {1, 0, -1}}, {5, 1, -4}, "LLG", {0, 0, 0}, {5, 1, 1}), "CII");
    EXPECT_EQ(mpre_pass_sp3(&w.ctx, &w.counts, MIP_PRE_SIMPLE, 0), 1);
    EXPECT_EQ(mpre_coef(&w.ctx, 0, 1), -5.0);
    EXPECT_EQ(w.ctx.rhs[0], 0.0);
    EXPECT_EQ(w.ctx.lb[1], 0.0);
    EXPECT_EQ(w.ctx.ub[1], 1.0);
    EXPECT_EQ(w.ints().back(), MIP_UNDO_SCALE_SHIFT);
  }
  Work w(make({1, 0, 0, 0}, {{1, -4, 0, 0}, {0, 1, 1, 1}, {0, 0, 1, -1}}, {0, 1, 0}, "LEL", {0, 0, 0, 0},
              {4, 1, 1, 1}),
         "CIII");
  EXPECT_EQ(mpre_sp3_subst_by_set_row(&w.ctx, &w.counts, 1, 0, 0, 1), 1);
  EXPECT_LT(w.ctx.colCount[1], 0);
  EXPECT_EQ(mpre_coef(&w.ctx, 0, 0), 1.0);
  EXPECT_EQ(mpre_coef(&w.ctx, 0, 2), 4.0);
  EXPECT_EQ(mpre_coef(&w.ctx, 0, 3), 4.0);
  EXPECT_EQ(w.ctx.rhs[0], 4.0);
  EXPECT_EQ(w.ctx.lp->rowSense[1], MPRE_SENSE_G);
  EXPECT_EQ(w.ctx.rhs[1], 0.0);
  std::vector<double> x = {3, 0, 0, 0}, out(4, -1.0);
  int err = 0;
  mpre_postsolve_mip(&w.rec, nullptr, out.data(), x.data(), &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(out[1], 1.0);
}

// y1 + y2 + y3 <= 3w with y1 + y2 <= 1: the three are never all 1, and the row
// becomes y1 + y2 + y3 <= 2w; without the second row nothing changes.
TEST(MipPresolveSp3, UnitBinariesOfALargerOne) {
  for (double b : {1.0, 2.0}) {
    SCOPED_TRACE(b);
    Work w(make({0, 0, 0, 0}, {{1, 1, 1, -3}, {1, 1, 0, 0}}, {0, b}, "LL", {0, 0, 0, 0}, {1, 1, 1, 1}), "IIII");
    EXPECT_EQ(mpre_sp3_reduce_single(&w.ctx, &w.counts, 0), b == 1.0 ? 1 : 0);
    EXPECT_EQ(mpre_coef(&w.ctx, 0, 3), b == 1.0 ? -2.0 : -3.0);
  }
}

// x (integer in [0, 3]) with x <= 3 c1, x <= c2 and -x + c2 + c1 <= 1: x is 0 or c2.
// When c2 costs (min, cost 1) and has no other row, it comes down to x and x <= c2
// becomes x = c2; when c2 pays (cost -1) x leaves the integer columns.
TEST(MipPresolveSp3, ImpliedIntegerOfAPartnerPair) {
  for (double c2 : {1.0, -1.0}) {
    SCOPED_TRACE(c2);
    Work w(make({1, 0, c2}, {{1, -3, 0}, {1, 0, -1}, {-1, 1, 1}}, {0, 0, 1}, "LLL", {0, 0, 0}, {3, 1, 3}), "III");
    const int nint = w.counts.nint;
    EXPECT_EQ(mpre_pass_sp3(&w.ctx, &w.counts, MIP_PRE_SIMPLE, 1), 1);
    if (c2 > 0) {
      EXPECT_EQ(w.ctx.lp->rowSense[1], MPRE_SENSE_E);
      EXPECT_TRUE(mpre_is_int(&w.ctx, 0));
    } else {
      EXPECT_FALSE(mpre_is_int(&w.ctx, 0));
      EXPECT_EQ(w.counts.nint, nint - 1);
      EXPECT_TRUE(mpre_is_int(&w.ctx, 2));
    }
  }
}

// Variable lower bounds over literals: x >= 3 (1 - y1), x >= 5 y2, x >= 8 y3 with
// (1 - y1) + y2 + y3 = 1: x >= 3, the first row goes and the other two become
// x >= 3 + 2 y2 + 5 y3.  Without a set row, binaries that only their bound row keeps
// down merge: bounds 4 and 4 + 1e-12 make y2 = y1, bounds 4 and 4.00002 a staircase
// y2 <= y1 under x >= 4 y1 + 0.00002 y2.
TEST(MipPresolveSp3, LowerBoundsOverLiteralsAndEqualBounds) {
  {
    Work w(make({1, 0, 0, 0}, {{1, 3, 0, 0}, {1, 0, -5, 0}, {1, 0, 0, -8}, {0, -1, 1, 1}}, {3, 0, 0, 0}, "GGGE",
                {0, 0, 0, 0}, {20, 1, 1, 1}),
           "CIII");
    std::vector<MpreSp3Lower> recs = {{1, 0, 3, 1}, {2, 1, 5}, {3, 2, 8}};
    EXPECT_EQ(mpre_sp3_lower_bound_set_rows(&w.ctx, &w.counts, 0, recs), 1);
    EXPECT_EQ(w.ctx.lb[0], 3.0);
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
    const int keep = mpre_row_removed(&w.ctx, 1) ? 2 : 1;
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 3 - keep));
    EXPECT_EQ(w.ctx.lp->rowSense[keep], MPRE_SENSE_L);
    EXPECT_EQ(mpre_coef(&w.ctx, keep, 0), -1.0);
    EXPECT_EQ(mpre_coef(&w.ctx, keep, 2), 2.0);
    EXPECT_EQ(mpre_coef(&w.ctx, keep, 3), 5.0);
    EXPECT_EQ(w.ctx.rhs[keep], -3.0);
  }
  for (double u2 : {4.0 + 1e-12, 4.00002}) {
    SCOPED_TRACE(u2);
    Work w(make({1, -1, -1}, {{1, -4, 0}, {1, 0, -u2}}, {0, 0}, "GG", {0, 0, 0}, {20, 1, 1}), "CII");
    std::vector<MpreSp3Lower> recs = {{1, 0, 4}, {2, 1, u2}};
    EXPECT_EQ(mpre_sp3_lower_bound_set_rows(&w.ctx, &w.counts, 0, recs), 1);
    EXPECT_EQ(mpre_coef(&w.ctx, 1, 0), 0.0);
    EXPECT_EQ(mpre_coef(&w.ctx, 1, 1), -1.0);
    EXPECT_EQ(mpre_coef(&w.ctx, 1, 2), 1.0);
    if (u2 < 4.00001) {
      EXPECT_EQ(w.ctx.lp->rowSense[1], MPRE_SENSE_E);
      EXPECT_EQ(mpre_coef(&w.ctx, 0, 2), 0.0);
    } else {
      EXPECT_EQ(w.ctx.lp->rowSense[1], MPRE_SENSE_L);
      EXPECT_NEAR(mpre_coef(&w.ctx, 0, 2), -0.00002, 1e-12);
      EXPECT_EQ(mpre_coef(&w.ctx, 0, 1), -4.0);
    }
  }
}

// Families of two-column rows on one column and the rows that link them: a pair row
// that the linking row implies goes (x <= 9 - 2y1 under x + 4y1 + y2 <= 7), one it
// does not imply stays; a linking row that the pair rows imply goes (x + y1 + y2 <= 6
// under x <= 5 - 2y1, x <= 5 - 2y2), an equality one only where the pair rows can
// become equalities; pair rows over a set-packing row become one
// (x + y1 + 3y2 <= 8); a column without cost tied by x <= y1, x <= y2,
// x >= y1 + y2 - 1 is their minimum and leaves the model.
TEST(MipPresolveSp3, FamiliesAndTheirLinkingRows) {
  auto run = [](Work &w) {
    std::vector<MpreSp3PairRec> recs;
    EXPECT_EQ(mpre_sp3_collect_pair_rows(&w.ctx, 0, 0, recs), 1);
    return mpre_sp3_upper_family(&w.ctx, &w.counts, 0, recs);
  };
  {
    Work w(make({-1, 0, 0}, {{1, 2, 0}, {1, 0, 3}, {1, 4, 1}}, {9, 8, 7}, "LLL", {0, 0, 0}, {20, 1, 1}), "CII");
    EXPECT_EQ(run(w), 1);
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
    EXPECT_FALSE(mpre_row_removed(&w.ctx, 1));
    EXPECT_FALSE(mpre_row_removed(&w.ctx, 2));
  }
  {
    Work w(make({-1, 0, 0}, {{1, 2, 0}, {1, 0, 2}, {1, 1, 1}}, {5, 5, 6}, "LLL", {0, 0, 0}, {10, 1, 1}), "CII");
    EXPECT_EQ(run(w), 1);
    EXPECT_FALSE(mpre_row_removed(&w.ctx, 0));
    EXPECT_FALSE(mpre_row_removed(&w.ctx, 1));
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 2));
  }
  {
    // x + y1 + y2 = 5 holds exactly where x = 5 - 2y1 = 5 - 2y2: the pair rows become
    // equalities and the linking row goes; with 6 it does not.
    for (double b : {5.0, 6.0}) {
      Work w(make({-1, 0, 0}, {{1, 2, 0}, {1, 0, 2}, {1, 1, 1}}, {5, 5, b}, "LLE", {0, 0, 0}, {10, 1, 1}), "CII");
      run(w);
      EXPECT_EQ(mpre_row_removed(&w.ctx, 2), b == 5.0) << b;
      EXPECT_EQ(w.ctx.lp->rowSense[0], b == 5.0 ? MPRE_SENSE_E : MPRE_SENSE_L) << b;
    }
  }
  {
    Work w(make({-1, 0, 0}, {{1, 2, 0}, {1, 0, 3}, {0, 1, 1}}, {9, 8, 1}, "LLL", {0, 0, 0}, {20, 1, 1}), "CII");
    EXPECT_EQ(run(w), 1);
    EXPECT_EQ(mpre_row_removed(&w.ctx, 0) + mpre_row_removed(&w.ctx, 1), 1);
    const int keep = mpre_row_removed(&w.ctx, 0) ? 1 : 0;
    EXPECT_EQ(mpre_coef(&w.ctx, keep, 0), 1.0);
    EXPECT_EQ(mpre_coef(&w.ctx, keep, 1), 1.0);
    EXPECT_EQ(mpre_coef(&w.ctx, keep, 2), 3.0);
    EXPECT_EQ(w.ctx.rhs[keep], 8.0);
  }
  {
    Work w(make({0, 1, 1}, {{1, -1, 0}, {1, 0, -1}, {1, -1, -1}}, {0, 0, -1}, "LLG", {0, 0, 0}, {1, 1, 1}), "CII");
    EXPECT_EQ(run(w), 1);
    EXPECT_LT(w.ctx.colCount[0], 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(mpre_row_removed(&w.ctx, i));
    EXPECT_EQ(w.ints().back(), MIP_UNDO_MIN_LITERALS);
    for (int mask = 0; mask < 4; ++mask) {
      std::vector<double> y = {0.5, double(mask & 1), double(mask >> 1)}, out(3, -1.0);
      int err = 0;
      mpre_postsolve_mip(&w.rec, nullptr, out.data(), y.data(), &err);
      EXPECT_EQ(out[0], std::min(y[1], y[2])) << mask;
    }
  }
}

// A binary y with its partner x <= 4y and the row c - x + y >= 0, whose maximum
// activity is open through c alone: c <= 20 from c + x <= 20 becomes c's bound; with
// that row looser than 1e6 (c + x <= 2e6) c stays open.
TEST(MipPresolveSp3, OpenColumnOfABinarysRowGetsItsImpliedBound) {
  for (double b : {20.0, 2e6}) {
    SCOPED_TRACE(b);
    Work w(make({0, 0, 0}, {{1, -4, 0}, {-1, 1, 1}, {1, 0, 1}}, {0, 0, b}, "LGL", {0, 0, 0}, {4, 1, 1e30}),
           "CIC");
    const int r = mpre_pass_sp3(&w.ctx, &w.counts, MIP_PRE_SIMPLE, 0);
    if (b == 20.0) {
      EXPECT_EQ(r, 1);
      EXPECT_NEAR(w.ctx.ub[2], 20.0, 1e-6);
      EXPECT_GE(w.ctx.ub[2], 20.0);
    } else {
      EXPECT_GE(w.ctx.ub[2], 1e30);
    }
  }
}

// Covers of a switching row of y: x1 + x2 <= 2y and x3 <= 3y bound the columns of
// x1 + x2 + x3 + x4 <= 10y (x4 in [0, 1] uncovered), whose 10 comes down to
// 2 + 3 + 1 = 6; without x4 that row adds nothing and goes.  A covering row with a
// smaller coefficient (x1 + 0.5x2 <= 2y) covers only x1, and x2 at its bound 5 leaves
// S = 2 + 3 + 5 + 1 > 10: nothing changes.
TEST(MipPresolveSp3, SwitchingRowsCoveredByOthers) {
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form);
    const double x4 = form == 1 ? 0.0 : 1.0, a2 = form == 2 ? 0.5 : 1.0;
    Work w(make({0, 0, 0, 0, 0}, {{1, a2, 0, 0, -2}, {0, 0, 1, 0, -3}, {1, 1, 1, x4, -10}}, {0, 0, 0}, "LLL",
                {0, 0, 0, 0, 0}, {5, 5, 5, 1, 1}),
           "CCCCI");
    EXPECT_EQ(mpre_sp3_dominated_rows(&w.ctx, &w.counts, 4), form == 2 ? 0 : 1);
    EXPECT_FALSE(mpre_row_removed(&w.ctx, 0));
    EXPECT_FALSE(mpre_row_removed(&w.ctx, 1));
    EXPECT_EQ(mpre_row_removed(&w.ctx, 2), form == 1);
    if (form != 1) {
      EXPECT_EQ(mpre_coef(&w.ctx, 2, 4), form == 0 ? -6.0 : -10.0);
    }
  }
}
