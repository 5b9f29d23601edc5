// A four-row LP whose row 3 reaches its free column 1 only through an entry of 3.8e-16
// and has a right-hand side of 8e20.  Scaling brings that entry near 1, so the dual
// simplex meets steps of 1e36 in the scaled rows; its long step took them for a flip of
// row 3's logical across the range [0, 1e30] and left the logical at its infinite upper
// bound, from which the run without presolve ended "infeasible" with the internal error
// 2015.  The optimum, by exact vertex enumeration over rationals (column 2 is empty and
// costless; column 0 >= 0 only raises the objective), is -0.264878266289 at
// x = (0, 124.44, 0); Clp agrees.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

constexpr double kOptimum = -0.264878266289;

kxtest::SparseLp far_row_lp() {
  kxtest::SparseLp lp;
  lp.c = {4935.3413038171539, -0.0021285486557228151, 0};
  lp.l = {0, -1e30, -1e30};
  lp.u = {1e30, 1e30, 1e30};
  lp.b = {1.3471923189628936, 0.35221723572710445, -2519.7164642932707, 8.060172413220824e+20};
  lp.types = "GLEL";
  lp.begin = {0, 3, 6, 6};
  lp.count = {3, 3, 0};
  lp.index = {0, 1, 2, 0, 2, 3};
  lp.value = {-0.62541625418124591, 426.20524354968967, 97.997921519263841, 0.010936545062411523,
              -20.248316964688232, 3.7599310912256239e-16};
  return lp;
}

TEST(LpLongStepFarRows, ColumnWithoutSecondBoundIsNoFlip) {
  const kxtest::SparseLp lp = far_row_lp();
  kxtest::solve_each(lp, {KX_METHOD_DUAL_SIMPLEX, KX_METHOD_PRIMAL_SIMPLEX}, {0, 126},
                     [&](KXmodel m, int rc, int status) {
    EXPECT_EQ(0, rc);
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
    double obj = 0.0;
    EXPECT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
    EXPECT_NEAR(obj, kOptimum, 1e-9);
    std::vector<double> x(3);
    EXPECT_EQ(0, KXgetPrimalSolution(m, x.data()));
    EXPECT_NEAR(x[1], 124.44078531008256, 1e-6);
  });
}

}  // namespace
