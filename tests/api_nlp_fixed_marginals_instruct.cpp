// Reduced costs of fixed columns of models given as instruction lists, after the local
// nonlinear solve with presolve off.  The instruction-list derivatives give no partial
// for a column with equal bounds, yet its reduced cost is its entry of the Lagrangian's
// gradient, d = grad f - J'y, through the objective's and the nonlinear rows' terms,
// also when every nonlinear column is fixed and the model is solved as an LP.
// Minimised and maximised (the objective negated): y and d change sign with it.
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
  std::vector<double> lo, up, num;
  std::string types;
  std::vector<int> obj;
  std::vector<std::vector<int>> rows;
  int fixedCol;
  double dFixed;  // its reduced cost when minimising
  double y0;      // dual of row 0 when minimising
};

// min (x0 - 1)^2 + 3 x1 + x0 x1  s.t.  x0 + x1 - 5 <= 0,  x1 = 1 fixed.
// x0 = 0.5, the row is slack (y = 0) and d1 = 3 + x0 = 3.5.
Case fixed_in_objective() {
  Case c;
  c.what = "fixed column in a product of the objective";
  c.lo = {-10, 1};
  c.up = {10, 1};
  c.num = {1, 3, 5};
  c.types = "L";
  c.obj = {EP_PUSH_VAR, 0, EP_PUSH_NUM, 0, EP_MINUS, EP_PUSH_VAR, 0, EP_PUSH_NUM, 0, EP_MINUS,
           EP_MULTIPLY, EP_PUSH_NUM, 1, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PLUS, EP_PUSH_VAR, 0,
           EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PLUS};
  c.rows = {{EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PLUS, EP_PUSH_NUM, 2, EP_MINUS}};
  c.fixedCol = 1;
  c.dFixed = 3.5;
  c.y0 = 0.0;
  return c;
}

// min -x1 + (x2 - 1)^2  s.t.  x0^2 + x1 + exp(x0) - 3 <= 0,  x1 + x2 - 5 <= 0,  x0 = 1.
// x1 = 2 - e with the first row active (y0 = -1), and d0 = -y0 (2 x0 + e^x0) = 2 + e.
Case fixed_in_row() {
  Case c;
  c.what = "fixed column in the nonlinear terms of a row";
  c.lo = {1, -10, -10};
  c.up = {1, 10, 10};
  c.num = {1, 3, 5};
  c.types = "LL";
  c.obj = {EP_PUSH_VAR, 1, EP_NEGATE, EP_PUSH_VAR, 2, EP_PUSH_NUM, 0, EP_MINUS, EP_PUSH_VAR, 2,
           EP_PUSH_NUM, 0, EP_MINUS, EP_MULTIPLY, EP_PLUS};
  c.rows = {{EP_PUSH_VAR, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 1, EP_PLUS, EP_PUSH_VAR, 0,
             EP_EXP, EP_PLUS, EP_PUSH_NUM, 1, EP_MINUS},
            {EP_PUSH_VAR, 1, EP_PUSH_VAR, 2, EP_PLUS, EP_PUSH_NUM, 2, EP_MINUS}};
  c.fixedCol = 0;
  c.dFixed = 2.0 + std::exp(1.0);
  c.y0 = -1.0;
  return c;
}

// min x0 - 0.5 x2 - ln(x1 + 1.5) + exp(0.5 x1)
//  s.t.  ln(x1 + 1.5) + x0 + 0.5 x2 - 0.25 >= 0,  x1 = x2 = -0.5 fixed.
// Every nonlinear column is fixed, so the model is an LP in x0: x0 = 0.5 with the row
// active (y0 = 1), and d1 = -1/(x1 + 1.5) + 0.5 exp(0.5 x1) - y0 / (x1 + 1.5).
Case all_nonlinear_columns_fixed() {
  Case c;
  c.what = "every nonlinear column fixed";
  c.lo = {-0.5, -0.5, -0.5};
  c.up = {4.5, -0.5, -0.5};
  c.num = {0.5, 1.5, 0.25};
  c.types = "G";
  c.obj = {EP_PUSH_VAR, 0, EP_PUSH_NUM, 0, EP_PUSH_VAR, 2, EP_MULTIPLY, EP_MINUS, EP_PUSH_VAR, 1,
           EP_PUSH_NUM, 1, EP_PLUS, EP_LN, EP_MINUS, EP_PUSH_NUM, 0, EP_PUSH_VAR, 1, EP_MULTIPLY,
           EP_EXP, EP_PLUS};
  c.rows = {{EP_PUSH_VAR, 1, EP_PUSH_NUM, 1, EP_PLUS, EP_LN, EP_PUSH_VAR, 0, EP_PLUS,
             EP_PUSH_NUM, 0, EP_PUSH_VAR, 2, EP_MULTIPLY, EP_PLUS, EP_PUSH_NUM, 2, EP_MINUS}};
  c.fixedCol = 1;
  c.dFixed = -2.0 + 0.5 * std::exp(-0.25);
  c.y0 = 1.0;
  return c;
}

}  // namespace

TEST(NlpFixedMarginalsInstruct, ReducedCostOfAFixedColumnIsItsLagrangianGradient) {
  for (const Case &c : {fixed_in_objective(), fixed_in_row(), all_nonlinear_columns_fixed()}) {
    for (int sense : {KX_MIN, KX_MAX}) {
      SCOPED_TRACE(std::string(c.what) + (sense == KX_MAX ? ", maximised" : ", minimised"));
      const int m = static_cast<int>(c.rows.size()), n = static_cast<int>(c.lo.size());
      EnvModel em;
      ASSERT_EQ(kxinst::load_postfix(em.model, sense, c.obj, c.rows, c.types, c.num, c.lo, c.up),
                0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRELEVEL, 0), 0);
      int st = -1;
      ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &st), 0);
      ASSERT_TRUE(st == KX_STATUS_OPTIMAL || st == KX_STATUS_BASIC_OPTIMAL ||
                  st == KX_STATUS_LOCAL_OPTIMAL)
          << st;
      std::vector<double> d(n), y(m);
      ASSERT_EQ(KXgetReducedCosts(em.model, d.data()), 0);
      ASSERT_EQ(KXgetDualSolution(em.model, y.data()), 0);
      const double sg = sense == KX_MAX ? -1.0 : 1.0;
      EXPECT_NEAR(y[0], sg * c.y0, 1e-6);
      EXPECT_NEAR(d[c.fixedCol], sg * c.dFixed, 1e-5);
    }
  }
}
