// The quantile that sampling takes for a geometric sample whose values run past the
// int range (p down to 1e-12): levels whose quantile is a whole number below 2^31 give
// it (the smallest x whose CDF reaches u), levels beyond give 2353, and a
// generation that meets such a level ends with 2353.  Before, every such level gave
// 2147483647 with status 0, and the sample was a point mass there.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "kavor.h"

namespace {

struct Level {
  double p, u;
  bool inside;  // the quantile ceil(ln(1 - u) / ln(1 - p)) - 1 is below 2^31 - 1
};

const Level kLevels[] = {
    {1e-10, 0.1, true},   // 1.05e9
    {1e-10, 0.19, true},  // 2.107e9
    {1e-10, 0.2, false},  // 2.23e9
    {1e-10, 0.5, false},  // 6.9e9
    {1e-12, 0.001, true}, // 1.0005e9
    {1e-12, 0.9, false},
    {3e-10, 0.45, true},  // 1.99e9
};

TEST(SampGeometricFarQuantile, InsideTheIntRangeOrTruncated) {
  for (const Level &c : kLevels) {
    int err = 0;
    KXsamp s = KXsampCreate(nullptr, KX_DIST_GEOMETRIC, &err);
    ASSERT_EQ(KXsampSetDistrParam(s, 0, c.p), 0);
    double x = -1;
    const int rc = KXsampEvalDistr(s, KX_FUNC_CDFINV, c.u, &x);
    if (c.inside) {
      ASSERT_EQ(rc, 0) << c.p << " " << c.u;
      // The smallest x with F(x) >= u, F the sample's own CDF.
      double at = 0, below = 0;
      ASSERT_EQ(KXsampEvalDistr(s, KX_FUNC_CDF, x, &at), 0);
      ASSERT_EQ(KXsampEvalDistr(s, KX_FUNC_CDF, x - 1, &below), 0);
      EXPECT_GE(at, c.u) << c.p << " " << c.u;
      EXPECT_LT(below, c.u) << c.p << " " << c.u;
      EXPECT_NEAR(x, std::ceil(std::log1p(-c.u) / std::log1p(-c.p)) - 1, 1e-5 * x);
      EXPECT_LT(x, static_cast<double>(INT_MAX));
    } else {
      EXPECT_EQ(rc, 2353) << c.p << " " << c.u;
    }
    KXsampDelete(&s);
  }
}

TEST(SampGeometricFarQuantile, GenerationEndsAtATruncatedPoint) {
  int err = 0;
  KXsamp s = KXsampCreate(nullptr, KX_DIST_GEOMETRIC, &err);
  ASSERT_EQ(KXsampSetDistrParam(s, 0, 1e-10), 0);
  KXrg g = KXcreateRG(nullptr, KX_RG_MRG32K3A);
  KXsetRGSeed(g, 31u);
  ASSERT_EQ(KXsampSetRG(s, g), 0);
  EXPECT_EQ(KXsampGenerate(s, KX_VARCONTROL_LATIN_HYPERCUBE, 100), 2353);
  // A p whose values stay inside the range still samples.
  ASSERT_EQ(KXsampSetDistrParam(s, 0, 1e-6), 0);
  ASSERT_EQ(KXsampGenerate(s, KX_VARCONTROL_LATIN_HYPERCUBE, 100), 0);
  KXsampDelete(&s);
  KXdisposeRG(&g);
}

}  // namespace
