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
