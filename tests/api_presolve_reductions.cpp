// Equality-row and single-column reductions of LP presolve: singleton and doubleton
// equality rows, implied-free column singletons, empty columns, crossed bounds and the
// guards that refuse a reduction.  Each small LP is solved with the presolve level bits
// that reach the reduction, at the full level and without presolve: the optimum must
// agree, the postsolved solution must be primal and dual feasible and complementary,
// and its basis must hold exactly one basic entry per row.  The sizes that presolve
// logs after its last pass show whether a reduction acted or was refused.  A seeded set
// of random LPs full of short equality rows and column singletons closes the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "api_presolve_support.h"
#include "api_support.h"

using namespace presolvetest;

namespace {

constexpr double INF = 1e30;
constexpr int kFull = 126;

struct Lp {
  int sense = KX_MIN;
  std::vector<std::vector<double>> a;  // dense rows
  std::string types;
  std::vector<double> b, c, l, u;
};

int load(KXmodel m, const Lp &p) {
  return presolvetest::load_dense_lp(m, p.sense, p.a, p.types, p.b, p.c, p.l, p.u);
}

using Outcome = LevelRun;

// Rows printed by the pass lines of the log ("\n tag rows cols nnz time"): those of the
// first line with the given tag, or of the last pass line when tag is null.
int logged_rows(const std::string &log, const char *tag) {
  int rows = -1;
  size_t pos = 0;
  while ((pos = log.find("\n ", pos)) != std::string::npos) {
    char t[8] = {0};
    int r = 0, c = 0, z = 0;
    if (std::sscanf(log.c_str() + pos + 2, "%7s %d %d %d", t, &r, &c, &z) == 4 &&
        std::string(t).size() == 3) {
      if (tag && std::string(t) == tag) return r;
      if (!tag) rows = r;
    }
    pos += 2;
  }
  return tag ? -1 : rows;
}

Outcome run(const Lp &p, int level) { return run_at_level(p, level); }

// Rows of the last pass line of o's log, -1 when there is none.
int rows_left(const Outcome &o) { return logged_rows(o.log, nullptr); }

struct Case {
  const char *name;
  Lp lp;
  int level;        // the level bits that reach the reduction
  const char *tag;  // pass line whose row count shows the reduction (null: the last)
  int rows;         // rows on that line
};

std::vector<Case> cases() {
  return {
      // x0 + x1 <= 0 forces x0 = x1 = 0 ('spb').  Its columns' rows follow at once:
      // x1 + x2 = 3 fixes x2 = 3; x1 + x3 + x4 = 2 becomes the doubleton x3 + x4 = 2,
      // whose singleton x4 goes onto x3 (now in [0, 2]); x0 + x2 + x5 <= 9 becomes
      // x5 + s = 6 and its slack goes onto x5.  Only x3 + x5 >= 1 is left.
      {"forcing_row_then_singleton_and_doubleton_rows",
       {KX_MIN, {{1, 1, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0}, {0, 1, 0, 1, 1, 0},
                 {0, 0, 0, 1, 0, 1}, {1, 0, 1, 0, 0, 1}},
        "LEEGL", {0, 3, 2, 1, 9}, {1, 2, -1, 1, 3, 2}, {0, 0, 0, 0, 0, 0}, {4, 4, 4, 4, 4, 4}},
       6, "spb", 1},
      // x2 only in the equality x0 + x1 - x2 = -1 with x0 in [0, 3], x1 in [0, 4]: the row
      // keeps x2 in [1, 8] inside its bounds [0, 10], so x2 is implied free and goes
      // with the row, its cost moving onto x0 and x1.
      {"implied_free_singleton",
       {KX_MAX, {{1, 1, -1}, {1, -1, 0}, {2, 1, 0}}, "ELL", {-1, 1, 6}, {2, 1, -1},
        {0, 0, 0}, {3, 4, 10}},
       2, "sp1", 2},
      // x1 is a singleton of the doubleton x0 + 2 x1 = 4 but not implied free (x0 in
      // [0, 6] lets x1 reach -1): it is substituted onto x0, whose bounds become [0, 4].
      {"doubleton_with_column_singleton",
       {KX_MIN, {{1, 2, 0}, {1, 0, 1}, {1, 0, -1}}, "EGL", {4, 3, 1}, {1, -3, 2},
        {0, 0, 0}, {6, 10, 5}},
       2, "sp1", 2},
      // x0 + 10 x1 = 5 with the singleton x0 in [0, 1]: x1 would get coefficient 10
      // against a pivot of 1, which the stability test refuses; nothing else applies.
      {"doubleton_refused_by_stability",
       {KX_MIN, {{1, 10, 0}, {0, 1, 1}}, "EL", {5, 8}, {1, -1, -1}, {0, 0, 0}, {1, 10, 5}},
       2, nullptr, 2},
      // The same with coefficient 5 (at most 5 |a_c| + 1): x0 goes onto x1, and the
      // rest follows.
      {"doubleton_accepted_by_stability",
       {KX_MIN, {{1, 5, 0}, {0, 1, 1}}, "EL", {5, 8}, {1, -1, -1}, {0, 0, 0}, {1, 10, 5}},
       2, nullptr, 0},
      // x0 + x1 = 3 with x0 also in row 1 and x1 also in row 2 (no column singleton): x0
      // goes out through the row and row 1 gets x1 in its place.  The core reductions
      // take such doubletons once the elimination bit is on.
      {"doubleton_with_second_row",
       {KX_MIN, {{1, 1, 0, 0}, {2, 0, 1, 0}, {0, 1, 0, 1}, {0, 0, 1, 1}}, "ELGL",
        {3, 8, 1, 6}, {-1, 2, 1, -2}, {0, 0, 0, 0}, {3, 3, 5, 5}},
       18, "sp1", 3},
      // The same with row 1 = 2 x0 + 2 x1 + x2 <= 10: x1's new coefficient there is
      // 2 - 1 * 2 / 1 = 0 and is dropped, leaving x2 <= 4, a bound.
      {"doubleton_second_row_coefficient_cancels",
       {KX_MAX, {{1, 1, 0, 0}, {2, 2, 1, 0}, {0, 1, 0, 1}, {0, 0, 1, 1}}, "ELGL",
        {3, 10, 1, 6}, {1, 2, 1, 1}, {0, 0, 0, 0}, {3, 3, 5, 5}},
       18, "sp1", 2},
      // x1 = -1e9 - x0 - x2 with x0, x2 in [0, 0.5]: the row implies x1 >= -1e9 - 1,
      // beyond 1e8, while x1's own bound -1e10 is not farther out by a factor 1e8: x1
      // is not taken as implied free.  Its row has three entries, so it stays.
      {"implied_bound_beyond_1e8",
       {KX_MIN, {{1, 1, 1}, {1, 0, 1}}, "EG", {-1e9, 0.5}, {1, -1, 2}, {0, -1e10, 0},
        {0.5, INF, 0.5}},
       2, nullptr, 2},
      // The same with x1 >= -1e18, 1e8 times farther out than -1e9 - 1: implied free.
      {"implied_bound_beyond_1e8_far_own_bound",
       {KX_MIN, {{1, 1, 1}, {1, 0, 1}}, "EG", {-1e9, 0.5}, {1, -1, 2}, {0, -1e18, 0},
        {0.5, INF, 0.5}},
       2, "sp1", 1},
      // Empty columns: x2 appears in no row, with a cost of each sign and zero.
      {"empty_column_positive_cost",
       {KX_MIN, {{1, 1, 0}}, "G", {2}, {1, 1, 3}, {0, 0, -5}, {4, 4, 3}}, 2, nullptr, 0},
      {"empty_column_negative_cost",
       {KX_MIN, {{1, 1, 0}}, "G", {2}, {1, 1, -3}, {0, 0, -5}, {4, 4, 3}}, 2, nullptr, 0},
      {"empty_column_zero_cost",
       {KX_MAX, {{1, 1, 0}}, "L", {2}, {1, 1, 0}, {0, 0, -5}, {4, 4, 3}}, 2, nullptr, 0},
      {"empty_free_column_zero_cost",
       {KX_MIN, {{1, -1, 0}}, "G", {-2}, {1, 1, 0}, {0, 0, -INF}, {4, 4, INF}}, 2, "sp1", 1},
      // x0 in [2, 2 - 5e-8]: crossed by less than the feasibility tolerance, merged at the
      // midpoint and fixed.
      {"crossed_bounds_within_tolerance",
       {KX_MIN, {{1, 1, 1}, {1, -1, 0}}, "GL", {3, 1}, {1, 2, 3}, {2, 0, 0},
        {2 - 5e-8, 5, 5}},
       2, "sp1", 1},
  };
}

}  // namespace

TEST(PresolveReductions, EachReductionMatchesNoPresolve) {
  for (const Case &k : cases()) {
    SCOPED_TRACE(k.name);
    const int rows = static_cast<int>(k.lp.b.size());
    const Outcome off = run(k.lp, 0);
    ASSERT_EQ(off.status, KX_STATUS_BASIC_OPTIMAL);
    const Outcome alone = run(k.lp, k.level);
    expect_optimal(alone, off, rows);
    EXPECT_EQ(k.tag ? logged_rows(alone.log, k.tag) : rows_left(alone), k.rows) << alone.log;
    const Outcome all = run(k.lp, kFull);
    expect_optimal(all, off, rows);
  }
}

// x0 + x1 <= 0 forces x1 = 0, after which x1 + x2 = 7 asks x2 in [0, 4] for 7: the
// model is infeasible with every level that reaches the reductions behind the forcing
// row.
TEST(PresolveReductions, SingletonRowLeftByAForcingRowIsInfeasible) {
  const Lp p{KX_MIN, {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}, "LEL", {0, 7, 9}, {1, 1, 1},
             {0, 0, 0}, {4, 4, 4}};
  const Outcome off = run(p, 0);
  ASSERT_EQ(off.rc, 0);
  EXPECT_EQ(off.status, KX_STATUS_INFEASIBLE);
  for (const int level : {2, 6, kFull}) {
    SCOPED_TRACE(level);
    const Outcome on = run(p, level);
    ASSERT_EQ(on.rc, 0);
    EXPECT_EQ(on.status, KX_STATUS_INFEASIBLE);
  }
}

// min -x0 with x1 + x2 <= 0 forcing x1 = x2 = 0, after which x0 - x1 >= -3 leaves x0
// unbounded above: x0 = t, x1 = x2 = 0 is feasible for every t >= 0.  The reductions
// behind the forcing row find the unbounded column; no level may call the model
// infeasible.
TEST(PresolveReductions, ColumnFreedByAForcingRowIsUnbounded) {
  const Lp p{KX_MIN, {{0, 1, 1}, {1, -1, 0}}, "LG", {0, -3}, {-1, 1, 1}, {0, 0, 0},
             {INF, 4, 4}};
  for (const int level : {0, 2, 4, 6, kFull}) {
    SCOPED_TRACE(level);
    const Outcome on = run(p, level);
    ASSERT_EQ(on.rc, 0);
    EXPECT_TRUE(on.status == KX_STATUS_UNBOUNDED || on.status == KX_STATUS_INFORUNB)
        << "status " << on.status;
  }
}

// A random bounded LP built around short rows (see the test below).
Lp random_lp(std::mt19937 &gen) {
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  const int m = 3 + static_cast<int>(gen() % 6), n = 3 + static_cast<int>(gen() % 7);
  Lp p;
  p.sense = gen() % 2 ? KX_MIN : KX_MAX;
  p.a.assign(m, std::vector<double>(n, 0.0));
  auto coef = [&] {
    double v = std::round(8 * U(gen)) / 2;
    return v == 0.0 ? 1.0 : v;
  };
  for (int i = 0; i < m; ++i) {
    const int kind = static_cast<int>(gen() % 4);
    if (kind <= 1) {
      // A short row: one or two entries.
      const int len = 1 + kind, j0 = static_cast<int>(gen() % n);
      p.a[i][j0] = coef();
      if (len == 2) p.a[i][(j0 + 1 + gen() % (n - 1)) % n] = coef();
    } else {
      for (int j = 0; j < n; ++j)
        if (gen() % 100 < 40) p.a[i][j] = coef();
    }
  }
  // Columns that should be singletons lose all but one of their entries.
  for (int j = 0; j < n; ++j) {
    if (gen() % 3 != 0) continue;
    int keep = -1;
    for (int i = 0; i < m; ++i)
      if (p.a[i][j] != 0.0 && (keep < 0 || gen() % 2)) keep = i;
    for (int i = 0; i < m; ++i)
      if (i != keep) p.a[i][j] = 0.0;
  }
  p.c.resize(n);
  p.l.resize(n);
  p.u.resize(n);
  std::vector<double> x0(n);
  for (int j = 0; j < n; ++j) {
    p.c[j] = std::round(6 * U(gen));
    const int kind = static_cast<int>(gen() % 12);
    p.l[j] = std::round(3 * U(gen)) - 1;
    p.u[j] = p.l[j] + 1 + static_cast<double>(gen() % 4);
    if (kind == 0) p.l[j] = -INF;
    if (kind == 1) p.u[j] = INF;
    if (kind == 2) {
      p.l[j] = -INF;
      p.u[j] = INF;
    }
    if (kind == 3) p.u[j] = p.l[j];
    x0[j] = p.l[j] <= -INF ? (p.u[j] >= INF ? 0.5 : p.u[j] - 0.5)
                           : p.u[j] >= INF ? p.l[j] + 0.5 : 0.5 * (p.l[j] + p.u[j]);
  }
  for (int i = 0; i < m; ++i) {
    double act = 0;
    int len = 0;
    for (int j = 0; j < n; ++j) {
      act += p.a[i][j] * x0[j];
      len += p.a[i][j] != 0.0;
    }
    const int s = len <= 2 ? (gen() % 4 ? 0 : 1 + static_cast<int>(gen() % 2))
                           : static_cast<int>(gen() % 3);
    p.types += s == 0 ? 'E' : s == 1 ? 'L' : 'G';
    p.b.push_back(act + (s == 0 ? 0.0 : s == 1 ? std::round(2 * std::fabs(U(gen)))
                                                 : -std::round(2 * std::fabs(U(gen)))));
    // Now and then a row of boxed columns sits at one of its activity limits, so that
    // it forces its columns and leaves short rows behind.
    double lo = 0, hi = 0;
    bool boxed = len > 0;
    for (int j = 0; j < n; ++j) {
      if (p.a[i][j] == 0.0) continue;
      if (p.l[j] <= -INF || p.u[j] >= INF) boxed = false;
      lo += std::min(p.a[i][j] * p.l[j], p.a[i][j] * p.u[j]);
      hi += std::max(p.a[i][j] * p.l[j], p.a[i][j] * p.u[j]);
    }
    if (boxed && len >= 2 && gen() % 2 == 0) p.b[i] = s == 1 ? lo : s == 2 ? hi : gen() % 2 ? lo : hi;
  }
  return p;
}

// Random bounded LPs built around short rows: equality rows of one or two entries,
// columns that appear in one row only, a few free or one-sided columns and mixed row
// senses.  Every level that reaches the reductions of this file, alone and at the full
// level, must agree with the solve without presolve.
TEST(PresolveReductions, RandomShortRowsAndSingletonsAgreeWithNoPresolve) {
  std::mt19937 gen(20261219u);
  int solved = 0, reducedAway = 0;
  for (int t = 0; t < 400; ++t) {
    SCOPED_TRACE("model " + std::to_string(t));
    const Lp p = random_lp(gen);
    const int m = static_cast<int>(p.b.size());
    const Outcome off = run(p, 0);
    ASSERT_EQ(off.rc, 0);
    for (const int level : {kFull, 2, 6, 8, 18, 32, 40}) {
      SCOPED_TRACE("level " + std::to_string(level));
      const Outcome on = run(p, level);
      ASSERT_EQ(on.rc, 0);
      if (off.status != KX_STATUS_BASIC_OPTIMAL) {
        EXPECT_NE(on.status, KX_STATUS_BASIC_OPTIMAL);
        continue;
      }
      expect_optimal(on, off, m);
      if (level == kFull && rows_left(on) == 0) ++reducedAway;
    }
    if (off.status == KX_STATUS_BASIC_OPTIMAL) ++solved;
  }
  EXPECT_GE(solved, 180);
  EXPECT_GE(reducedAway, 40) << solved;
}

// The same kind of models solved first without presolve and then again with it: the
// second presolve starts from the basis of the first solve (the substitutions and
// fixings carry the start statuses), and the postsolved result must still satisfy the
// optimality conditions with one basic entry per row.
TEST(PresolveReductions, RandomResolvesFromAStartBasis) {
  std::mt19937 gen(20261220u);
  int solved = 0;
  for (int t = 0; t < 200; ++t) {
    SCOPED_TRACE("model " + std::to_string(t));
    const Lp p = random_lp(gen);
    const int m = static_cast<int>(p.b.size());
    for (const int level : {kFull, 6}) {
      SCOPED_TRACE("level " + std::to_string(level));
      EnvModel em;
      Outcome off, on;
      ASSERT_EQ(load(em.model, p), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
      ASSERT_EQ(KXoptimize(em.model, KX_METHOD_AUTO, &off.status), 0);
      if (off.status != KX_STATUS_BASIC_OPTIMAL) break;
      ASSERT_EQ(KXgetObjective(em.model, &off.obj), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, level), 0);
      on.rc = KXoptimize(em.model, KX_METHOD_AUTO, &on.status);
      if (on.status == KX_STATUS_BASIC_OPTIMAL) {
        EXPECT_EQ(KXgetObjective(em.model, &on.obj), 0);
        on.kkt = check_solution(em.model);
      }
      expect_optimal(on, off, m);
      if (level == kFull) ++solved;
    }
  }
  EXPECT_GE(solved, 90);
}

// A quadratic equality x0^2 + x1^2 - x2 + x3 = 1 (x3 fixed at 1) whose linear
// singleton x2 (no lower bound) the objective pushes down: at an optimum the row holds
// with equality anyway, so presolve relaxes it to x0^2 + x1^2 - x2 <= 0, a convex row
// the barrier accepts.  The optimum of min x0 + x1 + x2 + x3 is x0 = x1 = -1/2,
// x2 = 1/2, objective 1/2.
TEST(PresolveReductions, QuadraticEqualityRelaxedByItsPushedSingleton) {
  EnvModel em;
  const double c[] = {1, 1, 1, 1}, b[] = {1}, l[] = {-5, -5, -INF, 1}, u[] = {5, 5, 100, 1};
  const double a[] = {-1, 1};
  const int beg[] = {0, 0, 0, 1, 2}, idx[] = {0, 0};
  ASSERT_EQ(KXloadLPData(em.model, 1, 4, KX_MIN, 0.0, c, b, "E", 2, beg, nullptr, a, idx, l, u),
            0);
  const int qr[] = {0, 0}, q1[] = {0, 1}, q2[] = {0, 1};
  const double qv[] = {2, 2};
  ASSERT_EQ(KXloadQCData(em.model, 2, qr, q1, q2, qv), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 2), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  double x[4], obj = 0;
  ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
  ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
  EXPECT_NEAR(obj, 0.5, 1e-6);
  EXPECT_NEAR(x[0], -0.5, 1e-5);
  EXPECT_NEAR(x[1], -0.5, 1e-5);
  EXPECT_NEAR(x[2], 0.5, 1e-5);
  EXPECT_NEAR(x[0] * x[0] + x[1] * x[1] - x[2] + x[3], 1.0, 1e-6);
  // Without presolve the equality is not convex.
  EnvModel off;
  ASSERT_EQ(KXloadLPData(off.model, 1, 4, KX_MIN, 0.0, c, b, "E", 2, beg, nullptr, a, idx, l, u),
            0);
  ASSERT_EQ(KXloadQCData(off.model, 2, qr, q1, q2, qv), 0);
  ASSERT_EQ(KXsetModelIntParameter(off.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  EXPECT_EQ(KXoptimize(off.model, KX_METHOD_BARRIER, &status), KXERR_MODEL_NOT_CONVEX);
}

// The same row without the fixed column: relaxing the equality is the only change
// presolve makes, and it must still reach the solver.  min x0 + x1 + x2 with
// x2 >= x0^2 + x1^2 - 1: x0 = x1 = -1/2, x2 = -1/2, objective -3/2.
TEST(PresolveReductions, RelaxedQuadraticEqualityAloneStillBuildsTheReducedModel) {
  EnvModel em;
  const double c[] = {1, 1, 1}, b[] = {1}, l[] = {-5, -5, -INF}, u[] = {5, 5, 100};
  const double a[] = {-1};
  const int beg[] = {0, 0, 0, 1}, idx[] = {0};
  ASSERT_EQ(KXloadLPData(em.model, 1, 3, KX_MIN, 0.0, c, b, "E", 1, beg, nullptr, a, idx, l, u),
            0);
  const int qr[] = {0, 0}, q1[] = {0, 1}, q2[] = {0, 1};
  const double qv[] = {2, 2};
  ASSERT_EQ(KXloadQCData(em.model, 2, qr, q1, q2, qv), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 2), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  double x[3], obj = 0;
  ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
  ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
  EXPECT_NEAR(obj, -1.5, 1e-6);
  EXPECT_NEAR(x[0], -0.5, 1e-5);
  EXPECT_NEAR(x[1], -0.5, 1e-5);
  EXPECT_NEAR(x[0] * x[0] + x[1] * x[1] - x[2], 1.0, 1e-6);
}
