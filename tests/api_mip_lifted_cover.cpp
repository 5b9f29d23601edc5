// The lifted cover cut of a flow-basis row whose binary items at one overfill the row's
// knapsack on their own: no cover item is left, and the lifting ran with a right-hand
// side of -1, wrote the table below its start over the item list and then wrote through
// the spoilt list (the host process ended with a segmentation fault).  Such a row gives
// no cut now, and the solve reaches its optimum.
//
// The model (minimise, x0..x6 integer, x7, x8 continuous):
//   3x0 + x1 + 4x2 - 4x3 - 4x4 - 4x5 + 5x6 + 4x7 + 6x8
//   3x0 - 4x2 - 3x4 + x6 + 5x7 >= -5
//   4x0 - 4x1 - 3x4 - x5 + 4x6 + 3x7 + 2x8 <= -17
//   -x4 + 5x5 + 4x8 <= -7
//   -4x0 - x2 - 2x3 - 2x4 + 3x5 - 4x6 - x8 >= -6
//   5x1 - 3x3 + 3x5 + x6 - 5x7 - 5x8 >= 22
//   -x1 + x4 + x7 >= -1
//   x0 in [-2, -1], x1 in [1, 4], x2 in [0, 3], x3 in [-1, 2], x4, x5 in [0, 2],
//   x6 in [-1, 2], x7 in [-1, 1], x8 in [-2, 0].
// Its optimum -20 lies at x = (-1, 4, 0, 0, 2, 0, -1, 1, -2) (every integer point tried,
// the two continuous columns solved exactly at each).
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
  lp.c = {3, 1, 4, -4, -4, -4, 5, 4, 6};
  lp.l = {-2, 1, 0, -1, 0, 0, -1, -1, -2};
  lp.u = {-1, 4, 3, 2, 2, 2, 2, 1, 0};
  lp.types = "GLLGGG";
  lp.b = {-5, -17, -7, -6, 22, -1};
  lp.a = {{3, 0, -4, 0, -3, 0, 1, 5, 0},   {4, -4, 0, 0, -3, -1, 4, 3, 2},  {0, 0, 0, 0, -1, 5, 0, 0, 4},
          {-4, 0, -1, -2, -2, 3, -4, 0, -1}, {0, 5, 0, -3, 0, 3, 1, -5, -5}, {0, -1, 0, 0, 1, 0, 0, 1, 0}};
  return lp;
}

TEST(MipLiftedCover, ItemsAtOneOverfillingTheRowGiveNoCut) {
  const kxtest::DenseLp lp = the_model();
  ::EnvModel em;
  ASSERT_EQ(mipapi::load_mip(em.model, lp, "IIIIIIICC"), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  const mipapi::Result r = mipapi::solve(em.model);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, -20.0, 1e-7);
  ASSERT_EQ(r.x.size(), 9u);
  double obj = 0.0;
  for (int j = 0; j < 9; ++j) obj += lp.c[j] * r.x[j];
  EXPECT_NEAR(obj, r.obj, 1e-7);
  for (int j = 0; j < 7; ++j) EXPECT_NEAR(r.x[j], std::round(r.x[j]), 1e-6) << "column " << j;
  mipapi::expect_rows_met(lp, r.x, "reported point");
}

}  // namespace
