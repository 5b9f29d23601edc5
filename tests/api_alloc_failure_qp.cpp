// Quadratic solves when memory runs out: whichever allocation of the solve fails, the
// call gives 2001 (KXoptimizeQP) or some failure status (the nonlinear method, whose
// outside solver has its own codes), or absorbs it with the known optimum, and the model
// then solves again to the known optimum; a KXoptimizeQP that fails still writes a
// status.  HS21: min 0.01 x1^2 + x2^2 - 100 with 10 x1 - x2 >= 10, 2 <= x1 <= 50,
// -50 <= x2 <= 50; optimum -99.96 at (2, 0).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "api_mps_support.h"
#include "kavor.h"

namespace {

constexpr double kOptimum = -99.96;

struct Call {
  const char *name;
  int (*solve)(KXmodel, int *);
  bool memoryStatusOnly;  // every failure reported as 2001
  long lastK;             // 0: every allocation of the call; else the first ones only
};

int by_qp(KXmodel m, int *st) { return KXoptimizeQP(m, st); }
int by_nlp(KXmodel m, int *st) { return KXoptimize(m, KX_METHOD_NLP, st); }

const Call kCalls[] = {
    {"optimize_qp", by_qp, true, 0},
    // The set-up of the nonlinear method up to the start of the outside solver (each
    // of its runs takes long enough that all of them would make a slow test).
    {"optimize_nlp", by_nlp, false, 400},
};

bool solved(KXmodel m, int status) {
  double obj = 0.0;
  if (KXgetInfo(m, KX_DINFO_POBJ, &obj) != 0) return false;
  const bool optimal = status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL ||
                       status == KX_STATUS_LOCAL_OPTIMAL;
  return optimal && std::fabs(obj - kOptimum) <= 1e-6 * (1.0 + std::fabs(kOptimum));
}

class QpAllocFailure : public ::testing::TestWithParam<Call> {};

TEST_P(QpAllocFailure, EveryFailedAllocationLeavesASolvableModel) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Call &call = GetParam();
  EnvModel ses;
  KXmodel m = ses.model;
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_PRINTLEVEL, 0), 0);
  ASSERT_EQ(KXreadMPSFile(m, mpstest::data_path("HS21.qps").c_str(), 0), 0);
  int status = -1;
  ASSERT_EQ(call.solve(m, &status), 0);
  ASSERT_TRUE(solved(m, status)) << "status " << status;

  bool completed = false;
  long failures = 0;
  const long last = call.lastK > 0 ? call.lastK : 20000;
  for (long k = 1; k <= last && !completed; ++k) {
    int rc;
    bool fired;
    status = -1;
    {
      kxtest::AllocFailure fail(k);
      rc = call.solve(m, &status);
      fired = kxtest::AllocFailure::fired();
    }
    completed = !fired;
    if (rc == 0) {
      EXPECT_TRUE(solved(m, status)) << "allocation " << k << " failed, status " << status;
    } else {
      ++failures;
      EXPECT_TRUE(fired) << "allocation " << k;
      if (call.memoryStatusOnly) {
        EXPECT_EQ(rc, KXERR_NOT_ENOUGH_MEMORY) << "allocation " << k;
        // The failed call still writes a status: unknown, or the status of the solve
        // whose solution could not be taken over.
        EXPECT_TRUE(status >= KX_STATUS_OPTIMAL && status <= KX_STATUS_BOUNDED)
            << "allocation " << k << ", status " << status;
      }
    }
    // The model solves again as before.
    status = -1;
    ASSERT_EQ(call.solve(m, &status), 0) << "after allocation " << k << " failed";
    ASSERT_TRUE(solved(m, status)) << "after allocation " << k << " failed, status " << status;
  }
  if (call.lastK == 0) {
    EXPECT_TRUE(completed);
  }
  EXPECT_GT(failures, 0);
}

// Nothing a failed KXoptimizeQP took stays on the heap once its environment is deleted:
// the conic barrier's normal-equation matrix and its supernodal analysis used to be lost
// when memory ran out just after they were made.
TEST(QpAllocFailureHeap, EveryFailedAllocationLeavesNothingBehind) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  // One run in a fresh environment; k 0 counts the allocations of the solve.
  auto run = [](long k, long *total, int *rc) {
    kxtest::HeapBalance heap;
    {
      EnvModel ses;
      *rc = -2;
      if (ses.model && KXsetModelIntParameter(ses.model, KX_IPARAM_LP_PRINTLEVEL, 0) == 0 &&
          KXreadMPSFile(ses.model, mpstest::data_path("HS21.qps").c_str(), 0) == 0) {
        int status = -1;
        if (k > 0) {
          kxtest::AllocFailure fail(k, true);
          *rc = KXoptimizeQP(ses.model, &status);
        } else {
          kxtest::AllocCount count(true);
          *rc = KXoptimizeQP(ses.model, &status);
          *total = kxtest::AllocCount::count();
        }
      }
    }
    return heap.bytes();
  };
  long total = 0;
  int rc = -1;
  // What the first solve of the process sets up once and keeps for its thread, the
  // evaluators' scratch of the nonlinear method (a failure may lead the solve there).
  {
    EnvModel ses;
    int status = -1;
    ASSERT_EQ(KXreadMPSFile(ses.model, mpstest::data_path("HS21.qps").c_str(), 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(ses.model, KX_IPARAM_NLP_PRINTLEVEL, 0), 0);
    ASSERT_EQ(KXoptimize(ses.model, KX_METHOD_NLP, &status), 0);
  }
  (void)run(0, &total, &rc);
  ASSERT_EQ(run(0, &total, &rc), 0);
  ASSERT_EQ(rc, 0);
  std::string left;
  long failures = 0;
  for (long k = 1; k <= total; ++k) {
    const long bytes = run(k, &total, &rc);
    if (rc != 0) ++failures;
    if (bytes != 0) left += " k" + std::to_string(k) + ": " + std::to_string(bytes);
  }
  EXPECT_EQ(left, "") << total << " allocations";
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Calls, QpAllocFailure, ::testing::ValuesIn(kCalls),
                         [](const ::testing::TestParamInfo<Call> &i) {
                           return std::string(i.param.name);
                         });

}  // namespace
