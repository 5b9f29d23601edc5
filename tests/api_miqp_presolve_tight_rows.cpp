// MIP presolve of integer models with a convex quadratic objective.  A row whose columns
// all "gain" by moving towards its bound by their linear costs may be met with equality
// at some optimum of a linear model, and presolve may turn it into an equality.  With a
// quadratic objective the linear cost does not tell where a column goes: here x0 has
// cost -2 but curvature 8, so x0 = 0 beats x0 = 1 and the row x0 + x1 + x2 <= 1 stays
// slack at the optimum.  Each optimum is checked against enumeration of the points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

struct Case {
  const char *name;
  int sense;
  double upper[3];
};

// The objective c'x + x'Qx / 2 of the minimising form; the maximising form negates it.
const double kCost[3] = {-2, -6, -2};
const double kQ[3][3] = {{8, 2, 1}, {2, 8, -2}, {1, -2, 2}};
const double kRows[2][3] = {{1, 1, 1}, {-1, 2, 1}};  // both 'L', right-hand sides 1 and 0
const double kRhs[2] = {1, 0};

double objective(const double *x, double sign) {
  double f = 0.0;
  for (int i = 0; i < 3; ++i) {
    f += kCost[i] * x[i];
    for (int j = 0; j < 3; ++j) f += 0.5 * kQ[i][j] * x[i] * x[j];
  }
  return sign * f;
}

bool feasible(const double *x) {
  for (int r = 0; r < 2; ++r) {
    double act = 0.0;
    for (int j = 0; j < 3; ++j) act += kRows[r][j] * x[j];
    if (act > kRhs[r] + 1e-6) return false;
  }
  return true;
}

TEST(ApiMiqpPresolveTightRows, LinearCostsDoNotTightenRowsOfQuadraticColumns) {
  const std::vector<Case> cases = {
      {"general integers, min", KX_MIN, {2, 2, 1}},
      {"general integers, max", KX_MAX, {2, 2, 1}},
      {"binaries, min", KX_MIN, {1, 1, 1}},
      {"binaries, max", KX_MAX, {1, 1, 1}},
  };
  for (const Case &c : cases) {
    const double sign = c.sense == KX_MIN ? 1.0 : -1.0;
    // Enumeration: only the origin and x = (1, 0, 0) satisfy both rows.
    double best = 0.0;
    bool any = false;
    for (int a = 0; a <= c.upper[0]; ++a)
      for (int b = 0; b <= c.upper[1]; ++b)
        for (int d = 0; d <= c.upper[2]; ++d) {
          const double x[3] = {double(a), double(b), double(d)};
          if (!feasible(x)) continue;
          const double f = objective(x, sign);
          if (!any || sign * f < sign * best) best = f;
          any = true;
        }
    ASSERT_TRUE(any);
    ASSERT_NEAR(best, 0.0, 1e-12) << c.name;
    for (int preLevel : {-1, 0}) {
      SCOPED_TRACE(std::string(c.name) + (preLevel ? ", MIP presolve default" : ", MIP presolve off"));
      EnvModel em;
      kxtest::DenseLp lp;
      lp.sense = c.sense;
      lp.c = {sign * kCost[0], sign * kCost[1], sign * kCost[2]};
      lp.l = {0, 0, 0};
      lp.u = {c.upper[0], c.upper[1], c.upper[2]};
      lp.types = "LL";
      lp.b = {kRhs[0], kRhs[1]};
      lp.a = {{kRows[0][0], kRows[0][1], kRows[0][2]}, {kRows[1][0], kRows[1][1], kRows[1][2]}};
      ASSERT_EQ(kxtest::load(em.model, lp), 0);
      std::vector<kxtest::QuadTerm> terms;
      for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) terms.push_back({-1, i, j, sign * kQ[i][j]});
      ASSERT_EQ(kxtest::load_quad_terms(em.model, terms), 0);
      ASSERT_EQ(KXloadVarType(em.model, "III"), 0);
      if (preLevel == 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
      }
      int status = -1;
      EXPECT_EQ(KXsolveMIP(em.model, &status), 0);
      EXPECT_EQ(status, KX_STATUS_OPTIMAL);
      double obj = 1e30;
      double x[3] = {-1, -1, -1};
      ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x), 0);
      EXPECT_NEAR(obj, best, 1e-6);
      EXPECT_TRUE(feasible(x)) << x[0] << " " << x[1] << " " << x[2];
      EXPECT_NEAR(objective(x, sign), obj, 1e-6);
    }
  }
}

}  // namespace
