// Results of KXoptimizeQP, and of KXsolveGOP with its quadratic shortcut, on small
// models that the classification turns into cone programs: rows whose quadratic part
// is a difference of squares (x0^2 - x1^2 <= 0 with x1 >= 0) or a lone square bounded
// from below (x^2 >= r), next to convex rows and objectives.  Each case has its optimum
// and multipliers worked out by hand from the KKT conditions of the model as loaded
// (reduced costs d = g - J'y); a row that the point holds slack has a zero multiplier.
// A head of a lone square whose column may be negative (x^2 >= r over [-1, 1]) makes
// the feasible set a union of two cone programs, and the optimum may lie on the
// negative side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_qcqp_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

using kxqcqp::Term;

struct ConeCase {
  const char *name;
  int sense;
  std::vector<Term> terms;
  std::string types;
  std::vector<double> rhs, lower, upper;
  double obj;
  std::vector<double> x, y, dj;
};

const ConeCase kCases[] = {
    // max -x0 + 2 x1 - x0^2/2 with 1.5 x1^2 >= 0 (always slack away from x1 = 0).
    {"slack square, head positive", KX_MAX, {{-1, 0, -1, -1}, {-1, 1, -1, 2}, {-1, 0, 0, -0.5}, {0, 1, 1, 1.5}},
     "G", {0}, {2, -1}, {5, 1}, -2.0, {2, 1}, {0}, {-3, 2}},
    // The same with -2 x1: the optimum has the head at -1.
    {"slack square, head negative", KX_MAX, {{-1, 0, -1, -1}, {-1, 1, -1, -2}, {-1, 0, 0, -0.5}, {0, 1, 1, 1.5}},
     "G", {0}, {2, -1}, {5, 1}, -2.0, {2, -1}, {0}, {-3, -2}},
    // 1.5 x1^2 >= 1 with x1/2: |x1| >= 0.816, slack at x1 = 1.
    {"slack square with rhs", KX_MAX, {{-1, 0, -1, -1}, {-1, 1, -1, 0.5}, {-1, 0, 0, -0.5}, {0, 1, 1, 1.5}}, "G",
     {1}, {2, -1}, {5, 1}, -3.5, {2, 1}, {0}, {-3, 0.5}},
    // min x0^2 + 0.4 x0 with x0^2 >= 0.25: the nearer side of the gap is x0 = -0.5.
    {"active square, head negative", KX_MIN, {{-1, 0, 0, 1}, {-1, 0, -1, 0.4}, {0, 0, 0, 1}}, "G", {0.25}, {-1},
     {1}, 0.05, {-0.5}, {0.6}, {0}},
    // min x0 + 2 x1 with x0^2 >= 0.25 and x1^2 >= 1: both heads negative.
    {"two free heads", KX_MIN, {{-1, 0, -1, 1}, {-1, 1, -1, 2}, {0, 0, 0, 1}, {1, 1, 1, 1}}, "GG", {0.25, 1},
     {-1, -2}, {1, 3}, -5.0, {-1, -2}, {0, 0}, {1, 2}},
    // min -3 x0 + 2 x1 with x0^2 - x1^2 <= 0: x1 = x0 = 3 on the cone and x0's bound.
    {"active cone row", KX_MIN, {{-1, 0, -1, -3}, {-1, 1, -1, 2}, {0, 0, 0, 1}, {0, 1, 1, -1}}, "L", {0},
     {-1, 0}, {3, 5}, -3.0, {3, 3}, {-1.0 / 3}, {-1, 0}},
    // min -4 x0 + x1 + x2 with x0^2 - x2^2 <= 0 and x0^2 - 2 x1 <= -1: x2 = x0 and
    // x1 = (x0^2 + 1)/2 leave x0^2/2 - 3 x0 + 1/2, least at x0 = 3; both rows active.
    {"cone row and convex row", KX_MIN,
     {{-1, 0, -1, -4}, {-1, 1, -1, 1}, {-1, 2, -1, 1}, {0, 0, 0, 1}, {0, 2, 2, -1}, {1, 0, 0, 1}, {1, 1, -1, -2}},
     "LL", {0, -1}, {0, 0, 0}, {6, 6, 6}, -4.0, {3, 5, 3}, {-1.0 / 6, -0.5}, {0, 0, 0}},
};

void check(const ConeCase &t, bool global, bool duals) {
  SCOPED_TRACE(std::string(t.name) + (global ? " (global)" : " (qp)"));
  EnvModel em;
  ASSERT_EQ(kxqcqp::load_terms(em.model, t.sense, t.terms, t.types, t.rhs, t.lower, t.upper), 0);
  int status = -1;
  kxtest::solve_qp_or_global_shortcut(em.model, global, &status);
  ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  const size_t n = t.x.size(), m = t.y.size();
  double obj = 0.0;
  std::vector<double> x(n), y(m), dj(n);
  ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
  ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
  EXPECT_NEAR(obj, t.obj, 1e-5);
  for (size_t j = 0; j < n; ++j) EXPECT_NEAR(x[j], t.x[j], 1e-5) << "column " << j;
  if (!duals) return;
  ASSERT_EQ(KXgetDualSolution(em.model, y.data()), 0);
  ASSERT_EQ(KXgetReducedCosts(em.model, dj.data()), 0);
  for (size_t i = 0; i < m; ++i) EXPECT_NEAR(y[i], t.y[i], 1e-5) << "row " << i;
  for (size_t j = 0; j < n; ++j) EXPECT_NEAR(dj[j], t.dj[j], 1e-5) << "column " << j;
}

// The optimum over every sign of the free heads, from KXoptimizeQP as from the global
// solver.
TEST(QpConeResults, OptimumOverBothSignsOfAFreeHead) {
  for (const ConeCase &t : kCases)
    for (const bool global : {false, true}) check(t, global, false);
}

// Row multipliers and reduced costs of the model's rows and columns, not of the cones
// that stand for them.
TEST(QpConeResults, MultipliersAreTheModels) {
  for (const ConeCase &t : kCases)
    for (const bool global : {false, true}) check(t, global, true);
}

// The mixed-integer form of the two-head case: min x0 + 2 x1 with x0^2 >= 0.25 and
// x1^2 >= 1, x1 integer in [-2, 3]; the optimum -5 lies at (-1, -2).
TEST(QpConeResults, IntegerModelOverBothSignsOfAFreeHead) {
  for (const bool global : {false, true}) {
    SCOPED_TRACE(global ? "global" : "qp");
    EnvModel em;
    ASSERT_EQ(kxqcqp::load_terms(em.model, KX_MIN, {{-1, 0, -1, 1}, {-1, 1, -1, 2}, {0, 0, 0, 1}, {1, 1, 1, 1}}, "GG",
                                 {0.25, 1}, {-1, -2}, {1, 3}),
              0);
    ASSERT_EQ(KXloadVarType(em.model, "CI"), 0);
    int status = -1;
    kxtest::solve_qp_or_global_shortcut(em.model, global, &status);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0, x[2] = {0.0, 0.0};
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x), 0);
    EXPECT_NEAR(obj, -5.0, 1e-6);
    EXPECT_NEAR(x[0], -1.0, 1e-6);
    EXPECT_NEAR(x[1], -2.0, 1e-6);
  }
}

}  // namespace
