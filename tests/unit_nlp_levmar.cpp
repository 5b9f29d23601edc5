// The Levenberg-Marquardt minimiser on its own: Rosenbrock's residuals from the
// classical start, improper input, a zero residual at the start, the iteration limit
// and a callback that stops the run.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "nlp/local/lsq/lsq.h"

namespace {

// Each test goes through run, which clears the global counters, sizes the work arrays, calls
// lsq_lm_solve once and returns its status, iteration count, final point and residuals, with the
// number of residual and hook calls. The callbacks count in file-level globals, so two runs must
// not overlap.
struct LmRun {
  int info = -99, iter = -1, evals = 0, hooks = 0;
  std::vector<double> x, f;
};

int g_evals = 0, g_hooks = 0, g_stopAt = -1;

void rosenbrock(LsqRecord *, const double *x, double *f, int *flag) {
  ++g_evals;
  f[0] = 10.0 * (x[1] - x[0] * x[0]);
  f[1] = 1.0 - x[0];
  // The counter is raised first, so this fires on exactly call number g_stopAt; at -1 it never
  // matches.
  if (g_evals == g_stopAt) *flag = -2023;
}

void zero(LsqRecord *, const double *, double *f, int *) {
  ++g_evals;
  f[0] = f[1] = 0.0;
}

void count_hook(LsqRecord *, const double *, const double *, int, int) { ++g_hooks; }

LmRun run(LsqResidualFn fn, int n, int m, std::vector<double> x0, int limit, double tol) {
  g_evals = g_hooks = 0;
  LsqRecord rec{};
  rec.n = n;
  rec.m = m;
  LmRun r;
  r.x = x0;
  // Improper sizes still need arrays that exist, so the lengths are at least 1, while the solver
  // sees the real n and m through rec.
  const int nn = n > 0 ? n : 1, mm = m > 0 ? m : 1;
  r.f.assign(mm, 0.0);
  std::vector<double> diag(nn), qtf(nn), fjac(nn * mm), w1(nn), w2(nn), w3(nn), w4(mm);
  std::vector<int> ipvt(nn);
  r.x.resize(nn);
  lsq_lm_solve(&rec, r.x.data(), r.f.data(), tol, limit, 100.0, diag.data(), fjac.data(),
               ipvt.data(), qtf.data(), w1.data(), w2.data(), w3.data(), w4.data(), fn,
               count_hook, &r.info, &r.iter);
  r.evals = g_evals;
  r.hooks = g_hooks;
  return r;
}

const double kTol = 30.0 * DBL_EPSILON;

}  // namespace

TEST(NlpLevmar, RosenbrockReachesItsMinimum) {
  const LmRun r = run(rosenbrock, 2, 2, {-1.2, 1.0}, -1, kTol);
  EXPECT_GE(r.info, 1);
  EXPECT_LE(r.info, 8);
  EXPECT_NE(r.info, 5);
  EXPECT_NEAR(r.x[0], 1.0, 1e-9);
  EXPECT_NEAR(r.x[1], 1.0, 1e-9);
  EXPECT_LT(std::hypot(r.f[0], r.f[1]), 1e-10);
  EXPECT_GT(r.iter, 0);
}

TEST(NlpLevmar, ImproperInputEvaluatesNothing) {
  // No columns, and more columns than rows (3 > 2), are both refused before the first evaluation.
  for (const auto &[n, m] : std::vector<std::pair<int, int>>{{0, 2}, {3, 2}}) {
    const LmRun r = run(rosenbrock, n, m, {0.0, 0.0, 0.0}, -1, kTol);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.evals, 0);
    EXPECT_EQ(r.hooks, 0);
  }
  EXPECT_EQ(run(rosenbrock, 2, 2, {0.0, 0.0}, -1, -1.0).info, 0);
}

TEST(NlpLevmar, ZeroResidualStopsAfterTheFirstJacobian) {
  const LmRun r = run(zero, 2, 2, {3.0, 4.0}, -1, kTol);
  EXPECT_EQ(r.info, 4);
  EXPECT_EQ(r.evals, 3);  // the start and one per Jacobian column
  EXPECT_EQ(r.iter, 0);
}

TEST(NlpLevmar, IterationLimitAndCallbackStop) {
  const LmRun lim = run(rosenbrock, 2, 2, {-1.2, 1.0}, 0, kTol);
  EXPECT_EQ(lim.info, 5);
  EXPECT_EQ(lim.evals, 4);  // start, two difference columns, one trial
  EXPECT_LE(lim.iter, 1);

  // Calls 1 to 3 are the start and two difference columns and call 4 is the first trial, so the
  // stop comes after a completed trial.
  g_stopAt = 5;
  const LmRun stop = run(rosenbrock, 2, 2, {-1.2, 1.0}, -1, kTol);
  // run does not reset this one, so a later test would inherit the stop.
  g_stopAt = -1;
  EXPECT_EQ(stop.info, -2023);
  EXPECT_EQ(stop.evals, 5);
}
