// The 'sp5' pass through KXsolveMIP: seeded models built around an integer column with
// two entries, one in an equality of three entries (a set row or not), with set rows
// that repeat the equality on its pair, parallel rows and rows of other columns, solved
// at the pass's level, the default and 0 against their enumeration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

using namespace mipfam;

namespace {

Family sp5_model(uint64_t seed) {
  Lcg g(seed * 104729 + 7);
  Family f;
  const int n = g.next(4, 7);
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  add_binaries(f, n, [&] { return g.next(-4, 4); });
  // Columns 0 and 1 are the pair, column 2 the column of two entries.
  const int u = 0, v = 1, j = 2;
  auto add = [&](std::vector<double> row, char s, double b) {
    f.lp.a.push_back(std::move(row));
    f.lp.types += s;
    f.lp.b.push_back(b);
  };
  std::vector<double> lit(n, 1.0);
  for (int k = 0; k < 3; ++k) lit[k] = g.next(0, 2) == 0 ? -1.0 : 1.0;
  const bool setRow = g.next(0, 3) != 0;
  {
    std::vector<double> R(n, 0.0);
    double b = 1.0;
    for (int k = 0; k < 3; ++k) {
      R[k] = setRow ? lit[k] : lit[k] * g.next(1, 3);
      if (lit[k] < 0) b -= setRow ? 1.0 : 0.0;
    }
    if (!setRow) b = g.next(0, 4);
    const bool eq = g.next(0, 4) != 0;
    add(R, eq ? 'E' : 'L', b);
  }
  // j's other row.
  {
    std::vector<double> Q(n, 0.0);
    const int shape = g.next(0, 3);
    Q[j] = g.next(-3, 3);
    if (Q[j] == 0.0) Q[j] = 1.0;
    if (shape == 0) {
      // The set row on the pair with j's literal, same or complemented, and others.
      Q[u] = lit[u], Q[v] = lit[v];
      const bool same = g.next(0, 1) == 1;
      Q[j] = same ? lit[j] : -lit[j];
      double b = 1.0;
      for (int k : {u, v, j}) b -= Q[k] < 0 ? 1.0 : 0.0;
      for (int k = 3; k < n; ++k)
        if (g.next(0, 2) == 0) Q[k] = 1.0;
      add(Q, g.next(0, 3) == 0 ? 'E' : 'L', b);
    } else {
      for (int k = 3; k < n; ++k)
        if (g.next(0, 1)) Q[k] = g.next(-3, 3);
      add(Q, g.next(0, 1) ? 'L' : 'G', g.next(-2, 3));
    }
  }
  // Rows on the pair: a set row with R's literals, or a row parallel to R on the pair.
  const int extra = g.next(0, 3);
  for (int t = 0; t < extra; ++t) {
    std::vector<double> row(n, 0.0);
    const int kind = g.next(0, 2);
    if (kind == 0) {
      row[u] = lit[u], row[v] = lit[v];
      double b = 1.0 - (lit[u] < 0) - (lit[v] < 0);
      for (int k = 3; k < n; ++k)
        if (g.next(0, 2) == 0) row[k] = 1.0;
      add(row, 'L', b);
    } else if (kind == 1) {
      const double m = g.next(1, 2) * (g.next(0, 1) ? 1 : -1);
      row[u] = m * f.lp.a[0][u], row[v] = m * f.lp.a[0][v];
      for (int k = 3; k < n; ++k)
        if (g.next(0, 1)) row[k] = g.next(-2, 2);
      add(row, g.next(0, 1) ? 'L' : 'G', g.next(-2, 3));
    } else {
      for (int k = 0; k < n; ++k)
        if (k != j && g.next(0, 1)) row[k] = g.next(-3, 3);
      add(row, 'L', g.next(0, 4));
    }
  }
  return f;
}

}  // namespace

TEST(ApiMipPresolveSp5, PairFamilyMatchesEnumeration) {
  EXPECT_GT(expect_family_enumerated(sp5_model, 300, {0x12, -1, 0}), 75);
}

// Rows that the closing pass turns into equalities with a slack column: the optimum and
// the point in the loaded model are those without presolve.  At level 1 no other pass
// settles the model first, so the slack reaches the reduced model and its postsolve.
TEST(ApiMipPresolveSps, SlackRowsKeepTheOptimum) {
  // min 3x + 2z + y: 2x + 3z + y >= 7.5, x - z <= 2, x, z integer, y >= 0 continuous.
  const kxtest::DenseLp lp = make(KX_MIN, {3, 2, 1}, {{2, 3, 1}, {1, -1, 0}}, {7.5, 2}, "GL", {0, 0, 0},
                                  {5, 4, 1e30});
  expect_optimum(lp, "IIC", {1, -1, 0}, kNoLog, 5.5, 1e-9);
}
