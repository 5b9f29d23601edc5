// Points with entries that are not numbers, handed to the two calls that measure or
// round a point of a MIP.  Such an entry satisfies no bound and no row and is no
// integer: the measures say the point cannot be evaluated (1e30), and the rounding
// reports a failed evaluation instead of a NaN objective with no violation.  A NaN in a
// continuous column is harmless when the re-solve replaces that column.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// min -x0 - x1  s.t.  x0 + x1 <= 3.5,  x0 integer in [0, 3],  x1 in [0, 10]:
// optimum -3.5 (x0 = 0 .. 3, x1 = 3.5 - x0).
void load_model(KXmodel m) {
  const double c[2] = {-1, -1}, b[1] = {3.5}, l[2] = {0, 0}, u[2] = {3, 10}, a[2] = {1, 1};
  const int starts[3] = {0, 1, 2}, rows[2] = {0, 0};
  ASSERT_EQ(KXloadLPData(m, 1, 2, KX_MIN, 0.0, c, b, "L", 2, starts, nullptr, a, rows, l, u), 0);
  ASSERT_EQ(KXloadVarType(m, "IC"), 0);
}

constexpr double kNan = NAN;

TEST(PointMeasuresNan, InfeasibilityMeasuresOfThePoint) {
  EnvModel em;
  load_model(em.model);
  struct Case {
    const char *name;
    std::vector<double> x;
    double integrality, feasibility;
  };
  const Case cases[] = {
      // Measured from the data: x0 is 0.4 from 2, the row holds (3.4 <= 3.5).
      {"fractional integer", {2.4, 1.0}, 0.4, 0.0},
      {"row broken by 1", {3.0, 1.5}, 0.0, 1.0},
      {"integer column not a number", {kNan, 1.0}, 1e30, 1e30},
      {"continuous column not a number", {1.0, kNan}, 0.0, 1e30},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    double pi = -1, pf = -1;
    ASSERT_EQ(KXcalinfeasMIPsolution(em.model, &pi, &pf, c.x.data()), 0);
    EXPECT_NEAR(pi, c.integrality, 1e-12);
    EXPECT_NEAR(pf, c.feasibility, 1e-12);
  }
}

TEST(PointMeasuresNan, RoundingReportsTheFailedEvaluation) {
  EnvModel em;
  load_model(em.model);
  struct Case {
    const char *name;
    std::vector<double> x;
    int useOpt, rc;
    std::vector<double> out;  // the point afterwards (NaN entries compare as NaN)
    double obj, viol;         // -7: not written
    bool optimalStatus;       // else the status must be statusOut
    int statusOut;
  };
  const Case cases[] = {
      {"rounding alone", {2.6, 0.2}, 0, 0, {3, 0.2}, -3.2, 0.0, false, KX_STATUS_FEASIBLE},
      {"integer NaN, rounding alone", {kNan, 1.0}, 0, KXERR_NUMERICAL_INSTABILITY, {kNan, 1.0}, -7,
       -7, false, KX_STATUS_NUMERICAL_ERROR},
      {"integer NaN, with re-solve", {kNan, 1.0}, 1, KXERR_NUMERICAL_INSTABILITY, {kNan, 1.0}, -7,
       -7, false, KX_STATUS_NUMERICAL_ERROR},
      {"continuous NaN, rounding alone", {1.2, kNan}, 0, KXERR_NUMERICAL_INSTABILITY, {1.2, kNan},
       -7, -7, false, KX_STATUS_NUMERICAL_ERROR},
      // The re-solve fixes x0 at 1 and gives x1 its best value 2.5.
      {"continuous NaN, with re-solve", {1.2, kNan}, 1, 0, {1, 2.5}, -3.5, 0.0, true, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> x = c.x;
    double obj = -7, viol = -7;
    int st = -1;
    EXPECT_EQ(KXgetRoundMIPsolution(em.model, x.data(), nullptr, &obj, &viol, &st, c.useOpt), c.rc);
    if (c.optimalStatus) EXPECT_TRUE(st == KX_STATUS_OPTIMAL || st == KX_STATUS_BASIC_OPTIMAL) << st;
    else EXPECT_EQ(st, c.statusOut);
    for (size_t j = 0; j < x.size(); ++j) {
      if (std::isnan(c.out[j])) EXPECT_TRUE(std::isnan(x[j])) << j;
      else EXPECT_NEAR(x[j], c.out[j], 1e-9) << j;
    }
    EXPECT_NEAR(obj, c.obj, 1e-9);
    EXPECT_NEAR(viol, c.viol, 1e-9);
  }
}

}  // namespace
