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

namespace {

// Models with variable-bound rows x <= u y (or x <= u (1 - y)) over binaries, equality
// knapsacks whose right-hand side some point meets, three-entry equalities whose two
// continuous singletons sum to a bounded column, and a few general rows.  With
// continuous false every column is integer and the optimum is enumerated.
Family structured_model(uint64_t seed, bool continuous) {
  Lcg g(seed * 104729 + 7);
  Family f;
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  const int nb = g.next(1, 2), ng = g.next(2, continuous ? 4 : 3);
  auto add_col = [&](double l, double u, char t) {
    f.lp.l.push_back(l);
    f.lp.u.push_back(u);
    f.lp.c.push_back(g.next(0, 4) == 0 ? 0.0 : g.next(-4, 4));
    f.types += t;
    for (auto &row : f.lp.a) row.push_back(0.0);
    return static_cast<int>(f.lp.l.size()) - 1;
  };
  auto add_row = [&](std::vector<double> row, char sense, double b) {
    row.resize(f.lp.l.size(), 0.0);
    f.lp.a.push_back(row);
    f.lp.types += sense;
    f.lp.b.push_back(b);
  };
  std::vector<int> bins, gens;
  for (int k = 0; k < nb; ++k) bins.push_back(add_col(0, 1, 'I'));
  for (int k = 0; k < ng; ++k) {
    const bool c = continuous && g.next(0, 1) == 0;
    const double l = g.next(0, 3) == 0 ? g.next(-1, 1) : 0;
    gens.push_back(add_col(l, l + g.next(1, continuous ? 5 : 3), c ? 'C' : 'I'));
  }
  // A point that the knapsacks and the variable-bound rows are built around.
  std::vector<double> pt(f.lp.l.size());
  for (size_t j = 0; j < pt.size(); ++j) pt[j] = f.lp.l[j] + g.next(0, static_cast<int>(f.lp.u[j] - f.lp.l[j]));
  for (int x : gens) {
    if (g.next(0, 1) == 0) continue;
    const int y = bins[g.next(0, nb - 1)];
    std::vector<double> row(f.lp.l.size(), 0.0);
    const double u = f.lp.u[x];
    row[x] = 1;
    if (g.next(0, 1)) {
      row[y] = -u;
      add_row(row, 'L', 0);
    } else {
      row[y] = u;
      add_row(row, 'L', u);
    }
  }
  for (int t = g.next(0, 2); t > 0; --t) {
    std::vector<double> row(f.lp.l.size(), 0.0);
    double b = 0;
    for (size_t j = 0; j < row.size(); ++j)
      if (g.next(0, 2) == 0) row[j] = g.next(-3, 3), b += row[j] * pt[j];
    add_row(row, 'E', b + (g.next(0, 5) == 0 ? 1 : 0));
  }
  if (continuous && g.next(0, 1) == 0) {
    // x1 + x2 - x3 = 0 with singletons x1, x2 and x3 bounded by a binary.
    const int x3 = add_col(0, g.next(4, 10), 'C');
    const int x1 = add_col(0, g.next(1, 4), 'C'), x2 = add_col(0, g.next(1, 6), 'C');
    std::vector<double> row(f.lp.l.size(), 0.0);
    row[x1] = 1;
    row[x2] = 1;
    row[x3] = -1;
    add_row(row, 'E', 0);
    std::vector<double> vb(f.lp.l.size(), 0.0);
    vb[x3] = 1;
    vb[bins[0]] = -f.lp.u[x3];
    add_row(vb, 'L', 0);
    std::vector<double> other(f.lp.l.size(), 0.0);
    other[x3] = 1;
    other[gens[0]] = g.next(-2, 2);
    add_row(other, g.next(0, 1) ? 'L' : 'G', g.next(0, 6));
  }
  if (continuous && g.next(0, 2) == 0) {
    // x >= u_t y_t (or x <= b_t - a_t y_t) over new binaries that a set row ties.
    const int x = add_col(0, 10, 'C');
    const bool lower = g.next(0, 1) == 0;
    std::vector<int> ys;
    for (int t = g.next(2, 3); t > 0; --t) ys.push_back(add_col(0, 1, 'I'));
    for (int y : ys) {
      std::vector<double> row(f.lp.l.size(), 0.0);
      row[x] = 1;
      if (lower) {
        row[y] = -g.next(1, 6);
        add_row(row, 'G', 0);
      } else {
        row[y] = g.next(1, 4);
        add_row(row, 'L', g.next(5, 9));
      }
    }
    std::vector<double> set(f.lp.l.size(), 0.0);
    for (int y : ys) set[y] = 1;
    const int kind = g.next(0, 2);
    add_row(set, kind == 0 ? 'E' : kind == 1 ? 'G' : 'L', kind == 0 ? 1 : g.next(1, 2));
    std::vector<double> link(f.lp.l.size(), 0.0);
    link[x] = 1;
    link[gens[0]] = g.next(-2, 2);
    add_row(link, g.next(0, 1) ? 'L' : 'G', g.next(0, 8));
  }
  for (int t = g.next(1, 2); t > 0; --t) {
    std::vector<double> row(f.lp.l.size(), 0.0);
    for (size_t j = 0; j < row.size(); ++j)
      if (g.next(0, 2) > 0) row[j] = g.next(-3, 3);
    const int s = g.next(0, 2);
    add_row(row, s == 0 ? 'E' : s == 1 ? 'L' : 'G', g.next(-2, 6));
  }
  return f;
}

}  // namespace

TEST(ApiMipPresolveDual, StructuredFamilyMatchesEnumeration) {
  const char *env = std::getenv("KAVOR_FAMILY_SEEDS");
  const uint64_t last = env && std::atoi(env) > 0 ? static_cast<uint64_t>(std::atoi(env)) : 300;
  int optimal = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = structured_model(seed, false);
    dump_if_asked(f, seed);
    double best = 0.0;
    const bool found = enumerate(f, &best);
    for (int level : {0, -1}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (level < 0 ? " default level" : " level 0"));
      const Result r = solve_at(f.lp, f.types, level, false);
      ASSERT_EQ(r.rc, 0);
      if (!found) {
        EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
        continue;
      }
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, best, 1e-7);
      EXPECT_TRUE(feasible(f.lp, f.types, r.x));
    }
    optimal += found;
  }
  EXPECT_GT(optimal, static_cast<int>(last / 4));
}

TEST(ApiMipPresolveDual, StructuredMixedFamilyMatchesLevelZero) {
  const char *env = std::getenv("KAVOR_FAMILY_SEEDS");
  const uint64_t last = env && std::atoi(env) > 0 ? static_cast<uint64_t>(std::atoi(env)) : 300;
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
