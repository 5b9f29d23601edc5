// The simplex on infeasible LPs whose infeasibility shows on one row of the basis while
// another infeasible row can be mended by a column without end to its room through an
// entry of 1e-11 (rows of entries 1.7e11 beside rows of entries of a few units).  The
// primal method summed both into one proof, which that column spoiled, and its raised
// feasibility tolerance (the rounding of right-hand sides of 3e14) hid the other row's
// miss of 0.5; the dual and the primal method then handed the basis back and forth
// and the solve ended with 2019 instead of the infeasible verdict.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"
#include "env/options/lp_options.h"
#include "model/model.h"

namespace {

struct Case {
  const char *file;
  int method;
  int bnbMode;  // the branch-and-bound working-model flag
};

// Both models are infeasible by the exact rational simplex: their row -6 x3 - 4 x5 = 3
// has x3, x5 >= 0.
const Case kCases[] = {
    {"lp_node_hidden_row_infeasible.mps", KX_METHOD_DUAL_SIMPLEX, 1},
    {"lp_node_hidden_row_infeasible.mps", KX_METHOD_PRIMAL_SIMPLEX, 1},
    {"lp_node_hidden_row_infeasible.mps", KX_METHOD_DUAL_SIMPLEX, 0},
    {"lp_node_hidden_row_infeasible.mps", KX_METHOD_PRIMAL_SIMPLEX, 0},
    {"lp_node_hidden_row_infeasible_2.mps", KX_METHOD_DUAL_SIMPLEX, 1},
    {"lp_node_hidden_row_infeasible_2.mps", KX_METHOD_PRIMAL_SIMPLEX, 1},
    {"lp_node_hidden_row_infeasible_2.mps", KX_METHOD_DUAL_SIMPLEX, 0},
    {"lp_node_hidden_row_infeasible_2.mps", KX_METHOD_PRIMAL_SIMPLEX, 0},
};

}  // namespace

TEST(SpxRowInfeasibility, OneRowProvesTheVerdict) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(c.method) + " bnb " +
                 std::to_string(c.bnbMode));
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (std::string(KAVOR_TEST_DATA) + "/" + c.file).c_str(), 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    em.model->pLpOptions->nBnbMode = c.bnbMode;
    int status = -1;
    const int rc = KXoptimize(em.model, c.method, &status);
    em.model->pLpOptions->nBnbMode = 0;
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  }
}
