// A relaxation whose rows carry the big-M coefficients of the set reformulation: the
// scaled simplex may stop where a row dual of the wrong sign, too small for the
// optimality tolerance, still hides a gain through the row's 1e8 coefficient.  The MIP
// must not take that point as the relaxation optimum and miss the MIP optimum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

constexpr double kInf = 1e30;

// max -2x0 - 2x1 - 3x2 + 2x3 + 3x4, -2x2 + 3x3 + x4 = -3, x0 in [0, 1], x4 binary,
// x2 semicontinuous in {0} or [1, U], SOS2 {x1, x3, x4}.  x2 = (3 + 3x3 + x4) / 2, so
// the objective is -4.5 - 2.5x3 + 1.5x4: the optimum -3 at x2 = 2, x4 = 1.  The
// relaxation stopped at x2 = 1.5, x4 = 0 (-4.5) with the dual of x3's big-M row at
// -2e-8, and the search took -4.5 as optimal.
Result solve_sc_sos2(double up, bool presolve, bool heuristics) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {-2, -2, -3, 2, 3};
  lp.l = {0, 0, 0, 0, 0};
  lp.u = {1, kInf, up, kInf, 1};
  lp.a = {{0, 0, -2, 3, 1}};
  lp.b = {-3};
  lp.types = "E";
  EnvModel em;
  Result bad;
  if (load_mip(em.model, lp, "CCCCI") != 0) return bad;
  const int col = 2;
  const double lo = 1;
  if (KXloadSemiContData(em.model, 1, &col, &lo, &up) != 0) return bad;
  const char type[] = {2, 0};
  const int beg[] = {0, 3}, members[] = {1, 3, 4};
  if (KXloadSETSData(em.model, 1, type, nullptr, beg, members) != 0) return bad;
  if (!presolve && KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0) != 0) return bad;
  if (!heuristics && KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0) != 0) return bad;
  return solve(em.model);
}

}  // namespace

TEST(ApiMipBigMDuals, TinyRowDualsOfBigMRowsDoNotEndTheRelaxationShort) {
  for (double up : {1e8, kInf}) {
    for (bool presolve : {true, false}) {
      for (bool heuristics : {true, false}) {
        SCOPED_TRACE(std::to_string(up) + (presolve ? " presolve" : " no presolve") +
                     (heuristics ? " heuristics" : " no heuristics"));
        const Result r = solve_sc_sos2(up, presolve, heuristics);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
        EXPECT_NEAR(r.obj, -3.0, 1e-9);
        ASSERT_EQ(r.x.size(), 5u);
        EXPECT_NEAR(r.x[2], 2.0, 1e-9);
        EXPECT_NEAR(r.x[4], 1.0, 1e-9);
        EXPECT_NEAR(r.x[1], 0.0, 1e-9);
        EXPECT_NEAR(r.x[3], 0.0, 1e-9);
      }
    }
  }
}
