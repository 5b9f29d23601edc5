// MIP presolve row passes on hand-built working copies: row divisors, 'sca', shifts to
// binaries, 'spi', equality knapsacks ('spe'), negligible coefficients, the duplicate
// and variable-bound steps, and 'sp4'.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/dual.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

// Row divisors: rounding the right-hand side to the gcd's multiple, dividing, the unit
// column rescaled, the real divisor, and the refusals.
TEST(MipPresolveRows, RowDivisors) {
  {
    // 2x + 4y <= 7 gets 6, then (flag) x + 2y <= 3; the 'G' form gets 8 and 4.
    for (const char *sense : {"L", "G"}) {
      SCOPED_TRACE(sense);
      Work w(make({0, 0}, {{2, 4}}, {7}, sense, {0, 0}, {10, 10}), "II");
      EXPECT_EQ(mpre_row_gcd_scaling(&w.ctx, &w.counts, nullptr, 1, 0), 1);
      EXPECT_EQ(w.ctx.rhs[0], sense[0] == 'L' ? 6.0 : 8.0);
      EXPECT_EQ(mpre_coef(&w.ctx, 0, 0), 2.0);  // flag 0: coefficients stay
      EXPECT_EQ(mpre_row_gcd_scaling(&w.ctx, &w.counts, nullptr, 1, -1), 1);
      EXPECT_EQ(w.ctx.rhs[0], sense[0] == 'L' ? 3.0 : 4.0);
      EXPECT_EQ(mpre_coef(&w.ctx, 0, 1), 2.0);
    }
  }
  {
    Work w(make({0, 0}, {{2, 4}}, {7}, "E", {0, 0}, {10, 10}), "II");
    EXPECT_EQ(mpre_row_gcd_scaling(&w.ctx, &w.counts, nullptr, 1, -1), -1);
  }
  for (double b : {9.0, 10.0}) {
    // x + 3y + 6z = 9: x = 3x', row x' + y + 2z = 3; with 10 nothing.
    SCOPED_TRACE(b);
    Work w(make({0, 0, 0}, {{1, 3, 6}}, {b}, "E", {0, 0, 0}, {9, 3, 3}), "III");
    std::vector<char> rowInt;
    EXPECT_EQ(mpre_row_gcd_scaling(&w.ctx, &w.counts, &rowInt, 1, -1), b == 9.0 ? 1 : 0);
    EXPECT_EQ(rowInt[0], 1);
    if (b == 9.0) {
      EXPECT_EQ(mpre_coef(&w.ctx, 0, 0), 1.0);
      EXPECT_EQ(mpre_coef(&w.ctx, 0, 2), 2.0);
      EXPECT_EQ(w.ctx.rhs[0], 3.0);
      EXPECT_EQ(w.ctx.ub[0], 3.0);  // x' in [0, 3]
      EXPECT_EQ(w.ints().back(), MIP_UNDO_SCALE_SHIFT);
    }
  }
  {
    // 0.5x + 1.5y <= 2 in the real-divisor mode becomes x + 3y <= 4.
    Work w(make({0, 0}, {{0.5, 1.5}}, {2}, "L", {0, 0}, {10, 10}), "II");
    EXPECT_EQ(mpre_row_gcd_scaling(&w.ctx, &w.counts, nullptr, 0, 1), 1);
    EXPECT_EQ(mpre_coef(&w.ctx, 0, 0), 1.0);
    EXPECT_EQ(mpre_coef(&w.ctx, 0, 1), 3.0);
    EXPECT_EQ(w.ctx.rhs[0], 4.0);
  }
  {
    // A coefficient above 1e8 leaves the inequality alone.
    Work w(make({0, 0}, {{2e8, 4}}, {7}, "L", {0, 0}, {10, 10}), "II");
    EXPECT_EQ(mpre_row_gcd_scaling(&w.ctx, &w.counts, nullptr, 0, 1), 0);
    EXPECT_EQ(w.ctx.rhs[0], 7.0);
  }
}

// An equality over integer columns with fractional coefficients that are multiples of
// a common divisor: without a solution when the right-hand side is no multiple of the
// divisor times the gcd of the quotients (-x - 0.5y = 2.25 is -4x - 2y = 9), in every
// mode; otherwise, and for inequalities or with a continuous column, left to the
// real-divisor step.
TEST(MipPresolveRows, FractionalEqualityWithoutIntegerPoint) {
  struct Case {
    std::vector<double> a;
    double b;
    const char *sense, *types;
    int mode, result;
  };
  const Case cases[] = {
      {{-1, -0.5}, 2.25, "E", "II", 1, -1}, {{-1, -0.5}, 2.25, "E", "II", 0, -1},
      {{0.5, 1.5}, 0.75, "E", "II", 1, -1}, {{-1, -0.5}, 2.5, "E", "II", 1, 0},
      {{-1, -0.5}, 2.25, "E", "IC", 1, 0},  {{-1, -0.5}, 2.25, "L", "II", 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.a[1] << " b " << c.b << " " << c.sense << " " << c.types
                                    << " mode " << c.mode);
    Work w(make({0, 0}, {c.a}, {c.b}, c.sense, {-100, -100}, {100, 100}), c.types);
    EXPECT_EQ(mpre_row_gcd_scaling(&w.ctx, &w.counts, nullptr, c.mode, 0), c.result);
    EXPECT_EQ(w.ctx.rhs[0], c.b);
    EXPECT_EQ(mpre_coef(&w.ctx, 0, 1), c.a[1]);
  }
}

// 'sca': the shift of a continuous column far from zero, the row of tiny coefficients
// scaled by 2^35, coefficients below 1e-14 and at the zero tolerance; the shift to a
// binary; the rounding and retyping of implied-integer columns.
TEST(MipPresolveRows, ScaleShiftAndIntegrality) {
  for (double l : {1000.0, 1000.5}) {
    SCOPED_TRACE(l);
    Work w(make({1, 0}, {{1, 1}, {0.5, 1}}, {5000, 3000}, "LL", {l, 0}, {2000, 10}), "CC");
    mpre_pass_sca(&w.ctx, &w.counts);
    EXPECT_EQ(w.ctx.lb[0], l == 1000.0 ? 1000.0 : 0.0);
    if (l > 1000.0) {
      EXPECT_EQ(w.ctx.ub[0], 2000.0 - 1000.5);
    }
  }
  {
    Work w(make({0, 0, 0}, {{1e-9, 5e-9, 0}, {1e-8, 0, 1}, {0, 0, 1}}, {0.05, 1, 3}, "LLL", {0, 0, 0},
                {1, 1, 0}),
           "CCC");
    mpre_set_coef(&w.ctx, &w.counts, 2, 1, 1e-15);  // below what the build keeps
    EXPECT_EQ(mpre_pass_sca(&w.ctx, &w.counts), 2);
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 0, 1), 5e-9 * 34359738368.0);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], 0.05 * 34359738368.0);
    EXPECT_EQ(mpre_coef(&w.ctx, 1, 0), 1e-8);  // smallest 1e-8: not scaled
    EXPECT_EQ(mpre_coef(&w.ctx, 2, 1), 0.0);   // 1e-15 goes, even beside a fixed column
  }
  {
    // An integer column on [-1, 0] becomes binary; [0, 1] and [3, 5] stay.
    Work w(make({2, 1, 1}, {{3, 1, 1}}, {4}, "L", {-1, 0, 3}, {0, 1, 5}), "III");
    EXPECT_EQ(mpre_shift_to_binary(&w.ctx, &w.counts), 1);
    EXPECT_EQ(w.ctx.lb[0], 0.0);
    EXPECT_EQ(w.ctx.ub[0], 1.0);
    EXPECT_EQ(w.ctx.rhs[0], 7.0);
    EXPECT_EQ(w.ctx.lp->objConstant, -2.0);
    EXPECT_EQ(w.ctx.lb[2], 3.0);
    EXPECT_EQ(w.ints().back(), MIP_UNDO_SHIFT);
  }
  {
    struct Case { double l, u, nl, nu; int result; };
    const Case cases[] = {{2.3, 7.5, 3, 7, 1}, {2.000001, 7.5, 2.000001, 7, 1}, {4.2, 4.8, 0, 0, -1}};
    for (const Case &c : cases) {
      SCOPED_TRACE(c.l);
      Work w(make({0, 0}, {{1, 1}}, {20}, "L", {c.l, 0}, {c.u, 10}), "CC");
      w.ctx.impliedInt[0] = 1;
      EXPECT_EQ(mpre_pass_spi(&w.ctx, &w.counts), c.result);
      if (c.result > 0) {
        EXPECT_EQ(w.ctx.lb[0], c.nl);
        EXPECT_EQ(w.ctx.ub[0], c.nu);
      }
    }
  }
}

// 'spe': 3x + 5y + 7z = 7 over binaries gives z the edges to x and y; an integer column
// of range 5 whose coefficient is the right-hand side gets range 1; the downward scan
// of the divisibility step keeps every value that the row admits.
TEST(MipPresolveRows, EqualityKnapsacks) {
  {
    Work w(make({0, 0, 0}, {{3, 5, 7}}, {7}, "E", {0, 0, 0}, {1, 1, 1}), "III");
    for (int j = 0; j < 3; ++j) w.ctx.isBinary[j] = 1;
    w.ctx.conflicts = cgraph_create(w.ctx.n + w.ctx.XC, 100);
    mpre_pass_spe(&w.ctx, &w.counts, 1.0);
    std::vector<int> nbr(10);
    int cnt = 0;
    cgraph_neighbours(w.ctx.conflicts, 2, &cnt, nbr.data());
    std::sort(nbr.begin(), nbr.begin() + cnt);
    EXPECT_EQ(std::vector<int>(nbr.begin(), nbr.begin() + cnt), (std::vector<int>{0, 1}));
  }
  {
    Work w(make({0, 0}, {{4, 1}}, {4}, "E", {0, 0}, {5, 10}), "II");
    EXPECT_EQ(mpre_pass_spe(&w.ctx, &w.counts, 1.0), 1);
    EXPECT_EQ(w.ctx.ub[0], 1.0);
  }
  // 3 z1 + 4 z2 + 7 p = R: the bounds that the step gives p contain every value of p
  // that some point of the row takes.
  for (int R = 10; R <= 40; ++R) {
    SCOPED_TRACE(R);
    Work w(make({0, 0, 0}, {{3, 4, 7}}, {static_cast<double>(R)}, "E", {0, 0, 0}, {5, 5, 6}), "III");
    int lo = 100, hi = -1;
    for (int a = 0; a <= 5; ++a)
      for (int b = 0; b <= 5; ++b)
        for (int p = 0; p <= 6; ++p)
          if (3 * a + 4 * b + 7 * p == R) lo = std::min(lo, p), hi = std::max(hi, p);
    mpre_pass_spe(&w.ctx, &w.counts, 1.0);
    if (hi >= 0) {
      EXPECT_LE(w.ctx.lb[2], lo);
      EXPECT_GE(w.ctx.ub[2], hi);
    }
  }
}

// Negligible coefficients: 1e-11 goes in any row, 1e-9 x in a class-9 row far from
// binding goes, a column of range 11 keeps the row as it is.
TEST(MipPresolveRows, NegligibleCoefficients) {
  {
    Work w(make({0, 0}, {{1e-11, 1}}, {10}, "L", {0, 0}, {1, 5}), "CC");
    const int before = w.counts.nnz;
    EXPECT_EQ(mpre_drop_tiny_coefs(&w.ctx, &w.counts), 2);
    EXPECT_EQ(w.counts.nnz, before - 1);
  }
  for (double ux : {1.0, 11.0}) {
    SCOPED_TRACE(ux);
    Work w(make({0, 0}, {{1e-9, 1}}, {10}, "L", {0, 0}, {ux, 5}), "CC");
    w.ctx.lp->rowClass[0] = 9;
    mpre_drop_tiny_coefs(&w.ctx, &w.counts);
    EXPECT_EQ(mpre_coef(&w.ctx, 0, 0) == 0.0, ux == 1.0);
  }
}

// The duplicate steps keep to their repeat limits; the bounded column of a
// variable-bound row moves to a lower bound of 0 within the size limits.
TEST(MipPresolveRows, DuplicateStepsAndShifts) {
  {
    Work w(make({1, 0}, {{1, -5}}, {0}, "L", {0, 0}, {5, 1}), "CI");
    MpreDupState st;
    st.refreshed = 1;
    for (int call = 0; call < 6; ++call) {
      st.sweepSuccess = 0;
      st.lastPass = -1;
      EXPECT_EQ(mpre_pass_dup(&w.ctx, &w.counts, MIP_PRE_SIMPLE | MIP_PRE_DUP, &st), 0);
    }
    EXPECT_EQ(st.dcpRuns, 3);
    EXPECT_EQ(st.drpRuns, 3);
    MpreDupState free;
    free.refreshed = 1;
    for (int call = 0; call < 6; ++call) {
      free.sweepSuccess = 0;
      mpre_pass_dup(&w.ctx, &w.counts, MIP_PRE_DUP | MIP_PRE_NOREPEAT_LIMIT, &free);
    }
    EXPECT_EQ(free.dcpRuns, 6);
  }
  struct Case { double l, u, a; bool shifted; };
  const Case cases[] = {{-10000, 5, 0.5, true}, {-10000.5, 5, 0.5, false}, {-3, 10000, 1, false}, {0, 5, 1, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.l);
    Work w(make({1, 0}, {{c.a, -5}}, {0}, "L", {c.l, 0}, {c.u, 1}), "CI");
    EXPECT_EQ(mpre_shift_vub_partners(&w.ctx), c.shifted ? 1 : 0);
    EXPECT_EQ(w.ctx.lb[0], c.shifted ? 0.0 : c.l);
  }
}

// 'sp4': x1 - x2 + 2z = 4 with costs 3 and -3 merges x1 and x2 (record 8, x2 fixed at
// 0, x1 free below and implied integer); costs 3 and -2, or b = 4.5, are refused; a
// combination that would make a coefficient of 1e-6 is refused.
TEST(MipPresolveRows, EqualityPairsAndCombinations) {
  struct Case { double c2, b; bool merged; };
  const Case cases[] = {{-3, 4, true}, {-2, 4, false}, {-3, 4.5, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.c2);
    Work w(make({3, c.c2, 0}, {{1, -1, 2}}, {c.b}, "E", {0, 0, 0}, {1e30, 1e30, 3}), "CCI");
    w.ctx.lp->rowClass[0] = 9;
    mpre_pass_sp4(&w.ctx, &w.counts, 0);
    EXPECT_EQ(w.ctx.colCount[1] < 0, c.merged);
    if (c.merged) {
      EXPECT_LE(w.ctx.lb[0], -1e30);
      EXPECT_TRUE(w.ctx.impliedInt[0]);
    }
  }
  for (double ax : {1.0, 1.0 + 1e-6}) {
    // x + y = 4 and a x + y + w <= 3: y lies in these two rows only.  Row 1 less row 0
    // loses x and y; with a = 1 + 1e-6 it would keep x with 1e-6 and is refused.
    SCOPED_TRACE(ax);
    Work w(make({0, 0, 0}, {{1, 1, 0}, {ax, 1, 1}}, {4, 3}, "EL", {0, 0, 0}, {5, 5, 5}), "CCC");
    w.ctx.lp->rowClass[0] = w.ctx.lp->rowClass[1] = 9;
    EXPECT_EQ(mpre_combine_rows_on_doubleton(&w.ctx, &w.counts, 0, 0), ax == 1.0 ? 1 : 0);
    if (ax == 1.0) {
      EXPECT_EQ(mpre_coef(&w.ctx, 1, 0), 0.0);
      EXPECT_EQ(mpre_coef(&w.ctx, 1, 1), 0.0);
      EXPECT_EQ(w.ctx.rhs[1], -1.0);
    }
  }
}
