// The models that the stochastic code hands to the host, when memory runs out: for every
// failing allocation of KXgetScenarioModel, KXgetDeteqModel or KXgetSBDModel the call
// gives 2001 or its clean result, and once the host has done what the calls ask of it
// (a scenario or SBD model that came back is the host's to delete, also with an error
// code; an equivalent stays with the program) and deleted the program, the heap is as
// after a clean call.  The clean results are checked against the known optima.  An
// SBD model whose assembly ran out of memory part-way used to lose its model and its
// cut matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// Newsvendor: order x (cost 2, x <= 5), then buy y (cost 3) with x + y >= d, d = 2, 4, 6
// with probabilities 0.3, 0.3, 0.4 (one outcome d = 4 when single).  A scenario alone
// orders x = min(d, 5) and buys the rest: 4, 8 and 13; the average d = 4.2 gives 8.4,
// the median (cumulative 0.3, 0.6) is d = 4 and 8, the core's d = 0 gives 0.  The
// program: x = 4 and 10.4.
int load_newsvendor(KXmodel m, bool single) {
  const double c[2] = {2, 3}, b[2] = {5, 0}, l[2] = {0, 0}, u[2] = {1e30, 1e30};
  const int beg[3] = {0, 2, 3}, idx[3] = {0, 1, 1};
  const double val[3] = {1, 1, 1};
  int rc = KXloadLPData(m, 2, 2, KX_MIN, 0, c, b, "LG", 3, beg, nullptr, val, idx, l, u);
  const int rowStages[2] = {0, 1}, colStages[2] = {0, 1};
  if (!rc) rc = KXloadStageData(m, 2, rowStages, colStages);
  if (!rc) rc = KXloadStocParData(m, nullptr, nullptr);
  const double probs[] = {0.3, 0.3, 0.4}, vals[] = {2, 4, 6}, one[] = {1.0}, four[] = {4.0};
  if (!rc) rc = KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, single ? 1 : 3, single ? one : probs, single ? four : vals,
                                   KX_REPLACE);
  if (!rc && single) {
    // The SBD model is the record of a stage-block solve.
    int status = -1;
    rc = KXsetModelStocIntParameter(m, KX_IPARAM_STOC_METHOD, 3);
    if (!rc) rc = KXsolveSP(m, &status);
  }
  return rc;
}

struct Case {
  const char *name;
  bool single;
  // Makes the model; the error code goes to *err.
  std::function<KXmodel(KXmodel, int *)> call;
  bool hostDeletes;
  int cleanRc;
  double optimum;  // of the model the clean call gives, when cleanRc is 0
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

KXmodel scenario(KXmodel m, int j, int *err) { return KXgetScenarioModel(m, j, err); }

// 0, or a text saying how the model differs from the clean result.
std::string check_model(KXmodel m, double optimum) {
  if (!m) return "no model";
  int status = -1;
  double obj = NAN;
  int rc = KXoptimize(m, KX_METHOD_AUTO, &status);
  if (!rc) rc = KXgetInfo(m, KX_DINFO_POBJ, &obj);
  if (rc) return "solve rc " + std::to_string(rc);
  return std::fabs(obj - optimum) <= 1e-7 ? "" : "objective " + std::to_string(obj);
}

class StocModelHandoutAllocFailure : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(StocModelHandoutAllocFailure, Gives2001OrTheModelAndLeavesNothing) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  const EnvModel env;
  long total = 0, cleanBalance = 0;
  // Twice: what the first call of the process sets up once is not counted.
  for (int run = 0; run < 2; ++run) {
    int err = -1;
    std::string bad;
    {
      kxtest::HeapBalance heap;
      {
        ModelIn em(env.env);
        ASSERT_EQ(load_newsvendor(em.model, c.single), 0);
        KXmodel out = nullptr;
        {
          kxtest::AllocCount count(true);
          out = c.call(em.model, &err);
          total = kxtest::AllocCount::count();
        }
        if (err == 0) bad = check_model(out, c.optimum);
        if (out && c.hostDeletes) KXdeleteModel(&out);
      }
      cleanBalance = heap.bytes();
    }
    ASSERT_EQ(err, c.cleanRc);
    ASSERT_EQ(bad, "");
  }
  ASSERT_GT(total, 0);
  long failures = 0;
  std::string wrong, left;
  for (long k = 1; k <= total; ++k) {
    int err = -1;
    std::string bad;
    long balance = 0;
    {
      kxtest::HeapBalance heap;
      {
        ModelIn em(env.env);
        ASSERT_EQ(load_newsvendor(em.model, c.single), 0);
        KXmodel out = nullptr;
        {
          kxtest::AllocFailure fail(k, true);
          out = c.call(em.model, &err);
        }
        if (err == 0 && c.cleanRc == 0) bad = check_model(out, c.optimum);
        if (out && c.hostDeletes) KXdeleteModel(&out);
      }
      balance = heap.bytes();
    }
    const std::string at = " k" + std::to_string(k);
    if (err != c.cleanRc) {
      ++failures;
      if (err != KXERR_NOT_ENOUGH_MEMORY) wrong += at + ": rc " + std::to_string(err);
    }
    if (!bad.empty()) wrong += at + ": " + bad;
    if (balance != cleanBalance) left += at + ": " + std::to_string(balance - cleanBalance);
  }
  EXPECT_EQ(wrong, "") << total << " allocations";
  EXPECT_EQ(left, "") << "bytes left on the heap";
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, StocModelHandoutAllocFailure,
    ::testing::Values(
        Case{"scenario_0", false, [](KXmodel m, int *e) { return scenario(m, 0, e); }, true, 0, 4.0},
        Case{"scenario_2", false, [](KXmodel m, int *e) { return scenario(m, 2, e); }, true, 0, 13.0},
        Case{"scenario_core", false, [](KXmodel m, int *e) { return scenario(m, -1, e); }, true, 0, 0.0},
        Case{"scenario_average", false, [](KXmodel m, int *e) { return scenario(m, -2, e); }, true, 0, 8.4},
        Case{"scenario_median", false, [](KXmodel m, int *e) { return scenario(m, -3, e); }, true, 0, 8.0},
        Case{"scenario_past_the_last", false, [](KXmodel m, int *e) { return scenario(m, 3, e); }, true,
             KXERR_INDEX_OUT_OF_RANGE, 0.0},
        Case{"deteq_implicit", false, [](KXmodel m, int *e) { return KXgetDeteqModel(m, 0, e); }, false, 0, 10.4},
        Case{"deteq_explicit", false, [](KXmodel m, int *e) { return KXgetDeteqModel(m, 1, e); }, false, 0, 10.4},
        Case{"sbd", true, [](KXmodel m, int *e) { return KXgetSBDModel(m, e); }, true, 0, 8.0}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });
