// Uniform and triangular distributions over a support wider than the largest double
// ([-1e308, 1e308]: b - a overflows).  Values against the closed forms, which here are
// exact in halves of the support; a sample drawn over it stays inside and finite.
// Before, the width was inf: the quantiles came out inf or NaN and the CDF 0 everywhere.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kavor.h"

namespace {

struct Value {
  const char *what;
  std::function<int(double *)> call;
  double want;
};

const double A = -1e308, B = 1e308;

TEST(DistWideSupport, UniformAndTriangularValues) {
  const Value kValues[] = {
      {"uniform cdf 0", [](double *r) { return KXcalcCdfUniform(0, A, B, r); }, 0.5},
      {"uniform cdf 5e307", [](double *r) { return KXcalcCdfUniform(5e307, A, B, r); }, 0.75},
      {"uniform pdf", [](double *r) { return KXcalcPdfUniform(3e307, A, B, r); }, 5e-309},
      {"uniform quantile 0", [](double *r) { return KXcalcCdfInverseUniform(0, A, B, r); }, A},
      {"uniform quantile 0.25", [](double *r) { return KXcalcCdfInverseUniform(0.25, A, B, r); }, -5e307},
      {"uniform quantile 0.5", [](double *r) { return KXcalcCdfInverseUniform(0.5, A, B, r); }, 0},
      {"uniform quantile 1", [](double *r) { return KXcalcCdfInverseUniform(1, A, B, r); }, B},
      {"triangular cdf -5e307", [](double *r) { return KXcalcCdfTriangular(-5e307, A, B, 0, r); }, 0.125},
      {"triangular cdf 0", [](double *r) { return KXcalcCdfTriangular(0, A, B, 0, r); }, 0.5},
      {"triangular cdf 5e307", [](double *r) { return KXcalcCdfTriangular(5e307, A, B, 0, r); }, 0.875},
      {"triangular pdf 0", [](double *r) { return KXcalcPdfTriangular(0, A, B, 0, r); }, 1e-308},
      {"triangular pdf -5e307", [](double *r) { return KXcalcPdfTriangular(-5e307, A, B, 0, r); }, 5e-309},
      {"triangular quantile 0.125", [](double *r) { return KXcalcCdfInverseTriangular(0.125, A, B, 0, r); }, -5e307},
      {"triangular quantile 0.5", [](double *r) { return KXcalcCdfInverseTriangular(0.5, A, B, 0, r); }, 0},
      {"triangular quantile 0.875", [](double *r) { return KXcalcCdfInverseTriangular(0.875, A, B, 0, r); }, 5e307},
      {"triangular quantile 1", [](double *r) { return KXcalcCdfInverseTriangular(1, A, B, 0, r); }, B},
  };
  for (const Value &v : kValues) {
    double r = NAN;
    ASSERT_EQ(v.call(&r), 0) << v.what;
    // Quantiles are exact up to the rounding of the support's ends.
    const double scale = v.want == 0 || std::fabs(v.want) > 1 ? 1e308 : std::fabs(v.want);
    EXPECT_NEAR(r, v.want, 1e-14 * scale) << v.what;
  }
}

TEST(DistWideSupport, SampleStaysInside) {
  int err = 0;
  KXsamp s = KXsampCreate(nullptr, KX_DIST_UNIFORM, &err);
  ASSERT_EQ(KXsampSetDistrParam(s, 0, A), 0);
  ASSERT_EQ(KXsampSetDistrParam(s, 1, B), 0);
  KXrg g = KXcreateRG(nullptr, KX_RG_MRG32K3A);
  KXsetRGSeed(g, 99u);
  ASSERT_EQ(KXsampSetRG(s, g), 0);
  ASSERT_EQ(KXsampGenerate(s, KX_VARCONTROL_LATIN_HYPERCUBE, 1000), 0);
  int n = 0;
  double *p = nullptr;
  ASSERT_EQ(KXsampGetPointsPtr(s, &n, &p), 0);
  int below = 0;
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(p[i] >= A && p[i] <= B) << i << " " << p[i];
    below += p[i] < 0;
  }
  EXPECT_EQ(below, 500);  // one point in each of 1000 strata
  KXsampDelete(&s);
  KXdisposeRG(&g);
}

}  // namespace
