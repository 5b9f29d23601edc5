// KX_IPARAM_STOC_ITER_LIM reaches the solver of the deterministic equivalent: as the
// MIP iteration limit of a mixed-integer equivalent (app0110) and as the LP iteration
// limit of a linear one (bug); a limit of 0 stops either with 2016, while -1 (no
// limit) gives the known optimum.  Nested Benders has no iteration limit of its own
// and solves to the optimum under any limit.  No benchmark scenario is solved, so
// the equivalent or the decomposition is the only solve.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"
#include "kavor.h"
#include "stoc_smps_support.h"

namespace {

// Values of KX_IPARAM_STOC_METHOD.
constexpr int kDeteq = 0, kNestedBenders = 1;

struct Case {
  const char *set;
  int method;
  int limit;
  int rc;
  double optimum;  // EVOBJ when rc is 0
};

TEST(StocIterationLimit, ReachesTheEquivalentsSolver) {
  const Case cases[] = {
      {"app0110", kDeteq, -1, 0, 44.666666667},
      {"app0110", kDeteq, 0, KXERR_ITERATION_LIMIT_REACHED, 0},
      {"bug", kDeteq, -1, 0, 0.5},
      {"bug", kDeteq, 0, KXERR_ITERATION_LIMIT_REACHED, 0},
      {"app0110", kNestedBenders, 0, 0, 44.666666667},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.set) + " method " + std::to_string(c.method) + " limit " +
                 std::to_string(c.limit));
    EnvModel em;
    ASSERT_EQ(stocsmps::read_set(em.model, c.set), 0);
    for (int p : {KX_IPARAM_STOC_PRINT_LEVEL, KX_IPARAM_LP_PRINTLEVEL, KX_IPARAM_MIP_PRINTLEVEL})
      ASSERT_EQ(KXsetModelIntParameter(em.model, p, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_STOC_METHOD, c.method), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_STOC_BENCHMARK_SCEN, -5), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_STOC_ITER_LIM, c.limit), 0);
    int status = -1;
    EXPECT_EQ(KXsolveSP(em.model, &status), c.rc);
    double obj = 0;
    const int rc = KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj);
    if (c.rc == 0) {
      ASSERT_EQ(rc, 0);
      EXPECT_NEAR(obj, c.optimum, 1e-6);
    } else {
      EXPECT_EQ(rc, KXERR_INFORMATION_NOT_AVAILABLE);
    }
  }
}

}  // namespace
