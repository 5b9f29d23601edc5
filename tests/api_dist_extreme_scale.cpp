// Densities and density derivatives of the location-scale families and of the Weibull and
// lognormal distributions where their closed forms under- or overflow in intermediate
// products (tiny or huge scales, points far in a tail): finite values, never NaN.
// Reference values from the closed forms evaluated with mpmath at 30 digits (the Cauchy
// functions with the family's pi, 3.141592653589).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::RelNear;

namespace {

struct ValueCase {
  std::string name;
  std::function<int(double *)> call;
  double want;  // compared relatively; 0 compared exactly
};

void RunValueCases(const std::vector<ValueCase> &cases) {
  for (const ValueCase &c : cases) {
    double r = kxdist::kUntouched;
    EXPECT_EQ(c.call(&r), 0) << c.name;
    if (!std::isfinite(r)) {
      ADD_FAILURE() << c.name << ": " << r;
      continue;
    }
    if (c.want == 0)
      EXPECT_EQ(r, 0) << c.name;
    else
      EXPECT_TRUE(RelNear(r, c.want, 1e-12)) << c.name;
  }
}

TEST(DistExtremeScale, CauchyDensityAtTinyAndHugeScales) {
  RunValueCases({
      // s^2 underflows: s / (u^2 + s^2) was s / 0
      {"x = m, s 1e-170", [](double *r) { return KXcalcPdfCauchy(0, 0, 1e-170, r); },
       3.18309886183871043e+169},
      {"z = 2, s 1e-170", [](double *r) { return KXcalcPdfCauchy(2e-170, 0, 1e-170, r); },
       6.36619772367742087e+168},
      // u^2 overflows: s / inf was 0
      {"z = 1, s 1e300", [](double *r) { return KXcalcPdfCauchy(1e300, 0, 1e300, r); },
       1.59154943091935522e-301},
      // lognormal: 2 sigma^2 underflows (d^2 / (2 sigma^2) was 0/0) or overflows (inf/inf)
      {"lognormal x = e^mu, sigma 1e-300",
       [](double *r) { return KXcalcPdfLogNormal(1, 0, 1e-300, r); }, 3.98942280401432678e+299},
      {"lognormal z = 1, sigma 1e300",
       [](double *r) { return KXcalcPdfLogNormal(1, -1e300, 1e300, r); },
       2.41970724519143350e-301},
      // Weibull: k / lambda overflows beside (x / lambda)^(k - 1) = 0 at x = 0
      {"Weibull x 0, lambda 1e-300, k 1e10",
       [](double *r) { return KXcalcPdfWeibull(0, 1e-300, 1e10, r); }, 0},
      // ordinary scale: the closed form as before
      {"z = 1, s 3", [](double *r) { return KXcalcPdfCauchy(5, 2, 3, r); },
       0.05305164769731184},
  });
}

TEST(DistExtremeScale, DerivativesStayFinite) {
  RunValueCases({
      // Cauchy: q^2 underflows (was -inf and 0/0 = NaN) or overflows (inf/inf = NaN)
      {"Cauchy z = 1, s 1e-100",
       [](double *r) { return KXcalcFirstPdfDerivativeCauchy(1e-100, 0, 1e-100, r); },
       -1.59154943091935522e+199},
      {"Cauchy x = m, s 1e-170",
       [](double *r) { return KXcalcFirstPdfDerivativeCauchy(0, 0, 1e-170, r); }, 0},
      // Gumbel: exp(-u) underflows far below the location (inf * 0 was NaN), and 1/s^2
      // overflows at tiny scales (inf * 0 at the mode)
      {"Gumbel z = -1000", [](double *r) { return KXcalcFirstPdfDerivativeGumbel(-1000, 0, 1, r); },
       0},
      {"Gumbel z = -710", [](double *r) { return KXcalcFirstPdfDerivativeGumbel(-710, 0, 1, r); },
       0},
      {"Gumbel mode, s 1e-170",
       [](double *r) { return KXcalcFirstPdfDerivativeGumbel(0, 0, 1e-170, r); }, 0},
      // Cauchy far from the location at a tiny scale: z = 1e100, whose (1 + z^2)^2
      // overflows, gives -2 s / (pi u^3)
      {"Cauchy z = 1e100, s 1e-200",
       [](double *r) { return KXcalcFirstPdfDerivativeCauchy(1e-100, 0, 1e-200, r); },
       -6.36619772367742087e+99},
      // Weibull: x^(k - 2) = inf times k - 1 - k u = 0 at x = 0 for shape 1 (the
      // exponential density's slope -1 / lambda^2), and x^(k - 2) / lambda^k as 0/0
      {"Weibull x 0, k 1", [](double *r) { return KXcalcFirstPdfDerivativeWeibull(0, 1, 1, r); },
       -1},
      {"Weibull x 0, lambda 2, k 1",
       [](double *r) { return KXcalcFirstPdfDerivativeWeibull(0, 2, 1, r); }, -0.25},
      {"Weibull x = lambda = 1e-150, k 50",
       [](double *r) { return KXcalcFirstPdfDerivativeWeibull(1e-150, 1e-150, 50, r); },
       -1.83939720585721167e+301},
      // Weibull: exp(-u) = 0 times k - 1 - k u = -inf
      {"Weibull x 1e300", [](double *r) { return KXcalcFirstPdfDerivativeWeibull(1e300, 1, 3, r); },
       0},
      // lognormal: exp(...) = 0 over x^2 = 0, and x^2 = 0 under a finite numerator
      {"lognormal x 1e-300",
       [](double *r) { return KXcalcFirstPdfDerivativeLogNormal(1e-300, 0, 1, r); }, 0},
      {"lognormal x 1e-160, sigma 20",
       [](double *r) { return KXcalcFirstPdfDerivativeLogNormal(1e-160, 0, 20, r); },
       -3.27037104703620223e+243},
      // lognormal at the derivative's zero with x^2 sigma^3 = 0: 0/0 before
      {"lognormal zero, sigma 1e-150",
       [](double *r) { return KXcalcFirstPdfDerivativeLogNormal(1, 1e-300, 1e-150, r); }, 0},
  });
  // Cauchy with s u above the double range: -2 s u and q^2 both overflow (inf / inf was
  // NaN); the derivative 1 / (2 pi s^2) at z = -1 is subnormal, positive and tiny.
  double r = kxdist::kUntouched;
  ASSERT_EQ(KXcalcFirstPdfDerivativeCauchy(-1e160, 0, 1e160, &r), 0);
  EXPECT_TRUE(std::isfinite(r));
  EXPECT_GT(r, 0);
  EXPECT_LT(r, 1e-318);
}

}  // namespace
