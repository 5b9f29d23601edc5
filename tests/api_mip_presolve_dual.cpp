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

using namespace mipapi;
using namespace mipfam;

TEST(ApiMipPresolveDual, FamilyMatchesLevelZero) {
  const uint64_t last = mipfam::family_seeds(300);
  int compared = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = dual_model(seed);
    dump_if_asked(f, seed);
    const Result r0 = solve_at(f.lp, f.types, 0, false);
    const Result r1 = solve_at(f.lp, f.types, -1, false);
    SCOPED_TRACE("seed " + std::to_string(seed));
    ASSERT_EQ(r0.rc, 0);
    ASSERT_EQ(r1.rc, 0);
    if (r0.status != KX_STATUS_OPTIMAL) {
      EXPECT_NE(r1.status, KX_STATUS_OPTIMAL) << r0.status;
      continue;
    }
    ASSERT_EQ(r1.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r1.obj, r0.obj, 1e-6 * (1.0 + std::fabs(r0.obj)));
    EXPECT_TRUE(feasible(f.lp, f.types, r1.x));
    ++compared;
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
    const Result r0 = solve_at(f.lp, f.types, 0, false);
    const Result r1 = solve_at(f.lp, f.types, -1, false);
    SCOPED_TRACE("seed " + std::to_string(seed));
    ASSERT_EQ(r0.rc, 0);
    ASSERT_EQ(r1.rc, 0);
    if (r0.status != KX_STATUS_OPTIMAL) {
      EXPECT_NE(r1.status, KX_STATUS_OPTIMAL) << r0.status;
      continue;
    }
    ASSERT_EQ(r1.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r1.obj, r0.obj, 1e-6 * (1.0 + std::fabs(r0.obj)));
    EXPECT_TRUE(feasible(f.lp, f.types, r1.x));
    ++compared;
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
