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

// Two free columns completed at a leaf, the second determined after the first: when the
// first one's rounded value lay a rounding error outside its row limits, its rows were
// checked at the point with the second one still at its value of an earlier leaf, and
// the leaf holding the optimum was dropped; the root then closed on a worse point.
// Minimise 2 x3 - 3 x4 + 2 x5 with x0, x1 binary, x2 in [-3, -2], x3 in [-2, 2]
// integers, x4 <= 1 and x5 in [-3, -1] continuous, over
//   -5 x0 + 2 x2 + 4 x3 + 5 x4 = -18.5,  -4 x1 <= -4,  3 x1 + 4 x2 - x4 - 4 x5 >= -0.5,
//   x4 <= 1,  -3 x0 - 4 x1 - 2 x2 - 4 x3 - x5 = 1.
// x1 = 1 and the equalities fix x4 and x5 from the integers; of the three feasible
// points (objectives 5.9, 6.7 and 0.5) the best is x = (1, 1, -3, 0, -1.5, -2).  The
// presolve leaves x4 and x5 integer after a shift and a scaling, and the root's probing
// bounds them, so the root enumerates; heuristics off, the presolve level 2 and the
// default both.
TEST(ApiMipRootEnumeration, LaterFreeColumnDoesNotRejectALeaf) {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {0, 0, 0, 2, -3, 2};
  lp.l = {0, 0, -3, -2, -1e30, -3};
  lp.u = {1, 1, -2, 2, 1, -1};
  lp.a = {{-5, 0, 2, 4, 5, 0}, {0, -4, 0, 0, 0, 0}, {0, 3, 4, 0, -1, -4}, {0, 0, 0, 0, 1, 0}, {-3, -4, -2, -4, 0, -1}};
  lp.types = "ELGLE";
  lp.b = {-18.5, -4, -0.5, 1, 1};
  const std::string types = "IBIICC";
  for (int level : {2, -1}) {
    SCOPED_TRACE(level);
    const mipapi::Result r = mipapi::solve_without_heuristics(lp, types, level);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 0.5, 1e-7);
    ASSERT_EQ(r.x.size(), 6u);
    EXPECT_NEAR(r.x[0], 1.0, 1e-7);
    EXPECT_NEAR(r.x[4], -1.5, 1e-7);
    EXPECT_TRUE(feasible(lp, types, r.x));
  }
}
