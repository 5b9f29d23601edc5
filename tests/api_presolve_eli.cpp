// The elimination pass 'eli' through the public interface: LPs built so that its
// reductions act (doubleton rows with bounds moved onto the other column, a partner
// column fixed by the moved bounds, singleton rows left behind by a substitution,
// free and implied-free columns substituted with fill-in) are solved with presolve
// level bit 16 alone, at the full level and without presolve.  All must reach the same
// optimum, postsolve must deliver it by itself (no re-solve of the full model), and the
// solution must be primal and dual feasible and complementary with exactly one basic
// entry per row.  Seeded random LPs with many equality rows check the same, also with
// the optimal basis loaded as a start basis.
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
constexpr int kEli = 16;

struct Lp {
  const char *name;
  int sense;
  std::vector<std::vector<double>> a;  // dense rows
  std::string types;
  std::vector<double> b, c, l, u;
};

using Outcome = LevelRun;

// Solves k at the given level; with start, the basis is loaded before the solve.
Outcome run(const Lp &k, int level, const Outcome *start = nullptr) {
  return run_at_level(k, level, start);
}

bool resolved(const Outcome &o) {
  return o.log.find("Postsolve leads") != std::string::npos ||
         o.log.find("Postsolve failed") != std::string::npos ||
         o.log.find("reoptimization") != std::string::npos;
}

// The shared optimality checks, and postsolve delivered the optimum by itself.
void expect_optimal_unresolved(const Outcome &o, const Outcome &ref, int rows) {
  ASSERT_NO_FATAL_FAILURE(expect_optimal(o, ref, rows));
  EXPECT_FALSE(resolved(o)) << o.log;
}

bool has_line(const Outcome &o, const char *tag) {
  return o.log.find(std::string(" ") + tag + " ") != std::string::npos;
}

// Rows padding a model to twelve rows, so that the elimination's column-count limit
// grows past two: loose inequalities over the given columns.
void pad_rows(Lp *k, const std::vector<int> &cols, int upTo) {
  const int n = static_cast<int>(k->c.size());
  for (int t = static_cast<int>(k->b.size()); t < upTo; ++t) {
    std::vector<double> row(n, 0.0);
    for (const int j : cols) row[j] = 1.0;
    k->a.push_back(row);
    k->types += 'L';
    k->b.push_back(100.0 + t);
  }
}

std::vector<Lp> cases() {
  std::vector<Lp> v = {
      // x0 - x1 = 1 and x1 - x2 = 2 are doubletons: x0 and x1 go, their bounds move
      // onto x2 (x0 in [0, 5] makes x2 at most 2).
      {"doubleton_chain", KX_MAX,
       {{1, -1, 0, 0}, {0, 1, -1, 0}, {0, 0, 1, 1}, {1, 0, 2, -1}}, "EELG", {1, 2, 6, -3},
       {1, 2, 3, 1}, {0, 0, 0, 0}, {5, 4, 4, 3}},
      // -2 x + 3 y = 6 with coefficients of opposite sign: x in [0, 3] moves y into
      // [2, 4]; y is maximised against a row that holds it lower.
      {"doubleton_opposite_signs", KX_MAX,
       {{-2, 3, 0}, {1, 1, 1}, {0, 1, -1}}, "ELG", {6, 6, 1}, {1, 2, -1}, {0, 0, 0},
       {3, 10, 5}},
      // x + y = 5 with x in [0, 2] leaves y in [5, 5]: y is fixed as well.
      {"doubleton_fixes_partner", KX_MIN,
       {{1, 1, 0, 0}, {0, 1, 1, 0}, {1, 0, 1, 1}, {0, 0, 1, 1}}, "EGLL", {5, 6, 4, 3},
       {2, 1, 1, -1}, {0, 5, 0, 0}, {2, 9, 5, 5}},
      // x + y = 4 with x in [0, 3] and y free: y takes [1, 4] and ends at 1 (x at its
      // upper bound), so postsolve must move the row's dual onto x.
      {"doubleton_free_partner", KX_MIN,
       {{1, 1, 0}, {0, 1, 1}, {1, 0, -1}}, "EGL", {4, 2, 5}, {-1, 2, 1}, {0, -INF, 0},
       {3, INF, 10}},
      // x + y = 3 turns 2 x + 2 y + z = 8 into z = 2, a singleton row that fixes z.
      {"singleton_after_substitution", KX_MIN,
       {{1, 1, 0, 0}, {2, 2, 1, 0}, {0, 1, 1, 1}, {1, 0, 0, 1}}, "EEGL", {3, 8, 3, 4},
       {1, 3, 1, 2}, {0, 0, 0, 0}, {3, 3, 5, 5}},
      // x in [0, 10] in x + y + z = 4 with y, z in [0, 1]: the row keeps x in [2, 4],
      // so x is implied free and goes through the three-entry row into x - w <= 3.
      {"implied_free_column", KX_MAX,
       {{1, 1, 1, 0}, {1, 0, 0, -1}, {0, 1, 0, 1}}, "ELL", {4, 3, 2}, {1, -1, 2, 1},
       {0, 0, 0, 0}, {10, 1, 1, 4}},
      // Everything follows from the rows: x + y = 3, y + z = 4, 2 z = 2.
      {"solved_by_presolve", KX_MIN,
       {{1, 1, 0}, {0, 1, 1}, {0, 0, 2}}, "EEE", {3, 4, 2}, {1, 1, 1}, {0, 0, 0}, {5, 5, 5}},
  };
  // A free column of three entries (in an equality and two inequalities) is reached
  // once the model has twelve rows.
  Lp wide{"free_column_three_entries", KX_MAX,
          {{1, 1, 2, 0}, {1, -1, 0, 1}, {1, 0, 1, -1}}, "EGL", {3, -2, 2}, {1, 1, 3, -1},
          {-INF, 0, 0, 0}, {INF, 4, 4, 2}};
  pad_rows(&wide, {1, 2, 3}, 12);
  v.push_back(wide);
  // The free column x of x + y1 + y2 + y3 = 6 also meets two inequalities: y1, y2,
  // y3 fill into them.
  Lp fill{"free_column_fill_in", KX_MIN,
          {{1, 1, 1, 1, 0}, {1, 0, 0, 0, 1}, {-1, 0, 0, 0, 1}}, "ELG", {6, 8, -1},
          {-1, 1, 2, 3, 1}, {-INF, 0, 0, 0, 0}, {INF, 4, 4, 4, 10}};
  pad_rows(&fill, {1, 2, 3, 4}, 12);
  v.push_back(fill);
  // Two free columns linked through a chain of equalities.
  Lp chain{"free_columns_in_a_chain", KX_MIN,
           {{1, 0, 1, 1, 0, 0}, {1, 1, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 1}, {0, 0, 1, 1, 1, 1}},
           "EEEL", {4, 3, 2, 7}, {1, -2, 1, 2, 1, 1}, {-INF, -INF, 0, 0, 0, 0},
           {INF, INF, 5, 5, 5, 5}};
  pad_rows(&chain, {2, 3, 4, 5}, 12);
  v.push_back(chain);
  return v;
}

}  // namespace

TEST(PresolveEli, CraftedLpsAloneAndAtTheFullLevelMatchNoPresolve) {
  for (const Lp &k : cases()) {
    SCOPED_TRACE(k.name);
    const int rows = static_cast<int>(k.b.size());
    const Outcome off = run(k, 0);
    ASSERT_EQ(off.status, KX_STATUS_BASIC_OPTIMAL);
    const Outcome alone = run(k, kEli);
    expect_optimal_unresolved(alone, off, rows);
    EXPECT_TRUE(has_line(alone, "eli")) << alone.log;
    const Outcome all = run(k, kFull);
    expect_optimal_unresolved(all, off, rows);
    // With the optimal basis as start basis the rules for a basis apply.
    const Outcome warm = run(k, kEli, &off);
    expect_optimal_unresolved(warm, off, rows);
  }
}

// Random LPs with many equality rows (rows of two to four entries, free, bounded and
// half-bounded columns, right-hand sides from a point inside the bounds) agree with
// presolve off at level 16 alone and at the full level; the optimal basis loaded as
// start basis gives the same again.
TEST(PresolveEli, RandomLpsWithManyEqualitiesAgreeWithNoPresolve) {
  std::mt19937 gen(20261218u);
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  int solved = 0, eliminated = 0;
  for (int t = 0; t < 300; ++t) {
    SCOPED_TRACE("model " + std::to_string(t));
    const int m = 3 + static_cast<int>(gen() % 22), n = m + 1 + static_cast<int>(gen() % 10);
    Lp k{"random", gen() % 2 ? KX_MIN : KX_MAX, {}, "", {}, {}, {}, {}};
    k.a.assign(m, std::vector<double>(n, 0.0));
    for (int i = 0; i < m; ++i) {
      const int len = 2 + static_cast<int>(gen() % 3);
      for (int q = 0; q < len; ++q) {
        double v = std::round(8 * U(gen)) / 2;
        if (v == 0.0) v = 1.5;
        k.a[i][gen() % n] = v;
      }
    }
    k.c.resize(n);
    k.l.resize(n);
    k.u.resize(n);
    std::vector<double> x0(n);
    for (int j = 0; j < n; ++j) {
      k.c[j] = std::round(10 * U(gen));
      const int kind = static_cast<int>(gen() % 10);
      k.l[j] = kind <= 1 ? -INF : std::round(4 * U(gen)) - 2;
      k.u[j] = kind <= 2 ? INF : k.l[j] + 1 + (gen() % 5);
      if (kind == 1) k.u[j] = std::round(4 * U(gen)) + 2;
      x0[j] = k.l[j] <= -INF ? (k.u[j] >= INF ? std::round(3 * U(gen)) : k.u[j] - 1)
                              : k.u[j] >= INF ? k.l[j] + 1 : 0.5 * (k.l[j] + k.u[j]);
    }
    k.b.resize(m);
    for (int i = 0; i < m; ++i) {
      double act = 0;
      for (int j = 0; j < n; ++j) act += k.a[i][j] * x0[j];
      const int s = static_cast<int>(gen() % 5);  // three in five rows are equalities
      k.types += s <= 2 ? 'E' : s == 3 ? 'L' : 'G';
      k.b[i] = act + (s <= 2 ? 0.0 : s == 3 ? std::round(3 * std::fabs(U(gen)))
                                            : -std::round(3 * std::fabs(U(gen))));
    }
    const Outcome off = run(k, 0);
    ASSERT_EQ(off.rc, 0);
    for (const int level : {kEli, kFull}) {
      SCOPED_TRACE("level " + std::to_string(level));
      const Outcome on = run(k, level);
      ASSERT_EQ(on.rc, 0);
      if (off.status != KX_STATUS_BASIC_OPTIMAL) {
        EXPECT_NE(on.status, KX_STATUS_BASIC_OPTIMAL);
        continue;
      }
      expect_optimal_unresolved(on, off, m);
      if (level == kEli && has_line(on, "eli")) ++eliminated;
    }
    if (off.status != KX_STATUS_BASIC_OPTIMAL) continue;
    ++solved;
    const Outcome warm = run(k, kEli, &off);
    expect_optimal_unresolved(warm, off, m);
  }
  EXPECT_GE(solved, 130);
  EXPECT_GE(eliminated, 120);
}
