// Beta density and CDF within 1e-15 of the ends of [0, 1]: shapes below 1, or a large
// other shape, put much of the mass there, so these points must be computed, not taken
// as the ends.  Closed forms: Beta(a, 1) has CDF x^a and density a x^(a - 1), Beta(1, b)
// has CDF 1 - (1 - x)^b and density b (1 - x)^(b - 1), the arcsine law Beta(1/2, 1/2)
// has CDF (2/pi) asin(sqrt x) and density 1 / (pi sqrt(x (1 - x))).  The log beta's own
// error (about 1e-11) bounds the agreement.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"

namespace {

struct EndCase {
  std::string name;
  double x, a, b;
  double want;
};

double Rel(double got, double want) { return std::fabs(got - want) / std::fabs(want); }

TEST(DistBetaEnds, CdfNearTheEndsMatchesClosedForms) {
  const double up = 0.999999999999999;  // 1 - up = 1e-15 up to rounding, exactly
  const std::vector<EndCase> cases = {
      {"Beta(0.05, 1) at 1e-15", 1e-15, 0.05, 1, std::pow(1e-15, 0.05)},
      {"Beta(0.05, 1) at 1e-300", 1e-300, 0.05, 1, std::pow(1e-300, 0.05)},
      {"Beta(0.5, 1) at 1e-20", 1e-20, 0.5, 1, 1e-10},
      {"uniform at 1e-16", 1e-16, 1, 1, 1e-16},
      {"arcsine at 1e-16", 1e-16, 0.5, 0.5, 2 / M_PI * std::asin(1e-8)},
      {"Beta(1, 1e9) at 1e-15", 1e-15, 1, 1e9, -std::expm1(1e9 * std::log1p(-1e-15))},
      {"Beta(1, 0.05) near 1", up, 1, 0.05, 1 - std::pow(1 - up, 0.05)},
      {"Beta(1, 0.3) near 1", up, 1, 0.3, 1 - std::pow(1 - up, 0.3)},
  };
  for (const EndCase &c : cases) {
    double r = -1;
    ASSERT_EQ(KXcalcCdfBeta(c.x, c.a, c.b, &r), 0) << c.name;
    EXPECT_LT(Rel(r, c.want), 1e-9) << c.name << ": " << r << " for " << c.want;
  }
}

TEST(DistBetaEnds, DensityNearTheEndsMatchesClosedForms) {
  const double up = 0.999999999999999;
  const std::vector<EndCase> cases = {
      {"uniform at 1e-16", 1e-16, 1, 1, 1},
      {"uniform near 1", up, 1, 1, 1},
      {"arcsine at 1e-16", 1e-16, 0.5, 0.5, 1 / (M_PI * std::sqrt(1e-16 * (1 - 1e-16)))},
      {"Beta(0.05, 1) at 1e-300", 1e-300, 0.05, 1, 0.05 * std::pow(1e-300, -0.95)},
      {"Beta(1, 0.05) near 1", up, 1, 0.05, 0.05 * std::pow(1 - up, -0.95)},
      {"Beta(2, 1) at 1e-16", 1e-16, 2, 1, 2e-16},
  };
  for (const EndCase &c : cases) {
    double r = -1;
    ASSERT_EQ(KXcalcPdfBeta(c.x, c.a, c.b, &r), 0) << c.name;
    EXPECT_LT(Rel(r, c.want), 1e-9) << c.name << ": " << r << " for " << c.want;
  }
}

// The CDF of Beta(0.05, 2) never falls along points from 1e-300 to 1e-10: it jumped
// from 0 at 1e-15 to 0.19 at 2e-15.
TEST(DistBetaEnds, CdfRisesThroughTheOldEndBand) {
  double prev = 0;
  for (double x = 1e-300; x < 1e-10; x *= 7.3) {
    double r = -1;
    ASSERT_EQ(KXcalcCdfBeta(x, 0.05, 2, &r), 0) << x;
    EXPECT_GE(r, prev) << x;
    EXPECT_GT(r, 0) << x;
    prev = r;
  }
}

// Rank targets are induced on the normal scores of the points' CDF values: a sample
// with many points below 1e-15 gave them all the same score and the induced rank
// correlation fell short of its target (Spearman 0.55, Kendall 0.48 for 0.7).
TEST(DistBetaEnds, RankTargetsReachedForASampleCrowdedAtZero) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXrg rg = KXcreateRG(env, KX_RG_MRG32K3A);
  KXsetRGSeed(rg, 77);
  KXsamp s[2];
  s[0] = KXsampCreate(env, KX_DIST_BETA, &err);
  KXsampSetDistrParam(s[0], 0, 0.05);
  KXsampSetDistrParam(s[0], 1, 2);
  s[1] = KXsampCreate(env, KX_DIST_NORMAL, &err);
  KXsampSetDistrParam(s[1], 0, 0);
  KXsampSetDistrParam(s[1], 1, 1);
  for (KXsamp p : s) {
    ASSERT_EQ(KXsampSetRG(p, rg), 0);
    ASSERT_EQ(KXsampGenerate(p, KX_VARCONTROL_LATIN_HYPERCUBE, 1000), 0);
  }
  const int rows[] = {0, 1, 1}, cols[] = {0, 0, 1};
  const double target[] = {1, 0.7, 1};
  for (int type : {KX_CORR_SPEARMAN, KX_CORR_KENDALL}) {
    ASSERT_EQ(KXsampInduceCorrelation(s, 2, type, 3, rows, cols, target), 0) << type;
    int nz = 0, r[3], c[3];
    double v[3];
    ASSERT_EQ(KXsampGetCorrelationMatrix(s, 2, 1, type, &nz, r, c, v), 0) << type;
    ASSERT_EQ(nz, 3) << type;
    for (int e = 0; e < nz; ++e) {
      if (r[e] != c[e]) {
        EXPECT_NEAR(v[e], 0.7, 0.03) << type;
      }
    }
  }
  for (KXsamp &p : s) KXsampDelete(&p);
  KXdisposeRG(&rg);
  KXdeleteEnv(&env);
}

}  // namespace
