// Rows that raise each other's bounds in a cycle without a fixed point: z >= 3y from
// 3y - z <= 0 and 3y = x + z + 2 >= z + 2 from x - 3y + z = -2 with x >= 0.  Each round
// of bound propagation lifts y and z by a constant step and never crosses them, so only
// the relaxation can tell that the rows have no point at all (adding them gives
// x <= -2).  The node tightening before the root relaxation once went on lifting until
// the steps fell below the relative tolerance, about a million passes over the rows:
// forty copies of the cycle took longer than the time limit below and ended with the
// limit (2017, status unknown) instead of the infeasibility.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

constexpr double kInf = 1e30;

// `copies` independent copies of min 3x + 3y - 2z, 3y - z <= 0, x - 3y + z = rhs with
// x integer, x, y >= 0 and z free.
kxtest::DenseLp cycles(int copies, double rhs) {
  kxtest::DenseLp lp;
  const int n = 3 * copies;
  lp.a.assign(2 * copies, std::vector<double>(n, 0.0));
  for (int k = 0; k < copies; ++k) {
    const int x = 3 * k, y = x + 1, z = x + 2;
    lp.c.insert(lp.c.end(), {3, 3, -2});
    lp.l.insert(lp.l.end(), {0, 0, -kInf});
    lp.u.insert(lp.u.end(), {kInf, kInf, kInf});
    lp.a[2 * k][y] = 3;
    lp.a[2 * k][z] = -1;
    lp.a[2 * k + 1][x] = 1;
    lp.a[2 * k + 1][y] = -3;
    lp.a[2 * k + 1][z] = 1;
    lp.b.insert(lp.b.end(), {0, rhs});
    lp.types += "LE";
  }
  return lp;
}

std::string int_first(int copies) {
  std::string t;
  for (int k = 0; k < copies; ++k) t += "ICC";
  return t;
}

}  // namespace

TEST(MipCyclicBounds, CycleWithoutFixedPointEndsInfeasible) {
  struct Case {
    const char *what;
    int copies;
    double rhs;
  } const cases[] = {
      {"one cycle", 1, -2.0},
      {"one cycle, small shift", 1, -0.01},
      {"forty cycles", 40, -2.0},
  };
  for (const Case &k : cases) {
    for (int level : {0, -1}) {
      const std::string what = std::string(k.what) + (level == 0 ? ", presolve off" : "");
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, cycles(k.copies, k.rhs), int_first(k.copies)), 0) << what;
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0) << what;
      }
      // A guard against the old endless lifting, not a speed test: the solve takes
      // milliseconds.
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_TIMLIM, 30.0), 0) << what;
      const Result r = solve(em.model);
      EXPECT_EQ(r.rc, 0) << what;
      EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE) << what;
      int held = -1;
      ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_STATUS, &held), 0) << what;
      EXPECT_EQ(held, KX_STATUS_INFEASIBLE) << what;
    }
  }
}
