// The MIP point handed to the host has its integer columns rounded when that costs
// nothing: the relaxation leaves an integer switch a hair below 1 (x <= M y with M up to
// 1.5e6), the search takes it as integral, and the reported point must then carry the
// integer itself, since rounding it only loosens the big-M row and keeps every other row
// and the objective.  The optima come from Clp over every integer assignment.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"

namespace {

using Case = mipapi::MipOptimumCase;

// max -1.31 x1 + 2.19 x2 + 3 x3 with x2 <= 1e5 x1 and x2 <= 1.5e5 x1 (optimum 33.9111517106).
Case switch_general_integer() {
  Case c{"general", {}, "IICCC", 33.911151710581173};
  kxtest::DenseLp &lp = c.lp;
  lp.sense = KX_MAX;
  lp.c = {0, -1.3089403118281058, 2.1911618071226142, 3, 0};
  lp.l = {0, -1, 2, 0, 2};
  lp.u = {1, 2, 9.9873301225965285, 19.66174432414963, 15.016414153006584};
  lp.a = {{-0.30000000000000004, 0, 0, 0.20000000000000001, 0.20000000000000001},
          {0, 4, -2, 2.7477711620367984, -2},
          {0, -100000, 1, 0, 0},
          {-3, 3, 3, -4, 0},
          {0, -150000, 1, 0, 0}};
  lp.b = {0.98908238017670314, -7, 0, -8, 0};
  lp.types = "ELLGL";
  return c;
}

// max -8 x1 + x2 - 4 with x2 <= 1e6 x0 and x2 <= 1e6 x1 (optimum 0.554111265907).
Case switch_pair() {
  Case c{"pair", {}, "BIC", 0.55411126590698778};
  kxtest::DenseLp &lp = c.lp;
  lp.sense = KX_MAX;
  lp.objConst = -4;
  lp.c = {0, -8, 1};
  lp.l = {0, -1, -3};
  lp.u = {1, 5, 12.554111265906988};
  lp.a = {{4, 6, 6}, {-1000000, 0, 1}, {0, -1000000, 1}};
  lp.b = {-4, 0, 0};
  lp.types = "GLL";
  return c;
}

}  // namespace

TEST(MipRoundedPoint, IntegerColumnsComeBackIntegralWhenRoundingKeepsTheRows) {
  for (Case c : {switch_general_integer(), switch_pair()}) {
    SCOPED_TRACE(c.name);
    mpstest::EnvModel em;
    ASSERT_EQ(mipapi::load_mip(em.model, c.lp, c.types), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    const mipapi::Result r = mipapi::solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, c.optimum, 1e-6 * (1.0 + std::fabs(c.optimum)));
    ASSERT_EQ(r.x.size(), c.types.size());
    for (size_t j = 0; j < c.types.size(); ++j) {
      EXPECT_GE(r.x[j], c.lp.l[j] - 1e-9) << "column " << j;
      EXPECT_LE(r.x[j], c.lp.u[j] + 1e-9) << "column " << j;
      if (c.types[j] != 'C') {
        EXPECT_EQ(r.x[j], std::round(r.x[j])) << "column " << j;
      }
    }
    mipapi::expect_rows_met(c.lp, r.x, c.name);
    double intfeas = -1.0;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_INTPFEAS, &intfeas), 0);
    EXPECT_EQ(intfeas, 0.0);
  }
}
