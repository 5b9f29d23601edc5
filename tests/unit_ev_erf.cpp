// The error function against the C library's erf, its symmetry, the joins of its three
// approximations, and its large and NaN arguments.
#include <gtest/gtest.h>

#include <cmath>

#include "nlp/special/special.h"

namespace {

TEST(EvErf, AgreesWithTheLibraryErfAndErfc) {
  for (double x = -7; x <= 7; x += 0.000731) {
    const double want = std::erf(x);
    EXPECT_NEAR(ev_erf(x), want, 1e-15 * std::fabs(want) + 1e-300) << x;
    if (x > 0.5) {
      EXPECT_NEAR(1 - ev_erf(x), std::erfc(x), 4e-16) << x;
    }
  }
  for (double x : {1e-300, 1e-20, 1e-8, 0.1, 0.46875, 0.5, 1.0, 2.0, 4.0, 4.5, 5.9})
    EXPECT_NEAR(ev_erf(x), std::erf(x), 1e-15 * std::erf(x)) << x;
}

TEST(EvErf, OddContinuousAtTheJoinsAndSaturating) {
  for (double x : {0.2, 0.46875, 1.3, 4.0, 5.5}) EXPECT_EQ(ev_erf(-x), -ev_erf(x)) << x;
  EXPECT_EQ(ev_erf(0.0), 0.0);
  for (double b : {0.46875, 4.0}) {
    const double below = ev_erf(b), above = ev_erf(std::nextafter(b, 10.0));
    EXPECT_NEAR(above, below, 4e-16) << b;
  }
  EXPECT_EQ(ev_erf(6.0), 1.0);
  EXPECT_EQ(ev_erf(40.0), 1.0);
  EXPECT_EQ(ev_erf(-INFINITY), -1.0);
  EXPECT_TRUE(std::isnan(ev_erf(NAN)));
}

}  // namespace
