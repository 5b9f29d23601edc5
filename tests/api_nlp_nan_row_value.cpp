// A host function routine that starts answering NaN (with a success code) part way
// through the local nonlinear solve: a point the solve reports as a local optimum has
// finite slacks that are those of the model there; a row value that is not a number at
// the final point is a failed evaluation (numerical error), not an optimum.
// Model: min x0 + x1  s.t.  x0 x1 >= 4,  0.1 <= x <= 10; optimum 4 at (2, 2).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_nlp_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

struct NanHost {
  nlptest::HostNlp h;
  int calls = 0;
  int nanFrom = -1;  // NaN from this call on (-1: never)
};

nlptest::HostNlp product_row() {
  nlptest::HostNlp h;
  h.c = {1.0, 1.0};
  h.l = {0.1, 0.1};
  h.u = {10.0, 10.0};
  h.b = {4.0};
  h.types = "G";
  h.a = {{0.0, 0.0}};
  h.nl = {{1, 1}};
  h.f = [](int row, const double *x, double *v) {
    *v = row == -1 ? x[0] + x[1] : x[0] * x[1];
    return true;
  };
  h.grad = [](int row, const double *x, double *g) {
    if (row == -1) g[0] = g[1] = 1.0;
    else g[0] = x[1], g[1] = x[0];
  };
  h.hessDir = [](int row, const double *, const double *d, double *hd) {
    hd[0] = row == -1 ? 0.0 : d[1];
    hd[1] = row == -1 ? 0.0 : d[0];
  };
  return h;
}

int nan_function(KXmodel, void *data, int row, double *x, int, double, double *value, void *) {
  NanHost &n = *static_cast<NanHost *>(data);
  ++n.calls;
  if (n.nanFrom >= 0 && n.calls >= n.nanFrom) {
    *value = std::nan("");
    return 0;
  }
  return n.h.f(row, x, value) ? 0 : 1;
}

struct Outcome {
  int rc = -1, status = -1, calls = 0;
  std::vector<double> x, s;
};

Outcome solve(int nanFrom) {
  EnvModel e;
  NanHost n;
  n.h = product_row();
  n.nanFrom = nanFrom;
  nlptest::load(e.model, n.h);
  EXPECT_EQ(KXsetFuncalc(e.model, nan_function, &n), 0);
  const std::vector<double> start = {1.0, 1.0};
  EXPECT_EQ(KXloadVarStartPoint(e.model, start.data()), 0);
  Outcome o;
  o.rc = KXoptimize(e.model, KX_METHOD_NLP, &o.status);
  o.x.assign(2, 0.0);
  o.s.assign(1, 0.0);
  EXPECT_EQ(KXgetPrimalSolution(e.model, o.x.data()), 0);
  EXPECT_EQ(KXgetSlacks(e.model, o.s.data()), 0);
  o.calls = n.calls;
  return o;
}

}  // namespace

TEST(NlpNanRowValue, AReportedOptimumHasTheSlacksOfTheModel) {
  const Outcome clean = solve(-1);
  ASSERT_EQ(clean.rc, 0);
  ASSERT_EQ(clean.status, KX_STATUS_LOCAL_OPTIMAL);
  EXPECT_NEAR(clean.x[0] + clean.x[1], 4.0, 1e-6);
  int optimalRuns = 0;
  for (int from = 1; from <= clean.calls + 2; ++from) {
    SCOPED_TRACE("NaN from call " + std::to_string(from));
    const Outcome o = solve(from);
    EXPECT_EQ(o.rc, 0);
    if (o.status != KX_STATUS_LOCAL_OPTIMAL && o.status != KX_STATUS_OPTIMAL) continue;
    ++optimalRuns;
    EXPECT_NEAR(o.x[0], 2.0, 1e-5);
    EXPECT_NEAR(o.x[1], 2.0, 1e-5);
    ASSERT_TRUE(std::isfinite(o.s[0]));
    EXPECT_NEAR(o.s[0], 4.0 - o.x[0] * o.x[1], 1e-6);
  }
  // NaN answers that start after the last evaluation leave the optimum standing.
  EXPECT_GT(optimalRuns, 0);
}
