// Finite-difference gradients of host functions: forward and central steps, the step
// floor, steps turned back at a bound, fixed columns, the columns a function has, the
// changed-column protocol, failed evaluations, and objectives whose large constant
// rounds the difference over the relative step away.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kavor.h"
#include "model/model.h"
#include "nlp/local/nlp_local.h"

namespace {

struct Call {
  int row, changed;
  double base;
};

struct Host {
  std::vector<Call> calls;
  int failFrom = -1;  // evaluations from this one on fail
  double offset = 0.0;  // a constant added to the objective
};

// Objective: offset + x0^2 + x1 (x1 linear to the objective); row 0: x0 x2.
int host(KXmodel, void *data, int row, double *x, int changed, double base, double *value, void *) {
  Host &h = *static_cast<Host *>(data);
  h.calls.push_back({row, changed, base});
  *value = row < 0 ? h.offset + x[0] * x[0] + x[1] : x[0] * x[2];
  return h.failFrom >= 0 && static_cast<int>(h.calls.size()) > h.failFrom ? 1 : 0;
}

struct Fixture {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  Host h;
  std::vector<double> l = {-10, -10, -10}, u = {10, 10, 10};
  Fixture() {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    const double c[] = {0, 1, 0}, b[] = {5};
    const double a[] = {0, 0};
    const int beg[] = {0, 1, 1, 2}, idx[] = {0, 0};
    EXPECT_EQ(KXloadLPData(m, 1, 3, KX_MIN, 0.0, c, b, "L", 2, beg, nullptr, a, idx, l.data(),
                           u.data()),
              0);
    const int nb[] = {0, 1, 1, 2}, nl[] = {1, 0, 1}, nr[] = {0, 0}, obj[] = {0};
    EXPECT_EQ(KXloadNLPData(m, nb, nl, nullptr, nr, 1, obj, nullptr), 0);
    EXPECT_EQ(KXsetFuncalc(m, host, &h), 0);
  }
  ~Fixture() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  void set(int type, double step = 5e-7) {
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_DERIV_DIFFTYPE, type), 0);
    EXPECT_EQ(KXsetModelDouParameter(m, KX_DPARAM_NLP_PSTEP_FINITEDIFF, step), 0);
  }
  // Objective partial of x0 at x0 = v.
  double objective_partial(double v, int newPoint = 1, int *errors = nullptr) {
    std::vector<double> x = {v, 0.0, 2.0}, g(3, -7.0);
    int cols[1] = {0}, e = 0;
    nlp_fd_gradient(m, newPoint, 0, x.data(), l.data(), u.data(), g.data(), 1, cols, 0, &e);
    EXPECT_EQ(x[0], v);  // put back
    if (errors) *errors = e;
    return g[0];
  }
};

}  // namespace

TEST(NlpFdGradient, ForwardAndCentralSteps) {
  Fixture f;
  f.set(0);
  EXPECT_NEAR(f.objective_partial(3.0), 6.0 + 1.5e-6, 1e-8);
  f.set(3);
  EXPECT_NEAR(f.objective_partial(3.0), 6.0, 1e-8);
  // At 0 the step is its floor 0.1 p.
  f.set(0);
  EXPECT_NEAR(f.objective_partial(0.0), 5e-8, 1e-12);
}

TEST(NlpFdGradient, StepsAtBounds) {
  Fixture f;
  f.u[0] = 3.0;
  f.set(0);
  // Forward from just below the upper bound goes backwards: 2x - h.
  const double x = 3.0 - 1e-9, h = 5e-7 * x;
  EXPECT_NEAR(f.objective_partial(x), 2 * x - h, 1e-8);
  // Central at the bound falls back to (F0 - F-) / h.
  f.set(3);
  const double hc = 5e-7 * 3.0 / 5.0;
  EXPECT_NEAR(f.objective_partial(3.0), 6.0 - hc, 1e-8);
  // A fixed column gets 0 and no trial evaluation.
  f.l[0] = f.u[0] = 3.0;
  f.h.calls.clear();
  EXPECT_EQ(f.objective_partial(3.0), 0.0);
  EXPECT_EQ(f.h.calls.size(), 1u);
}

TEST(NlpFdGradient, ColumnsOfTheFunctionAndTheProtocol) {
  Fixture f;
  f.set(0);
  std::vector<double> x = {3.0, 1.0, 2.0}, g(3, -7.0);
  // The objective's listed columns 1 (linear there) and 0: only 0 is differenced.
  int cols[2] = {1, 0}, errors = 0;
  nlp_fd_gradient(f.m, 1, 0, x.data(), f.l.data(), f.u.data(), g.data(), 2, cols, 0, &errors);
  EXPECT_EQ(g[1], -7.0);
  EXPECT_NEAR(g[0], 6.0, 1e-5);
  ASSERT_EQ(f.h.calls.size(), 2u);
  EXPECT_EQ(f.h.calls[0].changed, -1);  // a new point
  EXPECT_EQ(f.h.calls[1].changed, 0);
  EXPECT_EQ(f.h.calls[1].base, 3.0);
  // Row 0 with a 1-based list (function number 1 + base), not at a new point: the base
  // evaluation names column n.
  f.h.calls.clear();
  g.assign(3, -7.0);
  int cols1[3] = {3, 2, 1};
  nlp_fd_gradient(f.m, 0, 1, x.data(), f.l.data(), f.u.data(), g.data(), 3, cols1, 2, &errors);
  EXPECT_EQ(errors, 0);
  EXPECT_NEAR(g[0], x[2], 1e-5);
  EXPECT_NEAR(g[2], x[0], 1e-5);
  EXPECT_EQ(g[1], -7.0);
  ASSERT_EQ(f.h.calls.size(), 3u);
  EXPECT_EQ(f.h.calls[0].row, 0);
  EXPECT_EQ(f.h.calls[0].changed, 3);
}

TEST(NlpFdGradient, FailedEvaluations) {
  Fixture f;
  f.set(0);
  // The trial fails: one error and the entry keeps its value.
  f.h.failFrom = 1;
  int errors = 0;
  EXPECT_EQ(f.objective_partial(3.0, 1, &errors), -7.0);
  EXPECT_EQ(errors, 1);
  // Every evaluation fails: the base and the trial are both counted.
  f.h.calls.clear();
  f.h.failFrom = 0;
  EXPECT_EQ(f.objective_partial(3.0, 1, &errors), -7.0);
  EXPECT_EQ(errors, 2);
}

// The objective offset + x0^2 at x0 = 3 (partial 6).  With a large offset the values
// over the relative step differ by a few units of their rounding only (by none at all
// with 1e12, which gave the partial 0); the partial must still come out near 6.  Without
// such an offset the relative step stands as it is.
TEST(NlpFdGradient, LargeConstantInTheValue) {
  const struct {
    double offset;
    int type;
    double want, tol;
  } cases[] = {
      {1e9, 0, 6.0, 1e-2},  {1e12, 0, 6.0, 5e-2},     {-1e9, 0, 6.0, 1e-2},
      {1e9, 3, 6.0, 1e-4},  {1e12, 3, 6.0, 1e-3},     {-1e12, 3, 6.0, 1e-3},
      {1e3, 0, 6.0 + 1.5e-6, 1e-8}, {1.0, 3, 6.0, 1e-8},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " type " << c.type);
    Fixture f;
    f.h.offset = c.offset;
    f.set(c.type);
    int errors = 0;
    EXPECT_NEAR(f.objective_partial(3.0, 1, &errors), c.want, c.tol);
    EXPECT_EQ(errors, 0);
  }
}
