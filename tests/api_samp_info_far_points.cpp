// Statistics of samples whose points lie far out (beyond 1e154, up to the largest
// doubles): mean, standard deviation, skewness and excess kurtosis against the same
// formulas evaluated in long double, whose range holds the squares and fourth powers.
// Before, the squared deviations overflowed and the standard deviation came out inf,
// the skewness and kurtosis NaN or 0.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kavor.h"

namespace {

struct FarSample {
  const char *name;
  int code;
  std::vector<double> params;
};

const FarSample kFarSamples[] = {
    {"exponential rate 1e-300", KX_DIST_EXPONENTIAL, {1e-300}},
    {"uniform over [1e307, 1.7e308]", KX_DIST_UNIFORM, {1e307, 1.7e308}},
    {"normal sd 1e200", KX_DIST_NORMAL, {5e199, 1e200}},
    {"pareto shape 0.05", KX_DIST_PARETO, {1, 0.05}},
};

struct Moments {
  long double mean, sd, skew, kurt;
};

// The library's formulas: divisor n - 1 for the deviation, skewness S sqrt(n) / (n
// s^2)^(3/2), kurtosis Q / (n s^4) - 3.
Moments Reference(const std::vector<double> &x) {
  const long double n = x.size();
  long double m = 0;
  for (double v : x) m += v;
  m /= n;
  long double s2 = 0, s3 = 0, s4 = 0;
  for (double v : x) {
    const long double d = v - m;
    s2 += d * d;
    s3 += d * d * d;
    s4 += d * d * d * d;
  }
  const long double var = s2 / (n - 1);
  return {m, std::sqrt(var), s3 * std::sqrt(n) / std::pow(n * var, 1.5L), s4 / (n * var * var) - 3};
}

::testing::AssertionResult Near(double got, long double want, double tol) {
  if (std::isfinite(got) && std::fabs(got - want) <= tol * std::fabs(want))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got << ", want " << static_cast<double>(want);
}

TEST(SampInfoFarPoints, MomentsStayFinite) {
  for (const FarSample &c : kFarSamples) {
    int err = 0;
    KXsamp s = KXsampCreate(nullptr, c.code, &err);
    ASSERT_EQ(err, 0);
    for (size_t i = 0; i < c.params.size(); ++i) ASSERT_EQ(KXsampSetDistrParam(s, i, c.params[i]), 0);
    KXrg g = KXcreateRG(nullptr, KX_RG_MRG32K3A);
    KXsetRGSeed(g, 4711u);
    ASSERT_EQ(KXsampSetRG(s, g), 0);
    ASSERT_EQ(KXsampGenerate(s, KX_VARCONTROL_NONE, 1000), 0) << c.name;
    int n = 0;
    double *p = nullptr;
    ASSERT_EQ(KXsampGetPointsPtr(s, &n, &p), 0);
    const Moments want = Reference(std::vector<double>(p, p + n));
    double mean = 0, sd = 0, skew = 0, kurt = 0;
    ASSERT_EQ(KXsampGetInfo(s, KX_DINFO_SAMP_MEAN, &mean), 0);
    ASSERT_EQ(KXsampGetInfo(s, KX_DINFO_SAMP_STD, &sd), 0);
    ASSERT_EQ(KXsampGetInfo(s, KX_DINFO_SAMP_SKEWNESS, &skew), 0);
    ASSERT_EQ(KXsampGetInfo(s, KX_DINFO_SAMP_KURTOSIS, &kurt), 0);
    EXPECT_TRUE(Near(mean, want.mean, 1e-12)) << c.name;
    EXPECT_TRUE(Near(sd, want.sd, 1e-12)) << c.name;
    EXPECT_TRUE(Near(skew, want.skew, 1e-9)) << c.name;
    EXPECT_TRUE(Near(kurt, want.kurt, 1e-9)) << c.name;
    KXsampDelete(&s);
    KXdisposeRG(&g);
  }
}

}  // namespace
