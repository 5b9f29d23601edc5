// LPs with rows of 2e7 to 8e10 beside entries of 1e-6, where the runs end at a vertex
// with one basic column short of its bound by 6e-8 or 3.3e-10, inside the feasibility
// tolerance, while the dual step that lifts it costs that shortfall times a dual ratio
// of up to 1e10.  The runs reported those vertices "optimal" at 23.9658 (12% below the
// optimum 27.3635) and 17.1772 (1.2% below 17.3826), by either method with or without
// presolve.  The optima come from an exact rational simplex over the data (Clp agrees).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_support.h"

namespace {

struct Case {
  const char *file;
  double optimum;
  int method;
  int presolve;  // -1: the default level
};

constexpr double kFirst = 27.363523232962486, kSecond = 17.38258846128183;

const Case kCases[] = {
    {"lp_tolerated_shortfall.mps", kFirst, KX_METHOD_PRIMAL_SIMPLEX, 0},
    {"lp_tolerated_shortfall.mps", kFirst, KX_METHOD_PRIMAL_SIMPLEX, -1},
    {"lp_tolerated_shortfall.mps", kFirst, KX_METHOD_DUAL_SIMPLEX, 0},
    {"lp_tolerated_shortfall.mps", kFirst, KX_METHOD_DUAL_SIMPLEX, -1},
    {"lp_tolerated_shortfall_2.mps", kSecond, KX_METHOD_PRIMAL_SIMPLEX, 0},
    {"lp_tolerated_shortfall_2.mps", kSecond, KX_METHOD_PRIMAL_SIMPLEX, -1},
    {"lp_tolerated_shortfall_2.mps", kSecond, KX_METHOD_DUAL_SIMPLEX, 0},
    {"lp_tolerated_shortfall_2.mps", kSecond, KX_METHOD_DUAL_SIMPLEX, -1},
};

}  // namespace

TEST(LpToleratedShortfall, OptimumNotBelowTheDualStepBound) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(c.method) + " presolve " +
                 std::to_string(c.presolve));
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (std::string(KAVOR_TEST_DATA) + "/" + c.file).c_str(), 0), 0);
    if (c.presolve >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, c.presolve), 0);
    }
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, c.method, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-6 * (1.0 + std::fabs(c.optimum)));
  }
}
