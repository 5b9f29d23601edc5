// A bound edit that lists one column twice: the entries are stored in order, so the
// column ends with the last value, and its kept nonbasic status has to fit the bounds
// it ends with.  The status once followed each entry against the bounds from before
// the call: a free nonbasic column given the upper bounds -2 and then none stayed
// "at upper" with no upper bound, and the mirror case stayed "at lower" with none.
//
// The model:  min x0  s.t.  x0 >= 1,  x0 in [0, 10];  x1 free with no entries and cost
// 0, so the optimum 1 leaves x1 nonbasic free.  The solver memory is released before
// the edit, so the status lives in the solution record alone.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "api_support.h"
#include "kavor.h"

namespace {

struct RepeatCase {
  const char *name;
  bool lower;
  double first, last;
  double lo, up;  // bounds of x1 after the edit
  int status;     // kept status of x1 after the edit
  double optimum;
};

const RepeatCase kCases[] = {
    {"UpperThenNone", false, -2.0, 1e30, -1e30, 1e30, KX_BASTYPE_FNUL, 1.0},
    {"LowerThenNone", true, 2.0, -1e30, -1e30, 1e30, KX_BASTYPE_FNUL, 1.0},
    {"NoneThenUpper", false, 1e30, -2.0, -1e30, -2.0, KX_BASTYPE_ATUP, 1.0},
    {"NoneThenLower", true, -1e30, 2.0, 2.0, 1e30, KX_BASTYPE_ATLO, 1.0},
};

void PrintTo(const RepeatCase &c, std::ostream *os) { *os << c.name; }

class BoundEditRepeatedColumn : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(BoundEditRepeatedColumn, KeptStatusFitsTheLastValue) {
  const RepeatCase &c = GetParam();
  EnvModel s;
  ASSERT_NE(s.model, nullptr);
  const double cost[] = {1.0, 0.0}, lo[] = {0.0, -1e30}, up[] = {10.0, 1e30}, rhs[] = {1.0};
  const int beg[] = {0, 1, 1}, idx[] = {0};
  const double val[] = {1.0};
  ASSERT_EQ(KXloadLPData(s.model, 1, 2, KX_MIN, 0.0, cost, rhs, "G", 1, beg, nullptr, val, idx,
                         lo, up),
            0);
  int st = -1;
  ASSERT_EQ(KXoptimize(s.model, KX_METHOD_DUAL_SIMPLEX, &st), 0);
  ASSERT_EQ(st, KX_STATUS_BASIC_OPTIMAL);
  int cs[2] = {9, 9}, rs[1] = {9};
  ASSERT_EQ(KXgetBasis(s.model, cs, rs), 0);
  ASSERT_EQ(cs[1], KX_BASTYPE_FNUL);
  KXfreeSolverMemory(s.model);

  const int cols[] = {1, 1};
  const double vals[] = {c.first, c.last};
  ASSERT_EQ(c.lower ? KXmodifyLowerBounds(s.model, 2, cols, vals)
                    : KXmodifyUpperBounds(s.model, 2, cols, vals),
            0);
  int one = 1;
  double l1 = 0.0, u1 = 0.0;
  ASSERT_EQ(KXgetLPVariableDataj(s.model, one, nullptr, nullptr, &l1, &u1, nullptr, nullptr,
                                 nullptr),
            0);
  EXPECT_EQ(l1, c.lo);
  EXPECT_EQ(u1, c.up);
  ASSERT_EQ(KXgetBasis(s.model, cs, rs), 0);
  EXPECT_EQ(cs[1], c.status);

  // The warm re-solve starts from that status and ends at the optimum, x1 at the
  // bound it is reported at.
  ASSERT_EQ(KXoptimize(s.model, KX_METHOD_PRIMAL_SIMPLEX, &st), 0);
  ASSERT_EQ(st, KX_STATUS_BASIC_OPTIMAL);
  double obj = 0.0, x[2] = {0.0, 0.0};
  ASSERT_EQ(KXgetObjective(s.model, &obj), 0);
  EXPECT_NEAR(obj, c.optimum, 1e-9);
  ASSERT_EQ(KXgetPrimalSolution(s.model, x), 0);
  ASSERT_EQ(KXgetBasis(s.model, cs, rs), 0);
  if (cs[1] == KX_BASTYPE_ATLO) {
    EXPECT_EQ(x[1], c.lo);
  }
  if (cs[1] == KX_BASTYPE_ATUP) {
    EXPECT_EQ(x[1], c.up);
  }
  if (cs[1] == KX_BASTYPE_FNUL) {
    EXPECT_EQ(x[1], 0.0);
  }
  EXPECT_TRUE(cs[1] != KX_BASTYPE_ATLO || c.lo > -1e30);
  EXPECT_TRUE(cs[1] != KX_BASTYPE_ATUP || c.up < 1e30);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundEditRepeatedColumn, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RepeatCase> &i) {
                           return std::string(i.param.name);
                         });

}  // namespace
