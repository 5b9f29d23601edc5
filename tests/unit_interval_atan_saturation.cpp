// The backward steps of ATAN and ATAN2 keep the operands whose arc tangent is the double
// pi/2 (or -pi/2): a result range that reaches that end bounds nothing on its side.
#include <gtest/gtest.h>

#include <cmath>

#include "global/interval/ia_backward.h"

namespace {

TEST(IntervalAtanSaturation, OperandsAtTheSaturatedEndStay) {
  struct Case {
    double wl, wu, xl, xu, keep;  // keep: a point of x with atan(keep) inside w
  };
  const Case cases[] = {
      {-10.0, 10.0, 0.0, 1e20, 1e20},
      {1.0, 1.5707963267948966, 0.0, 1e30, 1e25},
      {-1.5707963267948966, -1.0, -1e30, 0.0, -1e25},
      {-100.0, 0.0, -1e20, 5.0, -1e20},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "w [" << c.wl << ", " << c.wu << "] x [" << c.xl << ", "
                                    << c.xu << "]");
    ASSERT_GE(std::atan(c.keep), std::fmax(c.wl, -1.5707963267948966));
    ASSERT_LE(std::atan(c.keep), c.wu);
    double l = c.xl, u = c.xu;
    EXPECT_EQ(ia_bwd_atan(c.wl, c.wu, &l, &u), 0);
    EXPECT_LE(l, c.keep);
    EXPECT_GE(u, c.keep);
    // atan2(q, p) = atan(q / p) for p > 0: with p = 1 the ratio is q itself.
    double pl = 1.0, pu = 1.0, ql = c.xl, qu = c.xu;
    EXPECT_EQ(ia_bwd_atan2(c.wl, c.wu, &pl, &pu, &ql, &qu), 0);
    EXPECT_LE(ql, c.keep);
    EXPECT_GE(qu, c.keep);
  }
}

}  // namespace
