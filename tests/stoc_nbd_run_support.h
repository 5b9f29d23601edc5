// A stochastic program solved by a given method through the interface: code, status,
// expected objective, cut and iteration counts of nested Benders and the first
// scenario's values, for the tests of nested Benders.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace stocnbd {

struct SpRun {
  int rc = -1, status = -1, ocuts = -1, fcuts = -1, iters = -1;
  double obj = 0.0;
  std::vector<double> x0;
};

using Loader = std::function<void(KXmodel)>;

inline SpRun solve(const Loader &load, int method, int bucket = -1, const std::vector<int> &scheme = {}) {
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

}  // namespace stocnbd
