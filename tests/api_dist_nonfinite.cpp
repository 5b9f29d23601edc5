// Arguments that are not numbers: a location (or the mean of ln X) that is NaN is an
// invalid parameter (2348) and a point that is NaN lies outside every support (2347);
// neither may come back as a NaN result with status 0.  Infinite shapes, degrees of
// freedom and ends of a support are refused with the code of their parameter.  Nothing
// is written.
#include <gtest/gtest.h>

#include <cmath>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::kUntouched;

namespace {

// NaN compares false with everything, so a check for a bad range does not notice it, and it would
// travel through the formula into the result. The location is the parameter most easily missed,
// because all finite values are allowed and there is no range to test.
TEST(DistNonFinite, NanLocationIsAnInvalidParameter) {
  // The value 0.3 is valid both as a point and as a probability, so in all rows but the last two
  // NaN is the only thing wrong. The last two add a negative scale and expect its code instead,
  // 2346 for the normal and 2342 for the Cauchy distribution, which pins the order of the checks.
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

// A NaN point gets the code of a point outside the support even where the support is the whole
// real line, as for the normal or Cauchy distribution. Unlike a discrete k below its support,
// which writes 0, it leaves the output untouched.
TEST(DistNonFinite, NanPointLiesOutsideEverySupport) {
  // The last two rows combine a NaN point with a bad parameter: a Weibull shape of 0 must give
  // 2343 and a NaN normal location 2348. If the point were looked at first, both would return
  // 2347.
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
  // Infinity is accepted as a location with status 0, while NaN is refused. With either sign ln
  // 0.3 - mu is infinite, so the exponential factor is 0 while the factor from the derivative is
  // infinite, and their product has to be avoided.
  for (double mu : {INFINITY, -INFINITY}) {
    double r = kUntouched;
    ASSERT_EQ(KXcalcFirstPdfDerivativeLogNormal(0.3, mu, 1, &r), 0) << mu;
    // NaN is not equal to 0, so this comparison also fails if the product is formed after all.
    EXPECT_EQ(r, 0) << mu;
  }
}

// An infinite shape or degree of freedom passes a plain test for being positive, but the formulas
// would then run into forms such as infinity minus infinity. Finiteness therefore has to be tested
// separately from the sign.
TEST(DistNonFinite, InfiniteShapesAndEndsAreRefused) {
  // The code depends on the role of the argument: 2343 for a shape, 2348 for degrees of freedom,
  // an end of the support or the negative binomial r, and 2342 for the exponential parameter. The
  // same infinite a gives 2343 from the beta functions but 2348 from the incomplete beta function
  // beneath them. The Pareto density uses the point 1.3 to stay above its lower end 1. In the
  // triangular quantile the upper end and the mode are both infinite, so their order is valid and
  // only a finiteness check can refuse them.
  kxdist::RunErrCases({
      {"beta pdf a", [](double *r) { return KXcalcPdfBeta(0.3, INFINITY, 3, r); }, 2343, kUntouched},
      {"beta cdf b", [](double *r) { return KXcalcCdfBeta(0.3, 2, INFINITY, r); }, 2343, kUntouched},
      {"beta inv a", [](double *r) { return KXcalcCdfInverseBeta(0.3, INFINITY, 3, r); }, 2343,
       kUntouched},
      {"incomplete beta a",
       [](double *r) { return KXI_calcRegIncompleteBetaFunction(0.3, INFINITY, 3, r); }, 2348,
       kUntouched},
      {"incomplete beta b",
       [](double *r) { return KXI_calcRegIncompleteBetaFunction(0.3, 2, INFINITY, r); }, 2348,
       kUntouched},
      {"F pdf d1", [](double *r) { return KXcalcPdfFDist(0.3, INFINITY, 5, r); }, 2348, kUntouched},
      {"F pdf d2", [](double *r) { return KXcalcPdfFDist(0.3, 4, INFINITY, r); }, 2348, kUntouched},
      {"F limit d1", [](double *r) { return KXcalcLimitingXFDist(INFINITY, 5, 1, r); }, 2348,
       kUntouched},
      {"gamma cdf shape", [](double *r) { return KXcalcCdfGamma(0.3, 1, INFINITY, r); }, 2343,
       kUntouched},
      {"chi-square cdf", [](double *r) { return KXcalcCdfChiSquare(0.3, INFINITY, r); }, 2348,
       kUntouched},
      {"exponential limit", [](double *r) { return KXcalcLimitingXExponential(INFINITY, r); }, 2342,
       kUntouched},
      {"student t pdf", [](double *r) { return KXcalcPdfStudentsT(0.3, INFINITY, r); }, 2348,
       kUntouched},
      {"pareto pdf shape", [](double *r) { return KXcalcPdfPareto(1.3, 1, INFINITY, r); }, 2343,
       kUntouched},
      {"pareto limit shape", [](double *r) { return KXcalcLimitingXPareto(1, INFINITY, r); }, 2343,
       kUntouched},
      {"weibull pdf shape", [](double *r) { return KXcalcPdfWeibull(0.3, 1, INFINITY, r); }, 2343,
       kUntouched},
      {"weibull derivative shape",
       [](double *r) { return KXcalcFirstPdfDerivativeWeibull(0.3, 1, INFINITY, r); }, 2343,
       kUntouched},
      {"uniform cdf low end", [](double *r) { return KXcalcCdfUniform(0.3, -INFINITY, 1, r); }, 2348,
       kUntouched},
      {"uniform inv low end", [](double *r) { return KXcalcCdfInverseUniform(0.3, -INFINITY, 1, r); },
       2348, kUntouched},
      {"triangular pdf low end",
       [](double *r) { return KXcalcPdfTriangular(0.3, -INFINITY, 1, 0.5, r); }, 2348, kUntouched},
      {"triangular inv mode",
       [](double *r) { return KXcalcCdfInverseTriangular(0.3, 0, INFINITY, INFINITY, r); }, 2348,
       kUntouched},
      {"negative binomial pdf r",
       [](double *r) { return KXcalcPdfNegativeBinomial(3, INFINITY, 0.3, r); }, 2348, kUntouched},
      {"negative binomial cdf r",
       [](double *r) { return KXcalcCdfNegativeBinomial(3, INFINITY, 0.3, r); }, 2348, kUntouched},
  });
}

}  // namespace
