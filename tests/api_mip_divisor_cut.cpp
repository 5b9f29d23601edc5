// The divisor rounding cuts through KXsolveMIP on a knapsack row whose coefficients lie
// a fraction beside multiples of 200000: 5e6 x1 + 3500000.59 x2 + 4500000.04 x3 +
// 3.2e6 x4 + 4e5 x5 + 2600000.32 x6 + 2.6e6 x7 <= 7889156, x7 integer in [1, 5].  The
// optimum x0 = x6 = 1, x7 = 2 fills the row to 7800000.32; a cut that rounded
// 2600000.32 down to 2600000 in the row's '>=' form cut it off and the search ended at
// -53.  Minimised and maximised (objective negated), with the divisor cuts alone, beside
// the tableau cuts and at the library's levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_mps_support.h"

namespace {

kxtest::DenseLp near_multiple_knapsack(int sense) {
  kxtest::DenseLp lp;
  lp.sense = sense;
  lp.c = {-2, -8, -7.0401428727680661623, -20, -9, -15.365389752606340323, -17.955327590541685367, -17,
          6.07782418943289837188};
  if (sense == KX_MAX)
    for (double &v : lp.c) v = -v;
  lp.a = {{15, 39, 27, 27, 10.384721039373999929, 29, 8.28160147087353948336, 27, 4},
          {0, 5000000, 3500000.59203536063433, 4500000.03974357619882, 3200000, 400000, 2600000.32173831528053,
           2600000, 0},
          {1, 0, 0, 1, 0, 1, 0, 0, 0}};
  lp.types = "LLL";
  lp.b = {113, 7889156, 1};
  lp.l = {0, 0, 0, 0, 0, 0, 0, 1, 0};
  lp.u = {1, 1, 1, 1, 1, 1, 1, 5, 3.85756953205666608397};
  return lp;
}

}  // namespace

TEST(ApiMipDivisorCut, CoefficientsBesideAMultipleKeepTheOptimum) {
  // -2 - 17.955327590541685 - 2 * 17, found by enumerating the 512 integer points.
  const double optimum = -53.955327590541685;
  struct Case {
    int sense;
    int cutLevel;  // root and tree; -1 leaves the library's levels
  } cases[] = {{KX_MIN, 0x400}, {KX_MIN, 0x400 | 0x1000}, {KX_MIN, 0x400 | 0x2}, {KX_MIN, -1},
               {KX_MAX, 0x400}, {KX_MAX, 0x400 | 0x1000}, {KX_MAX, -1}};
  for (const Case &k : cases) {
    const kxtest::DenseLp lp = near_multiple_knapsack(k.sense);
    mpstest::EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    ASSERT_EQ(KXloadVarType(em.model, "BBBBBBBIC"), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    if (k.cutLevel >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, k.cutLevel), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TREE, k.cutLevel), 0);
    }
    const mipapi::Result r = mipapi::solve(em.model);
    const std::string where = "sense " + std::to_string(k.sense) + " cut level " + std::to_string(k.cutLevel);
    ASSERT_EQ(r.rc, 0) << where;
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << where;
    EXPECT_NEAR(r.obj, k.sense == KX_MAX ? -optimum : optimum, 1e-6) << where;
    mipapi::expect_rows_met(lp, r.x, where);
  }
}
