// Row tightening of a single integer column under the current integer bounds: with
// x + y <= 3.5 and y at 0 or raised on the working model, x is bounded from its row (result 3),
// fixed at its lower bound (result 1), or its range is empty (result -1); the bounds
// of the context are not changed by the query.
#include <gtest/gtest.h>

#include "mip/tree/search.h"
#include "unit_mip_support.h"

using miptest::MipWork;

TEST(MipRowsTighten, ImpliedBoundsOfOneColumnUnderRaisedPartner) {
  struct Case {
    int yLow;
    int result, lo, up;
  } cases[] = {{0, 3, 0, 3}, {2, 3, 0, 1}, {3, 1, 0, 0}, {4, -1, 0, 0}};
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.yLow);
    MipWork t;
    ASSERT_EQ(t.load(miptest::rows({{1, 1}}, "L", {3.5}, {-1, -1}, {0, 0}, {10, 10}), "II"), 0);
    ASSERT_EQ(t.setup(), 0);
    BnbContext &c = *t.ctx;
    c.prelevel_tree |= 2u;
    const int kx = c.ipdata.colToInt[0], ky = c.ipdata.colToInt[1];
    ASSERT_GE(kx, 0);
    ASSERT_GE(ky, 0);
    ASSERT_EQ(c.ipdata.intUpper[kx], 10);
    BnbChange chg = BnbChange();
    int inf = 0;
    if (cs.yLow > 0) {
      chg.kind = CHG_INT_LB;
      chg.index = 1;
      chg.old = c.ipdata.intLower[ky];
      chg.new_ = cs.yLow;
      ASSERT_EQ(node_apply_record(&chg, &c, 1, 0, &inf), 0);
    }
    int lo = -7, up = -7, setRow = -1;
    const int r = bnb_rows_tighten(&c, 0, 0, &lo, &up, &setRow);
    EXPECT_EQ(r, cs.result);
    if (r >= 0) {
      EXPECT_EQ(lo, cs.lo);
      EXPECT_EQ(up, cs.up);
    }
    EXPECT_EQ(c.ipdata.intUpper[kx], 10);
    EXPECT_EQ(setRow, 0);
    if (cs.yLow > 0) {
      EXPECT_EQ(node_undo_record(&chg, &c, 1, 0), 0);
    }
  }
}
