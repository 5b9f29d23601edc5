// Binomial, hypergeometric and geometric functions: reference values, quantile round
// trips over the stored range, error cases, and the reuse and rebuild of CDF tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::CheckTableRoundTrip;
using kxdist::ErrCase;
using kxdist::IntResult;
using kxdist::kUntouched;
using kxdist::Table;

namespace {

// Builds C(n, k) by one multiplication and one division per step. After step i, c is C(n - k + i,
// i), a whole number, so dividing by i leaves no remainder and small arguments stay exact.
// Choose(10, 3) runs through 8, 36 and 120. With k = 0 the loop is skipped and the result is 1.
double Choose(int n, int k) {
  double c = 1;
  for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
  return c;
}

// The fixed values are fractions of 2^10: 252/1024 for five successes and (1 + 10 + 45 + 120)/1024
// for at most three. The quantile here is the first k whose CDF reaches the level: the CDF is
// 0.377 at 4 and 0.623 at 5, so level 0.5 gives 5.
TEST(DistBinomial, ReferenceValues) {
  double r = 0;
  int k = -1;
  ASSERT_EQ(KXcalcPdfBinomial(5, 10, 0.5, &r), 0);
  EXPECT_TRUE(kxdist::RelNear(r, 0.24609375, 1e-9));
  ASSERT_EQ(KXcalcCdfBinomial(3, 10, 0.5, &r), 0);
  EXPECT_TRUE(kxdist::RelNear(r, 0.171875, 1e-9));
  ASSERT_EQ(KXcalcCdfInverseBinomial(0.5, 10, 0.5, &k), 0);
  EXPECT_EQ(k, 5);
  // Every probability of (10, 0.5) and of (12, 0.3), single and table forms.
  for (const auto &np : {std::pair<int, double>{10, 0.5}, {12, 0.3}}) {
    // One table serves both table forms for a pair, since they share kind and parameters. At most
    // 7 header slots and 13 values are needed, for n = 12.
    std::vector<double> t = Table(40);
    double cum = 0;
    for (int x = 0; x <= np.first; ++x) {
      const double want =
          Choose(np.first, x) * std::pow(np.second, x) * std::pow(1 - np.second, np.first - x);
      // The sum has to take in the current term before the CDF check below, because the CDF
      // includes x itself.
      cum += want;
      ASSERT_EQ(KXcalcPdfBinomial(x, np.first, np.second, &r), 0);
      EXPECT_TRUE(kxdist::RelNear(r, want, 1e-9)) << x;
      ASSERT_EQ(KXcalcMultiplePdfBinomial(x, np.first, np.second, t.data(), &r), 0);
      EXPECT_TRUE(kxdist::RelNear(r, want, 1e-9)) << x;
      ASSERT_EQ(KXcalcMultipleCdfBinomial(x, np.first, np.second, t.data(), &r), 0);
      EXPECT_TRUE(kxdist::RelNear(r, cum, 1e-9)) << x;
    }
  }
}

// Covers laws with all their mass on one point, and the statuses at the edges of the stored range.
// Status 2353 still delivers a result, the limiting 0 or 1, so both status and value are checked.
TEST(DistBinomial, DegenerateAndTruncatedCases) {
  double r = 0;
  int k = -1;
  ASSERT_EQ(KXcalcPdfBinomial(0, 0, 0.3, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcCdfBinomial(0, 0, 0.3, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcPdfBinomial(0, 5, 0, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcPdfBinomial(1, 5, 0, &r), 0);
  EXPECT_EQ(r, 0);
  // With p = 0, x = 1 above is answered with status 0, while x = 2 has the same density 0 but
  // counts as truncated.
  EXPECT_EQ(KXcalcPdfBinomial(2, 5, 0, &r), 2353);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcPdfBinomial(5, 5, 1, &r), 0);
  EXPECT_EQ(r, 1);
  // Far tails lie outside the stored range.
  EXPECT_EQ(KXcalcCdfBinomial(5, 100, 0.5, &r), 2353);
  EXPECT_EQ(r, 0);
  // At x = n the CDF is 1 by definition and comes with status 0. One step lower, x = 99 also
  // returns 1, but as a cut value with 2353.
  EXPECT_EQ(KXcalcCdfBinomial(100, 100, 0.5, &r), 0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcCdfBinomial(99, 100, 0.5, &r), 2353);
  EXPECT_EQ(r, 1);
  // A point above n is reported as truncation (2353), not as the argument error 2347 that a
  // negative x gets.
  EXPECT_EQ(KXcalcPdfBinomial(101, 100, 0.5, &r), 2353);
  EXPECT_EQ(r, 0);
  // The single form answers level 1 with a k short of n and 2353. The exact k is left open, only
  // bounded between the mean 50 and n = 100. The table form below returns n itself with status 0.
  EXPECT_EQ(KXcalcCdfInverseBinomial(1, 100, 0.5, &k), 2353);
  EXPECT_LT(k, 100);
  EXPECT_GT(k, 50);
  std::vector<double> t = Table(200);
  EXPECT_EQ(KXcalcMultipleCdfInverseBinomial(1, 100, 0.5, t.data(), &k), 0);
  EXPECT_EQ(k, 100);
  EXPECT_EQ(KXcalcCdfInverseBinomial(0, 100, 0.5, &k), 2353);
  EXPECT_GT(k, 0);
  EXPECT_EQ(KXcalcMultipleCdfInverseBinomial(0, 100, 0.5, t.data(), &k), 0);
  // Slot 2 of the table holds the lowest stored x, which is what the table form returns for level
  // 0.
  EXPECT_EQ(k, static_cast<int>(t[2]));
  // Too wide for the private table of the single forms.
  EXPECT_EQ(KXcalcCdfInverseBinomial(0.5, 1000000000, 0.5, &k), 2350);
}

TEST(DistBinomial, QuantileRoundTripsOverTheStoredRange) {
  for (const auto &np : {std::pair<int, double>{10, 0.5}, {40, 0.3}}) {
    CheckTableRoundTrip(
        200,
        [&](double *t, double *r) {
          // The lambda asks for x = 0, which lies in the support of both pairs, so the call passes
          // the argument checks and leaves a filled table in t.
          return KXcalcMultipleCdfBinomial(0, np.first, np.second, t, r);
        },
        [&](double q, int *k) { return KXcalcCdfInverseBinomial(q, np.first, np.second, k); },
        [&](double q, double *t, int *k) {
          return KXcalcMultipleCdfInverseBinomial(q, np.first, np.second, t, k);
        });
  }
}

// Several rows break two rules at once to pin the order of checks: n = -1 with x = -1 must give
// 2348, so parameters are tested before the point or the level. A negative x (2347) sets the
// result to 0, while the other errors leave it untouched.
TEST(DistBinomial, ErrorCasesInCheckOrder) {
  std::vector<double> t = Table(100);
  // The lambdas capture this pointer, so t must neither be resized nor go out of scope before
  // RunErrCases returns.
  double *tb = t.data();
  kxdist::RunErrCases({
      {"pdf n<0", [](double *r) { return KXcalcPdfBinomial(-1, -1, 0.5, r); }, 2348, kUntouched},
      {"pdf p>1", [](double *r) { return KXcalcPdfBinomial(1, 5, 1.5, r); }, 2348, kUntouched},
      {"pdf p NaN", [](double *r) { return KXcalcPdfBinomial(1, 5, NAN, r); }, 2348, kUntouched},
      {"pdf x<0", [](double *r) { return KXcalcPdfBinomial(-1, 5, 0.5, r); }, 2347, 0},
      {"cdf p<0", [](double *r) { return KXcalcCdfBinomial(1, 5, -0.1, r); }, 2348, kUntouched},
      {"cdf x<0", [](double *r) { return KXcalcCdfBinomial(-2, 5, 0.5, r); }, 2347, 0},
      {"inv p NaN", IntResult([](int *k) { return KXcalcCdfInverseBinomial(2, 5, NAN, k); }), 2348,
       kUntouched},
      {"inv q>1", IntResult([](int *k) { return KXcalcCdfInverseBinomial(1.5, 5, 0.5, k); }), 2344,
       kUntouched},
      {"inv q NaN", IntResult([](int *k) { return KXcalcCdfInverseBinomial(NAN, 5, 0.5, k); }),
       2344, kUntouched},
      {"mpdf n<0", [tb](double *r) { return KXcalcMultiplePdfBinomial(1, -3, 0.5, tb, r); }, 2348,
       kUntouched},
      {"mpdf x<0", [tb](double *r) { return KXcalcMultiplePdfBinomial(-1, 5, 0.5, tb, r); }, 2347,
       0},
      {"mcdf x<0", [tb](double *r) { return KXcalcMultipleCdfBinomial(-1, 5, 0.5, tb, r); }, 2347,
       0},
      {"minv q<0",
       IntResult([tb](int *k) { return KXcalcMultipleCdfInverseBinomial(-0.5, 5, 0.5, tb, k); }),
       2344, kUntouched},
      {"mpdf null table",
       [](double *r) { return KXcalcMultiplePdfBinomial(1, 5, 0.5, nullptr, r); }, 2010,
       kUntouched},
  });
  EXPECT_EQ(KXcalcPdfBinomial(1, 5, 0.5, nullptr), 2010);
}

// Pins the table layout callers can see: slot 0 is the kind, slot 2 the first stored x, slot 4 the
// index where the values start, and the parameters follow from slot 5. The binomial has two
// parameters and its values start at 7; the hypergeometric has three and starts at 8.
TEST(DistCdfTable, BuiltOnceReusedAndRebuiltForOtherParameters) {
  std::vector<double> t = Table(64);
  double r = 0;
  ASSERT_EQ(KXcalcMultipleCdfBinomial(3, 10, 0.5, t.data(), &r), 0);
  EXPECT_EQ(t[0], KX_DIST_BINOMIAL);
  EXPECT_EQ(t[4], 7);
  EXPECT_EQ(t[5], 10);
  EXPECT_EQ(t[6], 0.5);
  // Mark a stored value: a second call with the same parameters reads it back, so
  // nothing was rebuilt.
  const int slot = 7 + 3 - static_cast<int>(t[2]);
  // The true CDF here is 0.171875, so 0.4242 can come back only if the call reads the table.
  t[slot] = 0.4242;
  ASSERT_EQ(KXcalcMultipleCdfBinomial(3, 10, 0.5, t.data(), &r), 0);
  EXPECT_EQ(r, 0.4242);
  // Another p rebuilds.
  ASSERT_EQ(KXcalcMultipleCdfBinomial(3, 10, 0.25, t.data(), &r), 0);
  EXPECT_EQ(t[6], 0.25);
  // The value at x = 3 is 813564/4^10, so the rebuild also replaced the marked entry.
  EXPECT_TRUE(kxdist::RelNear(r, 0.7758750915527344, 1e-9));
  // A binomial table handed to the hypergeometric forms becomes a hypergeometric one.
  ASSERT_EQ(KXcalcMultipleCdfHyperGeometric(1, 10, 3, 4, t.data(), &r), 0);
  EXPECT_EQ(t[0], KX_DIST_HYPER_GEOMETRIC);
  EXPECT_EQ(t[4], 8);
  EXPECT_EQ(t[5], 10);
  EXPECT_EQ(t[6], 3);
  EXPECT_EQ(t[7], 4);
  EXPECT_TRUE(kxdist::RelNear(r, 2.0 / 3, 1e-9));
}

TEST(DistCdfTable, ShortTablesFailWithCodeAndParametersCleared) {
  // Room for the header and two values, not for the distribution: the build fails and
  // clears the header, so that the next call builds again.
  std::vector<double> t = Table(10);
  double r = kUntouched;
  EXPECT_EQ(KXcalcMultiplePdfBinomial(50, 100, 0.5, t.data(), &r), 2350);
  EXPECT_EQ(r, kUntouched);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[5], 0);
  EXPECT_EQ(t[6], 0);
  // The hypergeometric header takes 8 slots, so this table has room for just two values, far fewer
  // than this law needs.
  std::vector<double> h = Table(10);
  int k = kxdist::kUntouchedInt;
  EXPECT_EQ(KXcalcMultipleCdfInverseHyperGeometric(0.5, 1000, 500, 500, h.data(), &k), 2350);
  EXPECT_EQ(k, kxdist::kUntouchedInt);
  EXPECT_EQ(h[0], 0);
  EXPECT_EQ(h[5], 0);
  EXPECT_EQ(h[6], 0);
  EXPECT_EQ(h[7], 0);
  // Below the header plus two values nothing is written at all.
  std::vector<double> s = Table(8);
  // The whole vector is compared afterwards, so a change to any slot would show. The size 8 is one
  // below the smallest usable binomial table, 7 + 2 = 9.
  const std::vector<double> before = s;
  EXPECT_EQ(KXcalcMultipleCdfBinomial(1, 3, 0.5, s.data(), &r), 2350);
  EXPECT_EQ(s, before);
  // A table whose header slots hold no whole numbers is refused by the lookups.
  std::vector<double> g = Table(20);
  // A valid table has to exist first: kind and parameters then match in the calls below, and only
  // the damaged slot 3 can cause the refusal. Converting 1e300 or NaN to int would be undefined
  // behaviour.
  ASSERT_EQ(KXcalcMultipleCdfBinomial(1, 3, 0.5, g.data(), &r), 0);
  g[3] = 1e300;
  EXPECT_EQ(KXcalcMultipleCdfBinomial(1, 3, 0.5, g.data(), &r), 2350);
  g[3] = NAN;
  EXPECT_EQ(KXcalcMultiplePdfBinomial(1, 3, 0.5, g.data(), &r), 2350);
}

TEST(DistHyperGeometric, ReferenceValues) {
  double r = 0;
  int k = -1;
  ASSERT_EQ(KXcalcPdfHyperGeometric(1, 10, 4, 3, &r), 0);
  EXPECT_TRUE(kxdist::RelNear(r, 0.5, 1e-9));
  // Sums of 35, 105, 63 and 7 out of C(10, 4) = 210.
  const double cum[] = {1.0 / 6, 2.0 / 3, 29.0 / 30, 1.0};
  for (int x = 0; x <= 3; ++x) {
    ASSERT_EQ(KXcalcCdfHyperGeometric(x, 10, 3, 4, &r), 0);
    EXPECT_TRUE(kxdist::RelNear(r, cum[x], 1e-9)) << x;
  }
  ASSERT_EQ(KXcalcCdfInverseHyperGeometric(0.5, 10, 3, 4, &k), 0);
  EXPECT_EQ(k, 1);
  // Support starting above 0.
  ASSERT_EQ(KXcalcPdfHyperGeometric(5, 50, 10, 45, &r), 0);
  // The support starts at K + n - N = 10 + 45 - 50 = 5, where the density is C(10, 5) C(40, 40) /
  // C(50, 45). The point 4 is therefore an argument error with result 0, and level 0 yields 5 with
  // status 0, unlike the single binomial form.
  EXPECT_TRUE(kxdist::RelNear(r, 252.0 / 2118760, 1e-9));
  EXPECT_EQ(KXcalcPdfHyperGeometric(4, 50, 10, 45, &r), 2347);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfInverseHyperGeometric(0, 50, 10, 45, &k), 0);
  EXPECT_EQ(k, 5);
  ASSERT_EQ(KXcalcPdfHyperGeometric(0, 20, 0, 7, &r), 0);
  EXPECT_EQ(r, 1);
  // The top of the support, even where the table would not reach it.
  ASSERT_EQ(KXcalcCdfInverseHyperGeometric(1, 100000, 50000, 50000, &k), 0);
  EXPECT_EQ(k, 50000);
  // K n beyond 32 bits in the mode.
  ASSERT_EQ(KXcalcPdfHyperGeometric(25000, 100000, 50000, 50000, &r), 0);
  // The standard deviation is about 79, so the peak is near 0.3989/79 = 0.00505; the bound sits
  // just under it.
  EXPECT_GT(r, 0.005);
}

TEST(DistHyperGeometric, QuantileRoundTripsOverTheStoredRange) {
  const int sets[][3] = {{10, 3, 4}, {50, 10, 45}, {200, 60, 50}};
  for (const auto &s : sets) {
    // The CDF call must start at the lowest point of the support, since anything below it is
    // refused with 2347. For {50, 10, 45} this is 5, for the other two sets 0.
    const int lo = std::max(0, s[1] + s[2] - s[0]);
    CheckTableRoundTrip(
        200,
        [&](double *t, double *r) {
          return KXcalcMultipleCdfHyperGeometric(lo, s[0], s[1], s[2], t, r);
        },
        [&](double q, int *k) { return KXcalcCdfInverseHyperGeometric(q, s[0], s[1], s[2], k); },
        [&](double q, double *t, int *k) {
          return KXcalcMultipleCdfInverseHyperGeometric(q, s[0], s[1], s[2], t, k);
        });
  }
}

// For N = 5, K = 8, n = 3 the support would run from 6 to 3. Densities and CDFs answer 2347 with
// 0, quantiles 2348 with the result untouched. Levels 0 and 1 are included because they too must
// meet the parameter check before returning an end of the support.
TEST(DistHyperGeometric, EmptySupportEndsEveryFunction) {
  // K or n above N: every point lies outside the (empty) support, and the quantiles
  // reject the parameters instead of building a table that never normalises.
  std::vector<double> t = Table(100);
  double *tb = t.data();
  kxdist::RunErrCases({
      {"pdf K>N", [](double *r) { return KXcalcPdfHyperGeometric(1, 5, 8, 3, r); }, 2347, 0},
      {"cdf n>N", [](double *r) { return KXcalcCdfHyperGeometric(2, 5, 3, 9, r); }, 2347, 0},
      {"mpdf K>N", [tb](double *r) { return KXcalcMultiplePdfHyperGeometric(1, 5, 8, 3, tb, r); },
       2347, 0},
      {"inv K>N", IntResult([](int *k) { return KXcalcCdfInverseHyperGeometric(0.5, 5, 8, 3, k); }),
       2348, kUntouched},
      {"inv q=0 n>N",
       IntResult([](int *k) { return KXcalcCdfInverseHyperGeometric(0, 5, 3, 9, k); }), 2348,
       kUntouched},
      {"inv q=1 K>N",
       IntResult([](int *k) { return KXcalcCdfInverseHyperGeometric(1, 5, 8, 3, k); }), 2348,
       kUntouched},
      {"pdf K + n - N beyond the int range",
       [](double *r) { return KXcalcPdfHyperGeometric(0, 0, INT_MAX, INT_MAX, r); }, 2347, 0},
      {"inv K + n - N beyond the int range", IntResult([](int *k) {
         return KXcalcCdfInverseHyperGeometric(0.5, 0, INT_MAX, INT_MAX, k);
       }),
       2348, kUntouched},
      {"minv K>N", IntResult([tb](int *k) {
         return KXcalcMultipleCdfInverseHyperGeometric(0.3, 5, 8, 3, tb, k);
       }),
       2348, kUntouched},
  });
  EXPECT_EQ(t[0], 0);  // no table was built
}

// The rows with N = -1 and n = -1 also carry a bad x or level, so 2348 must win over 2347 and
// 2344. The upper end of the support is min(K, n), which makes x = 4 too large for K = 3, n = 4.
TEST(DistHyperGeometric, ErrorCasesInCheckOrder) {
  std::vector<double> t = Table(100);
  double *tb = t.data();
  kxdist::RunErrCases({
      {"pdf N<0", [](double *r) { return KXcalcPdfHyperGeometric(-1, -1, 2, 2, r); }, 2348,
       kUntouched},
      {"cdf K<0", [](double *r) { return KXcalcCdfHyperGeometric(0, 5, -2, 2, r); }, 2348,
       kUntouched},
      {"pdf x>hi", [](double *r) { return KXcalcPdfHyperGeometric(4, 10, 3, 4, r); }, 2347, 0},
      {"mcdf x<lo",
       [tb](double *r) { return KXcalcMultipleCdfHyperGeometric(4, 50, 10, 45, tb, r); }, 2347, 0},
      {"inv n<0", IntResult([](int *k) { return KXcalcCdfInverseHyperGeometric(2, 5, 2, -1, k); }),
       2348, kUntouched},
      {"inv q>1", IntResult([](int *k) { return KXcalcCdfInverseHyperGeometric(2, 10, 3, 4, k); }),
       2344, kUntouched},
      {"minv q NaN", IntResult([tb](int *k) {
         return KXcalcMultipleCdfInverseHyperGeometric(NAN, 10, 3, 4, tb, k);
       }),
       2344, kUntouched},
  });
}

// Here x counts the failures before the first success: the density is p (1 - p)^x, so 0.5^4 =
// 0.0625 at 3, and the CDF is 1 - (1 - p)^(x + 1), so 0.875 at 2. With p = 1 all mass lies at 0,
// yet level 1 still gives INT_MAX.
TEST(DistGeometric, ReferenceValuesAndLimits) {
  double r = 0;
  int k = -1;
  ASSERT_EQ(KXcalcPdfGeometric(3, 0.5, &r), 0);
  EXPECT_TRUE(kxdist::RelNear(r, 0.0625, 1e-9));
  ASSERT_EQ(KXcalcCdfGeometric(2, 0.5, &r), 0);
  EXPECT_TRUE(kxdist::RelNear(r, 0.875, 1e-9));
  ASSERT_EQ(KXcalcPdfGeometric(0, 1, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcPdfGeometric(4, 1, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfGeometric(7, 1, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcCdfInverseGeometric(1, 1, &k), 0);
  EXPECT_EQ(k, INT_MAX);
  ASSERT_EQ(KXcalcCdfInverseGeometric(1, 0.3, &k), 0);
  EXPECT_EQ(k, INT_MAX);
  const struct {
    double q;
    int want;
  } cases[] = {{0.5, 0}, {0.6, 0}, {0.75, 1}};
  // The CDF is 0.5 at 0 and 0.75 at 1. Level 0.6 falls between them and gives the lower point,
  // while 0.75 is met exactly and gives 1.
  for (const auto &c : cases) {
    ASSERT_EQ(KXcalcCdfInverseGeometric(c.q, 0.5, &k), 0);
    EXPECT_EQ(k, c.want) << c.q;
  }
  // A quotient beyond the int range (1 - p rounds to 1) gives the largest int, not a
  // conversion of an out-of-range double.
  ASSERT_EQ(KXcalcCdfInverseGeometric(0.9, 1e-300, &k), 0);
  EXPECT_EQ(k, INT_MAX);
  // Here 1 - p is still below 1, and ln(0.1) / ln(1 - p) is finite, about 2.3e12, but far above
  // INT_MAX.
  ASSERT_EQ(KXcalcCdfInverseGeometric(0.9, 1e-12, &k), 0);
  EXPECT_EQ(k, INT_MAX);
}

// This rounds the other way from the binomial quantile, which takes the first point reaching the
// level. Levels are midpoints between neighbouring CDF values, so rounding cannot tip the answer:
// for p = 0.5 and x = 2, the level 0.90625 lies between 0.875 and 0.9375.
TEST(DistGeometric, QuantileIsTheLargestXWithCdfAtMostTheLevel) {
  for (double p : {0.5, 0.2}) {
    for (int x = 0; x < 40; ++x) {
      double f0 = 0, f1 = 0;
      ASSERT_EQ(KXcalcCdfGeometric(x, p, &f0), 0);
      ASSERT_EQ(KXcalcCdfGeometric(x + 1, p, &f1), 0);
      // Once the CDF rounds to 1 the midpoint may be 1 as well, and level 1 answers INT_MAX rather
      // than x.
      if (!(f1 < 1)) break;
      int k = -1;
      ASSERT_EQ(KXcalcCdfInverseGeometric((f0 + f1) / 2, p, &k), 0);
      EXPECT_EQ(k, x) << "p " << p;
    }
  }
}

// The smallest CDF value is p, at x = 0, so a level below p has no x with a CDF at or under it and
// is refused with 2344. With p = 1 this rules out every level but 1. The row with x = -1 and p NaN
// shows that p is checked first.
TEST(DistGeometric, ErrorCasesInCheckOrder) {
  kxdist::RunErrCases({
      {"pdf p=0", [](double *r) { return KXcalcPdfGeometric(1, 0, r); }, 2348, kUntouched},
      {"pdf p NaN", [](double *r) { return KXcalcPdfGeometric(-1, NAN, r); }, 2348, kUntouched},
      {"pdf x<0", [](double *r) { return KXcalcPdfGeometric(-1, 0.5, r); }, 2347, 0},
      {"cdf p>1", [](double *r) { return KXcalcCdfGeometric(1, 1.5, r); }, 2348, kUntouched},
      {"cdf x<0", [](double *r) { return KXcalcCdfGeometric(-1, 0.5, r); }, 2347, 0},
      {"inv p<0", IntResult([](int *k) { return KXcalcCdfInverseGeometric(0.5, -1, k); }), 2348,
       kUntouched},
      {"inv q<p", IntResult([](int *k) { return KXcalcCdfInverseGeometric(0.4, 0.5, k); }), 2344,
       kUntouched},
      {"inv q>1", IntResult([](int *k) { return KXcalcCdfInverseGeometric(1.1, 0.5, k); }), 2344,
       kUntouched},
      {"inv q NaN", IntResult([](int *k) { return KXcalcCdfInverseGeometric(NAN, 0.5, k); }), 2344,
       kUntouched},
      {"inv p=1 q<1", IntResult([](int *k) { return KXcalcCdfInverseGeometric(0.99, 1, k); }), 2344,
       kUntouched},
  });
}

}  // namespace
