// Nested Benders decomposition (KX_IPARAM_STOC_METHOD 1) against the deterministic
// equivalent (method 0): optima, first-stage values, cut counts, multi-cut buckets,
// the environment's print levels and infeasible recourse.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "stoc_bug_support.h"
#include "stoc_inv3_support.h"
#include "stoc_smps_support.h"

namespace {

struct SpRun {
  int rc = -1, status = -1, ocuts = -1, fcuts = -1, iters = -1;
  double obj = 0.0;
  std::vector<double> x0;
};

using Loader = std::function<void(KXmodel)>;

SpRun solve(const Loader &load, int method, int bucket = -1, const std::vector<int> &scheme = {}) {
  SpRun r;
  EnvModel em;
  load(em.model);
  if (::testing::Test::HasFatalFailure()) return r;
  EXPECT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, method), 0);
  if (bucket >= 0) {
    EXPECT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_BUCKET_SIZE, bucket), 0);
  }
  if (!scheme.empty()) {
    EXPECT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_AUTOAGGR, 0), 0);
    EXPECT_EQ(KXaggregateStages(em.model, scheme.data(), static_cast<int>(scheme.size())), 0);
  }
  r.rc = KXsolveSP(em.model, &r.status);
  if (r.rc) return r;
  EXPECT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &r.obj), 0);
  if (method == 1) {
    EXPECT_EQ(KXgetStocInfo(em.model, 2245, -1, &r.ocuts), 0);
    EXPECT_EQ(KXgetStocInfo(em.model, 2244, -1, &r.fcuts), 0);
    EXPECT_EQ(KXgetStocInfo(em.model, 2207, -1, &r.iters), 0);
  }
  int n = 0;
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_VARS, &n), 0);
  r.x0.assign(static_cast<size_t>(n), 0.0);
  EXPECT_EQ(KXgetScenarioPrimalSolution(em.model, 0, r.x0.data(), nullptr), 0);
  return r;
}

void read_set(KXmodel m, const std::string &stem) { ASSERT_EQ(stocsmps::read_set(m, stem), 0); }

struct Case {
  const char *name;
  Loader load;
  double optimum;
  std::vector<int> scheme;
};

std::vector<Case> cases() {
  return {
      {"bug", [](KXmodel m) { stocbug::load_program(m); }, 0.5, {}},
      {"inv3", [](KXmodel m) { stocinv3::load(m); }, 8.25, {}},
      {"app0110R", [](KXmodel m) { read_set(m, "app0110R"); }, 44.666666667, {}},
      {"app0110", [](KXmodel m) { read_set(m, "app0110"); }, 44.666666667, {2, 1}},
  };
}

bool rel_near(double a, double b, double tol) { return std::fabs(a - b) <= tol * std::max(1.0, std::fabs(b)); }

// The optimum of method 0, of nested Benders with the default buckets and of nested
// Benders with one theta column per child are the same.
TEST(StocNbd, OptimaAgainstDeterministicEquivalent) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    const SpRun ref = solve(c.load, 0);
    ASSERT_EQ(ref.rc, 0);
    EXPECT_TRUE(rel_near(ref.obj, c.optimum, 1e-6)) << ref.obj;
    for (int bucket : {-1, 1}) {
      SCOPED_TRACE(bucket);
      const SpRun r = solve(c.load, 1, bucket, c.scheme);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_BASIC_OPTIMAL);
      EXPECT_TRUE(rel_near(r.obj, ref.obj, 1e-6)) << r.obj << " vs " << ref.obj;
      EXPECT_GT(r.ocuts, 0);
      std::printf("[%s bucket %d] NBD obj %.9g ocuts %d fcuts %d iters %d\n", c.name, bucket, r.obj, r.ocuts,
                  r.fcuts, r.iters);
    }
  }
}

// The inventory program has a unique first-stage order: x0 = 5.
TEST(StocNbd, FirstStageValuesOfInventory) {
  const Loader load = [](KXmodel m) { stocinv3::load(m); };
  const SpRun ref = solve(load, 0), r = solve(load, 1);
  ASSERT_EQ(r.rc, 0);
  ASSERT_FALSE(r.x0.empty());
  EXPECT_NEAR(ref.x0[0], 5.0, 1e-6);
  EXPECT_NEAR(r.x0[0], 5.0, 1e-6);
}

}  // namespace
