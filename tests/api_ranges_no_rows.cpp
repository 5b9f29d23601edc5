// Ranges of a basic optimal model without rows: every column lies at the bound its
// cost points to, with reduced cost equal to its cost, so each cost may move towards
// 0 by its own magnitude and away from 0 without limit.  The solution keeps no row
// statuses; that must not hide the ranges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_basis_ops_support.h"

namespace {

using namespace basis_test;

struct NoRowsCase {
  int sense;
  int method;
};

class RangesNoRows : public ::testing::TestWithParam<NoRowsCase> {};

TEST_P(RangesNoRows, CostRangesOfABoxAreTheDistancesOfTheCostsToZero) {
  const NoRowsCase c = GetParam();
  Session ses;
  // Columns in [0, 4], [-2, 3] and [1, 5]; a minimisation puts x0 at 0 (cost 2),
  // x1 at 3 (cost -1) and x2 at 5 (cost -0.5); a maximisation with the negated costs
  // gives the same point.
  const double s = c.sense == KX_MAX ? -1.0 : 1.0;
  const double cost[] = {s * 2.0, s * -1.0, s * -0.5};
  const double l[] = {0, -2, 1}, u[] = {4, 3, 5};
  const int starts[] = {0, 0, 0, 0};
  ASSERT_EQ(KXloadLPData(ses.model, 0, 3, c.sense, 0.0, cost, nullptr, "", 0, starts, nullptr,
                         nullptr, nullptr, l, u),
            0);
  ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(ses.model, c.method, s * (-3.0 - 2.5), 1e-12));

  std::vector<double> dec(3, -1.0), inc(3, -1.0);
  ASSERT_EQ(KXgetObjectiveRanges(ses.model, dec.data(), inc.data()), 0);
  // Minimisation: x0 stays at 0 while its cost stays above 0 (decrease 2); x1 and x2
  // stay at their upper bounds while their costs stay below 0.  A maximisation with
  // the negated costs mirrors the two sides.
  const double minDec[] = {2.0, kInf, kInf}, minInc[] = {kInf, 1.0, 0.5};
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(dec[j], c.sense == KX_MAX ? minInc[j] : minDec[j]) << "column " << j;
    EXPECT_EQ(inc[j], c.sense == KX_MAX ? minDec[j] : minInc[j]) << "column " << j;
  }
  double rowDec = 0.0, rowInc = 0.0;
  EXPECT_EQ(KXgetConstraintRanges(ses.model, &rowDec, &rowInc), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Solves, RangesNoRows,
    ::testing::Values(NoRowsCase{KX_MIN, KX_METHOD_PRIMAL_SIMPLEX},
                      NoRowsCase{KX_MAX, KX_METHOD_DUAL_SIMPLEX}),
    [](const ::testing::TestParamInfo<NoRowsCase> &info) {
      return std::string(info.param.sense == KX_MAX ? "max" : "min");
    });

}  // namespace
