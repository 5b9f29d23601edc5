// Mixed-integer models with a convex quadratic row of diagonal squares and one linear
// column, 0.5 q x^2 + a t <= b, through KXsolveMIP.  The node bound step of such rows
// derives |x| <= sqrt(2 (b - a ub[t]) / q); on an integer x that bound is fractional
// and must not reach the row activities without reaching x's integer bounds, or node
// probing reads activities that disagree with x's own share and cuts off x's values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_support.h"
#include "kavor.h"

namespace {

struct DiagRowCase {
  const char *name;
  int sense;
  double xl, xu;       // bounds of the integer column x
  double optimum, x, t;
};

// Columns x (integer) and t (continuous in [-2, 5]): optimise 3t subject to
// -4x - 2t = -11 and 2x^2 - 3t <= 3.5.  With t = 5.5 - 2x the quadratic row is
// x^2 + 3x - 10 <= 0, x in [-5, 2], and t <= 5 asks x >= 1: x is 1 or 2, t 3.5 or 1.5.
// The quadratic step gives |x| <= sqrt(7) from t <= 3.5; the probe of x then found x
// at least 1.35 (x's share taken at its integer bound 3, the activity at sqrt(7)) and
// fixed x at 2 (4.5), or, with presolve, the model infeasible.
TEST(ApiMiqcpDiagonalRows, IntegerColumnOfTheSquaresKeepsItsValues) {
  const std::vector<DiagRowCase> cases = {
      {"max, x in [-2, 3]", KX_MAX, -2, 3, 10.5, 1, 3.5},
      {"max, x in [1, 3]", KX_MAX, 1, 3, 10.5, 1, 3.5},
      {"min -3t, x in [-2, 3]", KX_MIN, -2, 3, -10.5, 1, 3.5},
  };
  for (const DiagRowCase &c : cases) {
    for (int prelevel : {-1, 0}) {
      SCOPED_TRACE(std::string(c.name) + ", presolve " + std::to_string(prelevel));
      int err = 0;
      KXenv env = KXcreateEnv(&err);
      KXmodel m = KXcreateModel(env, &err);
      const double cost[] = {0, c.sense == KX_MAX ? 3.0 : -3.0}, b[] = {-11, 3.5};
      const double l[] = {c.xl, -2}, u[] = {c.xu, 5}, a[] = {-4, -2, -3};
      const int beg[] = {0, 1, 3}, rows[] = {0, 0, 1};
      ASSERT_EQ(KXloadLPData(m, 2, 2, c.sense, 0, cost, b, "EL", 3, beg, nullptr, a, rows, l, u), 0);
      const int qr[] = {1}, q1[] = {0}, q2[] = {0};
      const double qv[] = {4};
      ASSERT_EQ(KXloadQCData(m, 1, qr, q1, q2, qv), 0);
      ASSERT_EQ(KXloadVarType(m, "IC"), 0);
      if (prelevel >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, prelevel), 0);
      }
      const mipapi::Result r = mipapi::solve(m);
      EXPECT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, c.optimum, 1e-6);
      ASSERT_EQ(r.x.size(), 2u);
      EXPECT_NEAR(r.x[0], c.x, 1e-6);
      EXPECT_NEAR(r.x[1], c.t, 1e-5);
      // The bound may not pass the optimum.
      if (c.sense == KX_MAX) {
        EXPECT_GE(r.bound, c.optimum - 1e-6);
      } else {
        EXPECT_LE(r.bound, c.optimum + 1e-6);
      }
      KXdeleteModel(&m);
      KXdeleteEnv(&env);
    }
  }
}

}  // namespace
