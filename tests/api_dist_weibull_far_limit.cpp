// Weibull tail limit above the search box [0, 9999999]: a large scale or a small shape
// puts the point where the density falls to 1e-15 far above it.  The limit must still
// be found (the closed-form density there is 1e-15), and the density, CDF and quantile
// that consult it must answer instead of failing with 2349.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kavor.h"

namespace {

struct Law {
  double scale, shape;
};

double Density(double x, const Law &w) {
  const double t = x / w.scale;
  return w.shape / w.scale * std::pow(t, w.shape - 1) * std::exp(-std::pow(t, w.shape));
}

double Quantile(double p, const Law &w) { return w.scale * std::pow(-std::log1p(-p), 1 / w.shape); }

const std::vector<Law> kLaws = {{1e8, 2}, {1e4, 0.3}, {1, 0.1}, {5e6, 1}};

TEST(DistWeibullFarLimit, LimitIsThePointOfLimitDensity) {
  for (const Law &w : kLaws) {
    double lim = -1;
    ASSERT_EQ(KXcalcLimitingXWeibull(w.scale, w.shape, &lim), 0) << w.scale << " " << w.shape;
    EXPECT_GT(lim, 9999999.0) << w.scale << " " << w.shape;
    EXPECT_NEAR(Density(lim, w) / 1e-15, 1, 1e-6) << w.scale << " " << w.shape << " at " << lim;
    double q = -1;
    ASSERT_EQ(KXcalcCdfInverseWeibull(1, w.scale, w.shape, &q), 2353);
    EXPECT_EQ(q, lim);
  }
}

TEST(DistWeibullFarLimit, DensityAndCdfAnswerAroundTheLimit) {
  for (const Law &w : kLaws) {
    double lim = -1;
    ASSERT_EQ(KXcalcLimitingXWeibull(w.scale, w.shape, &lim), 0);
    // Above the CDF band (0.99) but below the limit: the closed form, status 0.
    const double x = Quantile(0.999, w);
    ASSERT_LT(x, lim);
    double r = -1;
    ASSERT_EQ(KXcalcCdfWeibull(x, w.scale, w.shape, &r), 0) << w.scale << " " << w.shape;
    EXPECT_NEAR(r, 0.999, 1e-12);
    // A density below 1e-13 short of the limit is itself; beyond the limit it is cut.
    const double y = 0.97 * lim;
    ASSERT_LT(Density(y, w), 1e-13);
    ASSERT_EQ(KXcalcPdfWeibull(y, w.scale, w.shape, &r), 0) << w.scale << " " << w.shape;
    EXPECT_NEAR(r / Density(y, w), 1, 1e-9);
    ASSERT_EQ(KXcalcPdfWeibull(2 * lim, w.scale, w.shape, &r), 2353);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(KXcalcCdfWeibull(2 * lim, w.scale, w.shape, &r), 2353);
    EXPECT_EQ(r, 1);
  }
}

// Rank targets are induced on the normal scores of the points' CDF values, and every
// point above the 0.99 band consults the limit: the induction failed with 2349.
TEST(DistWeibullFarLimit, RankTargetInductionOfAFarTailedSample) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXrg rg = KXcreateRG(env, KX_RG_MRG32K3A);
  KXsetRGSeed(rg, 3);
  KXsamp s[2];
  s[0] = KXsampCreate(env, KX_DIST_WEIBULL, &err);
  KXsampSetDistrParam(s[0], 0, 1e4);
  KXsampSetDistrParam(s[0], 1, 0.3);
  s[1] = KXsampCreate(env, KX_DIST_NORMAL, &err);
  KXsampSetDistrParam(s[1], 0, 0);
  KXsampSetDistrParam(s[1], 1, 1);
  for (KXsamp p : s) {
    ASSERT_EQ(KXsampSetRG(p, rg), 0);
    ASSERT_EQ(KXsampGenerate(p, KX_VARCONTROL_LATIN_HYPERCUBE, 500), 0);
  }
  const int rows[] = {0, 1, 1}, cols[] = {0, 0, 1};
  const double target[] = {1, 0.6, 1};
  ASSERT_EQ(KXsampInduceCorrelation(s, 2, KX_CORR_SPEARMAN, 3, rows, cols, target), 0);
  int nz = 0, r[3], c[3];
  double v[3];
  ASSERT_EQ(KXsampGetCorrelationMatrix(s, 2, 1, KX_CORR_SPEARMAN, &nz, r, c, v), 0);
  ASSERT_EQ(nz, 3);
  EXPECT_NEAR(v[1], 0.6, 0.04);
  for (KXsamp &p : s) KXsampDelete(&p);
  KXdisposeRG(&rg);
  KXdeleteEnv(&env);
}

}  // namespace
