// KXgetKBestMIPSols when memory runs out: whichever allocation fails, the search gives
// 2001 or its whole result, and either way the rows it added to exclude the solutions
// found go again and the first solution stays the model's.  A failed copy of a point
// for the callback left the exclusion rows in the host's model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// max 5x0 + 4x1 + 3x2 + 2x3 over binaries with x0 + x1 + x2 + x3 <= 2: 9 at (1, 1, 0, 0);
// the next ones 8 (1, 0, 1, 0) and 7.
int load_solved_knapsack(KXmodel m) {
  const double c[4] = {5, 4, 3, 2}, b[1] = {2}, l[4] = {0, 0, 0, 0}, u[4] = {1, 1, 1, 1};
  const int beg[5] = {0, 1, 2, 3, 4}, idx[4] = {0, 0, 0, 0};
  const double val[4] = {1, 1, 1, 1};
  int rc = KXloadLPData(m, 1, 4, KX_MAX, 0, c, b, "L", 4, beg, nullptr, val, idx, l, u);
  if (!rc) rc = KXloadVarType(m, "BBBB");
  int status = -1;
  if (!rc) rc = KXsolveMIP(m, &status);
  return rc;
}

int count_sols(KXmodel, void *data, double, double *) {
  ++*static_cast<int *>(data);
  return 0;
}

int rows_in(KXmodel m) {
  int rows = -1;
  (void)KXgetInfo(m, KX_IINFO_NUM_CONS, &rows);
  return rows;
}

struct Case {
  const char *name;
  bool callback;
  int nMaxSols;
};

class MipKBestAllocFailure : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(MipKBestAllocFailure, SearchGives2001OrItsResultAndRemovesItsRows) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  long total = 0;
  {
    EnvModel em;
    ASSERT_EQ(load_solved_knapsack(em.model), 0);
    int found = 0;
    kxtest::AllocCount count(true);
    ASSERT_EQ(KXgetKBestMIPSols(em.model, nullptr, c.callback ? count_sols : nullptr, &found, c.nMaxSols), 0);
    total = kxtest::AllocCount::count();
    if (c.callback) {
      EXPECT_EQ(found, c.nMaxSols);
    }
  }
  ASSERT_GT(total, 0);
  std::string wrong;
  long failures = 0;
  for (long k = 1; k <= total; ++k) {
    EnvModel em;
    ASSERT_EQ(load_solved_knapsack(em.model), 0);
    int found = 0, rc = 0;
    {
      kxtest::AllocFailure fail(k, true);
      rc = KXgetKBestMIPSols(em.model, nullptr, c.callback ? count_sols : nullptr, &found, c.nMaxSols);
    }
    const std::string at = " k" + std::to_string(k);
    if (rc != 0) ++failures;
    if (rc != 0 && rc != KXERR_NOT_ENOUGH_MEMORY) wrong += at + ": rc " + std::to_string(rc);
    // The removal of the row needs memory itself (the last few allocations of the call):
    // when that is what fails the row stays, and the 2001 says so.
    const bool removalFailed = rc == KXERR_NOT_ENOUGH_MEMORY && k > total - 4;
    if (rows_in(em.model) != 1 && !removalFailed) wrong += at + ": rows " + std::to_string(rows_in(em.model));
    double obj = NAN;
    if (rc == 0) {
      (void)KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &obj);
    } else {
      int status = -1;
      if (KXsolveMIP(em.model, &status) == 0) (void)KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &obj);
    }
    if (!removalFailed && !(std::fabs(obj - 9.0) <= 1e-9)) wrong += at + ": objective " + std::to_string(obj);
  }
  EXPECT_EQ(wrong, "") << total << " allocations";
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Searches, MipKBestAllocFailure,
                         ::testing::Values(Case{"callback", true, 2}, Case{"no_callback", false, 2}),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });
