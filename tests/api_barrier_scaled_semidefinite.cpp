// A convex quadratic row whose terms carry a large unit: 1/2 s |Bx|^2 <= 2 s with B of
// rank 3 over five columns and s of 2e9 to 8e9.  Its matrix s B'B is semidefinite, but the
// rounding of its entries leaves the pivots of its null directions at some 1e-5, which
// must not make the convexity check or the barrier refuse the model as not convex.
// With c = -B'd the optimum of min c'x is -2 |d| (B x = 2 d / |d|, inside the box).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

constexpr int kCols = 5, kRank = 3;
const double kB[kRank][kCols] = {{1, 2, 0, -1, 2}, {0, 1, -1, 2, 1}, {2, 0, 1, 1, -2}};

struct ScaledRow {
  double s;
  double d[kRank];
};

const ScaledRow kRows[] = {
    {1957781241.7428832, {1, 0, 0}},
    {1957781241.7428832, {1, 1, 0}},
    {7.7e9, {0, 1, -2}},
};

void load(KXmodel m, const ScaledRow &r) {
  std::vector<double> c(kCols, 0.0), l(kCols, -5.0), u(kCols, 5.0), b{2.0 * r.s};
  for (int j = 0; j < kCols; ++j)
    for (int e = 0; e < kRank; ++e) c[j] -= r.d[e] * kB[e][j];
  std::vector<int> beg(kCols + 1, 0), idx{0};
  std::vector<double> val{0.0};
  ASSERT_EQ(KXloadLPData(m, 1, kCols, KX_MIN, 0.0, c.data(), b.data(), "L", 0, beg.data(),
                         nullptr, val.data(), idx.data(), l.data(), u.data()),
            0);
  std::vector<int> qr, q1, q2;
  std::vector<double> qv;
  for (int i = 0; i < kCols; ++i)
    for (int j = i; j < kCols; ++j) {
      double v = 0.0;
      for (int e = 0; e < kRank; ++e) v += kB[e][i] * kB[e][j];
      if (v == 0.0) continue;
      qr.push_back(0);
      q1.push_back(i);
      q2.push_back(j);
      qv.push_back(r.s * v);
    }
  ASSERT_EQ(KXloadQCData(m, static_cast<int>(qr.size()), qr.data(), q1.data(), q2.data(), qv.data()), 0);
}

}  // namespace

TEST(BarrierScaledSemidefinite, ConvexRowOfLargeUnitsIsSolved) {
  for (const ScaledRow &r : kRows) {
    SCOPED_TRACE(testing::Message() << "s " << r.s << " d " << r.d[0] << " " << r.d[1] << " " << r.d[2]);
    EnvModel em;
    ASSERT_NE(em.model, nullptr);
    load(em.model, r);
    EXPECT_EQ(KXcheckConvexity(em.model), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
    ASSERT_EQ(status, KX_STATUS_OPTIMAL);
    const double dn = std::sqrt(r.d[0] * r.d[0] + r.d[1] * r.d[1] + r.d[2] * r.d[2]);
    double obj = 0.0, x[kCols] = {};
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
    EXPECT_NEAR(obj, -2.0 * dn, 1e-7 * 2.0 * dn);
    // The row on the data as given: 1/2 |Bx|^2 <= 2, Bx along d.
    double bx[kRank] = {}, half = 0.0;
    for (int e = 0; e < kRank; ++e) {
      for (int j = 0; j < kCols; ++j) bx[e] += kB[e][j] * x[j];
      half += 0.5 * bx[e] * bx[e];
      EXPECT_NEAR(bx[e], 2.0 * r.d[e] / dn, 1e-5);
    }
    EXPECT_LE(half - 2.0, 1e-9);
    for (int j = 0; j < kCols; ++j) {
      EXPECT_GE(x[j], -5.0 - 1e-9);
      EXPECT_LE(x[j], 5.0 + 1e-9);
    }
  }
}

TEST(BarrierScaledSemidefinite, IndefiniteRowOfLargeUnitsStaysRefused) {
  // The same row with one direction turned negative (s (B'B - 0.01 e1 e1')) is not convex
  // at any unit.
  for (double s : {1.0, 1957781241.7428832}) {
    SCOPED_TRACE(testing::Message() << "s " << s);
    EnvModel em;
    ASSERT_NE(em.model, nullptr);
    const double c[2] = {-1, -1}, b[1] = {s}, l[2] = {-5, -5}, u[2] = {5, 5};
    const int beg[3] = {0, 0, 0}, idx[1] = {0};
    const double val[1] = {0};
    ASSERT_EQ(KXloadLPData(em.model, 1, 2, KX_MIN, 0.0, c, b, "L", 0, beg, nullptr, val, idx, l, u), 0);
    // [[1 - 0.01, 2], [2, 4]] has determinant -0.04.
    const int qr[3] = {0, 0, 0}, q1[3] = {0, 0, 1}, q2[3] = {0, 1, 1};
    const double qv[3] = {0.99 * s, 2.0 * s, 4.0 * s};
    ASSERT_EQ(KXloadQCData(em.model, 3, qr, q1, q2, qv), 0);
    EXPECT_EQ(KXcheckConvexity(em.model), KXERR_MODEL_NOT_CONVEX);
    int status = -1;
    EXPECT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), KXERR_MODEL_NOT_CONVEX);
  }
}
