// LPs with rows whose right-hand sides reach 4.8e23 and 2.4e29 beside rows of a few
// units, solved by the primal method at both presolve levels against the optima of an
// exact rational vertex enumeration.
//
// The primal method raises its feasibility tolerance to the rounding of the largest
// right-hand side (8.5e8 in the first model), so that a tight row of that size is not
// judged infeasible by one unit of rounding.  Its ratio test used that tolerance as the
// bound relaxation of every step, also from a feasible point: the steps carried the
// basic values of the small rows that far past their bounds.  The first model's run
// ended "optimal" at -1152.44 with a row missed by 1.97e8 and the recovery passes after
// it ended unbounded (optimum 4339.5498835); the second ended infeasible (optimum
// -75500241772.99).
//
// The third model is 64 rows of a global search's relaxation: tangent rows of
// x140 >= x56^2 at points up to 3.5e13 (coefficients to 6.9e13, right-hand sides to
// -1.2e27) beside rows of a few units, with the objective x83 >= -0.00852843607971.
// The primal method without presolve reported 2.12e13 "optimal" at a point that missed
// its small rows; the optimum is that lower bound (Clp agrees, and the duals of the
// optimum give it as a Lagrangian bound).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"
#include "test_paths.h"

namespace {

struct FeasibleStepCase {
  const char *name;
  double optimum;
  kxtest::SparseLp lp;
};

const std::vector<FeasibleStepCase> &cases() {
  static const std::vector<FeasibleStepCase> all = {
      {"RowOf4.8e23EndedUnbounded",
       kxtest::kRowScaledFarDownOptimum,
       kxtest::row_scaled_far_down_lp()},
      {"RowOf2.4e29EndedInfeasible",
       -75500241772.9913,
       {KX_MIN,
        {-13.226711971899745, 0.022969762709401001, 0.63943311762477129, -0.0039383902389873776, 56.786518027203364, 0, 0.48326863966673378, -0.091408496093382197},
        {0, -1e+30, -1e+30, -1e+30, 0, -27.614672045937411, 0, 0},
        {1.2715345748540578e+29, 1e+30, 1e+30, 1e+30, 1e+30, -27.614672045937411, 5952119878907360, 18458568445944732},
        {9956.6313861727904, -12013.268304675239, 93641150596984656, 1.6949442662294694e+17, 6.1868579076461758, 6756616893.3311014, -11636.400526724348, -1638226923.1579466, 2.4399458600063963e+29},
        "LGLLLEELL",
        {0, 5, 12, 17, 21, 26, 31, 35, 40},
        {5, 7, 5, 4, 5, 5, 4, 5},
        {0, 1, 3, 4, 7, 0, 1, 3, 4, 5, 6, 7, 3, 5, 6, 7, 8, 0, 1, 5, 8, 0, 1, 2, 3, 5, 1, 3, 4, 6, 8, 1, 3, 5, 6, 2, 3, 5, 6, 8},
        {0.2649961800233363, -0.031225134485392266, 373.54899933233787, 0.021551011431474448, 0.36721917313309488, -0.81179943227177931, -0.1442825622032001, 0.015269526962783966, -0.060206612311807711, -768.86664279482761, 241.93032671648538, 33256027.265727211, 1.9546295730490684, -96.489388013954482, 1.7628990403552505, 3.6939660737694107e-13, 262717.55653855321, -1.0470852751195914, -132.77056303367837, 64696368.687788308, -2.0706543981886654, 53.99756280158411, 0.041530413949943265, -0.032844254388361686, -0.34840866890987882, 46.434153217734824, -67.108857274893623, -0.13858505798986706, 0.013907521042125391, 7.6582639016440216e-15, -2.4923417652328244, -0.68960818549118663, -56.718537012439377, -5665090.1432084395, -0.037281166547521956, -0.13084711183678613, -6311043.7592827724, 0.077013294648626385, 8.4045597751235839, 0.12744837382796245}}},
  };
  return all;
}

TEST(LpFeasibleStep, PrimalReachesTheOptimumBesideHugeRightHandSides) {
  for (const FeasibleStepCase &fc : cases()) {
    SCOPED_TRACE(fc.name);
    kxtest::expect_optimum_each(fc.lp, {KX_METHOD_PRIMAL_SIMPLEX}, {0, 126}, fc.optimum);
  }
}

TEST(LpFeasibleStep, EveryMethodReachesTheOptimumBesideTangentRows) {
  const double optimum = -0.00852843607971;
  const std::string file = std::string(KAVOR_TEST_DATA) + "/lp_tangent_rows_relaxation.mps";
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO}) {
    for (int level : {0, 126}) {
      SCOPED_TRACE("method " + std::to_string(method) + " presolve " + std::to_string(level));
      int err = 0;
      KXenv env = KXcreateEnv(&err);
      ASSERT_NE(env, nullptr);
      KXmodel m = KXcreateModel(env, &err);
      ASSERT_NE(m, nullptr);
      ASSERT_EQ(0, KXreadMPSFile(m, file.c_str(), 0));
      ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, level));
      int status = -1;
      EXPECT_EQ(0, KXoptimize(m, method, &status));
      EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
      ASSERT_NO_FATAL_FAILURE(kxtest::expect_model_optimum(m, optimum, 1e-9));
      KXdeleteModel(&m);
      KXdeleteEnv(&env);
    }
  }
}

}  // namespace
