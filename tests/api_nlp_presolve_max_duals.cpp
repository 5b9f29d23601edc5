// Duals of rows that presolve removes from a maximising nonlinear model.  A column at a
// bound, held there by an inequality row that presolve turns into an equality with a
// slack and then substitutes out, has two candidate duals for that row; postsolve
// compares them by the dual objective.  For a maximising model both the dual and the
// reduced-cost terms of that comparison must be taken in minimisation form, or the
// dual-feasible choice looks infeasible and the row gets the wrong-signed one.
// Both senses (the maximising model is the minimising one negated), presolve on and
// off: the duals and reduced costs must satisfy the sign conditions of the full model
// and d = grad f - y' grad g.  Reduced from randomly generated sweep models (seeds 139
// and 1452).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

struct Case {
  const char *what;
  int n;
  std::vector<double> lo, up;
  std::string types;
  std::vector<double> num;
  std::vector<int> obj;               // objective to minimise
  std::vector<std::vector<int>> rows;  // row i: g_i(x) {type} 0
  // Gradients at x: of the objective, and of each row.
  std::vector<double> (*objGrad)(const double *x);
  std::vector<std::vector<double>> (*rowGrad)(const double *x);
  double (*rowValue)(int i, const double *x);
};

// min -x1 + (x0 + 1.5)^2  s.t.  r0: x1 + 1.5 <= 0;  x0 free, x1 in [-1.5, -0.5].
// x1 = -1.5 sits at its bound and at the row; the row's multiplier and x1's reduced
// cost share the objective's pull of 1.
Case bound_meets_row() {
  Case c;
  c.what = "column at its bound held there by a singleton row";
  c.n = 2;
  c.lo = {-1e30, -1.5};
  c.up = {1e30, -0.5};
  c.types = "L";
  c.num = {1.5};
  c.obj = {EP_PUSH_VAR, 1, EP_NEGATE, EP_PUSH_VAR, 0, EP_PUSH_NUM, 0, EP_PLUS, EP_PUSH_VAR, 0,
           EP_PUSH_NUM, 0, EP_PLUS, EP_MULTIPLY, EP_PLUS};
  c.rows = {{EP_PUSH_VAR, 1, EP_PUSH_NUM, 0, EP_PLUS}};
  c.objGrad = [](const double *x) { return std::vector<double>{2 * (x[0] + 1.5), -1.0}; };
  c.rowGrad = [](const double *) { return std::vector<std::vector<double>>{{0.0, 1.0}}; };
  c.rowValue = [](int, const double *x) { return x[1] + 1.5; };
  return c;
}

// min -2 x0 + 2 x1 + 1.5 x2 + exp(0.5 x2 - 0.5)
//  r0: 0.5 x0 - x1 - 2 x2 - 0.4 = 0
//  r1: x1 + 0.1 <= 0
//  r2: -x0 - 1.4 = 0
//  r3: 2 x1 + 0.2 >= 0
// r1 and r3 together fix x1 = -0.1; the objective pushes x1 down, against r3.
Case two_rows_fix_a_column() {
  Case c;
  c.what = "two opposite singleton rows fixing a column";
  c.n = 3;
  c.lo = {-2, -2.5, -1.5};
  c.up = {0, 1.5, 3.5};
  c.types = "ELEG";
  c.num = {-2, 2, 1.5, 0.5, -0.5, 0.4, -1, 0.1, 1.4};
  c.obj = {EP_PUSH_NUM, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_NUM, 1, EP_PUSH_VAR, 1,
           EP_MULTIPLY, EP_PLUS, EP_PUSH_NUM, 2, EP_PUSH_VAR, 2, EP_MULTIPLY, EP_PLUS,
           EP_PUSH_NUM, 3, EP_PUSH_VAR, 2, EP_MULTIPLY, EP_PUSH_NUM, 4, EP_PLUS, EP_EXP, EP_PLUS};
  c.rows = {{EP_PUSH_NUM, 3, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 1, EP_MINUS, EP_PUSH_NUM,
             1, EP_PUSH_VAR, 2, EP_MULTIPLY, EP_MINUS, EP_PUSH_NUM, 5, EP_MINUS},
            {EP_PUSH_VAR, 1, EP_PUSH_NUM, 7, EP_PLUS},
            {EP_PUSH_VAR, 0, EP_NEGATE, EP_PUSH_NUM, 8, EP_MINUS},
            {EP_PUSH_NUM, 1, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PUSH_NUM, 7, EP_PUSH_NUM, 1,
             EP_MULTIPLY, EP_PLUS}};
  c.objGrad = [](const double *x) {
    return std::vector<double>{-2.0, 2.0, 1.5 + 0.5 * std::exp(0.5 * x[2] - 0.5)};
  };
  c.rowGrad = [](const double *) {
    return std::vector<std::vector<double>>{
        {0.5, -1.0, -2.0}, {0.0, 1.0, 0.0}, {-1.0, 0.0, 0.0}, {0.0, 2.0, 0.0}};
  };
  c.rowValue = [](int i, const double *x) {
    switch (i) {
      case 0: return 0.5 * x[0] - x[1] - 2 * x[2] - 0.4;
      case 1: return x[1] + 0.1;
      case 2: return -x[0] - 1.4;
      default: return 2 * x[1] + 0.2;
    }
  };
  return c;
}

void solve_and_check(const Case &c, int sense, bool presolve) {
  const int m = static_cast<int>(c.rows.size());
  EnvModel em;
  ASSERT_EQ(kxinst::load_postfix(em.model, sense, c.obj, c.rows, c.types, c.num, c.lo, c.up), 0);
  if (!presolve) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRELEVEL, 0), 0);
  }
  int st = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &st), 0);
  ASSERT_TRUE(st == KX_STATUS_OPTIMAL || st == KX_STATUS_LOCAL_OPTIMAL) << st;
  std::vector<double> x(c.n), d(c.n), y(m), s(m);
  ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
  ASSERT_EQ(KXgetReducedCosts(em.model, d.data()), 0);
  ASSERT_EQ(KXgetDualSolution(em.model, y.data()), 0);
  ASSERT_EQ(KXgetSlacks(em.model, s.data()), 0);

  // The model's objective is sg times the minimised one; its duals and reduced costs
  // in minimisation form are sg * y and sg * d.
  const double sg = sense == KX_MAX ? -1.0 : 1.0;
  const std::vector<double> gf = c.objGrad(x.data());
  const std::vector<std::vector<double>> gg = c.rowGrad(x.data());
  for (int j = 0; j < c.n; ++j) {
    double g = sg * gf[j];
    for (int i = 0; i < m; ++i) g -= y[i] * gg[i][j];
    EXPECT_NEAR(d[j], g, 1e-6 * (1.0 + std::fabs(g))) << "reduced cost of column " << j;
    const double dm = sg * d[j];
    const bool atL = c.lo[j] > -1e29 && x[j] < c.lo[j] + 1e-6;
    const bool atU = c.up[j] < 1e29 && x[j] > c.up[j] - 1e-6;
    if (atL && !atU) {
      EXPECT_GE(dm, -1e-6) << "column " << j << " at its lower bound";
    } else if (atU && !atL) {
      EXPECT_LE(dm, 1e-6) << "column " << j << " at its upper bound";
    } else if (!atL && !atU) {
      EXPECT_NEAR(dm, 0.0, 1e-6) << "column " << j << " inside its bounds";
    }
  }
  for (int i = 0; i < m; ++i) {
    const double g = c.rowValue(i, x.data()), ym = sg * y[i];
    EXPECT_NEAR(s[i], -g, 1e-7) << "slack of row " << i;
    if (c.types[i] == 'L') {
      EXPECT_LE(g, 1e-7) << "row " << i;
      EXPECT_LE(ym, 1e-6) << "dual of 'L' row " << i;
    } else if (c.types[i] == 'G') {
      EXPECT_GE(g, -1e-7) << "row " << i;
      EXPECT_GE(ym, -1e-6) << "dual of 'G' row " << i;
    } else {
      EXPECT_NEAR(g, 0.0, 1e-7) << "row " << i;
    }
    if (c.types[i] != 'E') {
      EXPECT_NEAR(y[i] * g, 0.0, 1e-6) << "complementarity of row " << i;
    }
  }
}

}  // namespace

TEST(NlpPresolveMaxDuals, SignsOfRemovedRowsDuals) {
  for (const Case &c : {bound_meets_row(), two_rows_fix_a_column()}) {
    for (int sense : {KX_MIN, KX_MAX}) {
      for (bool presolve : {true, false}) {
        SCOPED_TRACE(std::string(c.what) + (sense == KX_MAX ? ", maximising" : ", minimising") +
                     (presolve ? ", presolve on" : ", presolve off"));
        solve_and_check(c, sense, presolve);
      }
    }
  }
}
