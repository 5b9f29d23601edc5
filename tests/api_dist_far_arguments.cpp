// Distribution functions at arguments far out in their range: factorials of counts near
// the largest int, denormal success probabilities in the binomial table, and triangular
// supports whose width squared overflows.  Each call must come back promptly with the
// value (references from mpmath at 40 digits) or the truncation its rules name.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kavor.h"

namespace {

struct ValueCase {
  std::string name;
  std::function<int(double *)> call;
  double expect;
  double tol;  // relative where expect is not 0, absolute otherwise
};

void RunValueCases(const std::vector<ValueCase> &cases) {
  for (const auto &c : cases) {
    double r = -7;
    EXPECT_EQ(c.call(&r), 0) << c.name;
    const double err = std::fabs(r - c.expect);
    EXPECT_LE(err, c.expect != 0 ? c.tol * std::fabs(c.expect) : c.tol) << c.name << " gave " << r;
  }
}

// Counts near the largest int: the log factorial of the probability formulas.  The
// negative binomial's log terms are near 2e10 and cancel, so its double value carries
// about 2e10 * 2^-53 of relative error in the exponent.
TEST(DistFarArguments, LargeCountsComeBackWithTheirProbability) {
  RunValueCases({
      {"negbin pdf k=2e9 r=1 p=1e-9",
       [](double *r) { return KXcalcPdfNegativeBinomial(2000000000, 1, 1e-9, r); },
       1.353352831012774086e-10, 1e-5},
      {"negbin pdf k=1e9 r=3 p=1e-8",
       [](double *r) { return KXcalcPdfNegativeBinomial(1000000000, 3, 1e-8, r); },
       2.269996381434409380e-11, 1e-5},
      {"poisson log pdf x=1e6 lambda=1e6",
       [](double *r) { return KXcalcPdfPoissonUsingLog(1000000, 1e6, r); },
       3.989422471562440297e-4, 1e-8},
  });
}

// p = 1e-300: no int has a probability of 1e-15, so the lower limit and the inverse at
// level 0 end at the top of their search, the clamped mean.
TEST(DistFarArguments, TinySuccessProbabilityLimitsEnd) {
  int k = -7;
  EXPECT_EQ(KXcalcCdfInverseNegativeBinomial(0, 1, 1e-300, &k), KXERR_DISTRIBUTION_VALUE_TRUNCATED);
  EXPECT_EQ(k, INT_MAX);
  k = -7;
  EXPECT_EQ(KXcalcLimitingXNegativeBinomial(2, 1e-300, 0, &k), 0);
  EXPECT_EQ(k, INT_MAX);
  double x[4] = {0.0, 1.0, 1e-300, 0}, out = -7;
  EXPECT_EQ(KXcomputeFunction(EP_NGBNINV, x, &out), KXERR_DISTRIBUTION_VALUE_TRUNCATED);
  EXPECT_EQ(out, static_cast<double>(INT_MAX));
}

// A denormal p: nearly all mass at 0.  The odds (1 - p) / p overflowed, the weights summed
// to inf and the table came out NaN.
TEST(DistFarArguments, DenormalBinomialProbability) {
  RunValueCases({
      {"cdf x=0 n=1 p=5e-324", [](double *r) { return KXcalcCdfBinomial(0, 1, 5e-324, r); }, 1.0,
       1e-15},
      {"cdf x=0 n=2 p=5e-324", [](double *r) { return KXcalcCdfBinomial(0, 2, 5e-324, r); }, 1.0,
       1e-15},
      {"pdf x=0 n=1000 p=1e-320", [](double *r) { return KXcalcPdfBinomial(0, 1000, 1e-320, r); },
       1.0, 1e-15},
      {"pdf x=1 n=1000 p=1e-320", [](double *r) { return KXcalcPdfBinomial(1, 1000, 1e-320, r); },
       0.0, 1e-15},
      {"operator PBN(5e-324, 1, 0)",
       [](double *r) {
         double x[3] = {5e-324, 1.0, 0.0};
         return KXcomputeFunction(EP_PBN, x, r);
       },
       1.0, 1e-15},
  });
}

// Triangular over [0, 1e300]: (b - a)(c - a) overflows, which gave inf / inf in the CDF
// and b - inf in the quantile; over [0, 1e-300] it underflows, which gave 0 / 0 in the
// CDF, an infinite density and a root of 0 in the quantile.  A quantile at the lower end is b - sqrt(b - a) sqrt(b - c):
// 0 up to the rounding of a width of 1e300.
TEST(DistFarArguments, TriangularOverHugeAndTinySupports) {
  RunValueCases({
      {"cdf x=1 a=0 b=1e300 c=0", [](double *r) { return KXcalcCdfTriangular(1, 0, 1e300, 0, r); },
       0.0, 1e-15},
      {"cdf x=5e299 c=b", [](double *r) { return KXcalcCdfTriangular(5e299, 0, 1e300, 1e300, r); },
       0.25, 1e-14},
      {"cdf x=2.5e299 c=5e299",
       [](double *r) { return KXcalcCdfTriangular(2.5e299, 0, 1e300, 5e299, r); }, 0.125, 1e-14},
      {"cdf x=7.5e299 c=5e299",
       [](double *r) { return KXcalcCdfTriangular(7.5e299, 0, 1e300, 5e299, r); }, 0.875, 1e-14},
      {"inv p=0 c=a", [](double *r) { return KXcalcCdfInverseTriangular(0, 0, 1e300, 0, r); }, 0.0,
       1e285},
      {"inv p=0.25 c=b",
       [](double *r) { return KXcalcCdfInverseTriangular(0.25, 0, 1e300, 1e300, r); }, 5e299,
       1e-14},
      {"inv p=0.75 c=a", [](double *r) { return KXcalcCdfInverseTriangular(0.75, 0, 1e300, 0, r); },
       5e299, 1e-14},
      {"tiny cdf x=5e-301 c=b",
       [](double *r) { return KXcalcCdfTriangular(5e-301, 0, 1e-300, 1e-300, r); }, 0.25, 1e-14},
      {"tiny cdf x=7.5e-301 c=5e-301",
       [](double *r) { return KXcalcCdfTriangular(7.5e-301, 0, 1e-300, 5e-301, r); }, 0.875,
       1e-14},
      {"tiny pdf x=5e-301 c=b",
       [](double *r) { return KXcalcPdfTriangular(5e-301, 0, 1e-300, 1e-300, r); }, 1e300, 1e-14},
      {"tiny pdf x=7.5e-301 c=5e-301",
       [](double *r) { return KXcalcPdfTriangular(7.5e-301, 0, 1e-300, 5e-301, r); }, 1e300,
       1e-14},
      {"tiny inv p=0.25 c=b",
       [](double *r) { return KXcalcCdfInverseTriangular(0.25, 0, 1e-300, 1e-300, r); }, 5e-301,
       1e-14},
      {"tiny inv p=0.75 c=a",
       [](double *r) { return KXcalcCdfInverseTriangular(0.75, 0, 1e-300, 0, r); }, 5e-301, 1e-14},
      {"operator TRIAINV(0, 0, 0, 1e300)",
       [](double *r) {
         double x[4] = {0.0, 0.0, 0.0, 1e300};
         return KXcomputeFunction(EP_TRIAINV, x, r);
       },
       0.0, 1e285},
      {"operator TRIAN(0, 0, 1e300, 1)",
       [](double *r) {
         double x[4] = {0.0, 0.0, 1e300, 1.0};
         return KXcomputeFunction(EP_TRIAN, x, r);
       },
       0.0, 1e-15},
  });
}

// An infinite scale of a location-scale family is refused like a negative one (2342), with
// nothing written; it gave NaN with status 0 where z = (x - m) / s was inf / inf or the
// quantile m + s * 0.
TEST(DistFarArguments, InfiniteScaleIsRefused) {
  using Call = int (*)(double, double, double, double *);
  const struct {
    const char *name;
    Call f;
  } fns[] = {
      {"normal pdf", KXcalcPdfNormal},     {"normal cdf", KXcalcCdfNormal},
      {"normal inv", KXcalcCdfInverseNormal}, {"cauchy pdf", KXcalcPdfCauchy},
      {"cauchy cdf", KXcalcCdfCauchy},     {"cauchy inv", KXcalcCdfInverseCauchy},
      {"gumbel pdf", KXcalcPdfGumbel},     {"gumbel cdf", KXcalcCdfGumbel},
      {"gumbel inv", KXcalcCdfInverseGumbel}, {"laplace pdf", KXcalcPdfLaplace},
      {"laplace cdf", KXcalcCdfLaplace},   {"laplace inv", KXcalcCdfInverseLaplace},
      {"logistic pdf", KXcalcPdfLogistic}, {"logistic cdf", KXcalcCdfLogistic},
      {"logistic inv", KXcalcCdfInverseLogistic},
  };
  const double args[][2] = {{0.5, 0.0}, {0.5, HUGE_VAL}, {HUGE_VAL, HUGE_VAL}, {0.0, 1.0}};
  for (const auto &fn : fns)
    for (const auto &a : args) {
      double r = -7;
      EXPECT_EQ(fn.f(a[0], a[1], HUGE_VAL, &r), KXERR_SCALE_PARAMETER_OUT_OF_RANGE)
          << fn.name << " at " << a[0] << ", location " << a[1];
      EXPECT_EQ(r, -7) << fn.name;
    }
}

// The same for the scale of the gamma, Weibull and Pareto laws and the deviation of the
// lognormal's logarithm (its own code, 2346), with a finite shape or mean of ln X.
TEST(DistFarArguments, InfiniteScaleOfShapeFamiliesIsRefused) {
  using Call = int (*)(double, double, double, double *);
  const struct {
    const char *name;
    Call f;
    bool scale_first;  // scale before shape in the argument list
    int code;
  } fns[] = {
      {"gamma pdf", KXcalcPdfGamma, true, KXERR_SCALE_PARAMETER_OUT_OF_RANGE},
      {"gamma cdf", KXcalcCdfGamma, true, KXERR_SCALE_PARAMETER_OUT_OF_RANGE},
      {"gamma inv", KXcalcCdfInverseGamma, true, KXERR_SCALE_PARAMETER_OUT_OF_RANGE},
      {"weibull pdf", KXcalcPdfWeibull, true, KXERR_SCALE_PARAMETER_OUT_OF_RANGE},
      {"weibull cdf", KXcalcCdfWeibull, true, KXERR_SCALE_PARAMETER_OUT_OF_RANGE},
      {"weibull inv", KXcalcCdfInverseWeibull, true, KXERR_SCALE_PARAMETER_OUT_OF_RANGE},
      {"pareto pdf", KXcalcPdfPareto, true, KXERR_SCALE_PARAMETER_OUT_OF_RANGE},
      {"pareto cdf", KXcalcCdfPareto, true, KXERR_SCALE_PARAMETER_OUT_OF_RANGE},
      {"pareto inv", KXcalcCdfInversePareto, true, KXERR_SCALE_PARAMETER_OUT_OF_RANGE},
      {"lognormal pdf", KXcalcPdfLogNormal, false, KXERR_INVALID_STANDARD_DEVIATION},
      {"lognormal cdf", KXcalcCdfLogNormal, false, KXERR_INVALID_STANDARD_DEVIATION},
      {"lognormal inv", KXcalcCdfInverseLogNormal, false, KXERR_INVALID_STANDARD_DEVIATION},
  };
  for (const auto &fn : fns)
    for (double x : {0.5, HUGE_VAL}) {
      double r = -7;
      const int rc = fn.scale_first ? fn.f(x, HUGE_VAL, 2.0, &r) : fn.f(x, 1.0, HUGE_VAL, &r);
      EXPECT_EQ(rc, fn.code) << fn.name << " at " << x;
      EXPECT_EQ(r, -7) << fn.name;
    }
}

// A gamma or exponential quantile beyond the double range: true values 7.2e322 and
// about 1e600 (mpmath), which came back as inf with status 0.  They are cut to the largest
// double with the truncation status, as the other families' quantiles are.
TEST(DistFarArguments, GammaQuantileBeyondTheDoubleRangeIsCut) {
  const struct {
    const char *name;
    std::function<int(double *)> call;
  } cases[] = {
      {"exponential rate 5e-324 at 0.3",
       [](double *r) { return KXcalcCdfInverseExponential(0.3, 5e-324, r); }},
      {"gamma scale 1e300 shape 1e300 at 0.3",
       [](double *r) { return KXcalcCdfInverseGamma(0.3, 1e300, 1e300, r); }},
  };
  for (const auto &c : cases) {
    double r = -7;
    EXPECT_EQ(c.call(&r), KXERR_DISTRIBUTION_VALUE_TRUNCATED) << c.name;
    EXPECT_EQ(r, DBL_MAX) << c.name;
  }
}

}  // namespace
