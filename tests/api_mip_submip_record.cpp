// A neighbourhood sub-MIP of the tree search after a point found before the search:
// the point sits in the working model's MIP record as an optimal one and serves as the
// cutoff, so the sub-MIP does not take it as its incumbent; its nested search then
// writes a worse point of its own into the record.  The record went back to the old
// objective and kept the worse point, and the solve reported that point (-19 for the
// optimum -19.75).  The record now goes back with its own point.
//
// The model (minimise, x0..x6 integer, x7, x8 continuous):
//   2x0 + x1 - x2 - 5x3 - x4 - 4x5 - 6x6 + 3x7 - 5x8
//   -3x1 - x2 - 2x4 - 2x5 + 4x7 >= -2
//   5x1 - 3x4 + 4x6 - 4x7 + 4x8 <= 9
//   -2x0 - 5x1 + 2x3 + 2x5 - x7 <= -7
//   x0 in [1, 4], x1..x6 in [0, 1], x7 in [-1, 2], x8 in [0, 5].
// Its optimum -19.75 lies at x = (2, 1, 1, 1, 1, 1, 1, 2, 2.75) (every integer point
// tried, the two continuous columns solved exactly at each).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

kxtest::DenseLp the_model() {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {2, 1, -1, -5, -1, -4, -6, 3, -5};
  lp.l = {1, 0, 0, 0, 0, 0, 0, -1, 0};
  lp.u = {4, 1, 1, 1, 1, 1, 1, 2, 5};
  lp.types = "GLL";
  lp.b = {-2, 9, -7};
  lp.a = {{0, -3, -1, 0, -2, -2, 0, 4, 0}, {0, 5, 0, 0, -3, 0, 4, -4, 4}, {-2, -5, 0, 2, 0, 2, 0, -1, 0}};
  return lp;
}

TEST(MipSubmipRecord, ThePointFoundBeforeTheSearchIsTheOneReported) {
  const kxtest::DenseLp lp = the_model();
  for (int heu : {2, 3}) {
    for (int tight = 0; tight < 2; ++tight) {
      SCOPED_TRACE("heuristic level " + std::to_string(heu) + (tight ? ", tight gaps" : ", default gaps"));
      ::EnvModel em;
      ASSERT_EQ(mipapi::load_mip(em.model, lp, "IIIIIIICC"), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, heu), 0);
      if (tight) {
        ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_RELOPTTOL, 1e-12), 0);
        ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_ABSOPTTOL, 1e-9), 0);
        ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_PEROPTTOL, 1e-12), 0);
      }
      const mipapi::Result r = mipapi::solve(em.model);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, -19.75, 1e-7);
      EXPECT_NEAR(r.bound, -19.75, 1e-7);
      ASSERT_EQ(r.x.size(), 9u);
      double obj = 0.0;
      for (int j = 0; j < 9; ++j) obj += lp.c[j] * r.x[j];
      EXPECT_NEAR(obj, r.obj, 1e-7) << "the point does not have the reported objective";
      for (int j = 0; j < 7; ++j) EXPECT_NEAR(r.x[j], std::round(r.x[j]), 1e-6) << "column " << j;
      for (int j = 0; j < 9; ++j) {
        EXPECT_GE(r.x[j], lp.l[j] - 1e-9) << "column " << j;
        EXPECT_LE(r.x[j], lp.u[j] + 1e-9) << "column " << j;
      }
      mipapi::expect_rows_met(lp, r.x, "reported point");
    }
  }
}

}  // namespace
