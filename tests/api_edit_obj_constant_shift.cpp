// A new objective constant after a solve moves every objective value that the solve
// left in the model, primal and dual alike, so that the kept figures still describe
// one solution: an optimal LP keeps equal primal and dual objectives, a MIP keeps its
// best bound on the right side of its incumbent.
#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// min -x0 - x1  s.t.  x0 + x1 <= 3.5,  x0 - x1 <= 1,  x in [0, 5].
// LP optimum -3.5 (x0 + x1 = 3.5); with x integer the optimum is -3.
void load_small(KXmodel m, bool integer) {
  const double c[2] = {-1, -1}, b[2] = {3.5, 1}, l[2] = {0, 0}, u[2] = {5, 5};
  const double a[4] = {1, 1, 1, -1};
  const int beg[3] = {0, 2, 4}, rows[4] = {0, 1, 0, 1};
  ASSERT_EQ(KXloadLPData(m, 2, 2, KX_MIN, 0.0, c, b, "LL", 4, beg, nullptr, a, rows, l, u), 0);
  if (integer) {
    ASSERT_EQ(KXloadVarType(m, "II"), 0);
  }
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRINTLEVEL, 0), 0);
}

struct ShiftCase {
  const char *name;
  int solve;  // KX_METHOD_* for KXoptimize, -1 for KXsolveMIP
  double optimum;
  std::vector<int> items;  // objective items that must all equal optimum + constant
};

TEST(EditObjConstantShift, KeptObjectivesMoveTogether) {
  const std::vector<ShiftCase> cases = {
      {"dual simplex", KX_METHOD_DUAL_SIMPLEX, -3.5, {KX_DINFO_POBJ, KX_DINFO_DOBJ}},
      {"primal simplex", KX_METHOD_PRIMAL_SIMPLEX, -3.5, {KX_DINFO_POBJ, KX_DINFO_DOBJ}},
      {"barrier", KX_METHOD_BARRIER, -3.5,
       {KX_DINFO_POBJ, KX_DINFO_DOBJ, KX_DINFO_IPM_POBJ, KX_DINFO_IPM_DOBJ}},
      {"branch and bound", -1, -3.0, {KX_DINFO_MIP_OBJ, KX_DINFO_MIP_BESTBOUND}},
  };
  for (const ShiftCase &t : cases) {
    SCOPED_TRACE(t.name);
    EnvModel f;
    load_small(f.model, t.solve < 0);
    int status = 0;
    if (t.solve < 0)
      ASSERT_EQ(KXsolveMIP(f.model, &status), 0);
    else
      ASSERT_EQ(KXoptimize(f.model, t.solve, &status), 0);
    ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    for (int item : t.items) {
      double v = 0;
      ASSERT_EQ(KXgetInfo(f.model, item, &v), 0) << item;
      ASSERT_NEAR(v, t.optimum, 1e-6) << item;
    }
    for (double k : {10.0, -4.0}) {
      SCOPED_TRACE(k);
      ASSERT_EQ(KXmodifyObjConstant(f.model, k), 0);
      for (int item : t.items) {
        SCOPED_TRACE(item);
        double v = 0;
        ASSERT_EQ(KXgetInfo(f.model, item, &v), 0);
        EXPECT_NEAR(v, t.optimum + k, 1e-6);
      }
    }
  }
}

}  // namespace
