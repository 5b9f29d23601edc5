// The first 'sob' pass on hand-built working copies: rows with one binary and parallel
// rests, of which one is redundant given the other (over all values of the binaries or
// over those a shared set row allows), and the pairs that must stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/sob.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

namespace {

struct Case {
  const char *name;
  std::vector<std::vector<double>> a;  // over x, x', y1, y2 (and more binaries)
  std::vector<double> b;
  const char *senses;
  int result;
  std::vector<int> removed;  // rows expected removed
};

std::vector<Case> cases() {
  return {
      {"the second row implies the first", {{10, 0, -1, -1}, {0, 5, -2, -2}}, {5, -20}, "LL", 1, {0}},
      {"neither row implies the other", {{10, 0, -1, -1}, {0, 5, -2, -2}}, {0, 0}, "LL", 0, {}},
      {"the same binary in both rows", {{10, 0, -1, -1}, {5, 0, -2, -2}}, {5, -20}, "LL", 0, {}},
      {"rests bounded from both sides", {{10, 0, -1, -1}, {0, 5, 2, 2}}, {5, 40}, "LL", 0, {}},
      {"an equation is never removed", {{10, 0, -1, -1}, {0, 5, -2, -2}}, {5, -20}, "EL", 0, {}},
      {"an equation removes the other row", {{10, 0, -1, -1}, {0, 5, -2, -2}}, {5, -20}, "LE", 1, {0}},
      {"a 'G' row read in its negated form", {{-10, 0, 1, 1}, {0, 5, -2, -2}}, {-5, -20}, "GL", 1, {0}},
      {"a row with two binaries is no candidate", {{10, 1, -1, -1}, {0, 5, -2, -2}}, {5, -20}, "LL", 0, {}},
      {"a shared set row excludes both at 1",
       {{-5, 0, -1, -1}, {0, 10, -2, -2}, {1, 1, 0, 0}},
       {0, 10, 1},
       "LLL",
       1,
       {1}},
      {"without the set row the pair stays", {{-5, 0, -1, -1}, {0, 10, -2, -2}}, {0, 10}, "LL", 0, {}},
  };
}

}  // namespace

TEST(MipPresolveSob, ParallelSingleBinaryRows) {
  for (const Case &k : cases()) {
    SCOPED_TRACE(k.name);
    Work w(make({-4, 3, 1, 1}, k.a, k.b, k.senses, {0, 0, 0, 0}, {1, 1, 20, 20}), "IICC");
    const int rows = w.counts.ncons;
    EXPECT_EQ(mprb_sob_first(&w.ctx, &w.counts), k.result);
    for (int i = 0; i < static_cast<int>(k.b.size()); ++i) {
      const bool expected = std::find(k.removed.begin(), k.removed.end(), i) != k.removed.end();
      EXPECT_EQ(mpre_row_removed(&w.ctx, i), expected) << "row " << i;
    }
    EXPECT_EQ(w.counts.ncons, rows - static_cast<int>(k.removed.size()));
  }
}

TEST(MipPresolveSob, CommonSetRow) {
  // x + (1 - x') <= 1 and x + x2 <= 1: one shared row for (x, x'), with x' complemented.
  Work w(make({0, 0, 0}, {{1, -1, 0}, {1, 0, 1}}, {0, 1}, "LL", {0, 0, 0}, {1, 1, 1}), "III");
  int ca = -1, cb = -1;
  EXPECT_EQ(mprb_common_set_row(&w.ctx, 0, 1, &ca, &cb), 1);
  EXPECT_EQ(ca, 0);
  EXPECT_EQ(cb, 1);
  EXPECT_EQ(mprb_common_set_row(&w.ctx, 1, 2, &ca, &cb), 0);
  EXPECT_EQ(ca + cb, 0);
  // Two shared rows: none is the one.
  Work w2(make({0, 0}, {{1, 1}, {1, 1}}, {1, 1}, "LL", {0, 0}, {1, 1}), "II");
  EXPECT_EQ(mprb_common_set_row(&w2.ctx, 0, 1, &ca, &cb), 0);
}

// Rests bounded from both sides: y1 + y2 >= 10x - 5 and y1 + y2 <= 6 - 2.5x' cannot
// both hold with x = x' = 1, which goes to the conflict graph; both rows stay, and a
// set row x + x' <= 1 that only repeats it goes.
TEST(MipPresolveSob, OppositeRestsGiveConflicts) {
  for (bool withSetRow : {false, true}) {
    SCOPED_TRACE(withSetRow);
    std::vector<std::vector<double>> a = {{10, 0, -1, -1}, {0, 5, 2, 2}};
    std::vector<double> b = {5, 12};
    std::string senses = "LL";
    if (withSetRow) {
      a.push_back({1, 1, 0, 0});
      b.push_back(1);
      senses += 'L';
    }
    Work w(make({-4, 3, 1, 1}, a, b, senses.c_str(), {0, 0, 0, 0}, {1, 1, 20, 20}), "IICC");
    w.ctx.conflicts = cgraph_create(4, 16);
    ASSERT_NE(w.ctx.conflicts, nullptr);
    EXPECT_EQ(mprb_sob_first(&w.ctx, &w.counts), withSetRow ? 1 : 0);
    EXPECT_FALSE(mpre_row_removed(&w.ctx, 0));
    EXPECT_FALSE(mpre_row_removed(&w.ctx, 1));
    if (withSetRow) {
      EXPECT_TRUE(mpre_row_removed(&w.ctx, 2));
    }
    std::vector<int> nbr(16);
    int cnt = 0;
    cgraph_neighbours(w.ctx.conflicts, 0, &cnt, nbr.data());
    EXPECT_EQ(std::vector<int>(nbr.begin(), nbr.begin() + cnt), std::vector<int>{1});
  }
}
