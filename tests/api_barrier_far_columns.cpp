// KXoptimize with KX_METHOD_BARRIER and presolve off on an LP whose optimum puts a column
// on its finite bound of 1e20.  The simplex that finishes the barrier's work takes bounds
// of 1e20 and more for infinite ones; on the model as given it found a ray that the bound
// stops, and the solve ended without an answer (2019).  The answer must be the optimum
// that the primal and dual simplex methods find.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

constexpr double kInf = 1e30;

// A random LP (from a sweep against COIN-OR Clp, which calls it unbounded): three rows,
// x1 in [0, 1e20] at cost -7.67, x6 <= 4.57e15; the optimum has x1 = 1e20.
kxtest::DenseLp far_bound_optimum() {
  return {KX_MIN, 0.0,
          {0.008631554134081199, -7.667871131753561, -88.79334445360917, 0.0015911047598931676,
           9.61167901322766, 0.005105373601805682, -83.82268375861773},
          {-3530.902642465217, 0.0, 0.0, 0.0, 0.0, 0.0, -kInf},
          {3530.902642465217, 1e20, 3294.350612959644, kInf, 7.527672237578442, kInf,
           4572247435523315.0},
          {-3.478056170191253, -76.46871809354816, 0.17137909194233214},
          "GLL",
          {{-0.1504213433904945, 0.0, -0.07584964745859557, 0.0, 0.0006743545019952967,
            -0.0006519839478872063, 0.0},
           {0.0, -0.00017765261681052097, -15.000425507952745, 0.0, -0.0018948144478793637,
            0.00620314747974573, -3.5448855104461976},
           {0.013024329799131503, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}}};
}

// Optimum of the primal and of the dual simplex on the model.
constexpr double kOptimum = -7.6717037122621027e20;

TEST(BarrierFarColumns, OptimumOnABoundOf1e20) {
  const kxtest::DenseLp lp = far_bound_optimum();
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER}) {
    SCOPED_TRACE("method " + std::to_string(method));
    EnvModel em;
    ASSERT_NE(em.model, nullptr);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    const kxtest::LpSolution sol = kxtest::read_solution(em.model, lp);
    EXPECT_NEAR(sol.obj, kOptimum, 1e-9 * std::fabs(kOptimum));
    EXPECT_EQ(sol.x[1], 1e20);
    // The point meets every row and bound (relative to the size of the row's terms).
    for (int i = 0; i < lp.rows(); ++i) {
      double act = 0.0, size = std::fabs(lp.b[i]);
      for (int j = 0; j < lp.cols(); ++j) {
        act += lp.a[i][j] * sol.x[j];
        size += std::fabs(lp.a[i][j] * sol.x[j]);
      }
      const double tol = 1e-9 * (1.0 + size);
      if (lp.types[i] == 'L') {
        EXPECT_LE(act, lp.b[i] + tol) << "row " << i;
      } else {
        EXPECT_GE(act, lp.b[i] - tol) << "row " << i;
      }
    }
    for (int j = 0; j < lp.cols(); ++j) {
      EXPECT_GE(sol.x[j], lp.l[j] - 1e-9 * (1.0 + std::fabs(lp.l[j]))) << "column " << j;
      EXPECT_LE(sol.x[j], lp.u[j] + 1e-9 * (1.0 + std::fabs(lp.u[j]))) << "column " << j;
    }
  }
}

}  // namespace
