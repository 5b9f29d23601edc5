// The 'spg' GUB step seen from KXsolveMIP: a class-6 row whose key binary a set row ties
// to two of its columns loses those two entries, and a seeded family of small models
// with set rows, class-6 rows, variable-upper-bound rows under the items and general
// rows over binaries solves to the optimum of the unpresolved model.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

using namespace mipapi;
using namespace mipfam;

namespace {

// The nonzero count of the first "spg" line of the presolve table, -1 when there is none.
int spg_nonzeros(const std::string &text) {
  for (size_t p = text.find("\n spg"); p != std::string::npos; p = text.find("\n spg", p + 1)) {
    unsigned rows = 0, cols = 0, nnz = 0;
    if (std::sscanf(text.c_str() + p, "\n spg %u %u %u", &rows, &cols, &nnz) == 3) return static_cast<int>(nnz);
  }
  return -1;
}

// n binaries, then c continuous columns on [0, 4]; every continuous column sits under a
// binary of a set row by a variable-upper-bound row.
Family gub_family(uint64_t seed) {
  Lcg g(seed * 2246822519ULL + 7);
  Family f;
  const int n = g.next(4, 8), c = g.next(0, 2);
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  add_binaries(f, n, [&] { return g.next(-5, 5); });
  for (int k = 0; k < c; ++k) {
    f.lp.l.push_back(0);
    f.lp.u.push_back(4);
    f.lp.c.push_back(g.next(-3, 3));
    f.types += 'C';
  }
  const int N = n + c;
  auto add = [&](std::vector<double> row, double b, char s) {
    if (g.next(0, 5) == 0) negate_row(row, b, s);
    f.lp.a.push_back(row);
    f.lp.b.push_back(b);
    f.lp.types += s;
  };
  std::vector<int> setCols;
  const int sets = g.next(1, 3);
  for (int i = 0; i < sets; ++i) {
    std::vector<double> row(N, 0.0);
    double b = 1.0;
    const int len = g.next(2, std::min(n, 4));
    for (int t = 0; t < len; ++t) {
      int j = g.next(0, n - 1);
      while (row[j] != 0.0) j = (j + 1) % n;
      row[j] = g.next(0, 4) == 0 ? -1.0 : 1.0;
      if (row[j] < 0) b -= 1.0;
      setCols.push_back(j);
    }
    add(row, b, g.next(0, 4) == 0 ? 'E' : 'L');
  }
  // Class-6 rows: unit binaries at most M times a key binary.
  for (int i = g.next(0, 2); i > 0; --i) {
    std::vector<double> row(N, 0.0);
    const int y = g.next(0, n - 1);
    const int len = g.next(2, std::min(n - 1, 4));
    for (int t = 0; t < len; ++t) {
      int j = g.next(0, n - 1);
      while (row[j] != 0.0 || j == y) j = (j + 1) % n;
      row[j] = 1.0;
    }
    row[y] = -g.next(2, len + 1);
    add(row, 0.0, g.next(0, 3) == 0 ? 'E' : 'L');
  }
  // Variable-upper-bound rows: the continuous column only with a set-row binary at 1.
  for (int k = 0; k < c; ++k) {
    std::vector<double> row(N, 0.0);
    row[n + k] = 1.0;
    row[setCols[g.next(0, static_cast<int>(setCols.size()) - 1)]] = -g.next(1, 4);
    add(row, 0.0, 'L');
  }
  // General rows over the binaries (one may take a continuous column too).
  for (int i = g.next(1, 3); i > 0; --i) {
    std::vector<double> row(N, 0.0);
    double w = 0.0;
    for (int j = 0; j < n; ++j)
      if (g.next(0, 2) == 0) row[j] = g.next(-3, 5), w += std::max(row[j], 0.0);
    if (c > 0 && g.next(0, 2) == 0) row[n + g.next(0, c - 1)] = g.next(1, 2);
    add(row, std::floor(w * g.next(3, 8) / 10.0), g.next(0, 5) == 0 ? 'G' : 'L');
  }
  return f;
}

}  // namespace

// max x1 + x2 + x3 - 0.5y s.t. x1 + x2 + x3 - 3y <= 0 and x1 + x2 + (1 - y) <= 1: the
// optimum 1.5 at y = 1, x3 = 1 and one of x1, x2.  With the GUB steps alone the class-6
// row becomes x3 - y <= 0 (two of the seven nonzeros go).
TEST(ApiMipPresolveGubSpg, SetRowTiesTwoColumnsToTheKeyBinary) {
  const kxtest::DenseLp lp =
      make(KX_MAX, {1, 1, 1, -0.5}, {{1, 1, 1, -3}, {1, 1, 0, -1}}, {0, 0}, "LL", {0, 0, 0, 0}, {1, 1, 1, 1});
  expect_optimum(lp, "IIII", {0x80, -1, 0}, 0x80, 1.5, 1e-9, [](const Result &r, int level) {
    EXPECT_NEAR(r.x[2] + r.x[3], 2.0, 1e-9);
    EXPECT_NEAR(r.x[0] + r.x[1], 1.0, 1e-9);
    if (level == 0x80) {
      const int nnz = spg_nonzeros(log_text());
      EXPECT_GE(nnz, 0) << log_text();
      EXPECT_LE(nnz, 5) << log_text();
    }
  });
}

TEST(ApiMipPresolveGubSpg, GubFamilyMatchesLevelZero) {
  const uint64_t last = family_seeds(300);
  int optimal = 0, reduced = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = gub_family(seed);
    dump_if_asked(f, seed);
    const Result ref = solve_at(f.lp, f.types, 0, false);
    ASSERT_EQ(ref.rc, 0);
    const bool found = ref.status == KX_STATUS_OPTIMAL;
    optimal += found;
    for (int level : {0x80, -1}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " level " + std::to_string(level));
      const Result r = solve_at(f.lp, f.types, level, level == 0x80);
      if (level == 0x80) reduced += has_line(log_text(), "spg", -1);
      expect_reference(f, r, found, ref.obj, 1e-7);
      if (!found) {
        EXPECT_EQ(r.status, ref.status);
      }
    }
  }
  EXPECT_GT(optimal, 100);
  // The step changes a fair share of the family.
  EXPECT_GT(reduced, 20);
}
