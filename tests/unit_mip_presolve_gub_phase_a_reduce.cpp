// The reductions from the GUB cover of a set row on hand-built working copies: literals
// that lie in every group row fixed (g an equality) or added to g with the rows then
// inside g removed (g an inequality), opposite literals and leftover columns left
// alone, and the equality set row subtracted from the row of its largest group; each
// case checked against the binary points of the model as built, both matrix copies and
// the work arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "mip/prop/row_class.h"
#include "unit_mip_presolve_gub_phase_a.h"

using namespace mpretest;

TEST(UnitMipPresolveGubPhaseA, ReductionsFromTheCover) {
  // Set rows by literal codes; g is row 0.  x0..x3 (or x0..x5) are g's columns, y is the
  // first column after them.
  struct ReduceCase {
    const char *name;
    int n;
    std::vector<std::vector<int>> setRows;
    const char *types;
    int listKeep;
    bool withRows;               // false: no touched list, no group rows
    int result;
    std::vector<int> fixedZero;  // columns fixed at 0
    std::vector<int> removed;
    int repeat, closing;
    int gLength;                 // g's live entries afterwards (-1: g removed)
    int rewritten;               // a row rewritten as b - g (-1 none)
    std::vector<double> after;   // its coefficients, then its right-hand side
  };
  const std::vector<ReduceCase> cases = {
      {"two group rows holding y: y fixed in an equality", 7, {{0, 1, 2, 3}, {0, 1, 4, 5}, {2, 3, 4, 6}}, "ELL", 0,
       true, 1, {4}, {}, 0, 0, 4, -1, {}},
      {"the same y joins an inequality", 7, {{0, 1, 2, 3}, {0, 1, 4, 5}, {2, 3, 4, 6}}, "LLL", 0, true, 1, {}, {}, 1,
       0, 5, -1, {}},
      {"y and z join g, both group rows then lie in g", 6, {{0, 1, 2, 3}, {0, 1, 4, 5}, {2, 3, 4, 5}}, "LLL", 0, true,
       1, {}, {1, 2}, 1, 0, 6, -1, {}},
      {"an equality group row inside the extended g decides g", 6, {{0, 1, 2, 3}, {0, 1, 4, 5}, {2, 3, 4, 5}}, "LEL",
       0, true, 1, {2, 3}, {}, 1, 0, -1, -1, {}},
      {"opposite literals in the two group rows", 7, {{0, 1, 2, 3}, {0, 1, 4, 5}, {2, 3, -5, 6}}, "ELL", 0, true, 0,
       {}, {}, 0, 0, 4, -1, {}},
      {"a leftover column stops the rules", 8, {{0, 1, 2, 3, 7}, {0, 1, 4, 5}, {2, 3, 4, 6}}, "ELL", 0, true, 0, {},
       {}, 0, 0, 5, -1, {}},
      {"three group rows holding y: y fixed in an equality", 10,
       {{0, 1, 2, 3, 4, 5}, {0, 1, 6, 7}, {2, 3, 6, 8}, {4, 5, 6, 9}}, "ELLL", 0, true, 1, {6}, {}, 0, 0, 6, -1, {}},
      {"a column in two of three group rows is kept", 10,
       {{0, 1, 2, 3, 4, 5}, {0, 1, 6, 7}, {2, 3, 6, 7}, {4, 5, 6, 9}}, "ELLL", 0, true, 1, {6}, {}, 0, 0, 6, -1, {}},
      {"three group rows holding y: y joins an inequality", 10,
       {{0, 1, 2, 3, 4, 5}, {0, 1, 6, 7}, {2, 3, 6, 8}, {4, 5, 6, 9}}, "LLLL", 0, true, 1, {}, {}, 1, 0, 7, -1, {}},
      {"one outside column: the best row becomes x8 - x7 <= 0", 10,
       {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 8}, {7, 9}}, "ELL", 0, false, 4, {}, {}, 0, 1, 8, 1,
       {0, 0, 0, 0, 0, 0, 0, -1, 1, 0, 0}},
      {"the same in the closing pass", 10, {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 8}, {7, 9}}, "ELL", 1,
       true, 4, {}, {}, 0, 1, 8, 1, {0, 0, 0, 0, 0, 0, 0, -1, 1, 0, 0}},
      {"two outside columns: only the closing request", 10,
       {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 8}, {6, 9}, {7, 9}}, "ELLL", 0, false, 0, {}, {}, 0, 1, 8, -1, {}},
      {"two outside columns in the closing pass: rewritten", 10,
       {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 8}, {6, 9}, {7, 9}}, "ELLL", 1, true, 4, {}, {}, 0, 1, 8, 1,
       {0, 0, 0, 0, 0, 0, -1, -1, 1, 0, 0}},
      {"an equality group inside g blocks the subtraction", 10,
       {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 9}, {7, 8}}, "ELE", 1, true, 0, {}, {}, 0, 0, 9, -1, {}},
      {"an inequality is not subtracted", 10, {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 8}, {7, 9}}, "LLL", 1,
       true, 0, {}, {}, 0, 0, 8, -1, {}},
      {"a best group of two is not subtracted", 6, {{0, 1, 2, 3}, {0, 1, 4}, {2, 3, 5}}, "ELL", 1, true, 0, {}, {},
       0, 0, 4, -1, {}},
  };
  for (const ReduceCase &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = pair_rows(k.n, k.setRows, k.types);
    Work w(lp, std::string(static_cast<size_t>(k.n), 'I').c_str());
    ASSERT_EQ(refreshed(w), 0);
    cgraph_free(&w.ctx.conflicts);
    w.ctx.conflicts = cgraph_create(k.n, 64);
    PhaseA P(w, false, k.listKeep, k.withRows);
    EXPECT_EQ(P.run(w, 0), k.result);
    EXPECT_TRUE(phase_sound(lp, w, P));
    EXPECT_EQ(P.repeat, k.repeat);
    EXPECT_EQ(P.closing, k.closing);
    for (int j = 0; j < k.n; ++j) {
      const bool zero = std::find(k.fixedZero.begin(), k.fixedZero.end(), j) != k.fixedZero.end();
      EXPECT_EQ(w.ctx.colCount[j] < 0, zero) << j;
      if (zero) {
        EXPECT_EQ(w.ctx.ub[j], 0.0) << j;
      }
    }
    for (int i = 1; i < w.ctx.m; ++i)
      EXPECT_EQ(mpre_row_removed(&w.ctx, i), std::find(k.removed.begin(), k.removed.end(), i) != k.removed.end())
          << i;
    if (k.gLength < 0) {
      EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
    } else {
      EXPECT_EQ(gub_live_length(&w.ctx, 0), k.gLength);
    }
    if (k.rewritten >= 0) {
      std::vector<double> row = row_of(w, k.rewritten, k.n);
      row.push_back(w.ctx.rhs[static_cast<size_t>(k.rewritten)]);
      EXPECT_EQ(row, k.after);
      EXPECT_EQ(w.ctx.lp->rowClass[static_cast<size_t>(k.rewritten)], ROWCLASS_INT_GENERAL);
      EXPECT_LT(P.itemRow[static_cast<size_t>(P.rowItem[static_cast<size_t>(k.rewritten)] - 1)], -w.ctx.m);
    }
  }
}

TEST(UnitMipPresolveGubPhaseA, CoveredRowFamilyKeepsThePoints) {
  // g over x0..x5 split into two or three groups, each group row with a few of x6..x9
  // (random signs), sometimes an equality, sometimes one of g's columns outside every
  // group: the shapes the rules from the cover work on.
  int fired = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    const int n = 10, groups = 2 + static_cast<int>(rng() % 2);
    std::vector<std::vector<int>> sets(1);
    std::string types = rng() % 2 ? "E" : "L";
    const int gLen = rng() % 4 == 0 ? 5 : 6;
    for (int j = 0; j < gLen; ++j) sets[0].push_back(rng() % 5 == 0 ? -1 - j : j);
    for (int k = 0; k < groups; ++k) {
      std::vector<int> row;
      for (int j = 0; j < 6; ++j)
        if (j % groups == k && j < gLen) row.push_back(sets[0][static_cast<size_t>(j)]);
      for (int y = 6; y < n; ++y)
        if (rng() % 2) row.push_back(rng() % 4 == 0 ? -1 - y : y);
      sets.push_back(row);
      types += rng() % 5 == 0 ? 'E' : 'L';
    }
    const kxtest::DenseLp lp = pair_rows(n, sets, types.c_str());
    Work w(lp, std::string(static_cast<size_t>(n), 'I').c_str());
    ASSERT_EQ(refreshed(w), 0);
    cgraph_free(&w.ctx.conflicts);
    w.ctx.conflicts = cgraph_create(n, 64);
    PhaseA P(w, seed % 3 == 0, seed % 5 == 0);
    const int s = P.run(w, 0);
    ASSERT_TRUE(s == 0 || s == 1 || s == 4 || s == -1) << seed << " result " << s;
    if (s == -1) continue;
    fired += s != 0;
    ASSERT_TRUE(phase_sound(lp, w, P)) << seed;
  }
  EXPECT_GT(fired, 50);
}
