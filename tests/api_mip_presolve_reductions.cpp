// MIP presolve reductions seen from KXsolveMIP: hand models whose optimum must be the
// same with presolve on and off, with the point feasible in the model as loaded, and a
// seeded family of small integer models checked against enumeration.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

using namespace mipapi;
using namespace mipfam;

TEST(ApiMipPresolveReductions, HandModelsKeepTheirOptimum) {
  const std::vector<Hand> table = {
      {"singleton row", make(KX_MAX, {3, 2}, {{2, 0}, {1, 1}}, {7, 6}, "LL", {0, 0}, {10, 10}), "II",
       15, {3, 3}, "sp1", 1},
      {"forcing row", make(KX_MAX, {1, 1, 2}, {{1, 1, 0}, {0, 1, 1}}, {0, 1}, "LL", {0, 0, 0}, {1, 1, 1}),
       "III", 2, {0, 0, 1}, nullptr, 0},
      {"doubleton", make(KX_MIN, {-1, 0, -1}, {{1, -3, 0}, {0, 1, 1}}, {0, 4.5}, "EL", {0, 0, 0}, {3, 2, 5}),
       "CCI", -6, {3, 1, 3}, nullptr, 0},
      {"locks", make(KX_MIN, {2, 3, 1}, {{1, 1, 0}, {0, -1, 1}}, {4, 1}, "GL", {0, 0, 0}, {10, 10, 10}),
       "III", 8, {4, 0, 0}, nullptr, 0},
      {"knapsack", make(KX_MAX, {10, 1, 1}, {{5, 4, 4}}, {9}, "L", {0, 0, 0}, {1, 1, 1}), "III", 11, {},
       "spk", -1},
      {"two-row column", make(KX_MIN, {1, -10, 100}, {{1, -1, -1}, {1, -1, 1}}, {0, 0}, "LG", {0, 0, 0}, {5, 5, 5}),
       "III", -45, {5, 5, 0}, nullptr, 0},
  };
  for (const Hand &h : table) {
    for (int level : {-1, 0}) {
      SCOPED_TRACE(std::string(h.name) + (level < 0 ? " default level" : " level 0"));
      const Result r = solve_at(h.lp, h.types, level, level < 0);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, h.optimum, 1e-9);
      EXPECT_TRUE(feasible(h.lp, h.types, r.x));
      for (size_t j = 0; j < h.point.size(); ++j) EXPECT_NEAR(r.x[j], h.point[j], 1e-9) << j;
      if (level < 0 && h.tag) {
        EXPECT_TRUE(has_line(log_text(), h.tag, h.tagRows)) << log_text();
      }
      // x comes back from its row (record 5): exactly 3y.
      if (level < 0 && std::string(h.name) == "doubleton") {
        EXPECT_EQ(r.x[0], 3.0 * r.x[1]);
      }
    }
  }
}

// 3x = 7 has no integer point: presolve says so before any branch.  2x + 2z = 5 has
// none either while y, in no row, improves without limit: never optimal or unbounded.
TEST(ApiMipPresolveReductions, InfeasibleOrImprovingDirection) {
  {
    int branches = -1;
    const Result r = solve_at(make(KX_MIN, {1}, {{3}}, {7}, "E", {0}, {10}), "I", -1, false, &branches);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
    EXPECT_EQ(branches, 0);
  }
  for (int level : {-1, 0}) {
    SCOPED_TRACE(level);
    const Result r = solve_at(make(KX_MIN, {1, -1, 1}, {{2, 0, 2}}, {5}, "E", {0, 0, 0}, {10, 1e30, 10}),
                              "ICI", level, false);
    ASSERT_EQ(r.rc, 0);
    EXPECT_TRUE(r.status == KX_STATUS_INFEASIBLE || r.status == KX_STATUS_INFORUNB) << r.status;
  }
}

TEST(ApiMipPresolveReductions, RandomFamilyMatchesEnumeration) {
  int optimal = 0, infeasible = 0;
  // KAVOR_FAMILY_SEEDS runs a longer family while developing.
  const uint64_t last = mipfam::family_seeds(400);
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = random_model(seed);
    dump_if_asked(f, seed);
    double best = 0.0;
    const bool found = enumerate(f, &best);
    expect_enumerated(f, seed, found, best, {0, -1});
    (found ? optimal : infeasible) += 1;
  }
  // The family holds both kinds.
  EXPECT_GT(optimal, 100);
  EXPECT_GT(infeasible, 20);
}

// Mixed models (some columns continuous, some costs zero, some bounds infinite): the
// default level must reach the optimum of level 0 with a point feasible as loaded.
TEST(ApiMipPresolveReductions, MixedFamilyMatchesLevelZero) {
  const uint64_t last = mipfam::family_seeds(300);
  int compared = 0;
  // Beyond the range: 4852 (a bound pass that read rows stale after a fixing) and
  // 16603 (a forcing row taken over crossed bounds).
  std::vector<uint64_t> seeds;
  for (uint64_t seed = 1; seed <= last; ++seed) seeds.push_back(seed);
  seeds.push_back(4852);
  seeds.push_back(16603);
  for (uint64_t seed : seeds) {
    Family f = random_model(seed + 100000);
    Lcg g(seed + 7);
    for (int j = 0; j < f.lp.cols(); ++j) {
      const int k = g.next(0, 5);
      if (k <= 1) f.types[j] = 'C';
      if (k == 2) f.lp.c[j] = 0.0;
      // Wide ranges; open ones only on continuous columns.
      if (k == 3) f.lp.u[j] = f.types[j] == 'I' ? f.lp.l[j] + 40 : 1e30;
      if (k == 4) f.lp.l[j] = f.lp.l[j] - 0.5 * g.next(0, 1);
    }
    if (const char *t = std::getenv("KAVOR_FAMILY_TRACE")) {
      std::fprintf(stderr, "seed %d\n", static_cast<int>(seed));
      if (std::atoi(t) == static_cast<int>(seed)) {
        for (int j = 0; j < f.lp.cols(); ++j)
          std::fprintf(stderr, "x%d %c [%g, %g] c %g\n", j, f.types[j], f.lp.l[j], f.lp.u[j], f.lp.c[j]);
        for (int i = 0; i < f.lp.rows(); ++i) {
          for (int j = 0; j < f.lp.cols(); ++j) std::fprintf(stderr, " %g", f.lp.a[i][j]);
          std::fprintf(stderr, " %c %g\n", f.lp.types[i], f.lp.b[i]);
        }
        std::fprintf(stderr, "sense %d\n", f.lp.sense);
      }
    }
    expect_same_as_level_zero(f, seed, &compared);
  }
  EXPECT_GT(compared, 50);
}

// Models the search without presolve once got wrong.  13912: max 2x0 - x1 - 2x2 + 2x3
// with x1 fixed at -1 by the root's dual step, so the objective step 2 came with the
// base 1 of the fixed column (the cutoff after the incumbent -1 then ruled out the
// optimum 1).  364: the same lattice cutoff after a heuristic's incumbent.  Both are
// solved without presolve and at the default level and compared with enumeration.
TEST(ApiMipPresolveReductions, ObjectiveLatticeCutoffKeepsOptimum) {
  {
    const kxtest::DenseLp lp = make(KX_MAX, {2, -1, -2, 2}, {{1, 0, -1, 0}, {0, 2, 3, 0}, {3, 0, -2, -1}},
                                    {0, 3, 3}, "GGE", {1, -1, -1, -1}, {3, 1, 3, 0});
    for (int level : {0, -1}) {
      SCOPED_TRACE(level);
      const Result r = solve_at(lp, "IIII", level, false);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, 1.0, 1e-9);
      EXPECT_TRUE(feasible(lp, "IIII", r.x));
    }
  }
  for (uint64_t seed : {364u, 13912u}) {
    const Family f = random_model(seed);
    double best = 0.0;
    ASSERT_TRUE(enumerate(f, &best));
    for (int level : {0, -1}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " level " + std::to_string(level));
      const Result r = solve_at(f.lp, f.types, level, false);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, best, 1e-7);
      EXPECT_TRUE(feasible(f.lp, f.types, r.x));
    }
  }
}
