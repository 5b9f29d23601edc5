// KXgetDualMIPsolution on a mixed-integer QP: the integer column stays at its MIP value
// while the continuous rest is re-solved, whatever the value's sign.
//   min x0^2 + c x0 + (x1 - x0)^2   s.t.  x1 - x0 >= 0.5,  x0 integer in [-3, 3], x1 in [-5, 5]
// For a fixed x0 the best x1 is x0 + 0.5, so the objective is x0^2 + c x0 + 1/4 and the
// row's dual is d/dx1 (x1 - x0)^2 = 2 (x1 - x0) = 1.  Freed over the unit interval next to
// its value towards zero, x0 would move to the continuous minimiser -c/2.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_mip_support.h"
#include "kavor.h"

namespace {

struct Case {
  double c;   // linear cost of x0
  double x0;  // integer optimum
};

TEST(ApiMiqpDualSolution, IntegerColumnStaysAtItsValueInTheReSolve) {
  const Case cases[] = {{1.6, -1}, {3.6, -2}, {-1.6, 1}};
  for (const Case &k : cases) {
    SCOPED_TRACE("c = " + std::to_string(k.c));
    ::EnvModel em;
    const double cost[] = {k.c, 0}, b[] = {0.5}, l[] = {-3, -5}, u[] = {3, 5}, a[] = {-1, 1};
    const int beg[] = {0, 1, 2}, rows[] = {0, 0};
    ASSERT_EQ(KXloadLPData(em.model, 1, 2, KX_MIN, 0, cost, b, "G", 2, beg, nullptr, a, rows, l, u), 0);
    const int qr[] = {-1, -1, -1}, q1[] = {0, 0, 1}, q2[] = {0, 1, 1};
    const double qv[] = {4, -2, 2};
    ASSERT_EQ(KXloadQCData(em.model, 3, qr, q1, q2, qv), 0);
    ASSERT_EQ(KXloadVarType(em.model, "IC"), 0);
    const mipapi::Result r = mipapi::solve(em.model);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, k.x0 * k.x0 + k.c * k.x0 + 0.25, 1e-6);
    ASSERT_NEAR(r.x[0], k.x0, 1e-6);

    std::vector<double> x(2, 99.0), y(1, 99.0), dj(2, 99.0);
    ASSERT_EQ(KXgetDualMIPsolution(em.model, x.data(), y.data(), dj.data(), nullptr, nullptr), 0);
    EXPECT_NEAR(x[0], k.x0, 1e-5);
    EXPECT_NEAR(x[1], k.x0 + 0.5, 1e-5);
    EXPECT_NEAR(std::fabs(y[0]), 1.0, 1e-4);
    double obj = 0.0;
    std::vector<double> kept(2);
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, kept.data()), 0);
    EXPECT_EQ(obj, r.obj);
    EXPECT_EQ(kept, r.x);
  }
}

}  // namespace
