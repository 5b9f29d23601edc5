// KXaddVariables on a solved model when memory runs out: whichever allocation of the
// call fails, the call reports 2001 with the model as it was (its columns, and the
// solution it holds, still readable) or succeeds with the column in place; the model
// then solves to its optimum.  The solution records are the part that grows last:
// a failure there used to leave the column in the model behind a 2001.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// min -x0 - 2x1, x0 + x1 <= 4, x0 + 3x1 <= 6, 0 <= x <= 3: optimum -5 at (3, 1).
int load_two(KXmodel m) {
  const double c[] = {-1, -2}, b[] = {4, 6}, l[] = {0, 0}, u[] = {3, 3};
  const int beg[] = {0, 2, 4}, rows[] = {0, 1, 0, 1};
  const double val[] = {1, 1, 1, 3};
  int rc = KXloadLPData(m, 2, 2, KX_MIN, 0, c, b, "LL", 4, beg, nullptr, val, rows, l, u);
  if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0);
  if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_PRINTLEVEL, 0);
  return rc;
}

// The column added: cost -3, in both rows with coefficient 1, bounds [0, 1].  With it
// the optimum is -7 at (2, 1, 1): x2 = 1 leaves x0 + x1 <= 3, x0 + 3x1 <= 5, whose
// vertices (3, 0), (2, 1), (0, 5/3) give -3, -4, -10/3; with x2 < 1 each unit of x2
// given up frees one unit of both rows, worth at most 1 of x0 (cost -1) < 3.
int add_column(KXmodel m) {
  const int beg[] = {0, 2}, rows[] = {0, 1};
  const double val[] = {1, 1}, cost[] = {-3}, lo[] = {0}, up[] = {1};
  return KXaddVariables(m, 1, nullptr, nullptr, beg, nullptr, val, rows, cost, lo, up);
}

int columns(KXmodel m) {
  int n = -1;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &n), 0);
  return n;
}

int nonzeros(KXmodel m) {
  int z = -1;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_NONZ, &z), 0);
  return z;
}

struct Case {
  const char *name;
  bool mip;  // solved as a MIP (x0 integer) rather than as an LP
};

class AddColumnAllocFailure : public ::testing::TestWithParam<Case> {};

TEST_P(AddColumnAllocFailure, ModelIsAsBeforeOn2001OrHoldsTheColumn) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  EnvModel ses;
  ASSERT_NE(ses.model, nullptr);
  auto prepare = [&c](KXmodel m) {
    int rc = load_two(m), st = -1;
    if (!rc && c.mip) rc = KXloadVarType(m, "IC");
    if (!rc) rc = c.mip ? KXsolveMIP(m, &st) : KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, &st);
    return rc;
  };
  long total = 0;
  {
    ASSERT_EQ(prepare(ses.model), 0);
    kxtest::AllocCount count(true);
    ASSERT_EQ(add_column(ses.model), 0);
    total = kxtest::AllocCount::count();
  }
  ASSERT_GT(total, 0);
  long failures = 0;
  for (long k = 1; k <= total; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k));
    ASSERT_EQ(KXdeleteModel(&ses.model), 0);
    int erc = 0;
    ses.model = KXcreateModel(ses.env, &erc);
    ASSERT_NE(ses.model, nullptr);
    KXmodel m = ses.model;
    ASSERT_EQ(prepare(m), 0);
    int rc;
    {
      kxtest::AllocFailure fail(k, true);
      rc = add_column(m);
    }
    if (rc != 0) {
      ++failures;
      EXPECT_EQ(rc, KXERR_NOT_ENOUGH_MEMORY);
      EXPECT_EQ(columns(m), 2);
      EXPECT_EQ(nonzeros(m), 4);
      // The solution of the model as it was is still there.
      double x[3] = {-1, -1, -1};
      if (c.mip) {
        ASSERT_EQ(KXgetMIPPrimalSolution(m, x), 0);
      } else {
        ASSERT_EQ(KXgetPrimalSolution(m, x), 0);
      }
      EXPECT_NEAR(x[0], 3, 1e-9);
      EXPECT_NEAR(x[1], 1, 1e-9);
      ASSERT_EQ(add_column(m), 0);
    }
    ASSERT_EQ(columns(m), 3);
    EXPECT_EQ(nonzeros(m), 6);
    int st = -1;
    double obj = 0;
    if (c.mip) {
      ASSERT_EQ(KXsolveMIP(m, &st), 0);
      ASSERT_EQ(KXgetInfo(m, KX_DINFO_MIP_OBJ, &obj), 0);
    } else {
      ASSERT_EQ(KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, &st), 0);
      ASSERT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &obj), 0);
    }
    EXPECT_EQ(st, c.mip ? KX_STATUS_OPTIMAL : KX_STATUS_BASIC_OPTIMAL);
    EXPECT_NEAR(obj, -7, 1e-9);
  }
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(SolvedModels, AddColumnAllocFailure,
                         ::testing::Values(Case{"lp", false}, Case{"mip", true}),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

}  // namespace
