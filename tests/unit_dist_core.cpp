// Internal pieces of the distribution functions: parameter rules by code, the CDF table
// build and lookups, the bracketing root finder, the incomplete beta and gamma loops.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "kavor.h"
#include "random/dist_common.h"
#include "random/dist_gamma_core.h"
#include "random/dist_incbeta.h"
#include "random/dist_root.h"

namespace {

// ---- Parameter rules ----

struct CheckCase {
  int code;
  std::vector<double> p;
  int want;
};

TEST(DistCheckParams, EveryCodeOfTheTable) {
  const double n = NAN;
  const std::vector<CheckCase> cases = {
      {KX_DIST_BINOMIAL, {10, 0.5}, 0},
      {KX_DIST_BINOMIAL, {-1, 0.5}, 2348},
      {KX_DIST_BINOMIAL, {10, 1.5}, 2348},
      {KX_DIST_BINOMIAL, {10, n}, 2348},
      {KX_DIST_BINOMIAL, {10}, 2355},
      {KX_DIST_DISCRETE, {}, 0},
      {KX_DIST_DISCRETE, {1, 2, 3}, 0},
      {KX_DIST_DISCRETE_BLOCK, {}, 2341},
      {KX_DIST_NEGATIVE_BINOMIAL, {2, 0.5}, 0},
      {KX_DIST_NEGATIVE_BINOMIAL, {0, 0.5}, 2348},
      {KX_DIST_NEGATIVE_BINOMIAL, {2, 1}, 2348},
      {KX_DIST_GEOMETRIC, {1}, 0},
      {KX_DIST_GEOMETRIC, {0}, 2348},
      {KX_DIST_GEOMETRIC, {0.5, 1}, 2355},
      {KX_DIST_POISSON, {0}, 0},
      {KX_DIST_POISSON, {-1}, 2348},
      {KX_DIST_LOGARITHMIC, {0.5}, 0},
      {KX_DIST_LOGARITHMIC, {1}, 2348},
      {KX_DIST_HYPER_GEOMETRIC, {10, 3, 4}, 0},
      {KX_DIST_HYPER_GEOMETRIC, {10, -3, 4}, 2348},
      {KX_DIST_HYPER_GEOMETRIC, {10, 3}, 2355},
      {KX_DIST_BLOCK_OTHER, {}, 2341},
      {KX_DIST_LINTRAN, {1}, 2341},
      {KX_DIST_UNKNOWN, {}, 0},
      {KX_DIST_UNKNOWN, {1, 2, 3, 4}, 0},
      {KX_DIST_BETA, {2, 3}, 0},
      {KX_DIST_BETA, {0, 3}, 2348},
      {KX_DIST_CAUCHY, {-5, 0}, 0},
      {KX_DIST_CAUCHY, {0, -1}, 2348},
      {KX_DIST_CHI_SQUARE, {3}, 0},
      {KX_DIST_CHI_SQUARE, {0}, 2348},
      {KX_DIST_EXPONENTIAL, {2}, 0},
      {KX_DIST_EXPONENTIAL, {n}, 2348},
      {KX_DIST_F_DISTRIBUTION, {5, 10}, 0},
      {KX_DIST_F_DISTRIBUTION, {5, 0}, 2348},
      {KX_DIST_GAMMA, {2, 2.5}, 0},
      {KX_DIST_GAMMA, {-2, 2.5}, 2348},
      {KX_DIST_GUMBEL, {0, 0}, 0},
      {KX_DIST_GUMBEL, {0, -1}, 2348},
      {KX_DIST_LAPLACE, {0, 1}, 0},
      {KX_DIST_LAPLACE, {0, n}, 2348},
      {KX_DIST_LOGNORMAL, {0, 1}, 0},
      {KX_DIST_LOGNORMAL, {0, 0}, 2348},
      {KX_DIST_LOGISTIC, {0, 0}, 0},
      {KX_DIST_LOGISTIC, {0, -2}, 2348},
      {KX_DIST_NORMAL, {0, 0}, 0},
      {KX_DIST_NORMAL, {0, -1}, 2348},
      {KX_DIST_NORMAL, {0}, 2355},
      {KX_DIST_NORMAL, {-1}, 2355},
      {KX_DIST_PARETO, {1, 2}, 0},
      {KX_DIST_PARETO, {1, 0}, 2348},
      {KX_DIST_STABLE_PARETIAN, {}, 0},
      {KX_DIST_STABLE_PARETIAN, {1, 2, 3}, 0},
      {KX_DIST_STUDENTS_T, {3}, 0},
      {KX_DIST_STUDENTS_T, {0}, 2348},
      {KX_DIST_TRIANGULAR, {0, 2, 0}, 0},
      {KX_DIST_TRIANGULAR, {0, 1, 2}, 2348},
      {KX_DIST_TRIANGULAR, {0, 1, -1}, 2348},
      {KX_DIST_TRIANGULAR, {2, 1, 1.5}, 2348},
      {KX_DIST_TRIANGULAR, {0, n, 0}, 2348},
      {KX_DIST_UNIFORM, {1, 1}, 0},
      {KX_DIST_UNIFORM, {2, 1}, 2348},
      {KX_DIST_WEIBULL, {1, 0}, 0},
      {KX_DIST_WEIBULL, {0, 1}, 2348},
      {KX_DIST_WEIBULL, {1, -1}, 2348},
      {KX_DIST_WILCOXON, {}, 0},
      {KX_DIST_WILCOXON, {7}, 0},
      {700, {}, 2341},
      {712, {}, 2341},
      {819, {1, 2}, 2341},
  };
  for (const CheckCase &c : cases) {
    EXPECT_EQ(dist_check_params(c.code, c.p.data(), static_cast<int>(c.p.size())), c.want)
        << "code " << c.code << " with " << c.p.size() << " parameters";
  }
}

// ---- Table lookups (the layout of a sample's discrete table: offset 5) ----

std::vector<double> SampleTable(const std::vector<double> &cum) {
  const int n = static_cast<int>(cum.size());
  std::vector<double> t = {KX_DIST_DISCRETE, static_cast<double>(n + 5), 0, n - 1.0, 5};
  t.insert(t.end(), cum.begin(), cum.end());
  return t;
}

TEST(DistTableLookup, ProbabilitiesAndCumulativeValues) {
  const std::vector<double> t = SampleTable({0.2, 0.5, 0.9, 1.0});
  double r = -1;
  ASSERT_EQ(dist_table_pdf(0, t.data(), &r), 0);
  EXPECT_EQ(r, 0.2);
  ASSERT_EQ(dist_table_pdf(2, t.data(), &r), 0);
  EXPECT_DOUBLE_EQ(r, 0.4);
  EXPECT_EQ(dist_table_pdf(4, t.data(), &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(dist_table_pdf(-1, t.data(), &r), 2353);
  ASSERT_EQ(dist_table_cdf(1, t.data(), &r), 0);
  EXPECT_EQ(r, 0.5);
  EXPECT_EQ(dist_table_cdf(4, t.data(), &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(dist_table_cdf(-1, t.data(), &r), 2353);
  EXPECT_EQ(r, 0);
}

TEST(DistTableLookup, QuantileIsTheSmallestXReachingTheLevel) {
  // The last value falls just short of 1, as a rounded sum may.
  const std::vector<double> t = SampleTable({0.1, 0.25, 0.5, 0.8, 0.95, 0.999});
  const struct {
    double p;
    int want;
  } cases[] = {{0, 0},    {0.05, 0}, {0.1, 0},    {std::nextafter(0.1, 1), 1},
               {0.25, 1}, {0.3, 2},  {0.5, 2},    {0.8, 3},
               {0.81, 4}, {0.95, 4}, {0.9995, 5}, {1, 5}};
  for (const auto &c : cases) {
    int k = -1;
    ASSERT_EQ(dist_table_quantile(c.p, t.data(), &k), 0);
    EXPECT_EQ(k, c.want) << c.p;
  }
}

TEST(DistTableLookup, RangeBeyondTheLengthIsRefused) {
  std::vector<double> t = SampleTable({0.5, 1.0});
  t[1] = 6;  // room for one value only
  double r = -1;
  int k = -1;
  EXPECT_EQ(dist_table_pdf(0, t.data(), &r), 2350);
  EXPECT_EQ(dist_table_cdf(0, t.data(), &r), 2350);
  EXPECT_EQ(dist_table_quantile(0.5, t.data(), &k), 2350);
  EXPECT_EQ(r, -1);
  t[1] = 7;
  t[3] = -5;  // highest below lowest
  EXPECT_EQ(dist_table_cdf(0, t.data(), &r), 2350);
  t[3] = 1;
  t[4] = 1e12;  // offset outside the int range
  EXPECT_EQ(dist_table_quantile(0.5, t.data(), &k), 2350);
}

// ---- Table build ----

struct Counter {
  int calls = 0;
};

// Probabilities that change slightly on every call, so that a pass never sums to 1.
double restless_down(double px, int, const void *ctx) {
  Counter &c = *const_cast<Counter *>(static_cast<const Counter *>(ctx));
  ++c.calls;
  return px * (0.5 + 1e-3 * (c.calls % 7));
}
double restless_up(double pxm1, int x, const void *ctx) { return restless_down(pxm1, x, ctx); }

TEST(DistTableBuild, NormalisationIsBoundedAndEndsNormalisedBySum) {
  std::vector<double> t(200, 0.0);
  ASSERT_EQ(KXinitializeCdfArray(t.data(), 200), 0);
  Counter c;
  const double params[1] = {3.0};
  ASSERT_EQ(dist_table_build(t.data(), 999, params, 1, 20, 0, 40,
                             DistTableFamily{restless_down, restless_up, &c}),
            0);
  EXPECT_LT(c.calls, 100000);  // a bounded number of passes
  const int lo = static_cast<int>(t[2]), hi = static_cast<int>(t[3]);
  EXPECT_EQ(t[0], 999);
  EXPECT_EQ(t[4], 6);
  EXPECT_EQ(t[5], 3);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 40);
  EXPECT_NEAR(t[6 + hi - lo], 1.0, 1e-14);
  for (int k = 1; k <= hi - lo; ++k) EXPECT_GE(t[6 + k], t[5 + k]);
}

TEST(DistTableBuild, BinomialCutsAtTheThresholdOnBothSides) {
  std::vector<double> t(400, 0.0);
  ASSERT_EQ(KXinitializeCdfArray(t.data(), 400), 0);
  ASSERT_EQ(dist_binomial_table(200, 0.5, t.data()), 0);
  const int lo = static_cast<int>(t[2]), hi = static_cast<int>(t[3]);
  EXPECT_GT(lo, 0);
  EXPECT_LT(hi, 200);
  EXPECT_EQ(lo + hi, 200);  // symmetric
  double r = 0;
  ASSERT_EQ(dist_table_pdf(lo, t.data(), &r), 0);
  EXPECT_LE(r, 1e-15);
  ASSERT_EQ(dist_table_pdf(lo + 1, t.data(), &r), 0);
  EXPECT_GT(r, 1e-15);
  EXPECT_NEAR(t[7 + hi - lo], 1.0, 1e-15);
}

// ---- Root finder ----

TEST(DistRootStep, StartCasesAndTheirPhases) {
  {  // both start points outside with equal distances: X[0] becomes -4 X[0], phase 1
    double X[4] = {2, 5, 0, 0}, F[4] = {}, D[4] = {3, 3, 0, 0};
    int S[4] = {0, 0, 0, 0};
    dist_root_step(X, F, D, S);
    EXPECT_EQ(S[3], 1);
    EXPECT_EQ(X[0], -8);
    double X2[4] = {0, 5, 0, 0}, D2[4] = {3, 3, 0, 0};
    int S2[4] = {0, 0, 0, 0};
    dist_root_step(X2, F, D2, S2);
    EXPECT_EQ(X2[0], 16);
  }
  {  // slot 0 inside, slot 1 outside: recover 1/128 beyond the inside point
    double X[4] = {1, 3, 0, 0}, F[4] = {0.5, 0, 0, 0}, D[4] = {1, 1, 0, 0};
    int S[4] = {1, 0, 0, 0};
    dist_root_step(X, F, D, S);
    EXPECT_EQ(S[3], 2);
    EXPECT_EQ(X[1], 1);
    EXPECT_EQ(X[2], 3);
    EXPECT_EQ(X[0], 1.0078125 * 1 - 0.0078125 * 3);
  }
  {  // opposite sides: straight to the bracket with a regula falsi point
    double X[4] = {0, 2, 0, 0}, F[4] = {-1, 3, 0, 0}, D[4] = {-10, 2, 0, 0};
    int S[4] = {-1, 1, 0, 0};
    dist_root_step(X, F, D, S);
    EXPECT_EQ(S[3], 4);
    EXPECT_EQ(X[1], 0);
    EXPECT_EQ(X[2], 2);
    EXPECT_DOUBLE_EQ(X[0], 0.5);
  }
  {  // a second start point that is a root
    double X[4] = {0, 2, 0, 0}, F[4] = {1, 1e-18, 0, 0}, D[4] = {0, 2, 0, 0};
    int S[4] = {1, 1, 0, 0};
    dist_root_step(X, F, D, S);
    EXPECT_EQ(S[3], 0);
    EXPECT_EQ(X[0], 2);
  }
  {  // a first start point without a value ends the search there
    double X[4] = {0, 1e-12, 0, 0}, F[4] = {NAN, -1e-15, 0, 0}, D[4] = {0, 0, 0, 0};
    int S[4] = {-1, -1, 0, 0};
    dist_root_step(X, F, D, S);
    EXPECT_EQ(S[3], 0);
    EXPECT_EQ(X[0], 0);
  }
}

TEST(DistRootStep, TwoTrialPointsOnOneSideTakeTheMidpoint) {
  // Bracket [0, 4] with the positive end at 4; the previous trial point was negative.
  double X[4] = {1, 0, 4, 0}, F[4] = {-0.5, -1, 3, 0}, D[4] = {};
  int S[4] = {-1, -1, 1, 4};
  dist_root_step(X, F, D, S);
  EXPECT_EQ(S[3], 4);
  EXPECT_EQ(X[1], 1);    // the bracket moved up to the trial point
  EXPECT_EQ(X[0], 2.5);  // midpoint of the trial point and the other end
}

TEST(DistRootSearch, FindsARootAndStopsAtTheCap) {
  auto g = [](double x, int *st) {
    *st = 0;
    return x * x - 2;
  };
  double x = 0;
  int last = -1;
  ASSERT_EQ(dist_root_search(g, 0.0, 10.0, 1.0, 1.5, &x, &last), 0);
  EXPECT_NEAR(x, std::sqrt(2.0), 1e-12);
  EXPECT_EQ(last, 0);
  // No sign change in the box: the search wanders to its 2000 steps and still writes
  // its last trial point.
  auto h = [](double x, int *st) {
    *st = 0;
    return 1 + x * x;
  };
  x = NAN;
  EXPECT_EQ(dist_root_search(h, -1.0, 1.0, 0.2, 0.3, &x, &last), 2349);
  EXPECT_FALSE(std::isnan(x));
}

TEST(DistRootSearch, StandardGumbelLimitsReproduceExactly) {
  auto g = [](double z, int *st) {
    *st = 0;
    return std::exp(-z) * std::exp(-std::exp(-z)) - 1e-15;
  };
  double z = 0;
  ASSERT_EQ(dist_root_search(g, 0.0, 9999999.0, 0.0, 1.0, &z, nullptr), 0);
  EXPECT_EQ(z, 34.35820154965546);
  ASSERT_EQ(dist_root_search(g, -9999999.0, 0.0, 0.0, -1.0, &z, nullptr), 0);
  EXPECT_EQ(z, -3.643261368614092);
}

// ---- Incomplete beta and gamma ----

TEST(DistIncBeta, FaultsAndEnds) {
  int f = -1;
  const double lnB = dist_log_beta(2, 3);
  EXPECT_EQ(dist_incbeta(0.3, 0, 3, lnB, &f), 0.3);
  EXPECT_EQ(f, 1);
  EXPECT_EQ(dist_incbeta(1.3, 2, 3, lnB, &f), 1.3);
  EXPECT_EQ(f, 2);
  EXPECT_EQ(dist_incbeta(1, 2, 3, lnB, &f), 1);
  EXPECT_EQ(f, 0);
  EXPECT_NEAR(dist_incbeta(0.3, 2, 3, lnB, &f), 0.3483, 1e-10);
  EXPECT_EQ(dist_incbeta_inv(2, -1, lnB, 0.5, &f), 0.5);
  EXPECT_EQ(f, 1);
  EXPECT_EQ(dist_incbeta_inv(2, 3, lnB, 1.5, &f), 1.5);
  EXPECT_EQ(f, 2);
  EXPECT_EQ(dist_incbeta_inv(2, 3, lnB, 0, &f), 0);
  EXPECT_NEAR(dist_incbeta_inv(2, 3, lnB, 0.3483, &f), 0.3, 2e-7);
  EXPECT_EQ(f, 0);
}

TEST(DistIncBeta, InverseEndsForStartsAtTheEdge) {
  // A tiny second shape puts the start value at 1, where no Newton step is accepted.
  int f = 0;
  const double x = dist_incbeta_inv(2, 1e-20, dist_log_beta(2, 1e-20), 0.3, &f);
  EXPECT_GE(x, 0);
  EXPECT_LE(x, 1);
  const double y = dist_incbeta_inv(INFINITY, 2, dist_log_beta(INFINITY, 2), 0.3, &f);
  (void)y;  // no value to speak of, but the call ends
}

TEST(DistGammaCore, LogGammaShortcutAndSeries) {
  EXPECT_DOUBLE_EQ(dist_gamma_lngamma(12), std::log(39916800.0));
  EXPECT_EQ(dist_gamma_lngamma(1), 0);
  EXPECT_DOUBLE_EQ(dist_gamma_lngamma(3 * (1 - 1e-15)), std::log(2.0));
  EXPECT_EQ(dist_gamma_lngamma(13), dist_stirling_lngamma(13));
  EXPECT_EQ(dist_gamma_lngamma(12.5), dist_stirling_lngamma(12.5));
  EXPECT_NEAR(dist_gamma_lngamma(0.5), 0.5723649429139, 1e-12);
}

TEST(DistGammaCore, IncompleteGammaBranchesAndUnboundedArguments) {
  EXPECT_NEAR(dist_incgamma(1, 1, 0), 1 - std::exp(-1.0), 1e-14);  // series at y = 1
  EXPECT_NEAR(dist_incgamma(1, 2, 0), 1 - std::exp(-2.0), 1e-14);  // continued fraction
  const double l3 = dist_gamma_lngamma(3);
  EXPECT_NEAR(dist_incgamma(3, 3, l3), 1 - std::exp(-3.0) * 8.5, 1e-13);  // y = alpha
  EXPECT_EQ(dist_incgamma(2, 0, 0), 0);
  EXPECT_EQ(dist_incgamma(2.5, INFINITY, dist_gamma_lngamma(2.5)), 1);
  EXPECT_EQ(dist_incgamma(2.5, 1e300, dist_gamma_lngamma(2.5)), 1);
  EXPECT_EQ(dist_incgamma(1e300, 1e299, dist_gamma_lngamma(1e300)), 0);
  EXPECT_TRUE(std::isnan(dist_incgamma(2.5, NAN, 0)));
}

}  // namespace

namespace {

TEST(DistSpecialInternal, LogFactorialIsAPlainSum) {
  EXPECT_EQ(dist_log_factorial(-4), 0);
  EXPECT_EQ(dist_log_factorial(1), 0);
  EXPECT_NEAR(dist_log_factorial(5), std::log(120.0), 1e-14);
  EXPECT_NEAR(dist_log_factorial(20), std::lgamma(21.0), 1e-12);
}

TEST(DistSpecialInternal, UncheckedGammaDensityTakesAnyShape) {
  // No checks by design; a shape far below 0 must not reach the factorial shortcut.
  double r = 0;
  EXPECT_EQ(KXI_calcPdfGammaForLimit(1, 1, -1e300, &r), 0);
  EXPECT_EQ(KXI_calcPdfGammaForLimit(1, 1, -3, &r), 0);
}

}  // namespace
