// MIP presolve on rows where one column's coefficient is ten or more orders of magnitude
// above the others'.  A fraction of that column's units is a whole unit of the row: the
// reductions that mark it integral or pin it must keep the model's optimum.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"

namespace {

// min -x1 + 3 x2 + 3 x4 over x0 in [-1, 1] and x4 in [0, 2] integer, x1 in [-2, 2],
// x2 in [-1e5, 1e5], x3 >= 0, with 1.665e10 x2 + x4 >= -49950000000001 beside a second
// huge row.  x2 moves by 1 / 1.665e10 per unit of x4, so the row does not make it
// integral.  Optimum -9002 at (-1, 2, -3000, 4495.5, 0), enumeration of x0, x4 with Clp.
kxtest::DenseLp fraction_of_a_step() {
  kxtest::DenseLp lp;
  lp.c = {0, -1, 3, 0, 3};
  lp.l = {-1, -2, -1e5, 0, 0};
  lp.u = {1, 2, 1e5, 1e30, 2};
  lp.a = {{-2, 0, -3, 0, -2}, {0, 3, 3, 2, 0}, {0, 0, 16650000000.0, 0, 1}, {0, 0, 33300000000.0, 0, 1}};
  lp.b = {-3, -3, -49950000000001.0, -100066500000000.0};
  lp.types = "GGGG";
  return lp;
}

// min -4 x0 + x1 + 4 x2 + 4 x3 - 4 x4 over x2 in [-1, 0] integer and continuous
// x0 in [0, 1], x1 in [-1e5, 1e5], x3 in [-2, 3], x4 in [0, 1]:
//   -x1 - 2 x4 >= 1, 1.887e10 x1 + x2 >= -509490000000020, 3.774e10 x1 + x2 >= -1019357400000000.
// Optimum -27020 (to 1e-9) at (1, -27000, -1, -2, 1), enumeration of x2 with Clp.
kxtest::DenseLp unit_beside_a_huge_entry() {
  kxtest::DenseLp lp;
  lp.c = {-4, 1, 4, 4, -4};
  lp.l = {0, -1e5, -1, -2, 0};
  lp.u = {1, 1e5, 0, 3, 1};
  lp.a = {{0, -1, 0, 0, -2}, {0, 18870000000.0, 1, 0, 0}, {0, 37740000000.0, 1, 0, 0}};
  lp.b = {1, -509490000000020.0, -1019357400000000.0};
  lp.types = "GGG";
  return lp;
}

// min -4 x0 - x2 - x3 + 2 x5 over x2 <= 1 integer and continuous x0 in [-2, 3], x1 >= -2,
// x3 in [-1, 1], x4 >= -2, x5 in [-1e5, 1e5], x6 <= 2:
//   3 x0 - 2 x2 + x5 <= 1, -2 x0 + 2 x1 - 3 x3 <= 0,
//   x0 + 1.585e12 x5 >= -125215000000000016, x0 + 3.17e12 x5 >= -250477550000000000.
// The third row leaves x5 a width of 5 / 1.585e12 (below one ulp of 79000) over the
// range of x0; pinning x5 there settles x0 by rounding.  Optimum -158014 at
// (3, 0, 1, 1, -2, -79000, 0), enumeration of x2 with Clp.
kxtest::DenseLp width_below_one_ulp() {
  kxtest::DenseLp lp;
  lp.c = {-4, 0, -1, -1, 0, 2, 0};
  lp.l = {-2, -2, -1e30, -1, -2, -1e5, -1e30};
  lp.u = {3, 1e30, 1, 1, 1e30, 1e5, 2};
  lp.a = {{3, 0, -2, 0, 0, 1, 0},
          {-2, 2, 0, -3, 0, 0, 0},
          {1, 0, 0, 0, 0, 1585000000000.0, 0},
          {1, 0, 0, 0, 0, 3170000000000.0, 0}};
  lp.b = {1, 0, -125215000000000016.0, -250477550000000000.0};
  lp.types = "LLGG";
  return lp;
}

}  // namespace

TEST(MipPresolveHugeTerms, SmallEntriesBesideAHugeOneKeepTheOptimum) {
  const std::vector<std::pair<int, int>> noPreRelaxation = {{KX_IPARAM_MIP_PREHEU_LEVEL, 0}};
  const std::vector<std::pair<int, int>> noPresolve = {{KX_IPARAM_MIP_PRELEVEL, 0}};
  const std::vector<double> x1 = {-1, 2, -3000, 4495.5, 0};
  const std::vector<double> x2 = {1, -27000, -1, -2, 1};
  const std::vector<double> x3 = {3, 0, 1, 1, -2, -79000, 0};
  const mipapi::KnownOptimumCase cases[] = {
      {"fraction of a step", fraction_of_a_step(), "ICCCI", x1, -9002.0, {}},
      {"fraction of a step, no pre-relaxation", fraction_of_a_step(), "ICCCI", x1, -9002.0, noPreRelaxation},
      {"fraction of a step, no presolve", fraction_of_a_step(), "ICCCI", x1, -9002.0, noPresolve},
      {"unit beside a huge entry", unit_beside_a_huge_entry(), "CCICC", x2, -27020.0, {}},
      {"unit beside a huge entry, no presolve", unit_beside_a_huge_entry(), "CCICC", x2, -27020.0, noPresolve},
      {"width below one ulp", width_below_one_ulp(), "CCICCCC", x3, -158014.0, {}},
      {"width below one ulp, no presolve", width_below_one_ulp(), "CCICCCC", x3, -158014.0, noPresolve},
  };
  for (const auto &c : cases) mipapi::expect_known_optimum(c);
}
