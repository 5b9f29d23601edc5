// A host gradient routine that starts failing part way through the local nonlinear
// solve: whatever the solve then reports, a point reported as a local optimum carries
// the multipliers of that optimum (HS071: y = (0.55229366, -0.16146857), the Lagrangian
// gradient d = grad f - J'y vanishing on the columns strictly inside their bounds),
// not those of a later pass that failed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_nlp_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

struct Failing {
  nlptest::HostNlp h = nlptest::hs071();
  int calls = 0;
  int failFrom = -1;  // the gradient fails from this call on (-1: never)
};

int failing_gradient(KXmodel, void *data, int row, double *x, double *, double *, int, int count,
                     int *cols, double *out) {
  Failing &f = *static_cast<Failing *>(data);
  ++f.calls;
  if (f.failFrom >= 0 && f.calls >= f.failFrom) return 1;
  std::vector<double> g(4, 0.0);
  f.h.grad(row, x, g.data());
  for (int k = 0; k < count; ++k) out[k] = g[cols[k]];
  return 0;
}

struct Outcome {
  int rc = -1, status = -1, gradientCalls = 0;
  std::vector<double> x, y, d;
};

Outcome solve(int failFrom) {
  EnvModel e;
  Failing f;
  f.failFrom = failFrom;
  nlptest::load(e.model, f.h, false, false);
  EXPECT_EQ(KXsetGradcalc(e.model, failing_gradient, &f, -1, nullptr), 0);
  const std::vector<double> start = {1, 5, 5, 1};
  EXPECT_EQ(KXloadVarStartPoint(e.model, start.data()), 0);
  Outcome o;
  o.rc = KXoptimize(e.model, KX_METHOD_NLP, &o.status);
  o.x.assign(4, 0.0);
  o.y.assign(2, 0.0);
  o.d.assign(4, 0.0);
  EXPECT_EQ(KXgetPrimalSolution(e.model, o.x.data()), 0);
  EXPECT_EQ(KXgetDualSolution(e.model, o.y.data()), 0);
  EXPECT_EQ(KXgetReducedCosts(e.model, o.d.data()), 0);
  o.gradientCalls = f.calls;
  return o;
}

}  // namespace

TEST(NlpFailingGradient, ALocalOptimumKeepsItsMultipliers) {
  const Outcome clean = solve(-1);
  ASSERT_EQ(clean.rc, 0);
  ASSERT_EQ(clean.status, KX_STATUS_LOCAL_OPTIMAL);
  ASSERT_GT(clean.gradientCalls, 4);
  nlptest::HostNlp h = nlptest::hs071();
  int optimalRuns = 0;
  for (int from = 1; from <= clean.gradientCalls + 2; ++from) {
    SCOPED_TRACE("gradient fails from call " + std::to_string(from));
    const Outcome o = solve(from);
    if (o.rc != 0 || o.status != KX_STATUS_LOCAL_OPTIMAL) continue;
    ++optimalRuns;
    EXPECT_NEAR(o.x[0], 1.0, 1e-5);
    EXPECT_NEAR(o.x[1], 4.7429996, 1e-5);
    EXPECT_NEAR(o.x[2], 3.8211499, 1e-5);
    EXPECT_NEAR(o.x[3], 1.3794082, 1e-5);
    EXPECT_NEAR(o.y[0], 0.55229366, 1e-5);
    EXPECT_NEAR(o.y[1], -0.16146857, 1e-5);
    std::vector<double> gf(4), g0(4), g1(4);
    h.grad(-1, o.x.data(), gf.data());
    h.grad(0, o.x.data(), g0.data());
    h.grad(1, o.x.data(), g1.data());
    for (int j = 0; j < 4; ++j) {
      const double dj = gf[j] - o.y[0] * g0[j] - o.y[1] * g1[j];
      EXPECT_NEAR(o.d[j], dj, 1e-5) << j;
      if (j > 0) {
        EXPECT_NEAR(dj, 0.0, 1e-5) << j;  // columns 1-3 lie inside their bounds
      }
    }
  }
  // The solve still ends at the optimum when the failures start late.
  EXPECT_GT(optimalRuns, 0);
}
