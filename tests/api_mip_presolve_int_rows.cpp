// MIP presolve through KXsolveMIP on models whose continuous columns the integer-row
// pass makes integral: the optimum at the presolve levels that reach the passes reading
// the integral rows afterwards, with the point feasible in the model as loaded.
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

using namespace mipapi;
using namespace mipfam;

namespace {

using Case = mipapi::MipOptimumCase;

// max 2006 x + 4 y - 5.2584 z, -4204.978 x + 1000 y = -1100.67, 5.6908 y - 5.7438 z <= 15,
// x integer in [0, 1], z binary, y continuous: y follows x, so y is -1.10067 or 3.10431,
// and y = 3.10431 needs z = 1.  The bounds step relaxes y's bounds by 1e-9; y shifted by
// the relaxed lower bound and rescaled to a binary left 1.1e-6 in the equality row.
const double kA = 4204.9780161887729, kB = -1100.6698581066703, kZ = -5.2584328406384984;
kxtest::DenseLp residue_model(double ybound) {
  return make(KX_MAX, {2006, 4, kZ}, {{-kA, 1000, 0}, {0, 5.6907585362849895, -5.7437823285094307}}, {kB, 15},
              "EL", {0, -ybound, 0}, {1, ybound, 1});
}

// max 6 x0 - 6 x2 - 7 x3 + kW y over integers x0 in [0, 2], x1, x2 binary, x3 in [-2, 2]
// and y >= 0; y follows x in the equality row.  The integer-row pass divides the first
// row by 0.05 and later tries a scale on y that it takes back: y's entry in that row must
// come back as 200000, with the division counted once.
const double kW = 8.7706336649032294872;
kxtest::DenseLp divided_row_model(double yCap) {
  return make(KX_MAX, {6, 0, -6, -7, kW},
              {{0, 0, -17500, 0.15000000000000002, 10000},
               {-10000, -175, -125000, 0, 1750000},
               {-0.125, -1250, 17.5, 0.0015, -0.125},
               {0, 0, 0, 0, 1}},
              {-1000, -300, -100, yCap}, "LELL", {0, 0, 0, -2, 0}, {2, 1, 1, 2, 1e30});
}

// Each case at each presolve level: optimal at its optimum, with a point that meets
// the model as loaded.
void expect_optima_at_levels(const std::vector<Case> &table, std::initializer_list<int> levels) {
  for (const Case &c : table)
    for (int level : levels) {
      SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(level));
      const Result r = solve_at(c.lp, c.types, level, false);
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      if (r.status != KX_STATUS_OPTIMAL) continue;
      EXPECT_NEAR(r.obj, c.optimum, 1e-6);
      EXPECT_TRUE(feasible(c.lp, c.types, r.x));
    }
}

}  // namespace

TEST(ApiMipPresolveIntRows, ScaleTakenBackInADividedRowKeepsItsOptimum) {
  // Enumeration over the integers (y from the equality): x = (2, 1, 1, -2),
  // y = 144875 / 1750000.
  const double best = 12 - 6 + 14 + kW * 144875.0 / 1750000.0;
  const std::vector<Case> table = {
      {"y capped by a row", divided_row_model(1e4), "IIIIC", best},
      {"y capped far away", divided_row_model(1e6), "IIIIC", best},
  };
  // 2 the simple passes alone, 34 with the duplicate passes, -1 the default level.
  expect_optima_at_levels(table, {-1, 2, 34, 1022});
}

TEST(ApiMipPresolveIntRows, RowMadeIntegralUpToAResidueKeepsItsOptimum) {
  // Closed form: x = 1, y = (kA + kB) / 1000, z = 1.
  const double best = 2006 + 4 * (kA + kB) / 1000 + kZ;
  const std::vector<Case> table = {
      {"y free", residue_model(1e30), "ICI", best},
      {"y in [-1e4, 1e4]", residue_model(1e4), "ICI", best},
  };
  // 134 and 138: the simple passes with probing or the coefficient passes, and the
  // conflict-graph passes; -1 the default level.
  expect_optima_at_levels(table, {-1, 134, 138, 1022});
}
