// MIP presolve through KXsolveMIP on models for the coefficient tightening, the
// knapsack rows, the set-row costs and the big-cost scaling: the same optimum at the
// default level and at 0, the point feasible in the model as loaded.
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

using namespace mipapi;
using namespace mipfam;

namespace {

// Knapsack rows over binaries and small general integers, packing and covering, with
// (mixed) continuous columns beside them.
Family knapsack_model(uint64_t seed, bool continuous) {
  Lcg g(seed * 15485863 + 3);
  Family f;
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  const int n = g.next(2, 6), m = g.next(1, 4);
  for (int j = 0; j < n; ++j) {
    const bool cont = continuous && g.next(0, 3) == 0;
    const int l = g.next(0, 4) == 0 ? -1 : 0;
    f.lp.l.push_back(l);
    f.lp.u.push_back(l + (g.next(0, 2) == 0 ? g.next(2, 3) : 1));
    f.lp.c.push_back(g.next(-6, 6));
    f.types += cont ? 'C' : 'I';
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    double sum = 0.0;
    for (int j = 0; j < n; ++j)
      if (g.next(0, 3) > 0) {
        row[j] = g.next(1, 9) * (g.next(0, 5) == 0 ? -1 : 1);
        sum += std::fabs(row[j]);
      }
    const int s = g.next(0, 9);
    f.lp.types += s < 6 ? 'L' : s < 9 ? 'G' : 'E';
    f.lp.b.push_back(std::floor(sum * g.next(2, 7) / 10.0) + (g.next(0, 2) == 0 ? 0.5 : 0.0));
    f.lp.a.push_back(row);
  }
  return f;
}

// Variable-bound pairs x >= V*y, x <= U*y (y binary, x on [0, U], integer or with
// continuous set) beside small integer columns, and general rows over all of them.
Family vub_model(uint64_t seed, bool continuous) {
  Lcg g(seed * 104729 + 11);
  Family f;
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  auto col = [&](double l, double u, char t) {
    f.lp.l.push_back(l);
    f.lp.u.push_back(u);
    f.lp.c.push_back(g.next(-5, 5));
    f.types += t;
    for (auto &row : f.lp.a) row.push_back(0.0);
    return static_cast<int>(f.types.size()) - 1;
  };
  auto add_row = [&](std::vector<double> r, char sense, double b) {
    r.resize(f.types.size(), 0.0);
    f.lp.a.push_back(r);
    f.lp.types += sense;
    f.lp.b.push_back(b);
  };
  std::vector<int> ys, xs;
  for (int p = g.next(1, 2); p > 0; --p) {
    const int U = g.next(2, 4), V = g.next(1, U);
    const int y = col(0, 1, 'I'), x = col(0, U, continuous && g.next(0, 1) ? 'C' : 'I');
    std::vector<double> up(f.types.size(), 0.0), lo(f.types.size(), 0.0);
    up[x] = 1, up[y] = -(U + g.next(0, 1));
    lo[x] = 1, lo[y] = -V;
    add_row(up, 'L', 0);
    add_row(lo, 'G', 0);
    ys.push_back(y), xs.push_back(x);
  }
  for (int t = g.next(1, 2); t > 0; --t) col(0, g.next(1, 2), continuous && g.next(0, 2) == 0 ? 'C' : 'I');
  const int n = static_cast<int>(f.types.size());
  for (int i = g.next(1, 3); i > 0; --i) {
    std::vector<double> r(n, 0.0);
    double lo = 0.0, hi = 0.0;
    for (int j = 0; j < n; ++j)
      if (g.next(0, 2) > 0 || j == xs[0]) {
        r[j] = g.next(-5, 5);
        (r[j] > 0 ? hi : lo) += r[j] * f.lp.u[j];
      }
    const int s = g.next(0, 5);
    add_row(r, s < 3 ? 'G' : s < 5 ? 'L' : 'E', g.next(static_cast<int>(lo), static_cast<int>(hi)) +
                                                     (g.next(0, 3) == 0 ? 0.5 : 0.0));
  }
  return f;
}

// f at level against level 0: no optimum where level 0 has none, else the same optimum
// to 1e-7 at a point feasible as loaded.  1 when level 0 found an optimum.
int agrees_with_level_0(const Family &f, int level) {
  const Result r0 = solve_at(f.lp, f.types, 0, false);
  const Result r = solve_at(f.lp, f.types, level, false);
  [&] {
    ASSERT_EQ(r0.rc, 0);
    ASSERT_EQ(r.rc, 0);
    if (r0.status != KX_STATUS_OPTIMAL) {
      EXPECT_NE(r.status, KX_STATUS_OPTIMAL);
      return;
    }
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, r0.obj, 1e-7 * (1.0 + std::fabs(r0.obj)));
    EXPECT_TRUE(feasible(f.lp, f.types, r.x));
  }();
  return r0.status == KX_STATUS_OPTIMAL;
}

}  // namespace

// The variable-bound family: the all-integer form against enumeration at the coefficient
// level and the default, the mixed form at both against level 0.
TEST(ApiMipPresolveCoef, VariableBoundFamilies) {
  expect_family_enumerated([](uint64_t s) { return vub_model(s, false); }, 300, {8, -1});
  const uint64_t last = mipfam::family_seeds(300);
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = vub_model(seed, true);
    dump_if_asked(f, seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + " mixed");
    for (int level : {8, -1}) {
      SCOPED_TRACE("level " + std::to_string(level));
      agrees_with_level_0(f, level);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(ApiMipPresolveCoef, HandModelsKeepTheirOptimum) {
  const std::vector<Hand> table = {
      {"4x1 + 4x2 + 7x3, 3x1 + 3x2 + 5x3 <= 7",
       make(KX_MAX, {4, 4, 7}, {{3, 3, 5}}, {7}, "L", {0, 0, 0}, {1, 1, 1}), "III", 8, {1, 1, 0}, nullptr, -1},
      {"5x1 + 4x2 + 3x3, 6x1 + 5x2 + 4x3 <= 8",
       make(KX_MAX, {5, 4, 3}, {{6, 5, 4}}, {8}, "L", {0, 0, 0}, {1, 1, 1}), "III", 5, {1, 0, 0}, nullptr, -1},
      // Once y is known integral the row is one over binaries, whose coefficient the
      // set-row group ('sgs') cuts before the coefficient step comes to it.
      {"2x + y, 3x + y <= 3", make(KX_MAX, {2, 1}, {{3, 1}}, {3}, "L", {0, 0}, {1, 1}), "IC", 2, {1, 0}, "sgs", -1},
      {"big costs", make(KX_MIN, {1e9, 1, 1, 1}, {{1, 0, 1, 0}, {0, 1, 0, 1}}, {1.5, 0.5}, "GG", {0, 0, 0, 0},
                          {10, 10, 10, 10}),
       "CCII", 2.5, {0, 0.5, 2, 0}, nullptr, -1},
      {"set equality with costs 5000, 5000, 7000",
       make(KX_MIN, {5000, 5000, 7000, 1}, {{1, 1, 1, 0}, {1, 0, 0, 1}}, {1, 1}, "EG", {0, 0, 0, 0}, {1, 1, 1, 1}),
       "IIII", 5000, {}, nullptr, -1},
      // Some optimal point meets a unit row over binaries with equality only when its
      // right-hand side is whole.
      {"x1 + x2 >= 1.5 at no cost", make(KX_MIN, {0, 0, 0}, {{1, 1, 0}, {0, 1, 1}}, {1.5, 3}, "GL", {0, 0, 0}, {1, 1, 5}),
       "III", 0, {1, 1}, nullptr, -1},
      {"covering 2x1 + 3x2 + 4x3 >= 5", make(KX_MIN, {3, 2, 2}, {{2, 3, 4}}, {5}, "G", {0, 0, 0}, {1, 1, 1}), "III",
       4, {0, 1, 1}, nullptr, -1},
  };
  for (const Hand &c : table) {
    for (int level : {-1, 0}) {
      SCOPED_TRACE(std::string(c.name) + (level < 0 ? " default level" : " level 0"));
      const Result r = solve_at(c.lp, c.types, level, c.tag != nullptr && level < 0);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, c.optimum, 1e-7 * (1.0 + std::fabs(c.optimum)));
      EXPECT_TRUE(feasible(c.lp, c.types, r.x));
      for (size_t j = 0; j < c.point.size(); ++j) EXPECT_NEAR(r.x[j], c.point[j], 1e-7) << j;
      if (c.tag && level < 0) {
        EXPECT_TRUE(has_line(log_text(), c.tag, c.tagRows)) << log_text();
      }
    }
  }
}

// The knapsack family: the all-integer form against enumeration, the mixed form
// against level 0 (to 1e-7), every returned point feasible as loaded.
TEST(ApiMipPresolveCoef, KnapsackFamilies) {
  const uint64_t last = mipfam::family_seeds(150);
  for (uint64_t seed = 1; seed <= last; ++seed) {
    for (bool continuous : {false, true}) {
      const Family f = knapsack_model(seed, continuous);
      dump_if_asked(f, seed);
      SCOPED_TRACE("seed " + std::to_string(seed) + (continuous ? " mixed" : " integer"));
      double best = 0.0;
      bool found = false;
      if (!continuous) {
        found = enumerate(f, &best);
      } else {
        const Result r0 = solve_at(f.lp, f.types, 0, false);
        ASSERT_EQ(r0.rc, 0);
        found = r0.status == KX_STATUS_OPTIMAL;
        best = r0.obj;
      }
      const Result r = solve_at(f.lp, f.types, -1, false);
      ASSERT_EQ(r.rc, 0);
      if (!found) {
        EXPECT_NE(r.status, KX_STATUS_OPTIMAL);
        continue;
      }
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, best, 1e-7 * (1.0 + std::fabs(best)));
      EXPECT_TRUE(feasible(f.lp, f.types, r.x));
    }
  }
}

// The random enumerable family with every third column made continuous: the default
// level and level 0 agree to 1e-7, every returned point feasible as loaded.
TEST(ApiMipPresolveCoef, RandomFamilyWithContinuousColumns) {
  const uint64_t last = mipfam::family_seeds(300);
  int compared = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    Family f = random_model(seed);
    for (size_t j = 0; j < f.types.size(); ++j)
      if ((seed + j) % 3 == 0) f.types[j] = 'C';
    dump_if_asked(f, seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    compared += agrees_with_level_0(f, -1);
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(compared, static_cast<int>(last / 5));
}

// The row 3x0 + 5x1 + 3x2 + 5x3 - 2x4 <= 7 reaches the knapsack patterns, through the
// shift of x0 and a combination with the equality row, as a covering row whose two
// items x1, x2 each meet its capacity alone, one rounding error short of it.  Taken as
// small items they got a partner in a four-level pattern, which cut off the optimum
// (-2, 0, 1, 1, 0), value -10, and (-1, 0, 0, 0, 1), value -11, came back as optimal.
// The integer points are few enough to list by hand: -10, -11 and -17.
TEST(ApiMipPresolveCoef, CoveringItemAtItsCapacityMeetsTheRowAlone) {
  const kxtest::DenseLp lp = make(KX_MAX, {6, -5, 2, 0, -5}, {{3, 5, 3, 5, -2}, {5, -2, -2, 4, -3}}, {7, -8}, "LE",
                                  {-3, 0, 0, -1, 0}, {-1, 1, 1, 1, 1});
  expect_optimum(lp, "IBBIB", {10, -1, 0}, kNoLog, -10.0, 1e-7, [](const Result &r, int) {
    const std::vector<double> best = {-2, 0, 1, 1, 0};
    for (size_t j = 0; j < best.size(); ++j) EXPECT_NEAR(r.x[j], best[j], 1e-7) << j;
  });
}
