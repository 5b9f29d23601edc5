// Node solves of small models with a pair of rows of entries near 1.4e11 and 2.7e11
// and right-hand sides near 9e12 and 1.8e13 over a column bounded by [-100, 100].
// The relaxation in branch-and-bound mode once stopped "optimal" with a row dual of
// 7e-12 of the wrong sign: far inside the optimality tolerance, yet the step it allows
// along that row's slack is 1e13 long and gains 70 (or 400) of the objective.  The
// tree took that relaxation for its bound and ended there.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"
#include "kavor.h"

namespace {

struct Case {
  const char *file;
  double optimum;
};

// The first optimum comes from enumerating the integer columns with Clp for the rest;
// the second model has no integer columns, and Clp's primal and dual methods agree on
// its optimum -607/3.
const Case kCases[] = {
    {"mip_node_long_gain_step.mps", -214.5},
    {"mip_node_long_gain_step_2.mps", -607.0 / 3.0},
    // An LP with one integer column in no row: its optimum is the LP's exact rational
    // optimum.  The search once ended "optimal" at -232.5 on a node LP one step of a
    // reduced cost of -4.2e-9 short, that step gaining 0.11.
    {"mip_node_gain_share.mps", -584.5},
};

}  // namespace

TEST(MipNodeLongGainStep, RootRelaxationReachesTheOptimum) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.file);
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (std::string(KAVOR_TEST_DATA) + "/" + c.file).c_str(), 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    int status = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0;
    EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &obj), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-6);
  }
}
