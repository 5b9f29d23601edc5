// Cost ranges of a nonbasic column whose reduced cost has the wrong sign within the
// optimality tolerance.  The column is dual degenerate: moving its cost towards
// entering makes it enter at once, so that side of its range is 0, never negative.
// Model: min -5e-6 x0 + x1, x0 + x1 >= 0, x0 in [0, 1], x1 in [0, 2], solved from the
// basis with both columns at their lower bounds and the optimality tolerance 1e-5;
// the maximisation with the negated costs has the same point.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "api_basis_ops_support.h"

namespace {

using namespace basis_test;

struct ToleranceCase {
  const char *name;
  int sense;
};

void PrintTo(const ToleranceCase &c, std::ostream *os) { *os << c.name; }

class RangesReducedCostTolerance : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(RangesReducedCostTolerance, AWrongSignedReducedCostGivesAZeroSide) {
  const ToleranceCase c = GetParam();
  Session ses;
  const double s = c.sense == KX_MAX ? -1.0 : 1.0;
  const double cost[] = {-5e-6 * s, 1.0 * s}, b[] = {0.0}, l[] = {0.0, 0.0}, u[] = {1.0, 2.0};
  const int starts[] = {0, 1, 2}, rowIdx[] = {0, 0};
  const double val[] = {1.0, 1.0};
  ASSERT_EQ(KXsetModelDouParameter(ses.model, KX_DPARAM_SOLVER_OPTTOL, 1e-5), 0);
  ASSERT_EQ(KXloadLPData(ses.model, 1, 2, c.sense, 0.0, cost, b, "G", 2, starts, nullptr, val,
                         rowIdx, l, u),
            0);
  const int cs[] = {KX_BASTYPE_ATLO, KX_BASTYPE_ATLO}, rs[] = {0};
  ASSERT_EQ(KXloadBasis(ses.model, cs, rs), 0);
  ASSERT_EQ(KXoptimize(ses.model, KX_METHOD_PRIMAL_SIMPLEX, nullptr), 0);
  int status = 0;
  ASSERT_EQ(KXgetInfo(ses.model, KX_IINFO_MODEL_STATUS, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  std::vector<int> cs2(2), rs2(1);
  ASSERT_EQ(KXgetBasis(ses.model, cs2.data(), rs2.data()), 0);
  ASSERT_EQ(cs2[0], KX_BASTYPE_ATLO);
  ASSERT_EQ(cs2[1], KX_BASTYPE_ATLO);

  std::vector<double> dec(2, -1.0), inc(2, -1.0);
  ASSERT_EQ(KXgetObjectiveRanges(ses.model, dec.data(), inc.data()), 0);
  // x0: lowering its cost (minimisation) or raising it (maximisation) makes it enter
  // at once; the other way is unlimited.  x1 keeps its reduced cost 1 of room.
  const double enter0 = 0.0, stay0 = kInf, enter1 = 1.0, stay1 = kInf;
  EXPECT_EQ(c.sense == KX_MIN ? dec[0] : inc[0], enter0) << c.name;
  EXPECT_EQ(c.sense == KX_MIN ? inc[0] : dec[0], stay0) << c.name;
  EXPECT_NEAR(c.sense == KX_MIN ? dec[1] : inc[1], enter1, 1e-12) << c.name;
  EXPECT_EQ(c.sense == KX_MIN ? inc[1] : dec[1], stay1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Senses, RangesReducedCostTolerance,
                         ::testing::Values(ToleranceCase{"Minimise", KX_MIN},
                                           ToleranceCase{"Maximise", KX_MAX}),
                         [](const ::testing::TestParamInfo<ToleranceCase> &info) {
                           return info.param.name;
                         });

}  // namespace
