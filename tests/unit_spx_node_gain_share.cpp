// Node LPs of moderate data that the simplex ends inside its optimality tolerance while
// one more step of a reduced cost of -4.2e-9 (or -5.2e-8) still gains 0.11 of -232.5
// (0.6 of -623).  The check of the optimum once let node solves keep a thousandth of
// the objective, so the runs were reported optimal at -232.5 and -623 where the optima
// are -584.5 and -2023.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"
#include "env/options/lp_options.h"
#include "model/model.h"

namespace {

struct Case {
  const char *file;
  int method;
  double optimum;
};

// Exact rational optima of the generated data.
const Case kCases[] = {
    {"lp_node_gain_share.mps", KX_METHOD_PRIMAL_SIMPLEX, -584.5},
    {"lp_node_gain_share.mps", KX_METHOD_DUAL_SIMPLEX, -584.5},
    {"lp_node_gain_share_2.mps", KX_METHOD_PRIMAL_SIMPLEX, -2023.0},
    {"lp_node_gain_share_2.mps", KX_METHOD_DUAL_SIMPLEX, -2023.0},
};

}  // namespace

TEST(SpxNodeGainShare, WorkingModelReachesTheOptimum) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(c.method));
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (std::string(KAVOR_TEST_DATA) + "/" + c.file).c_str(), 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    em.model->pLpOptions->nBnbMode = 1;
    int status = -1;
    const int rc = KXoptimize(em.model, c.method, &status);
    double obj = 0.0;
    const int info = KXgetInfo(em.model, KX_DINFO_POBJ, &obj);
    em.model->pLpOptions->nBnbMode = 0;
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    EXPECT_EQ(info, 0);
    EXPECT_NEAR(obj, c.optimum, 1e-4);
  }
}
