// The cutoff of the dual simplex on a branch-and-bound working model.  That mode gives
// infinite bounds a finite stand-in of 1e15.  From a start basis that is singular, the
// factor repair moves a free column out of the basis onto such a stand-in, and at
// iteration 0 the objective summed over the values near 1e15 (0.78125: no digit of the
// true figure) once passed for a bound above the cutoff 0.2045: the run ended "cutoff"
// on a relaxation whose optimum is 0, and the search closed the node that held the
// MIP optimum.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"
#include "env/options/lp_options.h"
#include "kavor.h"
#include "model/model.h"

namespace {

// lp_node_standin_cutoff.mps: 8 rows, 13 columns, three of them free; LP optimum 0.
// The start basis: columns 0 to 4, 8, 9 and 12 basic (positions below), rows
// nonbasic.  It is singular (row 0 holds only column 5, which is nonbasic like row 0's
// logical), and the repair puts a free column at a stand-in bound.
const int kColStatus[13] = {2, 6, 1, 0, 4, -1, -1, -1, 3, 5, -1, -1, 7};
const int kRowStatus[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

struct Case {
  const char *name;
  bool startBasis;
  double cutoff;
  int status;  // the right verdict: optimal (0 lies below the cutoff) or cutoff
};

const Case kCases[] = {
    {"singular start, cutoff above the optimum", true, 0.2045454545, KX_STATUS_BASIC_OPTIMAL},
    {"singular start, larger cutoff", true, 0.5, KX_STATUS_BASIC_OPTIMAL},
    {"cold start, cutoff above the optimum", false, 0.2045454545, KX_STATUS_BASIC_OPTIMAL},
    {"singular start, cutoff below the optimum", true, -0.5, KX_STATUS_CUTOFF},
    {"cold start, cutoff below the optimum", false, -0.5, KX_STATUS_CUTOFF},
};

}  // namespace

TEST(SpxStandinCutoff, CutoffRestsOnRealBounds) {
  const std::string file = std::string(KAVOR_TEST_DATA) + "/lp_node_standin_cutoff.mps";
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    ASSERT_EQ(0, KXreadMPSFile(em.model, file.c_str(), 0));
    ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0));
    ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_SOLVER_USECUTOFFVAL, 1));
    ASSERT_EQ(0, KXsetModelDouParameter(em.model, KX_DPARAM_SOLVER_CUTOFFVAL, c.cutoff));
    if (c.startBasis) {
      ASSERT_EQ(0, KXloadBasis(em.model, kColStatus, kRowStatus));
    }
    em.model->pLpOptions->nBnbMode = 1;
    int status = -1;
    const int rc = KXoptimize(em.model, KX_METHOD_DUAL_SIMPLEX, &status);
    em.model->pLpOptions->nBnbMode = 0;
    ASSERT_EQ(0, rc);
    EXPECT_EQ(c.status, status);
    double obj = -1.0;
    if (status == KX_STATUS_BASIC_OPTIMAL) {
      ASSERT_EQ(0, KXgetInfo(em.model, KX_DINFO_POBJ, &obj));
      EXPECT_NEAR(0.0, obj, 1e-7);
    }
  }
}
