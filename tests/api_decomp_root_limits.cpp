// Limits of the decompositions on a model whose root MIP never closes: three free
// integer stage-0 columns, boxed only by the cut-back infinite bounds, give a root LP
// optimum on a face that spans the box.  The calling model's MIP limits (and, for the
// stage-block method, the stochastic time limit) must end the call with their codes;
// the environment's limits keep working, and with a small cut-back bound the same
// model is solved to its optimum -27.75 under the limits.
//
// Each case also sets a generous limit of another kind, so that a solve that ignored
// the model's limit still ends (with the wrong code).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

void load(KXmodel m) {
  const int N = 13, M = 10;
  double A[M][N] = {};
  A[0][0] = 2; A[0][2] = 3; A[1][0] = 2; A[1][3] = -3; A[2][1] = 2; A[2][5] = 1;
  A[3][1] = -4; A[3][2] = -1; A[3][6] = -4; A[4][0] = -2; A[4][7] = 1;
  A[5][0] = 4; A[5][6] = -2; A[5][7] = -1; A[6][2] = 4; A[6][8] = 2; A[6][9] = 1;
  A[7][0] = -1; A[7][8] = 4; A[7][9] = -4; A[8][1] = 2; A[8][9] = -1;
  A[9][1] = -1; A[9][2] = 2; A[9][12] = 1;
  const double b[M] = {-14, -13, -2, 8, 9, -17, -7, 1, -6, 1};
  const double c[N] = {-1, -3, 3, -3, -1, 1, 3, -5, -3, -2, 0, 4, -5};
  const double I = 1e30;
  const double lb[N] = {-I, -I, -I, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const double ub[N] = {I, I, I, 2, 3, 1, 2, 2, 1, 1, 1, 3, 3};
  std::vector<int> beg{0}, idx;
  std::vector<double> val;
  for (int j = 0; j < N; ++j) {
    for (int i = 0; i < M; ++i)
      if (A[i][j] != 0) {
        idx.push_back(i);
        val.push_back(A[i][j]);
      }
    beg.push_back(static_cast<int>(idx.size()));
  }
  ASSERT_EQ(KXloadLPData(m, M, N, KX_MIN, 0, c, b, "GLLGGGGLGL", static_cast<int>(idx.size()), beg.data(), nullptr,
                         val.data(), idx.data(), lb, ub),
            0);
  ASSERT_EQ(KXloadVarType(m, "IIICCCCCCCCCC"), 0);
}

struct LimitCase {
  const char *name;
  double modelTime, stocTime;  // the calling model's MIP time limit, the stochastic time limit
  int modelBranch;             // the calling model's MIP branch limit
  double envTime;              // the environment's MIP time limit (set after the model exists)
  int envBranch;               // the environment's MIP branch limit
  double infbnd;               // cut-back bound of the infinite bounds (0: the default)
  int result;
};

// Sets the limits that case c gives (a negative limit or a zero cut-back bound stays
// at its default): the model's first, then the environment's.
void apply_limits(EnvModel &em, const LimitCase &c) {
  if (c.modelTime >= 0) {
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_TIMLIM, c.modelTime), 0);
  }
  if (c.modelBranch >= 0) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_BRANCH_LIMIT, c.modelBranch), 0);
  }
  if (c.stocTime >= 0) {
    ASSERT_EQ(KXsetModelStocDouParameter(em.model, KX_DPARAM_STOC_TIME_LIM, c.stocTime), 0);
  }
  if (c.infbnd > 0) {
    ASSERT_EQ(KXsetModelStocDouParameter(em.model, KX_DPARAM_STOC_INFBND, c.infbnd), 0);
  }
  if (c.envTime >= 0) {
    ASSERT_EQ(KXsetEnvDouParameter(em.env, KX_DPARAM_MIP_TIMLIM, c.envTime), 0);
  }
  if (c.envBranch >= 0) {
    ASSERT_EQ(KXsetEnvIntParameter(em.env, KX_IPARAM_MIP_BRANCH_LIMIT, c.envBranch), 0);
  }
}

TEST(DecompRootLimits, LimitsEndTheTwoStageSplit) {
  const std::vector<LimitCase> cases = {
      {"model time limit", 0.1, -1, -1, -1, 300000, 0, KXERR_TIME_LIMIT_REACHED},
      {"stochastic time limit", -1, 0.1, -1, -1, 300000, 0, KXERR_TIME_LIMIT_REACHED},
      {"model branch limit", -1, -1, 1000, 20, -1, 0, KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND},
      {"environment branch limit", -1, -1, -1, -1, 1000, 0, KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND},
      {"environment time limit", -1, -1, -1, 0.1, -1, 0, KXERR_TIME_LIMIT_REACHED},
      {"limits on a master that closes", 60, 60, 100000, -1, -1, 1e4, 0},
  };
  for (const LimitCase &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(load(em.model));
    ASSERT_NO_FATAL_FAILURE(apply_limits(em, c));
    int status = -1;
    EXPECT_EQ(KXsolveSBD(em.model, 2, nullptr, nullptr, &status), c.result);
    if (c.result != 0) {
      EXPECT_NE(status, KX_STATUS_OPTIMAL);
      EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL);
      continue;
    }
    double obj = 0;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &obj), 0);
    EXPECT_NEAR(obj, -27.75, 1e-6);
    // The limits of the run do not stay on the model.
    double t = 0;
    int br = 0;
    ASSERT_EQ(KXgetModelDouParameter(em.model, KX_DPARAM_MIP_TIMLIM, &t), 0);
    ASSERT_EQ(KXgetModelIntParameter(em.model, KX_IPARAM_MIP_BRANCH_LIMIT, &br), 0);
    EXPECT_EQ(t, c.modelTime);
    EXPECT_EQ(br, c.modelBranch);
  }
}

// A host's stop request after many progress calls: the backstop of a run that ignores
// its limits.
int stop_late(KXmodel, int, void *data) {
  int *calls = static_cast<int *>(data);
  return ++*calls > 600000 ? 1 : 0;
}

// Nested Benders on the same model as a one-scenario two-stage program (the integer
// columns in stage 0).  A root MIP stopped at a limit leaves a feasible point that no
// round settles: the call must end with the limit's code.
TEST(DecompRootLimits, LimitsEndNestedBenders) {
  const std::vector<LimitCase> cases = {
      {"model time limit", 0.1, -1, -1, -1, -1, 0, KXERR_TIME_LIMIT_REACHED},
      {"model branch limit", -1, -1, 1000, -1, -1, 0, KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND},
      {"environment branch limit", -1, -1, -1, -1, 1000, 0, KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND},
      {"environment time limit", -1, -1, -1, 0.1, -1, 0, KXERR_TIME_LIMIT_REACHED},
      {"limits on a root that closes", 60, -1, 100000, -1, -1, 1e4, 0},
  };
  for (const LimitCase &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(load(em.model));
    const int rs[10] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int cs[13];
    for (int j = 0; j < 13; ++j) cs[j] = j < 3 ? 0 : 1;
    ASSERT_EQ(KXloadStageData(em.model, 2, rs, cs), 0);
    ASSERT_EQ(KXloadStocParData(em.model, nullptr, nullptr), 0);
    const double p[] = {1.0}, d[] = {-13};
    ASSERT_EQ(KXaddDiscreteIndep(em.model, 1, KX_COL_RHS, -1, 1, p, d, KX_REPLACE), 0);
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 1), 0);
    ASSERT_NO_FATAL_FAILURE(apply_limits(em, c));
    ASSERT_EQ(KXsetEnvDouParameter(em.env, KX_DPARAM_CALLBACKFREQ, 0.01), 0);
    int calls = 0;
    ASSERT_EQ(KXsetCallback(em.model, stop_late, &calls), 0);
    int status = -1;
    EXPECT_EQ(KXsolveSP(em.model, &status), c.result);
    if (c.result != 0) {
      EXPECT_NE(status, KX_STATUS_OPTIMAL);
      EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL);
      continue;
    }
    double obj = 0;
    ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
    EXPECT_NEAR(obj, -27.75, 1e-6);
  }
}

}  // namespace
