// The objective cut of a chance program solved by stage-block decomposition: the best
// wait-and-see objective is a bound only when some scenario keeps the rows of every
// chance constraint at once.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// min -3 x0 + 2 x1 - 2 x2 with x0 in [0, 6], x1 in [0, 4] (stage 0), x2 in [0, 5],
// x3 in [0, 4] (stage 1); -3 x0 >= -19; the stage-1 rows -3 x0 - 3 x1 + x2 = d1 and
// -2 x0 + 3 x2 <= d2, with (d1, d2) = (-28, 0), (-27, -1), (-24, -1), (-28, 0) at 3/11,
// 3/11, 2/11, 3/11; the equality held with probability 0.06, the inequality with 0.5.
// The optimum x = (6, 10/3, 4) keeps the equality in scenario 2 only and the inequality
// in scenarios 0 and 3: no scenario keeps both, and the objective -58/3 lies below the
// best wait-and-see objective -170/9.  Taken as an objective cut, that value stopped
// the decomposition at -170/9.
constexpr double kProb[] = {3.0 / 11, 3.0 / 11, 2.0 / 11, 3.0 / 11};
constexpr double kRhs[4][2] = {{-28, 0}, {-27, -1}, {-24, -1}, {-28, 0}};

void load_disjoint_holds(KXmodel m) {
  const double c[] = {-3, 2, -2, 0}, b[] = {-19, -24, -3}, lb[] = {0, 0, 0, 0}, ub[] = {6, 4, 5, 4};
  const int starts[] = {0, 3, 4, 6, 6}, rows[] = {0, 1, 2, 1, 1, 2};
  const double a[] = {-3, -3, -2, -3, 1, 3};
  ASSERT_EQ(KXloadLPData(m, 3, 4, KX_MIN, 0.0, c, b, "GEL", 6, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {0, 1, 1}, cs[] = {0, 0, 1, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const int beg[] = {0, 2, 4, 6, 8}, er[] = {1, 2, 1, 2, 1, 2, 1, 2};
  std::vector<int> ec(8, KX_COL_RHS);
  ASSERT_EQ(KXaddDiscreteBlocks(m, 1, 4, kProb, beg, er, ec.data(), nullptr, &kRhs[0][0], KX_REPLACE), 0);
  const int c0[] = {1}, c1[] = {2};
  ASSERT_EQ(KXaddChanceConstraint(m, 'G', 1, c0, 0.06, 0), 0);
  ASSERT_EQ(KXaddChanceConstraint(m, 'G', 1, c1, 0.5, 0), 0);
}

TEST(StocChanceCut, WaitAndSeeBoundNeedsAScenarioKeepingEveryConstraint) {
  for (int method : {0, 3}) {  // the equivalent, and its stage-block decomposition
    SCOPED_TRACE(method);
    EnvModel em;
    load_disjoint_holds(em.model);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, method), 0);
    int status = 0;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
    EXPECT_NEAR(obj, -58.0 / 3, 1e-6);
    double x[4] = {-1, -1, -1, -1};
    ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, 0, x, nullptr), 0);
    // The probability with which each chance row holds at the point meets its level.
    double held[2] = {0.0, 0.0};
    for (int j = 0; j < 4; ++j) {
      if (std::fabs(-3 * x[0] - 3 * x[1] + x[2] - kRhs[j][0]) <= 1e-6) held[0] += kProb[j];
      if (-2 * x[0] + 3 * x[2] <= kRhs[j][1] + 1e-6) held[1] += kProb[j];
    }
    EXPECT_GE(held[0], 0.06);
    EXPECT_GE(held[1], 0.5);
  }
}

}  // namespace
