// Correlation induction on a target that is not semidefinite because a zero pivot
// lies over a nonzero entry: a target without its diagonal entries has a zero
// diagonal under its off-diagonal correlation.  With repair off, the sparse form of
// the target must refuse it just as the dense form does.
#include <gtest/gtest.h>

#include <vector>

#include "kavor.h"

TEST(PsdCorrTarget, TargetWithoutDiagonalIsRefusedInEitherForm) {
  int err = -1;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXsamp s[2] = {nullptr, nullptr};
  KXrg g[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i) {
    s[i] = KXsampCreate(env, KX_DIST_NORMAL, &err);
    ASSERT_NE(s[i], nullptr);
    KXsampSetDistrParam(s[i], 0, 0.0);
    KXsampSetDistrParam(s[i], 1, 1.0);
    g[i] = KXcreateRG(env, KX_RG_MT19937);
    KXsetRGSeed(g[i], 7 + i);
    KXsampSetRG(s[i], g[i]);
    ASSERT_EQ(KXsampGenerate(s[i], KX_VARCONTROL_LATIN_HYPERCUBE, 300), 0);
  }
  const int rows[] = {1}, cols[] = {0};
  const double vals[] = {0.5};
  ASSERT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_CORR_REPAIR, 0), 0);
  for (int form : {1, 0}) {  // dense, then sparse
    SCOPED_TRACE(form);
    ASSERT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_CORR_MATRIX_FORM, form), 0);
    EXPECT_EQ(KXsampInduceCorrelation(s, 2, KX_CORR_PEARSON, 1, rows, cols, vals), KXERR_MODEL_NOT_CONVEX);
    int n = -1;
    double *p = nullptr;
    EXPECT_TRUE(KXsampGetCIPointsPtr(s[0], &n, &p) != 0 || !p || n == 0);  // no induced points
  }
  for (int i = 0; i < 2; ++i) {
    KXsampDelete(&s[i]);
    KXdisposeRG(&g[i]);
  }
  KXdeleteEnv(&env);
}
