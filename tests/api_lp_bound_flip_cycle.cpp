// Badly scaled LPs with column bounds of 1e20 whose re-solve by the primal simplex
// after presolve reached a basis where one column flips between its two bounds.  A
// flip across 2e20 carries basic values through round-off entries of the transformed
// column (about 1e-16, below the pivot tolerance the ratio test skips) by steps of
// 1e6 and more, so each flip changes which basic values are infeasible and the
// reduced cost of the column changes sign; the flip back undid it.  With updates on
// the factor the method took no notice of the same column flipping twice in a row,
// and went on flipping for ever.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

struct FlipModel {
  const char *name;
  int presolve;  // LP presolve level
  int method;
  double optimum;  // NAN when the model has no optimum to compare with
  kxtest::SparseLp lp;
};

std::vector<FlipModel> flip_models() {
  std::vector<FlipModel> models;
  {
    FlipModel f{};
    f.name = "ten rows, columns within 1e20 and 1e25, after the parallel-column pass";
    f.presolve = 32;
    f.method = KX_METHOD_DUAL_SIMPLEX;
    f.optimum = kxtest::kFarColumnLpOptimum;
    f.lp = kxtest::far_column_lp();
    models.push_back(f);
  }
  {
    FlipModel f{};
    f.name = "ten rows, a maximisation with columns within 1e20, primal after presolve";
    f.presolve = 2;
    f.method = KX_METHOD_PRIMAL_SIMPLEX;
    f.optimum = NAN;
    f.lp.sense = -1;
    f.lp.c = {0.02225486966886922, 0, -0.84178889595305861, -20.527695214357912, 0.0069878689322674303, -0.0049477411408220739, 0, 0, -0.0017829071135853204};
    f.lp.l = {0, -1e+20, 0, -1e+20, 0, -1e+20, 0, 18.212440246563187, 0};
    f.lp.u = {1e30, 1e+20, 1e30, 1e30, 1e30, 1e+20, 1e30, 18.212440246563187, 1e+20};
    f.lp.b = {2881.2568539761996, -37265.874073590763, -2.5726362146951369, -4031.6323565837529, 210.57834890852178, -1.0469830757593435, -201.65007201270475, -2005018.3452705522, 1389.7119431817362, -1.7405176308086048};
    f.lp.types = "GGGELGGGEG";
    f.lp.begin = {0, 6, 10, 15, 20, 26, 32, 38, 42, 48};
    f.lp.count = {6, 4, 5, 5, 6, 6, 6, 4, 6};
    f.lp.index = {0, 1, 2, 5, 6, 7, 0, 4, 5, 8, 0, 3, 4, 5, 6, 0, 1, 4, 6, 8, 1, 2, 3, 5, 6, 8, 0, 2, 3, 6, 7, 8, 0, 2, 3, 4, 6, 7, 4, 6, 7, 8, 0, 2, 3, 6, 7, 8};
    f.lp.value = {-0.0088886352599327027, -1132.9088884195678, -0.0015723780557791135, -4.4695136312999826e-05, 0.0033021062111374981, 3.5203241134533192, 0.98259834804755786, -0.034831984852462625, -0.16818990924332214, 178.10221402445382, 3.3313668390226514, 2.1680566800784167, 2.6359477750836944, 0.012666496292299514, -2.4522325415467066, 0.033645197552106279, 8.5982141484297809, 0.002074378549528375, 0.00043456033464989077, -0.01082113648023489, -121.56204084011956, 0.0015314214067009976, -0.065535576239228482, 0.0005288111470431471, -0.02206168588167123, -0.47502161071981147, -42.138312465348037, 0.027560973780351088, 63.225726099332135, -0.37898773731641816, 28505.721339240146, 7.3848060060298923, -0.000144765796385251, -0.010951486420174468, 0.001592079742053295, 0.0010258996035921108, 0.015968906156798874, -30.835645822790109, -3.7005102883151694e-05, 7.4472960197548101e-05, 0.36226578434200235, 0.018100841980134785, -18.940845016272441, 0.012388444205032231, 28.419474084861182, -0.17035205198312298, 12813.100913986453, 3.3194130911263771};
    models.push_back(f);
  }
  return models;
}

TEST(LpBoundFlipCycle, PrimalReSolveEndsWithinTheIterationGuard) {
  for (const FlipModel &f : flip_models()) {
    SCOPED_TRACE(f.name);
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    ASSERT_NE(env, nullptr);
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(0, kxtest::load(m, f.lp));
    ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, f.presolve));
    // Only a guard, so that the old fault fails the test instead of stalling it.
    ASSERT_EQ(0, KXsetModelDouParameter(m, KX_DPARAM_LP_ITRLMT, 20000));
    int status = -1;
    const int rc = KXoptimize(m, f.method, &status);
    int iterations = -1;
    EXPECT_EQ(0, KXgetInfo(m, KX_IINFO_SIM_ITER, &iterations));
    EXPECT_GE(iterations, 0);
    EXPECT_LT(iterations, 1000) << "rc " << rc << " status " << status;
    EXPECT_NE(KXERR_ITERATION_LIMIT_REACHED, rc);
    if (status == KX_STATUS_BASIC_OPTIMAL) {
      ASSERT_FALSE(std::isnan(f.optimum));
      double obj = 0.0;
      EXPECT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
      EXPECT_NEAR(obj, f.optimum, 1e-7 * std::fabs(f.optimum));
    }
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
}

}  // namespace
