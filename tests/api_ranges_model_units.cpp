// Sensitivity ranges of a badly scaled model in which a tableau entry well above the
// pivot tolerance in the model's own units is small in the scaled problem (the
// logical of a row with an entry of 2000 answers a column whose entries reach
// 3000): the entry still limits the range.
//
//   min 999.97 x0 + 0.996 x1 + 37 x2 - 2398.988 x3 + 2 x4 + 1.024 x5 + 6000 x6
//   r0 (G): 1000 x0 - 0.004 x1 + 4 x2 - 400 x3 + 2 x4 + 0.02 x5         >= 4399.984
//   r1 (L):                  -4 x2 + 2000 x3          - 0.004 x5        <= -1997
//   r2 (L): 3000 x0                - 0.003 x3                           <= 12003.003
//   r3 (G): -0.01 x0        + 10 x2 + 0.004 x3                + 2000 x6 >= -2001.044
//   x0, x1, x5 >= 0, x2 in [-1, 0], x3 = -1, x4 free, x6 <= -1.
//
// At the optimum x0 = x1 = x5 = 0, x3 = x6 = -1, r0 and r3 are tight; x4, x2 and the
// logicals of r1 and r2 are basic.  From r3, x2 = -0.104 + 0.001 x0; the slack of r1
// is 3 + 4 x2 = 2.584 + 0.004 x0 and that of r2 is 12003 - 3000 x0.  So x0's lower
// bound may rise by 4.001 (r2's slack reaches 0) and fall by 2.584 / 0.004 = 646
// (r1's slack reaches 0; x2 would reach -1 only at 896).  Right-hand side of r3:
// x2 moves by a tenth of it, so it may rise by 1.04 (x2 = 0) and fall by 6.46 (r1).
#include <gtest/gtest.h>

#include <cmath>

#include "api_support.h"
#include "kavor.h"

namespace {

kxtest::DenseLp model_units_lp(double x0Lower) {
  kxtest::DenseLp lp;
  lp.c = {999.97, 0.996, 37.0, -2398.988, 2.0, 1.024, 6000.0};
  lp.l = {x0Lower, 0.0, -1.0, -1.0, -1e30, 0.0, -1e30};
  lp.u = {1e30, 1e30, 0.0, -1.0, 1e30, 1e30, -1.0};
  lp.types = "GLLG";
  lp.b = {4399.984, -1997.0, 12003.003, -2001.044};
  lp.a = {{1000.0, -0.004, 4.0, -400.0, 2.0, 0.02, 0.0},
          {0.0, 0.0, -4.0, 2000.0, 0.0, -0.004, 0.0},
          {3000.0, 0.0, 0.0, -0.003, 0.0, 0.0, 0.0},
          {-0.01, 0.0, 10.0, 0.004, 0.0, 0.0, 2000.0}};
  return lp;
}

struct UnitsCase {
  int method;
  int prelevel;
};

class RangesModelUnits : public ::testing::TestWithParam<UnitsCase> {};

// The optimum with x0's lower bound at x0Lower, solved without presolve.
double optimum_at(double x0Lower) {
  EnvModel em;
  double obj = std::nan("");
  int status = 0;
  if (em.model && KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0) == 0 &&
      kxtest::load(em.model, model_units_lp(x0Lower)) == 0 &&
      KXoptimize(em.model, KX_METHOD_DUAL_SIMPLEX, &status) == 0 && status == KX_STATUS_BASIC_OPTIMAL)
    KXgetObjective(em.model, &obj);
  return obj;
}

TEST_P(RangesModelUnits, AnEntryAboveTheToleranceLimitsTheRange) {
  const UnitsCase c = GetParam();
  EnvModel em;
  ASSERT_NE(em.model, nullptr);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, c.prelevel), 0);
  ASSERT_EQ(kxtest::load(em.model, model_units_lp(0.0)), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(em.model, c.method, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);

  double bdec[7], binc[7], rdec[4], rinc[4];
  ASSERT_EQ(KXgetBoundRanges(em.model, bdec, binc), 0);
  ASSERT_EQ(KXgetConstraintRanges(em.model, rdec, rinc), 0);
  int cs[7], rs[4];
  ASSERT_EQ(KXgetBasis(em.model, cs, rs), 0);
  ASSERT_EQ(cs[0], KX_BASTYPE_ATLO);
  ASSERT_GE(cs[2], 0);
  ASSERT_GE(rs[1], 0);

  EXPECT_NEAR(bdec[0], 646.0, 1e-6 * 646.0) << "x0 lower bound decrease";
  EXPECT_NEAR(binc[0], 4.001, 1e-6 * 4.001) << "x0 lower bound increase";
  EXPECT_NEAR(rdec[3], 6.46, 1e-6 * 6.46) << "r3 right-hand side decrease";
  EXPECT_NEAR(rinc[3], 1.04, 1e-6 * 1.04) << "r3 right-hand side increase";

  // The optimal value moves with slope d0 while x0's lower bound falls within the
  // range, and bends beyond it.
  double d[7];
  ASSERT_EQ(KXgetReducedCosts(em.model, d), 0);
  double f0 = 0.0;
  ASSERT_EQ(KXgetObjective(em.model, &f0), 0);
  for (const double t : {0.9 * 646.0, 1.3 * 646.0}) {
    const double f = optimum_at(-t);
    ASSERT_FALSE(std::isnan(f)) << t;
    const double gap = std::fabs(f - (f0 - d[0] * t));
    if (t < 646.0) {
      EXPECT_LT(gap, 1e-6 * (1.0 + std::fabs(f))) << "inside, t " << t;
    } else {
      EXPECT_GT(gap, 1e-4) << "beyond, t " << t;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, RangesModelUnits,
                         ::testing::Values(UnitsCase{KX_METHOD_PRIMAL_SIMPLEX, 0},
                                           UnitsCase{KX_METHOD_DUAL_SIMPLEX, 0},
                                           UnitsCase{KX_METHOD_BARRIER, 0},
                                           UnitsCase{KX_METHOD_DUAL_SIMPLEX, 126}));

}  // namespace
