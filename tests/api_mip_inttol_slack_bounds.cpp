// A large integrality tolerance and the bounds of continuous columns that presolve finds
// integral: a column s whose row holds only integer columns with whole coefficients
// takes whole values, and presolve rounds its bounds to integers.  The rounding may
// snap a bound that lies a hair off an integer, never move a bound outward by a whole
// step or by a fraction: the point of the reduced model would then break s's bound (a
// ranged row, whose slack s is, by the whole step) in the original model.
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"

using namespace mipapi;

namespace {

struct SlackCase {
  const char *name;
  int sense;
  double sLower, sUpper;  // the continuous column's bounds
  double optimum;         // of x0 + x1 over the model
};

// opt x0 + x1  s.t.  x0 + x1 - s = 0,  x0, x1 integer in [0, 3],  s continuous.
kxtest::DenseLp slack_model(const SlackCase &c) {
  kxtest::DenseLp lp;
  lp.sense = c.sense;
  lp.c = {1, 1, 0};
  lp.a = {{1, 1, -1}};
  lp.b = {0};
  lp.types = "E";
  lp.l = {0, 0, c.sLower};
  lp.u = {3, 3, c.sUpper};
  return lp;
}

const SlackCase kSlackCases[] = {
    {"whole upper bound", KX_MAX, 0.0, 1.0, 1.0},
    {"fractional upper bound", KX_MAX, 0.0, 1.5, 1.0},
    {"fractional lower bound", KX_MIN, 0.5, 3.0, 1.0},
    {"whole lower bound", KX_MIN, 1.0, 3.0, 1.0},
};

TEST(ApiMipIntTolSlackBounds, ImpliedIntegerColumnKeepsItsBoundsUnderLargeTolerance) {
  for (double tol : {0.1, 0.3, 1e-6}) {
    for (const SlackCase &c : kSlackCases) {
      const std::string where = std::string(c.name) + " at INTTOL " + std::to_string(tol);
      const kxtest::DenseLp lp = slack_model(c);
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, lp, "IIC"), 0) << where;
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_INTTOL, tol), 0) << where;
      const Result r = solve(em.model);
      EXPECT_EQ(r.rc, 0) << where;
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << where;
      EXPECT_NEAR(r.obj, c.optimum, 1e-6) << where;
      ASSERT_EQ(r.x.size(), 3u) << where;
      EXPECT_GE(r.x[2], c.sLower - 1e-6) << where;
      EXPECT_LE(r.x[2], c.sUpper + 1e-6) << where;
      expect_rows_met(lp, r.x, where);
    }
  }
}

// A ranged row 13 <= 2 x0 - 5 x1 + 3 x2 <= 14 over integer columns is read with a slack
// column of range 1; every integer point gives an activity outside [13, 14] but 12 or
// 15, so the model is infeasible under any tolerance.
TEST(ApiMipIntTolSlackBounds, RangedRowOfWholeTermsStaysInfeasible) {
  const char *text =
      "NAME RNG\n"
      "ROWS\n"
      " N obj\n"
      " G r0\n"
      "COLUMNS\n"
      " M1 'MARKER' 'INTORG'\n"
      " x0 obj 1 r0 3\n"
      " x1 obj 1 r0 3\n"
      " M2 'MARKER' 'INTEND'\n"
      "RHS\n"
      " rhs r0 13\n"
      "RANGES\n"
      " rng r0 1\n"
      "BOUNDS\n"
      " UP bnd x0 5\n"
      " UP bnd x1 5\n"
      "ENDATA\n";
  for (double tol : {0.1, 0.3, 1e-6}) {
    for (int level : {-1, 0}) {
      const std::string where = "INTTOL " + std::to_string(tol) + " presolve " + std::to_string(level);
      EnvModel em;
      ASSERT_EQ(mpstest::read_text(em.model, text, 0), 0) << where;
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_INTTOL, tol), 0) << where;
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0) << where;
      }
      const Result r = solve(em.model);
      EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE) << where << " obj " << r.obj;
    }
  }
}

// min x0 over x0 + x1 = K + 10 + f with x0 integer in [0, 10 K] and x1 in [0, 10]:
// x0 >= K + f, so the optimum is K + 1 with x1 = 9 + f.  Presolve shifts x1 by the
// fraction f of the right-hand side, which makes it integral with the upper bound
// 10 - f; that bound once snapped outward to 10 for f below 1e-4, so x1 reached 10 + f
// in the original model: the answer K with the row broken by f, or no answer at all.
TEST(ApiMipIntTolSlackBounds, ShiftedColumnDoesNotSnapPastItsBoundByTheFraction) {
  struct Case {
    double K, f;
  };
  const Case cases[] = {{3, 5e-5}, {3, 9e-5}, {1e5, 5e-5}, {6e5, 2e-5}, {1e8, 9e-5}};
  for (const Case &c : cases) {
    for (int level : {-1, 2, 32}) {
      SCOPED_TRACE(testing::Message() << "K = " << c.K << " f = " << c.f << " level " << level);
      kxtest::DenseLp lp;
      lp.sense = KX_MIN;
      lp.c = {1, 0};
      lp.a = {{1, 1}};
      lp.b = {c.K + 10 + c.f};
      lp.types = "E";
      lp.l = {0, 0};
      lp.u = {10 * c.K, 10};
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, lp, "IC"), 0);
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
      }
      const Result r = solve(em.model);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, c.K + 1, 1e-6);
      ASSERT_EQ(r.x.size(), 2u);
      EXPECT_LE(r.x[1], 10 + 1e-6);
      expect_rows_met(lp, r.x, "optimum");
    }
  }
}

}  // namespace
