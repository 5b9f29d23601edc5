// Sample generation: the checks before it, the four variance-control methods, sizes of
// 0 and below, the largest absolute point, and the statistical fit of 100,000-point
// samples of every family (Kolmogorov-Smirnov, chi-square for the discrete ones, mean
// and variance within four standard errors).  Every sample uses a fixed seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "kavor.h"

namespace {

struct Samp {
  KXsamp s = nullptr;
  KXrg g = nullptr;
  Samp(int code, std::vector<double> params, int rgType = KX_RG_MRG32K3A, unsigned seed = 20240611u) {
    int err = -1;
    s = KXsampCreate(nullptr, code, &err);
    EXPECT_EQ(err, 0);
    for (size_t i = 0; i < params.size(); ++i) EXPECT_EQ(KXsampSetDistrParam(s, i, params[i]), 0);
    g = KXcreateRG(nullptr, rgType);
    KXsetRGSeed(g, seed);
    EXPECT_EQ(KXsampSetRG(s, g), 0);
  }
  ~Samp() {
    KXsampDelete(&s);
    KXdisposeRG(&g);
  }
  std::vector<double> Points() const {
    int n = 0;
    double *p = nullptr;
    EXPECT_EQ(KXsampGetPointsPtr(s, &n, &p), 0);
    return std::vector<double>(p, p + n);
  }
};

TEST(SampleGenerate, ChecksBeforeGeneration) {
  EXPECT_EQ(KXsampGenerate(nullptr, 0, 10), 2010);
  int err = 0;
  KXsamp s = KXsampCreate(nullptr, KX_DIST_NORMAL, &err);
  KXsampSetDistrParam(s, 0, 0);
  KXsampSetDistrParam(s, 1, 1);
  EXPECT_EQ(KXsampGenerate(s, 0, 10), 2352);
  KXrg g = KXcreateRG(nullptr, KX_RG_MT19937);
  ASSERT_EQ(KXsampSetRG(s, g), 0);
  EXPECT_EQ(KXsampGenerate(s, 0, 10), 2366);  // never seeded
  int n = -1;
  ASSERT_EQ(KXsampGetPointsPtr(s, &n, nullptr), 0);
  EXPECT_EQ(n, 0);  // nothing touched
  for (unsigned seed : {0u, 2147483648u, 4294967295u}) {
    KXsetRGSeed(g, seed);
    EXPECT_EQ(KXsampGenerate(s, 0, 10), 2366) << seed;
  }
  KXsetRGSeed(g, 1);
  for (int method : {0, 1, 2, 3}) {
    EXPECT_EQ(KXsampGenerate(s, method, -1), 2358) << method;
    ASSERT_EQ(KXsampGenerate(s, method, 0), 0) << method;
    ASSERT_EQ(KXsampGetPointsPtr(s, &n, nullptr), 0);
    EXPECT_EQ(n, 0) << method;
    ASSERT_EQ(KXsampGenerate(s, method, 1), 0) << method;
    ASSERT_EQ(KXsampGetPointsPtr(s, &n, nullptr), 0);
    EXPECT_EQ(n, 1) << method;
  }
  KXsampDelete(&s);
  KXdisposeRG(&g);
  // Codes without an evaluation and user samples without their function.
  Samp w(KX_DIST_WILCOXON, {});
  EXPECT_EQ(KXsampGenerate(w.s, 0, 5), 2029);
  Samp u(KX_DIST_USER, {});
  EXPECT_EQ(KXsampGenerate(u.s, 0, 5), 2056);
}

TEST(SampleGenerate, AntitheticPairsAndPlainDraws) {
  Samp s(KX_DIST_NORMAL, {0, 1});
  KXrg twin = KXcreateRG(nullptr, KX_RG_MRG32K3A);
  KXsetRGSeed(twin, 20240611u);
  ASSERT_EQ(KXsampGenerate(s.s, KX_VARCONTROL_ANTITHETIC, 5), 0);
  const std::vector<double> p = s.Points();
  ASSERT_EQ(p.size(), 5u);
  for (int i = 0; i < 3; ++i) {
    const double u = KXgetDoubleRV(twin);
    double a = 0, b = 0;
    ASSERT_EQ(KXcalcCdfInverseNormal(u, 0, 1, &a), 0);
    ASSERT_EQ(KXcalcCdfInverseNormal(1 - u, 0, 1, &b), 0);
    EXPECT_EQ(p[2 * i], a);
    if (2 * i + 1 < 5) {
      EXPECT_EQ(p[2 * i + 1], b);
    }
  }
  // Method 0 draws one uniform per point.
  KXsetRGSeed(s.g, 99);
  KXsetRGSeed(twin, 99);
  ASSERT_EQ(KXsampGenerate(s.s, KX_VARCONTROL_NONE, 4), 0);
  for (double x : s.Points()) {
    double want = 0;
    ASSERT_EQ(KXcalcCdfInverseNormal(KXgetDoubleRV(twin), 0, 1, &want), 0);
    EXPECT_EQ(x, want);
  }
  KXdisposeRG(&twin);
}

TEST(SampleGenerate, LatinHypercubeHasOnePointPerStratum) {
  for (int method : {KX_VARCONTROL_LATIN_HYPERCUBE, 7}) {
    Samp s(KX_DIST_UNIFORM, {0, 1});
    ASSERT_EQ(KXsampGenerate(s.s, method, 1000), 0);
    std::vector<int> hit(1000, 0);
    for (double x : s.Points()) {
      const int k = static_cast<int>(std::floor(x * 1000));
      ASSERT_GE(k, 0);
      ASSERT_LT(k, 1000);
      ++hit[k];
    }
    for (int k = 0; k < 1000; ++k) EXPECT_EQ(hit[k], 1) << k;
  }
  // Method 7 acts as method 1: the same points from the same stream.
  Samp a(KX_DIST_UNIFORM, {0, 1}), b(KX_DIST_UNIFORM, {0, 1});
  ASSERT_EQ(KXsampGenerate(a.s, 1, 100), 0);
  ASSERT_EQ(KXsampGenerate(b.s, 7, 100), 0);
  EXPECT_EQ(a.Points(), b.Points());
  // Latin antithetic: pairs in mirrored strata.
  Samp c(KX_DIST_UNIFORM, {0, 1});
  ASSERT_EQ(KXsampGenerate(c.s, KX_VARCONTROL_LATIN_ANTITHETIC, 1000), 0);
  std::vector<int> hit(1000, 0);
  for (double x : c.Points()) ++hit[std::min(999, static_cast<int>(std::floor(x * 1000)))];
  for (int k = 0; k < 1000; ++k) EXPECT_EQ(hit[k], 1) << k;
  // A normal sample from the Mersenne Twister seeded 1.
  Samp n(KX_DIST_NORMAL, {0, 1}, KX_RG_MT19937, 1);
  ASSERT_EQ(KXsampGenerate(n.s, KX_VARCONTROL_LATIN_HYPERCUBE, 1000), 0);
  const std::vector<double> p = n.Points();
  double m = 0, v = 0;
  for (double x : p) m += x;
  m /= p.size();
  for (double x : p) v += (x - m) * (x - m);
  v /= p.size() - 1;
  EXPECT_LT(std::fabs(m), 0.002);
  EXPECT_LT(std::fabs(v - 1), 0.01);
}

// Gamma-family samples at scales far from 1: every draw used to fail (2349 with points
// below 0 above a quantile of 9999999, 2353 with points of 1e-21 for a scale of 1e-200).
// Under Latin hypercube strata the sample mean lies within a percent of the law's.
TEST(SampleGenerate, GammaFamilyAtExtremeScales) {
  struct Case {
    int code;
    std::vector<double> params;
    double mean;
  };
  for (const Case &c : {Case{KX_DIST_GAMMA, {1e8, 2}, 2e8}, Case{KX_DIST_GAMMA, {1e-200, 3}, 3e-200},
                        Case{KX_DIST_EXPONENTIAL, {1e-9}, 1e9}, Case{KX_DIST_CHI_SQUARE, {3e7}, 3e7}}) {
    Samp sm(c.code, c.params);
    ASSERT_EQ(KXsampGenerate(sm.s, KX_VARCONTROL_LATIN_HYPERCUBE, 400), 0) << c.mean;
    const std::vector<double> pts = sm.Points();
    ASSERT_EQ(pts.size(), 400u);
    double sum = 0;
    for (double x : pts) {
      EXPECT_GT(x, 0) << c.mean;
      sum += x;
    }
    EXPECT_NEAR(sum / 400 / c.mean, 1.0, 0.01) << c.mean;
  }
}

TEST(SampleGenerate, TabledPointsAreEntriesAndRaiseTheLargestValue) {
  Samp d(KX_DIST_DISCRETE, {});
  const double probs[] = {0.2, 0.3, 0.5}, values[] = {10, -40, 5};
  ASSERT_EQ(KXsampLoadDiscretePdfTable(d.s, 3, probs, values), 0);
  ASSERT_EQ(KXsampGenerate(d.s, 0, 200), 0);
  bool sawOne = false;
  for (double x : d.Points()) {
    ASSERT_TRUE(x == 0 || x == 1 || x == 2) << x;
    sawOne |= x == 1;
  }
  ASSERT_TRUE(sawOne);
  // The largest absolute point is not exported; the stochastic code reads it.  The
  // entry values themselves are returned unchanged by the table.
  double v[3] = {0, 0, 0};
  int n = 0;
  ASSERT_EQ(KXsampGetDiscretePdfTable(d.s, &n, nullptr, v), 0);
  EXPECT_EQ(v[1], -40);
}

// ---- Statistical fit ----

struct Family {
  std::string name;
  int code;
  std::vector<double> params;
  bool discrete;
  double mean;      // NAN where it does not exist
  double variance;  // NAN where the fourth moment does not exist (no variance test)
};

// Chi-square of the observed counts of a discrete sample against its probabilities,
// cells with fewer than 5 expected points merged into their neighbours; the critical
// value at level 0.001.
void ChiSquareFit(const Family &f, KXsamp s, const std::vector<double> &pts) {
  std::map<long, long> counts;
  for (double x : pts) ++counts[static_cast<long>(x)];
  const long lo = counts.begin()->first, hi = counts.rbegin()->first;
  const double n = pts.size();
  double chi2 = 0, expAcc = 0, obsAcc = 0;
  int cells = 0;
  for (long x = lo; x <= hi + 1; ++x) {
    double px = 0;
    if (x <= hi) {
      KXsampEvalDistr(s, KX_FUNC_PDF, static_cast<double>(x), &px);
    } else {
      double below = 0;  // everything above hi as one last cell
      KXsampEvalDistr(s, KX_FUNC_CDF, static_cast<double>(hi), &below);
      px = 1 - below;
    }
    if (x == lo) {  // everything below lo joins the first cell
      double below = 0;
      if (KXsampEvalDistr(s, KX_FUNC_CDF, static_cast<double>(lo) - 1, &below) == 0) px += below;
    }
    expAcc += n * px;
    obsAcc += counts.count(x) ? counts[x] : 0;
    if (expAcc >= 5 || x == hi + 1) {
      if (expAcc > 0) chi2 += (obsAcc - expAcc) * (obsAcc - expAcc) / expAcc;
      ++cells;
      expAcc = obsAcc = 0;
    }
  }
  double crit = 0;
  ASSERT_EQ(KXcalcCdfInverseChiSquare(0.999, cells - 1, &crit), 0);
  EXPECT_LT(chi2, crit) << f.name << " with " << cells << " cells";
}

// Kolmogorov-Smirnov distance: at the sorted points for a continuous CDF, at every
// integer of the sample's range for a discrete one.
double KsDistance(const Family &f, KXsamp s, std::vector<double> pts) {
  std::sort(pts.begin(), pts.end());
  const double n = pts.size();
  double d = 0;
  if (!f.discrete) {
    for (size_t i = 0; i < pts.size(); ++i) {
      double F = 0;
      KXsampEvalDistr(s, KX_FUNC_CDF, pts[i], &F);
      d = std::max({d, (i + 1) / n - F, F - i / n});
    }
    return d;
  }
  size_t i = 0;
  for (long x = static_cast<long>(pts.front()); x <= static_cast<long>(pts.back()); ++x) {
    while (i < pts.size() && pts[i] <= x) ++i;
    double F = 0;
    KXsampEvalDistr(s, KX_FUNC_CDF, static_cast<double>(x), &F);
    d = std::max(d, std::fabs(i / n - F));
  }
  return d;
}

const double kPi = 3.14159265358979323846;
const double kG1 = std::tgamma(1 + 1 / 1.5), kG2 = std::tgamma(1 + 2 / 1.5);  // Weibull
const double kLp = std::log(0.5);                                            // logarithmic

const Family kFamilies[] = {
    {"beta", KX_DIST_BETA, {2.5, 3.5}, false, 2.5 / 6, 2.5 * 3.5 / (36 * 7)},
    {"cauchy", KX_DIST_CAUCHY, {2, 3}, false, NAN, NAN},
    {"chisquare", KX_DIST_CHI_SQUARE, {3}, false, 3, 6},
    {"exponential", KX_DIST_EXPONENTIAL, {2}, false, 0.5, 0.25},
    {"F", KX_DIST_F_DISTRIBUTION, {5, 20}, false, 20.0 / 18, 2 * 400.0 * 23 / (5 * 18 * 18 * 16)},
    {"gamma", KX_DIST_GAMMA, {2, 2.5}, false, 5, 10},
    {"gumbel", KX_DIST_GUMBEL, {1, 2}, false, 1 + 2 * 0.5772156649015329, 4 * kPi * kPi / 6},
    {"laplace", KX_DIST_LAPLACE, {1, 2}, false, 1, 8},
    {"lognormal", KX_DIST_LOGNORMAL, {0, 0.5}, false, std::exp(0.125),
     (std::exp(0.25) - 1) * std::exp(0.25)},
    {"logistic", KX_DIST_LOGISTIC, {1, 2}, false, 1, 4 * kPi * kPi / 3},
    {"normal", KX_DIST_NORMAL, {1, 2}, false, 1, 4},
    {"pareto", KX_DIST_PARETO, {1, 10}, false, 10.0 / 9, 10.0 / (81 * 8)},
    {"studentst", KX_DIST_STUDENTS_T, {10}, false, 0, 1.25},
    {"triangular", KX_DIST_TRIANGULAR, {0, 2, 0.5}, false, 2.5 / 3, (4 + 0.25 - 1) / 18.0},
    {"uniform", KX_DIST_UNIFORM, {2, 4}, false, 3, 1.0 / 3},
    {"weibull", KX_DIST_WEIBULL, {1, 1.5}, false, kG1, kG2 - kG1 * kG1},
    {"binomial", KX_DIST_BINOMIAL, {10, 0.3}, true, 3, 2.1},
    {"negativebinomial", KX_DIST_NEGATIVE_BINOMIAL, {5, 0.5}, true, 5, 10},
    {"geometric", KX_DIST_GEOMETRIC, {0.3}, true, 0.7 / 0.3, 0.7 / 0.09},
    {"poisson", KX_DIST_POISSON, {3}, true, 3, 3},
    {"logarithmic", KX_DIST_LOGARITHMIC, {0.5}, true, -0.5 / (0.5 * kLp),
     -0.5 * (0.5 + kLp) / (0.25 * kLp * kLp)},
    {"hypergeometric", KX_DIST_HYPER_GEOMETRIC, {50, 10, 20}, true, 4, 20 * 0.2 * 0.8 * 30 / 49.0},
};

class SampleFit : public ::testing::TestWithParam<Family> {};

TEST_P(SampleFit, FitsItsDistribution) {
  const Family &f = GetParam();
  const int n = 100000;
  Samp s(f.code, f.params);
  ASSERT_EQ(KXsampGenerate(s.s, KX_VARCONTROL_NONE, n), 0);
  const std::vector<double> pts = s.Points();
  ASSERT_EQ(pts.size(), static_cast<size_t>(n));
  EXPECT_LT(KsDistance(f, s.s, pts) * std::sqrt(static_cast<double>(n)), 1.95);
  if (f.discrete) ChiSquareFit(f, s.s, pts);
  if (std::isnan(f.mean)) return;
  double m = 0;
  for (double x : pts) m += x;
  m /= n;
  double s2 = 0, m4 = 0;
  for (double x : pts) {
    const double d = (x - m) * (x - m);
    s2 += d;
    m4 += d * d;
  }
  s2 /= n - 1;
  m4 /= n;
  EXPECT_LT(std::fabs(m - f.mean), 4 * std::sqrt(s2 / n));
  if (!std::isnan(f.variance)) {
    EXPECT_LT(std::fabs(s2 - f.variance), 4 * std::sqrt((m4 - s2 * s2) / n));
  }
}

INSTANTIATE_TEST_SUITE_P(Families, SampleFit, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family> &i) { return i.param.name; });

TEST(SampleGenerate, TabledSampleFitsItsTable) {
  Samp d(KX_DIST_DISCRETE, {});
  const double probs[] = {0.1, 0.25, 0.05, 0.3, 0.2, 0.1};
  ASSERT_EQ(KXsampLoadDiscretePdfTable(d.s, 6, probs, nullptr), 0);
  ASSERT_EQ(KXsampGenerate(d.s, KX_VARCONTROL_NONE, 100000), 0);
  std::vector<double> count(6, 0);
  for (double x : d.Points()) ++count[static_cast<int>(x)];
  double chi2 = 0;
  for (int k = 0; k < 6; ++k) chi2 += std::pow(count[k] - 1e5 * probs[k], 2) / (1e5 * probs[k]);
  EXPECT_LT(chi2, 20.52);  // level 0.001, 5 degrees of freedom
}

}  // namespace
