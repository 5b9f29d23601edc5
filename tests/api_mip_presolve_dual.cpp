// MIP presolve dual reductions seen from KXsolveMIP: a seeded family of small mixed
// models built for them (continuous singleton columns that can stand for a row's
// slack, zero and opposite costs, open bounds, rows of even coefficients) solved at
// the default presolve level must reach the optimum of level 0 with a point feasible
// in the model as loaded.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"
#include "api_mip_presolve_family_models.h"

using namespace mipapi;
using namespace mipfam;

TEST(ApiMipPresolveDual, FamilyMatchesLevelZero) {
  const uint64_t last = mipfam::family_seeds(300);
  int compared = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = dual_model(seed);
    dump_if_asked(f, seed);
    expect_same_as_level_zero(f, seed, &compared);
  }
  EXPECT_GT(compared, static_cast<int>(last / 4));
}


TEST(ApiMipPresolveDual, StructuredFamilyMatchesEnumeration) {
  const uint64_t last = mipfam::family_seeds(300);
  int optimal = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = structured_model(seed, false);
    dump_if_asked(f, seed);
    double best = 0.0;
    const bool found = enumerate(f, &best);
    expect_enumerated(f, seed, found, best, {0, -1});
    optimal += found;
  }
  EXPECT_GT(optimal, static_cast<int>(last / 4));
}

TEST(ApiMipPresolveDual, StructuredMixedFamilyMatchesLevelZero) {
  const uint64_t last = mipfam::family_seeds(300);
  int compared = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = structured_model(seed, true);
    dump_if_asked(f, seed);
    expect_same_as_level_zero(f, seed, &compared);
  }
  EXPECT_GT(compared, static_cast<int>(last / 4));
}

// A continuous column that a free partner lets fall without limit: the dual sweep took
// the threshold at minus infinity for a new upper bound and fixed the column at its
// infinite lower bound.  The model was then called infeasible, or solved at a point with
// entries near -1e30.  Maximise -3 x0 with x0 integer in [1, 2], x1 and x2 free; the
// optimum -3 has x0 = 1 (x1 = 0.5 and x2 = 0.5 in the second model, for instance).
TEST(ApiMipPresolveDual, ColumnUnlimitedBelowKeepsAFinitePoint) {
  struct Case {
    const char *name;
    std::vector<std::vector<double>> a;
  };
  const std::vector<Case> cases = {
      {"called infeasible", {{0, 5, -4}, {1, -2, 0}}},
      {"point at minus infinity", {{0, 1, -1}, {1, -2, 0}}},
  };
  for (const Case &c : cases) {
    kxtest::DenseLp lp;
    lp.sense = KX_MAX;
    lp.c = {-3, 0, 0};
    lp.l = {1, -1e30, -1e30};
    lp.u = {2, 1e30, 1e30};
    lp.a = c.a;
    lp.types = "GG";
    lp.b = {0, 0};
    const Result r = mipapi::solve_without_heuristics(lp, "ICC", -1);
    ASSERT_EQ(r.rc, 0) << c.name;
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL) << c.name;
    EXPECT_NEAR(r.obj, -3.0, 1e-9) << c.name;
    ASSERT_EQ(r.x.size(), 3u) << c.name;
    for (double v : r.x) EXPECT_LT(std::fabs(v), 1e6) << c.name;
    EXPECT_TRUE(feasible(lp, "ICC", r.x)) << c.name;
  }
}

// A continuous column pushed up by its cost and held by one row, beside an integer
// column of that row that gains as much per unit of room: the dual sweep let the
// integer column take its whole range first and bounded the continuous column by what
// was left.  But the integer column takes room only a whole unit at a time, and a unit
// may ask the continuous column to fall below where its other rows stay satisfied; the
// bound cut off the optimum.  Minimise -4 x - 4 y - 10 z with x - z >= -1,
// 4 x + 4 y + 2 z <= 5, x in [-1, 2], y and z binary: the optimum -13 has z = 1, y = 0
// and x = 0.75 (the sweep bounded x by 0.25 and reported -11).  The second model is the
// larger one where this was first seen: optimum -4, for instance with x8 = -0.25 (the
// sweep bounded x8 by -0.5 and reported -3).
TEST(ApiMipPresolveDual, IntegerDominatorLeavesTheContinuousColumnItsOptimum) {
  struct Case {
    const char *name;
    kxtest::DenseLp lp;
    const char *vars;
    double opt;
    int col;
    double colValue = 0.0;
  };
  std::vector<Case> cases(2);
  {
    Case &c = cases[0];
    c.name = "one binary dominator";
    c.lp.sense = KX_MIN;
    c.lp.c = {-4, -4, -10};
    c.lp.l = {-1, 0, 0};
    c.lp.u = {2, 1, 1};
    c.lp.a = {{1, 0, -1}, {4, 4, 2}};
    c.lp.types = "GL";
    c.lp.b = {-1, 5};
    c.vars = "CII";
    c.opt = -13.0;
    c.col = 0;
    c.colValue = 0.75;
  }
  {
    Case &c = cases[1];
    c.name = "general-integer dominator";
    c.lp.sense = KX_MIN;
    c.lp.c = {-4, 3, -3, 2, 3, -3, 6, 3, -4};
    c.lp.l = {-1, 0, 0, 0, -1, 1, 0, 0, -1};
    c.lp.u = {2, 1, 1, 1, 2, 3, 1, 1, 2};
    c.lp.a = {{0, -3, 0, 0, 1, 4, 0, 0, -3}, {-4, 1, 0, -4, 0, -2, 1, 5, -4}};
    c.lp.types = "LG";
    c.lp.b = {13, 6};
    c.vars = "IIIIIIIIC";
    c.opt = -4.0;
    c.col = -1;  // other points reach the optimum too
  }
  for (const Case &c : cases) {
    for (int level : {0, 2, -1}) {
      SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(level));
      const Result r = solve_at(c.lp, c.vars, level, false);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, c.opt, 1e-7);
      ASSERT_EQ(r.x.size(), c.lp.c.size());
      if (c.col >= 0) {
        EXPECT_NEAR(r.x[c.col], c.colValue, 1e-7);
      }
      EXPECT_TRUE(feasible(c.lp, c.vars, r.x));
    }
  }
}
