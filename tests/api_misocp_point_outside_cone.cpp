// Mixed-integer models over a rotated cone 2 h0 h1 >= ||tail||^2 whose relaxation points
// lie outside the cone, or fall outside it once their integers are rounded.  The barrier
// meets h1 > 0 with h1 within the integrality tolerance of 0 against a partner head of
// 1e7 and more; with h1 at 0 the tail is outside the cone.  Such points were taken as
// solutions, by the root, by a node or by strong branching on a child, and reported
// optimal (or optimal for models that have no point at all).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "cone_support.h"

namespace {

struct OutsideConeCase {
  const char *name;
  int sense;
  std::vector<double> c, l, u;
  const char *types;
  std::vector<double> row;  // one dense row "row x <= rhs", or none
  double rhs;
  std::string coneTypes;
  std::vector<int> coneBeg, members;
  int status;      // the known verdict
  double optimum;  // for an optimal verdict
};

int load_case(KXmodel m, const OutsideConeCase &cs) {
  const std::vector<std::vector<double>> rows = cs.row.empty() ? std::vector<std::vector<double>>{}
                                                                : std::vector<std::vector<double>>{cs.row};
  return kxtest::load_dense_cone_model(m, cs.sense, cs.c, cs.l, cs.u, cs.types, rows, rows.empty() ? "" : "L",
                                       std::vector<double>(rows.size(), cs.rhs), cs.coneTypes, cs.coneBeg,
                                       cs.members);
}

}  // namespace

TEST(MisocpPointOutsideCone, NoPointOutsideAConeIsTakenAsSolution) {
  const double inf = 1e30;
  const OutsideConeCase cases[] = {
      // 2 x0 x2 >= x1^2, x1 in {2, ..., 5}, x2 in {-2, ..., 1}: x2 = 1, x1 = 5 give
      // -15.5 + 0.816...  Strong branching took a child point with x2 = 1e-7 and
      // x0 = 7.8e7 as integral: reported -15.5 with x2 = 0.  The row -2.6 x1 <= 0.2 holds
      // on the whole range of x1 but changes the barrier's path.
      {"strong branching child", KX_MIN, {0, -3.1000000000000001, 0.81622328021537682}, {-inf, 2, -2},
       {inf, 5, 1}, "CII", {0, -2.6000000000000001, 0}, 0.20000000000000001, "R", {0, 3}, {0, 2, 1}, KX_STATUS_OPTIMAL, -15.5 + 0.81622328021537682},
      // 2 x3 x0 >= x1^2 with x0 <= 0 and x1 >= 2: no point.  The root relaxation point
      // x0 = -1e-14, x3 = 3.7e13 is outside the cone by 2; reported optimal at -2.
      {"root point, maximisation", KX_MAX, {-3.6, -1, -0.8, 0}, {-1, 2, -inf, -inf}, {0, 4, inf, inf}, "IICC", {},
       0.0, "QR", {0, 1, 4}, {2, 3, 0, 1}, KX_STATUS_INFEASIBLE, 0.0},
      // 2 x3 x2 >= x1^2 with x2 <= 0 and x1 >= 2: no point; reported optimal at 7.2.
      {"root point, minimisation", KX_MIN, {3.3219402169087253, 3.6, 2.7932656958070239, 0, 2.252456244798632},
       {-5, 2, -1, -inf, -0.0}, {5, 4, 0, inf, 0}, "CIICI", {}, 0.0, "QQR", {0, 1, 2, 5}, {4, 0, 3, 2, 1},
       KX_STATUS_INFEASIBLE, 0.0},
  };
  for (const OutsideConeCase &cs : cases) {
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
      ASSERT_EQ(status, cs.status);
      if (status != KX_STATUS_OPTIMAL) continue;
      double obj = 0.0;
      std::vector<double> x(cs.c.size(), 0.0);
      ASSERT_EQ(KXgetMIPSolution(m, &obj, x.data()), 0);
      EXPECT_LE(kxtest::cone_excess(cs.coneTypes, cs.coneBeg, cs.members, x), 1e-5) << "point outside a cone";
      EXPECT_NEAR(obj, cs.optimum, 1e-5 * (1.0 + std::fabs(cs.optimum)));
    }
  }
}
