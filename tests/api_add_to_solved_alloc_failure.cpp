// KXaddVariables and KXaddConstraints on a solved model when memory runs out: whichever
// allocation of the call fails, the call reports 2001 with the model as it was (its
// columns and rows, and the solution it holds, still readable) or succeeds with the
// column or row in place; the model then solves to its optimum.  The solution records
// are the part that grows: a failure there used to leave the column or row in the model
// behind a 2001 (for a row, with the solution dropped).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// The column added: cost -3, in both rows with coefficient 1, bounds [0, 1].  With it
// the optimum is -7 at (2, 1, 1): x2 = 1 leaves x0 + x1 <= 3, x0 + 3x1 <= 5, whose
// vertices (3, 0), (2, 1), (0, 5/3) give -3, -4, -10/3; with x2 < 1 each unit of x2
// given up frees one unit of both rows, worth at most 1 of x0 (cost -1) < 3.  With x0
// integer the same point is optimal.
int add_column(KXmodel m) {
  const int beg[] = {0, 2}, rows[] = {0, 1};
  const double val[] = {1, 1}, cost[] = {-3}, lo[] = {0}, up[] = {1};
  return KXaddVariables(m, 1, nullptr, nullptr, beg, nullptr, val, rows, cost, lo, up);
}

// The row added: x0 - x1 <= 1, which (3, 1) breaks.  With it the LP optimum is -4.75 at
// (2.25, 1.25), where it meets x0 + 3x1 = 6 (the other vertices (0, 2), (1, 0), (0, 0)
// give -4, -1, 0).  With x0 integer: x0 = 0, 1, 2 allow x1 up to 2, 5/3, 4/3 and give
// -4, -13/3, -14/3; x0 = 3 needs x1 >= 2 > 1: the optimum is -14/3.
int add_row(KXmodel m) {
  const int beg[] = {0, 2}, cols[] = {0, 1};
  const double val[] = {1, -1}, rhs[] = {1};
  return KXaddConstraints(m, 1, "L", nullptr, beg, val, cols, rhs);
}

int info(KXmodel m, int what) {
  int v = -1;
  EXPECT_EQ(KXgetInfo(m, what, &v), 0);
  return v;
}

struct Case {
  const char *name;
  bool mip;  // solved as a MIP (x0 integer) rather than as an LP
  bool row;  // a row is added rather than a column
  double optimum;
};

class AddToSolvedAllocFailure : public ::testing::TestWithParam<Case> {};

TEST_P(AddToSolvedAllocFailure, ModelIsAsBeforeOn2001OrHoldsTheAddition) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  EnvModel ses;
  ASSERT_NE(ses.model, nullptr);
  auto prepare = [&c](KXmodel m) {
    int rc = kxtest::load_two_row_lp(m), st = -1;
    if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_PRINTLEVEL, 0);
    if (!rc && c.mip) rc = KXloadVarType(m, "IC");
    if (!rc) rc = c.mip ? KXsolveMIP(m, &st) : KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, &st);
    return rc;
  };
  auto add = [&c](KXmodel m) { return c.row ? add_row(m) : add_column(m); };
  long total = 0;
  {
    ASSERT_EQ(prepare(ses.model), 0);
    kxtest::AllocCount count(true);
    ASSERT_EQ(add(ses.model), 0);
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
      rc = add(m);
    }
    if (rc != 0) {
      ++failures;
      EXPECT_EQ(rc, KXERR_NOT_ENOUGH_MEMORY);
      EXPECT_EQ(info(m, KX_IINFO_NUM_VARS), 2);
      EXPECT_EQ(info(m, KX_IINFO_NUM_CONS), 2);
      EXPECT_EQ(info(m, KX_IINFO_NUM_NONZ), 4);
      // The solution of the model as it was is still there.
      double x[3] = {-1, -1, -1};
      ASSERT_EQ(c.mip ? KXgetMIPPrimalSolution(m, x) : KXgetPrimalSolution(m, x), 0);
      EXPECT_NEAR(x[0], 3, 1e-9);
      EXPECT_NEAR(x[1], 1, 1e-9);
      ASSERT_EQ(add(m), 0);
    }
    EXPECT_EQ(info(m, KX_IINFO_NUM_VARS), c.row ? 2 : 3);
    EXPECT_EQ(info(m, KX_IINFO_NUM_CONS), c.row ? 3 : 2);
    EXPECT_EQ(info(m, KX_IINFO_NUM_NONZ), 6);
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
    EXPECT_NEAR(obj, c.optimum, 1e-9);
  }
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(SolvedModels, AddToSolvedAllocFailure,
                         ::testing::Values(Case{"lp_column", false, false, -7},
                                           Case{"mip_column", true, false, -7},
                                           Case{"lp_row", false, true, -4.75},
                                           Case{"mip_row", true, true, -14.0 / 3.0}),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

}  // namespace
