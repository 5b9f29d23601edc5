// Mixed-integer models over rotated cones 2 h0 h1 >= ||tail||^2 whose integer head h1
// may be at most 0 while the tail cannot be 0 unless h1 is positive.  The barrier drives
// h1 to within the integrality tolerance of 0 against a partner head of 1e7 to 1e8, so
// the relaxation point of a tree node counts as integral; with h1 at its nearest integer
// 0 the tail is left outside the cone.  Such node points were taken as solutions and
// reported optimal; the node has to be branched on h1 instead.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "cone_support.h"

namespace {

struct SnappedHeadCase {
  const char *name;
  int sense;
  std::vector<double> c, l, u;
  const char *types;
  std::vector<std::vector<double>> rows;  // dense coefficients
  std::string rowTypes;
  std::vector<double> rhs;
  std::string coneTypes;
  std::vector<int> coneBeg, members;
  double optimum;
};

int load_case(KXmodel m, const SnappedHeadCase &cs) {
  return kxtest::load_dense_cone_model(m, cs.sense, cs.c, cs.l, cs.u, cs.types, cs.rows, cs.rowTypes, cs.rhs,
                                       cs.coneTypes, cs.coneBeg, cs.members);
}

}  // namespace

TEST(MisocpSnappedHead, IntegralLookingPointOutsideAConeIsNoSolution) {
  const double inf = 1e30;
  const SnappedHeadCase cases[] = {
      // 2 x2 x3 >= x1^2 + x0^2, x3 in {-2, ..., 1}, x2 >= 2.5 / 2.6: x3 = 1 and x0 = x1 = 5
      // give -14.2.  Reported -15.5 with x3 = 0 and x0 = x1 = 5.
      {"tree node, head against a row-bounded partner", KX_MIN, {-2.6, -0.5, 0, 1.3}, {-5, -5, -inf, -2},
       {5, 5, inf, 1}, "CCCI", {{0, 0, -2.6, 0}}, "L", {-2.5}, "R", {0, 4}, {2, 3, 1, 0}, -14.2},
      // 2 x0 x1 >= x2^2 and x4 >= |x3|: x1 = 1, x2 = 2, x3 = x4 = 2 give
      // 3.8 - 6.4 + 1 + 2 c4.  Reported -2.2963 with x1 = 0 and x2 = 2.
      {"tree node, two cones and a row", KX_MIN, {0, 3.8, -3.2, 0.5, 1.5518536384987363},
       {-inf, -2, -1, 2, -inf}, {inf, 1, 2, 5, inf}, "CIIIC", {{-0.7, 0, 1, 0, 0}}, "L", {3.7}, "QR",
       {0, 2, 5}, {4, 3, 0, 1, 2}, 3.8 - 6.4 + 1.0 + 2 * 1.5518536384987363},
      // 2 x0 x1 >= x2^2 with x2 >= 1: x1 = x2 = 1.  Reported 0.5 with x1 = 0.
      {"tree node, one cone", KX_MIN, {0, 3.0864059644380677, 0.5}, {-inf, -1, 1}, {inf, 1, 4}, "CII", {}, "",
       {}, "R", {0, 3}, {0, 1, 2}, 3.0864059644380677 + 0.5},
  };
  for (const SnappedHeadCase &cs : cases) {
    for (int level : {-1, 0}) {
      SCOPED_TRACE(std::string(cs.name) + ", presolve level " + std::to_string(level));
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_NE(m, nullptr);
      ASSERT_EQ(load_case(m, cs), 0);
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, level), 0);
      }
      int status = -1;
      ASSERT_EQ(KXsolveMIP(m, &status), 0);
      ASSERT_EQ(status, KX_STATUS_OPTIMAL);
      double obj = 0.0;
      std::vector<double> x(cs.c.size(), 0.0);
      ASSERT_EQ(KXgetMIPSolution(m, &obj, x.data()), 0);
      EXPECT_LE(kxtest::cone_excess(cs.coneTypes, cs.coneBeg, cs.members, x), 1e-5) << "point outside a cone";
      EXPECT_NEAR(obj, cs.optimum, 1e-5 * (1.0 + std::fabs(cs.optimum)));
    }
  }
}
