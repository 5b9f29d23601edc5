// Sampled event trees: a newsvendor with normal demand solved over 1000 samples, the
// seed that repeats them, the refusals of KXloadSampleSizes, a target correlation
// induced between two parameters, and a failed run that keeps nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "stoc_bug_support.h"
#include "stoc_newsvendor_support.h"

namespace {

// The newsvendor core with d normal (100, 20): x is the one-third quantile of d.
void load_newsvendor(KXmodel m) {
  load_newsvendor_core(m);
  if (::testing::Test::HasFatalFailure()) return;
  const double p[] = {100, 20};
  ASSERT_EQ(KXaddParamDistIndep(m, 2, KX_COL_RHS, -1, KX_DIST_NORMAL, 2, p, KX_REPLACE), 0);
}

double first_stage_x(KXmodel m) {
  int status = -1;
  EXPECT_EQ(KXsolveSP(m, &status), 0);
  double x[2] = {-1, -1}, obj = 0;
  EXPECT_EQ(KXgetScenarioPrimalSolution(m, 0, x, &obj), 0);
  return x[0];
}

TEST(StocSampling, NewsvendorTakesTheDemandQuantile) {
  EnvModel a, b;
  for (KXmodel m : {a.model, b.model}) {
    load_newsvendor(m);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_RG_SEED, 4321), 0);
    const int sizes[] = {1, 1000};
    ASSERT_EQ(KXloadSampleSizes(m, sizes), 0);
  }
  int scen = 0;
  ASSERT_EQ(KXgetStocInfo(a.model, 2220, -1, &scen), 0);
  EXPECT_EQ(scen, 1000);
  double p = 0;
  ASSERT_EQ(KXgetProbabilityByScenario(a.model, 999, &p), 0);
  EXPECT_NEAR(p, 1e-3, 1e-12);
  const double xa = first_stage_x(a.model), xb = first_stage_x(b.model);
  EXPECT_NEAR(xa, 100.0 + 20.0 * -0.4307272992954576, 0.1);
  EXPECT_EQ(xa, xb);  // the same seed draws the same tree
  // The first-stage value is the sampled one-third quantile: 1/3 of the scenarios'
  // demands lie below it.
  int below = 0;
  for (int j = 0; j < 1000; ++j) {
    double v[3] = {0, 0, 0}, pj = 0;
    ASSERT_EQ(KXgetStocParOutcomes(a.model, j, v, &pj), 0);
    below += v[0] < xa - 1e-9 ? 1 : 0;
  }
  EXPECT_NEAR(below, 333, 1);
}

TEST(StocSampling, RefusedSizes) {
  EnvModel a, b, c;
  load_newsvendor(a.model);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const int zero[] = {1, 0}, none[] = {1, -1};
  EXPECT_EQ(KXloadSampleSizes(a.model, zero), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXloadSampleSizes(a.model, none), KXERR_INVALID_SAMPLE_SIZE);
  EXPECT_EQ(KXloadSampleSizes(a.model, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  stocbug::load_program(b.model);
  const int sizes[] = {1, 10};
  EXPECT_EQ(KXloadSampleSizes(b.model, sizes), KXERR_SAMPLING_NOT_SUPPORTED_EXPLICIT_SCENARIOS);
  EXPECT_EQ(KXloadSampleSizes(c.model, sizes), KXERR_STOCHASTIC_DATA_NOT_LOADED);
  // Sampling twice: the events already hold their points.
  ASSERT_EQ(KXloadSampleSizes(a.model, sizes), 0);
  EXPECT_EQ(KXloadSampleSizes(a.model, sizes), KXERR_SAMPLE_POINTS_ALREADY_GENERATED);
}

// Two normal right-hand sides of stage-1 rows at local positions 1 and 3, with a
// Spearman target of 0.8 between them.
void load_correlated(KXmodel m) {
  // min x + sum y_k  s.t.  x >= 1 (stage 0),  y_k + x >= b_k (stage 1, k = 0..3).
  const double c[] = {1, 1, 1, 1, 1}, b[] = {1, 0, 10, 0, 10}, lb[5] = {0}, ub[] = {1e30, 1e30, 1e30, 1e30, 1e30};
  const int starts[] = {0, 5, 6, 7, 8, 9}, rows[] = {0, 1, 2, 3, 4, 1, 2, 3, 4};
  const double vals[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 5, 5, KX_MIN, 0.0, c, b, "GGGGG", 9, starts, nullptr, vals, rows, lb, ub), 0);
  const int rs[] = {0, 1, 1, 1, 1}, cs[] = {0, 1, 1, 1, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {10, 2};
  ASSERT_EQ(KXaddParamDistIndep(m, 2, KX_COL_RHS, -1, KX_DIST_NORMAL, 2, p, KX_REPLACE), 0);
  ASSERT_EQ(KXaddParamDistIndep(m, 4, KX_COL_RHS, -1, KX_DIST_NORMAL, 2, p, KX_REPLACE), 0);
}

TEST(StocSampling, TargetCorrelationIsInduced) {
  EnvModel em;
  KXmodel m = em.model;
  load_correlated(m);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const int i1[] = {0}, i2[] = {1}, bad[] = {2};
  const double v[] = {0.8};
  // Refusals keep the matrix loaded before (none yet, then the good one).
  EXPECT_EQ(KXloadCorrelationMatrix(m, 2, KX_CORR_SPEARMAN, 1, i1, bad, v), KXERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXgetCorrelationMatrix(m, 0, -1, nullptr, nullptr, nullptr, nullptr), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXloadCorrelationMatrix(m, 3, KX_CORR_SPEARMAN, 1, i1, i2, v), KXERR_PARAMETER_OUT_OF_RANGE);
  ASSERT_EQ(KXloadCorrelationMatrix(m, 2, KX_CORR_SPEARMAN, 1, i1, i2, v), 0);
  const double twice[] = {1.0, 1.0}, big[] = {1.5};
  const int d0[] = {0, 0}, d1[] = {1};
  EXPECT_EQ(KXloadCorrelationMatrix(m, 2, KX_CORR_SPEARMAN, 2, d0, d0, twice), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXloadCorrelationMatrix(m, 2, KX_CORR_SPEARMAN, 1, d1, d1, big), KXERR_PARAMETER_OUT_OF_RANGE);
  for (double none : {std::nan(""), HUGE_VAL}) {
    const double w[] = {none};
    EXPECT_EQ(KXloadCorrelationMatrix(m, 2, KX_CORR_SPEARMAN, 1, i1, i2, w), KXERR_PARAMETER_OUT_OF_RANGE);
    EXPECT_EQ(KXloadCorrelationMatrix(m, 2, KX_CORR_SPEARMAN, 1, d1, d1, w), KXERR_PARAMETER_OUT_OF_RANGE);
  }
  // The stored target, its added diagonal included.
  int nnz = 0, r[4] = {-1, -1, -1, -1}, c[4] = {-1, -1, -1, -1};
  double t[4] = {0, 0, 0, 0};
  ASSERT_EQ(KXgetCorrelationMatrix(m, 0, -1, &nnz, r, c, t), 0);
  ASSERT_EQ(nnz, 3);
  EXPECT_EQ((std::vector<int>{r[0], c[0], r[1], c[1], r[2], c[2]}), (std::vector<int>{0, 1, 0, 0, 1, 1}));
  EXPECT_EQ((std::vector<double>{t[0], t[1], t[2]}), (std::vector<double>{0.8, 1.0, 1.0}));
  EXPECT_EQ(KXgetStocParSample(m, 0, -1, -1, nullptr), nullptr);
  const int sizes[] = {1, 1000};
  ASSERT_EQ(KXloadSampleSizes(m, sizes), 0);
  int e = -1;
  EXPECT_NE(KXgetStocParSample(m, 1, -1, -1, &e), nullptr);
  EXPECT_EQ(e, 0);
  EXPECT_NE(KXgetStocParSample(m, -1, 4, KX_COL_RHS, &e), nullptr);  // by its element
  EXPECT_EQ(e, 0);
  ASSERT_EQ(KXgetCorrelationMatrix(m, 1, KX_CORR_SPEARMAN, &nnz, r, c, t), 0);
  double rho = 0;
  for (int k = 0; k < nnz; ++k)
    if (r[k] != c[k]) rho = t[k];
  EXPECT_NEAR(rho, 0.8, 0.02);
  double colMax = -1, sqrtSum = -1, maxDiff = -1;
  ASSERT_EQ(KXsampGetCorrDiff(m, nullptr, 0, KX_DINFO_CORRDIFF_TARGET_INDUCED, &colMax, &sqrtSum, &maxDiff), 0);
  EXPECT_GE(maxDiff, 0.0);
  EXPECT_LT(maxDiff, 0.05);
  EXPECT_EQ(KXloadCorrelationMatrix(m, 2, KX_CORR_SPEARMAN, 1, i1, i2, v), KXERR_SAMPLE_POINTS_ALREADY_GENERATED);
}

// A run that fails after the copy was begun keeps neither the copy nor the points, so
// the next run starts over.
TEST(StocSampling, FailedRunKeepsNothing) {
  EnvModel em;
  KXmodel m = em.model;
  load_correlated(m);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  KXenv env = nullptr;
  ASSERT_EQ(KXgetModelEnv(m, &env), 0);
  KXrg unseeded = KXcreateRG(env, KX_RG_MT19937);
  ASSERT_NE(unseeded, nullptr);
  ASSERT_EQ(KXsetStocParRG(m, 1, -1, -1, unseeded), 0);
  EXPECT_EQ(KXsetStocParRG(m, 1, -1, -1, unseeded), KXERR_RANDOM_GENERATOR_ALREADY_SET);
  const int sizes[] = {1, 50};
  EXPECT_NE(KXloadSampleSizes(m, sizes), 0);
  int scen = -1;
  EXPECT_EQ(KXgetStocParSample(m, 0, -1, -1, nullptr), nullptr);
  ASSERT_EQ(KXsetStocParRG(m, 1, -1, -1, nullptr), 0);
  ASSERT_EQ(KXloadSampleSizes(m, sizes), 0);
  ASSERT_EQ(KXgetStocInfo(m, 2220, -1, &scen), 0);
  EXPECT_EQ(scen, 50);
  KXdisposeRG(&unseeded);
}

}  // namespace
