// KXsolveSP when memory runs out: every failing allocation of the solve of a small
// two-stage program (the implicit and the explicit deterministic equivalent, nested
// Benders) gives 2001 or the optimum, never another error, and a solve after the 2001
// solves to the optimum.  A build of the implicit equivalent that ran out of
// memory part-way used to stay in its slot, and the next solve took that empty model
// for the equivalent (objective 0, status optimal); a failed creation of either
// equivalent's model gave 2015.  Nothing the failed solve made stays on the heap once
// the model and its environment are deleted.  With a chance constraint the solve builds
// the chance-constrained equivalent from a copy of the scenario model; a failed copy
// gave 2015.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// Newsvendor: order x (cost 2, x <= 5), then buy y (cost 3) with x + y >= d, d = 2, 4, 6
// with probabilities 0.3, 0.3, 0.4: x = 4 and the optimum 8 + 3 (0.4 x 2) = 10.4.
int load_newsvendor(KXmodel m, int method, int deteqType, double chanceLevel) {
  const double c[2] = {2, 3}, b[2] = {5, 0}, l[2] = {0, 0}, u[2] = {1e30, 1e30};
  const int beg[3] = {0, 2, 3}, idx[3] = {0, 1, 1};
  const double val[3] = {1, 1, 1};
  int rc = KXloadLPData(m, 2, 2, KX_MIN, 0, c, b, "LG", 3, beg, nullptr, val, idx, l, u);
  const int rowStages[2] = {0, 1}, colStages[2] = {0, 1};
  if (!rc) rc = KXloadStageData(m, 2, rowStages, colStages);
  if (!rc) rc = KXloadStocParData(m, nullptr, nullptr);
  const double probs[] = {0.3, 0.3, 0.4}, vals[] = {2, 4, 6};
  if (!rc) rc = KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 3, probs, vals, KX_REPLACE);
  // The recourse row held with a probability of chanceLevel, when above 0.
  const int chanceRow[1] = {1};
  if (!rc && chanceLevel > 0) rc = KXaddChanceConstraint(m, 'G', 1, chanceRow, chanceLevel, 0);
  if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_STOC_METHOD, method);
  // With a chance constraint the solve chooses the chance-constrained equivalent.
  if (!rc && chanceLevel <= 0) rc = KXsetModelIntParameter(m, KX_IPARAM_STOC_DETEQ_TYPE, deteqType);
  return rc;
}

// The call's result, and for 0 the expected value of the program.
int solve(KXmodel m, double *obj) {
  int status = -1;
  const int rc = KXsolveSP(m, &status);
  if (rc == 0) return KXgetStocInfo(m, KX_DINFO_STOC_EVOBJ, -1, obj);
  return rc;
}

struct Case {
  const char *name;
  int method, deteqType;
  double chanceLevel;
};

class StocAllocFailure : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(StocAllocFailure, SolveGives2001OrTheOptimum) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  long total = 0, cleanBalance = 0;
  double optimum = 10.4;  // the chance-constrained program's own from the first solve
  // One environment for all runs: a model the call made and left behind in its list
  // shows as heap that the model's deletion did not give back.
  const EnvModel env;
  // Twice: what the first solve of the process sets up once is not counted.
  for (int run = 0; run < 2; ++run) {
    kxtest::HeapBalance heap;
    {
      ModelIn em(env.env);
      ASSERT_EQ(load_newsvendor(em.model, c.method, c.deteqType, c.chanceLevel), 0);
      double obj = 0;
      kxtest::AllocCount count(true);
      ASSERT_EQ(solve(em.model, &obj), 0);
      total = kxtest::AllocCount::count();
      if (c.chanceLevel <= 0) {
        EXPECT_NEAR(obj, 10.4, 1e-7);
      }
      optimum = obj;
    }
    cleanBalance = heap.bytes();
  }
  ASSERT_GT(total, 0);
  long failures = 0;
  std::string wrong, retry, left;
  for (long k = 1; k <= total; ++k) {
    // The findings of this k: kept in plain ints while the heap is watched.
    int rc = 0, again = 0;
    double obj = 0;
    long balance = 0;
    {
      kxtest::HeapBalance heap;
      {
        ModelIn em(env.env);
        ASSERT_EQ(load_newsvendor(em.model, c.method, c.deteqType, c.chanceLevel), 0);
        {
          kxtest::AllocFailure fail(k, true);
          rc = solve(em.model, &obj);
        }
        // With the memory back, the same model solves: a failure part-way through the
        // sizing of the event tree leaves nothing the next sizing would refuse.
        if (rc != 0) again = solve(em.model, &obj);
      }
      balance = heap.bytes();
    }
    const std::string at = " k" + std::to_string(k);
    if (rc != 0) {
      ++failures;
      if (rc != KXERR_NOT_ENOUGH_MEMORY) wrong += at + ": rc " + std::to_string(rc);
      if (again != 0) retry += at + ": rc " + std::to_string(again);
    }
    if ((rc == 0 || again == 0) && std::fabs(obj - optimum) > 1e-7) wrong += at + ": objective " + std::to_string(obj);
    // What the failed solve made went with the model.
    if (balance != cleanBalance) left += at + ": " + std::to_string(balance - cleanBalance);
  }
  EXPECT_EQ(wrong, "") << total << " allocations";
  EXPECT_EQ(retry, "") << "the solve after a 2001";
  EXPECT_EQ(left, "") << "bytes left on the heap";
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, StocAllocFailure,
                         ::testing::Values(Case{"implicit", 0, 0, 0}, Case{"explicit", 0, 1, 0},
                                           Case{"nested_benders", 1, 0, 0}, Case{"chance", 0, 0, 0.6}),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });
