// Infeasibility verdicts of dual phase 1.  Phase 1 picks its leaving row by the
// phase-1 value of the basic column, not by a primal infeasibility, so a row that
// offers no breakpoint there proves nothing of the primal rows by itself.  Each model
// below is feasible with an optimum (exact rational solve, see tests/data/README.md);
// the dual simplex without presolve once called all three infeasible.  The primal
// method serves as a control.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

struct VerdictCase {
  const char *file;
  int method;
  double optimum;  // exact optimum
};

TEST(DualPhase1Verdicts, RowWithoutBreakpointIsNoProofOfInfeasibility) {
  const int D = KX_METHOD_DUAL_SIMPLEX, A = KX_METHOD_AUTO, P = KX_METHOD_PRIMAL_SIMPLEX;
  const char *one = "lp_dual_phase1_row_no_breakpoint.mps";
  const char *two = "lp_dual_phase1_row_no_breakpoint_2.mps";
  const char *three = "lp_dual_phase1_row_no_breakpoint_3.mps";
  const double opt1 = -2.2087787087626332e+16, opt2 = -4.4493499311663283e+18;
  const double opt3 = -282114267822341.0;
  const std::vector<VerdictCase> cases = {
      {one, D, opt1}, {one, A, opt1}, {one, P, opt1},
      {two, D, opt2}, {two, A, opt2}, {two, P, opt2},
      {three, D, opt3}, {three, A, opt3}, {three, P, opt3},
  };
  for (const VerdictCase &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(c.method));
    const std::string path = std::string(KAVOR_TEST_DATA) + "/" + c.file;
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, c.method, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    if (status != KX_STATUS_BASIC_OPTIMAL) continue;
    double obj = 0.0;
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-7 * std::fabs(c.optimum));
  }
}

}  // namespace
