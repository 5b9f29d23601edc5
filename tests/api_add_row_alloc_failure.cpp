// KXaddConstraints on a solved model when memory runs out: whichever allocation of the
// call fails, the call reports 2001 with the model as it was (its rows, and the
// solution it holds, still readable) or succeeds with the row in place; the model then
// solves to its optimum.  The LP solution's row arrays grew only after the row was in:
// their failure dropped the solution behind a 2001 with the row added.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
  double optimum;
};

class AddRowAllocFailure : public ::testing::TestWithParam<Case> {};

TEST_P(AddRowAllocFailure, ModelIsAsBeforeOn2001OrHoldsTheRow) {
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
    ASSERT_EQ(add_row(ses.model), 0);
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
      rc = add_row(m);
    }
    if (rc != 0) {
      ++failures;
      EXPECT_EQ(rc, KXERR_NOT_ENOUGH_MEMORY);
      EXPECT_EQ(info(m, KX_IINFO_NUM_CONS), 2);
      EXPECT_EQ(info(m, KX_IINFO_NUM_NONZ), 4);
      // The solution of the model as it was is still there.
      double x[2] = {-1, -1};
      ASSERT_EQ(c.mip ? KXgetMIPPrimalSolution(m, x) : KXgetPrimalSolution(m, x), 0);
      EXPECT_NEAR(x[0], 3, 1e-9);
      EXPECT_NEAR(x[1], 1, 1e-9);
      ASSERT_EQ(add_row(m), 0);
    }
    ASSERT_EQ(info(m, KX_IINFO_NUM_CONS), 3);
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

INSTANTIATE_TEST_SUITE_P(SolvedModels, AddRowAllocFailure,
                         ::testing::Values(Case{"lp", false, -4.75}, Case{"mip", true, -14.0 / 3.0}),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

}  // namespace
