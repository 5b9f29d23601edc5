// A cone model whose last equality row is the one before it times -1/2: the rows of the
// equality block are dependent, which the conic road hands to the barrier as they are.
// The barrier must still reach the optimum (known from an optimal primal-dual pair the
// model was built from), not stop near it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

// Seven columns, rows G G E E (row 3 = -1/2 row 2), rotated cones (x2, x5) and (x1, x3);
// x4 in [-1, 2], the others free.
const double kCost[] = {1.1986977970528183,  2.2583839692775403, 3.8703727639641716,
                        -1.7003454382877363, 1.2961566486348826, -0.78362923578447097,
                        -2.3807799139622481};
const double kRhs[] = {-5.1456489070536575, 9.7918328868595399, 5.541812049894328,
                       -2.770906024947164};
const double kRows[4][7] = {{-1.25, 0, 2.75, 0, 1.75, -2.75, -1.25},
                            {2.5, 3, 1.75, -1.75, -1.5, 2.5, -0.25},
                            {2, 0.5, -1.25, -1, 0.25, 1.75, -1.25},
                            {-1, -0.25, 0.625, 0.5, -0.125, -0.875, 0.625}};
const double kOptimum = 3.1484831037666723;

TEST(BarrierConeRepeatedRows, OptimumWithADependentEqualityRow) {
  for (int sense : {KX_MIN, KX_MAX}) {
    for (int presolve : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "sense " << sense << ", presolve " << presolve);
      EnvModel em;
      KXmodel m = em.model;
      std::vector<double> c, l(7, -1e30), u(7, 1e30), val;
      std::vector<int> beg, idx;
      for (int j = 0; j < 7; ++j) {
        c.push_back(sense * kCost[j]);
        beg.push_back(static_cast<int>(idx.size()));
        for (int i = 0; i < 4; ++i)
          if (kRows[i][j] != 0.0) idx.push_back(i), val.push_back(kRows[i][j]);
      }
      beg.push_back(static_cast<int>(idx.size()));
      l[4] = -1;
      u[4] = 2;
      ASSERT_EQ(KXloadLPData(m, 4, 7, sense, 0.0, c.data(), kRhs, "GGEE", beg[7], beg.data(),
                             nullptr, val.data(), idx.data(), l.data(), u.data()),
                0);
      int coneBeg[] = {0, 2, 4}, coneCols[] = {2, 5, 1, 3};
      ASSERT_EQ(KXloadConeData(m, 2, "RR", coneBeg, coneCols), 0);
      if (presolve == 0) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      int status = -1;
      ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
      EXPECT_EQ(status, KX_STATUS_OPTIMAL);
      double obj = 0.0, x[7] = {};
      ASSERT_EQ(KXgetObjective(m, &obj), 0);
      ASSERT_EQ(KXgetPrimalSolution(m, x), 0);
      EXPECT_NEAR(obj, sense * kOptimum, 1e-7 * kOptimum);
      for (int i = 0; i < 4; ++i) {
        double ax = 0.0;
        for (int j = 0; j < 7; ++j) ax += kRows[i][j] * x[j];
        if (i < 2) {
          EXPECT_GE(ax, kRhs[i] - 1e-7) << "row " << i;
        } else {
          EXPECT_NEAR(ax, kRhs[i], 1e-7) << "row " << i;
        }
      }
      EXPECT_GE(2.0 * x[2] * x[5], -1e-9);
      EXPECT_GE(2.0 * x[1] * x[3], -1e-9);
    }
  }
}

}  // namespace
