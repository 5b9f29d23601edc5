// Point evaluation: residuals with linear, quadratic and host-evaluated rows, the
// largest violation by row type, the objective and the dual objective.
#include <gtest/gtest.h>

#include <vector>

#include "kavor.h"
#include "model/model.h"
#include "nlp/nlp_eval.h"

namespace {

struct Env {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  Env() {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
  }
  ~Env() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
};

// Two columns, rows  r0: x0 + x1 <= 4 (L),  r1: x0 - x1 = 1 (E),  r2: x1 >= 2 (G).
void load_rows(KXmodel m, double objConst = 0.0) {
  const double c[] = {1, -2}, b[] = {4, 1, 2}, l[] = {-10, -10}, u[] = {10, 10};
  const double a[] = {1, 1, 1, -1, 1};
  const int beg[] = {0, 2, 5}, idx[] = {0, 1, 0, 1, 2};
  ASSERT_EQ(KXloadLPData(m, 3, 2, KX_MIN, objConst, c, b, "LEG", 5, beg, nullptr, a, idx, l, u), 0);
}

struct Host {
  int calls = 0;
  bool fail = false;
};

// Row 0 is nonlinear for the host: x0^2 + x1 (its whole value).  The objective: x0 x1.
int host(KXmodel, void *data, int row, double *x, int, double, double *value, void *) {
  Host &h = *static_cast<Host *>(data);
  ++h.calls;
  *value = row < 0 ? x[0] * x[1] : x[0] * x[0] + x[1];
  return h.fail ? 1 : 0;
}

}  // namespace

TEST(NlpPointEval, LinearResidualsAndViolations) {
  Env e;
  load_rows(e.m);
  const double x[2] = {3, 3};
  std::vector<double> r(3);
  int errors = -1;
  ASSERT_EQ(nlp_constraint_values(e.m, x, r.data(), &errors, 0, 0), 0);
  EXPECT_EQ(errors, 0);
  EXPECT_DOUBLE_EQ(r[0], -2.0);  // 4 - 6: the L row is violated by 2
  EXPECT_DOUBLE_EQ(r[1], 1.0);   // 1 - 0: the E row by 1
  EXPECT_DOUBLE_EQ(r[2], -1.0);  // 2 - 3: the G row is met
  int violated = 0;
  EXPECT_DOUBLE_EQ(nlp_max_row_violation(e.m, r.data(), &violated), 2.0);
  EXPECT_EQ(violated, 2);
  // A residual within the tolerance adds to the largest violation but is not counted.
  const double small[3] = {0.0, 1e-7, 0.0};
  EXPECT_DOUBLE_EQ(nlp_max_row_violation(e.m, small, &violated), 1e-7);
  EXPECT_EQ(violated, 0);
  EXPECT_EQ(nlp_constraint_values(e.m, nullptr, r.data(), &errors, 0, 0), KXERR_ILLEGAL_NULL_POINTER);
}

TEST(NlpPointEval, QuadraticBlocks) {
  Env e;
  load_rows(e.m, 0.5);
  // Objective x0^2 + 2 x0 x1 (Q = [[2, 2], [2, 0]]); row r1 gets x1^2 (1/2 * 2 x1^2).
  const int qr[] = {-1, -1, 1}, q1[] = {0, 0, 1}, q2[] = {0, 1, 1};
  const double qv[] = {2, 2, 2};
  ASSERT_EQ(KXloadQCData(e.m, 3, qr, q1, q2, qv), 0);
  const double x[2] = {1, 1};
  int errors = -1;
  // 0.5 + x0 - 2 x1 + 3.
  EXPECT_DOUBLE_EQ(nlp_objective_value(e.m, x, &errors), 0.5 + 1 - 2 + 3);
  EXPECT_EQ(errors, 0);
  std::vector<double> r(3);
  ASSERT_EQ(nlp_constraint_values(e.m, x, r.data(), &errors, 0, 0), 0);
  EXPECT_DOUBLE_EQ(r[1], 1.0 - (1 - 1) - 1.0);
  // Dual objective: constant + b'y + bound terms + quadratic parts (x'Qx = 6 for the
  // objective, 2 for row r1).
  const double y[3] = {0.0, 2.0, 0.0}, d[2] = {1.5, -0.5};
  // d0 > 0 takes l0 = -10, d1 < 0 takes u1 = 10.
  const double expected = 0.5 + 1 * 2.0 + 1.5 * -10 + -0.5 * 10 + (-0.5) * 6 + 0.5 * 2.0 * 2;
  EXPECT_DOUBLE_EQ(nlp_dual_objective_value(e.m, x, y, d, &errors), expected);
}

TEST(NlpPointEval, HostEvaluatedRowsAndObjective) {
  Env e;
  load_rows(e.m, 2.0);
  // Row 0 nonlinear in both columns, the objective in both.
  const int nb[] = {0, 1, 2}, nl[] = {1, 1}, nr[] = {0, 0}, obj[] = {0, 1};
  ASSERT_EQ(KXloadNLPData(e.m, nb, nl, nullptr, nr, 2, obj, nullptr), 0);
  Host h;
  ASSERT_EQ(KXsetFuncalc(e.m, host, &h), 0);
  const double x[2] = {3, 2};
  std::vector<double> r(3);
  int errors = -1;
  ASSERT_EQ(nlp_constraint_values(e.m, x, r.data(), &errors, 0, 0), 0);
  EXPECT_EQ(errors, 0);
  EXPECT_DOUBLE_EQ(r[0], 4.0 - 11.0);  // the host's whole value replaces the linear part
  EXPECT_DOUBLE_EQ(r[1], 1.0 - 1.0);
  EXPECT_EQ(h.calls, 1);
  // The nonlinear part left out.
  ASSERT_EQ(nlp_constraint_values(e.m, x, r.data(), &errors, 0, 1), 0);
  EXPECT_DOUBLE_EQ(r[0], 4.0 - 5.0);
  EXPECT_EQ(h.calls, 1);
  // The objective: the host's value plus the constant; no dual objective for it.
  EXPECT_DOUBLE_EQ(nlp_objective_value(e.m, x, &errors), 6.0 + 2.0);
  EXPECT_EQ(errors, 0);
  const double y[3] = {1, 1, 1}, d[2] = {1, 1};
  EXPECT_EQ(nlp_dual_objective_value(e.m, x, y, d, &errors), 0.0);
  // Failures are counted; the residual holds b minus what the host left.
  h.fail = true;
  ASSERT_EQ(nlp_constraint_values(e.m, x, r.data(), &errors, 1, 0), 0);
  EXPECT_EQ(errors, 1);
  EXPECT_DOUBLE_EQ(r[0], 4.0 - 11.0);
  // Marking leaves the per-row nonlinear counts as they are.
  int count = 0;
  ASSERT_EQ(KXgetNLPConstraintDatai(e.m, 0, &count, nullptr, nullptr), 0);
  EXPECT_EQ(count, 2);
  EXPECT_DOUBLE_EQ(nlp_objective_value(e.m, x, &errors), 8.0);
  EXPECT_EQ(errors, 1);
}
