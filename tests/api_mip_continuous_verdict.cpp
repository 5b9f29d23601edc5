// KXsolveMIP on models without integer columns whose presolve finds a column that
// improves the objective without limit.  Such a direction says "unbounded" only when
// the model has a feasible point; without one the model is infeasible.  The verdict
// must be the definite one (3 or 4), the same as the LP solve gives, not "infeasible or
// unbounded".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"

namespace {

struct Case {
  const char *name;
  kxtest::DenseLp lp;
  int status;  // the verdict of the model (the LP solve agrees)
};

kxtest::DenseLp make(int sense, std::vector<double> c, std::vector<std::vector<double>> a,
                     std::vector<double> b, const char *types, std::vector<double> l,
                     std::vector<double> u) {
  return kxtest::dense_lp(sense, std::move(c), std::move(a), std::move(b), types, std::move(l),
                         std::move(u));
}

// min -x0 + x1 over x0 >= 0 in no row, and x1 - x2 >= 1, x2 - x3 >= 1, x3 - x1 >= 1 with
// x1..x3 in [-10, 10]: the three rows add up to 0 >= 3.  Without the last row the point
// (0, 2, 1, 0) is feasible and x0 grows without limit.
kxtest::DenseLp cycle(bool closed) {
  std::vector<std::vector<double>> a = {{0, 1, -1, 0}, {0, 0, 1, -1}};
  if (closed) a.push_back({0, -1, 0, 1});
  return make(KX_MIN, {-1, 1, 0, 0}, a, std::vector<double>(a.size(), 1.0), closed ? "GGG" : "GG",
              {0, -10, -10, -10}, {1e30, 10, 10, 10});
}

std::vector<Case> cases() {
  std::vector<Case> t;
  t.push_back({"cycle of three rows", cycle(true), KX_STATUS_INFEASIBLE});
  t.push_back({"open cycle", cycle(false), KX_STATUS_UNBOUNDED});
  // max 2x0 + x1 - 4x2 + 2x3 - 4x4: x4 <= 5 falls without limit and only eases its row.
  // The first huge row asks x2 >= 900 - (20 + x0) / 1.109e10, while the fifth row gives
  // 3 x2 = 1 + x0 + 3 x3 <= 12.
  t.push_back({"huge row pair, five columns",
               make(KX_MAX, {2, 1, -4, 2, -4},
                    {{3, 0, -3, 0, 0},
                     {0, 3, 0, 3, 0},
                     {1, -1, -3, 2, 0},
                     {3, 0, 0, -3, 2},
                     {-1, 0, 3, -3, 0},
                     {1, 0, 11090000000, 0, 0},
                     {1, 0, 22180000000, 0, 0}},
                    {-2, 5, -3, 2, 1, 9980999999980, 19962000000000}, "LELLEGG", {-2, -1, -10000, -2, -1e30},
                    {5, 3, 10000, 2, 5}),
               KX_STATUS_INFEASIBLE});
  // max 2x0 + 3x1 + 3x2 with x1 >= 0 in no row: the equality row gives x0 = 2 - 3 x2 and
  // the second row then x2 <= -3, below x2's bound -2.
  t.push_back({"huge row pair, three columns",
               make(KX_MAX, {2, 3, 3},
                    {{3, 0, -3}, {1, 0, 2}, {1, 0, 3}, {-1, 0, 3}, {1123000000000, 0, 1}, {2246000000000, 0, 1}},
                    {4, 5, 2, 1, -80856000000006, -161734460000000}, "GGEGGG", {-100, 0, -2}, {100, 1e30, 5}),
               KX_STATUS_INFEASIBLE});
  // min 2x0 - 4x1 - 2x2 with x0 <= 3 free below: the first huge row asks
  // x1 >= 27 - (18 + x2) / 1.54e9, while x1 <= 3 x2 <= 15.
  t.push_back({"huge row pair, a free cost",
               make(KX_MIN, {2, -4, -2}, {{0, 2, 0}, {0, 1, -3}, {2, 0, 1}, {0, 1540000000, 1}, {0, 3080000000, 1}},
                    {-2, 0, -1, 41579999982, 83129200000}, "GLLGG", {-1e30, -100, 0}, {3, 100, 5}),
               KX_STATUS_INFEASIBLE});
  return t;
}

}  // namespace

TEST(MipContinuousVerdict, AnImprovingColumnGivesTheDefiniteVerdict) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    ASSERT_NE(env, nullptr);
    // The reference: the LP solve of the same model, told to settle an open verdict.
    KXmodel lpModel = KXcreateModel(env, &err);
    ASSERT_EQ(kxtest::load(lpModel, c.lp), 0);
    ASSERT_EQ(KXsetModelIntParameter(lpModel, KX_IPARAM_SOLVER_IUSOL, 1), 0);
    int lpStatus = -1;
    ASSERT_EQ(KXoptimize(lpModel, KX_METHOD_DUAL_SIMPLEX, &lpStatus), 0);
    EXPECT_EQ(lpStatus, c.status);
    for (const int preLevel : {-1, 0}) {
      SCOPED_TRACE(preLevel);
      KXmodel m = KXcreateModel(env, &err);
      ASSERT_EQ(kxtest::load(m, c.lp), 0);
      if (preLevel == 0) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, 0), 0);
      }
      int st = -1;
      ASSERT_EQ(KXsolveMIP(m, &st), 0);
      EXPECT_EQ(st, c.status);
      KXdeleteModel(&m);
    }
    KXdeleteModel(&lpModel);
    KXdeleteEnv(&env);
  }
}
