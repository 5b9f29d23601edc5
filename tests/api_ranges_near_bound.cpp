// Ranges at a basic solution whose basic variable lies just beyond its bound, within
// the feasibility tolerance.  Such a variable is at its bound: the right-hand side or
// bound that pushes it further out may not move at all, and no range may come out
// negative.  Each model is min -x0 with x0 in [0, 1] at its upper bound and
// r0: x0 + x1 = 1 making x1 = 0 basic; the basic variable that is 5e-8 out of its
// bound is the logical of a second row 0.01 x1 <= -5e-8 (or -0.01 x1 >= 5e-8), so one
// unit of right-hand side or bound moves it by 0.01 and the miss reads as 5e-6 of range.
// A last model has the basic column itself beyond its bound.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "api_basis_ops_support.h"

namespace {

using namespace basis_test;

struct NearBoundCase {
  const char *name;
  const char *types;
  double b1;  // right-hand side of the second row
  double a1;  // coefficient of x1 in the second row
};

void PrintTo(const NearBoundCase &c, std::ostream *os) { *os << c.name; }

class RangesNearBound : public ::testing::TestWithParam<NearBoundCase> {};

TEST_P(RangesNearBound, AVariableJustBeyondItsBoundAllowsNoMoveTowardsIt) {
  const NearBoundCase c = GetParam();
  Session ses;
  const double cost[] = {-1.0, 0.0}, l[] = {0.0, 0.0}, u[] = {1.0, kInf};
  const double b[] = {1.0, c.b1};
  const int starts[] = {0, 1, 3}, rowIdx[] = {0, 0, 1};
  const double val[] = {1.0, 1.0, c.a1};
  ASSERT_EQ(KXloadLPData(ses.model, 2, 2, KX_MIN, 0.0, cost, b, c.types, 3, starts, nullptr, val,
                         rowIdx, l, u),
            0);
  // Start from the basis with x1 and the second row's logical basic: it is primal
  // feasible within the tolerance and dual feasible, so the solve keeps it.
  const int cs[] = {KX_BASTYPE_ATUP, 0}, rs[] = {KX_BASTYPE_ATLO, 1};
  ASSERT_EQ(KXloadBasis(ses.model, cs, rs), 0);
  ASSERT_EQ(KXoptimize(ses.model, KX_METHOD_PRIMAL_SIMPLEX, nullptr), 0);
  int status = 0;
  ASSERT_EQ(KXgetInfo(ses.model, KX_IINFO_MODEL_STATUS, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  std::vector<int> cs2(2), rs2(2);
  ASSERT_EQ(KXgetBasis(ses.model, cs2.data(), rs2.data()), 0);
  ASSERT_EQ(cs2[0], KX_BASTYPE_ATUP);
  ASSERT_GE(cs2[1], 0);
  ASSERT_GE(rs2[1], 0);

  // Right-hand side of r0: raising it raises x1 and drives the second row's logical
  // further out; lowering it lowers x1, which sits at its lower bound.  The second
  // row's own right-hand side may move away from the activity 0 without limit.
  std::vector<double> dec(2, -1.0), inc(2, -1.0);
  ASSERT_EQ(KXgetConstraintRanges(ses.model, dec.data(), inc.data()), 0);
  EXPECT_EQ(dec[0], 0.0) << c.name;
  EXPECT_EQ(inc[0], 0.0) << c.name;
  for (int i = 0; i < 2; ++i) {
    EXPECT_GE(dec[i], 0.0) << c.name << " row " << i;
    EXPECT_GE(inc[i], 0.0) << c.name << " row " << i;
  }

  // Upper bound of x0: lowering it raises x1 and raising it lowers x1, both blocked at
  // once; x1 is basic at its lower bound 0.
  dec.assign(2, -1.0);
  inc.assign(2, -1.0);
  ASSERT_EQ(KXgetBoundRanges(ses.model, dec.data(), inc.data()), 0);
  EXPECT_EQ(dec[0], 0.0) << c.name;
  EXPECT_EQ(inc[0], 0.0) << c.name;
  EXPECT_GE(dec[1], 0.0) << c.name;
  EXPECT_GE(inc[1], 0.0) << c.name;
}

// The basic column itself lies beyond its bound: min -x0, x0 + x1 = 1 - 5e-6 with x0
// in [0, 1] at its upper bound and x1 >= 0 basic at -5e-6, accepted under the
// feasibility tolerance 1e-5.  Its lower bound cannot rise at all; its upper bound is
// infinite.
TEST(RangesNearBoundColumn, ABasicColumnJustBelowItsLowerBoundHasNoRoomAbove) {
  Session ses;
  ASSERT_EQ(KXsetModelDouParameter(ses.model, KX_DPARAM_SOLVER_FEASTOL, 1e-5), 0);
  const double cost[] = {-1.0, 0.0}, l[] = {0.0, 0.0}, u[] = {1.0, kInf}, b[] = {1.0 - 5e-6};
  const int starts[] = {0, 1, 2}, rowIdx[] = {0, 0};
  const double val[] = {1.0, 1.0};
  ASSERT_EQ(KXloadLPData(ses.model, 1, 2, KX_MIN, 0.0, cost, b, "E", 2, starts, nullptr, val,
                         rowIdx, l, u),
            0);
  const int cs[] = {KX_BASTYPE_ATUP, 0}, rs[] = {KX_BASTYPE_ATLO};
  ASSERT_EQ(KXloadBasis(ses.model, cs, rs), 0);
  ASSERT_EQ(KXoptimize(ses.model, KX_METHOD_PRIMAL_SIMPLEX, nullptr), 0);
  std::vector<int> cs2(2), rs2(1);
  ASSERT_EQ(KXgetBasis(ses.model, cs2.data(), rs2.data()), 0);
  ASSERT_EQ(cs2[0], KX_BASTYPE_ATUP);
  ASSERT_GE(cs2[1], 0);
  std::vector<double> x(2);
  ASSERT_EQ(KXgetPrimalSolution(ses.model, x.data()), 0);
  ASSERT_LT(x[1], -1e-6);

  std::vector<double> dec(2, -1.0), inc(2, -1.0);
  ASSERT_EQ(KXgetBoundRanges(ses.model, dec.data(), inc.data()), 0);
  EXPECT_EQ(inc[1], 0.0);
  EXPECT_EQ(dec[1], kInf);
}

INSTANTIATE_TEST_SUITE_P(
    Models, RangesNearBound,
    ::testing::Values(NearBoundCase{"LessRowLogical", "EL", -5e-8, 0.01},
                      NearBoundCase{"GreaterRowLogical", "EG", 5e-8, -0.01}),
    [](const ::testing::TestParamInfo<NearBoundCase> &info) { return info.param.name; });

}  // namespace
