// KXgetNLPRanges when memory runs out: whichever allocation of the call fails (its own
// saves, or one inside the solve of the linearised model), the call reports 2001 or
// absorbs the failure with the right ranges, and the model holds its own solution,
// data and start point again.
// The model is the quadratic one of the range tests: min -x0 - 2x1 - x2 + x0^2 with
// r0: x0 + x1 + x2 <= 4, r1: x0 + 3x1 <= 6, r2: x1 + 2x2 >= 1, 0 <= x <= 3.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_alloc_failure.h"
#include "api_support.h"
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

class RangesNlpAlloc : public ::testing::TestWithParam<bool> {};

TEST_P(RangesNlpAlloc, AFailedAllocationPutsTheModelBack) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const bool withStart = GetParam();
  EnvModel ses;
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

  // The ranges when nothing fails.
  std::vector<double> want(18, -1.0);
  ASSERT_EQ(KXgetNLPRanges(m, nullptr, &want[0], &want[3], &want[6], &want[9], &want[12],
                           &want[15]),
            0);
  ASSERT_TRUE(state_of(m) == before);

  // The k-th allocation of the call fails, k = 1, 2, ... until the call needs fewer.
  // A failure that the call cannot absorb gives 2001; one it absorbs (a fallback path)
  // still gives the right ranges.  The model is put back in every case.
  bool completed = false;
  long failures = 0;
  for (long k = 1; k <= 5000 && !completed; ++k) {
    std::vector<double> got(18, -1.0);
    int rc;
    bool fired;
    {
      kxtest::AllocFailure fail(k);
      rc = KXgetNLPRanges(m, nullptr, &got[0], &got[3], &got[6], &got[9], &got[12], &got[15]);
      fired = kxtest::AllocFailure::fired();
    }
    completed = !fired;
    if (rc == 0) {
      for (int q = 0; q < 18; ++q) EXPECT_NEAR(got[q], want[q], 1e-9) << "allocation " << k;
    } else {
      ++failures;
      EXPECT_TRUE(fired);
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
