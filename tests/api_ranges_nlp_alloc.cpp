// KXgetNLPRanges when memory runs out while it sets the model's records aside and saves
// its data: the call reports 2001 and the model holds its own solution, data and start
// point again.
// The model is the quadratic one of the range tests: min -x0 - 2x1 - x2 + x0^2 with
// r0: x0 + x1 + x2 <= 4, r1: x0 + 3x1 <= 6, r2: x1 + 2x2 >= 1, 0 <= x <= 3.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_alloc_failure.h"
#include "kavor.h"

namespace {

struct State {
  int primalRc = -1, modelStatus = -1, primalStatus = -1, startRc = -1;
  std::vector<double> x, l, u, b, start;
  std::vector<int> cs, rs;
  std::string types;
  bool operator==(const State &o) const {
    return primalRc == o.primalRc && modelStatus == o.modelStatus &&
           primalStatus == o.primalStatus && startRc == o.startRc && x == o.x && l == o.l &&
           u == o.u && b == o.b && start == o.start && cs == o.cs && rs == o.rs &&
           types == o.types;
  }
};

State state_of(KXmodel m) {
  State s;
  s.x.assign(3, 0.0);
  s.l.assign(3, 0.0);
  s.u.assign(3, 0.0);
  s.b.assign(3, 0.0);
  s.start.assign(3, 0.0);
  s.cs.assign(3, 0);
  s.rs.assign(3, 0);
  s.types.assign(4, '\0');
  s.primalRc = KXgetPrimalSolution(m, s.x.data());
  (void)KXgetBasis(m, s.cs.data(), s.rs.data());
  (void)KXgetInfo(m, KX_IINFO_MODEL_STATUS, &s.modelStatus);
  (void)KXgetInfo(m, KX_IINFO_PRIMAL_STATUS, &s.primalStatus);
  s.startRc = KXgetVarStartPoint(m, s.start.data());
  (void)KXgetLPData(m, nullptr, nullptr, nullptr, s.b.data(), &s.types[0], nullptr, nullptr,
                    nullptr, nullptr, s.l.data(), s.u.data());
  return s;
}

struct Session {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  Session() {
    int rc = 0;
    env = KXcreateEnv(&rc);
    if (env) model = KXcreateModel(env, &rc);
  }
  ~Session() {
    if (model) KXdeleteModel(&model);
    if (env) KXdeleteEnv(&env);
  }
};

class RangesNlpAlloc : public ::testing::TestWithParam<bool> {};

TEST_P(RangesNlpAlloc, AFailedAllocationPutsTheModelBack) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const bool withStart = GetParam();
  Session ses;
  KXmodel m = ses.model;
  ASSERT_NE(m, nullptr);
  const double c[] = {-1, -2, -1}, b[] = {4, 6, 1}, l[] = {0, 0, 0}, u[] = {3, 3, 3};
  const int beg[] = {0, 2, 5, 7}, rows[] = {0, 1, 0, 1, 2, 0, 2};
  const double val[] = {1, 1, 1, 3, 1, 1, 2};
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0), 0);
  ASSERT_EQ(KXloadLPData(m, 3, 3, KX_MIN, 0, c, b, "LLG", 7, beg, nullptr, val, rows, l, u), 0);
  const int qr[] = {-1}, q1[] = {0}, q2[] = {0};
  const double qv[] = {2};
  ASSERT_EQ(KXloadQCData(m, 1, qr, q1, q2, qv), 0);
  ASSERT_EQ(KXoptimize(m, KX_METHOD_NLP, nullptr), 0);
  if (withStart) {
    const double start[] = {0.5, 1.5, 2.5};
    ASSERT_EQ(KXloadVarStartPoint(m, start), 0);
  }
  const State before = state_of(m);
  ASSERT_EQ(before.primalRc, 0);

  // The k-th allocation of the call fails, k = 1, 2, ...: the first ones are the
  // call's own copies and saves.  The loop ends at the first call that still succeeds
  // (a failure the linearised solve absorbs): what lies beyond belongs to that solve.
  bool completed = false;
  long failures = 0;
  for (long k = 1; k <= 200 && !completed; ++k) {
    std::vector<double> a(3), bb(3), cc(3), d(3), e(3), f(3);
    int status = -1, rc;
    {
      kxtest::AllocFailure fail(k);
      rc = KXgetNLPRanges(m, &status, a.data(), bb.data(), cc.data(), d.data(), e.data(), f.data());
      if (!kxtest::AllocFailure::fired()) {
        ASSERT_EQ(rc, 0);
      }
    }
    if (rc == 0) {
      completed = true;
    } else {
      ++failures;
      EXPECT_EQ(rc, KXERR_NOT_ENOUGH_MEMORY) << "allocation " << k;
    }
    ASSERT_TRUE(state_of(m) == before) << "allocation " << k << " failed, result " << rc;
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(StartPoint, RangesNlpAlloc, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                           return std::string(i.param ? "with_start_point" : "without_start_point");
                         });

}  // namespace
