// Tolerant and integer greatest common divisors, and the objective step of the root
// set-up that stands on them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mip/root_setup.h"
#include "mip/sep/knap_gcd.h"
#include "unit_mip_support.h"

using miptest::MipWork;

TEST(KnapGcd, RealPairs) {
  struct Case {
    double a, b, tol, want;
  };
  const Case cases[] = {
      {6, 4, 1e-7, 2},
      {0.3, 0.2, 1e-7, 0.1},            // accepted at scale 10
      {-0.3, 0.2, 1e-7, 0.1},           // magnitudes
      {0.7, 0.7, 1e-7, 0.7},            // equal values come back unchanged
      {6, 2.9999999999, 1e-7, 3},       // within the tolerance of a whole number
      {1.0 / 3.0, 1, 1e-7, 0},          // not whole at four decimals
      {0, 5, 1e-7, 0},
      {2e8, 3e8, 1e-7, 0},              // too large
      {1.25, 0.0625, 1e-7, 0.0625},     // accepted at scale 10000
      {13.6482, 7.5989, 1e-7, 0.0001},  // whole at scale 10000: a fine but true step
  };
  for (const Case &c : cases) EXPECT_NEAR(knap_gcd_real(c.a, c.b, c.tol), c.want, 1e-12) << c.a << " " << c.b;
}

TEST(KnapGcd, IntegerPairs) {
  EXPECT_EQ(knap_gcd_int(-12, 18), 6);
  EXPECT_EQ(knap_gcd_int(0, -5), 5);
  EXPECT_EQ(knap_gcd_int(7, 0), 7);
  EXPECT_EQ(knap_gcd_int(0, 0), 0);
  EXPECT_EQ(knap_gcd_int(2147483647, 1), 1);
}

// The step of an integral objective over its free columns.  Costs without a common
// divisor at four decimals give no step: a step made of them would round node bounds
// past values the objective can take and prune the nodes that hold the optimum.
TEST(KnapGcd, ObjectiveStepOfTheFreeCosts) {
  struct Case {
    std::vector<double> c;
    double want;
  };
  const Case cases[] = {
      {{2, 3, 4}, 1},
      {{150, 150, 300}, 150},
      {{0.5, 1.5, 2.5}, 0.5},
      {{1.0 / 3.0, 0.5, 0.25}, 0},
      {{0.123456789, 2.5, 7}, 0},
  };
  for (const Case &k : cases) {
    MipWork t;
    kxtest::DenseLp lp;
    lp.sense = KX_MIN;
    lp.c = k.c;
    lp.a = {std::vector<double>(k.c.size(), 1.0)};
    lp.b = {1};
    lp.types = "G";
    lp.l.assign(k.c.size(), 0.0);
    lp.u.assign(k.c.size(), 3.0);
    ASSERT_EQ(t.load(lp, std::string(k.c.size(), 'I')), 0);
    ASSERT_EQ(t.setup(), 0);
    bnb_objective_step(t.ctx, 1.0);
    EXPECT_NEAR(t.ctx->obj_step, k.want, 1e-12) << k.c[0];
    if (k.want == 0) {
      EXPECT_EQ(t.ctx->obj_improve_min, 0.0);
    }
  }
}
