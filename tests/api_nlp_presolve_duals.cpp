// Duals, reduced costs and slacks of nonlinear models (instruction lists) solved after
// presolve, where presolve fixes columns that sit in nonlinear terms.  At a local
// optimum the reduced cost of every column is its objective partial less the row duals
// times the rows' partials, d = grad f - sum_i y_i grad g_i, and a row's slack is minus
// its value, g_i(x) being the row's left-hand side less its right-hand side.  Each case
// has a known optimum derived by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// Postfix code of an expression with the numbers it pushes.
struct Ex {
  std::vector<int> code;
};

struct Numbers {
  std::vector<double> v;
  int add(double x) {
    v.push_back(x);
    return static_cast<int>(v.size()) - 1;
  }
};

Ex var(int j) { return {{EP_PUSH_VAR, j}}; }
Ex num(Numbers &nums, double x) { return {{EP_PUSH_NUM, nums.add(x)}}; }
Ex op(const Ex &a, const Ex &b, int code) {
  Ex r = a;
  r.code.insert(r.code.end(), b.code.begin(), b.code.end());
  r.code.push_back(code);
  return r;
}
Ex sq(const Ex &a) { return op(a, a, EP_MULTIPLY); }

using Grad = std::function<std::vector<double>(const double *)>;

struct Case {
  std::string what;
  int sense;
  std::vector<double> lo, up;
  std::function<Ex(Numbers &)> obj;
  std::vector<std::function<Ex(Numbers &)>> rows;
  std::string rowTypes;
  Grad objGrad;              // partials of the objective
  std::vector<Grad> rowGrad;  // partials of each row
  std::vector<double> x, y, s;  // the optimum, its row duals and slacks
};

std::vector<Case> cases() {
  std::vector<Case> t;
  // min (x0 - 1)^2 + (x1 - 2)^2 + x2  s.t.  x0^2 + x1 - 1.25 <= 0,  x0 = x2 = 0.5 fixed.
  // x1 = 1 meets the row; 2 (x1 - 2) = y gives y = -2.
  auto quadObj = [](Numbers &n) {
    return op(op(sq(op(var(0), num(n, 1), EP_MINUS)), sq(op(var(1), num(n, 2), EP_MINUS)),
                 EP_PLUS),
              var(2), EP_PLUS);
  };
  auto quadRow = [](Numbers &n) {
    return op(op(sq(var(0)), var(1), EP_PLUS), num(n, 1.25), EP_MINUS);
  };
  auto rowGrad = [](const double *x) { return std::vector<double>{2 * x[0], 1, 0}; };
  t.push_back({"fixed columns of the objective and of an active row", KX_MIN,
               {0.5, -5, 0.5}, {0.5, 5, 0.5}, quadObj, {quadRow}, "L",
               [](const double *x) {
                 return std::vector<double>{2 * (x[0] - 1), 2 * (x[1] - 2), 1};
               },
               {rowGrad}, {0.5, 1, 0.5}, {-2}, {0}});
  // The same maximised with the objective negated: y = 2.
  t.push_back({"maximisation", KX_MAX, {0.5, -5, 0.5}, {0.5, 5, 0.5},
               [quadObj](Numbers &n) {
                 Ex e = quadObj(n);
                 e.code.push_back(EP_NEGATE);
                 return e;
               },
               {quadRow}, "L",
               [](const double *x) {
                 return std::vector<double>{-2 * (x[0] - 1), -2 * (x[1] - 2), -1};
               },
               {rowGrad}, {0.5, 1, 0.5}, {2}, {0}});
  // min x0^2 - x0 + x1  s.t.  -2 x0 - 4 = 0,  x0 free, x1 in [-2, 1]: the row fixes x0
  // at -2, whose partial 2 x0 - 1 = -5 the row's dual takes: -5 + 2 y = 0, y = 2.5.
  t.push_back({"a free column of the objective fixed by a singleton row", KX_MIN,
               {-1e30, -2}, {1e30, 1},
               [](Numbers &) { return op(op(sq(var(0)), var(0), EP_MINUS), var(1), EP_PLUS); },
               {[](Numbers &n) {
                 return op(op(num(n, -2), var(0), EP_MULTIPLY), num(n, 4), EP_MINUS);
               }},
               "E",
               [](const double *x) { return std::vector<double>{2 * x[0] - 1, 1}; },
               {[](const double *) { return std::vector<double>{-2, 0}; }}, {-2, -2}, {2.5},
               {0}});
  // max -(x0 - 1)^2 - x0 x1  s.t.  x0 x1 + x1 - 5 <= 0, both columns fixed: presolve
  // removes everything; the row holds with slack 2 and dual 0.
  t.push_back({"every column fixed, maximisation", KX_MAX, {0.5, 2}, {0.5, 2},
               [](Numbers &n) {
                 Ex e = op(sq(op(var(0), num(n, 1), EP_MINUS)), op(var(0), var(1), EP_MULTIPLY),
                           EP_PLUS);
                 e.code.push_back(EP_NEGATE);
                 return e;
               },
               {[](Numbers &n) {
                 return op(op(op(var(0), var(1), EP_MULTIPLY), var(1), EP_PLUS), num(n, 5),
                           EP_MINUS);
               }},
               "L",
               [](const double *x) {
                 return std::vector<double>{-2 * (x[0] - 1) - x[1], -x[0]};
               },
               {[](const double *x) { return std::vector<double>{x[1], x[0] + 1}; }},
               {0.5, 2}, {0}, {2}});
  // min (x0 - 1)^2 + (x1 - 2)^2 + x2  s.t.  x0^2 + x1 - 3 <= 0 with x0 = x2 = 0.5: x1 = 2
  // and the row stays slack by 0.75; it keeps its nonlinear part in the reduced model.
  t.push_back({"a slack nonlinear row", KX_MIN, {0.5, -5, 0.5}, {0.5, 5, 0.5}, quadObj,
               {[](Numbers &n) {
                 return op(op(sq(var(0)), var(1), EP_PLUS), num(n, 3), EP_MINUS);
               }},
               "L",
               [](const double *x) {
                 return std::vector<double>{2 * (x[0] - 1), 2 * (x[1] - 2), 1};
               },
               {rowGrad}, {0.5, 2, 0.5}, {0}, {0.75}});
  // min -1.5 x0 + 2 x1 + 2 x2 + 4 x0^2  s.t.  -0.5 x0 - x1 + 4.55 = 0: x1 is a linear
  // column singleton of the equality, so x1 = 4.55 - 0.5 x0 and the objective along the
  // row is -2.5 x0 + 4 x0^2 + const, least at x0 = 0.3125; 2 + y = 0 gives y = -2.
  t.push_back({"a linear column of a nonlinear objective that follows from a row", KX_MIN,
               {-0.5, 0, -2.5}, {3.5, 5, 1.5},
               [](Numbers &n) {
                 Ex e = op(op(num(n, -1.5), var(0), EP_MULTIPLY),
                           op(num(n, 2), var(1), EP_MULTIPLY), EP_PLUS);
                 e = op(e, op(num(n, 2), var(2), EP_MULTIPLY), EP_PLUS);
                 return op(e, op(num(n, 4), sq(var(0)), EP_MULTIPLY), EP_PLUS);
               },
               {[](Numbers &n) {
                 return op(op(op(num(n, -0.5), var(0), EP_MULTIPLY), var(1), EP_MINUS),
                           num(n, 4.55), EP_PLUS);
               }},
               "E",
               [](const double *x) { return std::vector<double>{-1.5 + 8 * x[0], 2, 2}; },
               {[](const double *) { return std::vector<double>{-0.5, -1, 0}; }},
               {0.3125, 4.39375, -2.5}, {-2}, {0}});
  return t;
}

int load(KXmodel m, const Case &c) {
  Numbers nums;
  Ex obj = c.obj(nums);
  std::vector<int> code = obj.code, rb, rl;
  for (const auto &r : c.rows) {
    Ex e = r(nums);
    rb.push_back(static_cast<int>(code.size()));
    rl.push_back(static_cast<int>(e.code.size()));
    code.insert(code.end(), e.code.begin(), e.code.end());
  }
  const int nv = static_cast<int>(c.lo.size()), nr = static_cast<int>(c.rows.size());
  int ob[1] = {0}, ol[1] = {static_cast<int>(obj.code.size())}, sn[1] = {c.sense};
  std::string vt(static_cast<size_t>(nv), 'C'), rt = c.rowTypes;
  std::vector<double> lo = c.lo, up = c.up;
  return KXloadInstruct(m, nr, 1, nv, static_cast<int>(nums.v.size()), sn, &rt[0], &vt[0],
                        code.data(), static_cast<int>(code.size()), nullptr, nums.v.data(),
                        nullptr, ob, ol, rb.data(), rl.data(), lo.data(), up.data());
}

}  // namespace

TEST(NlpPresolveDuals, ReducedCostsAndSlacksAtTheOptimum) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.what);
    EnvModel em;
    ASSERT_EQ(load(em.model, c), 0);
    int st = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &st), 0);
    EXPECT_TRUE(st == KX_STATUS_OPTIMAL || st == KX_STATUS_BASIC_OPTIMAL ||
                st == KX_STATUS_LOCAL_OPTIMAL)
        << st;
    const size_t n = c.lo.size(), m = c.rows.size();
    std::vector<double> x(n, 9), d(n, 9), y(m, 9), s(m, 9);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    ASSERT_EQ(KXgetReducedCosts(em.model, d.data()), 0);
    ASSERT_EQ(KXgetDualSolution(em.model, y.data()), 0);
    ASSERT_EQ(KXgetSlacks(em.model, s.data()), 0);
    for (size_t j = 0; j < n; ++j) EXPECT_NEAR(x[j], c.x[j], 1e-6) << "column " << j;
    for (size_t i = 0; i < m; ++i) {
      EXPECT_NEAR(y[i], c.y[i], 1e-5) << "row " << i;
      EXPECT_NEAR(s[i], c.s[i], 1e-6) << "row " << i;
    }
    // Stationarity at the known optimum with the known duals.
    std::vector<double> want = c.objGrad(c.x.data());
    for (size_t i = 0; i < m; ++i) {
      const std::vector<double> g = c.rowGrad[i](c.x.data());
      for (size_t j = 0; j < n; ++j) want[j] -= c.y[i] * g[j];
    }
    for (size_t j = 0; j < n; ++j) EXPECT_NEAR(d[j], want[j], 1e-5) << "column " << j;
  }
}
