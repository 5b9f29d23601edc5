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

namespace {

Family dual_model(uint64_t seed) {
  Lcg g(seed * 7919 + 13);
  Family f;
  const int n = g.next(2, 5), m = g.next(1, 4);
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  for (int j = 0; j < n; ++j) {
    const bool isInt = g.next(0, 9) < 6;
    double l, u;
    if (isInt) {
      l = g.next(-2, 1);
      u = l + g.next(1, 5);
    } else {
      l = g.next(0, 3) == 0 ? -1 : 0;
      u = g.next(0, 4) == 0 ? 1e30 : l + g.next(1, 6);
    }
    f.lp.l.push_back(l);
    f.lp.u.push_back(u);
    f.lp.c.push_back(g.next(0, 3) == 0 ? 0.0 : g.next(-4, 4));
    f.types += isInt ? 'I' : 'C';
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    const bool even = g.next(0, 9) == 0;
    for (int j = 0; j < n; ++j)
      if (g.next(0, 4) < 3) row[j] = g.next(-3, 3) * (even ? 2 : 1);
    f.lp.a.push_back(row);
    f.lp.b.push_back(g.next(-3, 8));
    const int s = g.next(0, 9);
    f.lp.types += s < 3 ? 'E' : s < 6 ? 'L' : 'G';
  }
  // Continuous singletons, one per row at most, that can absorb the row's slack.
  for (int i = 0; i < m; ++i) {
    if (g.next(0, 1) == 0) continue;
    for (int r = 0; r < m; ++r) f.lp.a[r].push_back(r == i ? g.next(1, 2) * (g.next(0, 1) ? 1 : -1) : 0.0);
    f.lp.l.push_back(0.0);
    f.lp.u.push_back(g.next(0, 3) == 0 ? 1e30 : g.next(1, 6));
    f.lp.c.push_back(g.next(-2, 2));
    f.types += 'C';
  }
  return f;
}

}  // namespace

TEST(ApiMipPresolveDual, FamilyMatchesLevelZero) {
  const char *env = std::getenv("KAVOR_FAMILY_SEEDS");
  const uint64_t last = env && std::atoi(env) > 0 ? static_cast<uint64_t>(std::atoi(env)) : 300;
  int compared = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = dual_model(seed);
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
