// MIP presolve dual reductions over set-like rows ('spd') seen from KXsolveMIP: hand
// models with their optima at the level of the pass, at the default level and at 0, a
// row that reductions leave empty and unsatisfiable, and a seeded family of small
// models with set rows, covering rows and switch rows y <= M x whose optimum with
// presolve equals the one without.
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
  std::string types;
  int level;
  double optimum;
  std::vector<double> point;  // empty: any optimal point
};

std::vector<Case> cases() {
  std::vector<Case> c;
  // A packing row: xj takes the row, the others go to 0.
  c.push_back({"packing row", make(KX_MIN, {-5, -2, 0}, {{1, 1, 1}}, {1}, "L", {0, 0, 0}, {1, 1, 1}), "III",
               32, -5.0, {1, 0, 0}});
  // Two covering rows through xj: the cheaper xk and xl cover both.
  c.push_back({"two covering rows",
               make(KX_MIN, {5, 2, 2}, {{1, 1, 0}, {1, 0, 1}}, {1, 1}, "GG", {0, 0, 0}, {1, 1, 1}), "III", 32, 4.0,
               {0, 1, 1}});
  // A maximisation with the packing row written negated.
  c.push_back({"negated packing row", make(KX_MAX, {4, 3, 1}, {{-1, -1, -1}}, {-1}, "G", {0, 0, 0}, {1, 1, 1}),
               "III", 32, 4.0, {1, 0, 0}});
  // A covering row over a complemented literal: xj + (1 - xk) >= 1.
  c.push_back({"complemented covering literal",
               make(KX_MIN, {3, -1, 1}, {{1, -1, 0}, {0, 1, 1}}, {0, 1}, "GG", {0, 0, 0}, {1, 1, 1}), "III", 32,
               1.0, {0, 0, 1}});
  // A continuous singleton beside the set row: its row becomes an equality or its bound
  // tightens, and the optimum stays.
  c.push_back({"continuous singleton",
               make(KX_MIN, {-1, -3, 1, 0}, {{1, 1, 0, 0}, {2, 0, 1, -1}}, {1, 1}, "LG", {0, 0, 0, 0},
                    {1, 1, 5, 3}),
               "IICC", 32, -2.0, {}});
  // 2xj + xk + xl + xm <= 2: xj at 1 is worth more than the two units that fit beside
  // it at 0; xj + xl + 2xk <= 2: xj and xl are worth more than xk.
  c.push_back({"big literal of a unit row",
               make(KX_MIN, {-2.5, -1, -1, -1}, {{2, 1, 1, 1}}, {2}, "L", {0, 0, 0, 0}, {1, 1, 1, 1}), "IIII", 32,
               -2.5, {1, 0, 0, 0}});
  c.push_back({"unit literal of a unit row",
               make(KX_MIN, {-5, -2, -1}, {{1, 1, 2}}, {2}, "L", {0, 0, 0}, {1, 1, 1}), "III", 32, -7.0, {1, 1, 0}});
  // 2xj + xk + xl <= 2 and xk + y <= 1.5: xk and xl become 1 - xj, and come back as 1.
  c.push_back({"units merged into the complement of a big literal",
               make(KX_MIN, {-1.5, -1, -1, -0.1}, {{2, 1, 1, 0}, {0, 1, 0, 1}}, {2, 1.5}, "LL", {0, 0, 0, 0},
                    {1, 1, 1, 1}),
               "IIIC", 32, -2.05, {0, 1, 1, 0.5}});
  // x - y <= 1, x + y >= 2 with y free upward at cost 1: x rises to 5 and y follows.
  c.push_back({"column outgaining its rows' price",
               make(KX_MIN, {-3, 1}, {{1, -1}, {1, 1}}, {1, 2}, "LG", {0, 0}, {5, 10}), "CC", 32, -11.0, {5, 4}});
  return c;
}

}  // namespace

TEST(ApiMipPresolveSpd, HandModelsAtEveryLevel) {
  for (const Case &k : cases()) {
    for (int level : {k.level, -1, 0}) {
      SCOPED_TRACE(std::string(k.name) + " level " + std::to_string(level));
      const Result r = solve_at(k.lp, k.types, level, false);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, k.optimum, 1e-7);
      EXPECT_TRUE(feasible(k.lp, k.types, r.x));
      for (size_t j = 0; j < k.point.size(); ++j) EXPECT_NEAR(r.x[j], k.point[j], 1e-7) << j;
    }
  }
}

// Rows that reductions leave as 0 >= 1: the model has no feasible point at any level,
// also when the reductions remove every column.
TEST(ApiMipPresolveSpd, RowLeftEmptyAndUnsatisfiableIsInfeasible) {
  const kxtest::DenseLp models[] = {
      make(KX_MIN, {1, 1, -1}, {{1, 0, 0}, {0, 1, 1}}, {2, 1}, "GL", {1, 0, 0}, {1, 3, 3}),
      make(KX_MIN, {1, 1}, {{1, 0}, {0, 1}}, {2, 1}, "GL", {1, 0}, {1, 3}),
      make(KX_MIN, {1}, {{1}}, {2}, "G", {1}, {1}),
      // The second row forces x = 1, y = 0 and leaves the first as 0 >= 1.
      make(KX_MIN, {1, 1}, {{-1, 1}, {1, -1}}, {0, 1}, "GG", {0, 0}, {1, 1}),
      make(KX_MIN, {1, 1, 1}, {{-1, 1, 0}, {1, -1, 0}, {0, 0, 1}}, {0, 1, 1}, "GGL", {0, 0, 0}, {1, 1, 2}),
      // y = x + 0.5 leaves through the equality and the second row becomes 0 >= 0.5.
      make(KX_MIN, {1, 0}, {{-1, 1}, {-1, 1}}, {0.5, 1}, "EG", {0, -1e30}, {5, 1e30})};
  for (const kxtest::DenseLp &lp : models) {
    std::string types(lp.l.size(), 'I');
    if (lp.u.back() >= 1e30) types.back() = 'C';
    for (int level : {0x20, 0x10, 0x2 | 0x20, -1, 0}) {
      SCOPED_TRACE(std::to_string(lp.l.size()) + " columns, " + std::to_string(lp.rows()) + " rows, level " +
                   std::to_string(level));
      const Result r = solve_at(lp, types, level, false);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
    }
  }
}

namespace {

// Binaries in set rows (packing, covering, either orientation), switch rows y <= M x
// of continuous columns, a few general rows, costs of both signs, and free or
// implied-free continuous columns defined by equality rows.
Family set_row_model(uint64_t seed) {
  Lcg g(seed * 15485863 + 101);
  Family f;
  f.lp.sense = g.next(0, 3) == 0 ? KX_MAX : KX_MIN;
  const int nb = g.next(2, 6), nc = g.next(0, 2);
  add_binaries(f, nb, [&] { return g.next(-5, 5); });
  for (int j = 0; j < nc; ++j) {
    f.lp.l.push_back(0);
    f.lp.u.push_back(g.next(0, 3) == 0 ? 1e30 : g.next(2, 8));
    f.lp.c.push_back(g.next(-3, 3));
    f.types += 'C';
  }
  const int n = nb + nc;
  auto add_row = [&](std::vector<double> row, char sense, double b) {
    f.lp.a.push_back(row);
    f.lp.types += sense;
    f.lp.b.push_back(b);
  };
  const int sets = g.next(1, 4);
  for (int s = 0; s < sets; ++s) {
    std::vector<double> row(n, 0.0);
    int neg = 0, count = 0;
    for (int j = 0; j < nb; ++j) {
      if (g.next(0, 2) == 0) continue;
      const bool comp = g.next(0, 5) == 0;
      row[j] = comp ? -1 : 1;
      neg += comp;
      ++count;
    }
    if (count == 0) continue;
    const int kind = g.next(0, 5);  // 0-2 packing, 3-4 covering, 5 equality
    const double o = g.next(0, 3) == 0 ? -1.0 : 1.0;
    for (double &v : row) v *= o;
    const double b = o * (1.0 - neg);
    if (kind < 3) add_row(row, o > 0 ? 'L' : 'G', b);
    else if (kind < 5) add_row(row, o > 0 ? 'G' : 'L', b);
    else add_row(row, 'E', b);
  }
  for (int j = 0; j < nc; ++j) {
    // y <= M x over one binary.
    std::vector<double> row(n, 0.0);
    row[nb + j] = 1;
    row[g.next(0, nb - 1)] = -g.next(2, 6);
    add_row(row, 'L', 0);
    if (g.next(0, 1)) {
      std::vector<double> cover(n, 0.0);
      cover[nb + j] = 1;
      cover[g.next(0, nb - 1)] = g.next(1, 3);
      add_row(cover, 'G', g.next(1, 3));
    }
  }
  if (g.next(0, 2) == 0) {
    std::vector<double> row(n, 0.0);
    for (int j = 0; j < n; ++j) row[j] = g.next(0, 2) ? g.next(1, 4) : 0;
    add_row(row, 'L', g.next(2, 8));
  }
  if (f.lp.a.empty()) add_row(std::vector<double>(n, 1.0), 'L', nb + 10);
  // Free or implied-free continuous columns z = sum of some columns + d through an
  // equality, used once more in a row of their own or of the model.
  const int nz = g.next(0, 2);
  for (int t = 0; t < nz; ++t) {
    const bool free = g.next(0, 1) == 0;
    f.lp.l.push_back(free ? -1e30 : -100);
    f.lp.u.push_back(free ? 1e30 : 100);
    f.lp.c.push_back(g.next(-2, 2));
    f.types += 'C';
    for (auto &row : f.lp.a) row.push_back(0.0);
    const int cols = static_cast<int>(f.lp.l.size());
    std::vector<double> eq(cols, 0.0);
    eq[cols - 1] = 1;
    for (int j = 0; j < cols - 1; ++j)
      if (g.next(0, 2) == 0 && f.lp.u[j] < 1e29) eq[j] = -g.next(1, 3);
    add_row(eq, 'E', g.next(0, 2) * 0.5);
    std::vector<double> use(cols, 0.0);
    use[cols - 1] = g.next(0, 1) ? 1 : -1;
    use[g.next(0, nb - 1)] = g.next(-2, 2);
    add_row(use, g.next(0, 1) ? 'L' : 'G', g.next(-2, 4));
    if (!free) f.lp.c[cols - 1] = 0;
  }
  return f;
}

}  // namespace

TEST(ApiMipPresolveSpd, SetRowFamilyMatchesLevelZero) {
  const uint64_t last = mipfam::family_seeds(300);
  int compared = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = set_row_model(seed);
    dump_if_asked(f, seed);
    expect_same_as_level_zero(f, seed, &compared, {0x20, 0x10, 0x2 | 0x10 | 0x20, -1});
  }
  EXPECT_GT(compared, static_cast<int>(last / 4));
}

namespace {

// A row of unit binaries and one big binary that excludes them all (units + a xj <= a,
// 2 <= a <= units, some literals complemented), beside one or two rows over the units
// of small integer coefficients; costs in [-5, 5].  Every other seed the other rows
// and the costs leave each unit free to drop its literal and paying to keep it, so
// that the units may follow the big literal.
Family unit_row_model(uint64_t seed) {
  Lcg g(seed);
  const int units = g.next(2, 5), n = units + 1;
  const bool freeUnits = seed % 2 == 0;
  Family f;
  f.lp.sense = !freeUnits && g.next(0, 3) == 0 ? KX_MAX : KX_MIN;
  f.lp.c.resize(n);
  for (double &c : f.lp.c) c = g.next(-5, 5);
  f.lp.l.assign(n, 0.0);
  f.lp.u.assign(n, 1.0);
  f.types = std::string(n, 'I');
  const int a = g.next(2, units);
  std::vector<double> row(n, 1.0);
  row[0] = a;
  double b = a;
  // A complemented literal 1 - x enters as -x with the right-hand side less 1 (or a).
  for (int j = 0; j < n; ++j)
    if (g.next(0, 3) == 0) {
      b -= row[j];
      row[j] = -row[j];
    }
  const bool ge = g.next(0, 1) == 1;
  if (ge) {
    for (double &v : row) v = -v;
    b = -b;
  }
  f.lp.a.push_back(row);
  f.lp.b.push_back(b);
  std::string rt(1, ge ? 'G' : 'L');
  if (freeUnits)
    for (int j = 1; j < n; ++j) f.lp.c[j] = (row[j] * (ge ? -1 : 1) > 0 ? -1 : 1) * g.next(0, 4);
  for (int t = g.next(1, 2); t > 0; --t) {
    std::vector<double> other(n, 0.0);
    for (int j = 1; j < n; ++j) {
      // In an 'L' row a literal x has a coefficient >= 0 and 1 - x one <= 0.
      const double lit = row[j] * (ge ? -1 : 1) > 0 ? 1 : -1;
      other[j] = freeUnits ? lit * g.next(0, 2) : g.next(-2, 2);
    }
    f.lp.a.push_back(other);
    f.lp.b.push_back(g.next(-1, 3));
    rt += freeUnits || g.next(0, 1) ? 'L' : 'G';
  }
  f.lp.types = rt;
  return f;
}

}  // namespace

TEST(ApiMipPresolveSpd, UnitRowFamilyMatchesEnumeration) {
  const uint64_t last = mipfam::family_seeds(300);
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = unit_row_model(seed);
    dump_if_asked(f, seed);
    double best = 0.0;
    const bool found = enumerate(f, &best);
    expect_enumerated(f, seed, found, best, {0x20, -1, 0});
  }
}
