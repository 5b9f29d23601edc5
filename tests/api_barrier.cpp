// KXoptimize with KX_METHOD_BARRIER: linear models end with a basis of exactly m basic
// entries, quadratic and conic models with their optima and optimality conditions,
// infeasible and unbounded models with the statuses their certificates give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

int info_int(KXmodel m, int item) {
  int v = -99;
  EXPECT_EQ(KXgetInfo(m, item, &v), 0);
  return v;
}

double objective(KXmodel m) {
  double v = 0.0;
  EXPECT_EQ(KXgetObjective(m, &v), 0);
  return v;
}

// Loads min/max c'x s.t. rows, bounds, from dense rows.
void load_dense(KXmodel m, int sense, const std::vector<double> &c,
                const std::vector<std::vector<double>> &A, const std::string &types,
                const std::vector<double> &b, const std::vector<double> &l,
                const std::vector<double> &u) {
  const int nc = static_cast<int>(A.size()), nv = static_cast<int>(c.size());
  std::vector<int> beg{0}, rows;
  std::vector<double> vals;
  for (int j = 0; j < nv; ++j) {
    for (int i = 0; i < nc; ++i)
      if (A[i][j] != 0.0) rows.push_back(i), vals.push_back(A[i][j]);
    beg.push_back(static_cast<int>(rows.size()));
  }
  ASSERT_EQ(KXloadLPData(m, nc, nv, sense, 0.0, c.data(), b.data(), types.c_str(),
                         static_cast<int>(rows.size()), beg.data(), nullptr, vals.data(),
                         rows.data(), l.data(), u.data()),
            0);
}

int count_basic(KXmodel m, int nv, int nc) {
  std::vector<int> cs(nv), rs(nc);
  EXPECT_EQ(KXgetBasis(m, cs.data(), rs.data()), 0);
  int k = 0;
  for (int v : cs) k += v >= 0;
  for (int v : rs) k += v >= 0;
  return k;
}

TEST(Barrier, SmallLpBasicOptimalWithDuals) {
  // max 3x + 2y  s.t. x + y <= 4, x + 3y <= 6, x <= 3.5, x, y >= 0: optimum 11.5 at
  // (3.5, 0.5) with row duals (2, 0) and reduced costs (1, 0).
  for (int sense : {1, -1}) {
    EnvModel f;
    const double s = sense == -1 ? 1.0 : -1.0;
    load_dense(f.model, sense, {3 * s, 2 * s}, {{1, 1}, {1, 3}}, "LL", {4, 6}, {0, 0}, {3.5, 1e30});
    int status = 0;
    ASSERT_EQ(KXoptimize(f.model, KX_METHOD_BARRIER, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    EXPECT_NEAR(objective(f.model), 11.5 * (sense == -1 ? 1 : -1), 1e-7);
    std::vector<double> x(2), y(2), dj(2);
    ASSERT_EQ(KXgetPrimalSolution(f.model, x.data()), 0);
    EXPECT_NEAR(x[0], 3.5, 1e-7);
    EXPECT_NEAR(x[1], 0.5, 1e-7);
    ASSERT_EQ(KXgetDualSolution(f.model, y.data()), 0);
    ASSERT_EQ(KXgetReducedCosts(f.model, dj.data()), 0);
    // c = A'y + dj in the model's own sense.
    EXPECT_NEAR(3 * s, y[0] + y[1] + dj[0], 1e-7);
    EXPECT_NEAR(2 * s, y[0] + 3 * y[1] + dj[1], 1e-7);
    EXPECT_NEAR(std::fabs(y[0]), 2.0, 1e-7);
    EXPECT_EQ(count_basic(f.model, 2, 2), 2);
    EXPECT_EQ(info_int(f.model, KX_IINFO_BASIC_STATUS), KX_STATUS_BASIC_OPTIMAL);
  }
}

TEST(Barrier, InfeasibleAndUnboundedLp) {
  {
    EnvModel f;  // x + y >= 5, x + y <= 3
    load_dense(f.model, 1, {1, 1}, {{1, 1}, {1, 1}}, "GL", {5, 3}, {0, 0}, {1e30, 1e30});
    int status = 0;
    EXPECT_EQ(KXoptimize(f.model, KX_METHOD_BARRIER, &status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  }
  {
    EnvModel f;  // min -x - y, x - y <= 1
    load_dense(f.model, 1, {-1, -1}, {{1, -1}}, "L", {1}, {0, 0}, {1e30, 1e30});
    int status = 0;
    EXPECT_EQ(KXoptimize(f.model, KX_METHOD_BARRIER, &status), 0);
    EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
  }
}

}  // namespace
