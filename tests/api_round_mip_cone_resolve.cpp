// The re-solve of the continuous columns with the integers fixed, on a model with a
// cone: a fixing that leaves no feasible point ends as such (2019 from
// KXgetRoundMIPsolution, a start point dropped by the MIP solve), not as an error of
// the optimizer's method.
#include <gtest/gtest.h>

#include <vector>

#include "api_mip_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

// min t - x: 1000 x - z <= 999.6, t >= |w| (a 'Q' cone); x integer in [0, 2], z in
// [0, 0.1], t in [0, 10], w in [-10, 10].  x = 1 needs z >= 0.4: the optimum is 0 at
// x = 0, t = w = 0.
void load_cone_fixing(KXmodel m) {
  const kxtest::DenseLp lp = kxtest::dense_lp(KX_MIN, {-1, 0, 1, 0}, {{1000, -1, 0, 0}}, {999.6}, "L",
                                              {0, 0, 0, -10}, {2, 0.1, 10, 10});
  ASSERT_EQ(load_mip(m, lp, "ICCC"), 0);
  const int beg[2] = {0, 2}, members[2] = {2, 3};
  ASSERT_EQ(KXloadConeData(m, 1, "Q", beg, members), 0);
}

}  // namespace

// The re-solve of a model with cones: a fixing without a feasible point is 2019 with
// the status left at 5 (no simplex try, which cones do not allow), a feasible one is
// solved.
TEST(RoundMipConeResolve, InfeasibleAndFeasibleFixings) {
  struct ReSolveCase {
    const char *name;
    std::vector<double> point;
    int rc, status;
    double obj, viol;
  };
  const ReSolveCase cases[] = {
      // x = 2: 2000 - z <= 999.6 has no z; the outputs stay those of the rounded point
      // (row missed by 1000.4, cone met).
      {"infeasible fixing", {1.6, 0, 1, 0.5}, KXERR_NUMERICAL_INSTABILITY, KX_STATUS_FEASIBLE, -1.0, 1000.4},
      // x = 0: t and w go to 0.
      {"feasible fixing", {0.2, 0.05, 3, 0.5}, 0, KX_STATUS_OPTIMAL, 0.0, 0.0},
  };
  for (const ReSolveCase &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    load_cone_fixing(em.model);
    std::vector<double> x = c.point;
    double obj = -99, viol = -99;
    int status = -1;
    EXPECT_EQ(KXgetRoundMIPsolution(em.model, x.data(), nullptr, &obj, &viol, &status, 1), c.rc);
    if (c.status == KX_STATUS_OPTIMAL) EXPECT_TRUE(status == 1 || status == 2) << status;
    else EXPECT_EQ(status, c.status);
    EXPECT_NEAR(obj, c.obj, 1e-6);
    EXPECT_NEAR(viol, c.viol, 1e-6);
  }
}

// A near-feasible start point of the cone model whose rounding cannot be repaired
// (x = 0.9996 rounds to 1, which leaves no z): the start point is dropped and the solve
// goes on to the optimum.
TEST(RoundMipConeResolve, StartPointWhoseFixingIsInfeasibleIsDropped) {
  EnvModel em;
  load_cone_fixing(em.model);
  std::vector<double> start = {0.9996, 0, 1, 0.5};
  ASSERT_EQ(KXloadMIPVarStartPoint(em.model, start.data()), 0);
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, 0.0, 1e-6);
  ASSERT_EQ(r.x.size(), 4u);
  EXPECT_NEAR(r.x[0], 0.0, 1e-9);
}
