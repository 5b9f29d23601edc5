// MIP presolve through KXsolveMIP on models with quadratic objectives: the known optimum
// at the default presolve level (and at 0), the point feasible in the model as loaded.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api_mip_presolve_quad.h"

using namespace mipapi;
using namespace mipfam;
using namespace mipquad;


TEST(ApiMipPresolveQp, FixedColumnOfACrossTermBecomesACost) {
  // min (y + z)^2 + (x - 2.6)^2 s.t. x + y <= 4, x integer in [0, 5], y in [-10, 10],
  // z fixed at 2: 0.16 at x = 3, y = -2.  Columns x, y, z.
  kxtest::DenseLp lp = make(KX_MIN, {-5.2, 0, 0}, {{1, 1, 0}}, {4}, "L", {0, -10, 2}, {5, 10, 2});
  lp.objConst = 6.76;
  const Quad quad{{-1, -1, -1, -1}, {0, 1, 1, 2}, {0, 1, 2, 2}, {2, 2, 2, 2}};
  for (int level : {0, -1}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Result r = solve_quad(lp, "ICC", quad, level, level != 0);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 0.16, 1e-6);
    EXPECT_TRUE(feasible(lp, "ICC", r.x));
    EXPECT_NEAR(r.x[0], 3.0, 1e-6);
    EXPECT_NEAR(r.x[1], -2.0, 1e-5);
    EXPECT_NEAR(lp.objConst + lp.c[0] * r.x[0] + quad_part(quad, -1, r.x), 0.16, 1e-6);
    if (level != 0) {
      // Presolve built a reduced model without z: "New. size (m, n, ...):  1,  2, ...".
      const std::string &text = log_text();
      const size_t at = text.find("New. size");
      ASSERT_NE(at, std::string::npos) << text;
      int rows = 0, cols = 0;
      ASSERT_EQ(std::sscanf(text.c_str() + text.find("):", at) + 2, " %d, %d", &rows, &cols), 2);
      EXPECT_EQ(cols, 2);
    }
  }
}

// Small convex integer QPs: a positive diagonal, sometimes with a cross term, over the
// random enumerable family; the default level against the optimum of every integer point
// of the box.
TEST(ApiMipPresolveQp, ConvexFamilyKeepsTheEnumeratedOptimum) {
  const uint64_t last = mipfam::family_seeds(200);
  int compared = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    Lcg g(seed * 31337 + 7);
    Family f = random_model(seed);
    f.lp.sense = KX_MIN;
    const int n = f.lp.cols();
    // Each pair once: the loader keeps one term per pair.
    std::vector<double> diag(n, 0.0);
    for (int j = 0; j < n; ++j) diag[j] = g.next(0, 2) == 0 ? 0.0 : 2 * g.next(2, 4);
    Quad quad;
    int a = -1;
    if (n >= 2 && g.next(0, 1)) {
      // A cross term w x_a x_b beside diagonals of at least 4: convex for |w| <= 2.
      a = g.next(0, n - 2);
      diag[a] = std::max(diag[a], 4.0), diag[a + 1] = std::max(diag[a + 1], 4.0);
      quad.row.push_back(-1), quad.c1.push_back(a), quad.c2.push_back(a + 1), quad.q.push_back(g.next(-2, 2));
    }
    for (int j = 0; j < n; ++j)
      if (diag[j] > 0) quad.row.push_back(-1), quad.c1.push_back(j), quad.c2.push_back(j), quad.q.push_back(diag[j]);
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Every integer point of the box.
    bool found = false;
    double best = 0.0;
    std::vector<double> x(f.lp.l);
    do {
      if (feasible(f.lp, f.types, x, 1e-9)) {
        double v = quad_part(quad, -1, x);
        for (int j = 0; j < n; ++j) v += f.lp.c[j] * x[j];
        if (!found || v < best) best = v;
        found = true;
      }
    } while (next_point(f.lp, n, x));
    expect_reference(f, solve_quad(f.lp, f.types, quad, -1), found, best, 1e-6);
    if (::testing::Test::HasFatalFailure()) return;
    compared += found;
  }
  EXPECT_GT(compared, static_cast<int>(last / 5));
}

// min -3 x_j x_p + 2 x_q^2 s.t. x_j + 2 x_p - x_q = 4, x_j free, x_p integer in [0, 5],
// x_q in [0, 5]: through the row the objective is 6 x_p^2 - 3 x_p x_q + 2 x_q^2 - 12 x_p,
// convex, with the optimum -7.125 at x_p = 1, x_q = 0.75, x_j = 2.75.  Presolve takes
// x_j out ("spq") and the reduced model has two columns.
TEST(ApiMipPresolveQp, SingletonOfABilinearTermLeavesThroughItsRow) {
  kxtest::DenseLp lp = make(KX_MIN, {0, 0, 0}, {{1, 2, -1}}, {4}, "E", {-1e30, 0, 0}, {1e30, 5, 5});
  const Quad quad{{-1, -1}, {0, 2}, {1, 2}, {-3, 4}};
  const Result r = solve_quad(lp, "CIC", quad, -1, true);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, -7.125, 1e-6);
  EXPECT_TRUE(feasible(lp, "CIC", r.x));
  EXPECT_NEAR(r.x[1], 1.0, 1e-6);
  EXPECT_NEAR(r.x[2], 0.75, 1e-5);
  EXPECT_NEAR(quad_part(quad, -1, r.x), -7.125, 1e-5);
  EXPECT_TRUE(has_line(log_text(), "spq", 0)) << log_text();
  const size_t at = log_text().find("New. size");
  ASSERT_NE(at, std::string::npos);
  int rows = 0, cols = 0;
  ASSERT_EQ(std::sscanf(log_text().c_str() + log_text().find("):", at) + 2, " %d, %d", &rows, &cols), 2);
  EXPECT_EQ(cols, 2);
}

// The integer family with a free column x_j in an equality row over the integer columns
// and one objective term w x_j x_p, convex through the row: the default level against
// the enumeration of the integer points (x_j follows from its row).  Where the model
// the search works on is not convex as written (the barrier method says so in the log),
// its relaxations go to the local solver and the optimum is reported as a local one.
TEST(ApiMipPresolveQp, BilinearSingletonFamilyKeepsTheEnumeratedOptimum) {
  const uint64_t last = mipfam::family_seeds(200);
  int compared = 0, taken = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    Lcg g(seed * 7919 + 3);
    Family f = random_model(seed);
    f.lp.sense = KX_MIN;
    const int n = f.lp.cols(), jx = n;
    // The singleton's row x_j + sum a_c x_c = b, with a_p != 0.
    std::vector<double> row(n + 1, 0.0);
    for (int c = 0; c < n; ++c) row[c] = g.next(-2, 2);
    const int p = g.next(0, n - 1);
    if (row[p] == 0.0) row[p] = g.next(0, 1) ? 1 : -1;
    row[jx] = 1;
    for (auto &a : f.lp.a) a.push_back(0.0);
    f.lp.a.push_back(row);
    f.lp.b.push_back(g.next(-3, 3));
    f.lp.types += 'E';
    f.lp.l.push_back(-1e30), f.lp.u.push_back(1e30), f.lp.c.push_back(g.next(-2, 2));
    f.types += 'C';
    // w with -a_p w > 0; the diagonals make the substituted Hessian diagonally dominant.
    const double w = (row[p] > 0 ? -1 : 1) * g.next(1, 2);
    Quad quad{{-1}, {p}, {jx}, {w}};
    double cross = 0.0;
    for (int c = 0; c < n; ++c) {
      if (c == p) continue;
      cross += std::fabs(row[c] * w);
      const double d = std::fabs(row[c] * w) + g.next(0, 3);
      if (d > 0) quad.row.push_back(-1), quad.c1.push_back(c), quad.c2.push_back(c), quad.q.push_back(d);
    }
    const double dp = std::max(0.0, cross - 2 * std::fabs(row[p] * w)) + g.next(0, 3);
    if (dp > 0) quad.row.push_back(-1), quad.c1.push_back(p), quad.c2.push_back(p), quad.q.push_back(dp);
    SCOPED_TRACE("seed " + std::to_string(seed));
    bool found = false;
    double best = 0.0;
    std::vector<double> x(f.lp.l);
    do {
      double rest = 0.0;
      for (int c = 0; c < n; ++c) rest += row[c] * x[c];
      x[jx] = f.lp.b.back() - rest;
      if (feasible(f.lp, f.types, x, 1e-9)) {
        double v = quad_part(quad, -1, x);
        for (int c = 0; c <= n; ++c) v += f.lp.c[c] * x[c];
        if (!found || v < best) best = v;
        found = true;
      }
    } while (next_point(f.lp, n, x));
    const Result r = solve_quad(f.lp, f.types, quad, -1, true);
    const bool local = log_text().find("relaxation not convex") != std::string::npos;
    expect_reference(f, r, found, best, 1e-6, local ? KX_STATUS_LOCAL_OPTIMAL : KX_STATUS_OPTIMAL);
    if (::testing::Test::HasFatalFailure()) return;
    compared += found;
    taken += has_line(log_text(), "spq", -1);
  }
  EXPECT_GT(compared, static_cast<int>(last / 5));
  EXPECT_GT(taken, static_cast<int>(last / 10));
}

// A continuous column of a quadratic objective that sits in two parallel rows only: the
// duplicate-row pass must not change its unit (its quadratic terms would keep the old
// one).  Model from a random sweep of small convex MIQPs (seed 541): the optimum 129.859155
// at x = (1, 0, -1, 0, 0, -0.0563380, 0.4788732), from enumeration of the integer points
// with the two continuous columns solved from their optimality conditions.  Cases: the
// model as loaded at the default level and at 0; the model with four integer columns at
// their optimal values and a cutoff above the optimum (the cutoff is read in the reduced
// model's measure, which a wrong unit shifted past it: "infeasible").
TEST(ApiMipPresolveQp, ContinuousColumnOfAQuadraticObjectiveKeepsItsUnit) {
  kxtest::DenseLp lp = make(KX_MIN, {10, 80, -50, -10, -10, 50, -60},
                            {{-4, 4, 3, 0, -1, 0, -1}, {-4, -2, 0, 1, 3, 0, -1}}, {1, -4}, "LL",
                            {-1, -2, -2, 0, 0, -1, -2}, {1, 2, -1, 1, 3, 1, 3});
  const std::vector<std::vector<double>> Q = {
      {130, 0, 10, 40, -30, -30, 30}, {0, 140, 40, -20, -30, 20, 20}, {10, 40, 50, 10, 0, 0, 10},
      {40, -20, 10, 60, 30, -10, 0},  {-30, -30, 0, 30, 90, 10, 10},  {-30, 20, 0, -10, 10, 100, -30},
      {30, 20, 10, 0, 10, -30, 80}};
  Quad quad;
  for (int i = 0; i < 7; ++i)
    for (int j = i; j < 7; ++j)
      if (Q[i][j] != 0) quad.row.push_back(-1), quad.c1.push_back(i), quad.c2.push_back(j), quad.q.push_back(Q[i][j]);
  const std::string types = "IIIBICC";
  const std::vector<double> xOpt = {1, 0, -1, 0, 0, -4.0 / 71.0, 34.0 / 71.0};
  struct Case {
    const char *name;
    int level;
    bool fixedWithCutoff;
  };
  for (const Case &cs : {Case{"default level", -1, false}, Case{"level 0", 0, false},
                         Case{"fixed integers and a cutoff", -1, true}}) {
    SCOPED_TRACE(cs.name);
    kxtest::DenseLp m = lp;
    if (cs.fixedWithCutoff)
      for (int j : {0, 2, 3, 4}) m.l[j] = m.u[j] = xOpt[j];
    ::EnvModel em;
    ASSERT_EQ(mipapi::load_mip(em.model, m, types), 0);
    ASSERT_EQ(KXloadQCData(em.model, static_cast<int>(quad.row.size()), quad.row.data(), quad.c1.data(),
                           quad.c2.data(), quad.q.data()),
              0);
    if (cs.level >= 0) KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, cs.level);
    if (cs.fixedWithCutoff) {
      KXsetModelIntParameter(em.model, KX_IPARAM_MIP_USECUTOFFOBJ, 1);
      KXsetModelDouParameter(em.model, KX_DPARAM_MIP_CUTOFFOBJ, 139.487688);
    }
    const Result r = mipapi::solve(em.model);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 129.859155, 1e-5);
    ASSERT_EQ(r.x.size(), 7u);
    EXPECT_TRUE(feasible(m, types, r.x));
    for (int j = 0; j < 7; ++j) EXPECT_NEAR(r.x[j], xOpt[j], 1e-4) << "column " << j;
    double v = quad_part(quad, -1, r.x);
    for (int j = 0; j < 7; ++j) v += lp.c[j] * r.x[j];
    EXPECT_NEAR(v, 129.859155, 1e-5);
  }
}
