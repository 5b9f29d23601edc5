// Dual reductions of the MIP presolve on hand-built working copies: thresholds and
// slack partners, one-sided columns, mixed columns through equality rows and through
// inequality rows of both directions, knapsack equalities, and the bound pass that
// gives tightened continuous bounds back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "presolve/mip/dual.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

namespace {

kxtest::DenseLp maxim(kxtest::DenseLp lp) {
  lp.sense = KX_MAX;
  return lp;
}

}  // namespace

// Thresholds: no down-lock row gives -1e30; an unbounded other column gives no
// threshold; a cheap partner unbounded in the helping direction lifts its row's limit;
// an equality row counts no lock but has a partner; only the first partner may cost.
TEST(MipPresolveDual, ThresholdsAndPartners) {
  {
    // x + y <= 4 only locks x upwards.
    Work w(make({1, 0}, {{1, 1}}, {4}, "L", {0, 0}, {10, 2}), "CI");
    EXPECT_EQ(mpre_dual_upper_threshold(&w.ctx, 0, nullptr), -1e30);
    EXPECT_DOUBLE_EQ(mpre_dual_lower_threshold(&w.ctx, 0, nullptr), 2.0);
  }
  {
    // x + y >= 3 with y unbounded below: the row gives x no threshold.
    Work w(make({1, 0, 0}, {{1, 1, 0}, {1, 0, 1}}, {3, 1}, "GG", {0, -1e30, 0}, {10, 5, 1}), "CCI");
    EXPECT_EQ(mpre_dual_upper_threshold(&w.ctx, 0, nullptr), 1e30);
    EXPECT_EQ(mpre_row_binds_within_bounds(&w.ctx, 0, 0), 0);
  }
  {
    // x + s >= 5 (s a free partner up to 1e30) and x + y >= 2: the first row no longer
    // limits, the second gives 2.
    Work w(make({1, 0, 0}, {{1, 1, 0}, {1, 0, 1}}, {5, 2}, "GG", {0, 0, 0}, {10, 1e30, 0}), "CCI");
    std::vector<int> down(3), up(3), partner(2);
    mpre_lock_counts(&w.ctx, down.data(), up.data(), partner.data(), 1e-10);
    EXPECT_EQ(partner[0], 2);
    EXPECT_EQ(down[0], 2);
    EXPECT_EQ(up[0], 0);
    EXPECT_DOUBLE_EQ(mpre_dual_upper_threshold(&w.ctx, 0, nullptr), 5.0);
    EXPECT_DOUBLE_EQ(mpre_dual_upper_threshold(&w.ctx, 0, partner.data()), 2.0);
  }
  {
    // Two rows with partners that cost 0.5 per unit of x (x costs 1): only the first
    // may be moved.
    Work w(make({1, 0.5, 0.5}, {{1, 1, 0}, {1, 0, 1}}, {4, 3}, "GG", {0, 0, 0}, {10, 2, 2}), "CCC");
    std::vector<int> down(3), up(3), partner(2);
    mpre_lock_counts(&w.ctx, down.data(), up.data(), partner.data(), 1e-10);
    // Row 0 with its partner at 2 gives 2, row 1 without its partner gives 3.
    EXPECT_DOUBLE_EQ(mpre_dual_upper_threshold(&w.ctx, 0, partner.data()), 3.0);
  }
  {
    // An equality row: no lock, but a partner.
    Work w(make({1, 0}, {{1, 1}}, {4}, "E", {0, 0}, {10, 2}), "CC");
    std::vector<int> down(2), up(2), partner(1);
    mpre_lock_counts(&w.ctx, down.data(), up.data(), partner.data(), 1e-10);
    EXPECT_EQ(down[0] + up[0], 0);
    EXPECT_EQ(partner[0], 2);  // y, the first singleton that costs nothing
  }
}

// One-sided columns: a class-3 column that its cost pushes up rises to the threshold of
// its rows; beyond 1e5 nothing moves but a row that always holds goes; a threshold past
// the upper bound fixes the column; an integer class-4 column rounds its threshold up.
TEST(MipPresolveDual, OneSidedColumns) {
  {
    // min -x, x + y <= 10, x + z <= 30 (y integer in [0, 4]): x >= 6.
    Work w(make({-1, 0, 0}, {{1, 1, 0}, {1, 0, 1}}, {10, 30}, "LL", {0, 0, 0}, {20, 4, 4}), "CII");
    EXPECT_GT(mpre_dual_reductions(&w.ctx, &w.counts, 0), 0);
    EXPECT_NEAR(w.ctx.lb[0], 6.0, 1e-8);
    EXPECT_LE(w.ctx.lb[0], 6.0);
  }
  {
    // x + y <= 1000000 and x + z <= 2000000: the threshold is beyond 1e5; both rows
    // hold for every value and go.
    Work w(make({-1, 0, 0}, {{1, 1, 0}, {1, 0, 1}}, {1e6, 2e6}, "LL", {0, 0, 0}, {10, 5, 5}), "CII");
    EXPECT_EQ(mpre_dual_reductions(&w.ctx, &w.counts, 0), 2);
    EXPECT_EQ(w.ctx.lb[0], 0.0);
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
  }
  {
    // Rows that hold with x at its upper bound: x is fixed there.
    Work w(make({-1, 0, 0}, {{1, 1, 0}, {1, 0, 1}}, {20, 30}, "LL", {0, 0, 0}, {10, 5, 5}), "CII");
    mpre_dual_reductions(&w.ctx, &w.counts, 0);
    EXPECT_LT(w.ctx.colCount[0], 0);
    EXPECT_EQ(w.ctx.lb[0], 10.0);
  }
  for (double b : {2.3, 2.0}) {
    // min x, x + y >= b (y continuous in [0, 0.5], dearer than x) and x + z >= 0.
    SCOPED_TRACE(b);
    Work w(make({1, 5, 0}, {{1, 1, 0}, {1, 0, 1}}, {b, 0}, "GG", {0, 0, 0}, {10, 0.5, 1}), "ICI");
    mpre_dual_reductions(&w.ctx, &w.counts, 0);
    EXPECT_EQ(w.ctx.ub[0], b == 2.0 ? 2.0 : 3.0);
  }
  {
    // The same with a partner that costs nothing: it takes the row's slack first.
    Work w(make({1, 0, 0}, {{1, 1, 0}, {1, 0, 1}}, {2.3, 0}, "GG", {0, 0, 0}, {10, 0.5, 1}), "ICI");
    mpre_dual_reductions(&w.ctx, &w.counts, 0);
    EXPECT_EQ(w.ctx.ub[0], 2.0);
  }
}

// Mixed columns through equality rows: a cheaper helper that can grow without limit
// fixes the column at the bound its cost prefers (step 1); rows whose partners absorb
// the move bound it (step 2).
TEST(MipPresolveDual, MixedColumnsWithEqualities) {
  {
    // min x: x + s = 4 (s in [0, inf) free of cost), x - w <= 5.
    Work w(make({1, 0, 0}, {{1, 1, 0}, {1, 0, -1}}, {4, 5}, "EL", {0, 0, 0}, {10, 1e30, 3}), "CCI");
    mpre_dual_reductions(&w.ctx, &w.counts, 0);
    EXPECT_LT(w.ctx.colCount[0], 0);
    EXPECT_EQ(w.ctx.lb[0], 0.0);
  }
  {
    // x + s1 = 4, x + y + s2 = 6 (s1 in [0, 3], s2 in [0, 10], y integer in [0, 1]).
    Work w(make({1, 0, 0, 0}, {{1, 1, 0, 0}, {1, 0, 1, 1}}, {4, 6}, "EE", {0, 0, 0, 0}, {10, 3, 1, 10}),
           "CCIC");
    // The step alone (the sweep goes on to substitute s1 out of its doubleton row).
    MpreDualSweep S{&w.ctx, &w.counts, {}, {}, {}, {}, {}, 0, 0, 0, 0, 0};
    mpre_dual_sweep_init(&S, &w.ctx, &w.counts);
    bool handled = false;
    EXPECT_EQ(mpre_dual_mixed_eq(&S, 0, &handled), 0);
    EXPECT_TRUE(handled);
    EXPECT_NEAR(w.ctx.ub[0], 5.0, 1e-8);
    EXPECT_EQ(w.ctx.lb[0], 0.0);
  }
}

// Mixed columns of inequality rows: the two-row integer column, the lattice of binding
// values, an inequality that the column makes tight, a bound moved away from the other.
TEST(MipPresolveDual, MixedColumnsOfInequalities) {
  {
    // min x, x - y1 - y2 <= 0, x + y1 + y2 >= 3: the threshold gives 3, the two rows
    // together 2.
    Work w(make({1, 0, 0}, {{1, -1, -1}, {1, 1, 1}}, {0, 3}, "LG", {0, 0, 0}, {5, 5, 5}), "III");
    mpre_dual_reductions(&w.ctx, &w.counts, 0);
    EXPECT_EQ(w.ctx.ub[0], 2.0);
  }
  {
    // min x - 10y + 100z, x - y - z <= 0, x - y + z >= 0, integers in [0, 5]: the
    // optimum is x = y = 5, z = 0.  Raising x above 0 needs y or z up in the first row;
    // y does so while tightening the second, so no room comes of it there and x keeps
    // its upper bound 5 (counting z's room alone would cut x to 4).
    Work w(make({1, -10, 100}, {{1, -1, -1}, {1, -1, 1}}, {0, 0}, "LG", {0, 0, 0}, {5, 5, 5}), "III");
    mpre_dual_reductions(&w.ctx, &w.counts, 0);
    EXPECT_EQ(w.ctx.ub[0], 5.0);
  }
  {
    // Pushed up, the mirror image: max x, x + y1 + y2 >= 6, x - y1 - y2 <= 2: the
    // threshold gives x >= 2, the two rows together 3.
    Work w(maxim(make({1, 0, 0}, {{1, 1, 1}, {1, -1, -1}}, {6, 2}, "GL", {0, 0, 0}, {5, 5, 5})), "III");
    mpre_dual_reductions(&w.ctx, &w.counts, 0);
    EXPECT_EQ(w.ctx.lb[0], 3.0);
  }
  {
    // max x, x + 2y <= 4, x + 2z <= 2 (and x - y >= -10), x in [0, 2]: x stops at 2 or
    // 0 and becomes 2x' with x' binary.
    Work w(maxim(make({1, 0, 0}, {{1, 2, 0}, {1, 0, 2}, {1, -1, 0}}, {4, 2, -10}, "LLG", {0, 0, 0}, {2, 3, 3})),
           "III");
    mpre_dual_reductions(&w.ctx, &w.counts, 0);
    EXPECT_EQ(w.ctx.ub[0], 1.0);
    EXPECT_EQ(w.ctx.cost[0], 2.0);
  }
  {
    // The same with two rows stopping x from falling (x - y >= -10, x - z >= -10): the
    // other row is not single, yet x still becomes 2x'.
    Work w(maxim(make({1, 0, 0}, {{1, 2, 0}, {1, 0, 2}, {1, -1, 0}, {1, 0, -1}}, {4, 2, -10, -10}, "LLGG",
                      {0, 0, 0}, {2, 3, 3})),
           "III");
    mpre_dual_reductions(&w.ctx, &w.counts, 0);
    EXPECT_EQ(w.ctx.ub[0], 1.0);
    EXPECT_EQ(w.ctx.cost[0], 2.0);
  }
  {
    // min -x, x + y <= 5, x - y >= -3, y integer in [0, 2]: x rises until the first row
    // binds, which becomes an equality.
    Work w(make({-1, 0}, {{1, 1}, {1, -1}}, {5, -3}, "LG", {0, 0}, {10, 2}), "CI");
    mpre_dual_reductions(&w.ctx, &w.counts, 0);
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_E);
    EXPECT_NEAR(w.ctx.lb[0], 3.0, 1e-8);
  }
  {
    // min x, x + y >= 1e-6 and x - y <= 3: the new upper bound next to 0 moves to 1
    // (the step alone: in the sweep y, fixed at 0, then leaves x = 1e-6 in the row
    // made an equality).
    Work w(make({1, 0}, {{1, 1}, {1, -1}}, {1e-6, 3}, "GL", {0, 0}, {10, 0}), "CC");
    MpreDualSweep S{&w.ctx, &w.counts, {}, {}, {}, {}, {}, 0, 0, 0, 0, 0};
    mpre_dual_sweep_init(&S, &w.ctx, &w.counts);
    EXPECT_EQ(mpre_dual_mixed_ineq(&S, 0), 0);
    EXPECT_NEAR(w.ctx.ub[0], 1.000001, 1e-6);
    mpre_dual_reductions(&w.ctx, &w.counts, 0);
    EXPECT_NEAR(w.ctx.lb[0], 1e-6, 1e-12);
    EXPECT_NEAR(w.ctx.ub[0], 1e-6, 1e-12);
  }
  {
    // min -x - 3y, 2x + y <= 5.5 and x - z >= -10, x and z continuous, y integer in
    // [0, 10]: y gains more per unit of the row's room than x and takes its five whole
    // units first; x keeps the half unit left, so x <= 0.25 (the optimum is y = 5,
    // x = 0.25).  A continuous y would take all the room and x would stop at 0.
    Work w(make({-1, -3, 0}, {{2, 1, 0}, {1, 0, -1}}, {5.5, -10}, "LG", {0, 0, 0}, {10, 10, 1}), "CIC");
    mpre_dual_reductions(&w.ctx, &w.counts, 0);
    EXPECT_NEAR(w.ctx.ub[0], 0.25, 1e-6);
  }
  {
    // A bound of 1e6 or more is never applied (the step alone: in the sweep y, fixed
    // at 0, leaves x >= 2e6 as a bound).
    Work w(make({1, 0}, {{1, 1}, {1, -1}}, {2e6, 3e6}, "GL", {0, 0}, {1e7, 0}), "CC");
    MpreDualSweep S{&w.ctx, &w.counts, {}, {}, {}, {}, {}, 0, 0, 0, 0, 0};
    mpre_dual_sweep_init(&S, &w.ctx, &w.counts);
    EXPECT_EQ(mpre_dual_mixed_ineq(&S, 0), 0);
    EXPECT_EQ(w.ctx.ub[0], 1e7);
  }
}

// Knapsack equalities: conditional lower bounds (x1 + x2 - 3y = 0 gives x1 at least 2
// once y rises), a continuous column or a negative residual stops the row, and a
// positive side that cannot cover two steps of the other bounds its columns.
TEST(MipPresolveDual, KnapsackEqualities) {
  std::vector<int> cond;
  int status = 0;
  {
    Work w(make({0, 0, 0}, {{1, 1, -3}}, {0}, "E", {0, 0, 0}, {5, 1, 3}), "III");
    EXPECT_EQ(mpre_knapsack_equalities(&w.ctx, &w.counts, &cond, &status), 1);
    EXPECT_EQ(cond[0], 2);
    EXPECT_EQ(cond[1], 0);
    MpreIntRowStats st;
    EXPECT_EQ(mpre_int_row_stats(&w.ctx, 0, 1.0, &st), 1);
    EXPECT_EQ(st.pos.cols, 2);
    EXPECT_EQ(st.neg.minA, 3.0);
  }
  {
    Work w(make({0, 0, 0}, {{1, 1, -3}}, {0}, "E", {0, 0, 0}, {5, 1, 3}), "ICI");
    EXPECT_EQ(mpre_knapsack_equalities(&w.ctx, &w.counts, &cond, &status), 0);
    MpreIntRowStats st;
    EXPECT_EQ(mpre_int_row_stats(&w.ctx, 0, 1.0, &st), 0);
  }
  {
    // A right-hand side of -1: the positive side is not examined.
    Work w(make({0, 0, 0}, {{1, 1, -3}}, {-1}, "E", {0, 0, 0}, {5, 1, 3}), "III");
    mpre_knapsack_equalities(&w.ctx, &w.counts, &cond, &status);
    EXPECT_EQ(cond[0], 0);
  }
  {
    // x + w - 3y1 - 4y2 = 0 (x in [0, 5], binaries): y1 and y2 never both rise, so
    // x + w <= 4.
    Work w(make({0, 0, 0, 0}, {{1, 1, -3, -4}}, {0}, "E", {0, 0, 0, 0}, {5, 1, 1, 1}), "IIII");
    mpre_knapsack_equalities(&w.ctx, &w.counts, &cond, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(w.ctx.ub[0], 4.0);
  }
}

// The full bound pass gives a tightened continuous bound back and marks the column
// relaxed; a variable-bound row keeps it; the next pass derives it again first.
TEST(MipPresolveDual, RelaxedColumns) {
  {
    // min x + q1 + q2, x + 2y <= 24, x - w >= -100 (w a free integer), q1 + q2 >= 1: x
    // in [0, 1e30] is tightened to 24 during the pass and gets 1e30 back.
    Work w(make({1, 0, 0, 1, 1}, {{1, 2, 0, 0, 0}, {1, 0, -1, 0, 0}, {0, 0, 0, 1, 1}}, {24, -100, 1}, "LGG",
                {0, 0, -1e30, 0, 0}, {1e30, 6, 1e30, 1, 1}),
           "CIIII");
    w.ctx.impliedInt.assign(w.ctx.n, 0);
    mpre_pass_coe(&w.ctx, &w.counts, 0);
    ASSERT_GE(w.ctx.colCount[0], 0);
    EXPECT_GE(w.ctx.ub[0], 1e30);
    EXPECT_TRUE(w.ctx.relaxed[0]);
    EXPECT_EQ(mpre_relaxed_implied_bounds(&w.ctx, &w.counts), 1);
    EXPECT_NEAR(w.ctx.ub[0], 24.0, 1e-6);
  }
  {
    // min -y, y - 40z <= 0 (class 12) and y >= 0.5: y keeps the upper bound 40.
    Work w(make({-1, 0}, {{1, -40}, {1, 0}}, {0, 0.5}, "LG", {0, 0}, {1e30, 1}), "CI");
    w.ctx.impliedInt.assign(w.ctx.n, 0);
    w.ctx.lp->rowClass[0] = 12;
    mpre_pass_coe(&w.ctx, &w.counts, 0);
    EXPECT_NEAR(w.ctx.ub[0], 40.0, 1e-6);
    EXPECT_FALSE(w.ctx.relaxed[0]);
  }
}

// Substitutions through equality rows with column singletons: x1 + x2 - x3 = 0 with
// x3 <= 10y becomes x1 <= 4y and x2 <= 6y (x3 leaves with record 5); a variable-bound
// row with right-hand side 1e-9 counts only under a tolerance of 1e-9; a singleton
// implied when y = 0 but not when y = 1 leaves its row, which keeps what it forced.
TEST(MipPresolveDual, SingletonSubstitutions) {
  {
    Work w(make({1, 2, 0, 0}, {{1, 1, -1, 0}, {0, 0, 1, -10}, {0, 0, 1, 0}}, {0, 0, 1}, "ELG", {0, 0, 0, 0},
                {4, 6, 10, 1}),
           "CCCI");
    EXPECT_EQ(mpre_row_singleton_substitutions(&w.ctx, &w.counts, 0), 2);
    EXPECT_LT(w.ctx.colCount[2], 0);
    EXPECT_EQ(w.ints().back(), MIP_UNDO_FROM_ROW);
    // Row 0 and row 1 now bound x1 and x2 by y; row 2 holds x1 + x2 >= 1.
    EXPECT_EQ(mpre_coef(&w.ctx, 0, 0), 1.0);
    EXPECT_EQ(mpre_coef(&w.ctx, 0, 3), -4.0);
    EXPECT_EQ(mpre_coef(&w.ctx, 1, 1), 1.0);
    EXPECT_EQ(mpre_coef(&w.ctx, 1, 3), -6.0);
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_L);
    EXPECT_EQ(mpre_coef(&w.ctx, 2, 0), 1.0);
    EXPECT_EQ(mpre_coef(&w.ctx, 2, 1), 1.0);
  }
  {
    Work w(make({0, 0}, {{1, -5}}, {1e-9}, "L", {0, 0}, {5, 1}), "CI");
    int lit, row;
    double q;
    EXPECT_EQ(mpre_find_vub_row(0, &w.ctx, &lit, &row, &q, 1e-10), 0);
    EXPECT_EQ(mpre_find_vub_row(0, &w.ctx, &lit, &row, &q, 1e-9), 1);
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(q, 5.0);
  }
  {
    // x - z + 3y = 3 (x in [3, 6] a singleton), z - 3y <= 0: z = 0 when y = 0, and x's
    // bounds then hold; when y = 1 they need z at 3, which the row keeps as z >= 3y.
    Work w(make({1, 0, 0}, {{1, -1, 3}, {0, 1, -3}}, {3, 0}, "EL", {3, 0, 0}, {6, 3, 1}), "CCI");
    EXPECT_EQ(mpre_row_singleton_substitutions(&w.ctx, &w.counts, 0), 1);
    EXPECT_LT(w.ctx.colCount[0], 0);
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_L);
    EXPECT_EQ(mpre_coef(&w.ctx, 0, 1), -1.0);
    EXPECT_EQ(mpre_coef(&w.ctx, 0, 2), 3.0);
    EXPECT_EQ(w.ctx.rhs[0], 0.0);
  }
}

// Two continuous singletons of an equality row that cover every value its rest can
// leave them: x1 + x2 + z = 5 (x1, x2 in [0, 4], z in [0, 3]), min 2 x1 - x2.  Both
// prefer x1 low and x2 high; x2 leaves through the row, which keeps x2 <= 4 as
// x1 + z >= 1.  A reduced point beyond x2's dropped bound (x1 = 4, z = 3) comes back
// with x2 at 0 and x1 = 2, feasible and cheaper; with costs that do not agree, or a
// pair that cannot cover the rest, nothing happens.
TEST(MipPresolveDual, TwoSingletonElimination) {
  struct Case {
    double c1, c2, u2;
    int result;
  };
  for (const Case &t : {Case{2, -1, 4, 2}, Case{2, 1, 4, 0}, Case{0, -1, 4, 0}, Case{2, -1, 0.5, 0}}) {
    SCOPED_TRACE(t.c1 * 100 + t.c2 * 10 + t.u2);
    Work w(make({t.c1, t.c2, 0, 0}, {{1, 1, 1, 0}, {0, 0, 1, -1}}, {5, 1}, "EL", {0, 0, 0, 0}, {4, t.u2, 3, 3}),
           "CCII");
    ASSERT_EQ(mpre_row_singleton_substitutions(&w.ctx, &w.counts, 0), t.result);
    if (t.result == 0) {
      EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_E);
      continue;
    }
    EXPECT_LT(w.ctx.colCount[1], 0);
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_G);
    EXPECT_EQ(w.ctx.rhs[0], 1.0);
    EXPECT_EQ(w.ctx.cost[0], 3.0);  // 2 x1 - (5 - x1 - z)
    EXPECT_EQ(w.ctx.cost[2], 1.0);
    EXPECT_EQ(w.ctx.lp->objConstant, -5.0);
    std::vector<double> x = {4, 0, 3, 3}, out(4, 0.0);
    int err = 0;
    mpre_postsolve_mip(&w.rec, nullptr, out.data(), x.data(), &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(out, (std::vector<double>{2, 0, 3, 3}));
    // Inside the dropped bound the point stays: x2 = 5 - 1 - 3.
    x = {1, 0, 3, 3};
    mpre_postsolve_mip(&w.rec, nullptr, out.data(), x.data(), &err);
    EXPECT_EQ(out, (std::vector<double>{1, 1, 3, 3}));
  }
}

// Knapsack equalities over a switched column: x1 + x2 - 3y1 - 5y2 = 0 with x1 = 0 or
// x1 >= v by the binary b (x1 <= 5b, x1 >= v b).  Whenever a y rises x1 is at least 2,
// so b = 1 and x1 >= v: with v = 4 the step of y1 (3) cannot reach 4 and y1 is fixed at
// 0; with v = 1 nothing is fixed, but x1 >= b becomes x1 >= 2b.
TEST(MipPresolveDual, KnapsackEqualitiesOverSwitchedColumns) {
  for (double v : {4.0, 1.0}) {
    SCOPED_TRACE(v);
    Work w(make({0, 0, 0, 0, 0}, {{1, 1, -3, -5, 0}, {1, 0, 0, 0, -5}, {1, 0, 0, 0, -v}}, {0, 0, 0}, "ELG",
                {0, 0, 0, 0, 0}, {5, 1, 1, 1, 1}),
           "IIIII");
    int infeasible = 0;
    ASSERT_EQ(mpre_setup_analysis(&w.ctx, nullptr, &infeasible), 0);
    // The records come from the switch marks of the column classes.
    ASSERT_EQ(mpre_refresh_working_model(&w.ctx, &infeasible), 0);
    ASSERT_EQ(infeasible, 0);
    ASSERT_GE(w.ctx.vubList.count, 1);
    std::vector<int> cond;
    int status = 0;
    EXPECT_EQ(mpre_knapsack_equalities(&w.ctx, &w.counts, &cond, &status), 1);
    EXPECT_EQ(cond[0], 2);
    if (v == 4.0) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(w.ctx.ub[2], 0.0);
      EXPECT_EQ(w.ctx.ub[3], 1.0);
      EXPECT_EQ(mpre_coef(&w.ctx, 2, 4), -4.0);
    } else {
      EXPECT_EQ(status, 2);
      EXPECT_EQ(w.ctx.ub[2], 1.0);
      EXPECT_EQ(mpre_coef(&w.ctx, 2, 4), -2.0);
    }
  }
}

// Lattice step pushed down: x in [0, 3] with x - 3z1 >= 0, x - 3z2 >= 0 stops at 0 or
// 3, so in x - w1 - 5w2 <= 0 (the one row that stops x rising) w1 alone can never
// give x the room of 3 and leaves the row.  Without cost on x the row then becomes
// x - 3w2 = 0.  A row violated at x = 0 with every other column at its hardest bound
// keeps its columns (w1 is then what lets x sit at 0).
TEST(MipPresolveDual, LatticeStepRemovesColumnsOfTheOtherRow) {
  struct Case {
    double cx, rhs;
    const char *types;
    bool removed;
  };
  for (const Case &t : {Case{1, 0, "IIIII", true}, Case{0, 0, "IIIII", true}, Case{1, -1, "IIIII", false}}) {
    SCOPED_TRACE(std::string(t.types) + " " + std::to_string(t.cx) + " " + std::to_string(t.rhs));
    Work w(make({t.cx, 0, 0, 1, 2}, {{1, -3, 0, 0, 0}, {1, 0, -3, 0, 0}, {1, 0, 0, -1, -5}}, {0, 0, t.rhs}, "GGL",
                {0, 0, 0, 0, 0}, {3, 1, 1, 1, 1}),
           t.types);
    mpre_dual_reductions(&w.ctx, &w.counts, 0);
    EXPECT_EQ(mpre_coef(&w.ctx, 2, 3), t.removed ? 0.0 : -1.0);
    if (!t.removed) continue;
    EXPECT_EQ(mpre_coef(&w.ctx, 2, 4), t.cx == 0 ? -3.0 : -5.0);
    EXPECT_EQ(w.ctx.lp->rowSense[2], t.cx == 0 ? MPRE_SENSE_E : MPRE_SENSE_L);
    EXPECT_EQ(w.ctx.rhs[2], 0.0);
  }
}

// A column whose bounds met goes, and its rows are reduced at once: x fixed at 2 leaves
// y <= 0.5 in its first row, so the integer y ends at 0 (its threshold alone moves
// nothing); a one-sided column that its rows keep from moving keeps its bounds, and
// the row that holds at its upper bound goes with the bounds of its other column kept.
TEST(MipPresolveDual, FixedColumnsAndRecordedRows) {
  {
    Work w(make({0, -1, 0}, {{1, 1, 0}, {0, 1, 1}}, {2.5, 8}, "LL", {2, 0, 0}, {2, 5, 10}), "CIC");
    EXPECT_GT(mpre_dual_reductions(&w.ctx, &w.counts, 0), 0);
    EXPECT_LT(w.ctx.colCount[0], 0);
    EXPECT_EQ(w.ctx.ub[1], 0.0);
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
  }
  {
    // min -x, x + y <= 1000000 (y in [0, 5]) and x + z <= 3 (z in [-inf, 5]): the
    // second row holds x below its lower bound, the first holds at x = 10 and goes.
    Work w(make({-1, 0, 0}, {{1, 1, 0}, {1, 0, 1}}, {1e6, 3}, "LL", {0, 0, -1e30}, {10, 5, 5}), "CIC");
    std::vector<double> keepLo(3, -1e30), keepHi(3, 1e30);
    w.ctx.keepLo = keepLo.data();
    w.ctx.keepHi = keepHi.data();
    EXPECT_EQ(mpre_dual_reductions(&w.ctx, &w.counts, 0), 2);
    EXPECT_EQ(w.ctx.lb[0], 0.0);
    EXPECT_EQ(w.ctx.ub[0], 10.0);
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
    EXPECT_FALSE(mpre_row_removed(&w.ctx, 1));
    EXPECT_EQ(keepLo[1], 0.0);
    EXPECT_EQ(keepHi[1], 5.0);
  }
}

// The implied-free test: a free column or one whose rows imply its bounds is free; it
// counts with an equality row it could leave through, or as a merged duplicate-column
// member.  The sweep's step keeps, for every free column, the bounds of the other
// continuous columns of the rows implying its bounds.
TEST(MipPresolveDual, ImpliedFreeColumns) {
  struct Case {
    const char *what;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *senses;
    std::vector<double> l, u;
    bool merged;
    int result, free, eqRow;
  };
  const std::vector<Case> cases = {
      {"free in an equality", {{1, 1, 0}, {1, 0, -1}}, {3, 1}, "EL", {-1e30, 0, 0}, {1e30, 3, 5}, false, 1, 1, 0},
      {"implied by the equality", {{1, 1, 0}, {1, 0, -1}}, {3, 1}, "EL", {0, 0, 0}, {10, 3, 5}, false, 1, 1, 0},
      {"upper bound not implied", {{1, 1, 0}, {1, 0, -1}}, {3, 1}, "EL", {0, 0, 0}, {2, 3, 5}, false, 0, 0, 0},
      {"implied by inequalities only", {{1, 1, 0}, {1, -1, 0}}, {8, -3}, "LG", {0, 3, 0}, {10, 5, 5}, false, 0, 1, -1},
      {"the same, merged", {{1, 1, 0}, {1, -1, 0}}, {8, -3}, "LG", {0, 3, 0}, {10, 5, 5}, true, 1, 1, -1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Work w(make({0, 0, 0}, k.a, k.b, k.senses, k.l, k.u), "CCC");
    if (k.merged) w.ctx.colInfo[0].word[0] |= 0x200u;
    MpreImpliedFree t;
    EXPECT_EQ(mpre_implied_free_test(&w.ctx, 0, &t), k.result);
    EXPECT_EQ(t.free, k.free);
    EXPECT_EQ(t.eqRow, k.eqRow);
  }
  {
    // A free x gets its lower bound 0 from x - y >= -3 (y >= 3) and its upper bound 5
    // from x + y <= 8: both rows are found, the lower one too while the best lower value
    // is still -infinity.
    Work w(make({0, 0, 0}, {{1, 1, 0}, {1, -1, 0}}, {8, -3}, "LG", {-1e30, 3, 0}, {1e30, 5, 5}), "CCC");
    MpreImpliedFree t;
    mpre_implied_free_test(&w.ctx, 0, &t);
    EXPECT_EQ(t.free, 1);
    EXPECT_EQ(t.loRow, 1);
    EXPECT_EQ(t.upRow, 0);
  }
  // The step on x (column 0), with the kept copies the pass saved before tightening.
  struct StepCase {
    const char *what;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *senses;
    std::vector<double> l, u, keepLo, keepHi, wantLo, wantHi;
  };
  const std::vector<StepCase> steps = {
      // x in [0, 10] implied by x + y = 3 (y in [0, 3], tightened from [0, 4] earlier):
      // y's bounds are kept, so that giving back [0, 4] cannot undo x's freedom.
      {"equality row", {{1, 1, 0}, {1, 0, -1}}, {3, 1}, "EL", {0, 0, 0}, {10, 3, 5}, {0, 0, 0}, {10, 4, 5},
       {0, 0, 0}, {10, 3, 5}},
      // x implied by x + y <= 8 and x - y >= -3 alone (y in [3, 5], tightened from
      // [0, 6]): no equality row, not merged, and y's bounds are kept all the same; a
      // two-entry column's own bounds are not.
      {"inequalities only", {{1, 1, 0}, {1, -1, 0}}, {8, -3}, "LG", {0, 3, 0}, {10, 5, 5}, {0, 0, 0},
       {10, 6, 5}, {0, 3, 0}, {10, 5, 5}},
  };
  for (const StepCase &k : steps) {
    SCOPED_TRACE(k.what);
    Work w(make({0, 0, 0}, k.a, k.b, k.senses, k.l, k.u), "CCC");
    std::vector<double> keepLo = k.keepLo, keepHi = k.keepHi;
    w.ctx.keepLo = keepLo.data();
    w.ctx.keepHi = keepHi.data();
    w.ctx.topLevel = 1;
    MpreDualSweep S{&w.ctx, &w.counts, {}, {}, {}, {}, {}, 0, 0, 0, 0, 0};
    mpre_dual_sweep_init(&S, &w.ctx, &w.counts);
    mpre_dual_implied_free_step(&S, 0);
    EXPECT_EQ(keepLo, k.wantLo);
    EXPECT_EQ(keepHi, k.wantHi);
    EXPECT_EQ(S.changed, 1);
    // Without the top-level flag nothing is kept.
    keepLo = k.keepLo, keepHi = k.keepHi;
    w.ctx.topLevel = 0;
    mpre_dual_sweep_init(&S, &w.ctx, &w.counts);
    mpre_dual_implied_free_step(&S, 0);
    EXPECT_EQ(keepLo, k.keepLo);
    EXPECT_EQ(keepHi, k.keepHi);
  }
}
