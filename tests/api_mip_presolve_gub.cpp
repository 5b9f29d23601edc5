// MIP presolve set-row reductions seen from KXsolveMIP: hand models of the coefficient
// tightening of binary rows, the literal-minimum substitution and the cover-row step
// with their optima at the level of the step, at the default level and at 0, and a
// seeded family of small set-packing, set-covering and set-partitioning models with
// knapsack rows whose optimum with presolve equals the enumerated one.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

using namespace mipapi;
using namespace mipfam;

namespace {

struct Case {
  const char *name;
  kxtest::DenseLp lp;
  int level;
  double optimum;
  std::vector<double> point;  // empty: any optimal point
  const char *tag;            // the presolve line of the step at its level
  // The line of the 'spg' step, which runs earlier at the same level and may make the
  // reduction first.
  const char *earlierTag = nullptr;
};

std::vector<Case> cases() {
  std::vector<Case> c;
  // Alone the row goes to the single-knapsack step; the second row keeps it for the
  // set-row group.
  c.push_back({"big literal excludes the small ones",
               make(KX_MAX, {3, 2, 2}, {{4, 1.5, 1.5}}, {4}, "L", {0, 0, 0}, {1, 1, 1}), 0x2, 4.0, {0, 1, 1},
               nullptr});
  c.push_back({"big literal excludes the small ones, with a set row",
               make(KX_MAX, {3, 2, 2, 1}, {{4, 1.5, 1.5, 0}, {1, 0, 0, 1}}, {4, 1}, "LL", {0, 0, 0, 0},
                    {1, 1, 1, 1}),
               0x2, 5.0, {0, 1, 1, 1}, "sgs"});
  c.push_back({"a binary as the minimum of two others",
               make(KX_MAX, {1, 2, 0}, {{-1, 0, 1}, {0, -1, 1}, {1, 1, -1}, {1, 1, 0}}, {0, 0, 1, 1}, "LLLL",
                    {0, 0, 0}, {1, 1, 1}),
               0x2, 2.0, {0, 1, 0}, "sgs"});
  c.push_back({"a cover row implied by another",
               make(KX_MIN, {1, 2, 3}, {{1, 1, 1}, {1, 1, 0}}, {1, 1}, "GG", {0, 0, 0}, {1, 1, 1}), 0x80, 1.0,
               {1, 0, 0}, "sg3", "spg"});
  c.push_back({"two cover rows resolve to one literal",
               make(KX_MIN, {1, 1, 1}, {{1, 1, 0}, {1, -1, 0}, {0, 1, 1}}, {1, 0, 1}, "GGG", {0, 0, 0}, {1, 1, 1}),
               0x80, 2.0, {}, "sg3", "spg"});
  c.push_back({"sibling cover rows merge",
               make(KX_MIN, {4, 4, 1, 1, 2}, {{1, 1, 1, 0, 0}, {1, 1, 0, 1, 0}, {1, 1, 0, 0, 1}}, {1, 1, 1}, "GGG",
                    {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}),
               0x80, 4.0, {}, "sg3"});
  return c;
}

// Binaries under rows of literals (packing, covering, partitioning, two-literal
// implications) and knapsack rows.
Family set_model(uint64_t seed) {
  Lcg g(seed * 2654435761ULL + 17);
  Family f;
  const int n = g.next(3, 8), m = g.next(2, 6);
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  add_binaries(f, n, [&] { return g.next(0, 5) == 0 ? 0.0 : static_cast<double>(g.next(-4, 4)); });
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    const int kind = g.next(0, 9);
    if (kind < 7) {
      // A row of literals: at most one (0, 1), at least one (2, 3), exactly one (4) or a
      // two-literal implication (5, 6).
      const int len = kind >= 5 ? 2 : g.next(2, std::min(n, 5));
      int neg = 0;
      for (int t = 0; t < len; ++t) {
        int j = g.next(0, n - 1);
        while (row[j] != 0.0) j = (j + 1) % n;
        const bool comp = g.next(0, 3) == 0;
        row[j] = comp ? -1 : 1;
        neg += comp;
      }
      const bool negate = g.next(0, 3) == 0;
      char s = kind < 2 || kind >= 5 ? 'L' : kind < 4 ? 'G' : 'E';
      double b = 1 - neg;
      if (negate) negate_row(row, b, s);
      f.lp.a.push_back(row);
      f.lp.b.push_back(b);
      f.lp.types += s;
    } else {
      double sum = 0.0;
      for (int j = 0; j < n; ++j)
        if (g.next(0, 2) > 0) row[j] = g.next(1, 6) * (g.next(0, 4) == 0 ? -1 : 1), sum += std::fabs(row[j]);
      f.lp.a.push_back(row);
      f.lp.b.push_back(std::floor(sum * g.next(2, 7) / 10.0));
      f.lp.types += g.next(0, 3) == 0 ? 'G' : 'L';
    }
  }
  return f;
}

}  // namespace

TEST(ApiMipPresolveGub, HandModelsAtEveryLevel) {
  for (const Case &k : cases()) {
    const std::string types(k.lp.cols(), 'I');
    for (int level : {k.level, -1, 0}) {
      SCOPED_TRACE(std::string(k.name) + " level " + std::to_string(level));
      const Result r = solve_at(k.lp, types, level, level == k.level);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, k.optimum, 1e-7);
      EXPECT_TRUE(feasible(k.lp, types, r.x));
      for (size_t j = 0; j < k.point.size(); ++j) EXPECT_NEAR(r.x[j], k.point[j], 1e-7) << j;
      if (level == k.level && k.tag) {
        EXPECT_TRUE(has_line(log_text(), k.tag, -1) || (k.earlierTag && has_line(log_text(), k.earlierTag, -1)))
            << log_text();
      }
    }
  }
}

TEST(ApiMipPresolveGub, SetRowFamilyMatchesEnumeration) {
  const uint64_t last = mipfam::family_seeds(300);
  int compared = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = set_model(seed);
    dump_if_asked(f, seed);
    double best = 0.0;
    const bool found = enumerate(f, &best);
    for (int level : {0x2, 0x80, -1, 0}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " level " + std::to_string(level));
      const Result r = solve_at(f.lp, f.types, level, false);
      ASSERT_EQ(r.rc, 0);
      if (!found) {
        EXPECT_NE(r.status, KX_STATUS_OPTIMAL);
        continue;
      }
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, best, 1e-6 * (1.0 + std::fabs(best)));
      EXPECT_TRUE(feasible(f.lp, f.types, r.x));
    }
    compared += found;
  }
  EXPECT_GT(compared, static_cast<int>(last / 4));
}

// An integral column y bounded through a set-partitioning pair: with x0 + x1 = 1 the row
// 2 x0 - x1 + c y = 14 leaves y two values, and the group-wise tightening of 'spg' must
// keep both ends of the range it implies.  With c = -0.5 (min -x0 - x1 + 4 y, y free
// and continuous, found integral by presolve) y takes -24 or -30 and the optimum is
// -121 at y = -30; a lower bound rounded to -29 cut that point off and fixed x1 = 0.
// The mirror c = +0.5 (y in {24, 30}, cost -4) and an integer y of bounds [-40, 40]
// go through the other sides of the same rounding.  Heuristics off.
TEST(ApiMipPresolveGub, GroupWiseBoundsOfAnIntegralColumnKeepBothEnds) {
  struct Variant {
    const char *name;
    double coef, cost, lo, hi;
    const char *types;
    double optimum;
    std::vector<double> point;
  };
  const Variant variants[] = {
      {"free continuous, coefficient -1/2", -0.5, 4, -1e30, 1e30, "IIC", -121, {0, 1, -30}},
      {"free continuous, coefficient +1/2", 0.5, -4, -1e30, 1e30, "IIC", -121, {0, 1, 30}},
      {"integer, coefficient -1/2", -0.5, 4, -40, 40, "III", -121, {0, 1, -30}},
      {"integer, coefficient +1/2", 0.5, -4, -40, 40, "III", -121, {0, 1, 30}},
  };
  for (const Variant &v : variants) {
    const kxtest::DenseLp lp = make(KX_MIN, {-1, -1, v.cost}, {{2, -1, v.coef}, {2, 0, 0}, {1, 1, 0}}, {14, 3, 1},
                                    "ELE", {0, 0, v.lo}, {1, 1, v.hi});
    for (int level : {0x80, -1, 0}) {
      SCOPED_TRACE(std::string(v.name) + " level " + std::to_string(level));
      const Result r = solve_without_heuristics(lp, v.types, level);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, v.optimum, 1e-7);
      EXPECT_TRUE(feasible(lp, v.types, r.x));
      for (size_t j = 0; j < v.point.size(); ++j) EXPECT_NEAR(r.x[j], v.point[j], 1e-7) << j;
    }
  }
}
