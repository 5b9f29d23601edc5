// KXoptimize with KX_METHOD_BARRIER on a convex quadratically constrained model whose
// presolved form the barrier cannot finish (its substitutions leave rows of terms of
// 1e9 beside columns of a few units): the full model is then solved without presolve,
// and the answer is the one the barrier gives on the model as loaded.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

kxtest::DenseLp offset_qcp() {
  kxtest::DenseLp lp;
  lp.c = {5000, 1000, -5000, 0, 0, -300, 100, 0};
  lp.l = {0, -2, -3, -2636.4520214374088027, 636.655747790112968687, 585.161819490143784606,
          -795.9460416633113482, -1};
  lp.u = {6, 1, -1, -2633.4433835610589085, 641.945590992383358753, 591.051674061475523558,
          -785.69286376843228936, 0};
  lp.types = "EEEEEEL";
  lp.b = {2147271.85925185400993, -92420104.513365790248, 0, 0, 0, -2335312.5432341448031,
          1465133365.94545865059};
  lp.a.assign(7, std::vector<double>(8, 0.0));
  lp.a[0][0] = 408.400089339445230507, lp.a[0][3] = -814.45512445970814497;
  lp.a[1][2] = 379223.593941912404262, lp.a[1][4] = -143378.00930626832996;
  lp.a[2][2] = 4.21105846502174330226, lp.a[2][4] = 401.488911252121965845;
  lp.a[2][5] = -436.05294877374865337;
  lp.a[3][0] = 0.00510779828348476971, lp.a[3][1] = -0.0139234425167928111;
  lp.a[3][2] = -1.6994914140350654e-3, lp.a[3][3] = 1.66853917182589674e-3;
  lp.a[3][4] = -0.0136002807618659082, lp.a[3][6] = -0.016511028395073131;
  lp.a[4][7] = -348195.70684640225954;
  lp.a[5][0] = 5366.31100959198101918, lp.a[5][1] = -4.0247332571939855583;
  lp.a[5][2] = 1.34157775239799526013, lp.a[5][5] = -4024.7332571939859918;
  lp.a[5][6] = -1.3415777523979952601, lp.a[5][7] = -1.3415777523979952601;
  lp.a[6][1] = -68.951287393389122826, lp.a[6][4] = 72.1006234907460026307;
  lp.a[6][5] = 71.9091341824595673415;
  return lp;
}

// Row 6 also holds 1/2 sum q_j x_j^2 over these columns.
const int kQuadCols[] = {0, 1, 3, 4};
const double kQuadCoef[] = {352.978530996127176422, 280.563642875205687233,
                            397.691331662310119555, 420.959879860223111336};

void load_offset_qcp(KXmodel m) {
  ASSERT_EQ(kxtest::load(m, offset_qcp()), 0);
  int rows[4] = {6, 6, 6, 6}, cols[4];
  double coef[4];
  for (int t = 0; t < 4; ++t) cols[t] = kQuadCols[t], coef[t] = kQuadCoef[t];
  ASSERT_EQ(KXloadQCData(m, 4, rows, cols, cols, coef), 0);
}

// The quadratic row's miss at x over the size of its terms.
double quad_row_miss(const std::vector<double> &x) {
  const kxtest::DenseLp lp = offset_qcp();
  double act = 0.0, size = std::fabs(lp.b[6]);
  for (int j = 0; j < 8; ++j) {
    act += lp.a[6][j] * x[j];
    size += std::fabs(lp.a[6][j] * x[j]);
  }
  for (int t = 0; t < 4; ++t) {
    const double v = 0.5 * kQuadCoef[t] * x[kQuadCols[t]] * x[kQuadCols[t]];
    act += v;
    size += v;
  }
  return std::fmax(0.0, act - lp.b[6]) / (1.0 + size);
}

TEST(QpReducedBarrierFallback, SolvesTheFullModelWhenTheReducedOneGetsNoAnswer) {
  double want = 0.0;
  {
    EnvModel em;
    load_offset_qcp(em.model);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
    ASSERT_EQ(status, KX_STATUS_OPTIMAL);
    ASSERT_EQ(KXgetObjective(em.model, &want), 0);
  }
  EnvModel em;
  load_offset_qcp(em.model);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  double obj = 0.0;
  std::vector<double> x(8, 0.0);
  ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
  ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
  EXPECT_NEAR(obj, want, 1e-6 * (1.0 + std::fabs(want)));
  EXPECT_LE(kxtest::row_relative_miss(offset_qcp(), x), 1e-6);  // linear rows (row 6 below)
  EXPECT_LE(quad_row_miss(x), 1e-8);
}

}  // namespace
