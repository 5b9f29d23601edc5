// Mixed-integer models over one rotated cone 2 x0 x1 >= ||tail||^2 whose optimum lies on
// the cone's boundary with integer members.  The barrier hands back boundary points a
// few 1e-11 off; measured as the square root of the missing head product such a point
// counts as 1e-5 outside, so the incumbent offered by the root's nested search was
// turned down, and the nested search's verdict still closed the run: "infeasible" for
// the first model, the worse point 1.6 for the second.  Under a branch limit of 5 the
// nested search finds the optimum within the limit; turned down, the run ended at the
// limit without it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

struct RotatedCase {
  const char *name;
  std::vector<double> c, l, u;
  const char *types;
  double optimum;
  int branchLimit;  // 0: none
};

// Distance of x from the cone over all columns, in the scale of the points.
double rotated_distance(const std::vector<double> &x) {
  double tail = 0.0;
  for (size_t k = 2; k < x.size(); ++k) tail += x[k] * x[k];
  const double d = x[0] - x[1];
  return std::max(0.0, std::sqrt(0.5 * d * d + tail) - (x[0] + x[1]) * std::sqrt(0.5));
}

}  // namespace

TEST(MisocpRotatedBoundary, OptimumOnTheConeWithIntegerMembers) {
  const RotatedCase cases[] = {
      // 2 h1 h2 >= t^2 + w^2, h1 in {1, 2}, h2 <= 2, w in {2, 3, 4}: h1 = h2 = 2, t = -2, w = 2.
      {"integer head and tail", {3.47951, 0.681111, 2.5, 0.1}, {1, -1, -5, 2}, {2, 2, 5, 4}, "ICCI",
       2 * 3.47951 + 2 * 0.681111 - 2 * 2.5 + 0.2, 0},
      // 2 h1 h2 >= t^2, h1 in {0, 1, 2}, t in {-2, -1}: h1 = 1, h2 = 0.5, t = -1.
      {"integer head, negative tail", {1, 1, 0.7}, {0, -5, -2}, {2, 5, -1}, "ICI", 0.8, 0},
      {"integer head, negative tail, 5 branches", {1, 1, 0.7}, {0, -5, -2}, {2, 5, -1}, "ICI", 0.8, 5},
      {"both heads integer", {3.47951, 0.681111, 2.5, 0.1}, {1, -1, -5, 2}, {2, 2, 5, 4}, "IICI",
       2 * 3.47951 + 2 * 0.681111 - 2 * 2.5 + 0.2, 0},
  };
  for (const RotatedCase &cs : cases) {
    for (int level : {-1, 0}) {
      SCOPED_TRACE(std::string(cs.name) + ", presolve level " + std::to_string(level));
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_NE(m, nullptr);
      const int n = static_cast<int>(cs.c.size());
      std::vector<int> members;
      for (int j = 0; j < n; ++j) members.push_back(j);
      ASSERT_EQ(kxtest::load_cone_columns(m, cs.c, cs.l, cs.u, cs.types, "R", {0, n}, members), 0);
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, level), 0);
      }
      if (cs.branchLimit > 0) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_BRANCH_LIMIT, cs.branchLimit), 0);
      }
      int status = -1;
      ASSERT_EQ(KXsolveMIP(m, &status), 0);
      EXPECT_EQ(status, KX_STATUS_OPTIMAL);
      if (status != KX_STATUS_OPTIMAL) continue;
      double obj = 0.0;
      std::vector<double> x(n, 0.0);
      ASSERT_EQ(KXgetMIPSolution(m, &obj, x.data()), 0);
      EXPECT_NEAR(obj, cs.optimum, 1e-6 * (1.0 + std::fabs(cs.optimum)));
      double value = 0.0;
      for (int j = 0; j < n; ++j) {
        value += cs.c[j] * x[j];
        EXPECT_GE(x[j], cs.l[j] - 1e-9) << "column " << j;
        EXPECT_LE(x[j], cs.u[j] + 1e-9) << "column " << j;
        if (cs.types[j] == 'I') {
          EXPECT_NEAR(x[j], std::round(x[j]), 1e-6) << "column " << j;
        }
      }
      EXPECT_NEAR(value, obj, 1e-6 * (1.0 + std::fabs(obj)));
      EXPECT_LE(rotated_distance(x), 1e-6);
    }
  }
}

// A rotated cone whose second head is an integer column held at or below 0 while the
// tail is an integer column kept off 0: no point exists.  The barrier drives the first
// head towards infinity and the second to about 1e-13, and the point rounded to
// (7.5e13, 0, 3) lay within 1e-13 of the cone by distance, so it was taken as feasible
// and reported optimal although no point with a zero head has a tail.
TEST(MisocpRotatedBoundary, NoPointWhenAHeadIsHeldAtZero) {
  struct HeadCase {
    const char *name;
    std::vector<double> c, l, u;
    const char *types;
    std::vector<int> members;
  };
  const double inf = 1e30;
  const HeadCase cases[] = {
      // 2 x0 x1 >= x2^2, x1 in {-2, -1, 0}, x2 in {2, ..., 5}; x3 in no cone or row.
      {"free head, zero costs", {0, 0, 0, 0}, {-inf, -2, 2, -inf}, {inf, 0, 5, inf}, "CIIC", {0, 1, 2}},
      // 2 x2 x0 >= x1^2 with the costs of a swept model.
      {"free head, costed members", {1.32233, -1.3, 0}, {-2, 2, -inf}, {0, 5, inf}, "IIC", {2, 0, 1}},
  };
  for (const HeadCase &cs : cases) {
    for (int level : {-1, 0}) {
      SCOPED_TRACE(std::string(cs.name) + ", presolve level " + std::to_string(level));
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_NE(m, nullptr);
      const int n = static_cast<int>(cs.c.size());
      ASSERT_EQ(kxtest::load_cone_columns(m, cs.c, cs.l, cs.u, cs.types, "R",
                                          {0, static_cast<int>(cs.members.size())}, cs.members),
                0);
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, level), 0);
      }
      int status = -1;
      ASSERT_EQ(KXsolveMIP(m, &status), 0);
      EXPECT_TRUE(status == KX_STATUS_INFEASIBLE || status == KX_STATUS_INFORUNB) << "status " << status;
      if (status != KX_STATUS_OPTIMAL) continue;
      double obj = 0.0;
      std::vector<double> x(n, 0.0), onCone;
      ASSERT_EQ(KXgetMIPSolution(m, &obj, x.data()), 0);
      for (int j : cs.members) onCone.push_back(x[j]);
      double tail = 0.0;
      for (size_t k = 2; k < onCone.size(); ++k) tail += onCone[k] * onCone[k];
      EXPECT_GE(2.0 * onCone[0] * onCone[1], tail) << "point outside the cone";
    }
  }
}
