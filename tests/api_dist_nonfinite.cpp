// Arguments that are not numbers: a location (or the mean of ln X) that is NaN is an
// invalid parameter (2348) and a point that is NaN lies outside every support (2347);
// neither may come back as a NaN result with status 0.  Nothing is written.
#include <gtest/gtest.h>

#include <cmath>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::kUntouched;

namespace {

TEST(DistNonFinite, NanLocationIsAnInvalidParameter) {
  kxdist::RunErrCases({
      {"normal pdf", [](double *r) { return KXcalcPdfNormal(0.3, NAN, 1, r); }, 2348, kUntouched},
      {"normal cdf", [](double *r) { return KXcalcCdfNormal(0.3, NAN, 1, r); }, 2348, kUntouched},
      {"normal inv", [](double *r) { return KXcalcCdfInverseNormal(0.3, NAN, 1, r); }, 2348,
       kUntouched},
      {"lognormal pdf", [](double *r) { return KXcalcPdfLogNormal(0.3, NAN, 1, r); }, 2348,
       kUntouched},
      {"lognormal cdf", [](double *r) { return KXcalcCdfLogNormal(0.3, NAN, 1, r); }, 2348,
       kUntouched},
      {"lognormal inv", [](double *r) { return KXcalcCdfInverseLogNormal(0.3, NAN, 1, r); }, 2348,
       kUntouched},
      {"lognormal derivative",
       [](double *r) { return KXcalcFirstPdfDerivativeLogNormal(0.3, NAN, 1, r); }, 2348,
       kUntouched},
      {"laplace cdf", [](double *r) { return KXcalcCdfLaplace(0.3, NAN, 1, r); }, 2348, kUntouched},
      {"laplace derivative", [](double *r) { return KXcalcFirstPdfDerivativeLaplace(0.3, NAN, 1, r); },
       2348, kUntouched},
      {"logistic pdf", [](double *r) { return KXcalcPdfLogistic(0.3, NAN, 1, r); }, 2348, kUntouched},
      {"logistic inv", [](double *r) { return KXcalcCdfInverseLogistic(0.3, NAN, 1, r); }, 2348,
       kUntouched},
      {"logistic derivative",
       [](double *r) { return KXcalcFirstPdfDerivativeLogistic(0.3, NAN, 1, r); }, 2348, kUntouched},
      {"cauchy pdf", [](double *r) { return KXcalcPdfCauchy(0.3, NAN, 1, r); }, 2348, kUntouched},
      {"cauchy derivative", [](double *r) { return KXcalcFirstPdfDerivativeCauchy(0.3, NAN, 1, r); },
       2348, kUntouched},
      {"gumbel cdf", [](double *r) { return KXcalcCdfGumbel(0.3, NAN, 1, r); }, 2348, kUntouched},
      {"gumbel inv", [](double *r) { return KXcalcCdfInverseGumbel(0.3, NAN, 1, r); }, 2348,
       kUntouched},
      {"gumbel derivative", [](double *r) { return KXcalcFirstPdfDerivativeGumbel(0.3, NAN, 1, r); },
       2348, kUntouched},
      // The scale is checked before the location.
      {"normal negative sd first", [](double *r) { return KXcalcPdfNormal(0.3, NAN, -1, r); }, 2346,
       kUntouched},
      {"cauchy negative scale first", [](double *r) { return KXcalcCdfCauchy(0.3, NAN, -1, r); },
       2342, kUntouched},
  });
}

TEST(DistNonFinite, NanPointLiesOutsideEverySupport) {
  kxdist::RunErrCases({
      {"normal pdf", [](double *r) { return KXcalcPdfNormal(NAN, 0, 1, r); }, 2347, kUntouched},
      {"normal cdf", [](double *r) { return KXcalcCdfNormal(NAN, 0, 1, r); }, 2347, kUntouched},
      {"laplace pdf", [](double *r) { return KXcalcPdfLaplace(NAN, 0, 1, r); }, 2347, kUntouched},
      {"laplace derivative", [](double *r) { return KXcalcFirstPdfDerivativeLaplace(NAN, 0, 1, r); },
       2347, kUntouched},
      {"logistic cdf", [](double *r) { return KXcalcCdfLogistic(NAN, 0, 1, r); }, 2347, kUntouched},
      {"logistic derivative",
       [](double *r) { return KXcalcFirstPdfDerivativeLogistic(NAN, 0, 1, r); }, 2347, kUntouched},
      {"cauchy cdf", [](double *r) { return KXcalcCdfCauchy(NAN, 0, 1, r); }, 2347, kUntouched},
      {"cauchy derivative", [](double *r) { return KXcalcFirstPdfDerivativeCauchy(NAN, 0, 1, r); },
       2347, kUntouched},
      {"gumbel pdf", [](double *r) { return KXcalcPdfGumbel(NAN, 0, 1, r); }, 2347, kUntouched},
      {"gumbel derivative", [](double *r) { return KXcalcFirstPdfDerivativeGumbel(NAN, 0, 1, r); },
       2347, kUntouched},
      {"student t pdf", [](double *r) { return KXcalcPdfStudentsT(NAN, 3, r); }, 2347, kUntouched},
      {"pareto pdf", [](double *r) { return KXcalcPdfPareto(NAN, 1, 2, r); }, 2347, kUntouched},
      {"pareto cdf", [](double *r) { return KXcalcCdfPareto(NAN, 1, 2, r); }, 2347, kUntouched},
      {"weibull pdf", [](double *r) { return KXcalcPdfWeibull(NAN, 1, 2, r); }, 2347, kUntouched},
      {"weibull cdf", [](double *r) { return KXcalcCdfWeibull(NAN, 1, 2, r); }, 2347, kUntouched},
      {"weibull derivative", [](double *r) { return KXcalcFirstPdfDerivativeWeibull(NAN, 1, 2, r); },
       2347, kUntouched},
      // Parameters are checked before the point.
      {"weibull shape first", [](double *r) { return KXcalcPdfWeibull(NAN, 1, 0, r); }, 2343,
       kUntouched},
      {"normal location first", [](double *r) { return KXcalcPdfNormal(NAN, NAN, 1, r); }, 2348,
       kUntouched},
  });
}

// A location that is infinite puts every point infinitely far out: the lognormal
// density's derivative is 0 there (it was 0 times an infinite factor, NaN).
TEST(DistNonFinite, LognormalDerivativeForAnInfiniteMu) {
  for (double mu : {INFINITY, -INFINITY}) {
    double r = kUntouched;
    ASSERT_EQ(KXcalcFirstPdfDerivativeLogNormal(0.3, mu, 1, &r), 0) << mu;
    EXPECT_EQ(r, 0) << mu;
  }
}

}  // namespace
