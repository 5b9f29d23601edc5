// Quantiles of the closed-form families whose value leaves the double range or comes
// near its ends: an infinity is never reported as a plain success, a small scale beside
// a huge factor still gives the finite quantile, and the Weibull functions keep the
// digits of small levels.  Reference values from the closed forms evaluated with mpmath
// at 30 digits on the double arguments.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::RelNear;

namespace {

struct QuantileCase {
  std::string name;
  std::function<int(double *)> call;
  int code;
  double want;  // compared relatively, or exactly for +-DBL_MAX
};

void RunQuantileCases(const std::vector<QuantileCase> &cases) {
  for (const QuantileCase &c : cases) {
    double r = kxdist::kUntouched;
    EXPECT_EQ(c.call(&r), c.code) << c.name;
    if (!std::isfinite(r)) {
      ADD_FAILURE() << c.name << ": " << r;
      continue;
    }
    if (std::fabs(c.want) == DBL_MAX)
      EXPECT_EQ(r, c.want) << c.name;
    else
      EXPECT_TRUE(RelNear(r, c.want, 1e-12)) << c.name;
  }
}

TEST(DistQuantileRange, BeyondTheDoubleRangeIsCutToTheLargestDouble) {
  RunQuantileCases({
      // (1 - p)^(-1 / alpha) = e^1204
      {"Pareto shape 1e-3 at 0.7", [](double *r) { return KXcalcCdfInversePareto(0.7, 1, 1e-3, r); },
       2353, DBL_MAX},
      // 2^(1e12)
      {"Pareto shape 1e-12 at 0.5", [](double *r) { return KXcalcCdfInversePareto(0.5, 1, 1e-12, r); },
       2353, DBL_MAX},
      // e^(700 + 10 * 4.26)
      {"lognormal mu 700 sigma 10 at 0.99999",
       [](double *r) { return KXcalcCdfInverseLogNormal(0.99999, 700, 10, r); }, 2353, DBL_MAX},
      {"lognormal mu 700 sigma 10 at 1",
       [](double *r) { return KXcalcCdfInverseLogNormal(1, 700, 10, r); }, 2353, DBL_MAX},
      // 1.204^10000
      {"Weibull shape 1e-4 at 0.7", [](double *r) { return KXcalcCdfInverseWeibull(0.7, 1, 1e-4, r); },
       2353, DBL_MAX},
      // the location-scale families: loc + scale z below -DBL_MAX
      {"normal mean -1e308 sd 1.7e308 at 1e-5",
       [](double *r) { return KXcalcCdfInverseNormal(1e-5, -1e308, 1.7e308, r); }, 2353, -DBL_MAX},
      {"Cauchy loc -1e308 scale 1e300 at 1e-16",
       [](double *r) { return KXcalcCdfInverseCauchy(1e-16, -1e308, 1e300, r); }, 2353, -DBL_MAX},
      {"logistic mean -1e308 scale 1.7e308 at 0",
       [](double *r) { return KXcalcCdfInverseLogistic(0, -1e308, 1.7e308, r); }, 2353, -DBL_MAX},
      // the density of rate 1e-300 never reaches 1e-15: its limit is the unit rate's
      // (34.578..., the root search's point) times the scale 1e300
      {"exponential rate 1e-300 at 1",
       [](double *r) { return KXcalcCdfInverseExponential(1, 1e-300, r); }, 2353, 3.457814268296748e301},
      // finite quantiles keep their status
      {"Pareto shape 1e-3 at 0.5", [](double *r) { return KXcalcCdfInversePareto(0.5, 1, 1e-3, r); },
       0, 1.07150860718626734779945763876e301},
      {"lognormal mu 700 sigma 10 at 0.5",
       [](double *r) { return KXcalcCdfInverseLogNormal(0.5, 700, 10, r); }, 0,
       1.01423205473500450945532959523e304},
  });
}

TEST(DistQuantileRange, SmallScaleBesideAFactorBeyondTheDoubleRange) {
  RunQuantileCases({
      // 1e-300 * 2^1000: the factor alone overflows
      {"Pareto scale 1e-300 shape 1e-3 at 0.5",
       [](double *r) { return KXcalcCdfInversePareto(0.5, 1e-300, 1e-3, r); }, 0,
       10.7150860718626734779945763876},
      // 1e-300 * (-ln(1 - p))^(1 / k): 23.03^100 = 1e136 stays in range, 2.3^1000 = 1e362
      // at 0.9 with shape 1e-3 does not
      {"Weibull scale 1e-300 shape 1e-2 at 1 - 1e-10",
       [](double *r) { return KXcalcCdfInverseWeibull(1 - 1e-10, 1e-300, 1e-2, r); }, 0,
       1.66559233624977820764819057664e-164},
      {"Weibull scale 1e-300 shape 1e-3 at 0.9",
       [](double *r) { return KXcalcCdfInverseWeibull(0.9, 1e-300, 1e-3, r); }, 0,
       1.6431934665170214229215792606e62},
  });
}

TEST(DistWeibull, CdfAndQuantileKeepTheDigitsOfSmallLevels) {
  RunQuantileCases({
      // F = -expm1(-(x / lambda)^k); 1 - exp(-t) gave 0 for t = 1e-20
      {"CDF x 1e-20, scale 1, shape 1", [](double *r) { return KXcalcCdfWeibull(1e-20, 1, 1, r); }, 0,
       9.9999999999999994514827145421e-21},
      {"CDF x 1e-10, scale 1, shape 1", [](double *r) { return KXcalcCdfWeibull(1e-10, 1, 1, r); }, 0,
       9.99999999950000036433863978521e-11},
      {"CDF x 1e-6, scale 2, shape 3", [](double *r) { return KXcalcCdfWeibull(1e-6, 2, 3, r); }, 0,
       1.24999999999999983022729434707e-19},
      // lambda (-log1p(-p))^(1 / k); ln(1 - p) gave 0 for p = 1e-20
      {"quantile 1e-20, scale 1, shape 1",
       [](double *r) { return KXcalcCdfInverseWeibull(1e-20, 1, 1, r); }, 0,
       9.9999999999999994515827145421e-21},
      {"quantile 1e-10, scale 2, shape 0.5",
       [](double *r) { return KXcalcCdfInverseWeibull(1e-10, 2, 0.5, r); }, 0,
       2.00000000020000014574712261719e-20},
      {"quantile 1e-12, scale 1, shape 2",
       [](double *r) { return KXcalcCdfInverseWeibull(1e-12, 1, 2, r); }, 0,
       1.00000000000024998994332395004e-6},
  });
}

}  // namespace
