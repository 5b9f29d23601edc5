// The local nonlinear solve, presolve off, on convex models whose equality rows do not
// fix the point although they number the free columns or more: rows of fixed columns
// only, rows that repeat one another, more rows than free columns.  The solve must
// minimise the objective over what the rows leave free and end at the known optimum;
// a square regular system ends at its one point with the multipliers of the rows; a
// violated row of fixed columns makes the model infeasible.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_nlp_support.h"
#include "api_support.h"
#include "kavor.h"

using nlptest::HostNlp;
using nlptest::kInf;
using nlptest::Result;

namespace {

// A model with linear rows and a nonlinear objective over every column, the objective
// given by its value and dense gradient.
HostNlp model(std::vector<double> l, std::vector<double> u, std::vector<std::vector<double>> a,
              std::vector<double> b, std::string types, double (*f)(const double *),
              void (*grad)(const double *, double *)) {
  HostNlp h;
  const int n = static_cast<int>(l.size());
  h.c.assign(n, 0.0);
  h.l = std::move(l);
  h.u = std::move(u);
  h.a = std::move(a);
  h.b = std::move(b);
  h.types = std::move(types);
  h.nl.assign(h.b.size(), std::vector<char>(n, 0));
  for (int j = 0; j < n; ++j) h.objNl.push_back(j);
  h.f = [f](int, const double *x, double *v) {
    *v = f(x);
    return std::isfinite(*v);
  };
  h.grad = [grad](int, const double *x, double *g) { grad(x, g); };
  return h;
}

struct Case {
  const char *what;
  HostNlp h;
  std::vector<double> x;  // the optimum
  double obj;
  std::vector<double> y;  // the duals where they are unique, else empty
  bool feasible = true;   // false: no point meets the rows
};

std::vector<Case> cases() {
  std::vector<Case> t;
  // min 2 x0 - 0.5 x1 - ln(x0 + 3), -2 x1 = 0, 2 x1 <= 0.5, x0 in [-2, 2], x1 = 0:
  // the objective rises in x0 (2 - 1/(x0 + 3) > 0), so x0 = -2 and the objective -4.
  t.push_back({"equality row of a fixed column",
               model({-2, 0}, {2, 0}, {{0, -2}, {0, 2}}, {0, 0.5}, "EL",
                     [](const double *x) { return 2 * x[0] - 0.5 * x[1] - std::log(x[0] + 3); },
                     [](const double *x, double *g) {
                       g[0] = 2 - 1 / (x[0] + 3);
                       g[1] = -0.5;
                     }),
               {-2, 0}, -4.0, {}});
  // min -x0 + (x1 - 1)^2, -2 x0 = 5.6, -1.5 x0 = 4.2, x0 in [-3, -2], x1 free: both rows
  // ask x0 = -2.8 and leave x1 to the objective.
  t.push_back({"two equality rows in one column",
               model({-3, -kInf}, {-2, kInf}, {{-2, 0}, {-1.5, 0}}, {5.6, 4.2}, "EE",
                     [](const double *x) { return -x[0] + (x[1] - 1) * (x[1] - 1); },
                     [](const double *x, double *g) {
                       g[0] = -1;
                       g[1] = 2 * (x[1] - 1);
                     }),
               {-2.8, 1}, 2.8, {}});
  // min (x0 - 1)^2 + (x1 - 2)^2 on the line x0 + x1 = 1, given twice (and thrice): the
  // nearest point of the line to (1, 2) is (0, 1).
  auto circle = [](const double *x) { return (x[0] - 1) * (x[0] - 1) + (x[1] - 2) * (x[1] - 2); };
  auto circleGrad = [](const double *x, double *g) {
    g[0] = 2 * (x[0] - 1);
    g[1] = 2 * (x[1] - 2);
  };
  t.push_back({"a row and its double", model({-kInf, -kInf}, {kInf, kInf}, {{1, 1}, {2, 2}},
                                              {1, 2}, "EE", circle, circleGrad),
               {0, 1}, 2.0, {}});
  t.push_back({"three rows of one line",
               model({-kInf, -kInf}, {kInf, kInf}, {{1, 1}, {2, 2}, {-1, -1}}, {1, 2, -1}, "EEE",
                     circle, circleGrad),
               {0, 1}, 2.0, {}});
  // min x0^2 + x1, x0 + x1 = 3, x0 - x1 = 1: the rows fix (2, 1); grad f = (4, 1) =
  // 2.5 (1, 1) + 1.5 (1, -1).
  t.push_back({"square regular system",
               model({-kInf, -kInf}, {kInf, kInf}, {{1, 1}, {1, -1}}, {3, 1}, "EE",
                     [](const double *x) { return x[0] * x[0] + x[1]; },
                     [](const double *x, double *g) {
                       g[0] = 2 * x[0];
                       g[1] = 1;
                     }),
               {2, 1}, 5.0, {2.5, 1.5}});
  // The first model with its row of the fixed column asking -2 x1 = 1: no point meets it.
  Case violated = t[0];
  violated.what = "violated row of a fixed column";
  violated.h.b[0] = 1.0;
  violated.feasible = false;
  t.push_back(violated);
  return t;
}

}  // namespace

TEST(NlpEqualityRows, ConvexModelsEndAtTheirOptimum) {
  for (Case &c : cases()) {
    for (int crash : {1, 0}) {
      SCOPED_TRACE(std::string(c.what) + (crash ? ", crash start" : ", no crash start"));
      EnvModel em;
      nlptest::load(em.model, c.h);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRELEVEL, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_USE_CRASH, crash), 0);
      const Result r = nlptest::solve(em.model);
      ASSERT_EQ(r.rc, 0);
      if (!c.feasible) {
        EXPECT_TRUE(r.status == KX_STATUS_LOCAL_INFEASIBLE || r.status == KX_STATUS_INFEASIBLE)
            << r.status;
        continue;
      }
      EXPECT_TRUE(r.status == KX_STATUS_LOCAL_OPTIMAL || r.status == KX_STATUS_OPTIMAL)
          << r.status;
      EXPECT_NEAR(r.obj, c.obj, 1e-6 * (1 + std::fabs(c.obj)));
      for (size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(r.x[j], c.x[j], 1e-5) << j;
      // Every row met: the residuals b - A x are 0 for the E rows, >= 0 for the L row.
      for (int i = 0; i < c.h.rows(); ++i) {
        if (c.h.types[i] == 'E') EXPECT_NEAR(r.s[i], 0.0, 1e-6) << i;
        else EXPECT_GE(r.s[i], -1e-6) << i;
      }
      for (size_t i = 0; i < c.y.size(); ++i) EXPECT_NEAR(r.y[i], c.y[i], 1e-5) << i;
    }
  }
}
