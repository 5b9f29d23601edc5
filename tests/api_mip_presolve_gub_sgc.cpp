// The conflict-graph pair step seen from KXsolveMIP: a seeded family of small binary
// models with set rows, cover rows and knapsack rows, whose conflict edges come from
// probing and from the knapsack rows, solved with the set-row steps and probing, at the
// default level and without presolve, against enumeration.
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

using namespace mipapi;
using namespace mipfam;

namespace {

Family conflict_family(uint64_t seed) {
  Lcg g(seed * 2654435761ULL + 17);
  Family f;
  const int n = g.next(4, 9);
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  add_binaries(f, n, [&] { return g.next(-6, 6); });
  const int rows = g.next(2, 6);
  for (int i = 0; i < rows; ++i) {
    std::vector<double> row(n, 0.0);
    const int kind = g.next(0, 2);  // 0 set row, 1 cover row, 2 knapsack row
    const int len = g.next(2, std::min(n, kind == 2 ? 6 : 4));
    double b = 1.0, weight = 0.0;
    for (int t = 0; t < len; ++t) {
      int j = g.next(0, n - 1);
      while (row[j] != 0.0) j = (j + 1) % n;
      if (kind == 2) {
        row[j] = g.next(1, 6);
        weight += row[j];
      } else {
        row[j] = g.next(0, 4) == 0 ? -1.0 : 1.0;
        if (row[j] < 0) b -= 1.0;
      }
    }
    char s = kind == 1 ? 'G' : kind == 0 && g.next(0, 4) == 0 ? 'E' : 'L';
    // A knapsack that some pairs overfill.
    if (kind == 2) b = std::floor(weight * g.next(3, 7) / 10.0);
    if (g.next(0, 4) == 0) negate_row(row, b, s);
    f.lp.a.push_back(row);
    f.lp.b.push_back(b);
    f.lp.types += s;
  }
  return f;
}

}  // namespace

TEST(ApiMipPresolveGubSgc, ConflictFamilyMatchesEnumeration) {
  const uint64_t last = family_seeds(300);
  int feasible = 0, reduced = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = conflict_family(seed);
    dump_if_asked(f, seed);
    double best = 0.0;
    const bool found = enumerate(f, &best);
    feasible += found;
    for (int level : {0x80 | 0x4, -1, 0}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " level " + std::to_string(level));
      const Result r = solve_at(f.lp, f.types, level, level == (0x80 | 0x4));
      ASSERT_EQ(r.rc, 0);
      if (level == (0x80 | 0x4)) reduced += has_line(log_text(), "sgc", -1);
      if (!found) {
        EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
        continue;
      }
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, best, 1e-7);
      EXPECT_TRUE(mipfam::feasible(f.lp, f.types, r.x));
    }
  }
  EXPECT_GT(feasible, 100);
  // The step changes a fair share of the family.
  EXPECT_GT(reduced, 20);
}
