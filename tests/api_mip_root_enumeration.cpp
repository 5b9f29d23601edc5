// The root's enumeration of small integer sets on a mixed model: at every leaf the
// continuous column is completed from the row activities, which must hold it at the
// bounds it is taken out at (the root may have tightened it beyond the model's bounds).
// min b5 - 2c over binaries, an integer g in [0, 5] and c in [0, 8], with
// g + b3 - 3b4 - 4b5 = 0 and -3a0 + a1 + 3g - b6 - b7 - 3c >= -10: -43/3 at g = 4,
// c = 23/3.  With the two sets of bounds apart the completion took c at 6 and settled
// the root on -11.
#include <cmath>

#include "api_mip_presolve_family.h"

using namespace mipapi;
using namespace mipfam;

TEST(ApiMipRootEnumeration, MixedModelKeepsItsOptimum) {
  const kxtest::DenseLp lp =
      make(KX_MIN, {0, 0, 0, 0, 0, 1, 0, 0, -2}, {{0, 0, 1, 1, -3, -4, 0, 0, 0}, {-3, 1, 3, 0, 0, 0, -1, -1, -3}},
           {0, -10}, "EG", {0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 5, 1, 1, 1, 1, 1, 8});
  for (int level : {0, -1}) {
    SCOPED_TRACE(level);
    const Result r = solve_at(lp, "IIIIIIIIC", level, false);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, -43.0 / 3.0, 1e-7);
    EXPECT_TRUE(feasible(lp, "IIIIIIIIC", r.x));
  }
}
