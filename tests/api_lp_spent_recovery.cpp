// A five-row LP whose column 0 reaches row 2 only through an entry of 3.5e-13 while
// its lower bound is -6.1e22: at that bound the entry's term is -2.1e10, which only a
// basic value of 2.6e7 on column 1 (bounded above by 86) could balance.  Every run of
// the recovery passes ended at that point, the check of the last one still found it
// primal infeasible, and the solve reported it as the optimum (objective -3.5e11).
// The optimum, by exact vertex enumeration over rationals (all columns bounded, so
// the minimum vertex is the optimum), is -5264962137.77 with column 0 at -9.0e20.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

constexpr double kOptimum = -5264962137.77;

kxtest::SparseLp tiny_entry_lp() {
  kxtest::SparseLp lp;
  lp.c = {5.8397283923826206e-12, 0.0046280716837570563, 0.96926531621560841, -0.10617809288204112};
  lp.l = {-6.0709778434099656e+22, -9.3672296389512541e+23, 0.0, 31.903000486668816};
  lp.u = {-22.814702774594409, 85.956902698200878, 1e30, 31.903000486668816};
  lp.b = {1.1987286372798077e+24, -25742.950758144289, -313017275.01998842, 3096.1106495784225,
          -116801.12092780597};
  lp.types = "LLGGG";
  lp.begin = {0, 4, 6, 10, 14};
  lp.count = {4, 2, 4, 4};
  lp.index = {0, 1, 2, 4, 0, 2, 1, 2, 3, 4, 1, 2, 3, 4};
  lp.value = {0.027703321022088685, 888.53009130291139, 3.4726421511361001e-13, -182.84974709917788,
              -748.1422961546125, 785.28900792615457, -27.646765214686415, -1588759.1813686027,
              -79.694762298471062, -614.49875695257992, -0.7294312544625059, 15.498937304854628,
              589.31674134852028, 3.8337078271659202};
  return lp;
}

TEST(LpSpentRecovery, OptimumThatMissesTheRowsIsNoAnswer) {
  const kxtest::SparseLp lp = tiny_entry_lp();
  kxtest::solve_each(lp, {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO}, {0, 126},
                     [&](KXmodel m, int rc, int status) {
    if (rc == 0 && (status == KX_STATUS_BASIC_OPTIMAL || status == KX_STATUS_OPTIMAL)) {
      // An optimum is the true one and its point keeps the rows.
      std::vector<double> x(lp.c.size());
      ASSERT_EQ(0, KXgetPrimalSolution(m, x.data()));
      EXPECT_LE(kxtest::relative_miss(lp, x), 1e-6);
      double obj = 0.0;
      EXPECT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
      EXPECT_NEAR(obj, kOptimum, 1e-6 * std::fabs(kOptimum));
    } else {
      // Otherwise the run says it has no answer.
      EXPECT_NE(0, rc) << "status " << status;
      EXPECT_NE(KX_STATUS_BASIC_OPTIMAL, status);
      EXPECT_NE(KX_STATUS_INFEASIBLE, status);
    }
  });
}

}  // namespace
