// The set-row merging step 'sg2' on hand-built working copies: dominance between a
// base set row and the rows sharing its binaries, the clique merge of a group whose
// literals lie in equally many rows, the rows of a fixed literal, the step's entry
// tests, and seeded groups of set rows whose binary points must survive every merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub.h"
#include "unit_mip_presolve_gub_points.h"

using namespace mpretest;

namespace {

struct Marks {
  GubSg2Marks W;
  explicit Marks(const Work &w) {
    W.lit.assign(static_cast<size_t>(w.ctx.n), 0);
    W.base.assign(static_cast<size_t>(w.ctx.n), 0);
    W.row.assign(static_cast<size_t>(w.ctx.m), 0);
  }
  bool clean() const {
    auto zero = [](const std::vector<int> &v) { return std::all_of(v.begin(), v.end(), [](int x) { return x == 0; }); };
    return zero(W.lit) && zero(W.base) && zero(W.row);
  }
};

}  // namespace

TEST(UnitMipPresolveGubSg2, DominanceAndCliqueMerge) {
  // Row 0 is the base row; literals coded as j, or -(j + 1) for 1 - x_j.
  struct MergeCase {
    const char *name;
    int n;
    std::vector<std::vector<int>> rows;
    const char *types;
    int result;                    // 0 nothing, else changed (1 or 2)
    std::vector<int> removed;
    std::vector<int> fixedAtZero;
    std::vector<double> base;      // row 0 afterwards (empty: not checked)
    double baseRhs;
  };
  const std::vector<MergeCase> cases = {
      {"the base row inside a set row", 4, {{0, 1, 2}, {0, 1, 2, 3}}, "LL", 1, {0}, {}, {}, 0},
      {"an equality base row inside a set row", 4, {{0, 1, 2}, {0, 1, 2, 3}}, "EL", 1, {1}, {3}, {}, 0},
      {"an equality inside the base row", 4, {{0, 1, 2, 3}, {0, 1}}, "LE", 1, {0}, {2, 3}, {}, 0},
      {"a set row inside the base row", 3, {{0, 1, 2}, {0, 1}}, "LL", 1, {1}, {}, {}, 0},
      {"four triangles become one clique", 4, {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}, "LLLL", 1, {1, 2, 3}, {},
       {1, 1, 1, 1}, 1.0},
      {"a complemented literal in the clique", 4, {{0, 1, 2}, {0, 1, -4}, {0, 2, -4}, {1, 2, -4}}, "LLLL", 1,
       {1, 2, 3}, {}, {1, 1, 1, -1}, 0.0},
      {"equalities and inequalities are not merged", 4, {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}, "LLEL", 0, {},
       {}, {1, 1, 1, 0}, 1.0},
      {"a shared column of the other sign takes no part", 3, {{0, 1, 2}, {0, 1, -3}}, "LL", 0, {}, {}, {1, 1, 1, 0},
       1.0},
  };
  for (const MergeCase &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = pair_rows(k.n, k.rows, k.types);
    Work w(lp, std::string(static_cast<size_t>(k.n), 'I').c_str());
    ASSERT_EQ(refreshed(w), 0);
    Marks M(w);
    int s1 = 0, s2 = 0;
    const int r = gub_sg2_merge_set_rows(&w.ctx, &w.counts, 0, 2, &M.W, &s1, &s2, 1);
    EXPECT_EQ(r != 0, k.result != 0) << r;
    EXPECT_TRUE(M.clean());
    for (int i = 0; i < w.ctx.m; ++i)
      EXPECT_EQ(mpre_row_removed(&w.ctx, i), std::count(k.removed.begin(), k.removed.end(), i) > 0) << i;
    for (int j : k.fixedAtZero) {
      EXPECT_LT(w.ctx.colCount[j], 0) << j;
      EXPECT_EQ(w.ctx.ub[j], 0.0) << j;
    }
    if (!k.base.empty()) {
      std::vector<double> want = k.base;
      want.resize(static_cast<size_t>(k.n), 0.0);
      EXPECT_EQ(row_of(w, 0, k.n), want);
      EXPECT_DOUBLE_EQ(w.ctx.rhs[0], k.baseRhs);
      EXPECT_EQ(w.ctx.lp->rowClass[0], ROWCLASS_SETPACK);
    }
    EXPECT_TRUE(same_points(lp, w));
  }
}

TEST(UnitMipPresolveGubSg2, FiveRowsOfTwoPerLiteralGiveABoundedCount) {
  // Each of the six literals lies in two of the five rows, so at most two are 1: left
  // alone on the first call, and later a pair row takes the form "at most two of the
  // six" while another pair row keeps its constraint.
  const kxtest::DenseLp lp = pair_rows(6, {{0, 1, 2}, {0, 1, 3}, {2, 4}, {3, 5}, {4, 5}}, "LLLLL");
  for (int firstCall : {1, 0}) {
    SCOPED_TRACE(firstCall);
    Work w(lp, "IIIIII");
    ASSERT_EQ(refreshed(w), 0);
    Marks M(w);
    int s1 = 0, s2 = 0;
    EXPECT_EQ(gub_sg2_merge_set_rows(&w.ctx, &w.counts, 0, 2, &M.W, &s1, &s2, firstCall), firstCall ? 0 : 2);
    EXPECT_TRUE(M.clean());
    int bounded = 0;
    for (int i = 0; i < w.ctx.m; ++i)
      bounded += row_of(w, i, 6) == std::vector<double>(6, 1.0) && w.ctx.rhs[static_cast<size_t>(i)] == 2.0;
    EXPECT_EQ(bounded, firstCall ? 0 : 1);
    EXPECT_TRUE(same_points(lp, w));
  }
}

TEST(UnitMipPresolveGubSg2, RowsOfAFixedLiteral) {
  // x0 + x1 <= 1 and (1 - x0) + x2 <= 1: x0 at 1 makes the first a row of class 1,
  // x0 at 0 the second.
  for (double v : {1.0, 0.0}) {
    SCOPED_TRACE(v);
    Work w(pair_rows(3, {{0, 1}, {-1, 2}}, "LL"), "III");
    ASSERT_EQ(refreshed(w), 0);
    w.ctx.lb[0] = w.ctx.ub[0] = v;
    gub_mark_true_literal_rows(&w.ctx, 0);
    EXPECT_EQ(w.ctx.lp->rowClass[0], v == 1.0 ? ROWCLASS_BIN_UNIT : ROWCLASS_SETPACK);
    EXPECT_EQ(w.ctx.lp->rowClass[1], v == 1.0 ? ROWCLASS_SETPACK : ROWCLASS_BIN_UNIT);
  }
}

TEST(UnitMipPresolveGubSg2, StepEntryTests) {
  // No set row: nothing, and removed rows get the removed class.
  {
    Work w(make({-1, -1}, {{1, 2}, {2, 1}}, {3, 3}, "LL", {0, 0}, {1, 1}), "II");
    ASSERT_EQ(refreshed(w), 0);
    EXPECT_EQ(gub_pass_sg2(&w.ctx, &w.counts, 0, 1022, 2, 0), 0);
  }
  // Four triangles: with the pass bits clear and repeat 0 neither phase runs; phase 2
  // merges them once the model has changed.
  const kxtest::DenseLp lp = pair_rows(4, {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}, {0, 1}}, "LLLLL");
  Work w(lp, "IIII");
  ASSERT_EQ(refreshed(w), 0);
  pre_remove_row(&w.ctx, 4, &w.counts);
  EXPECT_EQ(gub_pass_sg2(&w.ctx, &w.counts, 0, 0, 0, 0), 0);
  EXPECT_EQ(w.ctx.lp->rowClass[4], BB_ROWCLASS_REMOVED);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(mpre_row_removed(&w.ctx, i));
  EXPECT_EQ(gub_pass_sg2(&w.ctx, &w.counts, 0, 0, 1, 0), 2);
  int live = 0;
  for (int i = 0; i < 4; ++i) live += !mpre_row_removed(&w.ctx, i);
  EXPECT_EQ(live, 1);
  EXPECT_TRUE(same_points(lp, w));
}

TEST(UnitMipPresolveGubSg2, SeededGroupsKeepTheirPoints) {
  // Overlapping set rows over up to eight binaries, every row taken as the base row in
  // turn, on the first call and on later ones.
  int changed = 0;
  for (unsigned seed = 1; seed <= 400; ++seed) {
    unsigned g = seed * 2654435761u;
    auto next = [&](int lo, int hi) {
      g = g * 1103515245u + 12345u;
      return lo + static_cast<int>((g >> 16) % static_cast<unsigned>(hi - lo + 1));
    };
    const int n = next(4, 8), m = next(3, 9);
    std::vector<std::vector<int>> rows;
    std::string types;
    for (int i = 0; i < m; ++i) {
      std::vector<int> row;
      const int len = next(2, std::min(n, 4));
      while (static_cast<int>(row.size()) < len) {
        const int j = next(0, n - 1);
        bool dup = false;
        for (int c : row) dup = dup || c == j || c == -(j + 1);
        if (!dup) row.push_back(next(0, 6) == 0 ? -(j + 1) : j);
      }
      rows.push_back(row);
      types += next(0, 5) == 0 ? 'E' : 'L';
    }
    for (int firstCall : {1, 0}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " first " + std::to_string(firstCall));
      const kxtest::DenseLp lp = pair_rows(n, rows, types.c_str());
      Work w(lp, std::string(static_cast<size_t>(n), 'I').c_str());
      if (refreshed(w) != 0) continue;
      Marks M(w);
      int s1 = 0, s2 = 0;
      for (int r = 0; r < w.ctx.m; ++r) {
        if (mpre_row_removed(&w.ctx, r)) continue;
        const int s = gub_sg2_merge_set_rows(&w.ctx, &w.counts, r, 2, &M.W, &s1, &s2, firstCall);
        ASSERT_TRUE(s >= 0 && s <= 2) << s;
        changed += s > 0;
        ASSERT_TRUE(M.clean());
      }
      EXPECT_TRUE(same_points(lp, w));
    }
  }
  EXPECT_GT(changed, 200);
}
