// Row duals and reduced costs that the global solver reports with its point: they must
// satisfy the stationarity conditions of the model at that point,
//   d_j = df/dx_j - sum_i y_i dg_i/dx_j,
// with d_j = 0 for a column strictly inside its bounds and y_i = 0 for a row that is not
// active.  In these models the first local solve finds the optimum before the
// reduced-bound run, which resets the solution records; the box search then only
// confirms the point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_qcqp_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

using kxqcqp::Term;

struct DualCase {
  const char *name;
  int sense;
  std::vector<Term> terms;
  std::string rowTypes;
  std::vector<double> rhs, lower, upper;
  double optimum;
};

int load(KXmodel m, const DualCase &k) {
  return kxqcqp::load_terms(m, k.sense, k.terms, k.rowTypes, k.rhs, k.lower, k.upper);
}

// Value and gradient of the objective (row -1) or a row at x.
double eval(const DualCase &k, int row, const std::vector<double> &x, std::vector<double> *grad) {
  grad->assign(x.size(), 0.0);
  double v = 0.0;
  for (const Term &t : k.terms) {
    if (t.row != row) continue;
    if (t.j < 0) {
      v += t.c * x[t.i];
      (*grad)[t.i] += t.c;
    } else {
      v += t.c * x[t.i] * x[t.j];
      (*grad)[t.i] += t.c * x[t.j];
      (*grad)[t.j] += t.c * x[t.i];
    }
  }
  return v;
}

std::vector<DualCase> cases() {
  return {
      // min 3 x0 + x0^2/2 - x1 - x1^2/2 with x1 >= -1: the optimum -2.5 lies at the
      // corner (-1, 0), where the reduced costs are 2 and -1 and the row is slack.
      {"corner of a box",
       KX_MIN,
       {{-1, 0, -1, 3}, {-1, 0, 0, 0.5}, {-1, 1, -1, -1}, {-1, 1, 1, -0.5}, {0, 1, -1, 1}},
       "G",
       {-1},
       {-1, -1},
       {3, 0},
       -2.5},
      // max -2 x0 - 2 x1 - x0^2 + 2 x0 x1 with x0 x1 + x0^2 <= 1: the optimum
      // 8 sqrt(2) - 5 lies at (1 - sqrt(2), -2) on the quadratic row.
      {"on a quadratic row",
       KX_MAX,
       {{-1, 0, -1, -2}, {-1, 1, -1, -2}, {-1, 0, 0, -1}, {-1, 0, 1, 2}, {0, 0, 1, 1}, {0, 0, 0, 1}},
       "L",
       {1},
       {-1, -2},
       {3, 2},
       8 * std::sqrt(2.0) - 5},
      // min -3 x0 + 3 x1 + 3 x0 x1 with x0 (x1 - 3) <= -1 and x0 >= 1/2: the optimum 3
      // lies on x1 = 1 for every x0 in [1/2, 1], both rows slack there, and the reduced
      // cost of x1 is 3 + 3 x0.  A re-solve of the model itself from the point leaves
      // it and reports that cost for another x0.
      {"on a face of optima",
       KX_MIN,
       {{-1, 0, -1, -3}, {-1, 1, -1, 3}, {-1, 0, 1, 3}, {0, 0, -1, -3}, {0, 0, 1, 1}, {1, 0, -1, -2}},
       "LL",
       {-1, -1},
       {-2, 1},
       {1, 2},
       3},
      // min 2 x0 + x0 x1 + x0^2 with x0 + 3 x1 - x0 x1 >= 7 and -2 x1 >= -5: the optimum
      // -5 lies at (-2, 5/2) on the second row, with dual 1 and reduced costs 1/2 and 0.
      // The run narrows the bounds of x1 to end at 5/2, which is no bound of the model.
      {"on a row where the run narrowed a bound",
       KX_MIN,
       {{-1, 0, -1, 2}, {-1, 0, 1, 1}, {-1, 0, 0, 1}, {0, 0, -1, 1}, {0, 1, -1, 3}, {0, 0, 1, -1},
        {1, 1, -1, -2}},
       "GG",
       {7, -5},
       {-2, 1},
       {0, 4},
       -5},
      // min x0 - x1 - 2 x0 x1 with -x1^2/2 <= 0 and x0 + x1 >= 0: the optimum 0 lies at
      // the origin, with dual -1/2 on the second row and reduced costs 0 and -2.  A
      // record that the run reset holds zeros there too, which is no point with duals.
      {"at the origin",
       KX_MIN,
       {{-1, 0, -1, 1}, {-1, 1, -1, -1}, {-1, 0, 1, -2}, {0, 1, 1, -0.5}, {1, 0, -1, -2}, {1, 1, -1, -2}},
       "LL",
       {0, 0},
       {-1, -2},
       {3, 0},
       0},
      // max 2 x0 + x1 - 3 x0 x1 + x0^2 with 2 x0 + x1 - 2 x0 x1 - x1^2 <= -9 over
      // [-2, -1]^2: the optimum 5 - 2 sqrt(37) lies at (-1, (3 - sqrt(37))/2) on that
      // row.  The run's objective cutoff must not stop the LP that gives its duals.
      {"under the run's objective cutoff",
       KX_MAX,
       {{-1, 0, -1, 2}, {-1, 1, -1, 1}, {-1, 0, 1, -3}, {-1, 0, 0, 1}, {0, 0, -1, -3}, {0, 0, 0, 1},
        {1, 0, -1, 2}, {1, 1, -1, 1}, {1, 0, 1, -2}, {1, 1, 1, -1}},
       "LL",
       {6, -9},
       {-2, -2},
       {-1, -1},
       5 - 2 * std::sqrt(37.0)},
      // min -2 x0 - 3 x1 - 2 x0 x1 with 2 x0 + x1 <= 3, 3 x0 + 2 x1 >= 3 and x0 x1 >= 0
      // over [0, 2] x [0, 1]: the optimum -7 lies at (1, 1) on the first row, with dual
      // -2 and reduced costs 0 and -3.  The solve runs on a reformulation with binary
      // columns of its own, whose record has no duals for the model's rows.
      {"solved through a reformulation with binaries",
       KX_MIN,
       {{-1, 0, -1, -2}, {-1, 1, -1, -3}, {-1, 0, 1, -2}, {0, 0, -1, 2}, {0, 1, -1, 1}, {1, 0, -1, -3},
        {1, 1, -1, -2}, {2, 0, 1, 1}},
       "LLG",
       {3, -3, 0},
       {0, 0},
       {2, 1},
       -7},
      // max -x0 + 2 x2 + 2 x3 - x0^2/2 + 1.5 x0 x1 - x1^2 - x2^2 + x2 x3/2 - 1.5 x3^2
      // with 2 x1 = -6 and x3 without an upper bound: the optimum -2.625 lies at
      // (-2, -3, -1, 1/2) with y = 1.5 and d = (-3.5, 0, 4.25, 0); x3 is free to move up
      // in the LP of the point, whose cost for it is zero only to the point's accuracy.
      {"column without an upper bound",
       KX_MAX,
       {{-1, 0, -1, -1},
        {-1, 2, -1, 2},
        {-1, 3, -1, 2},
        {-1, 0, 0, -0.5},
        {-1, 0, 1, 1.5},
        {-1, 1, 1, -1},
        {-1, 2, 2, -1},
        {-1, 2, 3, 0.5},
        {-1, 3, 3, -1.5},
        {0, 1, -1, 2}},
       "E",
       {-6},
       {-2, -3, -2, -2},
       {2, -2, -1, 1e30},
       -2.625},
  };
}

TEST(GopDuals, DualsAndReducedCostsMeetStationarityAtThePoint) {
  for (const DualCase &k : cases()) {
    SCOPED_TRACE(k.name);
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    ASSERT_NE(env, nullptr);
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(load(m, k), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(m, &status), 0);
    ASSERT_EQ(status, KX_STATUS_OPTIMAL);
    const int n = static_cast<int>(k.lower.size()), rows = static_cast<int>(k.rhs.size());
    std::vector<double> x(static_cast<size_t>(n)), d(static_cast<size_t>(n)), y(static_cast<size_t>(rows));
    ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
    ASSERT_EQ(KXgetReducedCosts(m, d.data()), 0);
    ASSERT_EQ(KXgetDualSolution(m, y.data()), 0);
    std::vector<double> g, gi;
    EXPECT_NEAR(eval(k, -1, x, &g), k.optimum, 1e-6);
    std::vector<double> stat = g;
    for (int i = 0; i < rows; ++i) {
      const double v = eval(k, i, x, &gi);
      // A row away from its right-hand side carries no dual.
      if (std::fabs(v - k.rhs[i]) > 1e-5) {
        EXPECT_NEAR(y[i], 0.0, 1e-6) << "row " << i;
      }
      for (int j = 0; j < n; ++j) stat[j] -= y[i] * gi[j];
    }
    for (int j = 0; j < n; ++j) {
      EXPECT_NEAR(d[j], stat[j], 1e-5) << "column " << j;
      if (x[j] > k.lower[j] + 1e-6 && x[j] < k.upper[j] - 1e-6) {
        EXPECT_NEAR(d[j], 0.0, 1e-6) << "column " << j;
      }
    }
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
}

// Basis statuses of the global point: a row that the point leaves slack is not reported
// at its bound.  max 3 x0 + 2 x1 + x0 x1 - x1^2 with x0 <= 5 and -3 x0 + x1 <= -6 over
// [2, 3] x [0, 3]: the optimum 15.25 lies at (3, 5/2), where both rows are slack
// (-3 x0 + x1 = -6.5) and x0 sits on its upper bound.  The LP that gives the duals ends
// at the vertex x1 = 3 of its optimal face, whose second row is tight.
TEST(GopDuals, RowsSlackAtThePointAreNotReportedAtABound) {
  const DualCase k{"slack rows",
                   KX_MAX,
                   {{-1, 0, -1, 3}, {-1, 1, -1, 2}, {-1, 0, 1, 1}, {-1, 1, 1, -1}, {0, 0, -1, 1}, {1, 0, -1, -3},
                    {1, 1, -1, 1}},
                   "LL",
                   {5, -6},
                   {2, 0},
                   {3, 3},
                   15.25};
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel m = KXcreateModel(env, &err);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(load(m, k), 0);
  int status = -1;
  ASSERT_EQ(KXsolveGOP(m, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  std::vector<double> x(2), y(2);
  std::vector<int> cs(2), rs(2);
  ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  ASSERT_EQ(KXgetDualSolution(m, y.data()), 0);
  ASSERT_EQ(KXgetBasis(m, cs.data(), rs.data()), 0);
  std::vector<double> g;
  EXPECT_NEAR(eval(k, -1, x, &g), k.optimum, 1e-6);
  EXPECT_NEAR(x[0], 3.0, 1e-6);
  EXPECT_NEAR(x[1], 2.5, 1e-4);
  EXPECT_EQ(cs[0], KX_BASTYPE_ATUP);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(eval(k, i, x, &g), k.rhs[i] - 0.4);
    EXPECT_NE(rs[i], KX_BASTYPE_ATLO);
    EXPECT_NE(rs[i], KX_BASTYPE_ATUP);
    EXPECT_NEAR(y[i], 0.0, 1e-5);
  }
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

// The quadratic shortcut (GOP_QUADMD with presolve level bit 2) on nonconvex models
// that are neither convex nor cone programs: the sub-model that the classification
// built rewrites the quadratic blocks into columns and rows of its own, and the search
// on it must still report the model's multipliers.  min -3 x0 + c1 x1 + x0^2/2 +
// 9 x1^2/2 with 1.5 x1^2 - x0^2/2 <= r over [lo0, 1] x [-2, 2]; x0 = 1 in both cases.
// With c1 = 2, r = 8 the row is slack at x1 = -2/9 (d = (-2, 0)); with c1 = 12,
// r = 0.1 it holds x1 = -sqrt(0.4), where 12 + 9 x1 - 3 x1 y = 0 and d0 = -2 + y.
TEST(GopDuals, QuadraticShortcutReportsTheModelsMultipliers) {
  const double x1 = -std::sqrt(0.4), y = (12 + 9 * x1) / (3 * x1);
  const struct {
    double c1, r, lo0, x1, y, d0, obj;
  } cases[] = {{2, 8, -3, -2.0 / 9, 0.0, -2.0, -2.5 - 2.0 / 9},
               {12, 0.1, 0.5, x1, y, -2.0 + y, -2.5 + 12 * x1 + 4.5 * 0.4}};
  for (const auto &t : cases) {
    SCOPED_TRACE(t.r);
    const DualCase k{"shortcut",
                     KX_MIN,
                     {{-1, 0, -1, -3}, {-1, 1, -1, t.c1}, {-1, 0, 0, 0.5}, {-1, 1, 1, 4.5}, {0, 0, 0, -0.5},
                      {0, 1, 1, 1.5}},
                     "L",
                     {t.r},
                     {t.lo0, -2},
                     {1, 2},
                     t.obj};
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    ASSERT_NE(env, nullptr);
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(load(m, k), 0);
    int status = -1;
    kxtest::solve_qp_or_global_shortcut(m, true, &status);
    ASSERT_EQ(status, KX_STATUS_OPTIMAL);
    std::vector<double> x(2), d(2), yy(1), g;
    ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
    ASSERT_EQ(KXgetReducedCosts(m, d.data()), 0);
    ASSERT_EQ(KXgetDualSolution(m, yy.data()), 0);
    EXPECT_NEAR(eval(k, -1, x, &g), t.obj, 1e-6);
    EXPECT_NEAR(x[0], 1.0, 1e-6);
    EXPECT_NEAR(x[1], t.x1, 1e-5);
    EXPECT_NEAR(yy[0], t.y, 1e-4);
    EXPECT_NEAR(d[0], t.d0, 1e-4);
    EXPECT_NEAR(d[1], 0.0, 1e-4);
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
}

}  // namespace
