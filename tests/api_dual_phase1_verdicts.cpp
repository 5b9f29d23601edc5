// Verdicts of dual phase 1.  Phase 1 picks its leaving row by the phase-1 value of
// the basic column, not by a primal infeasibility, so a row that offers no breakpoint
// there proves nothing of the primal rows by itself; nor is the direction of the
// dual infeasibility left a ray while a basic column blocks it.  Each model below is
// feasible with an optimum (exact rational solve, see tests/data/README.md).  The
// primal method serves as a control.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

// Solves the model of the test data file by `method` at LP presolve level `presolve`
// (-1: the default) and expects the basic optimum.
void expect_file_optimum(const char *file, int method, int presolve, double optimum) {
  const std::string path = std::string(KAVOR_TEST_DATA) + "/" + file;
  EnvModel em;
  ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
  if (presolve >= 0) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, presolve), 0);
  }
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  if (status != KX_STATUS_BASIC_OPTIMAL) return;
  double obj = 0.0;
  ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
  EXPECT_NEAR(obj, optimum, 1e-7 * std::fabs(optimum));
}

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
    expect_file_optimum(c.file, c.method, 0, c.optimum);
  }
}

// The direction of the dual infeasibility left meets a bound of a basic column
// through entries of 1e-10 to 1e-8: phase 1 takes that row as a candidate under a
// lowered tolerance, and the row offers no breakpoint.  The dual once called these
// models infeasible or unbounded; the primal method from its basis finds the optimum.
TEST(DualPhase1Verdicts, BlockedDirectionWithoutPivotIsNoVerdict) {
  const int D = KX_METHOD_DUAL_SIMPLEX, A = KX_METHOD_AUTO, P = KX_METHOD_PRIMAL_SIMPLEX;
  struct Case {
    const char *file;
    int method;
    int presolve;  // -1: the default level
    double optimum;
  };
  const char *one = "lp_dual_phase1_blocked_direction.mps";
  const char *two = "lp_dual_phase1_blocked_direction_2.mps";
  const char *three = "lp_dual_phase1_blocked_direction_3.mps";
  const char *four = "lp_dual_phase1_blocked_direction_4.mps";
  const double opt1 = -14541801988.71976, opt2 = -5.3186331552630085e+25;
  const double opt3 = -1.948763881785076e+23, opt4 = -2.9618761637202545e+25;
  const std::vector<Case> cases = {
      {one, D, 0, opt1},    {one, A, 0, opt1},    {one, P, 0, opt1},
      {two, D, 0, opt2},    {two, D, -1, opt2},   {two, P, 0, opt2},
      {three, D, 0, opt3},  {three, A, -1, opt3}, {three, P, 0, opt3},
      {four, D, 0, opt4},   {four, A, -1, opt4},  {four, P, 0, opt4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(c.method) + " presolve " +
                 std::to_string(c.presolve));
    expect_file_optimum(c.file, c.method, c.presolve, c.optimum);
  }
}

// The same blocked direction without a pivot, on a model where the primal method
// from the dual's basis runs along a false ray (it calls the model unbounded from a
// cold start as well).  The dual's hand-over must not turn its "infeasible or
// unbounded" into that wrong verdict: it gives the optimum or stays undecided.
TEST(DualPhase1Verdicts, HandOverKeepsNoWrongVerdict) {
  const double optimum = -2.1661833416694087e+28;
  for (int presolve : {0, -1}) {
    SCOPED_TRACE(presolve);
    const std::string path = std::string(KAVOR_TEST_DATA) + "/lp_dual_phase1_false_primal_ray.mps";
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
    if (presolve >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, presolve), 0);
    }
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    ASSERT_TRUE(status == KX_STATUS_INFORUNB || status == KX_STATUS_BASIC_OPTIMAL) << status;
    if (status != KX_STATUS_BASIC_OPTIMAL) continue;
    double obj = 0.0;
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    EXPECT_NEAR(obj, optimum, 1e-7 * std::fabs(optimum));
  }
}

}  // namespace
