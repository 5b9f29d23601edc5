// Sample objects: defaults, parameters, the generator and host function, discrete
// tables (their CDF, the tolerance of their sum, loads without values or probabilities)
// and the point accessors before generation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kavor.h"

namespace {

struct Samp {
  KXsamp s;
  explicit Samp(int code) {
    int err = -1;
    s = KXsampCreate(nullptr, code, &err);
    EXPECT_EQ(err, 0);
  }
  ~Samp() { KXsampDelete(&s); }
};

int UserQuantile(KXsamp, int kind, double x, double *r, void *data) {
  *r = kind * 100 + x + *static_cast<double *>(data);
  return 0;
}

TEST(SampleObject, DefaultsAndParameters) {
  Samp a(KX_DIST_NORMAL);
  double v = 0;
  ASSERT_EQ(KXsampGetDistrParam(a.s, 0, &v), 0);
  EXPECT_EQ(v, 1e30);
  int n = -1;
  ASSERT_EQ(KXsampGetPointsPtr(a.s, &n, nullptr), 0);
  EXPECT_EQ(n, 0);
  double *p = nullptr;
  EXPECT_EQ(KXsampGetPointsPtr(a.s, &n, &p), 2009);
  std::vector<double> buf(4);
  EXPECT_EQ(KXsampGetPoints(a.s, &n, buf.data()), 2009);
  EXPECT_EQ(KXsampGetCIPointsPtr(a.s, &n, &p), 2009);
  EXPECT_EQ(KXsampGetCIPoints(a.s, &n, buf.data()), 2009);
  ASSERT_EQ(KXsampSetDistrParam(a.s, 3, 2.5), 0);
  ASSERT_EQ(KXsampGetDistrParam(a.s, 3, &v), 0);
  EXPECT_EQ(v, 2.5);
  EXPECT_EQ(KXsampSetDistrParam(a.s, 5, 1), 2012);
  EXPECT_EQ(KXsampSetDistrParam(a.s, -1, 1), 2012);
  EXPECT_EQ(KXsampGetDistrParam(a.s, 5, &v), 2012);
  EXPECT_EQ(KXsampGetDistrParam(a.s, 0, nullptr), 2010);
  EXPECT_EQ(KXsampSetDistrParam(nullptr, 0, 1), 2010);
  EXPECT_EQ(KXsampSetRG(a.s, nullptr), 2010);
  EXPECT_EQ(KXsampSetUserDistr(a.s, nullptr, nullptr), 2010);
  EXPECT_EQ(KXsampDoTest(a.s), 0);
  EXPECT_EQ(KXsampDoTest(nullptr), 2010);
  EXPECT_EQ(KXsampGetPointsPtr(nullptr, &n, &p), 2010);
  // Deleting twice through one handle variable is harmless.
  int err = -1;
  KXsamp b = KXsampCreate(nullptr, 900, &err);  // codes are not checked at creation
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(KXsampDelete(&b), 0);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(KXsampDelete(&b), 0);
  EXPECT_EQ(KXsampDelete(nullptr), 0);
}

TEST(SampleObject, UserDistribution) {
  Samp u(KX_DIST_USER);
  double r = 5;
  EXPECT_EQ(KXsampEvalDistr(u.s, KX_FUNC_CDF, 0.5, &r), 2056);
  double add = 0.25;
  ASSERT_EQ(KXsampSetUserDistr(u.s, UserQuantile, &add), 0);
  ASSERT_EQ(KXsampEvalDistr(u.s, KX_FUNC_CDFINV, 0.5, &r), 0);
  EXPECT_EQ(r, 300.75);
}

TEST(SampleDiscreteTable, CdfHeaderAndSumTolerance) {
  Samp d(KX_DIST_DISCRETE);
  const double probs[] = {0.2, 0.3, 0.5}, values[] = {10, -40, 5};
  ASSERT_EQ(KXsampLoadDiscretePdfTable(d.s, 3, probs, values), 0);
  int n = 0;
  std::vector<double> p(3), v(3);
  ASSERT_EQ(KXsampGetDiscretePdfTable(d.s, &n, p.data(), v.data()), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(p, std::vector<double>(probs, probs + 3));
  EXPECT_EQ(v, std::vector<double>(values, values + 3));
  // The CDF: 0.2, 0.5, 1.0 with entry indices as points.
  const double want[] = {0.2, 0.5, 1.0};
  for (int k = 0; k < 3; ++k) {
    double r = 0;
    ASSERT_EQ(KXsampEvalDistr(d.s, KX_FUNC_CDF, k, &r), 0);
    EXPECT_DOUBLE_EQ(r, want[k]) << k;
    ASSERT_EQ(KXsampEvalDistr(d.s, KX_FUNC_PDF, k, &r), 0);
    EXPECT_DOUBLE_EQ(r, probs[k]) << k;
  }
  const double near[] = {0.2, 0.3, 0.4995}, off[] = {0.2, 0.3, 0.498};
  EXPECT_EQ(KXsampLoadDiscretePdfTable(d.s, 3, near, nullptr), 0);
  EXPECT_EQ(KXsampLoadDiscretePdfTable(d.s, 3, off, nullptr), 2340);
  double r = 0;
  ASSERT_EQ(KXsampEvalDistr(d.s, KX_FUNC_CDF, 2, &r), 0);  // kept as loaded
  EXPECT_DOUBLE_EQ(r, 0.998);
  const double nan3[] = {0.2, NAN, 0.5};
  EXPECT_EQ(KXsampLoadDiscretePdfTable(d.s, 3, nan3, nullptr), 2340);
  // A negative probability is refused although the total is 1: its running sums fall.
  const double negative[] = {0.6, -0.2, 0.6};
  EXPECT_EQ(KXsampLoadDiscretePdfTable(d.s, 3, negative, nullptr), 2340);
  ASSERT_EQ(KXsampEvalDistr(d.s, KX_FUNC_CDF, 1, &r), 0);  // kept as loaded
  EXPECT_DOUBLE_EQ(r, 0.4);
  // Codes without tables.
  Samp normal(KX_DIST_NORMAL);
  EXPECT_EQ(KXsampLoadDiscretePdfTable(normal.s, 3, probs, values), 2341);
  EXPECT_EQ(KXsampGetDiscretePdfTable(normal.s, &n, nullptr, nullptr), 2341);
  EXPECT_EQ(KXsampLoadDiscretePdfTable(nullptr, 3, probs, values), 2010);
  // A binomial sample may hold a table, but is evaluated as a binomial.
  Samp bin(KX_DIST_BINOMIAL);
  EXPECT_EQ(KXsampLoadDiscretePdfTable(bin.s, 3, probs, nullptr), 0);
}

TEST(SampleDiscreteTable, LoadsWithoutValuesOrProbabilities) {
  Samp d(KX_DIST_DISCRETE);
  const double p3[] = {0.2, 0.3, 0.5}, v3[] = {1, 2, 3};
  ASSERT_EQ(KXsampLoadDiscretePdfTable(d.s, 3, p3, v3), 0);
  // A longer table without values drops the old ones, which would not cover it.
  const double p5[] = {0.1, 0.1, 0.2, 0.3, 0.3};
  ASSERT_EQ(KXsampLoadDiscretePdfTable(d.s, 5, p5, nullptr), 0);
  int n = 0;
  std::vector<double> v(5), p(5);
  EXPECT_EQ(KXsampGetDiscretePdfTable(d.s, &n, nullptr, v.data()), 2009);
  EXPECT_EQ(n, 5);
  ASSERT_EQ(KXsampGetDiscretePdfTable(d.s, &n, p.data(), nullptr), 0);
  EXPECT_EQ(p, std::vector<double>(p5, p5 + 5));
  // A length without probabilities: zeros, and evaluations read them.
  ASSERT_EQ(KXsampLoadDiscretePdfTable(d.s, 4, nullptr, nullptr), 0);
  ASSERT_EQ(KXsampGetDiscretePdfTable(d.s, &n, p.data(), nullptr), 0);
  EXPECT_EQ(n, 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(p[k], 0) << k;
  double r = -1;
  ASSERT_EQ(KXsampEvalDistr(d.s, KX_FUNC_CDF, 2, &r), 0);
  EXPECT_EQ(r, 0);
  // A length below 1 takes the default size of 5000 entries.
  ASSERT_EQ(KXsampLoadDiscretePdfTable(d.s, 0, nullptr, nullptr), 0);
  ASSERT_EQ(KXsampGetDiscretePdfTable(d.s, &n, nullptr, nullptr), 0);
  EXPECT_EQ(n, 5000);
  // A tabled sample without a table has nothing to evaluate.
  Samp e(KX_DIST_DISCRETE_BLOCK);
  EXPECT_EQ(KXsampEvalDistr(e.s, KX_FUNC_CDFINV, 0.5, &r), 2009);
  EXPECT_EQ(KXsampGetDiscretePdfTable(e.s, &n, p.data(), nullptr), 2009);
}

}  // namespace
