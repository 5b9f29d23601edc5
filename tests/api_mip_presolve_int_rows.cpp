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

}  // namespace

TEST(ApiMipPresolveIntRows, RowMadeIntegralUpToAResidueKeepsItsOptimum) {
  // Closed form: x = 1, y = (kA + kB) / 1000, z = 1.
  const double best = 2006 + 4 * (kA + kB) / 1000 + kZ;
  const std::vector<Case> table = {
      {"y free", residue_model(1e30), "ICI", best},
      {"y in [-1e4, 1e4]", residue_model(1e4), "ICI", best},
  };
  for (const Case &c : table) {
    // 134 and 138: the simple passes with probing or the coefficient passes, and the
    // conflict-graph passes; -1 the default level.
    for (int level : {-1, 134, 138, 1022}) {
      SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(level));
      const Result r = solve_at(c.lp, c.types, level, false);
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      if (r.status != KX_STATUS_OPTIMAL) continue;
      EXPECT_NEAR(r.obj, c.optimum, 1e-6);
      EXPECT_TRUE(feasible(c.lp, c.types, r.x));
    }
  }
}
