// Shared special functions of the distributions, the incomplete beta function, CDF
// table preparation and the CSV log helper, through the public interface.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::kUntouched;

namespace {

TEST(DistSpecial, FactorialFitsAnIntAndSaturatesAbove12) {
  const struct {
    int n, want;
  } cases[] = {{-3, 1},         {0, 1},        {1, 1},        {5, 120},
               {12, 479001600}, {13, INT_MAX}, {20, INT_MAX}, {INT_MAX, INT_MAX}};
  for (const auto &c : cases) EXPECT_EQ(KXI_getFactorial(c.n), c.want) << c.n;
}

TEST(DistSpecial, IntegerTestIsRelativeToX) {
  EXPECT_EQ(KXI_isNumberInteger(3.0), 1);
  EXPECT_EQ(KXI_isNumberInteger(3.0000000000000004), 1);
  EXPECT_EQ(KXI_isNumberInteger(2.5), 0);
  EXPECT_EQ(KXI_isNumberInteger(-2.9999999999999996), 0);
  EXPECT_EQ(KXI_isNumberInteger(NAN), 0);
}

TEST(DistSpecial, LogGammaAndLogBetaAgreeWithExactValuesTo1e10) {
  // Exact values: ln sqrt(pi), 0, 0, ln 2, ln 120 and ln Gamma(1000) by its own sum.
  double lg1000 = 0;
  for (int i = 2; i < 1000; ++i) lg1000 += std::log(static_cast<double>(i));
  const struct {
    double x, want;
  } cases[] = {{0.5, 0.5723649429247001}, {1, 0},        {2, 0}, {3, std::log(2.0)},
               {6, std::log(120.0)},      {1000, lg1000}};
  for (const auto &c : cases) {
    double r = kUntouched;
    EXPECT_EQ(KXI_calcLogGama(c.x, &r), 0);
    EXPECT_NEAR(r, c.want, 1e-10) << c.x;
  }
  double r = 0;
  ASSERT_EQ(KXI_calcLogGama(1, &r), 0);
  EXPECT_NEAR(r, -2e-11, 5e-12);  // the series' own error at 1
  ASSERT_EQ(KXI_calcLogBetaFunction(2, 3, &r), 0);
  EXPECT_NEAR(r, std::log(1.0 / 12), 1e-10);
  ASSERT_EQ(KXI_calcLogBetaFunction(1, 1, &r), 0);
  EXPECT_NEAR(r, 0, 1e-10);
}

TEST(DistSpecial, LogGammaOfNonPositiveArgumentsEndsWithoutAValue) {
  // The shift loop would otherwise run about -x times.
  double r = 0;
  EXPECT_EQ(KXI_calcLogGama(-1e300, &r), 0);
  EXPECT_TRUE(std::isnan(r));
  EXPECT_EQ(KXI_calcLogGama(0, &r), 0);
  EXPECT_TRUE(std::isinf(r));
}

TEST(DistSpecial, IncompleteBetaChecksShapesFirstThenThePoint) {
  const struct {
    double x, a, b;
    int code;
  } cases[] = {{0.5, 0, 1, 2348}, {0.5, 1, -1, 2348}, {1.5, 0, 1, 2348},   {-0.1, 2, 3, 2347},
               {1.5, 2, 3, 2347}, {NAN, 2, 3, 2347},  {0.5, NAN, 3, 2348}, {0.5, 2, NAN, 2348}};
  for (const auto &c : cases) {
    double r = kUntouched;
    EXPECT_EQ(KXI_calcRegIncompleteBetaFunction(c.x, c.a, c.b, &r), c.code) << c.x;
    EXPECT_EQ(r, kUntouched);
  }
  double r = kUntouched;
  EXPECT_EQ(KXI_calcRegIncompleteBetaFunction(0.5, 2, 3, nullptr), 2010);
  ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(0, 2, 3, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(1, 2, 3, &r), 0);
  EXPECT_EQ(r, 1);
}

TEST(DistSpecial, IncompleteBetaMatchesClosedForms) {
  double r = 0;
  for (double a : {0.5, 3.3, 7.5}) {  // symmetric: 0.5 at the middle
    ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(0.5, a, a, &r), 0);
    EXPECT_NEAR(r, 0.5, 1e-10) << a;
  }
  for (double x : {0.05, 0.3, 0.5, 0.8, 0.97}) {
    ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(x, 1, 1, &r), 0);
    EXPECT_NEAR(r, x, 1e-10);
    ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(x, 2.7, 1, &r), 0);
    EXPECT_NEAR(r, std::pow(x, 2.7), 1e-10);
    ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(x, 1, 4.2, &r), 0);
    EXPECT_NEAR(r, 1 - std::pow(1 - x, 4.2), 1e-10);
    // I_x(2, 3) is a polynomial: 6x^2(1-x)^2 + 4x^3(1-x) + x^4.
    ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(x, 2, 3, &r), 0);
    const double poly = 6 * x * x * (1 - x) * (1 - x) + 4 * x * x * x * (1 - x) + x * x * x * x;
    EXPECT_NEAR(r, poly, 1e-10);
  }
  // At x = a/(a + b) the series keeps the tail (no complement); both agree anyway.
  ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(0.4, 2, 3, &r), 0);
  EXPECT_NEAR(r, 0.5248, 1e-10);
}

// A tiny x beside a huge second shape: I_x(1, b) = 1 - (1 - x)^b and I_x(a, 1) = x^a
// in closed form.  The series' factor took ln(1 - x) from the rounded 1 - x, whose
// error the huge shape multiplied (x 1e-9, b 6.9e8: 2e-8 relative; the negative
// binomial quantile of r 1 and p 1e-9 at 0.5 came out 20 below 693147180).
TEST(DistSpecial, IncompleteBetaOfATinyXBesideAHugeShape) {
  double r = 0;
  for (const auto &xb : {std::pair<double, double>{1e-9, 693147161}, {1e-6, 1e6}, {1e-4, 1e4}}) {
    ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(xb.first, 1, xb.second, &r), 0);
    const double want = -std::expm1(xb.second * std::log1p(-xb.first));
    EXPECT_NEAR(r, want, 1e-10 * want) << xb.first;
    // the mirror: I_{1 - x}(b, 1) = (1 - x)^b
    ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(1 - xb.first, xb.second, 1, &r), 0);
    const double mirror = std::exp(xb.second * std::log1p(-(1 - (1 - xb.first))));
    EXPECT_NEAR(r, mirror, 1e-9 * mirror) << xb.first;
  }
  int k = 0;
  ASSERT_EQ(KXcalcCdfInverseNegativeBinomial(0.5, 1, 1e-9, &k), 0);
  EXPECT_EQ(k, 693147180);  // smallest k with 1 - (1 - p)^(k + 1) >= 0.5
}

TEST(DistSpecial, IncompleteBetaSumsNegativeBinomialProbabilities) {
  // I_p(r, k + 1) = sum over j <= k of C(r + j - 1, j) p^r (1 - p)^j.
  const double p = 0.35;
  const int rr = 3;
  double sum = 0, c = 1;
  for (int k = 0; k <= 12; ++k) {
    if (k > 0) c = c * (rr + k - 1) / k;
    sum += c * std::pow(p, rr) * std::pow(1 - p, k);
    double r = 0;
    ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(p, rr, k + 1, &r), 0);
    EXPECT_NEAR(r, sum, 1e-10) << k;
  }
}

TEST(DistSpecial, IncompleteBetaEndsForShapesBeyondTheIntRange) {
  // The length of the finite part of the series exceeds 2^31 here.  (ln B of such
  // shapes is a difference of numbers near 6e10, good to some 1e-6 only.)
  double r = 0;
  ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(0.5, 3e9, 3e9, &r), 0);
  EXPECT_NEAR(r, 0.5, 1e-4);
  ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(1 - std::ldexp(1.0, -53), 1e20, 0.5, &r), 0);
}

// A tiny first shape beside a large second one, at a point just above the mean
// a / (a + b): the series of the other tail falls at the rate 1 - x, far too slowly to
// finish, so the value must come from the series of x's own tail; and the mirror case
// of a point just below a mean near 1.  References: x^a (1 - x)^b 2F1(a + b, 1; a + 1;
// x) / (a B(a, b)), or 1 minus that of the mirror, evaluated with mpmath at 30 digits
// and more.
TEST(DistSpecial, IncompleteBetaOfATinyShapeBesideALargeOne) {
  const struct {
    double x, a, b, want;
  } cases[] = {{2.75e-9, 0.001, 4e5, 0.99378225930544015},
               {1e-8, 0.001, 4e5, 0.99506316584632406},
               {2.75e-8, 0.01, 4e5, 0.9612536887188581},
               {5e-8, 0.01, 4e5, 0.96693211988224902},
               {2.0199999999596e-11, 1e-6, 5e4, 0.99998677173109962},
               {0.9999999999666667, 3e4, 1e-6, 1.3238225673414265e-5}};
  for (const auto &c : cases) {
    double r = 0;
    ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(c.x, c.a, c.b, &r), 0);
    EXPECT_NEAR(r, c.want, 1e-9) << c.x << " " << c.a;
    ASSERT_EQ(KXcalcCdfBeta(c.x, c.a, c.b, &r), 0);
    EXPECT_NEAR(r, c.want, 1e-9) << c.x << " " << c.a;
  }
}

// ln B with one large shape: ln Gamma(b) and ln Gamma(a + b) are near b ln b, and their
// plain difference keeps few of its digits (none at b = 5e14).  References: mpmath.
TEST(DistSpecial, LogBetaOfALargeShape) {
  const struct {
    double a, b, want;
  } cases[] = {{0.5, 5e14, -16.35044966425067},
               {3, 1e9, -61.476650333279288},
               {1e9, 2.5, -51.523481723768109}};
  for (const auto &c : cases) {
    double r = 0;
    ASSERT_EQ(KXI_calcLogBetaFunction(c.a, c.b, &r), 0);
    EXPECT_NEAR(r, c.want, 1e-9) << c.a << " " << c.b;
  }
}

TEST(DistSpecial, InitializeCdfArrayNeedsSixSlots) {
  double t[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(KXinitializeCdfArray(t, 5), 2350);
  for (double v : t) EXPECT_EQ(v, 7);
  EXPECT_EQ(KXinitializeCdfArray(t, 6), 0);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 6);
  EXPECT_EQ(KXinitializeCdfArray(nullptr, 6), 2010);
}

// Runs in a fresh directory, since the log file is named relative to the working one.
class DistLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kavor_logfile_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    old_ = buf;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    std::remove((dir_ + "/LogFile.csv").c_str());
    EXPECT_EQ(chdir(old_.c_str()), 0);
    rmdir(dir_.c_str());
  }
  std::string dir_, old_;
};

TEST_F(DistLogFile, AppendsOneLinePerCall) {
  EXPECT_EQ(KXI_writeToLogFile("a,1"), 0);
  EXPECT_EQ(KXI_writeToLogFile("b,2"), 0);
  std::ifstream in("LogFile.csv");
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "a,1\nb,2\n");
  EXPECT_EQ(KXI_writeToLogFile(nullptr), -1);
}

}  // namespace
