// An LP unbounded along two free columns whose parts in four equality rows are all
// multiples of (1.5, 1) (rows that presolve leaves once the other columns are fixed or
// substituted).  The homogeneous iterations shrink towards the zero solution there, with
// duals growing along the null space of the rows' transpose until every dual residual
// looks small beside their terms: the iterations stall "near optimal" at a point whose
// duals miss the costs by 0.49.  The barrier must not call the model optimal, with or
// without crossover, at any presolve level: it is unbounded.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

constexpr double kInf = 1e30;
constexpr int kN = 7, kM = 7;

// Columns x0..x6 (x3, x4 fixed; x5, x6 free); rows 0-4 and 6 equalities, row 5 'G'.
const double kCost[kN] = {-1.1, -0.080000000000000238, 5.26, -3.08, 3.89, 2.935, 1.29};
const double kLower[kN] = {0.79999999999999982, -0.39999999999999991, -3.6999999999999997,
                           2.3, -0.7, -kInf, -kInf};
const double kUpper[kN] = {3.0999999999999996, 1.2000000000000002, kInf, 2.3, -0.7, kInf,
                           kInf};
const double kRows[kM][kN] = {
    {0, 1.5, 0, 0.1, -1.4, 0, 0},       {0, -3, 0, -0.2, 2.8, 2.1, 1.4},
    {0, -1.8, -2.9, 0.5, -1.8, 0, 0},   {0, 0, 0, 0, 0.9, -1.65, -1.1},
    {0, 0, 0, 0, 0.9, -0.15, -0.1},     {-1.3, 0.9, 0, 0, 0.3, 0, 0},
    {0, -3, 0, -2, 0, -1.5, -1}};
const double kRhs[kM] = {2.8599999999999999,  -2.1499999999999995, 8.5499999999999989,
                         -3.4350000000000005, -0.88500000000000001, -4.6599999999999993,
                         -10.450000000000001};
const char kTypes[] = "EEEEEGE";

TEST(BarrierLpCollapsedPoint, UnboundedAlongFreeColumnsThroughRedundantRows) {
  std::vector<int> beg{0}, idx;
  std::vector<double> val;
  for (int j = 0; j < kN; ++j) {
    for (int i = 0; i < kM; ++i)
      if (kRows[i][j] != 0.0) idx.push_back(i), val.push_back(kRows[i][j]);
    beg.push_back(static_cast<int>(idx.size()));
  }
  for (int ipmSolution : {1, 0}) {
    for (int presolve : {0, 2, 6, 10, 18, 34, 66, 126}) {
      SCOPED_TRACE(testing::Message() << "interior solution " << ipmSolution << ", presolve "
                                      << presolve);
      EnvModel em;
      ASSERT_EQ(KXloadLPData(em.model, kM, kN, KX_MIN, 0.0, kCost, kRhs, kTypes,
                             static_cast<int>(idx.size()), beg.data(), nullptr, val.data(),
                             idx.data(), kLower, kUpper),
                0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, presolve), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_SOLVER_IPMSOL, ipmSolution), 0);
      int status = -1;
      EXPECT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
      EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
    }
  }
}

}  // namespace
