// Poisson functions, single and table forms: reference values, the walk's range and
// truncation, the capped walk at means whose sums never settle, the point mass at mean
// 0, quantile round trips, the alternative evaluations, the fill of the CDF table and
// its reuse, and error cases.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::CheckTableRoundTrip;
using kxdist::IntResult;
using kxdist::kUntouched;
using kxdist::RelNear;
using kxdist::Table;

namespace {

// P(X = x) in logarithms, for comparison far from the mode.
double LogPoisson(int x, double l) { return std::exp(x * std::log(l) - l - std::lgamma(x + 1.0)); }

// The single-form quantile of mean l against its own CDF over the walk's range, which
// it returns in lo and hi.
void CheckQuantileOverTheWalk(double l, int *lo, int *hi) {
  ASSERT_EQ(KXcalcLimitingXPoisson(l, 0, lo), 0);
  ASSERT_EQ(KXcalcLimitingXPoisson(l, 1, hi), 0);
  kxdist::CheckQuantileAgainstCdf(
      *lo, *hi,
      [&](int x) {
        double f = 0;
        EXPECT_EQ(KXcalcCdfPoisson(x, l, &f), 0);
        return f;
      },
      [&](double q, int *k) { return KXcalcCdfInversePoisson(q, l, k); }, *lo == 0);
}

TEST(DistPoisson, ReferenceValues) {
  double r = 0;
  ASSERT_EQ(KXcalcPdfPoisson(2, 3, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.2240418076553877, 1e-9));
  ASSERT_EQ(KXcalcCdfPoisson(3, 3, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.6472318887822313, 1e-9));
  ASSERT_EQ(KXcalcPdfPoisson(0, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.36787944117144233, 1e-14));
  // Every probability of a small and a large mean against the logarithmic form.
  for (double l : {0.5, 3.0, 100.0, 1000.0}) {
    int lo = 0, hi = 0;
    ASSERT_EQ(KXcalcLimitingXPoisson(l, 0, &lo), 0);
    ASSERT_EQ(KXcalcLimitingXPoisson(l, 1, &hi), 0);
    for (int x = lo; x <= hi; x += 1 + (hi - lo) / 40) {
      ASSERT_EQ(KXcalcPdfPoisson(x, l, &r), 0) << l << "/" << x;
      const double want = LogPoisson(x, l);
      EXPECT_TRUE(RelNear(r, want, want > 1e-6 ? 1e-11 : 1e-8)) << l << "/" << x;
    }
  }
}

TEST(DistPoisson, WalkRangeAndTruncation) {
  const struct {
    double l;
    int lo, hi;
  } ranges[] = {{1, 0, 18}, {3, 0, 26}, {100, 31, 189}, {1000, 764, 1255}};
  for (const auto &c : ranges) {
    int k = -1;
    ASSERT_EQ(KXcalcLimitingXPoisson(c.l, 0, &k), 0);
    EXPECT_EQ(k, c.lo) << c.l;
    ASSERT_EQ(KXcalcLimitingXPoisson(c.l, 7, &k), 0);
    EXPECT_EQ(k, c.lo) << c.l;
    ASSERT_EQ(KXcalcLimitingXPoisson(c.l, 1, &k), 0);
    EXPECT_EQ(k, c.hi) << c.l;
  }
  double r = 0;
  ASSERT_EQ(KXcalcPdfPoisson(18, 1, &r), 0);  // the top term, below 1e-15 but inside
  EXPECT_NEAR(r, 5.7e-17, 0.1e-17);
  EXPECT_EQ(KXcalcPdfPoisson(19, 1, &r), 2353);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfPoisson(18, 1, &r), 0);
  EXPECT_NEAR(r, 1, 1e-15);
  EXPECT_EQ(KXcalcCdfPoisson(19, 1, &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcCdfPoisson(30, 100, &r), 2353);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcPdfPoisson(31, 100, &r), 0);
  EXPECT_NEAR(r, 4.5e-16, 0.1e-16);
  EXPECT_EQ(KXcalcPdfPoisson(2147483647, 5, &r), 2353);
  EXPECT_EQ(r, 0);
  int k = 0;
  ASSERT_EQ(KXcalcLimitingXPoisson(0, 1, &k), 0);
  EXPECT_EQ(k, 0);
}

// For these means the rounded sums of the passes alternate around the window; the
// capped walk still ends, with values normalised to rounding.
TEST(DistPoisson, CappedWalkEnds) {
  for (double l : {148.0, 300.0}) {
    double r = 0;
    ASSERT_EQ(KXcalcPdfPoisson(static_cast<int>(l), l, &r), 0) << l;
    EXPECT_TRUE(RelNear(r, LogPoisson(static_cast<int>(l), l), 1e-12)) << l;
    double g = 0;
    ASSERT_EQ(KXcalcCdfPoisson(static_cast<int>(l) + 20, l, &r), 0) << l;
    ASSERT_EQ(KXcalcCdfPoissonUsingGamma(static_cast<int>(l) + 20, l, &g), 0) << l;
    EXPECT_NEAR(r, g, 1e-12) << l;
    int q = 0;
    ASSERT_EQ(KXcalcCdfInversePoisson(0.5, l, &q), 0) << l;
    EXPECT_NEAR(q, l, 1) << l;
    // The quantile reuses the walk's last pass for its bisection: it must still be the
    // smallest point whose CDF reaches the level over the whole range.
    int lo = 0, hi = 0;
    CheckQuantileOverTheWalk(l, &lo, &hi);
  }
}

// Mean 0 is the point mass at 0 in every form.
TEST(DistPoisson, MeanZeroIsThePointMassAtZero) {
  std::vector<double> t = Table(9);
  double r = kUntouched;
  ASSERT_EQ(KXcalcPdfPoisson(0, 0, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcPdfPoisson(1, 0, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfPoisson(0, 0, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcCdfPoisson(1, 0, &r), 0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcCdfPoisson(5, 0, &r), 2353);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcPdfPoissonUsingLog(0, 0, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcPdfPoissonUsingLog(3, 0, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfPoissonUsingGamma(0, 0, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcMultiplePdfPoisson(0, 0, t.data(), &r), 0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(t[2], 0);
  EXPECT_EQ(t[3], 1);
  ASSERT_EQ(KXcalcMultipleCdfPoisson(0, 0, t.data(), &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcMultiplePdfPoisson(1, 0, t.data(), &r), 0);
  EXPECT_EQ(r, 0);
  int k = -1;
  for (double p : {0.0, 0.3, 0.999}) {
    ASSERT_EQ(KXcalcMultipleCdfInversePoisson(p, 0, t.data(), &k), 0);
    EXPECT_EQ(k, 0) << p;
  }
  ASSERT_EQ(KXcalcMultipleCdfInversePoisson(1, 0, t.data(), &k), 0);
  EXPECT_EQ(k, 1);
}

TEST(DistPoisson, QuantileReferenceAndRoundTrips) {
  const struct {
    double p;
    int k, rc;
  } cases[] = {{0.6, 3, 0}, {0.5, 3, 0}, {0.4, 2, 0}, {0, 0, 2353}, {1, 26, 2353}};
  for (const auto &c : cases) {
    int k = -1;
    EXPECT_EQ(KXcalcCdfInversePoisson(c.p, 3, &k), c.rc) << c.p;
    EXPECT_EQ(k, c.k) << c.p;
  }
  for (double l : {0.5, 3.0, 47.5}) {
    int lo = 0, hi = 0;
    CheckQuantileOverTheWalk(l, &lo, &hi);
    if (lo > 0) {  // a level below the walk's range is truncated to its lowest point
      double f = 0;
      int k = -1;
      ASSERT_EQ(KXcalcCdfPoisson(lo, l, &f), 0);
      EXPECT_EQ(KXcalcCdfInversePoisson(f / 2, l, &k), 2353);
      EXPECT_EQ(k, lo);
    }
    // The table form against its table.
    CheckTableRoundTrip(
        400, [&](double *t, double *r) { return KXcalcMultipleCdfPoisson(0, l, t, r); }, nullptr,
        [&](double q, double *t, int *k) { return KXcalcMultipleCdfInversePoisson(q, l, t, k); },
        l > 40 ? 2353 : 0);
  }
}

TEST(DistPoisson, AlternativeEvaluations) {
  double r = 0;
  ASSERT_EQ(KXcalcPdfPoissonUsingLog(3, 3, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.2240418076553877, 1e-12));
  ASSERT_EQ(KXcalcPdfPoissonUsingLog(100, 3, &r), 0);  // far in the tail, no truncation
  EXPECT_TRUE(RelNear(r, LogPoisson(100, 3), 1e-9));
  EXPECT_LT(r, 1e-100);
  ASSERT_EQ(KXcalcCdfPoissonUsingGamma(3, 3, &r), 0);  // continued fraction
  EXPECT_TRUE(RelNear(r, 0.6472318887822313, 1e-12));
  ASSERT_EQ(KXcalcCdfPoissonUsingGamma(0, 1, &r), 0);  // series
  EXPECT_TRUE(RelNear(r, 0.36787944117144233, 1e-12));
  ASSERT_EQ(KXcalcCdfPoissonUsingGamma(10, 10, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.5830397501929855, 1e-12));
  ASSERT_EQ(KXcalcCdfPoissonUsingGamma(0, 50, &r), 0);  // below the absolute accuracy
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfPoissonUsingGamma(10, 50, &r), 0);
  EXPECT_NEAR(r, 6.450152918497725e-12, 1e-15);
}

TEST(DistPoissonTable, FillLayoutAndLength) {
  std::vector<double> t = Table(26);
  double r = 0;
  ASSERT_EQ(KXcalcMultipleCdfPoisson(2, 1, t.data(), &r), 0);
  EXPECT_EQ(t[0], KX_DIST_POISSON);
  EXPECT_EQ(t[2], 0);
  EXPECT_EQ(t[3], 18);
  EXPECT_EQ(t[4], 6);
  EXPECT_EQ(t[5], 1);
  EXPECT_NEAR(t[6], 0.3678794412, 1e-10);
  EXPECT_NEAR(t[7], 0.7357588823, 1e-10);
  EXPECT_EQ(r, t[8]);
  EXPECT_EQ(t[25], -1.0);
  std::vector<double> s = Table(25);  // one slot short
  r = kUntouched;
  EXPECT_EQ(KXcalcMultipleCdfPoisson(2, 1, s.data(), &r), 2350);
  EXPECT_EQ(r, kUntouched);
  EXPECT_EQ(s[0], 0);
  // The least lengths of other means and the ranges they hold.
  const struct {
    double l;
    int n, hi;
  } sizes[] = {{0.5, 22, 14}, {3, 35, 26}, {100, 174, -1}, {1000, 534, -1}};
  for (const auto &c : sizes) {
    std::vector<double> a = Table(c.n), b = Table(c.n - 1);
    int k = 0;
    ASSERT_EQ(KXcalcMultipleCdfInversePoisson(0.5, c.l, a.data(), &k), 0) << c.l;
    if (c.hi >= 0) {
      EXPECT_EQ(a[3], c.hi) << c.l;
    }
    EXPECT_EQ(KXcalcMultipleCdfInversePoisson(0.5, c.l, b.data(), &k), 2350) << c.l;
  }
  std::vector<double> three = Table(35);
  ASSERT_EQ(KXcalcMultipleCdfPoisson(3, 3, three.data(), &r), 0);
  EXPECT_TRUE(RelNear(three[9], 0.6472318887822313, 1e-12));
  EXPECT_TRUE(RelNear(r, 0.6472318887822313, 1e-12));
}

TEST(DistPoissonTable, LookupsReuseAndRefill) {
  std::vector<double> t = Table(40);
  double r = 0;
  int k = -1;
  ASSERT_EQ(KXcalcMultiplePdfPoisson(0, 1, t.data(), &r), 0);
  EXPECT_EQ(r, t[6]);
  ASSERT_EQ(KXcalcMultiplePdfPoisson(1, 1, t.data(), &r), 0);
  EXPECT_EQ(r, t[7] - t[6]);
  EXPECT_EQ(KXcalcMultipleCdfPoisson(19, 1, t.data(), &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcMultiplePdfPoisson(19, 1, t.data(), &r), 2353);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcMultipleCdfInversePoisson(0.5, 1, t.data(), &k), 0);
  EXPECT_EQ(k, 1);
  ASSERT_EQ(KXcalcMultipleCdfInversePoisson(0.3, 1, t.data(), &k), 0);
  EXPECT_EQ(k, 0);
  ASSERT_EQ(KXcalcMultipleCdfInversePoisson(t[7], 1, t.data(), &k), 0);
  EXPECT_EQ(k, 1);
  ASSERT_EQ(KXcalcMultipleCdfInversePoisson(1, 1, t.data(), &k), 0);  // no warning here
  EXPECT_EQ(k, 18);
  // A marked value is read back: the same mean does not refill.
  t[8] = 0.4242;
  ASSERT_EQ(KXcalcMultipleCdfPoisson(2, 1, t.data(), &r), 0);
  EXPECT_EQ(r, 0.4242);
  // Another mean refills; so does the same mean after the table is prepared again.
  ASSERT_EQ(KXcalcMultipleCdfPoisson(2, 2, t.data(), &r), 0);
  EXPECT_EQ(t[5], 2);
  EXPECT_TRUE(RelNear(r, 5 * std::exp(-2.0), 1e-12));
  t[8] = 0.4242;
  ASSERT_EQ(KXinitializeCdfArray(t.data(), 40), 0);
  ASSERT_EQ(KXcalcMultipleCdfPoisson(2, 2, t.data(), &r), 0);
  EXPECT_TRUE(RelNear(r, 5 * std::exp(-2.0), 1e-12));
  // A table of another distribution is refilled.
  ASSERT_EQ(KXcalcMultipleCdfBinomial(1, 4, 0.5, t.data(), &r), 0);
  ASSERT_EQ(KXcalcMultipleCdfPoisson(0, 2, t.data(), &r), 0);
  EXPECT_EQ(t[0], KX_DIST_POISSON);
  EXPECT_TRUE(RelNear(r, std::exp(-2.0), 1e-12));
}

TEST(DistPoisson, ErrorCasesInCheckOrder) {
  std::vector<double> t = Table(50);
  double *tb = t.data();
  kxdist::RunErrCases({
      {"pdf l<0", [](double *r) { return KXcalcPdfPoisson(-1, -1, r); }, 2348, kUntouched},
      {"pdf l NaN", [](double *r) { return KXcalcPdfPoisson(1, NAN, r); }, 2348, kUntouched},
      {"pdf l inf", [](double *r) { return KXcalcPdfPoisson(1, INFINITY, r); }, 2348, kUntouched},
      {"pdf x<0", [](double *r) { return KXcalcPdfPoisson(-1, 2, r); }, 2347, 0},
      {"cdf x<0", [](double *r) { return KXcalcCdfPoisson(-1, 2, r); }, 2347, 0},
      {"cdf l too large", [](double *r) { return KXcalcCdfPoisson(1, 3e9, r); }, 2348,
       kUntouched},
      {"inv l<0.01", IntResult([](int *k) { return KXcalcCdfInversePoisson(0.5, 0.005, k); }), 2348,
       kUntouched},
      {"inv p>1", IntResult([](int *k) { return KXcalcCdfInversePoisson(1.5, 2, k); }), 2344,
       kUntouched},
      {"lim l<0", IntResult([](int *k) { return KXcalcLimitingXPoisson(-1, 1, k); }), 2348,
       kUntouched},
      {"log x<0", [](double *r) { return KXcalcPdfPoissonUsingLog(-1, 2, r); }, 2347, 0},
      {"gamma l<0", [](double *r) { return KXcalcCdfPoissonUsingGamma(1, -2, r); }, 2348,
       kUntouched},
      {"mpdf l<0", [tb](double *r) { return KXcalcMultiplePdfPoisson(1, -1, tb, r); }, 2348,
       kUntouched},
      {"mcdf x<0", [tb](double *r) { return KXcalcMultipleCdfPoisson(-1, 1, tb, r); }, 2347, 0},
      {"minv p NaN",
       IntResult([tb](int *k) { return KXcalcMultipleCdfInversePoisson(NAN, 1, tb, k); }), 2344,
       kUntouched},
      {"mpdf null table", [](double *r) { return KXcalcMultiplePdfPoisson(1, 1, nullptr, r); },
       2010, kUntouched},
  });
  EXPECT_EQ(t[0], 0);  // nothing was filled
}

}  // namespace
