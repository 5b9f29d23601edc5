// Verdicts of presolved LPs on badly scaled data.  Each model has a known answer (an
// optimum derived by hand and matched by Clp, or an unbounded direction derived by
// hand); with default presolve every simplex method must give that answer, not an
// "infeasible or unbounded" or "unbounded" verdict that the reductions made up.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "api_presolve_support.h"
#include "api_support.h"

using namespace presolvetest;

namespace {

const int kMethods[] = {KX_METHOD_AUTO, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX};

std::string fixture(const char *name) { return std::string(KAVOR_TEST_DATA) + "/" + name; }

struct Optimum {
  const char *file;
  double value;
};

// Solves every case with default presolve by every simplex method and checks the
// optimum and the optimality conditions of the reported solution.
// With barrier the barrier method (and its crossover) as well.
void expect_optima(const Optimum *cases, int n, bool barrier = false) {
  std::vector<int> methods(std::begin(kMethods), std::end(kMethods));
  if (barrier) methods.push_back(KX_METHOD_BARRIER);
  for (int c = 0; c < n; ++c)
    for (int method : methods) {
      SCOPED_TRACE(std::string(cases[c].file) + " method " + std::to_string(method));
      EnvModel em;
      ASSERT_EQ(KXreadMPSFile(em.model, fixture(cases[c].file).c_str(), 0), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
      double obj = 0;
      ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
      EXPECT_NEAR(obj, cases[c].value, 1e-6 * std::fabs(cases[c].value));
      const Kkt k = check_solution(em.model);
      EXPECT_LE(k.pinf, 1e-6);
      EXPECT_LE(k.dinf, 1e-6);
    }
}

}  // namespace

TEST(PresolveVerdicts, TinyCoefficientThatBoundsAColumnIsKept) {
  // lp_tiny_coef_empty_column: min 0.5 x6 - 200 x7, 4e-14 x6 + 0.005 x7 >= 1.3e-4,
  // x6 <= 40 free below, 0 <= x7 <= 0.8.  The row alone bounds x6 from below; read as
  // an empty column x6 made the model look unbounded.  x7 at 0.8 (each unit less
  // costs 0.5 * 0.005 / 4e-14 in x6), x6 from the row.
  const double a6 = 4.0000000000000006E-14, a7 = 0.0050000000000000001,
               b1 = 1.30000000000000016E-4, u7 = 0.80000000000000004441;
  // lp_tiny_coef_bounds_column: min -x16 - 3 x22, 5e-13 x16 <= 1.1e-3,
  // a x16 - 4 x22 = -6 (a = 0.6114...), x16 >= 0, x22 free.  Along the equality the
  // objective is -(1 + 3a/4) x16 - 4.5; the tiny row stops x16 at 1.1e-3 / 5e-13.
  const double a = 0.61142857142857143238, top = 1.10000000000000007E-3 / 4.9999999999999999E-13;
  const Optimum cases[] = {
      {"lp_tiny_coef_empty_column.mps", 0.5 * (b1 - a7 * u7) / a6 - 200 * u7},  // Clp -4.837500016e10
      {"lp_tiny_coef_bounds_column.mps", -(1 + 0.75 * a) * top - 4.5},          // Clp -3208857147
  };
  expect_optima(cases, 2);
}

TEST(PresolveVerdicts, CostsAgreeingOnlyAbsolutelyAreNoParallelColumns) {
  // lp_tiny_cost_gap_parallel: min 5 x0 - 0.04 x1 s.t. -10 x0 + 4e7 x1 - 1.5e-12 x2
  // <= -5e-4, 0 <= x0 <= 4, x1 >= 200, x2 free at zero cost.  For any x1 a large x2
  // satisfies the row, so the objective falls without limit along x1.  The costs of x2
  // and x0 (0 against 5 * 1.5e-13) agree to 1e-12 only in absolute terms: merging x2
  // into x0 priced the free x2 and made the model look bounded at -8.
  for (int method : kMethods) {
    SCOPED_TRACE("method " + std::to_string(method));
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, fixture("lp_tiny_cost_gap_parallel.mps").c_str(), 0), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
    // Unbounded, or the weaker "infeasible or unbounded"; never an optimum.
    EXPECT_TRUE(status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB) << status;
  }
}

TEST(PresolveVerdicts, ReducedModelWithoutDualFeasibleStartLeavesTheVerdictToTheFullModel) {
  // lp_reduced_dual_phase1_inforunb: 6 rows and 8 columns of mixed magnitude (1e-4 to
  // 3e10); Clp finds the optimum -57.7616641523 with every scaling and both methods, and
  // so does the library without presolve.  The dual simplex on the presolved model
  // found no dual feasible start and called it infeasible or unbounded.
  const Optimum cases[] = {{"lp_reduced_dual_phase1_inforunb.mps", -57.7616641523}};
  expect_optima(cases, 1);
}

TEST(PresolveVerdicts, RoundingOfReductionsDecidesNoInfeasibility) {
  // Random LPs with coefficients from 1e-3 to 4e3 around a known integer point; Clp
  // finds each optimum with and without scaling, and so does the library without
  // presolve.
  // lp_presolve_drifted_row: the reductions leave -0.004 x0 + 4 x3 <= -0.0040000437
  // with x0 <= 1, x3 >= 0 in the reduced model (the exact right-hand side is -0.004);
  // the reduced model's simplex called it infeasible.
  // lp_presolve_fixing_chain, lp_presolve_tightened_fixing: chains of fixings through
  // singleton equalities with coefficients 1e-3 beside 4e3 magnify the rounding of each
  // fixed value (1e-10, 2e-8, 7e-6) until a slack is fixed at -0.0146 (and -0.0032),
  // a miss far beyond the tolerance of the row's terms; presolve called the models
  // infeasible.
  const Optimum cases[] = {
      {"lp_presolve_drifted_row.mps", 7110.86527585},
      {"lp_presolve_fixing_chain.mps", 16618.7},
      {"lp_presolve_tightened_fixing.mps", 1246.05},
  };
  expect_optima(cases, 3, true);
}

TEST(PresolveVerdicts, CostsOfRoundingSizeInTheReducedModelMakeNoRay) {
  // lp_presolve_noise_costs: 6 rows, 17 columns; optimum 25.60403637 by the primal and
  // the dual simplex without presolve.  Presolve leaves a one-row reduced model whose
  // costs are 3e-15, the rounding of costs that cancel; objective scaling makes them
  // of order 1 and the primal simplex followed a ray without an iteration.
  const Optimum cases[] = {{"lp_presolve_noise_costs.mps", 25.60403637}};
  expect_optima(cases, 1, true);
}

TEST(PresolveVerdicts, PresolveVerdictWithoutProofOnTheModelIsChecked) {
  // lp_presolve_false_dual_infeasible: a random badly scaled LP (3 rows, 17 columns)
  // around a known integer point; Clp's optimum 30221.4273.  Presolve's reductions
  // called it infeasible or unbounded.
  const Optimum cases[] = {{"lp_presolve_false_dual_infeasible.mps", 30221.4273025}};
  expect_optima(cases, 1, true);
}
