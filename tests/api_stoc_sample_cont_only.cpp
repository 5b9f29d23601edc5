// Sampling only the stages with continuously distributed events: a stage of discrete
// events without a sample size keeps its exact distribution in the sampled tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// min x0 + y1 + y2  s.t.  x0 <= 10 (stage 0),  y1 - x0 >= d1 (stage 1),  y2 - y1 >= d2
// (stage 2);  d1 = 1 + {2 (0.3), 5 (0.7)} (rule ADD on the core 1), d2 normal (4, 1).
void load_three_stages(KXmodel m) {
  const double c[] = {1, 1, 1}, b[] = {10, 1, 2}, lb[] = {0, 0, 0}, ub[] = {1e30, 1e30, 1e30};
  const int starts[] = {0, 2, 4, 5}, rows[] = {0, 1, 1, 2, 2};
  const double vals[] = {1, -1, 1, -1, 1};
  ASSERT_EQ(KXloadLPData(m, 3, 3, KX_MIN, 0.0, c, b, "LGG", 5, starts, nullptr, vals, rows, lb, ub), 0);
  const int rs[] = {0, 1, 2}, cs[] = {0, 1, 2};
  ASSERT_EQ(KXloadStageData(m, 3, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double probs[] = {0.3, 0.7}, outcomes[] = {2, 5};
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 2, probs, outcomes, KX_ADD), 0);
  const double p[] = {4, 1};
  ASSERT_EQ(KXaddParamDistIndep(m, 2, KX_COL_RHS, -1, KX_DIST_NORMAL, 2, p, KX_REPLACE), 0);
}

TEST(StocSampleContOnly, DiscreteStageWithoutSizeStaysExact) {
  EnvModel em;
  KXmodel m = em.model;
  load_three_stages(m);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_SAMP_CONT_ONLY, 1), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_RG_SEED, 99), 0);
  const int sizes[] = {1, -1, 3};
  ASSERT_EQ(KXloadSampleSizes(m, sizes), 0);
  int got[3] = {0, 0, 0};
  ASSERT_EQ(KXgetSampleSizes(m, got), 0);
  EXPECT_EQ(got[1], -1);
  EXPECT_EQ(got[2], 3);
  int err = -1;
  KXsamp smp = KXgetStocParSample(m, -1, 2, KX_COL_RHS, &err);
  ASSERT_EQ(err, 0);
  ASSERT_NE(smp, nullptr);
  std::vector<double> pts(3);
  int count = 3;
  ASSERT_EQ(KXsampGetPoints(smp, &count, pts.data()), 0);
  ASSERT_EQ(count, 3);

  int status = -1;
  ASSERT_EQ(KXsolveSP(m, &status), 0);
  ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL);
  int nscen = 0;
  ASSERT_EQ(KXgetStocInfo(m, 2220, -1, &nscen), 0);
  ASSERT_EQ(nscen, 6);  // both outcomes of d1 times the three points of d2
  double psum = 0, expect = 0, p3 = 0, p6 = 0;
  std::set<double> seen2;
  for (int j = 0; j < nscen; ++j) {
    double v[2] = {0, 0}, pj = 0;
    ASSERT_EQ(KXgetStocParOutcomes(m, j, v, &pj), 0);
    psum += pj;
    EXPECT_TRUE(v[0] == 3.0 || v[0] == 6.0) << v[0];
    (v[0] == 3.0 ? p3 : p6) += pj;
    EXPECT_NEAR(pj, (v[0] == 3.0 ? 0.3 : 0.7) / 3, 1e-12);
    EXPECT_NE(std::find(pts.begin(), pts.end(), v[1]), pts.end()) << v[1];
    seen2.insert(v[1]);
    // x0 = 0, y1 = d1, y2 = d1 + d2 (the points of N(4, 1) are positive here).
    ASSERT_GT(v[1], 0.0);
    expect += pj * (2 * v[0] + v[1]);
  }
  EXPECT_NEAR(psum, 1.0, 1e-12);
  EXPECT_NEAR(p3, 0.3, 1e-12);
  EXPECT_NEAR(p6, 0.7, 1e-12);
  EXPECT_EQ(seen2.size(), 3u);
  double obj = 0;
  ASSERT_EQ(KXgetStocInfo(m, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
  EXPECT_NEAR(obj, expect, 1e-6 * (1 + std::fabs(expect)));
}

}  // namespace
