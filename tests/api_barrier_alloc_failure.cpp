// KXoptimize with the barrier method, whose crossover runs COIN-OR Clp, when memory runs
// out: whichever allocation of the solve fails (one inside a Clp solve included, after
// which Clp's own model cannot be destroyed safely), the solve gives 2001 or absorbs
// the failure with the optimum, the process goes on, and the model solves again to the
// optimum.  min -x0 - 2 x1 with x0 + x1 <= 4, x0 + 3 x1 <= 6, 0 <= x <= 3: optimum -5
// at (3, 1).  A quadratic row solved in small units fails the C heap as well.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_alloc_failure.h"
#include "api_support.h"

namespace {

constexpr double kOptimum = -5.0;

struct Case {
  const char *name;
  int prelevel;
};

const Case kCases[] = {
    {"presolve_off", 0},
    {"presolve_on", 126},
};

bool at_optimum(KXmodel m, int status) {
  double obj = 0.0;
  if (KXgetInfo(m, KX_DINFO_POBJ, &obj) != 0) return false;
  return (status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) &&
         std::fabs(obj - kOptimum) <= 1e-7;
}

class BarrierAllocFailure : public ::testing::TestWithParam<Case> {};

TEST_P(BarrierAllocFailure, EveryFailedAllocationEndsInTheOptimumOr2001) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_NE(m, nullptr);
  kxtest::DenseLp lp;
  lp.c = {-1, -2};
  lp.l = {0, 0};
  lp.u = {3, 3};
  lp.b = {4, 6};
  lp.types = "LL";
  lp.a = {{1, 1}, {1, 3}};
  ASSERT_EQ(kxtest::load(m, lp), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, c.prelevel), 0);
  int status = -1;
  long total = 0;
  {
    kxtest::AllocCount count;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
    total = kxtest::AllocCount::count();
  }
  ASSERT_TRUE(at_optimum(m, status)) << "status " << status;

  long failures = 0;
  // Every allocation of the solve fails in turn (a few hundred).
  for (long k = 1; k <= total; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(total));
    int rc;
    status = -1;
    {
      kxtest::AllocFailure fail(k);
      rc = KXoptimize(m, KX_METHOD_BARRIER, &status);
    }
    if (rc == 0) {
      EXPECT_TRUE(at_optimum(m, status)) << "status " << status;
    } else {
      ++failures;
      EXPECT_EQ(rc, KXERR_NOT_ENOUGH_MEMORY);
    }
    status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
    ASSERT_TRUE(at_optimum(m, status)) << "status " << status;
  }
  EXPECT_GT(failures, 0);
}

// A quadratic row whose bounds make every x tiny, solved in the units of those bounds:
// min x0 + x1 with x0^2 + x1^2 <= 1e-12 and |x| <= 1e-5, optimum -sqrt(2) 1e-6.  The C
// heap fails too (the sparse factorization's own allocations among them): a
// factorization that ran out of memory was taken for numerical trouble (2019).
TEST(BarrierAllocFailureQuadraticRow, EveryFailedAllocationEndsInTheOptimumOr2001) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const double optimum = -std::sqrt(2.0) * 1e-6;
  auto run = [&](long k, long *total, int *rc, double *obj) {
    kxtest::HeapBalance heap;
    {
      EnvModel em;
      KXmodel m = em.model;
      const double c[2] = {1, 1}, b[1] = {1e-12}, l[2] = {-1e-5, -1e-5}, u[2] = {1e-5, 1e-5};
      const int beg[3] = {0, 0, 0}, rows[2] = {0, 0}, cols[2] = {0, 1};
      const double q[2] = {2, 2};
      *rc = -2;
      if (m && KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0) == 0 &&
          KXloadLPData(m, 1, 2, KX_MIN, 0, c, b, "L", 0, beg, nullptr, nullptr, nullptr, l, u) == 0 &&
          KXloadQCData(m, 2, rows, cols, cols, q) == 0) {
        int status = -1;
        if (k > 0) {
          kxtest::AllocFailure fail(k, true);
          *rc = KXoptimize(m, KX_METHOD_BARRIER, &status);
        } else {
          kxtest::AllocCount count(true);
          *rc = KXoptimize(m, KX_METHOD_BARRIER, &status);
          *total = kxtest::AllocCount::count();
        }
        if (*rc == 0 && (KXgetInfo(m, KX_DINFO_POBJ, obj) != 0 || status != KX_STATUS_OPTIMAL)) *rc = -1;
      }
    }
    return heap.bytes();
  };
  long total = 0;
  int rc = -1;
  double obj = 0.0;
  (void)run(0, &total, &rc, &obj);
  ASSERT_EQ(run(0, &total, &rc, &obj), 0);
  ASSERT_EQ(rc, 0);
  ASSERT_NEAR(obj, optimum, 1e-12);
  std::string wrong, left;
  long failures = 0;
  for (long k = 1; k <= total; ++k) {
    obj = 0.0;
    const long bytes = run(k, &total, &rc, &obj);
    if (rc != 0) ++failures;
    if (rc != 0 && rc != KXERR_NOT_ENOUGH_MEMORY) wrong += " k" + std::to_string(k) + ": rc " + std::to_string(rc);
    if (rc == 0 && std::fabs(obj - optimum) > 1e-12) wrong += " k" + std::to_string(k) + ": objective";
    if (bytes != 0) left += " k" + std::to_string(k) + ": " + std::to_string(bytes);
  }
  EXPECT_EQ(wrong, "") << total << " allocations";
  EXPECT_EQ(left, "") << "bytes left on the heap";
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Solves, BarrierAllocFailure, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) {
                           return std::string(i.param.name);
                         });

}  // namespace
