// Cost ranges at an optimal basis that leaves a free column (or a free row's logical)
// nonbasic at zero (KX_BASTYPE_FNUL).  Such a column stays out of the basis only while its reduced
// cost is exactly 0: any change of its own cost, or of the cost of a basic column
// whose tableau row holds it, makes it enter.  Those ranges are 0 on both sides;
// basic columns whose rows do not hold it keep their ordinary ranges.  Every
// expected value is checked by re-solving the model with the cost moved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_basis_ops_support.h"

namespace {

using namespace basis_test;

// Columns x, y, z (free), w; rows x + z >= 1, y - z >= 1, w <= 3.  Minimising
// x + y - w (or maximising the negation) gives x + y = 2 for every z in [-1, 1]:
// the basis {x, y, w} with z nonbasic at 0 is optimal, with d_z = 0.
Lp free_column_lp(int sense) {
  Lp lp;
  lp.sense = sense;
  lp.types = "GGL";
  lp.a = {{1, 0, 1, 0}, {0, 1, -1, 0}, {0, 0, 0, 1}};
  lp.b = {1, 1, 3};
  lp.l = {0, 0, -kInf, 0};
  lp.u = {kInf, kInf, kInf, kInf};
  const double s = sense == KX_MAX ? -1.0 : 1.0;
  lp.c = {s * 1.0, s * 1.0, 0.0, -s * 1.0};
  return lp;
}

struct FreeCase {
  int sense;
  int prelevel;  // KX_IPARAM_LP_PRELEVEL; -1 keeps the default (presolve on)
  int method;
  double wDec, wInc;  // cost range of w
};

class RangesFreeNonbasic : public ::testing::TestWithParam<FreeCase> {};

TEST_P(RangesFreeNonbasic, CostRangesAreZeroWhereTheFreeColumnWouldEnter) {
  const FreeCase c = GetParam();
  const Lp lp = free_column_lp(c.sense);
  Session ses;
  int level = c.prelevel;
  if (level < 0) {
    // The level a new model starts with (the session's models have presolve off).
    int rc = 0;
    KXmodel fresh = KXcreateModel(ses.env, &rc);
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(KXgetModelIntParameter(fresh, KX_IPARAM_LP_PRELEVEL, &level), 0);
    KXdeleteModel(&fresh);
    ASSERT_GT(level, 0);
  }
  ASSERT_EQ(KXsetModelIntParameter(ses.model, KX_IPARAM_LP_PRELEVEL, level), 0);
  ASSERT_EQ(load(ses.model, lp), 0);
  const int cs[] = {0, 1, KX_BASTYPE_FNUL, 2}, rs[] = {KX_BASTYPE_ATLO, KX_BASTYPE_ATLO,
                                                      KX_BASTYPE_ATLO};
  ASSERT_EQ(KXloadBasis(ses.model, cs, rs), 0);
  ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(ses.model, c.method, c.sense * -1.0, 1e-9));
  const kxtest::LpSolution sol = kxtest::read_solution(ses.model, lp);
  ASSERT_EQ(sol.cs[2], KX_BASTYPE_FNUL) << "the free column did not stay nonbasic";
  ASSERT_NEAR(sol.dj[2], 0.0, 1e-12);

  std::vector<double> dec(4, -1.0), inc(4, -1.0);
  ASSERT_EQ(KXgetObjectiveRanges(ses.model, dec.data(), inc.data()), 0);
  const double want[4][2] = {{0, 0}, {0, 0}, {0, 0}, {c.wDec, c.wInc}};
  for (int j = 0; j < 4; ++j) {
    const std::string what = "cost of column " + std::to_string(j);
    EXPECT_EQ(dec[j], want[j][0]) << what;
    EXPECT_EQ(inc[j], want[j][1]) << what;
    // The expected ranges themselves: inside, the optimum moves with slope x_j; just
    // beyond a finite end it no longer does.
    for (int side : {1, -1}) {
      const double r = side > 0 ? want[j][1] : want[j][0];
      const double tol = 1e-7 * (1.0 + std::fabs(sol.obj));
      if (r > 0.0) {
        Lp moved = lp;
        const double t = side * (r >= 1e29 ? 5.0 : 0.5 * r);
        moved.c[j] += t;
        EXPECT_NEAR(optimum(ses, moved), sol.obj + sol.x[j] * t, tol) << what << " inside";
      }
      if (r < 1e29) {
        Lp moved = lp;
        const double t = side * (r + 0.5);
        moved.c[j] += t;
        const double f = optimum(ses, moved);
        if (!std::isnan(f)) {
          EXPECT_GT(std::fabs(f - (sol.obj + sol.x[j] * t)), 1e-6) << what << " beyond";
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Solves, RangesFreeNonbasic,
    ::testing::Values(FreeCase{KX_MIN, 0, KX_METHOD_PRIMAL_SIMPLEX, kInf, 1.0},
                      FreeCase{KX_MIN, -1, KX_METHOD_DUAL_SIMPLEX, kInf, 1.0},
                      FreeCase{KX_MAX, 0, KX_METHOD_DUAL_SIMPLEX, 1.0, kInf},
                      FreeCase{KX_MAX, -1, KX_METHOD_PRIMAL_SIMPLEX, 1.0, kInf}),
    [](const ::testing::TestParamInfo<FreeCase> &info) {
      return std::string(info.param.sense == KX_MAX ? "max" : "min") +
             (info.param.prelevel == 0 ? "_nopresolve" : "_presolve") +
             (info.param.method == KX_METHOD_PRIMAL_SIMPLEX ? "_primal" : "_dual");
    });

// The same for the logical of a free row: min x + y with x + y >= 2 and the free row
// x - y (right-hand side 0), its logical nonbasic in the basis {x, y} (the solution
// records it at its lower bound, as every nonbasic logical).  Its dual is 0 and must
// stay 0; a change t of either cost gives it the dual t / 2 or -t / 2, and the
// optimum moves to x = 0 or y = 0.
TEST(RangesFreeNonbasic, CostRangesAreZeroWhereAFreeRowsLogicalWouldEnter) {
  Lp lp;
  lp.sense = KX_MIN;
  lp.types = "GN";
  lp.a = {{1, 1}, {1, -1}};
  lp.b = {2, 0};
  lp.l = {0, 0};
  lp.u = {kInf, kInf};
  lp.c = {1, 1};
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    Session ses;
    ASSERT_EQ(load(ses.model, lp), 0);
    const int cs[] = {0, 1}, rs[] = {KX_BASTYPE_ATLO, KX_BASTYPE_FNUL};
    ASSERT_EQ(KXloadBasis(ses.model, cs, rs), 0);
    ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(ses.model, method, 2.0, 1e-12));
    const kxtest::LpSolution sol = kxtest::read_solution(ses.model, lp);
    ASSERT_LT(sol.rs[1], 0) << "the free row's logical did not stay nonbasic";
    std::vector<double> dec(2, -1.0), inc(2, -1.0);
    ASSERT_EQ(KXgetObjectiveRanges(ses.model, dec.data(), inc.data()), 0);
    for (int j = 0; j < 2; ++j) {
      EXPECT_EQ(dec[j], 0.0) << "column " << j << ", method " << method;
      EXPECT_EQ(inc[j], 0.0) << "column " << j << ", method " << method;
      for (double t : {0.5, -0.5}) {
        Lp moved = lp;
        moved.c[j] += t;
        EXPECT_GT(std::fabs(optimum(ses, moved) - (sol.obj + sol.x[j] * t)), 1e-6) << "column " << j;
      }
    }
  }
}

}  // namespace
