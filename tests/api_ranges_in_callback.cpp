// Range calls made from a progress callback of the model being solved.  While the
// callback runs, the solver still works on the model: a range call that would solve
// the model (the rebuild of a basis factor after a barrier solve), factor its kept
// basis anew or linearise it in place answers 2015 and does nothing, so the solve
// ends as it would without the calls.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "kavor.h"

namespace {

constexpr double kInf = 1e30;

struct Calls {
  bool nonlinear = false;
  std::set<int> results;
};

int call_ranges(KXmodel m, int, void *data) {
  Calls *calls = static_cast<Calls *>(data);
  std::vector<double> a(3, -1), b(3, -1), c(3), d(3), e(3), f(3);
  if (calls->nonlinear) {
    int status = 0;
    calls->results.insert(
        KXgetNLPRanges(m, &status, a.data(), b.data(), c.data(), d.data(), e.data(), f.data()));
  } else {
    calls->results.insert(KXgetConstraintRanges(m, a.data(), b.data()));
    calls->results.insert(KXgetObjectiveRanges(m, a.data(), b.data()));
    calls->results.insert(KXgetBoundRanges(m, a.data(), b.data()));
  }
  return 0;
}

struct Session {
  KXenv env = nullptr;
  Session() {
    int rc = 0;
    env = KXcreateEnv(&rc);
  }
  ~Session() {
    if (env) KXdeleteEnv(&env);
  }
};

// min -x0 - x1 - x2 over three rows; with a quadratic term x0^2 for the nonlinear case.
KXmodel make_model(KXenv env, bool quadratic) {
  int rc = 0;
  KXmodel m = KXcreateModel(env, &rc);
  if (!m) return nullptr;
  const double c[] = {-1, -1, -1}, b[] = {4, 6, 5}, l[] = {0, 0, 0}, u[] = {10, kInf, 7};
  const double a[] = {1, 3, 1, 2, 1, 1, 1, 1, 3};
  const int beg[] = {0, 3, 6, 9}, rows[] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
  (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0);
  (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0);
  if (KXloadLPData(m, 3, 3, KX_MIN, 0, c, b, "LLL", 9, beg, nullptr, a, rows, l, u) != 0)
    return m;
  if (quadratic) {
    const int qr[] = {-1}, q1[] = {0}, q2[] = {0};
    const double qv[] = {2};
    (void)KXloadQCData(m, 1, qr, q1, q2, qv);
  }
  return m;
}

struct Outcome {
  int rc = -1, status = -1, iusol = -1;
  std::vector<double> x;
};

Outcome solve(KXenv env, bool quadratic, Calls *calls) {
  Outcome o;
  KXmodel m = make_model(env, quadratic);
  if (!m) return o;
  if (calls) (void)KXsetCallback(m, call_ranges, calls);
  o.rc = KXoptimize(m, quadratic ? KX_METHOD_NLP : KX_METHOD_BARRIER, &o.status);
  o.x.assign(3, 0.0);
  (void)KXgetPrimalSolution(m, o.x.data());
  (void)KXgetModelIntParameter(m, KX_IPARAM_SOLVER_IUSOL, &o.iusol);
  if (!quadratic && calls) {
    // Once the solve is over, the ranges are served again.
    (void)KXsetCallback(m, nullptr, nullptr);
    std::vector<double> dec(3), inc(3);
    EXPECT_EQ(KXgetConstraintRanges(m, dec.data(), inc.data()), 0);
  }
  KXdeleteModel(&m);
  return o;
}

class RangesInCallback : public ::testing::TestWithParam<bool> {};

TEST_P(RangesInCallback, AreRefusedWithoutDisturbingTheSolve) {
  const bool quadratic = GetParam();
  Session ses;
  ASSERT_NE(ses.env, nullptr);
  const Outcome alone = solve(ses.env, quadratic, nullptr);
  ASSERT_EQ(alone.rc, 0);
  Calls calls;
  calls.nonlinear = quadratic;
  const Outcome watched = solve(ses.env, quadratic, &calls);
  EXPECT_EQ(watched.rc, alone.rc);
  EXPECT_EQ(watched.status, alone.status);
  EXPECT_EQ(watched.iusol, alone.iusol);
  ASSERT_EQ(watched.x.size(), alone.x.size());
  for (size_t j = 0; j < alone.x.size(); ++j) EXPECT_NEAR(watched.x[j], alone.x[j], 1e-9);
  // Refused (2015) at least once; otherwise only "no solution yet" (2009).
  EXPECT_EQ(calls.results.count(KXERR_INTERNAL_ERROR), 1u);
  for (int rc : calls.results)
    EXPECT_TRUE(rc == KXERR_INTERNAL_ERROR || rc == KXERR_INFORMATION_NOT_AVAILABLE) << rc;
}

INSTANTIATE_TEST_SUITE_P(Models, RangesInCallback, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                           return std::string(i.param ? "quadratic_nlp" : "linear_barrier");
                         });

}  // namespace
