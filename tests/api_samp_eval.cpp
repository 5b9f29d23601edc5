// The distribution dispatch of samples: every evaluable code's quantile against its
// family function, int parameters and points, kinds without an evaluation, codes
// without one, tabled and geometric quantiles.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "kavor.h"

namespace {

// Owns one sample handle for a test's scope, so an ASSERT that leaves the test early still deletes
// it. Keep it a local and pass its handle on: a copy would hold the same handle and delete it a
// second time.
struct Samp {
  KXsamp s;
  // Parameters are set by position, so {2.5, 3.5} sets parameter 0 to 2.5 and parameter 1 to 3.5,
  // while an empty list leaves every one unset. The checks are EXPECT because gtest's ASSERT
  // returns from the function and cannot be used in a constructor.
  Samp(int code, std::vector<double> params) {
    int err = -1;
    s = KXsampCreate(nullptr, code, &err);
    EXPECT_EQ(err, 0);
    for (size_t i = 0; i < params.size(); ++i) EXPECT_EQ(KXsampSetDistrParam(s, i, params[i]), 0);
  }
  ~Samp() { KXsampDelete(&s); }
};

// One row of the dispatch test. The lambda in family repeats the numbers of params as literals and
// nothing ties the two together, so change both at once.
struct QuantileCase {
  int code;
  std::vector<double> params;
  std::function<int(double, double *)> family;
};

// An int quantile read as a double.
std::function<int(double, double *)> AsDouble(std::function<int(double, int *)> f) {
  // f is captured by value because the parameter is gone once AsDouble returns. The result is
  // written whatever the status, and k starts at 0 so that a failing f which leaves it alone still
  // gives a defined value.
  return [f](double p, double *r) {
    int k = 0;
    const int rc = f(p, &k);
    *r = k;
    return rc;
  };
}

TEST(SampleEval, QuantileOfEveryEvaluableCodeIsItsFamilys) {
  const std::vector<QuantileCase> cases = {
      {KX_DIST_BINOMIAL, {10, 0.3},
       AsDouble([](double p, int *k) { return KXcalcCdfInverseBinomial(p, 10, 0.3, k); })},
      {KX_DIST_NEGATIVE_BINOMIAL, {5, 0.5},
       AsDouble([](double p, int *k) { return KXcalcCdfInverseNegativeBinomial(p, 5, 0.5, k); })},
      {KX_DIST_POISSON, {3},
       AsDouble([](double p, int *k) { return KXcalcCdfInversePoisson(p, 3, k); })},
      {KX_DIST_LOGARITHMIC, {0.5},
       AsDouble([](double p, int *k) { return KXcalcCdfInverseLogarithmic(p, 0.5, k); })},
      {KX_DIST_HYPER_GEOMETRIC, {50, 10, 20},
       AsDouble([](double p, int *k) { return KXcalcCdfInverseHyperGeometric(p, 50, 10, 20, k); })},
      {KX_DIST_BETA, {2.5, 3.5}, [](double p, double *r) { return KXcalcCdfInverseBeta(p, 2.5, 3.5, r); }},
      {KX_DIST_CAUCHY, {2, 3}, [](double p, double *r) { return KXcalcCdfInverseCauchy(p, 2, 3, r); }},
      {KX_DIST_CHI_SQUARE, {3}, [](double p, double *r) { return KXcalcCdfInverseChiSquare(p, 3, r); }},
      {KX_DIST_EXPONENTIAL, {2}, [](double p, double *r) { return KXcalcCdfInverseExponential(p, 2, r); }},
      {KX_DIST_F_DISTRIBUTION, {5, 10},
       [](double p, double *r) { return KXcalcCdfInverseFDist(p, 5, 10, r); }},
      {KX_DIST_GAMMA, {2, 2.5}, [](double p, double *r) { return KXcalcCdfInverseGamma(p, 2, 2.5, r); }},
      {KX_DIST_GUMBEL, {0, 1}, [](double p, double *r) { return KXcalcCdfInverseGumbel(p, 0, 1, r); }},
      {KX_DIST_LAPLACE, {1, 2}, [](double p, double *r) { return KXcalcCdfInverseLaplace(p, 1, 2, r); }},
      {KX_DIST_LOGNORMAL, {0, 1},
       [](double p, double *r) { return KXcalcCdfInverseLogNormal(p, 0, 1, r); }},
      {KX_DIST_LOGISTIC, {1, 2}, [](double p, double *r) { return KXcalcCdfInverseLogistic(p, 1, 2, r); }},
      {KX_DIST_NORMAL, {1, 2}, [](double p, double *r) { return KXcalcCdfInverseNormal(p, 1, 2, r); }},
      {KX_DIST_PARETO, {1, 3}, [](double p, double *r) { return KXcalcCdfInversePareto(p, 1, 3, r); }},
      {KX_DIST_STUDENTS_T, {5}, [](double p, double *r) { return KXcalcCdfInverseStudentsT(p, 5, r); }},
      {KX_DIST_TRIANGULAR, {0, 2, 1},
       [](double p, double *r) { return KXcalcCdfInverseTriangular(p, 0, 2, 1, r); }},
      {KX_DIST_UNIFORM, {2, 4}, [](double p, double *r) { return KXcalcCdfInverseUniform(p, 2, 4, r); }},
      {KX_DIST_WEIBULL, {1, 1.5}, [](double p, double *r) { return KXcalcCdfInverseWeibull(p, 1, 1.5, r); }},
  };
  for (const auto &c : cases) {
    Samp s(c.code, c.params);
    // The two start values differ, so the comparison below cannot pass when neither call writes
    // its result.
    double got = -1, want = -2;
    ASSERT_EQ(c.family(0.3, &want), 0) << c.code;
    ASSERT_EQ(KXsampEvalDistr(s.s, KX_FUNC_CDFINV, 0.3, &got), 0) << c.code;
    // Equality is exact, with no tolerance: the sample has to reach the same result as the direct
    // family call, down to the last bit.
    EXPECT_EQ(got, want) << c.code;
  }
}

TEST(SampleEval, GeometricQuantileIsTheSmallestXReachingTheLevel) {
  // With p = 1 all the mass lies at 0, so every level must give 0; p = 1e-3 gives quantiles in the
  // thousands for levels near 1.
  for (double p : {0.3, 0.5, 1.0, 1e-3}) {
    Samp s(KX_DIST_GEOMETRIC, {p});
    for (double u : {0.0, 0.1, 0.3, 0.5, 0.75, 0.9, 0.999, 1 - 1e-12}) {
      double x = -1;
      ASSERT_EQ(KXsampEvalDistr(s.s, KX_FUNC_CDFINV, u, &x), 0) << p << "/" << u;
      double f = 0, fm1 = 0;
      ASSERT_EQ(KXcalcCdfGeometric(static_cast<int>(x), p, &f), 0);
      EXPECT_GE(f, u) << p << "/" << u;
      // At x = 0 there is no smaller value to test. A level of 0 cannot pass with x above 0, since
      // no CDF value is less than 0.
      if (x > 0) {
        ASSERT_EQ(KXcalcCdfGeometric(static_cast<int>(x) - 1, p, &fm1), 0);
        EXPECT_LT(fm1, u) << p << "/" << u;
      }
    }
  }
  // Here F(x) = 1 - 0.5^(x + 1), so F(0) = 0.5, F(1) = 0.75 and F(2) = 0.875. A level equal to a
  // step stays on it; 0.76 moves on to 2.
  Samp s(KX_DIST_GEOMETRIC, {0.5});
  double x = 0;
  ASSERT_EQ(KXsampEvalDistr(s.s, KX_FUNC_CDFINV, 0.75, &x), 0);  // F(1) = 0.75
  EXPECT_EQ(x, 1);
  ASSERT_EQ(KXsampEvalDistr(s.s, KX_FUNC_CDFINV, 0.76, &x), 0);
  EXPECT_EQ(x, 2);
  // A level outside [0, 1] and a bad parameter have separate codes: 2344 here, 2348 for p = 0
  // below.
  EXPECT_EQ(KXsampEvalDistr(s.s, KX_FUNC_CDFINV, 1.5, &x), 2344);
  Samp bad(KX_DIST_GEOMETRIC, {0});
  EXPECT_EQ(KXsampEvalDistr(bad.s, KX_FUNC_CDFINV, 0.5, &x), 2348);
}

TEST(SampleEval, IntParametersAndPoints) {
  double r = 0, want = 0;
  // The count is truncated, not rounded: 10.9 becomes 10, not 11. The point 2.7 below becomes 2 in
  // the same way.
  Samp bin(KX_DIST_BINOMIAL, {10.9, 0.5});  // 10 trials
  ASSERT_EQ(KXsampEvalDistr(bin.s, KX_FUNC_PDF, 5, &r), 0);
  ASSERT_EQ(KXcalcPdfBinomial(5, 10, 0.5, &want), 0);
  EXPECT_EQ(r, want);
  Samp poi(KX_DIST_POISSON, {3});
  ASSERT_EQ(KXsampEvalDistr(poi.s, KX_FUNC_PDF, 2.7, &r), 0);  // P(X = 2)
  ASSERT_EQ(KXcalcPdfPoisson(2, 3, &want), 0);
  EXPECT_EQ(r, want);
  EXPECT_EQ(KXsampEvalDistr(poi.s, KX_FUNC_CDF, 1e300, &r), 2353);  // clamped, beyond the range
  EXPECT_EQ(r, 1);
  // The call before left 1 in r, so the 0 shows that a refused point clears the result.
  EXPECT_EQ(KXsampEvalDistr(poi.s, KX_FUNC_CDF, NAN, &r), 2347);
  EXPECT_EQ(r, 0);
  // A parameter never set (1e30), not a number, or beyond the int range is refused.
  Samp unset(KX_DIST_BINOMIAL, {});
  // Only parameter 0 stays unset, so the refusal can come from nothing else.
  ASSERT_EQ(KXsampSetDistrParam(unset.s, 1, 0.5), 0);
  EXPECT_EQ(KXsampEvalDistr(unset.s, KX_FUNC_CDFINV, 0.5, &r), 2348);
  EXPECT_EQ(r, 0);
  Samp hyp(KX_DIST_HYPER_GEOMETRIC, {50, NAN, 20});
  EXPECT_EQ(KXsampEvalDistr(hyp.s, KX_FUNC_PDF, 1, &r), 2348);
  Samp big(KX_DIST_HYPER_GEOMETRIC, {3e9, 10, 20});
  EXPECT_EQ(KXsampEvalDistr(big.s, KX_FUNC_CDF, 1, &r), 2348);
  // A failing discrete quantile leaves 0; a continuous family writes what it wrote.
  Samp neg(KX_DIST_NEGATIVE_BINOMIAL, {5, 0.5});
  // Level 1 has no finite quantile in this unbounded family, nor in the normal one below, where
  // 2353 comes with a finite value.
  EXPECT_EQ(KXsampEvalDistr(neg.s, KX_FUNC_CDFINV, 1, &r), 2353);
  EXPECT_EQ(r, 0);
  Samp nor(KX_DIST_NORMAL, {0, 1});
  EXPECT_EQ(KXsampEvalDistr(nor.s, KX_FUNC_CDFINV, 1, &r), 2353);
  EXPECT_EQ(r, 8.199980227013494);
}

TEST(SampleEval, KindsAndCodesWithoutAnEvaluation) {
  // Starting r at 7 shows that the refusal itself writes the 0.
  double r = 7;
  Samp nor(KX_DIST_NORMAL, {0, 1});
  EXPECT_EQ(KXsampEvalDistr(nor.s, KX_FUNC_PDFDIFF, 0.5, &r), 2029);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXsampEvalDistr(nor.s, 9, 0.5, &r), 2029);
  // Gumbel does evaluate this kind, so the 2029 above depends on the pair of family and kind, not
  // on the kind alone.
  Samp gum(KX_DIST_GUMBEL, {0, 1});
  double want = 0;
  ASSERT_EQ(KXsampEvalDistr(gum.s, KX_FUNC_PDFDIFF, 1, &r), 0);
  ASSERT_EQ(KXcalcFirstPdfDerivativeGumbel(1, 0, 1, &want), 0);
  EXPECT_EQ(r, want);
  Samp poi(KX_DIST_POISSON, {3});
  EXPECT_EQ(KXsampEvalDistr(poi.s, KX_FUNC_PDFDIFF, 1, &r), 2029);
  for (int code : {KX_DIST_STABLE_PARETIAN, KX_DIST_WILCOXON}) {
    Samp s(code, {});
    r = 7;
    EXPECT_EQ(KXsampEvalDistr(s.s, KX_FUNC_CDFINV, 0.3, &r), 2029) << code;
    EXPECT_EQ(r, 0) << code;
  }
  // Unlike the two codes above, these return the point itself, 0.35, along with the 2029.
  for (int code : {900, KX_DIST_BLOCK_OTHER, KX_DIST_LINTRAN, KX_DIST_UNKNOWN, 750}) {
    Samp s(code, {});
    r = 7;
    EXPECT_EQ(KXsampEvalDistr(s.s, KX_FUNC_CDF, 0.35, &r), 2029) << code;
    EXPECT_EQ(r, 0.35) << code;
  }
  EXPECT_EQ(KXsampEvalDistr(nullptr, KX_FUNC_CDF, 0.3, &r), 2010);
  EXPECT_EQ(KXsampEvalDistr(nor.s, KX_FUNC_CDF, 0.3, nullptr), 2010);
}

TEST(SampleEval, TabledQuantilesAreEntryIndices) {
  Samp d(KX_DIST_DISCRETE, {});
  const double probs[] = {0.2, 0.3, 0.5};
  ASSERT_EQ(KXsampLoadDiscretePdfTable(d.s, 3, probs, nullptr), 0);
  // The running sums are 0.2, 0.5 and 1, and the quantile is the first index whose sum reaches u:
  // 0.2 gives 0, 0.2000001 gives 1, 0.9 gives 2.
  const struct {
    double u, k;
  } cases[] = {{0.35, 1}, {0, 0}, {1, 2}, {0.2, 0}, {0.2000001, 1}, {0.5, 1}, {0.9, 2}};
  for (const auto &c : cases) {
    double r = -1;
    ASSERT_EQ(KXsampEvalDistr(d.s, KX_FUNC_CDFINV, c.u, &r), 0) << c.u;
    EXPECT_EQ(r, c.k) << c.u;
  }
  double r = 0;
  // Valid points are the indices 0 to 2. Outside them the status is 2353, but the result still
  // holds the limit: CDF 1 above the table, probability 0 below it.
  EXPECT_EQ(KXsampEvalDistr(d.s, KX_FUNC_CDF, 3, &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXsampEvalDistr(d.s, KX_FUNC_PDF, -1, &r), 2353);
  EXPECT_EQ(r, 0);
}

}  // namespace
