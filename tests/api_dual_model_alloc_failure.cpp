// KXgetDualModel when memory runs out: whichever allocation of the call fails, the call
// reports 2001 and the second model stays empty, with its own settings, so that the same
// model takes the dual on a second try; or the call succeeds.  Either way the dual then
// solves to the primal's optimum.  A failure after the dual's data were loaded (names,
// column types, the starting basis) used to leave a half-built dual behind, which the
// second try refused as loaded already.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

struct Case {
  const char *name;
  int sense;    // KX_MIN: min -x0 - 2x1; KX_MAX: max x0 + 2x1 (the same rows and bounds)
  bool named;   // the primal has row and column names
  bool solved;  // the primal holds an optimal basis
  double optimum;
};
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// The two-row LP of load_two_row_lp, optimum -5 at (3, 1), in the case's sense.
int prepare(KXmodel m, const Case &c) {
  const double sign = c.sense == KX_MAX ? -1.0 : 1.0;
  const double cost[] = {-1 * sign, -2 * sign}, b[] = {4, 6}, l[] = {0, 0}, u[] = {3, 3};
  const int beg[] = {0, 2, 4}, rows[] = {0, 1, 0, 1};
  const double val[] = {1, 1, 1, 3};
  int rc = KXloadLPData(m, 2, 2, c.sense, 0, cost, b, "LL", 4, beg, nullptr, val, rows, l, u);
  if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0);
  if (!rc && c.named) {
    char r0[] = "cap", r1[] = "mix", x0[] = "x", x1[] = "y";
    char *rn[] = {r0, r1}, *cn[] = {x0, x1};
    rc = KXloadNameData(m, "two", nullptr, nullptr, nullptr, nullptr, rn, cn, nullptr);
  }
  int st = -1;
  if (!rc && c.solved) rc = KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, &st);
  if (!rc && c.solved && st != KX_STATUS_BASIC_OPTIMAL) rc = -1;
  return rc;
}

int int_info(KXmodel m, int what) {
  int v = -1;
  EXPECT_EQ(KXgetInfo(m, what, &v), 0);
  return v;
}

int prob_to_solve(KXmodel m) {
  int v = -1;
  EXPECT_EQ(KXgetModelIntParameter(m, KX_IPARAM_PROB_TO_SOLVE, &v), 0);
  return v;
}

std::string column_name(KXmodel m, int j) {
  std::vector<char> buf(256, '\0');
  EXPECT_EQ(KXgetVariableNamej(m, j, buf.data()), 0);
  return buf.data();
}

class DualModelAllocFailure : public ::testing::TestWithParam<Case> {};

TEST_P(DualModelAllocFailure, SecondModelStaysEmptyOn2001OrHoldsTheDual) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  EnvModel ses;
  ASSERT_NE(ses.model, nullptr);
  ASSERT_EQ(prepare(ses.model, c), 0);
  int erc = 0;
  long total = 0;
  {
    ModelIn d(ses.env);
    ASSERT_NE(d.model, nullptr);
    kxtest::AllocCount count(true);
    ASSERT_EQ(KXgetDualModel(ses.model, d.model), 0);
    total = kxtest::AllocCount::count();
  }
  ASSERT_GT(total, 0);
  long failures = 0;
  for (long k = 1; k <= total; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k));
    // Whatever the call made goes with the second model.
    {
      kxtest::HeapBalance balance;
      KXmodel gone = KXcreateModel(ses.env, &erc);
      ASSERT_NE(gone, nullptr);
      {
        kxtest::AllocFailure fail(k, true);
        (void)KXgetDualModel(ses.model, gone);
      }
      ASSERT_EQ(KXdeleteModel(&gone), 0);
      EXPECT_EQ(balance.bytes(), 0);
    }
    KXmodel d = KXcreateModel(ses.env, &erc);
    ASSERT_NE(d, nullptr);
    const int ownSetting = prob_to_solve(d);
    int rc;
    {
      kxtest::AllocFailure fail(k, true);
      rc = KXgetDualModel(ses.model, d);
    }
    if (rc != 0) {
      ++failures;
      EXPECT_EQ(rc, KXERR_NOT_ENOUGH_MEMORY);
      // As empty as a new model: nothing loaded to ask about.
      int v = -1;
      EXPECT_EQ(KXgetInfo(d, KX_IINFO_NUM_VARS, &v), KXERR_INFORMATION_NOT_AVAILABLE);
      EXPECT_EQ(prob_to_solve(d), ownSetting);
      EXPECT_EQ(KXgetDualModel(ses.model, d), 0);
    }
    // Two rows and two bounded columns: two row multipliers, two upper-bound columns.
    EXPECT_EQ(int_info(d, KX_IINFO_NUM_VARS), 4);
    EXPECT_EQ(int_info(d, KX_IINFO_NUM_CONS), 2);
    if (c.named) {
      EXPECT_EQ(column_name(d, 0), "cap");
      EXPECT_EQ(column_name(d, 3), "YU_y");
    }
    int st = -1;
    double obj = 0;
    ASSERT_EQ(KXoptimize(d, KX_METHOD_PRIMAL_SIMPLEX, &st), 0);
    EXPECT_EQ(st, KX_STATUS_BASIC_OPTIMAL);
    ASSERT_EQ(KXgetInfo(d, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-9);
    ASSERT_EQ(KXdeleteModel(&d), 0);
  }
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Primals, DualModelAllocFailure,
    ::testing::Values(Case{"plain_min", KX_MIN, false, false, -5},
                      Case{"named_solved_min", KX_MIN, true, true, -5},
                      Case{"named_solved_max", KX_MAX, true, true, 5},
                      Case{"solved_max", KX_MAX, false, true, 5}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

}  // namespace
