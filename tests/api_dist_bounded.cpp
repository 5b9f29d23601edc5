// Pareto, triangular and uniform functions: reference values, round trips, the Pareto
// tail limit, point masses, and error cases.
#include <gtest/gtest.h>

#include <cmath>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::CheckRoundTrip;
using kxdist::kUntouched;
using kxdist::RelNear;

namespace {

// Checks the distribution functions against values worked out by hand from their closed forms,
// taking the return code first and then the result. One variable r is carried from call to call,
// so an expected value that differs from the previous one also shows that the call wrote it. The
// inverse functions are tied to the CDFs by feeding both to the same round-trip helper as lambdas
// with the parameters bound. Parameters follow the argument in a fixed order: scale then shape for
// Pareto, lower end, upper end then mode for triangular.
TEST(DistPareto, ReferenceValuesLimitAndRoundTrips) {
  double r = 0, lim = 0;
  ASSERT_EQ(KXcalcLimitingXPareto(1, 1, &lim), 0);
  // With scale 1 and shape 1 the density is 1 / x^2, which is 1e-15 at x = 10^7.5, about 3.16e7.
  // The calls below at 1e6 and 1e8 lie on either side of this point.
  EXPECT_TRUE(RelNear(lim, std::pow(10.0, 7.5), 1e-12));
  ASSERT_EQ(KXcalcPdfPareto(2, 1, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.25, 1e-14));
  ASSERT_EQ(KXcalcPdfPareto(1e6, 1, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, 1e-12, 1e-12));
  // Past the limit the call returns 2353 but still writes its result: 0 for the density here, 1
  // for the CDF below.
  EXPECT_EQ(KXcalcPdfPareto(1e8, 1, 1, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfPareto(1e8, 1, 1, &r), 2353);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcCdfPareto(0.5, 1, 1, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcPdfPareto(0.5, 1, 1, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfInversePareto(0.75, 1, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, 4, 1e-14));
  ASSERT_EQ(KXcalcCdfInversePareto(0, 2, 3, &r), 0);
  EXPECT_EQ(r, 2);
  // Level 1 has no finite quantile, so the limiting x is delivered along with the code.
  EXPECT_EQ(KXcalcCdfInversePareto(1, 1, 1, &r), 2353);
  EXPECT_EQ(r, lim);
  ASSERT_EQ(KXcalcCdfPareto(3, 2, 3, &r), 0);  // 1 - (2/3)^3
  EXPECT_TRUE(RelNear(r, 19.0 / 27, 1e-14));
  for (const auto &sa : {std::pair<double, double>{1, 1}, {2, 3}})
    CheckRoundTrip(
        [&](double p, double *x) { return KXcalcCdfInversePareto(p, sa.first, sa.second, x); },
        [&](double x, double *f) { return KXcalcCdfPareto(x, sa.first, sa.second, f); });
}

// Just above the scale the CDF is small, and a large |ln s| beside a large shape left
// the difference of logarithms few digits (and exp(ln s) missed s itself), so small
// levels had quantiles below the support.  References: 1 - (s / x)^alpha with mpmath.
TEST(DistPareto, CdfAndQuantileJustAboveTheScale) {
  struct Case {
    double x, s, alpha, want;
  };
  // The references belong to the doubles as stored, not to the decimal text: the first ratio is 1
  // + 1e-13 on paper, which would give about 1e-10, but rounding of x and s moves the result to
  // 9.99949e-11. Retyping an input with other digits therefore needs a new reference.
  for (const Case &c : {Case{1.0000000000001e-100, 1e-100, 1000, 9.9994908385232087e-11},
                        Case{1.000001e100, 1e100, 1e5, 0.095162536713971552},
                        Case{3.0000000003, 3, 50, 5.0000004009518529e-9}}) {
    double r = kxdist::kUntouched;
    ASSERT_EQ(KXcalcCdfPareto(c.x, c.s, c.alpha, &r), 0) << c.x;
    EXPECT_TRUE(kxdist::RelNear(r, c.want, 1e-9)) << c.x;
  }
  for (double s : {1e-100, 1e-10, 7.0, 1e100}) {
    for (double p : {1e-300, 1e-20, 1e-12}) {
      double q = 0;
      ASSERT_EQ(KXcalcCdfInversePareto(p, s, 1000, &q), 0) << s << " " << p;
      // The quantile must not fall below the scale even by one rounding step. At p = 1e-300 and
      // 1e-20 the expected value rounds to s itself.
      EXPECT_GE(q, s) << s << " " << p;
      // First-order form of s (1 - p)^(-1/1000); the next term is about p^2 / 2000, far below
      // double precision at these levels.
      EXPECT_TRUE(kxdist::RelNear(q, s * (1 + p / 1000), 1e-15)) << s << " " << p;
    }
  }
}

TEST(DistTriangular, ValuesOnEachPieceAndDegenerateForms) {
  const struct {
    double x, pdf, cdf, deriv;
    // At the mode the slope jumps from 1 to -1, so the derivative has no value there: code 2345,
    // with 0 written over the CDF value left in r.
    int deriv_rc;
  } cases[] = {{-1, 0, 0, 0, 0},    {0, 0, 0, 0, 0},         {0.5, 0.5, 0.125, 1, 0},
               {1, 1, 0.5, 0, 2345}, {1.5, 0.5, 0.875, -1, 0}, {2, 0, 1, 0, 0}, {3, 0, 1, 0, 0}};
  for (const auto &c : cases) {
    double r = kUntouched;
    ASSERT_EQ(KXcalcPdfTriangular(c.x, 0, 2, 1, &r), 0) << c.x;
    EXPECT_DOUBLE_EQ(r, c.pdf) << c.x;
    ASSERT_EQ(KXcalcCdfTriangular(c.x, 0, 2, 1, &r), 0) << c.x;
    EXPECT_DOUBLE_EQ(r, c.cdf) << c.x;
    EXPECT_EQ(KXcalcFirstPdfDerivativeTriangular(c.x, 0, 2, 1, &r), c.deriv_rc) << c.x;
    EXPECT_DOUBLE_EQ(r, c.deriv) << c.x;
  }
  double r = 0;
  ASSERT_EQ(KXcalcCdfInverseTriangular(0.5, 0, 2, 1, &r), 0);
  EXPECT_DOUBLE_EQ(r, 1);
  // Mode at the lower end.
  ASSERT_EQ(KXcalcPdfTriangular(0, 0, 1, 0, &r), 0);
  // The lower end itself has density 0, although the density tends to 2 just to its right when the
  // mode sits there.
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcPdfTriangular(0.5, 0, 1, 0, &r), 0);
  EXPECT_DOUBLE_EQ(r, 1);
  ASSERT_EQ(KXcalcCdfInverseTriangular(0, 0, 1, 0, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfInverseTriangular(1, 0, 1, 0, &r), 0);
  EXPECT_EQ(r, 1);
  // The point mass (1, 1, 1).
  ASSERT_EQ(KXcalcPdfTriangular(1, 1, 1, 1, &r), 0);
  // A point mass has no finite density; 1e30 stands for infinity.
  EXPECT_EQ(r, 1e30);
  ASSERT_EQ(KXcalcCdfTriangular(1, 1, 1, 1, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcCdfTriangular(0.99, 1, 1, 1, &r), 0);
  EXPECT_EQ(r, 0);
  for (double p : {0.0, 0.6, 1.0}) {
    ASSERT_EQ(KXcalcCdfInverseTriangular(p, 1, 1, 1, &r), 0);
    EXPECT_EQ(r, 1);
  }
  EXPECT_EQ(KXcalcFirstPdfDerivativeTriangular(1, 1, 1, 1, &r), 2345);
  // The second set is skewed: its pieces meet at level (4 - 1) / (5 - 1) = 0.75 rather than 0.5.
  const double sets[][3] = {{0, 2, 1}, {1, 5, 4}};
  for (const auto &abc : sets)
    CheckRoundTrip(
        [&](double p, double *x) { return KXcalcCdfInverseTriangular(p, abc[0], abc[1], abc[2], x); },
        [&](double x, double *f) { return KXcalcCdfTriangular(x, abc[0], abc[1], abc[2], f); });
}

TEST(DistUniform, ValuesAndPointMass) {
  double r = 0;
  // Both ends belong to the support, so the density is 1 / (4 - 2) at 2 and at 4 too.
  for (double x : {2.0, 3.0, 4.0}) {
    ASSERT_EQ(KXcalcPdfUniform(x, 2, 4, &r), 0);
    EXPECT_EQ(r, 0.5) << x;
  }
  ASSERT_EQ(KXcalcPdfUniform(4.5, 2, 4, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfUniform(3, 2, 4, &r), 0);
  EXPECT_EQ(r, 0.5);
  ASSERT_EQ(KXcalcCdfUniform(4, 2, 4, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcCdfUniform(1, 2, 4, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfInverseUniform(0.25, 2, 4, &r), 0);
  EXPECT_EQ(r, 2.5);
  ASSERT_EQ(KXcalcCdfInverseUniform(1, 2, 4, &r), 0);
  EXPECT_EQ(r, 4);
  ASSERT_EQ(KXcalcPdfUniform(3, 3, 3, &r), 0);
  EXPECT_EQ(r, 1e30);
  ASSERT_EQ(KXcalcCdfUniform(3, 3, 3, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcCdfInverseUniform(0.7, 3, 3, &r), 0);
  EXPECT_EQ(r, 3);
}

TEST(DistBounded, ErrorCasesInCheckOrder) {
  // Several rows carry two bad arguments to fix which one is reported: scale before shape, and
  // parameters before the level p. NaN counts as a bad parameter or level.
  kxdist::RunErrCases({
      {"pareto pdf s=0", [](double *r) { return KXcalcPdfPareto(2, 0, 0, r); }, 2342, kUntouched},
      {"pareto cdf a=0", [](double *r) { return KXcalcCdfPareto(2, 1, 0, r); }, 2343, kUntouched},
      {"pareto inv s=0 p bad", [](double *r) { return KXcalcCdfInversePareto(2, 0, 1, r); }, 2342,
       kUntouched},
      {"pareto inv a NaN p bad", [](double *r) { return KXcalcCdfInversePareto(2, 1, NAN, r); },
       2343, kUntouched},
      {"pareto inv p>1", [](double *r) { return KXcalcCdfInversePareto(1.5, 1, 1, r); }, 2344,
       kUntouched},
      {"pareto lim a<0", [](double *r) { return KXcalcLimitingXPareto(1, -1, r); }, 2343,
       kUntouched},
      {"tri pdf a>b", [](double *r) { return KXcalcPdfTriangular(0, 2, 1, 1, r); }, 2348,
       kUntouched},
      {"tri cdf c>b", [](double *r) { return KXcalcCdfTriangular(0, 0, 1, 2, r); }, 2348,
       kUntouched},
      {"tri inv c<a p bad", [](double *r) { return KXcalcCdfInverseTriangular(5, 0, 2, -1, r); },
       2348, kUntouched},
      {"tri inv p<0", [](double *r) { return KXcalcCdfInverseTriangular(-0.5, 0, 2, 1, r); }, 2344,
       kUntouched},
      {"tri deriv NaN", [](double *r) { return KXcalcFirstPdfDerivativeTriangular(1, 0, NAN, 1, r); },
       2348, kUntouched},
      {"uni pdf a>b", [](double *r) { return KXcalcPdfUniform(3, 4, 2, r); }, 2348, kUntouched},
      {"uni cdf NaN", [](double *r) { return KXcalcCdfUniform(3, NAN, 2, r); }, 2348, kUntouched},
      {"uni inv a>b", [](double *r) { return KXcalcCdfInverseUniform(0.5, 4, 2, r); }, 2348,
       kUntouched},
      {"uni inv p NaN", [](double *r) { return KXcalcCdfInverseUniform(NAN, 2, 4, r); }, 2344,
       kUntouched},
  });
}

}  // namespace
