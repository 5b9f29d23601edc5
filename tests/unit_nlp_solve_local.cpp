// The passes of the local solve: a pass that ends at a feasible point under an iteration
// limit is followed by one more, the number of passes has a floor of one, and the
// inside-a-nonlinear-solve mark and the running iteration total are clear afterwards.
#include <gtest/gtest.h>

#include "env/options/lp_options.h"
#include "env/options/nlp_options.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

int calls = 0;
int host(KXmodel, void *, int, double *x, int, double, double *v, void *) {
  ++calls;
  *v = 100 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1 - x[0]) * (1 - x[0]);
  return 0;
}

// Host calls of one solve of Rosenbrock under an iteration limit of 3.
int solve_with_passes(double passes, int *status) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  const double c[] = {0, 0}, l[] = {-1e30, -1e30}, u[] = {1e30, 1e30}, x0[] = {-1.2, 1.0};
  const int beg[] = {0, 0, 0}, nb[] = {0, 0, 0}, nl[] = {0, 0}, nr[] = {0}, obj[] = {0, 1};
  EXPECT_EQ(KXloadLPData(m, 0, 2, KX_MIN, 0.0, c, nullptr, nullptr, 0, beg, nullptr, nullptr,
                         nullptr, l, u),
            0);
  EXPECT_EQ(KXloadNLPData(m, nb, nl, nullptr, nr, 2, obj, nullptr), 0);
  EXPECT_EQ(KXsetFuncalc(m, host, nullptr), 0);
  EXPECT_EQ(KXloadVarStartPoint(m, x0), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_ITRLMT, 3), 0);
  m->pNlpOptions->max_local_passes = passes;
  calls = 0;
  EXPECT_EQ(KXoptimize(m, KX_METHOD_NLP, status), 0);
  EXPECT_EQ(m->pLpOptions->nNlpIterMode, 0);
  EXPECT_EQ(m->pSolution->dNlpIterSum, 0.0);
  EXPECT_LE(m->pSolution->dNlpIter, 3.0);
  const int n = calls;
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
  return n;
}

}  // namespace

TEST(NlpSolveLocal, PassesAfterAFeasibleStop) {
  int one = 0, two = 0;
  const int single = solve_with_passes(0.5, &one);
  const int passes = solve_with_passes(5.0, &two);
  EXPECT_EQ(one, KX_STATUS_FEASIBLE);
  EXPECT_EQ(two, KX_STATUS_FEASIBLE);
  // The second pass, with nothing left of the limit, still evaluates its start point.
  EXPECT_GT(passes, single);
}
