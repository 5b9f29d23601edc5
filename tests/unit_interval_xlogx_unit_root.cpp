// The backward steps of x ln x and x log10 x keep x = 1, where the logarithm factor is 0
// and so is the value, whenever the result range holds 0: the factor kept off zero
// would otherwise drop that point or call a box with it empty.
#include <gtest/gtest.h>

#include "global/interval/ia_backward.h"

namespace {

TEST(IntervalXLogXUnitRoot, CompatibleUnitPointStays) {
  struct Case {
    double wl, wu, xl, xu;
  };
  // Each box holds x = 1 and each w holds 0 = 1 * log(1).
  const Case cases[] = {
      {0.0, 700.0, 0.0, 1.0},           // x log x >= 0 over [0, 1]: x = 0 and x = 1
      {-1.8, 1e-300, 1.0, 1.58},        // 0 at the lower end of x
      {0.0, 2.0, 0.0, 1.0},
      {-1.0, 0.0, 1.0, 2.0},
      {0.0, 0.0, 0.5, 2.0},
      {-0.5, 1e-12, 0.9, 1.0},
  };
  for (int ten = 0; ten < 2; ++ten)
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << (ten ? "log10" : "ln") << " w [" << c.wl << ", " << c.wu
                                      << "] x [" << c.xl << ", " << c.xu << "]");
      double l = c.xl, u = c.xu;
      const int rc = ten ? ia_bwd_xlog10x(c.wl, c.wu, &l, &u) : ia_bwd_xlnx(c.wl, c.wu, &l, &u);
      EXPECT_EQ(rc, 0);
      if (rc) continue;
      EXPECT_LE(l, 1.0);
      EXPECT_GE(u, 1.0);
      EXPECT_GE(l, c.xl);
      EXPECT_LE(u, c.xu);
    }
}

}  // namespace
