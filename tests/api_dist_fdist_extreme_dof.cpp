// The F distribution at extreme degrees of freedom.  The density below the smallest
// normal double (down to the smallest denormal, whose half rounds to 0), against the
// closed form evaluated by mpmath at 50 digits: before, ln B(d1/2, d2/2) came out NaN
// for the smallest denormal and d1 x underflowed to 0 for a denormal d1, so that the
// density was NaN or 0 where it is large.  With huge degrees of freedom d1 x and the
// products of the mode overflowed: the density and the upper limit were NaN.
#include <gtest/gtest.h>

#include <cmath>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::RelNear;

namespace {

struct TinyDof {
  double x, d1, d2, density;
};

const TinyDof kTinyDof[] = {
    {5e-324, 5e-324, 5e-324, 0.25},
    {1e-320, 5e-324, 5e-324, 0.00012351778656126482213},
    {1e-320, 1e-310, 1.0, 5000055664.7062747036},
    {1e-300, 1e-310, 3.0, 4.9999999999999845994e-11},
    {1e-318, 2e-308, 2e-308, 5000006257.529831721},
    {5e-324, 5e-324, 2.0, 0.5},
    {1e-300, 1.5, 1e-320, 4.9999443359134149017e-21},
    {0.3, 2.0, 10.0, 0.70496054043967658168},
};

TEST(DistFDistExtremeDof, DensityMatchesTheClosedForm) {
  for (const TinyDof &c : kTinyDof) {
    double r = -1;
    const int rc = KXcalcPdfFDist(c.x, c.d1, c.d2, &r);
    if (c.density >= 1e-13) {
      ASSERT_EQ(rc, 0) << c.x << " " << c.d1 << " " << c.d2;
      EXPECT_TRUE(RelNear(r, c.density, 1e-10)) << c.x << " " << c.d1 << " " << c.d2;
    } else {
      // Below the density test the value may be cut at the tail limit; it is a number
      // either way, the density itself or 0 with 2353.
      EXPECT_TRUE(rc == 0 || rc == 2353 || rc == 2349) << rc;
      EXPECT_TRUE(std::isfinite(r)) << c.x << " " << c.d1 << " " << c.d2;
      if (rc == 0) {
        EXPECT_TRUE(RelNear(r, c.density, 1e-10));
      }
      if (rc == 2353) {
        EXPECT_EQ(r, 0.0);
      }
    }
  }
}

// Far out with huge degrees of freedom (d1 x overflows) the density is 0, cut at the
// upper limit, not NaN.
TEST(DistFDistExtremeDof, OverflowingDenominatorGivesZero) {
  for (double x : {1e300, static_cast<double>(INFINITY)}) {
    double r = -1;
    EXPECT_EQ(KXcalcPdfFDist(x, 1e200, 1e200, &r), 2353) << x;
    EXPECT_EQ(r, 0.0) << x;
  }
}

}  // namespace

namespace {

// The upper tail limit with both degrees of freedom huge: the mode ((d1 - 2) d2) / ((d2 +
// 2) d1) overflowed to inf / inf and the limit came out NaN with status 0.  Now the
// mode is 1 and the limit a point at or above it, or the search's cap 2349.
TEST(DistFDistExtremeDof, UpperLimitWithHugeDegreesOfFreedom) {
  for (double d : {1e160, 1e200, 1e250, 1e300}) {
    double r = -1;
    const int rc = KXcalcLimitingXFDist(d, d, 1, &r);
    ASSERT_TRUE(rc == 0 || rc == 2349) << d << " " << rc;
    EXPECT_TRUE(std::isfinite(r) && r >= 1.0) << d << " " << r;
  }
}

}  // namespace
