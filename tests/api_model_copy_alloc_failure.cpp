// KXcopyModel and KXcopyPermutedModel when memory runs out: whichever allocation fails,
// the copy comes back null with 2001 (or whole, solving to the source's optimum), the
// source keeps its data, and nothing of the refused copy stays on the heap.  The check
// that the permutations are permutations allocates before any model is made; its
// failure ended the host's process.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// min 2x0 + 3x1, x0 + x1 >= 2, x0 - x1 <= 1, x0 in [0, 10], x1 >= 0: (1.5, 0.5), 4.5.
int load_small(KXmodel m) {
  const double c[2] = {2, 3}, b[2] = {2, 1}, l[2] = {0, 0}, u[2] = {10, 1e30};
  const int beg[3] = {0, 2, 4}, idx[4] = {0, 1, 0, 1};
  const double val[4] = {1, 1, 1, -1};
  return KXloadLPData(m, 2, 2, KX_MIN, 0, c, b, "GL", 4, beg, nullptr, val, idx, l, u);
}

// The optimum of a model, NAN when it does not solve.
double optimum(KXmodel m) {
  int status = -1;
  double obj = NAN;
  if (KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, &status) != 0 || status != KX_STATUS_BASIC_OPTIMAL) return NAN;
  (void)KXgetInfo(m, KX_DINFO_POBJ, &obj);
  return obj;
}

struct Case {
  const char *name;
  bool permuted;
};

class ModelCopyAllocFailure : public ::testing::TestWithParam<Case> {};

KXmodel copy_of(KXmodel m, bool permuted, int *err) {
  static const int rows[2] = {1, 0}, cols[2] = {1, 0};
  return permuted ? KXcopyPermutedModel(m, 0, rows, cols, err, nullptr) : KXcopyModel(m, err);
}

}  // namespace

TEST_P(ModelCopyAllocFailure, CopyGives2001OrAWholeCopy) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  long total = 0;
  {
    EnvModel em;
    ASSERT_EQ(load_small(em.model), 0);
    int err = -1;
    KXmodel copy = nullptr;
    {
      kxtest::AllocCount count(true);
      copy = copy_of(em.model, c.permuted, &err);
      total = kxtest::AllocCount::count();
    }
    ASSERT_EQ(err, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(optimum(copy), 4.5, 1e-9);
    KXdeleteModel(&copy);
  }
  ASSERT_GT(total, 0);
  std::string wrong, left;
  long failures = 0;
  for (long k = 1; k <= total; ++k) {
    int err = -1;
    bool gotCopy = false;
    double copyObj = NAN, sourceObj = NAN;
    long balance = 0;
    {
      kxtest::HeapBalance heap;
      {
        EnvModel em;
        if (load_small(em.model) != 0) continue;
        KXmodel copy = nullptr;
        {
          kxtest::AllocFailure fail(k, true);
          copy = copy_of(em.model, c.permuted, &err);
        }
        gotCopy = copy != nullptr;
        if (copy) copyObj = optimum(copy);
        sourceObj = optimum(em.model);
        if (copy) KXdeleteModel(&copy);
      }
      balance = heap.bytes();
    }
    const std::string at = " k" + std::to_string(k);
    if (err != 0) ++failures;
    if (err != 0 && (err != KXERR_NOT_ENOUGH_MEMORY || gotCopy)) wrong += at + ": code " + std::to_string(err);
    if (err == 0 && !(std::fabs(copyObj - 4.5) <= 1e-9)) wrong += at + ": copy " + std::to_string(copyObj);
    if (!(std::fabs(sourceObj - 4.5) <= 1e-9)) wrong += at + ": source " + std::to_string(sourceObj);
    if (balance != 0) left += at + ": " + std::to_string(balance);
  }
  EXPECT_EQ(wrong, "") << total << " allocations";
  EXPECT_EQ(left, "") << "bytes left on the heap";
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Copies, ModelCopyAllocFailure,
                         ::testing::Values(Case{"plain", false}, Case{"permuted", true}),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });
