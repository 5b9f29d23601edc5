// Pairs of columns of one pattern where one may stand in for the other, through
// KXsolveMIP: binaries read as literals in set and covering rows, general integers
// dominated row by row, and parallel inequalities each with a binary of its own; the
// optima agree with enumeration and the duplicate pass removes columns on a share.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "api_mip_presolve_family.h"

using mipfam::Lcg;
using mipfam::LogLine;
using mipfam::solve_at;

namespace {

// Two kinds of models with a pair of columns of one pattern where one may stand in for
// the other.  Kind 0: binaries read as literals (x or 1 - x, one reading per column) in
// set rows (at most one true, some as equalities) and covering rows (at least one
// true), each written as it reads or negated; column 0 has a twin in the same rows
// whose literal is read the same way or complemented, and at times a knapsack row
// holds the pair in proportion.  Kind 1: general integers where column 0 uses no more
// of each 'L' row and gives no less to each 'G' row than column 1, at no worse cost,
// in rows that hold both with one sign.  Kind 2: two inequalities parallel on their
// shared integer columns, each with a binary found in no other row.
mipfam::Family dominated_pairs(uint64_t seed) {
  Lcg g(seed * 7919ULL + 11);
  mipfam::Family f;
  kxtest::DenseLp &lp = f.lp;
  lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  const double dir = lp.sense == KX_MIN ? 1.0 : -1.0;
  auto add_row = [&](std::vector<double> row, double b, char s) {
    if (g.next(0, 2) == 0 && s != 'E') mipfam::negate_row(row, b, s);
    lp.a.push_back(row);
    lp.b.push_back(b);
    lp.types += s;
  };
  const int kind = g.next(0, 2);
  if (kind == 2) {
    // Two inequalities over one shared part in a ratio, each with a binary of its own.
    const int n = g.next(2, 4);
    for (int j = 0; j < n + 2; ++j) {
      const int l = j < n ? g.next(-1, 0) : 0;
      lp.l.push_back(l);
      lp.u.push_back(j < n ? l + g.next(1, 3) : 1);
      lp.c.push_back(g.next(-4, 4));
      f.types += 'I';
    }
    std::vector<double> base(n + 2, 0.0);
    for (int j = 0; j < n; ++j) base[j] = g.next(-3, 3);
    base[0] = base[0] == 0.0 ? 1.0 : base[0];
    static const double ratios[] = {1, -1, 2, -2, 0.5};
    for (int t = 0; t < 2; ++t) {
      std::vector<double> row = base;
      for (double &v : row) v *= t == 0 ? 1.0 : ratios[g.next(0, 4)];
      row[n + t] = g.next(-3, 3);
      if (row[n + t] == 0.0) row[n + t] = 2.0;
      lp.a.push_back(row);
      lp.b.push_back(g.next(-4, 4));
      lp.types += g.next(0, 1) ? 'L' : 'G';
    }
    if (g.next(0, 1) == 0) {
      // Another row over the shared columns keeps them from reducing alone.
      std::vector<double> row(n + 2, 0.0);
      for (int j = 0; j < n; ++j) row[j] = g.next(-2, 2);
      add_row(row, g.next(-2, 3), 'L');
    }
  } else if (kind == 0) {
    const int n = g.next(3, 6);
    std::vector<double> lit(n + 1);
    for (int j = 0; j <= n; ++j) {
      lp.c.push_back(g.next(-4, 4));
      lp.l.push_back(0);
      lp.u.push_back(1);
      f.types += 'I';
      lit[j] = g.next(0, 1) ? 1.0 : -1.0;
    }
    const int m = g.next(1, 3);
    for (int i = 0; i < m; ++i) {
      std::vector<double> row(n + 1, 0.0);
      int nNeg = 0;
      for (int j = 0; j <= n; ++j) {
        if (j != 0 && j != n && g.next(0, 1) == 0) continue;
        row[j] = lit[j];
        nNeg += lit[j] < 0;
      }
      const int kind = g.next(0, 2);
      add_row(row, 1.0 - nNeg, kind == 0 ? 'L' : kind == 1 ? 'E' : 'G');
    }
    if (g.next(0, 1) == 0) {
      std::vector<double> row(n + 1, 0.0);
      for (int j = 1; j < n; ++j) row[j] = g.next(-2, 3);
      row[0] = g.next(1, 3) * lit[0];
      row[n] = row[0] * lit[0] * lit[n];
      add_row(row, g.next(0, 3), g.next(0, 1) ? 'L' : 'G');
    }
  } else {
    const int n = g.next(3, 5);
    for (int j = 0; j < n; ++j) {
      const int l = g.next(-1, 1);
      lp.l.push_back(l);
      lp.u.push_back(l + g.next(1, 4));
      lp.c.push_back(g.next(-4, 4));
      f.types += 'I';
    }
    if (dir * lp.c[0] > dir * lp.c[1]) std::swap(lp.c[0], lp.c[1]);
    const int m = g.next(1, 3);
    for (int i = 0; i < m; ++i) {
      std::vector<double> row(n, 0.0);
      for (int j = 2; j < n; ++j) row[j] = g.next(0, 1) ? g.next(-3, 3) : 0.0;
      const char s = g.next(0, 1) ? 'L' : 'G';
      const double sg = g.next(0, 2) ? 1.0 : -1.0;  // the sign of the pair in the row
      const double small = g.next(1, 3), large = small + g.next(0, 2);
      // Column 0 is the better one: the smaller magnitude where the row gains from a
      // smaller value, the larger where it gains from a larger one.
      const bool zeroSmall = (s == 'L') == (sg > 0);
      row[0] = sg * (zeroSmall ? small : large);
      row[1] = sg * (zeroSmall ? large : small);
      // The right-hand side through a random point of the box, loosened a little.
      double act = 0.0;
      for (int j = 0; j < n; ++j) act += row[j] * g.next(static_cast<int>(lp.l[j]), static_cast<int>(lp.u[j]));
      add_row(row, act + (s == 'L' ? 1.0 : -1.0) * g.next(0, 2), s);
    }
    if (g.next(0, 1) == 0) {
      // The pair may also sit in the other order.
      for (auto &row : lp.a) std::swap(row[0], row[1]);
      std::swap(lp.c[0], lp.c[1]);
      std::swap(lp.l[0], lp.l[1]);
      std::swap(lp.u[0], lp.u[1]);
    }
  }
  return f;
}

}  // namespace

// The family against its enumeration at levels 0, 32 and the default; the duplicate
// pass must remove columns on a share of the models (the literal pairs and the bounds
// of the integer pairs).
TEST(ApiMipPresolveDup, DominatedPairsKeepTheOptimum) {
  const uint64_t seeds = mipfam::family_seeds(200);
  int fired = 0;
  for (uint64_t seed = 1; seed <= seeds; ++seed) {
    const mipfam::Family f = dominated_pairs(seed);
    mipfam::dump_if_asked(f, seed);
    double best = 0.0;
    const bool found = mipfam::enumerate(f, &best);
    mipfam::expect_enumerated(f, seed, found, best, {0, 32, -1});
    solve_at(f.lp, f.types, 32, true);
    const std::vector<LogLine> t = mipfam::log_table(mipfam::log_text());
    for (size_t k = 1; k < t.size(); ++k)
      if (t[k].tag == "dcp" && t[k].cols < t[k - 1].cols) {
        ++fired;
        break;
      }
  }
  EXPECT_GT(fired, static_cast<int>(seeds) / 10);
}
