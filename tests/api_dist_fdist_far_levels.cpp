// F quantiles of laws with very few degrees of freedom.  With a denominator below about
// 0.1 much of the mass lies above the upper limit R (the CDF at R is 0.28 for d1 4.43, d2
// 0.0208): a level above the CDF at R has the limit as its quantile, with 2353, as the
// level 1 has; the search ended at its step cap with a point of no meaning (even below
// 0).  A median far below the search's lower bound 1e-10 (d1 0.0214, d2 64.3) is found
// on its tail like every other level; reference: bisection on I_t(d1/2, d2/2) in long
// double, 3.9249356403355515e-27.
#include <gtest/gtest.h>

#include <vector>

#include "kavor.h"

namespace {

struct Law {
  double d1, d2;
};

TEST(DistFDistFarLevels, LevelsBeyondTheCdfAtTheLimitGiveTheLimit) {
  const std::vector<Law> laws = {{4.4310504825036663, 0.020819640283302084},
                                 {0.049142417330453415, 0.021061733377426287},
                                 {19.908276094454877, 0.023973332992658854}};
  for (const Law &w : laws) {
    double r = -1, cr = -1;
    ASSERT_EQ(KXcalcLimitingXFDist(w.d1, w.d2, 1, &r), 0) << w.d1 << " " << w.d2;
    ASSERT_EQ(KXcalcCdfFDist(r, w.d1, w.d2, &cr), 0) << w.d1 << " " << w.d2;
    ASSERT_LT(cr, 0.5) << w.d1 << " " << w.d2;
    for (double p : {0.5, 0.9, 0.99999, 0.999999999999}) {
      double q = -1;
      ASSERT_EQ(KXcalcCdfInverseFDist(p, w.d1, w.d2, &q), 2353) << w.d1 << " " << w.d2 << " " << p;
      EXPECT_EQ(q, r) << w.d1 << " " << w.d2 << " " << p;
    }
  }
}

TEST(DistFDistFarLevels, MedianFarBelowTheSearchBound) {
  double q = -1;
  ASSERT_EQ(KXcalcCdfInverseFDist(0.5, 0.021397705567793218, 64.348556116391492, &q), 0);
  EXPECT_NEAR(q / 3.9249356403355515e-27, 1, 1e-7);
}

}  // namespace
