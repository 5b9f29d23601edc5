// Convex nonlinear models (instruction lists) where presolve would substitute a linear
// column out through an equality row onto a column with nonlinear terms:
//   - parallel columns merged, then the merged column eliminated through a doubleton
//     equality whose other column sits inside a logarithm of another row;
//   - a free column singleton of an equality row whose cost would move onto a column
//     of the nonlinear objective.
// The reduced model evaluates such a column's nonlinear row (or objective) through the
// full model's function, which sees no moved coefficient, so a substitution there
// gives a wrong gradient and the solve ends away from the optimum.  Each case is
// solved with presolve on and off, in both senses; the point must be the known optimum
// and x, duals, reduced costs and slacks must meet the optimality conditions of the full
// model (checked by central differences).  The models are reduced from randomly
// generated sweep models (seeds 808 and 1050).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

using Fn = std::function<double(const double *)>;

// Instruction-list builder: one list per function, numbers shared.
struct Code {
  std::vector<int> code;
  std::vector<double> num;
  Code &v(int j) {
    code.insert(code.end(), {EP_PUSH_VAR, j});
    return *this;
  }
  Code &n(double x) {
    code.insert(code.end(), {EP_PUSH_NUM, static_cast<int>(num.size())});
    num.push_back(x);
    return *this;
  }
  Code &op(int o) {
    code.push_back(o);
    return *this;
  }
  // Appends c * x_j + (the value on the stack).
  Code &term(double c, int j) { return n(c).v(j).op(EP_MULTIPLY).op(EP_PLUS); }
};

struct Model {
  int n = 0;
  std::vector<double> lo, up;
  std::string types;      // row types
  Fn obj;                 // objective to minimise
  std::vector<Fn> rows;   // row functions r_i(x), row i reads r_i(x) {type} 0
  // Instruction lists: the objective first, then each row.
  std::function<void(Code &, std::vector<int> &)> build;
  double optObj = 0.0;          // minimum of obj
  std::vector<double> optX;     // optimal values (NAN: not unique)
};

// min -1.5 x0 + x1 - 2 x2 - x3 + x4 + 3 (x1 + 0.5)^2
//  r0: 1.5 x0 + 1.5 x3 - x4 - 0.2 = 0
//  r1: -ln(x3 + 3.5) - 1.5 x0 - x1 + 1.5 x2 + 0.5 x3 + x4 + 6 <= 0
// x0 and x4 are parallel (only z = x4 - 1.5 x0 matters); r0 gives z = 1.5 x3 - 0.2.
// Optimum: x3 = -2.5 at its bound, r1 active with multiplier 4/3, x1 = -0.5 + 1/18,
// x2 from r1.
Model parallel_then_log_row() {
  Model m;
  m.n = 5;
  m.lo = {-2.5, -1.5, -1.5, -2.5, -2};
  m.up = {2.5, 1.5, -0.5, -0.5, 1};
  m.types = "EL";
  m.obj = [](const double *x) {
    return -1.5 * x[0] + x[1] - 2 * x[2] - x[3] + x[4] + 3 * (x[1] + 0.5) * (x[1] + 0.5);
  };
  m.rows = {[](const double *x) { return 1.5 * x[0] + 1.5 * x[3] - x[4] - 0.2; },
            [](const double *x) {
              return -std::log(x[3] + 3.5) - 1.5 * x[0] - x[1] + 1.5 * x[2] + 0.5 * x[3] +
                     x[4] + 6;
            }};
  m.build = [](Code &c, std::vector<int> &starts) {
    starts.push_back(0);
    c.n(0).term(-1.5, 0).term(1, 1).term(-2, 2).term(-1, 3).term(1, 4);
    c.v(1).n(0.5).op(EP_PLUS).v(1).n(0.5).op(EP_PLUS).op(EP_MULTIPLY).n(3).op(EP_MULTIPLY);
    c.op(EP_PLUS);
    starts.push_back(static_cast<int>(c.code.size()));
    c.n(-0.2).term(1.5, 0).term(1.5, 3).term(-1, 4);
    starts.push_back(static_cast<int>(c.code.size()));
    c.v(3).n(3.5).op(EP_PLUS).op(EP_LN).op(EP_NEGATE);
    c.term(-1.5, 0).term(-1, 1).term(1.5, 2).term(0.5, 3).term(1, 4).n(6).op(EP_PLUS);
    starts.push_back(static_cast<int>(c.code.size()));
  };
  const double x1 = -0.5 + 1.0 / 18.0, x3 = -2.5, z = 1.5 * x3 - 0.2;
  const double x2 = (x1 - z - 0.5 * x3 - 6.0) / 1.5;
  m.optObj = z + x1 - 2 * x2 - x3 + 3 * (x1 + 0.5) * (x1 + 0.5);
  m.optX = {NAN, x1, x2, x3, NAN};
  return m;
}

// min x0 - x2 + exp(0.5 x1 + 0.5)
//  r0: -x0 - 0.5 x1 + 2 x2 - 2.8 = 0
// x2 is a free column singleton of r0 (its bounds are implied); substituting it moves
// its cost onto x1, a column of the exponential.  Optimum: x0 = -2 at its bound,
// exp(0.5 x1 + 0.5) = 1/2, x2 from r0.
Model singleton_onto_exp() {
  Model m;
  m.n = 3;
  m.lo = {-2, -2.5, -0.5};
  m.up = {-1, 2.5, 3.5};
  m.types = "E";
  m.obj = [](const double *x) { return x[0] - x[2] + std::exp(0.5 * x[1] + 0.5); };
  m.rows = {[](const double *x) { return -x[0] - 0.5 * x[1] + 2 * x[2] - 2.8; }};
  m.build = [](Code &c, std::vector<int> &starts) {
    starts.push_back(0);
    c.n(0).term(1, 0).term(-1, 2);
    c.n(0.5).v(1).op(EP_MULTIPLY).n(0.5).op(EP_PLUS).op(EP_EXP).op(EP_PLUS);
    starts.push_back(static_cast<int>(c.code.size()));
    c.n(-2.8).term(-1, 0).term(-0.5, 1).term(2, 2);
    starts.push_back(static_cast<int>(c.code.size()));
  };
  const double x0 = -2.0, x1 = 2.0 * std::log(0.5) - 1.0, x2 = (2.8 + x0 + 0.5 * x1) / 2.0;
  m.optObj = x0 - x2 + 0.5;
  m.optX = {x0, x1, x2};
  return m;
}

double central(const Fn &f, std::vector<double> x, int j) {
  const double h = 1e-6 * (1.0 + std::fabs(x[j])), x0 = x[j];
  x[j] = x0 + h;
  const double a = f(x.data());
  x[j] = x0 - h;
  const double b = f(x.data());
  return (a - b) / (2.0 * h);
}

// Solves m (sense: KX_MIN as given, KX_MAX with the objective negated) and checks the
// point against the known optimum and the optimality conditions of the full model.
void solve_and_check(const Model &m, int sense, bool presolve) {
  Code c;
  std::vector<int> starts;
  m.build(c, starts);
  const int nRows = static_cast<int>(m.rows.size());
  const std::vector<int> objective(c.code.begin(), c.code.begin() + starts[1]);
  std::vector<std::vector<int>> rowCode;
  for (int i = 0; i < nRows; ++i)
    rowCode.emplace_back(c.code.begin() + starts[i + 1], c.code.begin() + starts[i + 2]);
  EnvModel em;
  ASSERT_EQ(
      kxinst::load_postfix(em.model, sense, objective, rowCode, m.types, c.num, m.lo, m.up), 0);
  if (!presolve) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRELEVEL, 0), 0);
  }
  int st = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &st), 0);
  ASSERT_TRUE(st == KX_STATUS_OPTIMAL || st == KX_STATUS_LOCAL_OPTIMAL) << st;
  std::vector<double> x(m.n), d(m.n), y(nRows), s(nRows);
  double obj = 0.0;
  ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
  ASSERT_EQ(KXgetReducedCosts(em.model, d.data()), 0);
  ASSERT_EQ(KXgetDualSolution(em.model, y.data()), 0);
  ASSERT_EQ(KXgetSlacks(em.model, s.data()), 0);
  ASSERT_EQ(KXgetObjective(em.model, &obj), 0);

  const double sg = sense == KX_MAX ? -1.0 : 1.0;
  EXPECT_NEAR(obj, sg * m.optObj, 1e-6);
  for (int j = 0; j < m.n; ++j) {
    if (!std::isnan(m.optX[j])) {
      EXPECT_NEAR(x[j], m.optX[j], 1e-5) << "column " << j;
    }
  }
  // The model's objective is sg * obj; d_j = its partial minus sum_i y_i dr_i/dx_j.
  const Fn f = [&](const double *p) { return sg * m.obj(p); };
  for (int j = 0; j < m.n; ++j) {
    double g = central(f, x, j);
    for (int i = 0; i < nRows; ++i) g -= y[i] * central(m.rows[i], x, j);
    EXPECT_NEAR(d[j], g, 1e-5 * (1.0 + std::fabs(g))) << "reduced cost of column " << j;
    // In minimisation terms, a column strictly inside its bounds has no reduced cost,
    // one at its lower bound a non-negative one, one at its upper bound a non-positive.
    const double dm = sg * d[j];
    if (x[j] > m.lo[j] + 1e-6 && x[j] < m.up[j] - 1e-6) {
      EXPECT_NEAR(dm, 0.0, 1e-5) << "column " << j;
    } else if (x[j] <= m.lo[j] + 1e-6) {
      EXPECT_GE(dm, -1e-5) << "column " << j;
    } else {
      EXPECT_LE(dm, 1e-5) << "column " << j;
    }
  }
  for (int i = 0; i < nRows; ++i) {
    const double r = m.rows[i](x.data());
    EXPECT_NEAR(s[i], -r, 1e-6) << "slack of row " << i;
    if (m.types[i] == 'L') {
      EXPECT_LE(r, 1e-6) << "row " << i;
      EXPECT_LE(sg * y[i], 1e-6) << "dual of row " << i;
      EXPECT_NEAR(y[i] * r, 0.0, 1e-6) << "complementarity of row " << i;
    } else {
      EXPECT_NEAR(r, 0.0, 1e-6) << "row " << i;
    }
  }
}

}  // namespace

TEST(NlpPresolveSubstitution, OptimumWhereSubstitutionsMeetNonlinearTerms) {
  const struct {
    const char *what;
    Model (*make)();
  } cases[] = {
      {"parallel columns, then a doubleton onto a log column", parallel_then_log_row},
      {"free column singleton whose cost would reach the exponential", singleton_onto_exp},
  };
  for (const auto &t : cases) {
    const Model m = t.make();
    for (int sense : {KX_MIN, KX_MAX}) {
      for (bool presolve : {true, false}) {
        SCOPED_TRACE(std::string(t.what) + (sense == KX_MAX ? ", maximising" : ", minimising") +
                     (presolve ? ", presolve on" : ", presolve off"));
        solve_and_check(m, sense, presolve);
      }
    }
  }
}
