// Presolved LPs in which one coefficient is far larger than the rest of its row: the
// column it multiplies takes a tiny value (5 / 1e9 and the like) at the optimum.  A
// move of that value onto the column's bound in postsolve (well within the feasibility
// tolerance for the column alone) breaks the row by the move times the coefficient.
// Every case must give, with default presolve and every method, the optimum that the
// solve without presolve gives (derived by hand below), at a feasible point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_presolve_support.h"
#include "api_support.h"

using namespace presolvetest;

namespace {

struct BigCoefLp {
  std::string name;
  double K;
  int sense;
  std::vector<std::vector<double>> a;
  std::string types;
  std::vector<double> b, c, l, u;
  double optimum;
};

constexpr double kInf = 1e30;

std::vector<BigCoefLp> cases() {
  std::vector<BigCoefLp> v;
  for (double K : {1e8, 1e9, 1e10}) {
    // min K x1 + x2  s.t.  3 x0 - 3 x2 <= 5,  -2 x0 + K x1 >= 5,  0 <= x1 <= 4:
    // x0 = x2 = 0, x1 = 5 / K, optimum 5.
    v.push_back({"ge", K, KX_MIN, {{3, 0, -3}, {-2, K, 0}}, "LG", {5, 5},
                 {0, K, 1}, {0, 0, 0}, {kInf, 4, kInf}, 5.0});
    // The same row written as <=: 2 x0 - K x1 <= -5.
    v.push_back({"le", K, KX_MIN, {{3, 0, -3}, {2, -K, 0}}, "LL", {5, -5}, {0, K, 1}, {0, 0, 0},
                 {kInf, 4, kInf}, 5.0});
    // Maximisation: max -K x1 - x2, optimum -5.
    v.push_back({"max", K, KX_MAX, {{3, 0, -3}, {-2, K, 0}}, "LG", {5, 5}, {0, -K, -1},
                 {0, 0, 0}, {kInf, 4, kInf}, -5.0});
    // min x1  s.t.  3K x0 + 2 x2 = 5, x >= 0: optimum 0, the row needs x0 = 5 / (3K)
    // or x2 = 2.5.
    v.push_back({"eq", K, KX_MIN, {{3 * K, 0, 2}}, "E", {5}, {0, 1, 0}, {0, 0, 0},
                 {kInf, kInf, kInf}, 0.0});
    // The same row in a maximisation: max -x1, optimum 0.
    v.push_back({"eq_max", K, KX_MAX, {{3 * K, 0, 2}}, "E", {5}, {0, -1, 0}, {0, 0, 0},
                 {kInf, kInf, kInf}, 0.0});
  }
  return v;
}

}  // namespace

TEST(PresolveBigCoefficient, TinyColumnValueKeepsTheRowSatisfied) {
  const int methods[] = {KX_METHOD_AUTO, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX,
                         KX_METHOD_BARRIER};
  for (const BigCoefLp &k : cases()) {
    SCOPED_TRACE(k.name + " coefficient " + std::to_string(k.K));
    // The reference: no presolve.
    const LevelRun ref = run_at_level(k, 0);
    ASSERT_EQ(ref.status, KX_STATUS_BASIC_OPTIMAL) << ref.log;
    EXPECT_NEAR(ref.obj, k.optimum, 1e-7);
    for (int method : methods) {
      SCOPED_TRACE("method " + std::to_string(method));
      EnvModel em;
      ASSERT_EQ(load_dense_lp(em.model, k.sense, k.a, k.types, k.b, k.c, k.l, k.u), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      ASSERT_TRUE(status == KX_STATUS_BASIC_OPTIMAL || status == KX_STATUS_OPTIMAL) << status;
      double obj = 0, pinf = -1;
      ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
      EXPECT_NEAR(obj, k.optimum, 1e-7);
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_PINFEAS, &pinf), 0);
      EXPECT_LE(pinf, 1e-7);
      EXPECT_LE(check_solution(em.model).pinf, 1e-7);
    }
  }
}

TEST(PresolveBigCoefficient, InfeasiblePostsolvedPointIsNotReportedOptimal) {
  // Rows that a large coefficient lets hold only with a column a few 1e-9 below its
  // bound 0, which the feasibility tolerance accepts: presolve fixes the column at 0
  // and removes every row, and the postsolved point then breaks the row by its whole
  // right-hand side.  That point must not be reported optimal; the full model decides,
  // as it does without presolve.
  const std::vector<BigCoefLp> near = {
      // max 2 x0 + 1e9 x1  s.t.  3e10 x0 + 1e9 x1 <= -2: x1 = -2e-9, value -2.
      {"le", 1e9, KX_MAX, {{3e10, 1e9, 0}}, "L", {-2}, {2, 1e9, 0}, {0, 0, 0}, {1, kInf, 3},
       -2.0},
      // max x0 + 1e10 x1  s.t.  1e10 x1 = -3, 4 x0 = 1: x1 = -3e-10, value -2.75.
      {"eq_max", 1e10, KX_MAX, {{0, 1e10}, {4, 0}}, "EE", {-3, 1}, {1, 1e10}, {0, 0},
       {5, kInf}, -2.75},
      // min -2 x0 + 2 x1  s.t.  1e9 x0 = -6, -1e9 x1 = -2: x0 = -6e-9, x1 = 2e-9.
      {"eq", 1e9, KX_MIN, {{1e9, 0}, {0, -1e9}}, "EE", {-6, -2}, {-2, 2}, {0, 0}, {kInf, 4},
       1.6e-8},
  };
  for (const BigCoefLp &k : near) {
    SCOPED_TRACE(k.name + " coefficient " + std::to_string(k.K));
    const LevelRun ref = run_at_level(k, 0);
    ASSERT_EQ(ref.status, KX_STATUS_BASIC_OPTIMAL) << ref.log;
    EXPECT_NEAR(ref.obj, k.optimum, 1e-7);
    for (int method : {KX_METHOD_AUTO, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
      SCOPED_TRACE("method " + std::to_string(method));
      EnvModel em;
      ASSERT_EQ(load_dense_lp(em.model, k.sense, k.a, k.types, k.b, k.c, k.l, k.u), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
      double obj = 0, pinf = -1, tol = 0;
      ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
      EXPECT_NEAR(obj, k.optimum, 1e-7);
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_PINFEAS, &pinf), 0);
      ASSERT_EQ(KXgetModelDouParameter(em.model, KX_DPARAM_SOLVER_FEASTOL, &tol), 0);
      EXPECT_LE(pinf, tol);
    }
  }
}
