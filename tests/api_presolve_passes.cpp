// The reductions of LP presolve one by one: small LPs built so that one reduction acts
// on them are solved with that reduction's level bit alone, with every bit, and with
// presolve off.  All must reach the same optimum, the reduction's log line must appear,
// and the postsolved solution must satisfy the optimality conditions with a basis of
// exactly one basic entry per row.  At the full level a doubleton equality is taken by
// the core row reductions of the simple pass group (log line "sp1").  Random bounded LPs from a fixed seed check the
// full level and each bit alone against presolve off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "api_presolve_support.h"
#include "api_support.h"

using namespace presolvetest;

namespace {

constexpr double INF = 1e30;
constexpr int kFull = 126;

struct Case {
  const char *name;
  const char *tag;     // log line the reduction writes with its bit alone
  const char *allTag;  // log line of the reduction at the full level
  int bit;             // level bit of the reduction
  int sense;
  std::vector<std::vector<double>> a;  // dense rows
  std::string types;
  std::vector<double> b, c, l, u;
};

std::vector<Case> cases() {
  return {
      // y is free and appears only in the equality: it and the row are substituted out.
      {"free_column_in_equality", "sp1", "sp1", 2, KX_MIN,
       {{1, 1, 2}, {1, 0, 1}, {0, 0, 1}}, "EGG", {4, 1, 0.5}, {1, 3, 1}, {0, -INF, 0},
       {3, INF, 2}},
      // z in [0, 10] appears only in x + y - z = -1 with x in [0, 3], y in [0, 4]: the
      // row keeps z in [1, 8], so z is implied free.
      {"implied_free_singleton", "sp1", "sp1", 2, KX_MAX,
       {{1, 1, -1}, {1, -1, 0}, {2, 1, 0}}, "ELL", {-1, 1, 6}, {2, 1, -1}, {0, 0, 0},
       {3, 4, 10}},
      // y and z appear only in the equality, with costs in the ratio of their
      // coefficients (4 / 2 = 2 / 1): they merge into one column.
      {"row_singleton_columns", "sp1", "sp1", 2, KX_MIN,
       {{1, 2, 1, 0}, {1, 0, 0, 1}}, "EG", {6, 3}, {1, 4, 2, 1}, {0, 0, 0, 0}, {5, 1, 1, 5}},
      // x - y = 1 is a doubleton equality: x goes, its bounds [0, 5] move onto y.
      {"doubleton_equality", "eli", "sp1", 16, KX_MIN,
       {{1, -1, 0}, {1, 1, 1}, {0, 1, 2}}, "EGL", {1, 4, 6}, {1, 2, 1}, {0, 0, 0},
       {5, 3, INF}},
      // The free column x of x + y + 2z = 3 also appears in two inequalities.  Nine
      // loose rows y + z <= 50 + t make the model large enough (12 rows) for the
      // elimination to reach columns of three entries.
      {"free_column_elimination", "eli", "eli", 16, KX_MAX,
       {{1, 1, 2}, {1, -1, 0}, {1, 0, 1}, {0, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 1, 1},
        {0, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 1, 1}},
       "EGLLLLLLLLLL", {3, -2, 2, 50, 51, 52, 53, 54, 55, 56, 57, 58}, {1, 1, 3}, {-INF, 0, 0},
       {INF, 4, 4}},
      // The free column x meets eight rows: only the widened limits of the full mode
      // reach it, and x = 3 - y1 - z puts z into the seven inequalities.
      {"long_free_column", "eli", "eli", 16, KX_MAX,
       {{1, 1, 0, 0, 0, 0, 0, 0, 1}, {1, 1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0, 0, 0, 0},
        {1, 0, 0, 1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0},
        {1, 0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 1, 0}},
       "ELLLLLLL", {3, 6, 7, 8, 9, 10, 11, 12}, {1, 1, 1, 1, 1, 1, 1, 1, 1},
       {-INF, 0, 0, 0, 0, 0, 0, 0, 0}, {INF, 4, 4, 4, 4, 4, 4, 4, 4}},
      // z costs and only tightens the two <= rows it meets: it is fixed at 0.
      {"dominated_column", "sdb", "sdb", 8, KX_MIN,
       {{1, 1, 0}, {1, -1, 2}, {0, 1, 1}}, "GLL", {2, 1, 4}, {2, 1, 3}, {0, 0, 0},
       {INF, INF, INF}},
      // Maximising y, which only loosens the >= row it meets: y goes to its upper bound.
      // Three multiples of x + 2y: <= 4, <= 10 / 2 and >= -3 / -1; only x + 2y <= 3
      // stays.  Then a duplicated equality.
      {"parallel_rows", "drp", "drp", 64, KX_MIN,
       {{1, 2, 0}, {2, 4, 0}, {-1, -2, 0}, {1, 1, 1}}, "LLGG", {4, 10, -3, 1}, {-1, -1, 1},
       {0, 0, 0}, {INF, INF, INF}},
      {"parallel_equalities", "drp", "drp", 64, KX_MAX,
       {{1, 1, 1}, {-2, -2, -2}, {1, -1, 0}}, "EEL", {3, -6, 1}, {1, 2, 3}, {0, 0, 0},
       {2, 2, 2}},
      {"dominated_column_max", "sdb", "sdb", 8, KX_MAX,
       {{1, 1, 1}, {1, 0, -1}}, "GE", {1, 0}, {-1, 1, -2}, {0, -1, 0}, {4, 3, 4}},
      // s is a singleton of the equality with a lower bound only, so the equality's dual
      // is at most s's cost 1; with the <= row's dual at most 0, y's reduced cost is at
      // least 3 - 2 * 1 - 0 = 1 > 0: y is dominated and fixed at its lower bound.
      {"dominated_by_dual_bounds", "sdb", "sdb", 8, KX_MIN,
       {{1, 2, 1}, {1, 1, 0}}, "EL", {4, 5}, {-1, 3, 1}, {0, 0, 0}, {10, INF, INF}},
      // The same reasoning in a maximisation, with y raised to its upper bound.
      {"dominated_by_dual_bounds_max", "sdb", "sdb", 8, KX_MAX,
       {{1, -2, 1}, {1, 1, 0}}, "EG", {4, -6}, {1, 3, -1}, {0, -2, 0}, {10, 3, INF}},
      // x1 + x2 - x3 <= -3 with x1 in [0, 2], x2 in [1, 3], x3 in [0, 4] can only hold
      // at its lowest activity: x1, x2 at their lower bounds, x3 at its upper one.  x1
      // and x3 would rather move, so the row's dual is not zero.
      {"forcing_row_at_lower_limit", "spb", "spb", 6, KX_MIN,
       {{1, 1, -1, 0}, {1, 1, 0, 1}, {0, 0, 1, 1}}, "LGL", {-3, 2, 8}, {-1, 2, -3, 1},
       {0, 1, 0, 0}, {2, 3, 4, INF}},
      // 2 x1 - x2 + x3 >= 6 at its highest activity: x1, x3 at their upper bounds, x2 at
      // its lower bound, with a fixed column in the row.
      {"forcing_row_at_upper_limit", "spb", "spb", 6, KX_MAX,
       {{2, -1, 1, 1, 0}, {1, 1, 0, 0, 1}, {0, 1, 1, 0, -1}}, "GLG", {7, 4, -2},
       {-2, 3, -1, 1, 1}, {0, -1, 0, 1, 0}, {1, 2, 3, 1, INF}},
      // x1 + x2 + x3 = 3 with every column in [0, 1] forces all three to 1.
      {"forcing_equality", "spb", "spb", 6, KX_MIN,
       {{1, 1, 1, 0}, {1, 0, 1, 1}}, "EL", {3, 5}, {2, -1, 3, -1}, {0, 0, 0, 0},
       {1, 1, 1, 4}},
      // x - y >= 2 with x in [0, 2], y in [0, 3] implies x = 2 and y = 0 (an equality row
      // at its lower limit with a minimised negative-cost column).
      {"implied_fixing", "spb", "spb", 6, KX_MIN,
       {{-1, 1, 0}, {1, 1, 1}}, "EL", {-2, 6}, {-1, -2, 1}, {0, 0, 0}, {2, 3, 5}},
  };
}

using Outcome = LevelRun;

Outcome run(const Case &k, int level) { return run_at_level(k, level); }

}  // namespace

TEST(PresolvePasses, EachReductionAloneAndAllTogetherMatchNoPresolve) {
  for (const Case &k : cases()) {
    SCOPED_TRACE(k.name);
    const int rows = static_cast<int>(k.b.size());
    const Outcome off = run(k, 0);
    ASSERT_EQ(off.status, KX_STATUS_BASIC_OPTIMAL);
    const Outcome alone = run(k, k.bit);
    expect_optimal(alone, off, rows);
    EXPECT_NE(alone.log.find(std::string(" ") + k.tag + " "), std::string::npos) << alone.log;
    const Outcome all = run(k, kFull);
    expect_optimal(all, off, rows);
    EXPECT_NE(all.log.find(std::string(" ") + k.allTag + " "), std::string::npos) << all.log;
  }
}

// Random bounded LPs (mixed row senses, some free and fixed columns, duplicated rows
// and columns now and then) give the same optimum with the full level, with each pass
// bit alone, and without presolve.
TEST(PresolvePasses, RandomBoundedLpsAgreeWithNoPresolve) {
  std::mt19937 gen(20261217u);
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  int solved = 0;
  for (int t = 0; t < 300; ++t) {
    SCOPED_TRACE("model " + std::to_string(t));
    const int m = 2 + static_cast<int>(gen() % 6), n = 2 + static_cast<int>(gen() % 8);
    std::vector<std::vector<double>> a(m, std::vector<double>(n, 0.0));
    std::string types;
    std::vector<double> b(m), c(n), l(n), u(n);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j)
        if (gen() % 100 < 45) a[i][j] = std::round(8 * U(gen)) / 2;
    if (m > 2 && gen() % 4 == 0) a[m - 1] = a[0];
    for (int j = 0; j < n; ++j) {
      c[j] = std::round(10 * U(gen));
      const int kind = static_cast<int>(gen() % 10);
      l[j] = kind == 0 ? -INF : std::round(4 * U(gen)) - 2;
      u[j] = kind == 1 ? INF : l[j] <= -INF ? 5 : kind == 2 ? l[j] : l[j] + 1 + (gen() % 5);
      if (kind == 0) u[j] = INF;
    }
    if (n > 2 && gen() % 4 == 0) {
      const double f = gen() % 2 ? 2.0 : -1.5;
      for (int i = 0; i < m; ++i) a[i][n - 1] = f * a[i][0];
      c[n - 1] = f * c[0];
    }
    // Right-hand sides from a point inside the bounds keep most models feasible.
    std::vector<double> x0(n);
    for (int j = 0; j < n; ++j)
      x0[j] = l[j] <= -INF ? (u[j] >= INF ? 0.0 : u[j] - 1) : u[j] >= INF ? l[j] + 1 : 0.5 * (l[j] + u[j]);
    for (int i = 0; i < m; ++i) {
      double act = 0;
      for (int j = 0; j < n; ++j) act += a[i][j] * x0[j];
      const int s = static_cast<int>(gen() % 3);
      types += s == 0 ? 'E' : s == 1 ? 'L' : 'G';
      b[i] = act + (s == 0 ? 0.0 : s == 1 ? std::round(3 * std::fabs(U(gen))) : -std::round(3 * std::fabs(U(gen))));
    }
    const Case k{"random", "", "", 0, gen() % 2 ? KX_MIN : KX_MAX, a, types, b, c, l, u};
    const Outcome off = run(k, 0);
    ASSERT_EQ(off.rc, 0);
    for (const int level : {kFull, 2, 4, 8, 16, 32, 64}) {
      SCOPED_TRACE("level " + std::to_string(level));
      const Outcome on = run(k, level);
      ASSERT_EQ(on.rc, 0);
      if (off.status != KX_STATUS_BASIC_OPTIMAL) {
        EXPECT_NE(on.status, KX_STATUS_BASIC_OPTIMAL);
        continue;
      }
      expect_optimal(on, off, m);
    }
    if (off.status == KX_STATUS_BASIC_OPTIMAL) ++solved;
  }
  EXPECT_GE(solved, 150);
}

// Random bounded LPs in which every third row sits at one of its activity limits, so
// that the forcing-row reduction acts (often with mixed bounds and at both limits),
// against presolve off.
TEST(PresolvePasses, RandomForcingRowsAgreeWithNoPresolve) {
  std::mt19937 gen(20261218u);
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  int solved = 0, forced = 0;
  for (int t = 0; t < 150; ++t) {
    SCOPED_TRACE("model " + std::to_string(t));
    const int m = 2 + static_cast<int>(gen() % 5), n = 2 + static_cast<int>(gen() % 7);
    std::vector<std::vector<double>> a(m, std::vector<double>(n, 0.0));
    std::string types;
    std::vector<double> b(m), c(n), l(n), u(n);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j)
        if (gen() % 100 < 50) a[i][j] = std::round(8 * U(gen)) / 2;
    for (int j = 0; j < n; ++j) {
      c[j] = std::round(10 * U(gen));
      l[j] = std::round(4 * U(gen)) - 1;
      u[j] = l[j] + 1 + (gen() % 4);
    }
    for (int i = 0; i < m; ++i) {
      double lo = 0, hi = 0, mid = 0;
      for (int j = 0; j < n; ++j) {
        lo += std::min(a[i][j] * l[j], a[i][j] * u[j]);
        hi += std::max(a[i][j] * l[j], a[i][j] * u[j]);
        mid += a[i][j] * 0.5 * (l[j] + u[j]);
      }
      const int s = static_cast<int>(gen() % 3);
      types += s == 0 ? 'E' : s == 1 ? 'L' : 'G';
      if (gen() % 3 == 0) b[i] = s == 1 ? lo : s == 2 ? hi : gen() % 2 ? lo : hi;
      else b[i] = mid + (s == 1 ? 1.0 : s == 2 ? -1.0 : 0.0);
    }
    const Case k{"forcing", "", "", 0, gen() % 2 ? KX_MIN : KX_MAX, a, types, b, c, l, u};
    const Outcome off = run(k, 0);
    ASSERT_EQ(off.rc, 0);
    for (const int level : {kFull, 4, 6, 8}) {
      SCOPED_TRACE("level " + std::to_string(level));
      const Outcome on = run(k, level);
      ASSERT_EQ(on.rc, 0);
      if (off.status != KX_STATUS_BASIC_OPTIMAL) {
        EXPECT_NE(on.status, KX_STATUS_BASIC_OPTIMAL);
        continue;
      }
      expect_optimal(on, off, m);
      if (level == 6 && on.log.find(" spb ") != std::string::npos) ++forced;
    }
    if (off.status == KX_STATUS_BASIC_OPTIMAL) ++solved;
  }
  EXPECT_GE(solved, 75);
  // The column reductions take many of these rows first (doubletons with a column
  // singleton), so the forcing pass acts in fewer models than it meets.
  EXPECT_GE(forced, 20) << solved;
}
