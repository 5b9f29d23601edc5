// The dual simplex started from a loaded basis that is not dual feasible runs its
// phase 1.  lp_warm_dual_phase1.mps (a random LP of 3 constraints and 8 columns, reduced from
// a generated one; Clp finds the optimum -39.5) has a coefficient of 1.9e11 next to
// ones of size 1: with presolve on, the loaded basis reaches a reduced model of 2 rows
// and 3 columns where it is singular, and after the repair a boxed basic column blocks
// the phase-1 direction by less than the optimality tolerance, which has grown with
// the size of the duals.  Phase 1 then finds no candidate row with a dual
// infeasibility left; that is no proof of an unbounded direction, and the model is
// neither infeasible nor unbounded: every method, with presolve on and off, from the
// loaded basis and cold, must reach the optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_presolve_support.h"
#include "api_support.h"

using namespace presolvetest;

namespace {

constexpr double kInf = 1e30;

void expect_optimum(KXmodel m, double optimum, int rows) {
  double obj = 0;
  ASSERT_EQ(KXgetObjective(m, &obj), 0);
  EXPECT_NEAR(obj, optimum, 1e-6 * (1 + std::fabs(optimum)));
  const Kkt k = check_solution(m);
  EXPECT_LE(k.pinf, 1e-6);
  EXPECT_LE(k.dinf, 1e-6);
  EXPECT_LE(k.comp, 1e-6);
  EXPECT_TRUE(k.basisOk);
  EXPECT_EQ(k.basic, rows);
}

}  // namespace

TEST(WarmDualVerdict, LoadedBasisOfABadlyScaledModelReachesTheOptimum) {
  const std::string path = std::string(KAVOR_TEST_DATA) + "/lp_warm_dual_phase1.mps";
  const double optimum = -39.5;  // Clp
  for (int method : {KX_METHOD_AUTO, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    for (int pre : {-1, 0}) {  // -1: the default presolve level
      for (bool warm : {true, false}) {
        SCOPED_TRACE("method " + std::to_string(method) + " presolve " + std::to_string(pre) +
                     (warm ? " warm" : " cold"));
        EnvModel em;
        ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
        if (pre >= 0) {
          ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, pre), 0);
        }
        if (warm) {
          const int cs[8] = {0, -2, -2, -1, -1, -1, -1, -1}, rs[3] = {0, -1, 2};
          ASSERT_EQ(KXloadBasis(em.model, cs, rs), 0);
        }
        int status = -1;
        ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
        ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
        expect_optimum(em.model, optimum, 3);
      }
    }
  }
}

TEST(WarmDualVerdict, SingularLoadedBasisWithABlockedPhase1Direction) {
  // The reduced model of the case above, solved without presolve:
  //   min -4 x0 + 3 x1 - 3 x2
  //   6 x0 - 10 x1 - 1.8743e11 x2 <= 6,  -2 x1 + 3 x2 <= 1,
  //   0 <= x0 <= 5, x1 >= -2, 0 <= x2 <= 8.
  // x0 = 5 and both rows tight: x2 = 29 / (1.8743e11 + 15), x1 = (3 x2 - 1) / 2, so the
  // optimum is -21.5 + 1.5 x2.  The loaded basis (x0 and the first slack) is singular.
  const double c[3] = {-4, 3, -3}, b[2] = {6, 1}, l[3] = {0, -2, 0}, u[3] = {5, kInf, 8};
  const double a[5] = {6, -10, -2, -1.8743e11, 3};
  const int beg[4] = {0, 1, 3, 5}, len[3] = {1, 2, 2}, idx[5] = {0, 0, 1, 0, 1};
  const double x2 = 29.0 / (1.8743e11 + 15.0), optimum = -21.5 + 1.5 * x2;
  for (int method : {KX_METHOD_AUTO, KX_METHOD_DUAL_SIMPLEX}) {
    SCOPED_TRACE("method " + std::to_string(method));
    EnvModel em;
    ASSERT_EQ(KXloadLPData(em.model, 2, 3, KX_MIN, 0.0, c, b, "LL", 5, beg, len, a, idx, l, u), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    const int cs[3] = {0, -1, -1}, rs[2] = {0, -1};
    ASSERT_EQ(KXloadBasis(em.model, cs, rs), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    expect_optimum(em.model, optimum, 2);
  }
}
