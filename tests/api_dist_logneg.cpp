// Logarithmic and negative binomial functions, single and table forms: reference
// values, tail limits, quantile round trips, the table fills with their lengths, reuse
// and refill, and error cases.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::CheckQuantileAgainstCdf;
using kxdist::CheckTableRoundTrip;
using kxdist::IntResult;
using kxdist::kUntouched;
using kxdist::RelNear;
using kxdist::Table;

namespace {

// ---- Logarithmic ----

TEST(DistLogarithmic, ReferenceValuesAndLimit) {
  double r = 0;
  // With p = 0.5 the norming factor is 1 / ln 2, so P(1) = 0.5 / ln 2 = 0.7213 and P(2) = 0.125 /
  // ln 2 = 0.1803, which add up to the 0.9017 expected here.
  ASSERT_EQ(KXcalcCdfLogarithmic(2, 0.5, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.9016844005556021, 1e-9));
  ASSERT_EQ(KXcalcPdfLogarithmic(1, 0.5, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.7213475204444817, 1e-12));
  ASSERT_EQ(KXcalcPdfLogarithmic(3, 0.5, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.125 / (3 * std::log(2.0)), 1e-12));
  int k = 0;
  // The limit is the first k whose probability falls below 1e-15. At p = 0.5, P(44) is about
  // 1.9e-15 and P(45) about 9.1e-16, hence 45. The calls below check both sides of that boundary,
  // so moving the threshold or using <= instead of < shows up here.
  ASSERT_EQ(KXcalcLimitingXLogarithmic(0.5, &k), 0);
  EXPECT_EQ(k, 45);
  ASSERT_EQ(KXcalcPdfLogarithmic(45, 0.5, &r), 0);
  EXPECT_LT(r, 1e-15);
  ASSERT_EQ(KXcalcPdfLogarithmic(44, 0.5, &r), 0);
  EXPECT_GE(r, 1e-15);
  ASSERT_EQ(KXcalcCdfLogarithmic(45, 0.5, &r), 0);
  EXPECT_NEAR(r, 1, 1e-14);
  // 2353 reports a point past the limit, but unlike the parameter errors it still delivers a
  // result: the CDF is set to its limiting value 1. The limit itself, k = 45, is still computed
  // with status 0.
  EXPECT_EQ(KXcalcCdfLogarithmic(46, 0.5, &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcCdfLogarithmic(2000000000, 0.5, &r), 2353);  // ends early: terms vanish
  EXPECT_EQ(r, 1);
  // Near 1 the CDF is computed while it stays at or below 0.9 and refused above.
  ASSERT_EQ(KXcalcPdfLogarithmic(1, 0.99995, &r), 0);
  // P(1) is 0.99995 / 9.90, about 0.101, far below the 0.9 up to which such a large p is accepted.
  ASSERT_EQ(KXcalcCdfLogarithmic(1, 0.99995, &r), 0);
  EXPECT_LT(r, 0.9);
  // The marker value lets the next check tell a refused call, which must leave the output alone,
  // from one that wrote something before it failed.
  r = kUntouched;
  EXPECT_EQ(KXcalcCdfLogarithmic(2000000, 0.99995, &r), 2348);
  EXPECT_EQ(r, kUntouched);
}

// Levels 0 and 1 have no ordinary quantile and are pinned separately. Between them the quantile is
// compared with the CDF over the support up to the limit.
TEST(DistLogarithmic, QuantileEndsAndRoundTrips) {
  int k = -1;
  // Level 0 gives k = 0, one below the support, with status 0. The table form answers the same
  // level with its first stored k, which is 1.
  ASSERT_EQ(KXcalcCdfInverseLogarithmic(0, 0.5, &k), 0);
  EXPECT_EQ(k, 0);
  // At p = 0.03, P(1) is already about 0.985, so the first point of the support satisfies level
  // 0.5.
  ASSERT_EQ(KXcalcCdfInverseLogarithmic(0.5, 0.03, &k), 0);
  EXPECT_EQ(k, 1);
  EXPECT_EQ(KXcalcCdfInverseLogarithmic(1, 0.5, &k), 2353);
  EXPECT_EQ(k, 45);
  for (double p : {0.5, 0.9}) {
    int top = 0;
    ASSERT_EQ(KXcalcLimitingXLogarithmic(p, &top), 0);
    CheckQuantileAgainstCdf(
        1, top,
        [&](int x) {
          // The lambda returns a value, so it has to use EXPECT_EQ: the ASSERT macros contain a
          // plain return and compile only in functions returning void.
          double f = 0;
          EXPECT_EQ(KXcalcCdfLogarithmic(x, p, &f), 0);
          return f;
        },
        [&](double q, int *r) { return KXcalcCdfInverseLogarithmic(q, p, r); });
    // 600 slots have to hold the slower decay at p = 0.9 as well, where the probabilities drop
    // below 1e-15 only at a k near 270.
    CheckTableRoundTrip(
        600, [&](double *t, double *r) { return KXcalcMultipleCdfLogarithmic(1, p, t, r); },
        nullptr, [&](double q, double *t, int *x) {
          return KXcalcMultipleCdfInverseLogarithmic(q, p, t, x);
        });
  }
}

// The table holds a header followed by running sums: t[0] is the distribution code, t[2] and t[3]
// the first and last k, t[4] the index of the first sum and t[5] the parameter p. The sum for k is
// therefore at t[6 + k - 1], so k = 2 is read from t[7] and k = 45 from t[50]. 52 slots is the
// smallest size that works, as the 51-slot case further down shows.
TEST(DistLogarithmicTable, FillLengthReuseAndLookups) {
  std::vector<double> t = Table(52);
  double r = 0;
  int k = -1;
  // The first lookup fills the table; the ones after it with the same p read the stored sums. A
  // probability is the difference of two neighbouring sums, and for k = 1 it is the first sum
  // itself.
  ASSERT_EQ(KXcalcMultiplePdfLogarithmic(1, 0.5, t.data(), &r), 0);
  EXPECT_TRUE(RelNear(r, 0.7213475204444817, 1e-12));
  EXPECT_EQ(t[0], KX_DIST_LOGARITHMIC);
  EXPECT_EQ(t[2], 1);
  EXPECT_EQ(t[3], 45);
  EXPECT_EQ(t[4], 6);
  EXPECT_EQ(t[5], 0.5);
  ASSERT_EQ(KXcalcMultipleCdfLogarithmic(2, 0.5, t.data(), &r), 0);
  EXPECT_TRUE(RelNear(r, 0.9016844005556021, 1e-12));
  // Past the last stored k nothing is looked up: the CDF becomes 1 and the probability 0, both
  // with 2353.
  EXPECT_EQ(KXcalcMultipleCdfLogarithmic(46, 0.5, t.data(), &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcMultiplePdfLogarithmic(46, 0.5, t.data(), &r), 2353);
  EXPECT_EQ(r, 0);
  // In the table form level 1 is an ordinary request with status 0, while the single form reports
  // 2353 for the same k = 45.
  ASSERT_EQ(KXcalcMultipleCdfInverseLogarithmic(1, 0.5, t.data(), &k), 0);
  EXPECT_EQ(k, 45);
  ASSERT_EQ(KXcalcMultipleCdfInverseLogarithmic(0, 0.5, t.data(), &k), 0);
  EXPECT_EQ(k, 1);
  // A level one step above the last stored sum is reached by no entry. The search must then stop
  // at the last k instead of running on into the slots behind it.
  ASSERT_EQ(KXcalcMultipleCdfInverseLogarithmic(std::nextafter(t[50], 2.0), 0.5, t.data(), &k), 0);
  EXPECT_EQ(k, 45);
  // A marked value is read back; another p refills, and so does the first p again.
  t[7] = 0.4242;
  // k = 2 is read from t[6 + 2 - 1] = t[7], so getting the planted number back proves that no
  // refill took place.
  ASSERT_EQ(KXcalcMultipleCdfLogarithmic(2, 0.5, t.data(), &r), 0);
  EXPECT_EQ(r, 0.4242);
  ASSERT_EQ(KXcalcMultipleCdfLogarithmic(2, 0.3, t.data(), &r), 0);
  EXPECT_EQ(t[5], 0.3);
  // The planted 0.4242 must be gone now. If the change of p had replaced only the header, the old
  // sums would still be returned here.
  ASSERT_EQ(KXcalcMultipleCdfLogarithmic(2, 0.5, t.data(), &r), 0);
  EXPECT_TRUE(RelNear(r, 0.9016844005556021, 1e-12));
  // One slot short, and a table of 8: 2350 with the code cleared, and a fill again next.
  for (int n : {51, 8}) {
    // The lookup functions take no length argument, so the capacity has to come from what
    // initializing the table left in it.
    std::vector<double> s = Table(n);
    r = kUntouched;
    EXPECT_EQ(KXcalcMultipleCdfLogarithmic(2, 0.5, s.data(), &r), 2350) << n;
    EXPECT_EQ(r, kUntouched);
    // A cleared code keeps a half-filled table from passing as a valid one. The second call must
    // therefore try the fill again and fail with 2350, not return a partial sum.
    EXPECT_EQ(s[0], 0) << n;
    EXPECT_EQ(KXcalcMultipleCdfLogarithmic(2, 0.5, s.data(), &r), 2350) << n;
  }
}

TEST(DistLogarithmic, ErrorCasesInCheckOrder) {
  std::vector<double> t = Table(60);
  // The lambdas capture this pointer by value, so the vector must neither be resized nor destroyed
  // while the cases run.
  double *tb = t.data();
  // Each row gives a name, a call, the expected status and the expected output. A bad p or level
  // leaves the output untouched, while a k below the support gives 2347 and writes 0. The first
  // row passes both k = -1 and p = 0 and expects 2348, which fixes that p is checked before k.
  kxdist::RunErrCases({
      {"pdf p=0", [](double *r) { return KXcalcPdfLogarithmic(-1, 0, r); }, 2348, kUntouched},
      {"pdf p=1", [](double *r) { return KXcalcPdfLogarithmic(1, 1, r); }, 2348, kUntouched},
      {"pdf p NaN", [](double *r) { return KXcalcPdfLogarithmic(1, NAN, r); }, 2348, kUntouched},
      // 1 - p rounds to 1: ln(1 - p) would be 0 in every formula.
      {"pdf p tiny", [](double *r) { return KXcalcPdfLogarithmic(1, 1e-17, r); }, 2348,
       kUntouched},
      {"cdf p tiny", [](double *r) { return KXcalcCdfLogarithmic(1, 1e-17, r); }, 2348,
       kUntouched},
      {"inv p tiny", IntResult([](int *k) { return KXcalcCdfInverseLogarithmic(0.5, 1e-17, k); }),
       2348, kUntouched},
      {"mcdf p tiny", [tb](double *r) { return KXcalcMultipleCdfLogarithmic(1, 1e-17, tb, r); },
       2348, kUntouched},
      {"pdf k=0", [](double *r) { return KXcalcPdfLogarithmic(0, 0.5, r); }, 2347, 0},
      {"cdf k<0", [](double *r) { return KXcalcCdfLogarithmic(-3, 0.5, r); }, 2347, 0},
      {"inv p>0.9999",
       IntResult([](int *k) { return KXcalcCdfInverseLogarithmic(0.5, 0.99995, k); }), 2348,
       kUntouched},
      {"inv q>1", IntResult([](int *k) { return KXcalcCdfInverseLogarithmic(1.5, 0.5, k); }), 2344,
       kUntouched},
      {"lim p>0.9999", IntResult([](int *k) { return KXcalcLimitingXLogarithmic(0.99995, k); }),
       2348, kUntouched},
      {"mpdf k=0", [tb](double *r) { return KXcalcMultiplePdfLogarithmic(0, 0.5, tb, r); }, 2347,
       0},
      {"mcdf p=1", [tb](double *r) { return KXcalcMultipleCdfLogarithmic(1, 1, tb, r); }, 2348,
       kUntouched},
      {"minv q<0",
       IntResult([tb](int *k) { return KXcalcMultipleCdfInverseLogarithmic(-1, 0.5, tb, k); }),
       2344, kUntouched},
  });
  // The table calls above must all be refused before a fill begins, including the one with a valid
  // p and k = 0.
  EXPECT_EQ(t[0], 0);
}

// ---- Negative binomial ----

TEST(DistNegativeBinomial, ReferenceValues) {
  double r = 0;
  int k = -1;
  // X counts the failures before the r-th success. For r = 5 and p = 0.5 the terms are 1, 2.5,
  // 3.75 and 4.375 thirty-seconds, so F(3) = 11.625 / 32 = 0.36328125 and P(3) = 4.375 / 32.
  ASSERT_EQ(KXcalcCdfNegativeBinomial(3, 5, 0.5, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.36328125, 1e-9));
  ASSERT_EQ(KXcalcPdfNegativeBinomial(3, 5, 0.5, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.13671875, 1e-9));
  // F(3) = 0.363 misses the level and F(4) = 0.5 reaches it, so the smallest k is 4.
  ASSERT_EQ(KXcalcCdfInverseNegativeBinomial(0.45, 5, 0.5, &k), 0);
  EXPECT_EQ(k, 4);
  // At k = 0 only p^r is left, which also checks that r need not be an integer.
  ASSERT_EQ(KXcalcPdfNegativeBinomial(0, 2.5, 0.3, &r), 0);
  EXPECT_TRUE(RelNear(r, std::pow(0.3, 2.5), 1e-9));
  ASSERT_EQ(KXcalcCdfNegativeBinomial(0, 2.5, 0.3, &r), 0);
  EXPECT_TRUE(RelNear(r, std::pow(0.3, 2.5), 1e-9));
  for (int x = 0; x < 12; ++x) {  // r = 1 is the geometric distribution
    ASSERT_EQ(KXcalcPdfNegativeBinomial(x, 1, 0.3, &r), 0);
    EXPECT_TRUE(RelNear(r, 0.3 * std::pow(0.7, x), 1e-9)) << x;
    ASSERT_EQ(KXcalcCdfNegativeBinomial(x, 1, 0.3, &r), 0);
    EXPECT_TRUE(RelNear(r, 1 - std::pow(0.7, x + 1), 1e-9)) << x;
  }
  // F(0) = p = 0.6 already covers the level, so the search must be able to return the lowest
  // point, 0.
  ASSERT_EQ(KXcalcCdfInverseNegativeBinomial(0.5, 1, 0.6, &k), 0);
  EXPECT_EQ(k, 0);
}

// A large r: ln Gamma(r + k) - ln Gamma(r) is a small difference of numbers near
// r ln r.  References: mpmath, with p the double nearest to the decimal shown.
TEST(DistNegativeBinomial, ProbabilityForALargeR) {
  // Both cases have r (1 - p) close to 1 and so lie near a Poisson distribution with mean 1:
  // exp(-1) / 10! is about 1.0138e-7 and exp(-1) about 0.36788. At r = 1e9, ln Gamma is about
  // 2e10, where neighbouring doubles are 3.8e-6 apart, so subtracting two such values directly
  // could not meet the tolerance of 1e-9.
  const struct {
    int k;
    double r, p, want;
  } cases[] = {{10, 1e7, 0.9999999, 1.0137816261445805e-7},
               {1, 1e9, 0.999999999, 0.36787944098750246}};
  for (const auto &c : cases) {
    double v = 0;
    ASSERT_EQ(KXcalcPdfNegativeBinomial(c.k, c.r, c.p, &v), 0);
    EXPECT_TRUE(RelNear(v, c.want, 1e-9)) << c.r << ": " << v;
  }
}

// Skewed distributions (small r or p) whose median lies well below the mean: above
// level 0.5 the quantile is still the smallest k with F(k) >= q, below the mean's floor
// (the search used to stop at floor(mean) - 1, e.g. 8 for r 0.1, p 0.01, q 0.6321).
// Expected quantiles from the probabilities summed exactly with mpmath; the table form
// gives the same k.
TEST(DistNegativeBinomial, QuantileBelowTheMeanOfASkewedDistribution) {
  // The last case can be checked by hand because r = 1 is geometric: ln 0.4 / ln 0.999 is about
  // 915.8, so k = 916 - 1 = 915, while the mean is 999.
  const struct {
    double r, p, q;
    int k;
  } cases[] = {{0.1, 0.01, 0.6321, 1}, {0.1, 0.01, 0.75, 3},  {0.5, 0.01, 0.6321, 40},
               {0.5, 0.01, 0.55, 28},  {0.2, 0.05, 0.7, 2},   {1, 0.001, 0.6, 915}};
  // One table serves all cases. The first two share r and p and differ only in the level; the
  // later ones change a parameter and need a refill.
  std::vector<double> table(100000);
  ASSERT_EQ(KXinitializeCdfArray(table.data(), static_cast<int>(table.size())), 0);
  for (const auto &c : cases) {
    int k = -1;
    ASSERT_EQ(KXcalcCdfInverseNegativeBinomial(c.q, c.r, c.p, &k), 0) << c.r << " " << c.p;
    EXPECT_EQ(k, c.k) << c.r << " " << c.p << " " << c.q;
    int kt = -1;
    ASSERT_EQ(KXcalcMultipleCdfInverseNegativeBinomial(c.q, c.r, c.p, table.data(), &kt), 0);
    EXPECT_EQ(kt, c.k) << c.r << " " << c.p << " " << c.q;
    // Checking F(k) >= q and F(k - 1) < q ties the quantile to the library's own CDF,
    // independently of the reference k. At k = 0 there is no lower neighbour, as -1 lies outside
    // the support.
    double f = 0, f1 = 0;
    ASSERT_EQ(KXcalcCdfNegativeBinomial(k, c.r, c.p, &f), 0);
    EXPECT_GE(f, c.q);
    if (k > 0) {
      ASSERT_EQ(KXcalcCdfNegativeBinomial(k - 1, c.r, c.p, &f1), 0);
      EXPECT_LT(f1, c.q);
    }
  }
}

// A mean beyond the int range (tiny p): levels that the CDF has not reached at the
// largest int have no int quantile.  They came back as 2147483647 with status 0 (and
// above level 0.5 through an undefined cast of the mean's floor); levels below the
// int range are still found.
TEST(DistNegativeBinomial, QuantileBeyondTheIntRange) {
  // The first pair has a mean near 1e11. In the second the mean of about 1e9 still fits an int,
  // but F(2147483647) is only about 0.883, so level 0.9 is out of reach there too.
  for (const auto &rp : {std::pair<double, double>{1e5, 1e-6}, {1.0, 1e-9}}) {
    int k = kxdist::kUntouchedInt;
    EXPECT_EQ(KXcalcCdfInverseNegativeBinomial(0.9, rp.first, rp.second, &k), 2348) << rp.first;
    EXPECT_EQ(k, kxdist::kUntouchedInt) << rp.first;
  }
  int k = kxdist::kUntouchedInt;
  // With a mean near 1e11 and a spread of about 3e8, even a low level has no int quantile. The
  // next call uses the same level with r = 1, where the answer does fit.
  EXPECT_EQ(KXcalcCdfInverseNegativeBinomial(0.3, 1e5, 1e-6, &k), 2348);
  ASSERT_EQ(KXcalcCdfInverseNegativeBinomial(0.3, 1, 1e-9, &k), 0);
  EXPECT_EQ(k, 356674943);  // ceil(ln 0.7 / ln(1 - 1e-9)) - 1
}

TEST(DistNegativeBinomial, LimitsAndQuantileRoundTrips) {
  int k = -1;
  // The third argument picks the side: 1 asks for the upper limit, 0 and 2 both ask for the lower
  // one.
  ASSERT_EQ(KXcalcLimitingXNegativeBinomial(5, 0.5, 1, &k), 0);
  EXPECT_EQ(k, 65);
  double a = 0, b = 0;
  ASSERT_EQ(KXcalcPdfNegativeBinomial(65, 5, 0.5, &a), 0);
  ASSERT_EQ(KXcalcPdfNegativeBinomial(64, 5, 0.5, &b), 0);
  EXPECT_LT(a, 1e-15);
  EXPECT_GE(b, 1e-15);
  // For r below 1 the probabilities fall from k = 0 on, and P(0) = 0.5^0.8 is about 0.57, so the
  // lower limit is the start of the support.
  for (int side : {0, 2}) {
    ASSERT_EQ(KXcalcLimitingXNegativeBinomial(0.8, 0.5, side, &k), 0);
    EXPECT_EQ(k, 0);
  }
  // A lower limit above 0: the first k whose probability reaches 1e-15.
  int lo = -1, lo2 = -1;
  // P(0) = 0.2^200 is far below 1e-15 and the mean is 800, so the lower limit has to be found
  // inside the support.
  ASSERT_EQ(KXcalcLimitingXNegativeBinomial(200, 0.2, 0, &lo), 0);
  ASSERT_EQ(KXcalcLimitingXNegativeBinomial(200, 0.2, 2, &lo2), 0);
  EXPECT_EQ(lo, lo2);
  ASSERT_GT(lo, 0);
  ASSERT_EQ(KXcalcPdfNegativeBinomial(lo, 200, 0.2, &a), 0);
  ASSERT_EQ(KXcalcPdfNegativeBinomial(lo - 1, 200, 0.2, &b), 0);
  EXPECT_GE(a, 1e-15);
  EXPECT_LT(b, 1e-15);
  // Level 0 returns the lower limit together with 2353, unlike the logarithmic quantile, which
  // gives 0 with status 0.
  EXPECT_EQ(KXcalcCdfInverseNegativeBinomial(0, 200, 0.2, &k), 2353);
  EXPECT_EQ(k, lo);
  EXPECT_EQ(KXcalcCdfInverseNegativeBinomial(1, 5, 0.5, &k), 2353);
  EXPECT_EQ(k, 65);
  // prob = F(k) exactly gives k.
  double f = 0;
  // Feeding a computed F(6) back tests the equality case. If the search summed its terms
  // differently from the CDF, a difference in the last digit could push the answer to 7.
  ASSERT_EQ(KXcalcCdfNegativeBinomial(6, 5, 0.5, &f), 0);
  ASSERT_EQ(KXcalcCdfInverseNegativeBinomial(f, 5, 0.5, &k), 0);
  EXPECT_EQ(k, 6);
  const struct {
    double r, p;
  } sets[] = {{5, 0.5}, {2.5, 0.3}, {12, 0.7}};
  // The sets mix integer and fractional r, and p on both sides of one half.
  for (const auto &s : sets) {
    int top = 0;
    ASSERT_EQ(KXcalcLimitingXNegativeBinomial(s.r, s.p, 1, &top), 0);
    CheckQuantileAgainstCdf(
        0, top,
        [&](int x) {
          double v = 0;
          EXPECT_EQ(KXcalcCdfNegativeBinomial(x, s.r, s.p, &v), 0);
          return v;
        },
        [&](double q, int *x) { return KXcalcCdfInverseNegativeBinomial(q, s.r, s.p, x); });
    CheckTableRoundTrip(
        400,
        [&](double *t, double *v) {
          return KXcalcMultipleCdfNegativeBinomial(0, s.r, s.p, t, v);
        },
        nullptr, [&](double q, double *t, int *x) {
          return KXcalcMultipleCdfInverseNegativeBinomial(q, s.r, s.p, t, x);
        });
  }
}

// The header is one slot longer than for the logarithmic table because there are two parameters: r
// in t[5] and p in t[6]. The sums start at t[7], so k is found at t[7 + k] and the last one, k =
// 65, at t[72].
TEST(DistNegativeBinomialTable, FillLengthReuseAndLookups) {
  std::vector<double> t = Table(200);
  double r = 0;
  int k = -1;
  ASSERT_EQ(KXcalcMultipleCdfNegativeBinomial(3, 5, 0.5, t.data(), &r), 0);
  EXPECT_TRUE(RelNear(r, 0.36328125, 1e-12));
  EXPECT_EQ(t[0], KX_DIST_NEGATIVE_BINOMIAL);
  EXPECT_EQ(t[2], 0);
  EXPECT_EQ(t[3], 65);
  EXPECT_EQ(t[4], 7);
  EXPECT_EQ(t[5], 5);
  EXPECT_EQ(t[6], 0.5);
  EXPECT_NEAR(t[72], 1, 1e-15);
  // Everything behind the last sum must read -1.0, although the fill needs more room than the
  // result occupies.
  for (int i = 73; i < 200; ++i) EXPECT_EQ(t[i], -1.0) << i;
  // k = 0 has no sum before it to subtract, so the probability equals the first entry exactly.
  ASSERT_EQ(KXcalcMultiplePdfNegativeBinomial(0, 5, 0.5, t.data(), &r), 0);
  EXPECT_EQ(r, t[7]);
  EXPECT_EQ(KXcalcMultiplePdfNegativeBinomial(66, 5, 0.5, t.data(), &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcMultipleCdfNegativeBinomial(66, 5, 0.5, t.data(), &r), 2353);
  EXPECT_EQ(r, 1);
  // As in the logarithmic table, levels 0 and 1 give the first and last stored k with status 0
  // instead of 2353.
  ASSERT_EQ(KXcalcMultipleCdfInverseNegativeBinomial(1, 5, 0.5, t.data(), &k), 0);
  EXPECT_EQ(k, 65);
  ASSERT_EQ(KXcalcMultipleCdfInverseNegativeBinomial(0, 5, 0.5, t.data(), &k), 0);
  EXPECT_EQ(k, 0);
  ASSERT_EQ(KXcalcMultipleCdfInverseNegativeBinomial(0.45, 5, 0.5, t.data(), &k), 0);
  EXPECT_EQ(k, 4);
  t[10] = 0.4242;  // read back without a refill
  ASSERT_EQ(KXcalcMultipleCdfNegativeBinomial(3, 5, 0.5, t.data(), &r), 0);
  EXPECT_EQ(r, 0.4242);
  ASSERT_EQ(KXcalcMultipleCdfNegativeBinomial(3, 5, 0.6, t.data(), &r), 0);  // another p
  EXPECT_EQ(t[6], 0.6);
  // Only r changes here. A reuse check that compared p alone would hand back the sums for r = 5.
  ASSERT_EQ(KXcalcMultipleCdfNegativeBinomial(3, 4, 0.6, t.data(), &r), 0);  // another r
  EXPECT_EQ(t[5], 4);
  double want = 0;
  ASSERT_EQ(KXcalcCdfNegativeBinomial(3, 4, 0.6, &want), 0);  // ln Gamma good to 2e-11
  EXPECT_TRUE(RelNear(r, want, 1e-10));
  // The first pass, from a weight of 1 at the mode, needs more room than the result.
  std::vector<double> s76 = Table(76), s77 = Table(77);
  // The finished table ends at index 72, yet 76 slots are refused and 77 accepted. The code and
  // both parameters must be zero after the refusal, so that a later call cannot match a failed
  // fill.
  EXPECT_EQ(KXcalcMultipleCdfNegativeBinomial(3, 5, 0.5, s76.data(), &r), 2350);
  EXPECT_EQ(s76[0], 0);
  EXPECT_EQ(s76[5], 0);
  EXPECT_EQ(s76[6], 0);
  ASSERT_EQ(KXcalcMultipleCdfNegativeBinomial(3, 5, 0.5, s77.data(), &r), 0);
  std::vector<double> s8 = Table(8);
  EXPECT_EQ(KXcalcMultipleCdfNegativeBinomial(3, 5, 0.5, s8.data(), &r), 2350);
  EXPECT_EQ(s8[0], 0);
}

TEST(DistNegativeBinomial, ErrorCasesInCheckOrder) {
  std::vector<double> t = Table(100);
  double *tb = t.data();
  // The first row passes k = -1 together with r = 0 and expects 2348, so the parameters are
  // checked before k. As for the logarithmic functions, a k below the support writes 0 while the
  // other errors write nothing.
  kxdist::RunErrCases({
      {"pdf r=0", [](double *r) { return KXcalcPdfNegativeBinomial(-1, 0, 0.5, r); }, 2348,
       kUntouched},
      {"pdf p=0", [](double *r) { return KXcalcPdfNegativeBinomial(1, 2, 0, r); }, 2348,
       kUntouched},
      {"cdf p=1", [](double *r) { return KXcalcCdfNegativeBinomial(1, 2, 1, r); }, 2348,
       kUntouched},
      {"cdf r NaN", [](double *r) { return KXcalcCdfNegativeBinomial(1, NAN, 0.5, r); }, 2348,
       kUntouched},
      {"pdf k<0", [](double *r) { return KXcalcPdfNegativeBinomial(-1, 2, 0.5, r); }, 2347, 0},
      {"cdf k<0", [](double *r) { return KXcalcCdfNegativeBinomial(-1, 2, 0.5, r); }, 2347, 0},
      {"inv r<0.1",
       IntResult([](int *k) { return KXcalcCdfInverseNegativeBinomial(0.5, 0.05, 0.5, k); }), 2348,
       kUntouched},
      {"inv p>0.9999",
       IntResult([](int *k) { return KXcalcCdfInverseNegativeBinomial(0.5, 2, 0.99995, k); }),
       2348, kUntouched},
      {"inv q>1", IntResult([](int *k) { return KXcalcCdfInverseNegativeBinomial(1.5, 2, 0.5, k); }),
       2344, kUntouched},
      {"lim p=1", IntResult([](int *k) { return KXcalcLimitingXNegativeBinomial(2, 1, 1, k); }),
       2348, kUntouched},
      {"mpdf k<0",
       [tb](double *r) { return KXcalcMultiplePdfNegativeBinomial(-1, 2, 0.5, tb, r); }, 2347, 0},
      {"mcdf r=0",
       [tb](double *r) { return KXcalcMultipleCdfNegativeBinomial(1, 0, 0.5, tb, r); }, 2348,
       kUntouched},
      {"minv q NaN", IntResult([tb](int *k) {
         // NaN makes every ordered comparison false, so a plain test for q < 0 or q > 1 would let
         // it through to the search.
         return KXcalcMultipleCdfInverseNegativeBinomial(NAN, 2, 0.5, tb, k);
       }),
       2344, kUntouched},
  });
  // None of the refused table calls may have begun a fill, not even the one with valid parameters
  // and k = -1.
  EXPECT_EQ(t[0], 0);
  double r = 0;
  EXPECT_EQ(KXcalcPdfNegativeBinomial(3, 0.05, 0.5, &r), 0);  // only the quantile needs r >= 0.1
}

}  // namespace
