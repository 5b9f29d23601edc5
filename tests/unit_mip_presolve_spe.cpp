// Equality knapsacks whose columns only the knapsack stops from falling (towards the
// lower bound when the cost is not negative, towards the upper bound when it is not
// positive): the ranges, fixings and conflict edges that the 'spe' pass derives keep an
// optimal point, checked by enumeration.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

namespace {

bool edge(const ConflictGraph *g, int u, int v) {
  std::vector<int> nbr(2 * g->n + 8);
  int cnt = 0;
  cgraph_neighbours(g, u, &cnt, nbr.data());
  for (int k = 0; k < cnt; ++k)
    if (nbr[k] == v) return true;
  return false;
}

// Least cost over the integer points of the rows of lp within [lo, hi] that no edge of g
// (between binaries at 0 or 1) excludes; +inf when there is none.
double enumerate(const kxtest::DenseLp &lp, const std::vector<double> &lo, const std::vector<double> &hi,
                 const ConflictGraph *g) {
  const int n = static_cast<int>(lp.c.size());
  // Literal c is column c at 1, literal ng + c column c at 0 (ng: the graph's columns).
  const int ng = g ? g->n : n;
  std::vector<std::pair<int, int>> excluded;
  if (g)
    for (int u = 0; u < 2 * ng; ++u)
      for (int v = u + 1; v < 2 * ng; ++v)
        if (u % ng < n && v % ng < n && edge(g, u, v)) excluded.emplace_back(u, v);
  std::vector<int> x(n);
  for (int j = 0; j < n; ++j) {
    if (lo[j] > hi[j]) return INFINITY;
    x[j] = static_cast<int>(lo[j]);
  }
  double best = INFINITY;
  auto truth = [&](int lit) { return lit < ng ? x[lit] == 1 : x[lit - ng] == 0; };
  for (;;) {
    bool ok = true;
    for (size_t i = 0; i < lp.b.size() && ok; ++i) {
      double act = 0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * x[j];
      const char s = lp.types[i];
      ok = s == 'E' ? std::fabs(act - lp.b[i]) < 1e-9 : s == 'L' ? act <= lp.b[i] + 1e-9 : act >= lp.b[i] - 1e-9;
    }
    for (const auto &e : excluded)
      if (ok && truth(e.first) && truth(e.second)) ok = false;
    if (ok) {
      double c = 0;
      for (int j = 0; j < n; ++j) c += lp.c[j] * x[j];
      best = std::min(best, c);
    }
    int j = 0;
    while (j < n && x[j] >= static_cast<int>(hi[j])) x[j] = static_cast<int>(lo[j]), ++j;
    if (j == n) break;
    ++x[j];
  }
  return best;
}

struct SpeRun {
  int result;
  double before, after;
  int fixed;
};

SpeRun run(const kxtest::DenseLp &lp) {
  const int n = static_cast<int>(lp.c.size());
  Work w(lp, std::string(n, 'I').c_str());
  for (int j = 0; j < n; ++j) w.ctx.isBinary[j] = lp.l[j] == 0 && lp.u[j] == 1;
  w.ctx.conflicts = cgraph_create(w.ctx.n + w.ctx.XC, 100);
  SpeRun r{};
  r.before = enumerate(lp, lp.l, lp.u, nullptr);
  r.result = mpre_pass_spe(&w.ctx, &w.counts, 1.0);
  std::vector<double> lo(w.ctx.lb, w.ctx.lb + n), hi(w.ctx.ub, w.ctx.ub + n);
  for (int j = 0; j < n; ++j) r.fixed += w.ctx.colCount[j] < 0;
  r.after = enumerate(lp, lo, hi, w.ctx.conflicts);
  return r;
}

}  // namespace

// min x0 + 2x1 + 2x2 + 5x3 s.t. x0 - x1 - x2 + x3 = 1 over binaries: x0 alone makes up
// the right-hand side and is not dearer than x2, which holds -1 and is fixed at 0;
// x0 excludes every other binary.  With 2x1 in a row x0 + 2x1 <= 2 the fixing stays,
// with x0 in a row of its own without x2 it does not; a general integer with the
// right-hand side as coefficient gets range 1.
TEST(MipPresolveSpe, FallingColumns) {
  {
    const auto lp = make({1, 2, 2, 5}, {{1, -1, -1, 1}}, {1}, "E", {0, 0, 0, 0}, {1, 1, 1, 1});
    Work w(lp, "IIII");
    for (int j = 0; j < 4; ++j) w.ctx.isBinary[j] = 1;
    w.ctx.conflicts = cgraph_create(w.ctx.n + w.ctx.XC, 100);
    EXPECT_EQ(mpre_pass_spe(&w.ctx, &w.counts, 1.0), 1);
    EXPECT_LT(w.ctx.colCount[2], 0);
    EXPECT_EQ(w.ctx.ub[2], 0.0);
    EXPECT_TRUE(edge(w.ctx.conflicts, 0, 1));
    EXPECT_TRUE(edge(w.ctx.conflicts, 0, 3));
    EXPECT_TRUE(edge(w.ctx.conflicts, 1, 3));
  }
  {
    // x0's other row holds x2 with a larger weight: still fixed.  x0's other row
    // without x2: raising x0 in place of x2 may break it, nothing is fixed.
    for (int holds : {1, 0}) {
      SCOPED_TRACE(holds);
      const auto lp = make({1, 2, 2, 5}, {{1, -1, -1, 1}, {1, 0, holds ? 2.0 : 0.0, 0}}, {1, 2}, "EL",
                           {0, 0, 0, 0}, {1, 1, 1, 1});
      const SpeRun r = run(lp);
      EXPECT_EQ(r.fixed, holds);
      EXPECT_EQ(r.before, r.after);
    }
  }
  {
    // 3y + x1 - x2 + x3 = 3, y integer in [0, 5] of cost 1: y takes at most one unit.
    const auto lp = make({1, 0, 0, 0, 0, 0, 0}, {{3, 1, -1, 1, 0, 0, 0}}, {3}, "E", {0, 0, 0, 0, 0, 0, 0},
                         {5, 1, 1, 1, 1, 1, 1});
    Work w(lp, "IIIIIII");
    for (int j = 1; j < 7; ++j) w.ctx.isBinary[j] = 1;
    w.ctx.conflicts = cgraph_create(w.ctx.n + w.ctx.XC, 100);
    EXPECT_EQ(mpre_pass_spe(&w.ctx, &w.counts, 1.0), 1);
    EXPECT_EQ(w.ctx.ub[0], 1.0);
  }
}

// Rows that are no equality knapsacks are left alone: a fractional coefficient, a
// continuous column, a fractional right-hand side, an inequality.
TEST(MipPresolveSpe, RowsLeftAlone) {
  struct Case {
    const char *name;
    std::vector<double> a;
    double b;
    const char *sense, *types;
  };
  const Case cases[] = {{"4x + 2.5y = 4", {4, 2.5}, 4, "E", "II"},
                        {"continuous y", {4, 1}, 4, "E", "IC"},
                        {"4x + y = 4.3", {4, 1}, 4.3, "E", "II"},
                        {"4x + y <= 4", {4, 1}, 4, "L", "II"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Work w(make({0, 0}, {c.a}, {c.b}, c.sense, {0, 0}, {5, 10}), c.types);
    EXPECT_EQ(mpre_pass_spe(&w.ctx, &w.counts, 1.0), 0);
    EXPECT_EQ(mpre_pass_spe(&w.ctx, &w.counts, -1.0), 0);
    EXPECT_EQ(w.ctx.ub[0], 5.0);
  }
}

// Seeded random knapsacks over columns that mostly fall freely, with coefficients of
// both signs: the bounds and edges of the pass keep the enumerated optimum.
TEST(MipPresolveSpe, RandomFallingKnapsacks) {
  std::mt19937 rng(20261229);
  auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  int changed = 0, fixed = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const int n = 6, rows = pick(1, 3);
    std::vector<double> c(n), l(n), u(n);
    std::vector<int> dir(n);
    for (int j = 0; j < n; ++j) {
      dir[j] = pick(0, 1) ? 1 : -1;
      const int kind = pick(0, 4);
      l[j] = kind == 4 ? -1 : 0;
      u[j] = kind <= 2 ? 1 : kind == 3 ? 2 : 1;
      c[j] = dir[j] * pick(0, 3);
      if (pick(0, 9) == 0) c[j] = -c[j] + dir[j] * -1;  // now and then against the lock
    }
    std::vector<std::vector<double>> a(rows, std::vector<double>(n, 0.0));
    std::vector<double> b(rows);
    std::string types = "E";
    std::vector<int> x0(n);
    for (int j = 0; j < n; ++j) x0[j] = pick(static_cast<int>(l[j]), static_cast<int>(u[j]));
    double act = 0;
    for (int j = 0; j < n; ++j) {
      static const int coefs[] = {-2, -1, 1, 2, 0};
      a[0][j] = coefs[pick(0, 4)];
      act += a[0][j] * x0[j];
    }
    b[0] = pick(0, 3) == 0 ? pick(-3, 3) : act;
    for (int i = 1; i < rows; ++i) {
      types += 'L';
      for (int j = 0; j < n; ++j)
        if (pick(0, 2) == 0) a[i][j] = dir[j] * pick(1, 2) * (pick(0, 9) == 0 ? -1 : 1);
      b[i] = pick(0, 3);
    }
    const SpeRun r = run(make(c, a, b, types.c_str(), l, u));
    EXPECT_EQ(r.before, r.after);
    changed += r.result == 1;
    fixed += r.fixed > 0;
  }
  EXPECT_GT(changed, 30);
  EXPECT_GT(fixed, 8);
}

// Columns flagged binary whose bounds have since been narrowed to a point: x1 fixed at 1
// measures its z from 1, so neither of its literals stands for "z = 1" any more.  In
// -5x0 + 6x1 = 6 the literal of the complemented x0 (x0 = 0) matches the right-hand
// side after the shift, and in x0 + x1 + x2 = 1 (x2 in [-1, 0]) so does x0 = 1; no
// edge may tie either of them to x1 = 1, which the point (0, 1, 0) takes.
TEST(MipPresolveSpe, FixedBinariesGetNoEdges) {
  const auto lp = make({-5, 3, 2}, {{-5, 6, 0}, {1, 1, 1}}, {6, 1}, "EE", {0, 0, -1}, {1, 1, 3});
  for (double orientation : {1.0, -1.0}) {
    SCOPED_TRACE(orientation);
    Work w(lp, "III");
    for (int j = 0; j < 2; ++j) w.ctx.isBinary[j] = 1;
    w.ctx.conflicts = cgraph_create(w.ctx.n + w.ctx.XC, 100);
    mpre_set_lb(&w.ctx, 1, 1.0);
    mpre_set_ub(&w.ctx, 2, 0.0);
    const int ng = w.ctx.conflicts->n;
    (void)mpre_pass_spe(&w.ctx, &w.counts, orientation);
    EXPECT_FALSE(edge(w.ctx.conflicts, ng + 0, 1));
    EXPECT_FALSE(edge(w.ctx.conflicts, 0, 1));
    std::vector<double> lo(w.ctx.lb, w.ctx.lb + 3), hi(w.ctx.ub, w.ctx.ub + 3);
    EXPECT_EQ(enumerate(lp, lo, hi, w.ctx.conflicts), 3.0);
  }
}
