// A rotated cone 2 t1 t2 >= |w|^2 whose leading member t2 is held at 0 by its bounds asks
// w = 0.  A model that cannot meet that is infeasible, though points with t2 near 0 and
// t1 far out come as close to feasible as wanted: the barrier must still say infeasible,
// and branch and bound, whose branch t2 <= 0 gives such a node, must still find the
// optimum of a model whose t2 is integer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

// Columns t1, t2, w1, w2 in one rotated cone; row w1 + w2 = 1; minimise t1 + 3 t2.
void load_cone_model(KXmodel m, double t2lo, double t2up, double w1lo, double w1up) {
  std::vector<double> c{1, 3, 0, 0}, b{1}, l{-1e30, t2lo, w1lo, -1e30}, u{1e30, t2up, w1up, 1e30};
  std::vector<int> beg{0, 0, 0, 1, 2}, idx{0, 0};
  std::vector<double> val{1, 1};
  ASSERT_EQ(KXloadLPData(m, 1, 4, KX_MIN, 0.0, c.data(), b.data(), "E", 2, beg.data(), nullptr,
                         val.data(), idx.data(), l.data(), u.data()),
            0);
  int coneBeg[] = {0, 4}, coneCols[] = {0, 1, 2, 3};
  ASSERT_EQ(KXloadConeData(m, 1, "R", coneBeg, coneCols), 0);
}

struct InfeasibleCase {
  const char *what;
  double t2lo, t2up, w1lo, w1up;
};

const InfeasibleCase kInfeasible[] = {
    {"t2 fixed at 0", 0, 0, -1e30, 1e30},
    {"t2 fixed at 0, w1 in [1, 2]", 0, 0, 1, 2},
    {"t2 fixed at 0, w1 in [-2, -1]", 0, 0, -2, -1},
    {"t2 in [-5, 0], w1 fixed at 0", -5, 0, 0, 0},
};

TEST(BarrierRotatedConeZeroHead, InfeasibleModelsAreSaidInfeasible) {
  for (const InfeasibleCase &ic : kInfeasible) {
    for (int presolve : {0, 1}) {
      SCOPED_TRACE(testing::Message() << ic.what << ", presolve " << presolve);
      EnvModel em;
      load_cone_model(em.model, ic.t2lo, ic.t2up, ic.w1lo, ic.w1up);
      if (presolve == 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      int status = -1;
      EXPECT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
      EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
    }
  }
}

// t2 integer in [0, 3]: with w fixed by the row, t1 = |w|^2 / (2 t2) and the objective
// is |w|^2 / (2 t2) + 3 t2, least at t2 = 1 over the integers 1..3 (t2 = 0 admits no
// point).  Free w gives |w|^2 = 1/2 (w1 = w2 = 1/2): 3.25; w1 fixed at 0 gives 3.5.
struct MipCase {
  double w1lo, w1up, obj, t1;
};

const MipCase kMip[] = {
    {-1e30, 1e30, 3.25, 0.25},
    {0, 0, 3.5, 0.5},
};

TEST(BarrierRotatedConeZeroHead, MixedIntegerOptimumPastTheBranchAtZero) {
  for (const MipCase &mc : kMip) {
    for (int presolve : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "w1 [" << mc.w1lo << ", " << mc.w1up << "], presolve "
                                      << presolve);
      EnvModel em;
      load_cone_model(em.model, 0, 3, mc.w1lo, mc.w1up);
      ASSERT_EQ(KXloadVarType(em.model, "CICC"), 0);
      if (presolve == 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
      }
      int status = -1;
      EXPECT_EQ(KXsolveMIP(em.model, &status), 0);
      EXPECT_EQ(status, KX_STATUS_OPTIMAL);
      double obj = 0.0, x[4] = {0, 0, 0, 0};
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &obj), 0);
      ASSERT_EQ(KXgetMIPPrimalSolution(em.model, x), 0);
      EXPECT_NEAR(obj, mc.obj, 1e-6 * mc.obj);
      EXPECT_NEAR(x[1], 1.0, 1e-6);
      EXPECT_NEAR(x[0], mc.t1, 1e-6);
    }
  }
}

// min 0.1 x0 + 2.7 x1 - x3 + 1.5 x4 with 1.6 x0 - 2.9 x2 + 0.8 x5 = -2.4, x0, x3 in [2, 3],
// x1 in [-2, 1], x4 in [-1, 0], cones 2 x2 x1 >= x0^2 + x3^2 and 2 x5 x4 >= 0.  The second
// cone holds x4 at 0.  The first needs x1 > 0 and x2 >= 6.5 / x1, which x5 >= 0 pays for
// through the row: x0 = 2, x3 = 3, x1 -> 0 approach the infimum -2.8 without reaching it.
// With x1 integer, x1 = 1 gives the optimum 0.2 + 2.7 - 3 = -0.1 (x1 = 0 admits no point).
void load_unattained_model(KXmodel m) {
  std::vector<double> c{0.1, 2.7, 0, -1, 1.5, 0}, b{-2.4}, l{2, -2, -1e30, 2, -1, -1e30},
      u{3, 1, 1e30, 3, 0, 1e30};
  std::vector<int> beg{0, 1, 1, 2, 2, 2, 3}, idx{0, 0, 0};
  std::vector<double> val{1.6, -2.9, 0.8};
  ASSERT_EQ(KXloadLPData(m, 1, 6, KX_MIN, 0.0, c.data(), b.data(), "E", 3, beg.data(), nullptr,
                         val.data(), idx.data(), l.data(), u.data()),
            0);
  int coneBeg[] = {0, 4, 6}, coneCols[] = {2, 1, 0, 3, 5, 4};
  ASSERT_EQ(KXloadConeData(m, 2, "RR", coneBeg, coneCols), 0);
}

TEST(BarrierRotatedConeZeroHead, UnattainedInfimumEndsNearIt) {
  EnvModel em;
  load_unattained_model(em.model);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int status = -1;
  EXPECT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  double obj = 0.0, x[6] = {0, 0, 0, 0, 0, 0};
  ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
  ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
  // A feasible point (within tolerances) whose value is at the infimum.
  EXPECT_NEAR(obj, -2.8, 1e-4);
  EXPECT_NEAR(1.6 * x[0] - 2.9 * x[2] + 0.8 * x[5], -2.4, 1e-6 * (1 + std::fabs(x[2])));
  EXPECT_GE(2 * x[2] * x[1] - x[0] * x[0] - x[3] * x[3], -1e-5);
  EXPECT_NEAR(x[4], 0.0, 1e-6);
}

TEST(BarrierRotatedConeZeroHead, MixedIntegerOptimumOverAnUnattainedRelaxation) {
  for (int presolve : {0, -1}) {
    SCOPED_TRACE(testing::Message() << "presolve " << presolve);
    EnvModel em;
    load_unattained_model(em.model);
    ASSERT_EQ(KXloadVarType(em.model, "IICIIC"), 0);
    if (presolve == 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    }
    int status = -1;
    EXPECT_EQ(KXsolveMIP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &obj), 0);
    EXPECT_NEAR(obj, -0.1, 1e-6);
  }
}

}  // namespace
