// Ranges after an interior-point re-solve of a model that keeps the simplex work of an
// earlier solve.  The crossover basis is loaded into that work, whose factor still
// belongs to the earlier basis; the ranges must be those of the crossover basis.
//
// Every case ends at the same model, min -4 x0 - x1 with r0: x0 + 2 x1 <= 4,
// r1: 3 x0 + x1 <= 6, x >= 0, whose optimum x = (2, 0) has x0 and the logical of r0
// basic (y1 = -4/3, d1 = 1/3).  By hand, from that basis:
//   right-hand sides: r0 may fall by 2 (to its activity) and rise without limit; r1
//     moves x0 = b1 / 3, which stays >= 0 and keeps r0 (activity b1 / 3) below 4:
//     6 down and 6 up;
//   costs: c0 + t keeps d1 = -1 - (c0 + t) / 3 >= 0 up to t = 1, and any fall; x1 is
//     at its lower bound with d1 = 1/3: down 1/3, up without limit;
//   bounds: x0 is basic (x0 - l = 2 up, u - x0 infinite down); raising x1 by t makes
//     x0 = 2 - t/3 and r0's activity 2 + 5t/3: up 1.2, down without limit.
// Each case starts from other data with another optimal basis, solves it by simplex,
// edits it into the model above and re-solves by barrier.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "api_basis_ops_support.h"

namespace {

using namespace basis_test;

enum class Edit { Cost, Rhs, Upper };

struct CrossoverCase {
  const char *name;
  Edit edit;
  int firstMethod;
};

void PrintTo(const CrossoverCase &c, std::ostream *os) { *os << c.name; }

class RangesAfterCrossover : public ::testing::TestWithParam<CrossoverCase> {};

TEST_P(RangesAfterCrossover, DescribeTheCrossoverBasis) {
  const CrossoverCase c = GetParam();
  Session ses;
  double cost[] = {-4.0, -1.0}, b[] = {4.0, 6.0}, l[] = {0.0, 0.0}, u[] = {kInf, kInf};
  // The data of the first solve and its optimal basis, other than the final one.
  switch (c.edit) {
    case Edit::Cost: cost[0] = -1.0; break;  // x = (1.6, 1.2): x0 and x1 basic
    case Edit::Rhs: b[1] = 20.0; break;      // x = (4, 0): x0 and r1's logical basic
    case Edit::Upper: u[0] = 1.0; break;     // x = (1, 1.5): x1 and r1's logical basic
  }
  const int starts[] = {0, 2, 4}, rowIdx[] = {0, 1, 0, 1};
  const double val[] = {1.0, 3.0, 2.0, 1.0};
  ASSERT_EQ(KXloadLPData(ses.model, 2, 2, KX_MIN, 0.0, cost, b, "LL", 4, starts, nullptr, val,
                         rowIdx, l, u),
            0);
  int status = 0;
  ASSERT_EQ(KXoptimize(ses.model, c.firstMethod, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);

  const int j0 = 0, i1 = 1;
  const double c0 = -4.0, b1 = 6.0, u0 = kInf;
  switch (c.edit) {
    case Edit::Cost: ASSERT_EQ(KXmodifyObjective(ses.model, 1, &j0, &c0), 0); break;
    case Edit::Rhs: ASSERT_EQ(KXmodifyRHS(ses.model, 1, &i1, &b1), 0); break;
    case Edit::Upper: ASSERT_EQ(KXmodifyUpperBounds(ses.model, 1, &j0, &u0), 0); break;
  }
  ASSERT_EQ(KXoptimize(ses.model, KX_METHOD_BARRIER, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  std::vector<int> cs(2), rs(2);
  std::vector<double> x(2);
  ASSERT_EQ(KXgetBasis(ses.model, cs.data(), rs.data()), 0);
  ASSERT_EQ(KXgetPrimalSolution(ses.model, x.data()), 0);
  ASSERT_GE(cs[0], 0);
  ASSERT_EQ(cs[1], KX_BASTYPE_ATLO);
  ASSERT_GE(rs[0], 0);
  ASSERT_LT(rs[1], 0);

  const double tol = 1e-7;
  std::vector<double> dec(2, -1.0), inc(2, -1.0);
  ASSERT_EQ(KXgetConstraintRanges(ses.model, dec.data(), inc.data()), 0);
  EXPECT_NEAR(dec[0], 2.0, tol);
  EXPECT_EQ(inc[0], kInf);
  EXPECT_NEAR(dec[1], 6.0, tol);
  EXPECT_NEAR(inc[1], 6.0, tol);

  ASSERT_EQ(KXgetObjectiveRanges(ses.model, dec.data(), inc.data()), 0);
  EXPECT_EQ(dec[0], kInf);
  EXPECT_NEAR(inc[0], 1.0, tol);
  EXPECT_NEAR(dec[1], 1.0 / 3.0, tol);
  EXPECT_EQ(inc[1], kInf);

  ASSERT_EQ(KXgetBoundRanges(ses.model, dec.data(), inc.data()), 0);
  EXPECT_EQ(dec[0], kInf);
  EXPECT_NEAR(inc[0], 2.0, tol);
  EXPECT_EQ(dec[1], kInf);
  EXPECT_NEAR(inc[1], 1.2, tol);

  // The ranges read the solution; they leave it as the barrier solve wrote it.
  std::vector<int> cs2(2), rs2(2);
  std::vector<double> x2(2);
  ASSERT_EQ(KXgetBasis(ses.model, cs2.data(), rs2.data()), 0);
  ASSERT_EQ(KXgetPrimalSolution(ses.model, x2.data()), 0);
  EXPECT_EQ(cs2, cs);
  EXPECT_EQ(rs2, rs);
  EXPECT_EQ(x2, x);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, RangesAfterCrossover,
    ::testing::Values(CrossoverCase{"cost_after_primal", Edit::Cost, KX_METHOD_PRIMAL_SIMPLEX},
                      CrossoverCase{"rhs_after_dual", Edit::Rhs, KX_METHOD_DUAL_SIMPLEX},
                      CrossoverCase{"upper_bound_after_primal", Edit::Upper,
                                    KX_METHOD_PRIMAL_SIMPLEX}),
    [](const ::testing::TestParamInfo<CrossoverCase> &i) { return std::string(i.param.name); });

}  // namespace
