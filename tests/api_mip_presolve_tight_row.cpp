// MIP presolve through KXsolveMIP on an inequality row that a continuous column makes
// tight only a hair outside its own bound: turned into an equality, the row pushed a
// binary with a tiny coefficient off zero, and the binary was then rounded up to 1,
// cutting off the optimum.
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"

using namespace mipapi;

namespace {

// Columns x0 .. x6; x0 and x2 fixed, x1 continuous with lower bound -5.04e-5, x3
// integer in [-1e4, 1e4], x4, x5, x6 binary.  Rows 2 and 3 make x4 the complement of
// x5 and x6; row 5 links x1 to x3 and x6.
kxtest::DenseLp tiny_binary_term() {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {-2, 1, -1, 0, 1, -2, -1};
  lp.l = {-0.1620436083857499099, -5.0402373716311196e-5, -0.008457148846039866, -10000, 0, 0, 0};
  lp.u = {-0.1620436083857499099, 0.8858226055725636483, -0.008457148846039866, 10000, 1, 1, 1};
  lp.a = {{0, -1, 0, 1, 0, 0, 0},
          {0, -1, 0, 1, 0, 0, 0},
          {0, 0, 0, 0, 1, 1, 0},
          {0, 0, 0, 0, 1, 0, 1},
          {0, 0, 0, 1, 0, 0, 326197.244567034824286},
          {0, -1, 0, 1, 0, 0, -3859496},
          {0, 0, 0, 1, -13900.134024932847751, 0, 0},
          {0, -1, 0, 1, 10518.293000967874832, 0, 0},
          {0, 0, 0, 1, 0, 0, -5530734}};
  lp.b = {-0.99, 0.99, 1, 1, 0, 0, 0, 0, 2};
  lp.types = "GLEEGLLGL";
  return lp;
}

}  // namespace

TEST(MipPresolveTightRow, TinyBinaryTermKeepsTheOptimum) {
  // The optimum (Clp on the LP of every binary setting, and enumeration of x3) has
  // x4 = 0, x5 = x6 = 1, x3 = 0 and x1 at its lower bound.
  const kxtest::DenseLp lp = tiny_binary_term();
  const double optimum = -2 * lp.l[0] + lp.l[1] - lp.l[2] - 3;  // -2.66750603676
  struct Case {
    const char *name;
    int prelevel;
  } cases[] = {{"default presolve", -1}, {"dual sweep and its neighbours", 0x2 | 0x20 | 0x80},
               {"no presolve", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, "CCCIIII"), 0);
    if (c.prelevel >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, c.prelevel), 0);
    }
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, optimum, 1e-9);
    ASSERT_EQ(r.x.size(), 7u);
    expect_rows_met(lp, r.x, c.name);
    for (int j = 0; j < 7; ++j) {
      EXPECT_GE(r.x[j], lp.l[j] - 1e-9) << "column " << j;
      EXPECT_LE(r.x[j], lp.u[j] + 1e-9) << "column " << j;
    }
    EXPECT_NEAR(r.x[4], 0.0, 1e-9);
    EXPECT_NEAR(r.x[5], 1.0, 1e-9);
    EXPECT_NEAR(r.x[6], 1.0, 1e-9);
  }
}
