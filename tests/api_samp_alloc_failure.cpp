// KXsampGenerate when memory runs out: a failed allocation gives 2001 with the sample
// as it was (the points of its last generation, their count and its method), and the
// generator has drawn nothing, so that the next generation gives the points a run
// without the failure gives.  The point count used to be set before the permutation
// of the Latin hypercube was made, leaving a sample of unset points behind the 2001.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

struct Sampled {
  int rc;
  std::vector<double> points;
};

Sampled points_of(KXsamp s) {
  int n = -1;
  double *p = nullptr;
  Sampled r;
  r.rc = KXsampGetPointsPtr(s, &n, &p);
  if (r.rc == 0 && p)
    for (int k = 0; k < n; ++k) r.points.push_back(p[k]);
  return r;
}

struct Case {
  const char *name;
  int method;
};

class SampAllocFailure : public ::testing::TestWithParam<Case> {};

TEST_P(SampAllocFailure, SampleIsAsBeforeOn2001) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  EnvModel ses;
  ASSERT_NE(ses.env, nullptr);
  // Two generations from one seed: 30 points, then 80 points.
  auto run = [&](long failing, Sampled *first, Sampled *second, int *rc) {
    int err = 0;
    KXsamp s = KXsampCreate(ses.env, KX_DIST_NORMAL, &err);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(KXsampSetDistrParam(s, 0, 1.0), 0);
    ASSERT_EQ(KXsampSetDistrParam(s, 1, 2.0), 0);
    KXrg g = KXcreateRG(ses.env, KX_RG_MT19937);
    KXsetRGSeed(g, 7);
    ASSERT_EQ(KXsampSetRG(s, g), 0);
    ASSERT_EQ(KXsampGenerate(s, c.method, 30), 0);
    *first = points_of(s);
    {
      kxtest::AllocFailure fail(failing, true);
      *rc = KXsampGenerate(s, c.method, 80);
    }
    *second = points_of(s);
    if (*rc != 0) {
      // What a second try gives.
      EXPECT_EQ(KXsampGenerate(s, c.method, 80), 0);
      Sampled again = points_of(s);
      second->points.insert(second->points.end(), again.points.begin(), again.points.end());
    }
    KXsampDelete(&s);
    KXdisposeRG(&g);
  };
  Sampled first0, second0;
  int rc0 = -1;
  run(0, &first0, &second0, &rc0);
  ASSERT_EQ(rc0, 0);
  ASSERT_EQ(first0.points.size(), 30u);
  ASSERT_EQ(second0.points.size(), 80u);
  long failures = 0;
  for (long k = 1; k <= 3; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k));
    Sampled first, second;
    int rc = -1;
    run(k, &first, &second, &rc);
    if (rc == 0) {
      EXPECT_EQ(second.points, second0.points);
      continue;
    }
    ++failures;
    EXPECT_EQ(rc, KXERR_NOT_ENOUGH_MEMORY);
    // The 30 points of the first generation, then the 80 of the retry, which are
    // those of a run without the failure.
    ASSERT_EQ(second.points.size(), 110u);
    EXPECT_EQ(std::vector<double>(second.points.begin(), second.points.begin() + 30), first0.points);
    EXPECT_EQ(std::vector<double>(second.points.begin() + 30, second.points.end()), second0.points);
  }
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, SampAllocFailure,
                         ::testing::Values(Case{"plain", KX_VARCONTROL_NONE},
                                           Case{"latin", KX_VARCONTROL_LATIN_HYPERCUBE},
                                           Case{"antithetic", KX_VARCONTROL_ANTITHETIC}),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

}  // namespace
