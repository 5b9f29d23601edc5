// The linear re-solves of a MIP with its integers fixed (the repair of a near-feasible
// start point, the duals at the incumbent) under every root method of
// KX_IPARAM_MIP_TOPOPT, the nonlinear one included: the solve reaches the optimum and
// the duals are there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

// Six columns (three binaries, three continuous), min x0 - 5 x1 - 2 x2 - 3 x3 + 9 x4 + 4 x5
// with -10 <= 5 x0 - 3 x2 - 2 x3 - 2 x4 <= -3: optimum -20 at (1, 1, 4, 1, -1, 1), found by
// enumerating the binaries and solving the rest with Clp.
kxtest::DenseLp six_columns() {
  kxtest::DenseLp lp;
  lp.c = {1, -5, -2, -3, 9, 4};
  lp.l = {0, 0, -4, 0, -1, 1};
  lp.u = {1, 1, 4, 1, 1e30, 1e30};
  lp.a = {{5, 0, -3, -2, -2, 0}, {5, 0, -3, -2, -2, 0}};
  lp.b = {-10, -3};
  lp.types = "GL";
  return lp;
}

const char *const kTypes = "BBCBCC";

}  // namespace

TEST(ApiMipTopOptResolves, EveryRootMethodRepairsTheStartPointAndGivesDuals) {
  // The feasible point (0, 0, 4, 0, -1, 1) of objective -13, on the row's lower side,
  // moved off integrality and off that row by a little: close enough for the repair,
  // which rounds it and, the rounded point still missing the row, re-solves the
  // continuous columns with the binaries fixed.
  std::vector<double> near = {0, 0, 4, 0, -1, 1};
  for (size_t j = 0; j < near.size(); ++j) near[j] += kTypes[j] == 'B' ? 4e-4 : 1e-5;
  for (int method = 0; method <= 4; ++method) {
    for (bool start : {false, true}) {
      SCOPED_TRACE("KX_IPARAM_MIP_TOPOPT " + std::to_string(method) + (start ? " with" : " without") +
                   " a near-feasible start point");
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, six_columns(), kTypes), 0);
      Original orig;
      orig.read(em.model);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_TOPOPT, method), 0);
      if (start) {
        ASSERT_EQ(KXloadMIPVarStartPoint(em.model, near.data()), 0);
      }
      const Result r = solve(em.model);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, -20.0, 1e-6);
      EXPECT_LE(orig.violation(r.x), 1e-6);
      std::vector<double> duals(2, 0.0);
      EXPECT_EQ(KXgetMIPDualSolution(em.model, duals.data()), 0);
    }
  }
}
