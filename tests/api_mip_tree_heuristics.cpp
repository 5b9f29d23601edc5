// The tree heuristics of the root cut rounds seen through KXsolveMIP: a family of small
// set-row and general-integer models reaches its enumerated optimum with the heuristics
// off and at the default and a high heuristic level, and two runs of one model give the
// same incumbent and branch count.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// A small model of the family: binaries in set rows x_a + x_b + x_c <= 1 (equalities
// every third row), a knapsack row over all columns, and the last two columns integers
// in [0, 3]; costs push towards many ones.
struct Family {
  kxtest::DenseLp lp;
  std::string types;
};

Family make(unsigned seed) {
  unsigned s = seed * 2654435761u + 12345u;
  auto next = [&]() {
    s = s * 1103515245u + 12345u;
    return (s >> 16) & 0x7fff;
  };
  const int n = 10, sets = 4;
  Family f;
  f.lp.sense = KX_MAX;
  f.lp.c.resize(n);
  for (int j = 0; j < n; ++j) f.lp.c[j] = 1 + static_cast<double>(next() % 9);
  for (int r = 0; r < sets; ++r) {
    std::vector<double> row(n, 0.0);
    for (int t = 0; t < 3; ++t) row[next() % (n - 2)] = 1.0;
    f.lp.a.push_back(row);
    f.lp.types += r % 3 == 2 ? 'E' : 'L';
    f.lp.b.push_back(1.0);
  }
  std::vector<double> knap(n);
  double sum = 0;
  for (int j = 0; j < n; ++j) sum += knap[j] = 1 + static_cast<double>(next() % 7);
  f.lp.a.push_back(knap);
  f.lp.types += 'L';
  f.lp.b.push_back(std::floor(sum / 2) + 0.5);
  f.lp.l.assign(n, 0.0);
  f.lp.u.assign(n, 1.0);
  f.lp.u[n - 2] = f.lp.u[n - 1] = 3.0;
  f.types = std::string(n - 2, 'B') + "II";
  return f;
}

// enumMode and preLevel: KX_IPARAM_MIP_ENUM_HEUMODE and KX_IPARAM_MIP_PRELEVEL, -1 for
// the default.
mipapi::Result solve_at(const Family &f, int heuLevel, int *branches = nullptr, int enumMode = -1,
                        int preLevel = -1) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  EXPECT_EQ(mipapi::load_mip(m, f.lp, f.types), 0);
  if (heuLevel >= 0) {
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, heuLevel), 0);
  }
  if (enumMode >= 0) {
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_ENUM_HEUMODE, enumMode), 0);
  }
  if (preLevel >= 0) {
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, preLevel), 0);
  }
  const mipapi::Result r = mipapi::solve(m);
  if (branches) KXgetInfo(m, KX_IINFO_MIP_BRANCHCOUNT, branches);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
  return r;
}

}  // namespace

TEST(ApiMipTreeHeuristics, HeuristicLevelsReachTheSameOptimum) {
  int infeasible = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    const Family f = make(seed);
    bool feasible = true;
    const double best = kxtest::brute_force_int(f.lp, &feasible);
    if (!feasible) {
      ++infeasible;
      continue;
    }
    for (int level : {0, -1, 5}) {
      const mipapi::Result r = solve_at(f, level);
      EXPECT_EQ(r.rc, 0) << seed << " level " << level;
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << seed << " level " << level;
      EXPECT_NEAR(r.obj, best, 1e-6) << seed << " level " << level;
    }
  }
  EXPECT_LT(infeasible, 6);
}

// The enumeration heuristic on and off, and the LP-free rounding with the heuristics on
// and off, with presolve on and off: the same optimum.
TEST(ApiMipTreeHeuristics, EnumerationModesReachTheSameOptimum) {
  for (unsigned seed = 1; seed <= 24; ++seed) {
    // Odd seeds as made, even ones with every column binary (the cut rounds then
    // enumerate too).
    Family f = make(seed);
    if (seed % 2 == 0) {
      f.lp.u.assign(f.lp.u.size(), 1.0);
      f.types.assign(f.types.size(), 'B');
    }
    bool feasible = true;
    const double best = kxtest::brute_force_int(f.lp, &feasible);
    if (!feasible) continue;
    for (int enumMode : {0, 4})
      for (int level : {0, -1})
        for (int pre : {0, -1}) {
          const mipapi::Result r = solve_at(f, level, nullptr, enumMode, pre);
          EXPECT_EQ(r.rc, 0) << seed << " enum " << enumMode << " level " << level << " pre " << pre;
          EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << seed << " enum " << enumMode << " level " << level;
          EXPECT_NEAR(r.obj, best, 1e-6) << seed << " enum " << enumMode << " level " << level << " pre " << pre;
        }
  }
}

TEST(ApiMipTreeHeuristics, TwoRunsGiveTheSameIncumbentAndBranchCount) {
  const Family f = make(7);
  int b1 = -1, b2 = -2;
  const mipapi::Result r1 = solve_at(f, -1, &b1), r2 = solve_at(f, -1, &b2);
  EXPECT_EQ(r1.obj, r2.obj);
  EXPECT_EQ(r1.x, r2.x);
  EXPECT_EQ(b1, b2);
}
