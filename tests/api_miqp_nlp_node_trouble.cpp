// A convex integer QP with large objective coefficients whose continuous relaxation the
// nonlinear solver gives up on (a numerical error, its point running off to 1e20): with
// the relaxations left to the nonlinear solver, the barrier answers such a relaxation
// instead, and the search ends at the optimum rather than calling the model infeasible.
// The optimum comes from enumerating the integer columns with an interior-point solve of
// each continuous sub-problem, and the three default node settings agree with it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

// Columns: x0 fixed integer 1, x1 binary, x2 integer in [-2, -1] by two rows (no column
// bounds), x3 integer in [-4, -1], x4 >= -1, x5 <= -1, x6 free.  Row 0:
// 3x0 + x2 - 3x6 <= 5.5.  Optimum 55900/3 at (1, 0, -1, -1, 1.3, -1, -7/6).
const std::vector<kxtest::QuadTerm> kTerms = {
    {-1, 0, 0, 13000}, {-1, 0, 1, -7000}, {-1, 0, 2, 3000},  {-1, 0, 3, -2000}, {-1, 0, 5, 6000},
    {-1, 1, 1, 9000},  {-1, 1, 2, -1000}, {-1, 1, 3, 2000},  {-1, 1, 6, -2000}, {-1, 2, 2, 6000},
    {-1, 2, 3, -4000}, {-1, 2, 4, 6000},  {-1, 2, 5, 4000},  {-1, 2, 6, 5000},  {-1, 3, 3, 23000},
    {-1, 3, 4, -6000}, {-1, 3, 6, -4000}, {-1, 4, 4, 10000}, {-1, 4, 5, 2000},  {-1, 4, 6, 6000},
    {-1, 5, 5, 9000},  {-1, 5, 6, 1000},  {-1, 6, 6, 6000}};
const double kOptimum = 55900.0 / 3.0;

double objective(const kxtest::DenseLp &lp, const double *x) {
  double f = 0.0;
  for (int j = 0; j < lp.cols(); ++j) f += lp.c[j] * x[j];
  for (const kxtest::QuadTerm &t : kTerms) f += (t.i == t.j ? 0.5 : 1.0) * t.q * x[t.i] * x[t.j];
  return f;
}

TEST(ApiMiqpNlpNodeTrouble, BarrierAnswersTheRelaxationTheNonlinearSolverGivesUpOn) {
  kxtest::DenseLp lp;
  lp.c = {5000, 5000, -5000, 5000, -4000, -3000, 5000};
  lp.l = {1, 0, -1e30, -4, -1, -1e30, -1e30};
  lp.u = {1, 1, 1e30, -1, 1e30, -1, 1e30};
  lp.types = "LGL";
  lp.b = {5.5, -2, -1};
  lp.a = {{3, 0, 1, 0, 0, 0, -3}, {0, 0, 1, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0}};
  struct Setting {
    const char *name;
    int topOpt, reOpt;
  };
  for (const Setting &s : {Setting{"root by the nonlinear solver", 4, -1},
                           Setting{"every node by the nonlinear solver", 4, 4},
                           Setting{"default node methods", -1, -1}}) {
    SCOPED_TRACE(s.name);
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    ASSERT_EQ(kxtest::load_quad_terms(em.model, kTerms), 0);
    ASSERT_EQ(KXloadVarType(em.model, "IBIICCC"), 0);
    if (s.topOpt >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_TOPOPT, s.topOpt), 0);
    }
    if (s.reOpt >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_REOPT, s.reOpt), 0);
    }
    int status = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0, x[7] = {0, 0, 0, 0, 0, 0, 0};
    if (KXgetMIPSolution(em.model, &obj, x) != 0) {
      ADD_FAILURE() << "no integer solution";
      continue;
    }
    EXPECT_NEAR(obj, kOptimum, 1e-6 * kOptimum);
    EXPECT_NEAR(objective(lp, x), kOptimum, 1e-6 * kOptimum);
    EXPECT_LE(kxtest::row_relative_miss(lp, std::vector<double>(x, x + 7)), 1e-6);
    for (int j : {0, 1, 2, 3}) EXPECT_NEAR(x[j], std::round(x[j]), 1e-6) << "column " << j;
  }
}

}  // namespace
