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

// min 3x + 3y - 2z, 3y - z <= 0, x - 3y + z = rhs; x integer, x, y >= 0, z free.
kxtest::DenseLp lifting_pair(double rhs) {
  kxtest::DenseLp lp;
  lp.c = {3, 3, -2};
  lp.l = {0, 0, -kInf};
  lp.u = {kInf, kInf, kInf};
  lp.a = {{0, 3, -1}, {1, -3, 1}};
  lp.b = {0, rhs};
  lp.types = "LE";
  return lp;
}

// min -2x0 - x1 - 3y + z, 3x0 + 4y + 2z >= 5, -2y - z >= 4, x1 + 3y >= -4; x0 in [0, 0]
// and x1 free integers, y >= 0, z free.  The first two rows ask 4y + 2z >= 5 and
// 4y + 2z <= -8.  Presolve leaves the cycle to node tightening as well.
kxtest::DenseLp lifting_triple() {
  kxtest::DenseLp lp;
  lp.c = {-2, -1, -3, 1};
  lp.l = {0, -kInf, 0, -kInf};
  lp.u = {0, kInf, kInf, kInf};
  lp.a = {{3, 0, 4, 2}, {0, 0, -2, -1}, {0, 1, 3, 0}};
  lp.b = {5, 4, -4};
  lp.types = "GGG";
  return lp;
}

// `copies` independent copies of `block` side by side (block-diagonal rows).
kxtest::DenseLp side_by_side(const kxtest::DenseLp &block, int copies) {
  kxtest::DenseLp lp;
  lp.sense = block.sense;
  const int n = block.cols(), m = block.rows();
  lp.a.assign(static_cast<size_t>(m) * copies, std::vector<double>(static_cast<size_t>(n) * copies, 0.0));
  for (int k = 0; k < copies; ++k) {
    lp.c.insert(lp.c.end(), block.c.begin(), block.c.end());
    lp.l.insert(lp.l.end(), block.l.begin(), block.l.end());
    lp.u.insert(lp.u.end(), block.u.begin(), block.u.end());
    lp.b.insert(lp.b.end(), block.b.begin(), block.b.end());
    lp.types += block.types;
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) lp.a[k * m + i][k * n + j] = block.a[i][j];
  }
  return lp;
}

std::string repeated(const std::string &types, int copies) {
  std::string t;
  for (int k = 0; k < copies; ++k) t += types;
  return t;
}

}  // namespace

TEST(MipCyclicBounds, CycleWithoutFixedPointEndsInfeasible) {
  struct Case {
    const char *what;
    kxtest::DenseLp block;
    const char *colTypes;
    int copies;
  } const cases[] = {
      {"one pair", lifting_pair(-2.0), "ICC", 1},
      {"one pair, small shift", lifting_pair(-0.01), "ICC", 1},
      {"forty pairs", lifting_pair(-2.0), "ICC", 40},
      {"one triple", lifting_triple(), "IICC", 1},
      {"forty triples", lifting_triple(), "IICC", 40},
  };
  for (const Case &k : cases) {
    for (int level : {0, -1}) {
      const std::string what = std::string(k.what) + (level == 0 ? ", presolve off" : "");
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, side_by_side(k.block, k.copies), repeated(k.colTypes, k.copies)), 0) << what;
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
