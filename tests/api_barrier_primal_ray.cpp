// KXoptimize with KX_METHOD_BARRIER on a feasible LP (a random model of a sweep against
// COIN-OR Clp) whose columns have bounds of 1e9 to 6.7e18.  Its barrier iterations end
// with a primal ray that misses two columns bounded at 5.7e15 and 6.7e18 by 4e-7 and
// 4.5e-9: room for the points out there.  That ray is no verdict; the solve must reach
// the optimum 3.72723938718352e14, which Clp and the primal and dual simplex methods
// agree on, with or without presolve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

constexpr double kOptimum = 3.72723938718352e14;

kxtest::DenseLp dense_of(KXmodel m) {
  kxtest::DenseLp lp;
  int n = 0, rows = 0, nnz = 0;
  EXPECT_EQ(KXgetDimensions(m, &n, &rows, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  lp.c.resize(n), lp.l.resize(n), lp.u.resize(n), lp.b.resize(rows);
  lp.types.assign(static_cast<size_t>(rows), ' ');
  std::vector<int> start(n + 1), count(n), index(nnz);
  std::vector<double> value(nnz);
  EXPECT_EQ(KXgetLPData(m, &lp.sense, &lp.objConst, lp.c.data(), lp.b.data(), &lp.types[0],
                        start.data(), count.data(), value.data(), index.data(), lp.l.data(),
                        lp.u.data()),
            0);
  lp.a.assign(rows, std::vector<double>(n, 0.0));
  for (int j = 0; j < n; ++j)
    for (int k = start[j]; k < start[j] + count[j]; ++k) lp.a[index[k]][j] = value[k];
  return lp;
}

TEST(BarrierPrimalRay, FarBoundsLeaveAFeasibleModelItsOptimum) {
  const std::string path = std::string(KAVOR_TEST_DATA) + "/lp_barrier_ray_far_bound.mps";
  for (int presolve : {0, -1}) {
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_BARRIER}) {
      SCOPED_TRACE("presolve " + std::to_string(presolve) + ", method " +
                   std::to_string(method));
      EnvModel em;
      ASSERT_NE(em.model, nullptr);
      ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
      if (presolve == 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
      double obj = 0.0;
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
      EXPECT_NEAR(obj, kOptimum, 1e-9 * kOptimum);
      // The point meets the rows and bounds of the model.
      const kxtest::DenseLp lp = dense_of(em.model);
      std::vector<double> x(lp.c.size());
      ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
      EXPECT_LE(kxtest::row_relative_miss(lp, x), 1e-9);
      for (size_t j = 0; j < x.size(); ++j) {
        EXPECT_GE(x[j], lp.l[j] - 1e-9 * (1.0 + std::fabs(lp.l[j]))) << j;
        EXPECT_LE(x[j], lp.u[j] + 1e-9 * (1.0 + std::fabs(lp.u[j]))) << j;
      }
    }
  }
}

}  // namespace
