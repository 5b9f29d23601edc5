// Small integer models on which KXsolveMIP once returned a wrong optimum, or reported
// optimal with a best bound away from the optimum, each at the settings that showed
// it.  Every model is checked against its brute-force optimum: the status, the
// objective, the point and a best bound equal to the objective.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

struct Case {
  const char *what;
  int sense;
  std::string colTypes, rowTypes;
  std::vector<double> c, u, b;
  std::vector<std::vector<double>> a;
  int preLevel;        // -1: the default
  double relOptTol;    // negative: the default
};

kxtest::DenseLp model_of(const Case &k) {
  kxtest::DenseLp lp;
  lp.sense = k.sense;
  lp.c = k.c;
  lp.l.assign(k.c.size(), 0.0);
  lp.u = k.u;
  lp.b = k.b;
  lp.types = k.rowTypes;
  lp.a = k.a;
  return lp;
}

const Case kCases[] = {
    // A set row whose only unfixed columns are x0 and x2 (8x4 <= 6 fixes x4 at 0) was
    // taken as met with equality because of x4, which would gain by rising but cannot:
    // x0 = 1 was forced against its cost.
    {"fixed column marks no tight row", KX_MAX, "BBBBB", "EL",
     {-1, 0, 0, 0, 1}, {1, 1, 1, 1, 1}, {6, 6},
     {{0, 9, 8, -3, 0}, {3, 0, 4, 0, 8}}, 0, -1.0},
    // Strong branching below the root found x1 = 0 cut off there; moved up, the probe
    // at the root bounded that side by -24 (the optimum), yet the fixing x1 = 1 was made
    // global because the root could not take the side back as a child.
    {"strong-branching fixing not moved past a bounded side", KX_MIN, "BBBBBBBBBB", "LLE",
     {0, -10, -2, 0, -1, 0, 0, -3, -10, -8}, std::vector<double>(10, 1.0), {18, 14, 2},
     {{-1, 0, 0, 0, 0, 0, 7, 0, 6, 8}, {4, 4, 2, 0, 0, 0, 0, 9, 0, 0}, {0, -3, 0, 6, 5, -1, -1, 0, -1, -2}},
     -1, -1.0},
    // The equality knapsack step took x1 (cost -1, no other row) at its upper bound in
    // the right-hand side but not in its literal: the conflict edge "x1 and x3 not both
    // 1" it added holds the other way round (x1 = 1 forces x3 = 1).
    {"equality knapsack literals complemented as its right-hand side", KX_MAX, "IBBB", "LE",
     {0, 1, -1, -1}, {3, 1, 1, 1}, {9, 3},
     {{3, 0, 0, 1}, {0, 6, 3, -3}}, 0, -1.0},
    // Reduced-cost fixing read "fixed by the rows" as "fixed at the far bound": the rows
    // fixed x4 at 1 inside [0, 2] and the node got x4 = 2.
    {"row-implied fixing inside the range", KX_MIN, "IIIII", "LEGG",
     {-7, -2, 1, 4, 6}, {2, 3, 3, 3, 3}, {18, 29, 2, 3},
     {{3, 6, 4, 1, 0}, {-2, 8, 8, 8, -3}, {0, 1, 0, 1, 0}, {3, 0, 3, 0, 0}}, -1, 1e-8},
    // x5 <= 1 on a node, made void when x5's range shrank to [0, 1], was taken for the
    // fixing x5 = 0 when the node's single child merged into its parent: the parent's
    // own x5 >= 1 then emptied the subtree that held the optimum.
    {"void branching not taken for a fixing", KX_MIN, "IIIIIII", "LELL",
     {-8, -7, 1, 0, -4, -10, -8}, {3, 3, 3, 2, 2, 2, 2}, {25, 15, 23, 10},
     {{5, 0, 7, 4, 0, 1, 4}, {0, -2, -1, 6, 5, 9, 2}, {-1, 0, 5, 0, 0, 9, 0}, {0, 3, 0, 0, 1, 5, 1}}, -1, -1.0},
    // The root tightening under the rounding heuristic's incumbent proved that nothing
    // better exists; the bound stayed at the relaxation (6.75).
    {"bound closed when the root tightening ends the search", KX_MAX, "II", "LL",
     {3, 2}, {10, 10}, {5, 1},
     {{2, 2}, {1, -1}}, -1, -1.0},
    // The root relaxation was cut off by the incumbent of the heuristics before it; the
    // bound stayed at minus infinity.
    {"bound closed when the root relaxation is cut off", KX_MIN, "BIB", "LL",
     {-1, -2, -1}, {1, 2, 1}, {14, 6},
     {{8, 4, 0}, {1, 3, 3}}, 0, -1.0},
};

}  // namespace

TEST(ApiMipSmallOptima, EachModelReachesItsBruteForceOptimum) {
  for (const Case &k : kCases) {
    const kxtest::DenseLp lp = model_of(k);
    bool feasible = false;
    const double optimum = kxtest::brute_force_int(lp, &feasible);
    ASSERT_TRUE(feasible) << k.what;
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, k.colTypes), 0) << k.what;
    if (k.preLevel >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, k.preLevel), 0);
    }
    if (k.relOptTol >= 0.0) {
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_RELOPTTOL, k.relOptTol), 0);
    }
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0) << k.what;
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL) << k.what;
    EXPECT_NEAR(r.obj, optimum, 1e-6) << k.what;
    EXPECT_NEAR(r.bound, optimum, 1e-6) << k.what;
    double obj = 0.0;
    for (int j = 0; j < lp.cols(); ++j) obj += lp.c[j] * r.x[j];
    EXPECT_NEAR(obj, optimum, 1e-6) << k.what;
    expect_rows_met(lp, r.x, k.what);
  }
}
