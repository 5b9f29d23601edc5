// Sampled parametric events under every modification rule: each scenario's value is the
// rule applied to the core value and the drawn point, and the sampled program solves
// with the modified values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "stoc_newsvendor_support.h"

namespace {

double apply(int rule, double v, double x) {
  switch (rule) {
    case KX_ADD: return v + x;
    case KX_SUB: return v - x;
    case KX_MULTIPLY: return v * x;
    default: return x;
  }
}

struct RuleCase {
  int row, col;     // the element
  double core;      // its core value
  int dist;         // distribution and its two parameters
  double p1, p2;
  int rule;
};

TEST(StocSampleRules, ScenarioValueIsTheRuleAppliedToThePoint) {
  // Demand (right-hand side of row 2, core 100) and the stage-1 cost (core -1.5).
  const RuleCase cases[] = {
      {2, KX_COL_RHS, 100, KX_DIST_NORMAL, 100, 20, KX_REPLACE},
      {2, KX_COL_RHS, 100, KX_DIST_NORMAL, 0, 20, KX_ADD},
      {2, KX_COL_RHS, 100, KX_DIST_UNIFORM, -30, 30, KX_SUB},
      {2, KX_COL_RHS, 100, KX_DIST_NORMAL, 1, 0.2, KX_MULTIPLY},
      {KX_ROW_OBJECTIVE, 1, -1.5, KX_DIST_UNIFORM, 0.2, 0.6, KX_ADD},
      {KX_ROW_OBJECTIVE, 1, -1.5, KX_DIST_UNIFORM, 0.8, 1.2, KX_MULTIPLY},
  };
  const int n = 60;
  for (const RuleCase &k : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << k.row << " rule " << k.rule);
    EnvModel em;
    KXmodel m = em.model;
    load_newsvendor_core(m);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const double p[] = {k.p1, k.p2};
    ASSERT_EQ(KXaddParamDistIndep(m, k.row, k.col, -1, k.dist, 2, p, k.rule), 0);
    ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_RG_SEED, 777), 0);
    const int sizes[] = {1, n};
    ASSERT_EQ(KXloadSampleSizes(m, sizes), 0);
    int err = -1;
    KXsamp smp = KXgetStocParSample(m, -1, k.row, k.col, &err);
    ASSERT_EQ(err, 0);
    ASSERT_NE(smp, nullptr);
    std::vector<double> pts(n);
    int count = n;
    ASSERT_EQ(KXsampGetPoints(smp, &count, pts.data()), 0);
    ASSERT_EQ(count, n);

    int status = -1;
    ASSERT_EQ(KXsolveSP(m, &status), 0);
    ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL);

    // The scenarios' values are exactly the modified points.
    std::vector<double> want(n), got(n);
    for (int j = 0; j < n; ++j) want[j] = apply(k.rule, k.core, pts[j]);
    double expect = 0;
    std::vector<double> x(2, 0.0);
    ASSERT_EQ(KXgetScenarioPrimalSolution(m, 0, x.data(), nullptr), 0);
    for (int j = 0; j < n; ++j) {
      double v[1] = {0}, pj = 0;
      ASSERT_EQ(KXgetStocParOutcomes(m, j, v, &pj), 0);
      got[j] = v[0];
      // The expected objective at the first-stage x: y = min(x, d) when the stage-1
      // cost is negative.
      const double d = k.row == 2 ? v[0] : 100.0, q = k.row == 2 ? -1.5 : v[0];
      expect += pj * (x[0] + q * std::min(x[0], d));
    }
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    for (int j = 0; j < n; ++j) EXPECT_NEAR(got[j], want[j], 1e-9 * (1 + std::fabs(want[j]))) << j;
    double obj = 0;
    ASSERT_EQ(KXgetStocInfo(m, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
    EXPECT_NEAR(obj, expect, 1e-6 * (1 + std::fabs(expect)));
    // For a demand event x is a sampled quantile of d: the share of demands below x
    // is 1/3 (cost 1 against a shortfall price 1.5).
    if (k.row == 2) {
      int below = 0;
      for (double d : got) below += d < x[0] - 1e-9 ? 1 : 0;
      EXPECT_NEAR(below, n / 3, 1);
    }
  }
}

}  // namespace
