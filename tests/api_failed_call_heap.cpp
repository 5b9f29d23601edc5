// Heap left behind by calls that ran out of memory: for every failing allocation of
// the call, the call gives 2001 or its clean result, and once the model is deleted the
// heap is as after a clean call.  Cases: the nonlinear pattern loaded onto an LP (a
// sort buffer made after the old pattern was released used to lose the new arrays), and
// a MIP of two independent blocks solved by blocks (the block structure was lost when a
// fill buffer made after it could not be had).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// max 5x0 + 4x1 + 3x2 + 6x3 + 2x4 + 7x5, 2x0 + 3x1 + x2 <= 4, 4x3 + x4 + 3x5 <= 5, x
// binary.  By enumeration of each block: x0 = x2 = 1 (8; x0 + x1 needs 5, x1 + x2
// gives 7) and x4 = x5 = 1 (9; x3 + x4 gives 8, x3 + x5 needs 7): the optimum is 17.
int load_two_knapsacks(KXmodel m) {
  const double c[] = {5, 4, 3, 6, 2, 7}, b[] = {4, 5}, l[6] = {0}, u[] = {1, 1, 1, 1, 1, 1};
  const int beg[] = {0, 1, 2, 3, 4, 5, 6}, rows[] = {0, 0, 0, 1, 1, 1};
  const double val[] = {2, 3, 1, 4, 1, 3};
  int rc = KXloadLPData(m, 2, 6, KX_MAX, 0, c, b, "LL", 6, beg, nullptr, val, rows, l, u);
  if (!rc) rc = KXloadVarType(m, "IIIIII");
  if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_PRINTLEVEL, 0);
  if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0);
  return rc;
}

struct Case {
  const char *name;
  std::function<int(KXmodel)> setup;
  std::function<int(KXmodel)> call;
  // After the call gave 0: empty when the model holds the clean result.
  std::function<std::string(KXmodel)> check;
};

std::string nonzeros_are(KXmodel m, int want) {
  int nz = -1;
  KXgetInfo(m, KX_IINFO_NUM_NONZ, &nz);
  return nz == want ? "" : "nonzeros " + std::to_string(nz);
}

const Case kCases[] = {
    {"nlp_pattern_on_lp", kxtest::load_two_row_lp,
     [](KXmodel m) {
       // Column 0 nonlinear in rows 0 and 1, column 1 in row 1; both in the objective.
       const int beg[] = {0, 2}, len[] = {2, 1}, rows[] = {0, 1, 1}, obj[] = {0, 1};
       return KXloadNLPData(m, beg, len, nullptr, rows, 2, obj, nullptr);
     },
     [](KXmodel m) { return nonzeros_are(m, 4); }},
    {"mip_by_independent_blocks",
     [](KXmodel m) {
       int rc = load_two_knapsacks(m);
       if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_DECOMPOSITION_TYPE, KX_DECOMP_INDEPENDENT);
       return rc;
     },
     [](KXmodel m) {
       int st = -1;
       return KXsolveMIP(m, &st);
     },
     [](KXmodel m) {
       double obj = 0;
       KXgetInfo(m, KX_DINFO_MIP_OBJ, &obj);
       return std::fabs(obj - 17) < 1e-9 ? "" : "objective " + std::to_string(obj);
     }},
};

class FailedCallHeap : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(FailedCallHeap, Gives2001OrTheResultAndLeavesNoHeap) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  // One environment for all runs: a model's deletion must give back all the call made.
  const EnvModel env;
  long total = 0, cleanBalance = 0;
  // Twice: what the first call of the process sets up once is not counted.
  for (int run = 0; run < 2; ++run) {
    kxtest::HeapBalance heap;
    {
      ModelIn mi(env.env);
      ASSERT_EQ(c.setup(mi.model), 0);
      kxtest::AllocCount count(true);
      ASSERT_EQ(c.call(mi.model), 0);
      total = kxtest::AllocCount::count();
      ASSERT_EQ(c.check(mi.model), "");
    }
    cleanBalance = heap.bytes();
  }
  ASSERT_GT(total, 0);
  long failures = 0;
  std::string wrong, left;
  for (long k = 1; k <= total; ++k) {
    int rc = 0;
    char note[128] = "";
    long balance = 0;
    {
      kxtest::HeapBalance heap;
      {
        ModelIn mi(env.env);
        ASSERT_EQ(c.setup(mi.model), 0);
        {
          kxtest::AllocFailure fail(k, true);
          rc = c.call(mi.model);
        }
        if (rc == 0) {
          const std::string why = c.check(mi.model);
          if (!why.empty()) std::snprintf(note, sizeof note, "%s", why.c_str());
        }
      }
      balance = heap.bytes();
    }
    const std::string at = " k" + std::to_string(k);
    if (rc != 0) ++failures;
    if (rc != 0 && rc != KXERR_NOT_ENOUGH_MEMORY) wrong += at + ": rc " + std::to_string(rc);
    if (note[0]) wrong += at + ": " + note;
    if (balance != cleanBalance) left += at + ": " + std::to_string(balance - cleanBalance);
  }
  EXPECT_EQ(wrong, "") << total << " allocations";
  EXPECT_EQ(left, "") << "bytes left on the heap";
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Calls, FailedCallHeap, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });
