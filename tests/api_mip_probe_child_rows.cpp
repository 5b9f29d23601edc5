// Rows rewritten while a branching candidate is probed at the root: the rewrite is made
// under the probe child's integer bounds, which the probe then restores, so the row's
// class must not be judged from them.  A row that looked redundant inside the child was
// kept as redundant for good, and the dual fixing of the columns in it (a column that
// only "redundant" rows hold back goes to its cheaper bound) cut off the optimum.  Small
// models of random families, solved with MIP presolve, heuristics and the feasibility
// pump off; each reaches its optimum, enumerated over every integer point (for the mixed
// models each integer point's continuous part solved as a linear program; the optimal
// point is given and checked against the rows here).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

struct Case {
  const char *name;
  kxtest::DenseLp lp;
  std::string types;
  int rootCuts, treeCuts, strongBranching;  // strongBranching -1: the default
  std::vector<double> optimalPoint;         // empty: every column integer, enumerated
};

kxtest::DenseLp model(int sense, std::vector<double> c, std::vector<double> l, std::vector<double> u,
                      std::vector<std::vector<double>> a, std::string rowTypes, std::vector<double> b) {
  kxtest::DenseLp lp;
  lp.sense = sense;
  lp.c = std::move(c);
  lp.l = std::move(l);
  lp.u = std::move(u);
  lp.a = std::move(a);
  lp.types = std::move(rowTypes);
  lp.b = std::move(b);
  return lp;
}

std::vector<Case> cases() {
  return {
      // Probing x4 = 0 at the root rewrites the last row; inside the child x3 = 3 and
      // x5 = 2 meet it exactly.  Optimum -72.6309712 at x7 = -3.13464816 (row 0 with the
      // integers fixed), x8 = 0.
      {"coefficient cut round, strong branching off",
       model(KX_MIN, {-6, -.4629170753, 4, -12, 1, 14, 7.4003642366, 15, 12.746319313},
             {0, -4, 0, -3, 0, 0, 0, -3.197759783, 0}, {1, -2, 1, 3, 1, 5, 1, 10.72464432, 8.7701251488},
             {{5, 4, 0, 1.3985090031, 0, 0, 17.142792824, -5, 10},
              {0, 0, -13, 2, 0, -10, 0, -16, 0},
              {0, -5.813710732, -10.03541212, 6.5163252475, 19, 18, -7.808222726, 0, 2.1275250387}},
             "EGG", {12.868767831, -37.6814721, 64.645555096}),
       "BIBIBIBCC", 0x200, 0, 0, {1, -3, 0, 3, 1, 1, 0, (12.868767831 - 5 + 12 - 3 * 1.3985090031) / -5, 0}},
      {"no cuts, default strong branching, integers",
       model(KX_MAX,
             {22, 22, 19.859622614690547, 8, 25, 25.198980637144128, 11, 27.299897937237986, 12.301227390986973,
              22.580362417102769},
             {0, -1, 0, -2, 0, 0, -1, 0, 0, 0}, {1, 2, 1, 2, 1, 2, 2, 1, 2, 1},
             {{10, -25, -4.5, 6, 0.53909164411776267, 0, 767, -751, 8, 1507},
              {0, -3, 10, 20, 9, 0.89482988583918532, -426.5, 0.52926146205307878, 690, 10},
              {0, 5, 0, 0, 1, 0, 0, 0, 0, 0},
              {-409, 11, 1271, 154, 0, -10.5, 0, 21, 0, 7}},
             "LLEL", {1621, 502.5, 11, 891}),
       "BIBIBIIBIB", 0, 0, -1, {}},
      // Optimum 12.1118354755 with both continuous columns at their upper bounds.
      {"no cuts, default strong branching, mixed",
       model(KX_MAX, {3, 8, -0.17726241598517412, -11, -2, -4, 4.1969562996597389, 12.117670311996434},
             {0, 0, -2, -1, 0, -2, -3.7979288580821153, -4.8803202997981332},
             {1, 6, -1, 1, 1, 4, 6.0824960180239698, -3.5149823212157143},
             {{-14.065752963264757, -6, -13, 6.0287416552934801, 13, 0, -17.556956107642595, -2.2665880480566614},
              {-4, 0, -11, 0, 19.336697592563667, 6, 0, 3.0015823091131644},
              {9, 9, -10.466061993997764, 19, 0, -1, 0, 0}},
             "LGL", {-27.747789211822479, 33, 27.251488210545922}),
       "BIIIBICC", 0, 0, -1, {0, 4, -1, -1, 1, 3, 6.0824960180239698, -3.5149823212157143}},
  };
}

double worst_violation(const kxtest::DenseLp &lp, const std::string &types, const std::vector<double> &x) {
  double worst = 0.0;
  for (int i = 0; i < lp.rows(); ++i) {
    double act = 0.0;
    for (int j = 0; j < lp.cols(); ++j) act += lp.a[i][j] * x[j];
    const char t = lp.types[i];
    worst = std::max(worst, t == 'L' ? act - lp.b[i] : t == 'G' ? lp.b[i] - act : std::fabs(act - lp.b[i]));
  }
  for (int j = 0; j < lp.cols(); ++j)
    worst = std::max({worst, lp.l[j] - x[j], x[j] - lp.u[j],
                      types[j] == 'C' ? 0.0 : std::fabs(x[j] - std::round(x[j]))});
  return worst;
}

double objective(const kxtest::DenseLp &lp, const std::vector<double> &x) {
  double v = lp.objConst;
  for (int j = 0; j < lp.cols(); ++j) v += lp.c[j] * x[j];
  return v;
}

}  // namespace

TEST(ApiMipProbeChildRows, EachModelReachesItsOptimum) {
  for (const Case &c : cases()) {
    double best = 0.0;
    if (c.optimalPoint.empty()) {
      bool feasible = false;
      best = kxtest::brute_force_int(c.lp, &feasible);
      ASSERT_TRUE(feasible) << c.name;
    } else {
      ASSERT_LE(worst_violation(c.lp, c.types, c.optimalPoint), 1e-9) << c.name;
      best = objective(c.lp, c.optimalPoint);
    }
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_EQ(mipapi::load_mip(m, c.lp, c.types), 0) << c.name;
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_FP_MODE, 0), 0);
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TOP, c.rootCuts), 0);
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TREE, c.treeCuts), 0);
    if (c.strongBranching >= 0) {
      EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_STRONGBRANCHLEVEL, c.strongBranching), 0);
    }
    const mipapi::Result r = mipapi::solve(m);
    EXPECT_EQ(r.rc, 0) << c.name;
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << c.name;
    EXPECT_NEAR(r.obj, best, 1e-6 * std::max(1.0, std::fabs(best))) << c.name;
    EXPECT_LE(worst_violation(c.lp, c.types, r.x), 1e-6) << c.name;
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
}
