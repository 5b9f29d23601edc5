// KXoptimize with KX_METHOD_BARRIER on a convex quadratic row whose terms are large
// beside its slack: a column far from zero carries a quadratic term of 1e8 and more,
// and the row's constant cancels it, so the linear column that decides the objective
// moves the row by a few parts in 1e4.  The answer must meet the row as given, at the
// optimum of the closed form, also where presolve reaches that column through an
// equality row with an offset.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

// min -1000 x + 10 y  s.t.  1/2 q y^2 + p x <= u,  -5 <= x <= 5,  yl <= y <= yl + 20,
// u = 1/2 q yl^2 + p xs: the optimum is y = yl, x = xs (-5 < xs < 5).
struct FarTermCase {
  double q, p, xs, yl;
};

const FarTermCase kCases[] = {{5e4, 1e5, 1, 130}, {5e4, 1e5, -2, 130}, {1e4, 5e5, 3, 500}};

double rhs(const FarTermCase &fc) { return 0.5 * fc.q * fc.yl * fc.yl + fc.p * fc.xs; }

// The row's miss at (x, y) over the size of its terms.
double row_miss(const FarTermCase &fc, double x, double y) {
  const double quad = 0.5 * fc.q * y * y, lin = fc.p * x, u = rhs(fc);
  return (quad + lin - u) / (1.0 + std::fabs(quad) + std::fabs(lin) + std::fabs(u));
}

TEST(BarrierQuadraticRowLargeTerms, MeetsTheRowAtTheOptimum) {
  for (const FarTermCase &fc : kCases) {
    SCOPED_TRACE(testing::Message() << "q " << fc.q << " p " << fc.p << " xs " << fc.xs);
    EnvModel em;
    KXmodel m = em.model;
    std::vector<double> c{-1000, 10}, b{rhs(fc)}, l{-5, fc.yl}, u{5, fc.yl + 20};
    std::vector<int> beg{0, 1, 1}, idx{0};
    std::vector<double> val{fc.p};
    ASSERT_EQ(KXloadLPData(m, 1, 2, KX_MIN, 0.0, c.data(), b.data(), "L", 1, beg.data(),
                           nullptr, val.data(), idx.data(), l.data(), u.data()),
              0);
    int qr[] = {0}, q1[] = {1}, q2[] = {1};
    double qv[] = {fc.q};
    ASSERT_EQ(KXloadQCData(m, 1, qr, q1, q2, qv), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
    ASSERT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0, x[2] = {0.0, 0.0};
    ASSERT_EQ(KXgetObjective(m, &obj), 0);
    ASSERT_EQ(KXgetPrimalSolution(m, x), 0);
    const double want = -1000 * fc.xs + 10 * fc.yl;
    EXPECT_NEAR(obj, want, 1e-6 * (1.0 + std::fabs(want)));
    EXPECT_NEAR(x[0], fc.xs, 1e-5);
    EXPECT_NEAR(x[1], fc.yl, 1e-6);
    EXPECT_LE(row_miss(fc, x[0], x[1]), 1e-9);
  }
}

// The same row on y, with y = w + yl an equality row and the cost on w in [0, 20]:
// presolve substitutes one for the other, and the reduced row carries the offset.
TEST(BarrierQuadraticRowLargeTerms, MeetsTheRowThroughPresolve) {
  for (const FarTermCase &fc : kCases) {
    SCOPED_TRACE(testing::Message() << "q " << fc.q << " p " << fc.p << " xs " << fc.xs);
    EnvModel em;
    KXmodel m = em.model;
    std::vector<double> c{-1000, 10, 0}, b{rhs(fc), -fc.yl}, l{-5, 0, fc.yl},
        u{5, 20, fc.yl + 20};
    std::vector<int> beg{0, 1, 2, 3}, idx{0, 1, 1};
    std::vector<double> val{fc.p, 1, -1};
    ASSERT_EQ(KXloadLPData(m, 2, 3, KX_MIN, 0.0, c.data(), b.data(), "LE", 3, beg.data(),
                           nullptr, val.data(), idx.data(), l.data(), u.data()),
              0);
    int qr[] = {0}, q1[] = {2}, q2[] = {2};
    double qv[] = {fc.q};
    ASSERT_EQ(KXloadQCData(m, 1, qr, q1, q2, qv), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
    ASSERT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0, x[3] = {0.0, 0.0, 0.0};
    ASSERT_EQ(KXgetObjective(m, &obj), 0);
    ASSERT_EQ(KXgetPrimalSolution(m, x), 0);
    const double want = -1000 * fc.xs;
    EXPECT_NEAR(obj, want, 1e-6 * (1.0 + std::fabs(want)));
    EXPECT_NEAR(x[0], fc.xs, 1e-5);
    EXPECT_NEAR(x[2] - x[1], fc.yl, 1e-9 * fc.yl);
    EXPECT_LE(row_miss(fc, x[0], x[2]), 1e-9);
  }
}

}  // namespace
