// Big-M rows that the root tightens to entries of 1 and 1 - d, where the node the
// reduced costs leave (both binaries fixed at 1) meets its rows only within the rounding
// of the tightened row, 6.5e-10 at M = 1e7: the node's relaxation was called infeasible,
// and with the heuristics' incumbent of 0 the search closed there, OPTIMAL at 0.
//
// min -y1 + y2/2 with x <= y1, x <= y2, -x + M y1 + (1 - d) y2 <= M - d, y binary.
// y = (1, 0) forces x = 0 and breaks the third row by d, y = (1, 1) needs x = 1: the
// optimum is -1/2 at y = (1, 1), x = 1 (by hand, and by enumerating the binaries and
// solving each LP with Clp).
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"

using namespace mipapi;

namespace {

kxtest::DenseLp tightened_pair(double M, double d) {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {0, -1, 0.5};
  lp.l = {0, 0, 0};
  lp.u = {1e30, 1, 1};
  lp.a = {{1, -1, 0}, {1, 0, -1}, {-1, M, 1 - d}};
  lp.b = {0, 0, M - d};
  lp.types = "LLL";
  return lp;
}

const Setting kSettings[] = {
    {"presolve 0", 0},
    {"presolve 0, no heuristics", 0, false},
    {"presolve 10", 10},
    {"default presolve", -1},
    {"default presolve, no heuristics", -1, false},
};

void expect_optimum(KXmodel m, const Setting &s, const kxtest::DenseLp &lp) {
  ASSERT_EQ(apply(m, s), 0);
  // Binaries on rows with coefficients this large are held to the tight integrality
  // test: the root's y1 = 1 - 4e-10 at y2 = 0 is no integral point of these rows.
  ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_MIP_BIGM_FOR_INTTOL, 1e4), 0);
  const Result r = solve(m);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, -0.5, 1e-6);
  EXPECT_LE(r.bound, -0.5 + 1e-6);
  ASSERT_EQ(r.x.size(), 3u);
  EXPECT_NEAR(r.x[1], 1.0, 1e-6);
  EXPECT_NEAR(r.x[2], 1.0, 1e-6);
  expect_rows_met(lp, r.x, s.name);
}

}  // namespace

TEST(MipToleratedNodeVerdict, FixtureKeepsItsOptimum) {
  const kxtest::DenseLp lp = tightened_pair(1e7, 4e-3);
  const std::string path = std::string(KAVOR_TEST_DATA) + "/mip_bigm_tolerated_node.mps";
  for (const Setting &s : kSettings) {
    SCOPED_TRACE(s.name);
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
    expect_optimum(em.model, s, lp);
  }
}

TEST(MipToleratedNodeVerdict, VariantsKeepTheirOptimum) {
  struct Case {
    double M, d;
  };
  // With presolve 0 or 10 and the heuristics on, 3e6 with d = 1e-3, 4e-3 and 0.1, 1e7
  // with 1e-3 and 4e-3, and 3e7 with 4e-3 ended OPTIMAL at 0.
  const Case cases[] = {{1e5, 4e-3}, {1e6, 1e-2}, {3e6, 1e-3}, {3e6, 4e-3}, {3e6, 0.1},
                        {1e7, 1e-3}, {1e7, 4e-3}, {3e7, 4e-3}, {1e8, 4e-3}, {1e8, 0.5}};
  for (const Case &c : cases) {
    for (const Setting &s : kSettings) {
      SCOPED_TRACE(testing::Message() << "M = " << c.M << " d = " << c.d << ", " << s.name);
      const kxtest::DenseLp lp = tightened_pair(c.M, c.d);
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, lp, "CBB"), 0);
      expect_optimum(em.model, s, lp);
    }
  }
}
