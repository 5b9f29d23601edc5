// Infeasibility verdicts of the simplex methods on badly scaled LPs.  Each model is a
// random LP with matrix entries from 3e-7 to 600 or wider, rows and columns of mixed
// magnitude and bounds up to 2e13 (see tests/data/README.md).  After scaling, some
// columns reach the infeasible rows only through entries below the pivot tolerance or
// reduced costs below the optimality tolerance, yet their wide or missing bounds let
// them remove the whole infeasibility.  The primal penalty method at its largest
// penalty and the dual ratio test each once called such a model infeasible, and the
// dual phase 1 once called a bounded one infeasible or unbounded on a dual
// infeasibility below the optimality tolerance; Clp solves them (optimum or unbounded
// direction from a feasible point).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

struct ScaledCase {
  const char *file;
  int method;
  int presolve;  // -1: the default level
  std::vector<int> cstat, rstat;  // empty: cold start
  int status;                     // expected final status
  double optimum;                 // Clp's optimum when the status is optimal
};

std::string describe(const ScaledCase &c) {
  return std::string(c.file) + " method " + std::to_string(c.method) + " presolve " +
         std::to_string(c.presolve) + (c.cstat.empty() ? " cold" : " warm");
}

TEST(ScaledLpVerdict, FeasibleModelsAreNotCalledInfeasible) {
  const std::vector<int> wideC = {-2, -2, 0, 0, -2, -2, -1, 0}, wideR = {-1, 0, -1, -1};
  const std::vector<int> rayC = {-1, -2, -2, 0, -2, -1, 0, -1, -2, 0, 0, 0};
  const std::vector<int> rayR = {0, -1, -1, -1, -1, -1, 0};
  const std::vector<int> tinyC = {-1, -2, -2, -2, -1, -1, -1, -1, -2, -1,
                                  0,  -2, -1, 0,  -1, 0,  -1, -1, -1};
  const std::vector<int> tinyR = {0, -1, 0, -1, -1};
  const double wideOpt = 2.15363104e13, tinyOpt = 465971037.7, phase1Opt = -57.7616641523;
  const int P = KX_METHOD_PRIMAL_SIMPLEX, D = KX_METHOD_DUAL_SIMPLEX, A = KX_METHOD_AUTO;
  const int OPT = KX_STATUS_BASIC_OPTIMAL, UNB = KX_STATUS_UNBOUNDED;
  const std::vector<ScaledCase> cases = {
      // The penalty method at its largest penalty, all attractive columns unblocked.
      {"lp_scaled_wide_bound.mps", P, 0, {}, {}, OPT, wideOpt},
      {"lp_scaled_wide_bound.mps", P, -1, wideC, wideR, OPT, wideOpt},
      {"lp_scaled_wide_bound.mps", P, 0, wideC, wideR, OPT, wideOpt},
      // The dual ratio test skipping tiny entries of the pivot row.
      {"lp_scaled_tiny_entries.mps", A, 0, {}, {}, OPT, tinyOpt},
      {"lp_scaled_tiny_entries.mps", D, 0, {}, {}, OPT, tinyOpt},
      {"lp_scaled_tiny_entries.mps", P, -1, {}, {}, OPT, tinyOpt},
      // From this basis the primal method reaches a basis whose phase-1 reduced
      // costs lie inside the optimality tolerance; one of 1e-10 on a column without
      // an upper bound still removes the infeasibility.
      {"lp_scaled_tiny_entries.mps", P, 0, tinyC, tinyR, OPT, tinyOpt},
      {"lp_scaled_tiny_entries.mps", P, -1, tinyC, tinyR, OPT, tinyOpt},
      {"lp_scaled_tiny_entries.mps", D, 0, tinyC, tinyR, OPT, tinyOpt},
      // Dual phase 1 ending with no candidate row while the dual infeasibility left
      // (7.6e-8 after scaling) lies inside the optimality tolerance.
      {"lp_reduced_dual_phase1_inforunb.mps", D, 0, {}, {}, OPT, phase1Opt},
      {"lp_reduced_dual_phase1_inforunb.mps", A, 0, {}, {}, OPT, phase1Opt},
      {"lp_reduced_dual_phase1_inforunb.mps", P, 0, {}, {}, OPT, phase1Opt},
      // Feasible and unbounded.
      {"lp_scaled_ray.mps", A, -1, rayC, rayR, UNB, 0.0},
      {"lp_scaled_ray.mps", D, 0, rayC, rayR, UNB, 0.0},
  };
  for (const ScaledCase &c : cases) {
    SCOPED_TRACE(describe(c));
    const std::string path = std::string(KAVOR_TEST_DATA) + "/" + c.file;
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
    if (c.presolve >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, c.presolve), 0);
    }
    if (!c.cstat.empty()) {
      ASSERT_EQ(KXloadBasis(em.model, c.cstat.data(), c.rstat.data()), 0);
    }
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, c.method, &status), 0);
    if (c.status == UNB) {
      EXPECT_TRUE(status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB) << status;
      continue;
    }
    EXPECT_EQ(status, c.status);
    if (status != c.status) continue;
    double obj = 0.0;
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-6 * std::fabs(c.optimum));
  }
}

}  // namespace
