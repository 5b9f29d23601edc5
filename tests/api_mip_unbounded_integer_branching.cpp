// Branching on integer columns that have no bound on one side in the model, with presolve
// and node tightening off so that the rows bounding them stay rows.
//
// Strong branching keeps a candidate's value truncated toward zero as its floor; below
// zero (a negative fraction) the children are x <= floor - 1 and x >= floor.  A candidate
// at -0.97 in [-2, 0] has the floor 0, its upper bound: reading the children as
// x <= floor and x >= floor + 1 took it for settled, dropped it, and asked for the node to
// be solved again, which gave the same point and the same drop until the time limit.
//
// The tableau row of a candidate also bounds it globally through the slacks of its rows.
// A slack without a global bound was summed as 1e30 times its multiplier, which stays
// below the 1e29 taken as infinite when the multiplier is small; the implied bound of
// about 1e29 was then cast to an int, and the column's upper bound became -2147483648
// (the model came out infeasible).
#include <gtest/gtest.h>

#include <vector>

#include "api_mip_boxed_models.h"
#include "api_mip_support.h"

using namespace boxedmip;

namespace {

// min x0 + 8 x2 - x4 - 7 x5 + 9.5 y; x0 <= 0, x3 <= 0 and x5 <= 3 have no lower bound
// and x1 >= -1 no upper bound in the model; the rows 2 x5 >= -2, 2 x0 >= -6, x1 <= 1 and
// x3 >= -1 box them.  The first branching leaves x0 in [-2, 0] at -0.97.
BoxedModel negative_candidate_at_its_upper_bound() {
  BoxedModel m;
  kxtest::DenseLp &lp = m.lp;
  lp.sense = KX_MIN;
  lp.c = {1, 0, 8, 0, -1, -7, 9.5};
  lp.l = {-kInf, -1, -3, -kInf, -3, -kInf, -1};
  lp.u = {0, kInf, -1, 0, -2, 3, 3};
  lp.a = {{0, 0, 0, 0, 0, 2, 0},      {2, 0, 0, 0, 0, 0, 0},
          {0, 1, 0, 0, 0, 0, 0},      {-6, 3, 9, 0, -9, 1.5, -1.5},
          {0, 0, 0, 1, 0, 0, 0},      {0, 1.5, 0, -4.5, 1.5, 4.5, -6}};
  lp.b = {-2, -6, 1, 3, -1, -4};
  lp.types = "GGLEGL";
  m.vtypes = "IIIIIIC";
  m.lo = {-3, -1, -3, -1, -3, -1};
  m.hi = {0, 1, -1, 0, -2, 3};
  return m;
}

// The model the one above was cut down from: nine columns, ten rows, the cuts on.
BoxedModel negative_candidate_with_cuts() {
  BoxedModel m;
  kxtest::DenseLp &lp = m.lp;
  lp.sense = KX_MIN;
  lp.c = {1, 0, 9, 8, 2, -1, -7, 1.5, 9.5};
  lp.l = {-kInf, -kInf, -1, -3, -kInf, -3, -kInf, -2, -1};
  lp.u = {0, 1, kInf, -1, 0, -2, 3, kInf, 3};
  lp.a = {{0, 1, 0, 0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0, 0, 1, 0},
          {3, 7.5, -7.5, -4.5, -6, 0, -9, 0, 0}, {0, 0, 0, 0, 0, 0, 2, 0, 0},
          {2, 0, 0, 0, 0, 0, 0, 0, 0},          {4.5, 0, 0, 0, 4.5, 9, 9, 0, 0},
          {0, 0, 1, 0, 0, 0, 0, 0, 0},          {-6, 0, 3, 9, 0, -9, 1.5, 0, -1.5},
          {0, 0, 0, 0, 1, 0, 0, 0, 0},          {0, 0, 1.5, 0, -4.5, 1.5, 4.5, 0, -6}};
  lp.b = {-2, 1, 8, -2, -6, -4, 1, 3, -1, -4};
  lp.types = "GLLGGLLEGL";
  m.vtypes = "IIIIIIICC";
  return m;
}

// max 2 x0; x2 and x3 are free in the model, the rows -x2 >= -1, x2 >= -3, x3 >= -2,
// -6 x3 >= 9 and -x3 >= 1 box them to [-3, 1] and {-2}.
BoxedModel free_columns_boxed_by_rows() {
  BoxedModel m;
  kxtest::DenseLp &lp = m.lp;
  lp.sense = KX_MAX;
  lp.c = {2, 0, 0, 0};
  lp.l = {-3, -2, -kInf, -kInf};
  lp.u = {0, 2, kInf, kInf};
  lp.a = {{-6, 6, 7.5, 6}, {0, 0, -1, 0}, {0, 0, 0, 1}, {4.5, 6, 10.5, 0},
          {0, 0, 0, -6},   {0, 0, 1, 0},  {0, 0, 0, -1}};
  lp.b = {4.5, -1, -2, 3, 9, -3, 1};
  lp.types = "GGGLGGG";
  m.vtypes = "IIII";
  m.lo = {-3, -2, -3, -2};
  m.hi = {0, 2, 1, -2};
  return m;
}

}  // namespace

TEST(MipUnboundedIntegerBranching, NegativeCandidateAtItsUpperBoundIsBranchedOn) {
  const BoxedModel m = negative_candidate_at_its_upper_bound();
  std::vector<double> xBest;
  const double best = enumerated_optimum(m, &xBest);
  ASSERT_DOUBLE_EQ(best, -24.5);
  expect_optimum(m, best, {"heuristics and cuts off", false, false});
  expect_optimum(m, best, {"heuristics off", false, true});
  expect_optimum(m, best, {"heuristics and cuts on", true, true});
  // The nine-column model (optimum from Clp over each integer point): its rows box x0 to [-3, 0], x1 to [-2, 1], x2 to [-1, 1],
  // x4 to [-1, 0] and x6 to [-1, 3]; the optimum -34 is at
  // (-1, -2, -1, -3, 0, -3, 0, -2, 0).
  BoxedModel nine = negative_candidate_with_cuts();
  const std::vector<double> point = {-1, -2, -1, -3, 0, -3, 0, -2, 0};
  mipapi::expect_rows_met(nine.lp, point, "the nine-column optimum");
  expect_optimum(nine, -34.0, {"nine columns, heuristics and cuts on", true, true});
  expect_optimum(nine, -34.0, {"nine columns, heuristics off", false, true});
}

TEST(MipUnboundedIntegerBranching, FreeColumnsBoxedByRowsKeepTheirPoints) {
  const BoxedModel m = free_columns_boxed_by_rows();
  std::vector<double> xBest;
  const double best = enumerated_optimum(m, &xBest);
  ASSERT_DOUBLE_EQ(best, -4.0);
  ASSERT_EQ(xBest, (std::vector<double>{-2, 2, -1, -2}));
  expect_optimum(m, best, {"heuristics and cuts off", false, false});
  expect_optimum(m, best, {"heuristics off", false, true});
  expect_optimum(m, best, {"heuristics and cuts on", true, true});
}
