// LPs with rows of 2e7 to 8e10 beside entries of 1e-6, where the runs end at a vertex
// with one basic column short of its bound by 6e-8 or 3.3e-10, inside the feasibility
// tolerance, while the dual step that lifts it costs that shortfall times a dual ratio
// of up to 1e10.  The runs reported those vertices "optimal" at 23.9658 (12% below the
// optimum 27.3635) and 17.1772 (1.2% below 17.3826), by either method with or without
// presolve.  The optima come from an exact rational simplex over the data (Clp agrees).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_barrier_support.h"
#include "api_support.h"
#include "lp_far_column_model.h"

namespace {

struct Case {
  const char *file;
  double optimum;
  int method;
  int presolve;  // -1: the default level
};

constexpr double kFirst = 27.363523232962486, kSecond = 17.38258846128183;

const Case kCases[] = {
    {"lp_tolerated_shortfall.mps", kFirst, KX_METHOD_PRIMAL_SIMPLEX, 0},
    {"lp_tolerated_shortfall.mps", kFirst, KX_METHOD_PRIMAL_SIMPLEX, -1},
    {"lp_tolerated_shortfall.mps", kFirst, KX_METHOD_DUAL_SIMPLEX, 0},
    {"lp_tolerated_shortfall.mps", kFirst, KX_METHOD_DUAL_SIMPLEX, -1},
    {"lp_tolerated_shortfall_2.mps", kSecond, KX_METHOD_PRIMAL_SIMPLEX, 0},
    {"lp_tolerated_shortfall_2.mps", kSecond, KX_METHOD_PRIMAL_SIMPLEX, -1},
    {"lp_tolerated_shortfall_2.mps", kSecond, KX_METHOD_DUAL_SIMPLEX, 0},
    {"lp_tolerated_shortfall_2.mps", kSecond, KX_METHOD_DUAL_SIMPLEX, -1},
};

}  // namespace

TEST(LpToleratedShortfall, OptimumNotBelowTheDualStepBound) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(c.method) + " presolve " +
                 std::to_string(c.presolve));
    EnvModel em;
    int status = -1;
    ASSERT_EQ(solve_data_file(em.model, c.file, c.method, c.presolve, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-6 * (1.0 + std::fabs(c.optimum)));
  }
}

// A 12x7 LP with entries from 1e-6 to 1e6 whose rows conflict only by the rounding of
// their terms: an exact rational simplex finds one row short by 1.2e-13 where the
// right-hand sides reach 4.5e8.  The first run ends at a vertex that meets every row within 1e-11 of its
// terms, and its one tolerated shortfall has a large dual price; the dual step that
// lifts it runs into that rounding (the dual method hands over, and the primal one
// finds the infeasibility within the rounding of the row terms), and the solve ended
// 2019.  Either verdict is sound on such data: an optimum that meets the rows within
// the tolerance, with reduced costs of the signs its basis asks for, or infeasible.
TEST(LpToleratedShortfall, RoundingInfeasibleRowsKeepTheirVerdict) {
  const int methods[] = {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX};
  for (int method : methods) {
    for (int presolve : {0, -1}) {
      SCOPED_TRACE("method " + std::to_string(method) + " presolve " + std::to_string(presolve));
      EnvModel em;
      int status = -1;
      const int rc = solve_data_file(em.model, "lp_rounding_infeasible.mps", method, presolve, &status);
      EXPECT_EQ(rc, 0);
      if (rc != 0 || status == KX_STATUS_INFEASIBLE) continue;
      ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
      kxtest::SparseLp lp;
      ASSERT_TRUE(kxtest::model_lp(em.model, &lp));
      const int n = static_cast<int>(lp.c.size()), rows = static_cast<int>(lp.b.size());
      std::vector<double> x(n), dj(n);
      std::vector<int> cstat(n), rstat(rows);
      ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
      ASSERT_EQ(KXgetReducedCosts(em.model, dj.data()), 0);
      ASSERT_EQ(KXgetBasis(em.model, cstat.data(), rstat.data()), 0);
      EXPECT_LT(kxtest::relative_miss(lp, x), 1e-8);
      double obj = 0.0, cx = 0.0;
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
      for (int j = 0; j < n; ++j) {
        cx += lp.c[j] * x[j];
        const double tol = 1e-6 * (1.0 + std::fabs(lp.c[j]));
        SCOPED_TRACE("column " + std::to_string(j));
        if (cstat[j] == KX_BASTYPE_BAS) {
          EXPECT_NEAR(dj[j], 0.0, tol);
        } else if (cstat[j] == KX_BASTYPE_ATLO) {
          EXPECT_GT(dj[j], -tol);
        } else if (cstat[j] == KX_BASTYPE_ATUP) {
          EXPECT_LT(dj[j], tol);
        }
      }
      EXPECT_NEAR(cx, obj, 1e-9 * (1.0 + std::fabs(obj)));
    }
  }
}

// The node relaxation of a big-M row tightened to -x + a y1 + 0.996 y2 <= b with
// a = 1.00000000093 and b = 0.996000000276 (the rounding of the tightening left them
// 9.3e-10 and 2.8e-10 off 1 and 0.996), x <= y1, x <= y2: with y1 and y2 fixed at 1 the
// rows need x >= 1 + 6.5e-10 and x <= 1, so they conflict only by that rounding, far
// inside the feasibility tolerance.  Every point the tolerance accepts has the
// objective -y1 + y2/2 = -1/2.  Warm-started after the bounds were fixed, the dual
// method's first end lay 6.5e-10 short of y1's bound, the dual step that lifts it found
// a ray through entries of 1e9, and the solve said "infeasible".
TEST(LpToleratedShortfall, RoundingConflictAfterBoundChangeIsNoInfeasibility) {
  const kxtest::DenseLp lp = kxtest::dense_lp(
      KX_MIN, {0, -1, 0.5}, {{1, -1, 0}, {1, 0, -1}, {-1, 1.00000000093, 0.996}},
      {0, 0, 0.996000000276}, "LLL", {0, 0, 0}, {1e30, 1, 1});
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    SCOPED_TRACE("method " + std::to_string(method));
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    // y1 <= 0.996 + x - 0.996 y2 (rounded) with x <= y2: the optimum is at y2 = 0.
    EXPECT_NEAR(obj, -0.996, 1e-8);
    const int cols[] = {1, 2};
    const double ones[] = {1.0, 1.0};
    ASSERT_EQ(KXmodifyLowerBounds(em.model, 2, cols, ones), 0);
    ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    if (status != KX_STATUS_BASIC_OPTIMAL) continue;
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    EXPECT_NEAR(obj, -0.5, 1e-8);
    std::vector<double> x(3);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    EXPECT_LT(kxtest::row_relative_miss(lp, x), 1e-8);
    EXPECT_NEAR(x[0], 1.0, 1e-6);
  }
}
