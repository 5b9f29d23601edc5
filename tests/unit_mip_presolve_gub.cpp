// The set-row reductions of the MIP presolve on hand-built working copies: coefficient
// tightening of rows over binaries (checked against the row's feasible points), the
// dominated literals, the column scan's fixings, the literal-minimum substitution and
// its record, the fixings from complementary literals, the cover-row step, the GUB
// item lists and the room helpers of the compressed matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/gub.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

namespace {

// Row i of the working copy, dense over the columns.
std::vector<double> dense_row(const Work &w, int i) {
  std::vector<double> v(static_cast<size_t>(w.ctx.n), 0.0);
  for (const MpreEntry &e : w.ctx.lp->rowMatrix[i]) v[e.index] = e.value;
  return v;
}

bool row_holds(const std::vector<double> &a, char sense, double b, const std::vector<double> &x) {
  double s = 0.0;
  for (size_t j = 0; j < a.size(); ++j) s += a[j] * x[j];
  return sense == 'L' ? s <= b + 1e-9 : sense == 'G' ? s >= b - 1e-9 : std::fabs(s - b) <= 1e-9;
}

struct CoefCase {
  const char *name;
  std::vector<double> a;
  char sense;
  double b;
  bool single;                   // gub_single_coef_reduce, else gub_row_coef_tighten repeated
  std::vector<double> expectA;   // empty: the row is unchanged
  char expectSense;
  double expectB;
  int expectClass;               // -1: not checked
  int fixedCol;                  // -1: none
};

}  // namespace

TEST(UnitMipPresolveGub, CoefficientTighteningKeepsTheBinaryPoints) {
  const std::vector<CoefCase> cases = {
      {"clip to the complemented rhs", {3, 1, 1}, 'G', 2, false, {2, 1, 1}, 'G', 2, -1, -1},
      {"clip a complemented entry", {-3, 1, 1}, 'G', -1, false, {-2, 1, 1}, 'G', 0, -1, -1},
      // x1 goes to 0; the rest, x2 + x3 <= 2, then holds for every point and empties.
      {"fix a column beyond the slack", {5, 1, 1}, 'L', 2, false, {0, 0, 0}, 'L', 0, -1, 0},
      {"clip, then rewrite", {4, 1.5, 1.5}, 'L', 4, false, {2, 1, 1}, 'L', 2, -1, -1},
      {"rewrite of unit big entries", {1, 1, 0.3, 0.3}, 'G', 1.6, false, {-2, -2, -1, -1}, 'L', -4, -1, -1},
      {"a single small entry is no rewrite", {1, 1, 0.5}, 'G', 1.5, false, {}, 'G', 1.5, -1, -1},
      {"an equality is left alone", {3, 1, 1}, 'E', 2, false, {}, 'E', 2, -1, -1},
      {"single: class 6 after the cut", {1, 1, 4}, 'G', 2, true, {1, 1, 2}, 'G', 2, 6, -1},
      {"single: a set row written negated", {1, 3}, 'G', 1, true, {1, 1}, 'G', 1, 15, -1},
      {"single: a set row as written", {-1, -3}, 'L', -1, true, {-1, -1}, 'L', -1, 3, -1},
      {"single: no room to cut", {1, 1, 4}, 'L', 2, true, {}, 'L', 2, -1, -1},
  };
  for (const CoefCase &k : cases) {
    SCOPED_TRACE(k.name);
    const int n = static_cast<int>(k.a.size());
    std::vector<double> c(n, 0.0), l(n, 0.0), u(n, 1.0);
    const std::string rt(1, k.sense);
    Work w(make(c, {k.a}, {k.b}, rt.c_str(), l, u), std::string(n, 'I').c_str());
    ASSERT_EQ(refreshed(w), 0);
    int result;
    std::vector<int> fixed;
    if (k.single) {
      result = gub_single_coef_reduce(&w.ctx, &w.counts, 0);
    } else {
      result = 0;
      for (int rep = 0; rep < 10; ++rep) {
        const int t = gub_row_coef_tighten(&w.ctx, &w.counts, 0, &fixed);
        ASSERT_TRUE(t == 0 || t == 1) << t;
        if (t == 0) break;
        result = 1;
      }
    }
    EXPECT_EQ(result, k.expectA.empty() ? 0 : 1);
    const std::vector<double> a = dense_row(w, 0);
    const std::vector<double> want = k.expectA.empty() ? k.a : k.expectA;
    for (int j = 0; j < n; ++j) EXPECT_DOUBLE_EQ(a[j], want[j]) << j;
    EXPECT_EQ(prop_type_of_sense(w.ctx.lp->rowSense[0]), k.expectSense);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], k.expectB);
    if (k.expectClass >= 0) {
      EXPECT_EQ(w.ctx.lp->rowClass[0], k.expectClass);
    }
    if (k.fixedCol >= 0) {
      EXPECT_LT(w.ctx.colCount[k.fixedCol], 0);
      EXPECT_EQ(fixed, std::vector<int>{k.fixedCol});
    }
    // The binary points of the live columns are those of the row as given.
    for (int mask = 0; mask < (1 << n); ++mask) {
      std::vector<double> x(n);
      bool skip = false;
      for (int j = 0; j < n; ++j) {
        x[j] = (mask >> j) & 1;
        if (w.ctx.colCount[j] < 0 && x[j] != w.ctx.lb[j]) skip = true;
      }
      if (skip) continue;
      EXPECT_EQ(row_holds(k.a, k.sense, k.b, x),
                row_holds(a, prop_type_of_sense(w.ctx.lp->rowSense[0]), w.ctx.rhs[0], x))
          << "point " << mask;
    }
  }
}

TEST(UnitMipPresolveGub, DominatedLiteralGivesWayToACheaperFreeLiteral) {
  // Columns x1, x2, x3, y, x4: the set row x1 + x2 + x3 <= 1, y - 5 x1 <= 0 and the
  // knapsack 3 x2 + 2 x4 <= 4.
  for (double c2 : {-2.0, -7.0}) {
    SCOPED_TRACE(c2);
    Work w(make({-5, c2, 0, 0, 1}, {{1, 1, 1, 0, 0}, {-5, 0, 0, 1, 0}, {0, 3, 0, 0, 2}}, {1, 0, 4}, "LLL",
                {0, 0, 0, 0, 0}, {1, 1, 1, 10, 1}),
           "IIICI");
    ASSERT_EQ(refreshed(w), 0);
    GubRun R;
    gub_run_init(&R, &w.ctx, &w.counts);
    ASSERT_EQ(gub_dominated_literals(&R), 0);
    const bool fixedX2 = c2 > -5.0;
    EXPECT_EQ(w.ctx.colCount[1] < 0, fixedX2);
    EXPECT_EQ(R.changed, fixedX2 ? 1 : 0);
    if (fixedX2) {
      EXPECT_EQ(w.ctx.ub[1], 0.0);
      EXPECT_EQ(w.ints().back(), MIP_UNDO_FIX_INT);
    }
    EXPECT_GE(w.ctx.colCount[0], 0);
  }
}

TEST(UnitMipPresolveGub, ColumnScanFixesOneSidedBinaries) {
  struct Case {
    const char *name;
    kxtest::DenseLp lp;
    int col;
    double fixedAt;  // -1: stays live
  };
  const std::vector<Case> cases = {
      {"normal set-row entries, cost 0", make({0, -1, -1, -1}, {{1, 1, 0, 0}, {1, 0, 1, 1}}, {1, 1}, "LL",
                                              {0, 0, 0, 0}, {1, 1, 1, 1}), 0, 0.0},
      {"normal set-row entries, cost -1", make({-1, -2, -2, -2}, {{1, 1, 0, 0}, {1, 0, 1, 1}}, {1, 1}, "LL",
                                               {0, 0, 0, 0}, {1, 1, 1, 1}), 0, -1.0},
      {"complemented set-row entries, cost 0", make({0, 1, 1}, {{-1, 1, 0}, {-1, 0, 1}}, {0, 0}, "LL",
                                                    {0, 0, 0}, {1, 1, 1}), 0, 1.0},
      {"the one loosening row holds without it", make({0, 1, 1, -1}, {{1, -1, 0, 0}, {1, 0, 0, 1}}, {-1, 1}, "GL",
                                                      {0, 0, 0, 0}, {1, 1, 1, 1}), 0, 0.0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Work w(k.lp, std::string(k.lp.cols(), 'I').c_str());
    ASSERT_EQ(refreshed(w), 0);
    GubRun R;
    gub_run_init(&R, &w.ctx, &w.counts);
    ASSERT_EQ(gub_column_scan(&R, 1), 0);
    if (k.fixedAt < 0) {
      EXPECT_GE(w.ctx.colCount[k.col], 0);
    } else {
      EXPECT_LT(w.ctx.colCount[k.col], 0);
      EXPECT_EQ(w.ctx.lb[k.col], k.fixedAt);
    }
  }
}

TEST(UnitMipPresolveGub, LiteralMinimumRecordsAndRemovesTheColumn) {
  struct Case {
    const char *name;
    std::vector<std::vector<double>> a;
    double cost;
    std::vector<int> record;  // empty: nothing happens
  };
  const std::vector<Case> cases = {
      {"minimum form", {{-1, 0, 1}, {0, -1, 1}, {1, 1, -1}}, 0.0, {~0, ~1, 2, 2, MIP_UNDO_MIN_LITERALS}},
      {"complement form", {{1, 0, -1}, {0, 1, -1}, {-1, -1, 1}}, 0.0, {0, 1, 2, ~2, MIP_UNDO_MIN_LITERALS}},
      {"a cost above the tolerance", {{-1, 0, 1}, {0, -1, 1}, {1, 1, -1}}, 1e-3, {}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const double b2 = k.record.empty() || k.record[3] >= 0 ? 1 : 0;
    Work w(make({1, 2, k.cost}, k.a, {0, 0, b2}, "LLL", {0, 0, 0}, {1, 1, 1}), "III");
    ASSERT_EQ(refreshed(w), 0);
    GubRun R;
    gub_run_init(&R, &w.ctx, &w.counts);
    GubColCensus c;
    gub_col_census(&R, 2, &c);
    const int top = w.rec.intTop;
    EXPECT_EQ(gub_literal_min(&R, 2, c), k.record.empty() ? 0 : 1);
    if (k.record.empty()) {
      EXPECT_EQ(w.rec.intTop, top);
      EXPECT_GE(w.ctx.colCount[2], 0);
      continue;
    }
    const std::vector<int> ints = w.ints();
    EXPECT_EQ(std::vector<int>(ints.end() - 5, ints.end()), k.record);
    EXPECT_EQ(w.ctx.colCount[2], -1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(mpre_row_removed(&w.ctx, i)) << i;
    for (int j : R.signMap) EXPECT_EQ(j, 0);
  }
}

TEST(UnitMipPresolveGub, ComplementaryLiteralsInTwoSetRows) {
  struct Case {
    const char *name;
    std::vector<double> t;  // the partner row over x1, x2, x3, x4
    double tb;
    std::vector<double> fixedAt;  // -1 live
    bool rEquality, tRemoved;
  };
  // r: x1 + x2 + x3 <= 1.
  const std::vector<Case> cases = {
      {"a literal in both rows", {-1, 1, 0, 0}, 0, {-1, 0, -1, -1}, false, false},
      {"two complementary pairs", {-1, -1, 0, 0}, -1, {-1, -1, 0, -1}, true, true},
      {"no shared second column", {-1, 0, 0, 1}, 0, {-1, -1, -1, -1}, false, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Work w(make({1, 1, 1, 1}, {{1, 1, 1, 0}, k.t}, {1, k.tb}, "LL", {0, 0, 0, 0}, {1, 1, 1, 1}), "IIII");
    ASSERT_EQ(refreshed(w), 0);
    ASSERT_EQ(gub_set_row_orientation(&w.ctx, 1), 1);
    GubRun R;
    gub_run_init(&R, &w.ctx, &w.counts);
    const int rows[1] = {0};
    const bool change = k.rEquality || k.fixedAt[1] == 0;
    EXPECT_EQ(gub_complement_fixing(&R, 0, rows, 1), change ? 1 : 0);
    for (int j = 0; j < 4; ++j) {
      if (k.fixedAt[j] < 0) {
        EXPECT_GE(w.ctx.colCount[j], 0) << j;
      }
      else EXPECT_EQ(w.ctx.colCount[j] < 0 && w.ctx.lb[j] == k.fixedAt[j], true) << j;
    }
    EXPECT_EQ(w.ctx.lp->rowSense[0] == MPRE_SENSE_E, k.rEquality);
    EXPECT_EQ(mpre_row_removed(&w.ctx, 1), k.tRemoved);
    // A row already visited is not taken again.
    EXPECT_EQ(gub_complement_fixing(&R, 0, rows, 1), 0);
  }
}

TEST(UnitMipPresolveGub, ComplementaryLiteralsGiveConflictEdges) {
  // r: x1 + x2 + x3 <= 1 and t: (1 - x1) + x4 <= 1: x4 excludes x2 and x3 (both pass
  // through x1), which the graph learns only while the edge flag is set.
  for (int edges : {1, 0}) {
    SCOPED_TRACE(edges);
    Work w(make({1, 1, 1, 1}, {{1, 1, 1, 0}, {-1, 0, 0, 1}}, {1, 0}, "LL", {0, 0, 0, 0}, {1, 1, 1, 1}), "IIII");
    ASSERT_EQ(refreshed(w), 0);
    cgraph_free(&w.ctx.conflicts);
    w.ctx.conflicts = cgraph_create(4, 16);
    ASSERT_NE(w.ctx.conflicts, nullptr);
    GubRun R;
    gub_run_init(&R, &w.ctx, &w.counts);
    R.edges = edges;
    const int rows[1] = {0};
    EXPECT_EQ(gub_complement_fixing(&R, 0, rows, 1), 0);
    int count = 0;
    std::vector<int> list(8);
    cgraph_neighbours(w.ctx.conflicts, 3, &count, list.data());
    list.resize(static_cast<size_t>(count));
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, edges ? (std::vector<int>{1, 2}) : std::vector<int>{});
  }
}

TEST(UnitMipPresolveGub, CoverRowsAreRemovedResolvedAndMerged) {
  struct Case {
    const char *name;
    std::vector<std::vector<double>> a;  // 'G' rows over x1 .. x5
    std::vector<double> b;
    std::vector<bool> removed;
    std::vector<double> fixedAt;  // per column, -1 live
    std::vector<double> row0;     // empty: not checked
    double b0;
  };
  const std::vector<Case> cases = {
      {"two identical rows", {{1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}}, {1, 1}, {false, true}, {-1, -1, -1, -1, -1}, {}, 0},
      {"a row holding another", {{1, 1, 1, 0, 0}, {1, 1, 0, 0, 0}}, {1, 1}, {true, false}, {-1, -1, -1, -1, -1}, {}, 0},
      {"resolution to one literal", {{1, 1, 0, 0, 0}, {1, -1, 0, 0, 0}}, {1, 0}, {true, true}, {1, -1, -1, -1, -1}, {}, 0},
      {"resolution to the complement", {{-1, 1, 0, 0, 0}, {-1, -1, 0, 0, 0}}, {0, -1}, {true, true},
       {0, -1, -1, -1, -1}, {}, 0},
      {"a longer resolvent", {{1, 1, 1, 0, 0}, {1, 1, -1, 0, 0}}, {1, 0}, {true, false}, {-1, -1, -1, -1, -1}, {}, 0},
      {"siblings merge", {{1, 1, 1, 0, 0}, {1, 1, 0, 1, 0}, {1, 1, 0, 0, 1}}, {1, 1, 1}, {false, true, true},
       {-1, -1, -1, -1, -1}, {3, 3, 1, 1, 1}, 3},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const std::string rt(k.a.size(), 'G');
    Work w(make({1, 1, 1, 1, 1}, k.a, k.b, rt.c_str(), {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}), "IIIII");
    ASSERT_EQ(refreshed(w), 0);
    EXPECT_EQ(gub_pass_sg3(&w.ctx, &w.counts, 0), MPRE_REDUCED_MATRIX);
    for (size_t i = 0; i < k.a.size(); ++i) EXPECT_EQ(mpre_row_removed(&w.ctx, static_cast<int>(i)), k.removed[i]) << i;
    for (int j = 0; j < 5; ++j) {
      if (k.fixedAt[j] < 0) {
        EXPECT_GE(w.ctx.colCount[j], 0) << j;
      }
      else EXPECT_EQ(w.ctx.lb[j], k.fixedAt[j]) << j;
    }
    if (!k.row0.empty()) {
      const std::vector<double> r0 = dense_row(w, 0);
      for (int j = 0; j < 5; ++j) EXPECT_DOUBLE_EQ(r0[j], k.row0[j]) << j;
      EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_G);
      EXPECT_DOUBLE_EQ(w.ctx.rhs[0], k.b0);
      EXPECT_EQ(w.ctx.lp->rowClass[0], 2);
    }
    if (k.name == std::string("a longer resolvent")) {
      const std::vector<double> r1 = dense_row(w, 1);
      EXPECT_EQ(r1[2], 0.0);
      EXPECT_DOUBLE_EQ(w.ctx.rhs[1], 1.0);
    }
  }
  // Without cover rows nothing is done.
  Work w(make({1, 1}, {{1, 1}}, {1}, "L", {0, 0}, {1, 1}), "II");
  EXPECT_EQ(gub_pass_sg3(&w.ctx, &w.counts, 1), MPRE_NONE);
}

TEST(UnitMipPresolveGub, ItemListsOfSetRowsAndClassSixRows) {
  // Row 0: the set row x0 + x1 <= 1; row 1: x1 + x2 + x3 <= 2 x4 (class 6, key x4).
  Work w(make({1, 1, 1, 1, 1}, {{1, 1, 0, 0, 0}, {0, 1, 1, 1, -2}}, {1, 0}, "LL", {0, 0, 0, 0, 0},
              {1, 1, 1, 1, 1}),
         "IIIII");
  ASSERT_EQ(refreshed(w), 0);
  w.ctx.lp->rowClass[0] = 3;
  w.ctx.lp->rowClass[1] = 6;
  int total = 0;
  std::vector<int> itemRow, begin, items;
  EXPECT_EQ(gub_items_build(&w.ctx, &total, &itemRow, &begin), 4);
  EXPECT_EQ(itemRow, (std::vector<int>{0, -2, -2, -2}));
  EXPECT_EQ(total, 2 + 6);
  gub_items_fill(&w.ctx, itemRow, &begin, &items);
  EXPECT_EQ(begin, (std::vector<int>{0, 1, 3, 4, 5, 8}));
  EXPECT_EQ(items, (std::vector<int>{0, 0, 1, 2, 3, 1, 2, 3}));
}

TEST(UnitMipPresolveGub, RoomForARowAndAColumn) {
  // Three rows of two entries each; row 1 or row 2 carries the removed flag.
  struct Case {
    const char *name;
    int removedRow;  // -1 none
    int spare;       // spare capacity after the rows
    int R, n;
    std::vector<int> begin;  // expected starts
  };
  const std::vector<Case> cases = {
      {"no growth asked", -1, 0, 1, 1, {0, 2, 4, 6}},
      {"a removed row after R", 2, 0, 1, 4, {0, 2, 6, 6}},
      {"a removed row before R", 0, 0, 1, 4, {0, 0, 4, 6}},
      {"the spare capacity", -1, 4, 0, 4, {0, 4, 6, 8}},
      {"beyond the spare capacity", -1, 1, 0, 5, {0, 5, 7, 9}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    LMatrix *m = util_lmat_create(3, 3, 6 + k.spare);
    ASSERT_NE(m, nullptr);
    for (int v = 0; v <= 3; ++v) m->begin[v] = 2 * v;
    for (int p = 0; p < 6; ++p) m->index[p] = p + 1, m->value[p] = p + 1.0;
    unsigned flags[3] = {0, 0, 0};
    if (k.removedRow >= 0) flags[k.removedRow] = BB_ROW_REMOVED;
    ASSERT_EQ(gub_row_reserve(m, flags, k.R, k.n), 1);
    EXPECT_EQ(std::vector<int>(m->begin, m->begin + 4), k.begin);
    const int b = m->begin[k.R];
    // R's entries stay at its front, the slots from n on are cleared.
    EXPECT_EQ(m->index[b], 2 * k.R + 1);
    if (k.n >= 2) {
      EXPECT_EQ(m->value[b + 1], 2 * k.R + 2.0);
    }
    for (int p = b + std::min(2, k.n); p < m->begin[k.R + 1]; ++p) EXPECT_EQ(m->value[p], 0.0) << p;
    // The other live rows keep their entries.
    for (int v = 0; v < 3; ++v) {
      if (v == k.R || v == k.removedRow) continue;
      EXPECT_EQ(m->index[m->begin[v]], 2 * v + 1) << v;
      EXPECT_EQ(m->index[m->begin[v] + 1], 2 * v + 2) << v;
    }
    util_lmat_free(&m);
  }
  // A column slot: the last column only raises the used length; a full matrix grows.
  LMatrix *m = util_lmat_create(2, 2, 4);
  ASSERT_NE(m, nullptr);
  m->begin[1] = 2, m->begin[2] = 4;
  for (int p = 0; p < 4; ++p) m->index[p] = p, m->value[p] = p + 1.0;
  ASSERT_EQ(gub_col_open_slot(m, 0), 1);
  EXPECT_EQ(std::vector<int>(m->begin, m->begin + 3), (std::vector<int>{0, 3, 5}));
  EXPECT_EQ(m->value[3], 3.0);
  EXPECT_EQ(m->value[4], 4.0);
  ASSERT_EQ(gub_col_open_slot(m, 1), 1);
  EXPECT_EQ(m->begin[2], 6);
  util_lmat_free(&m);
}

TEST(UnitMipPresolveGub, ComplementDispatchHandsOverOneGroup) {
  struct Case {
    const char *name;
    int complemented;  // of the four set rows x0 + x_k <= 1, the first ones hold 1 - x0
    int pass;
    std::vector<int> visited, deferred;
  };
  const std::vector<Case> cases = {
      {"one complemented row of four", 1, 0, {0}, {}},
      {"two and two: deferred with the normal group", 2, 0, {}, {0}},
      {"three complemented, one normal row", 3, 0, {3}, {}},
      {"later passes hand nothing over", 1, 1, {}, {}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::vector<double>> a(4, std::vector<double>(5, 0.0));
    std::vector<double> b(4, 1.0);
    for (int i = 0; i < 4; ++i) {
      a[i][i + 1] = 1;
      a[i][0] = i < k.complemented ? -1 : 1;
      if (i < k.complemented) b[i] = 0;
    }
    Work w(make({1, 1, 1, 1, 1}, a, b, "LLLL", {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}), "IIIII");
    ASSERT_EQ(refreshed(w), 0);
    GubRun R;
    gub_run_init(&R, &w.ctx, &w.counts);
    GubColCensus c;
    gub_col_census(&R, 0, &c);
    EXPECT_EQ(c.compl_, k.complemented);
    EXPECT_EQ(gub_complement_dispatch(&R, 0, c, k.pass), 0);
    EXPECT_EQ(R.visited, k.visited);
    EXPECT_EQ(R.deferred, k.deferred);
  }
}

TEST(UnitMipPresolveGub, DeferredColumnsUpToNinetyNine) {
  // x0 in r: x0 + x1 + x2 <= 1 and t: (1 - x0) + x1 <= 1; 5000 columns, so that 99
  // deferred entries are fewer than a fiftieth of them.
  const int n = 5000;
  for (int d : {99, 100}) {
    SCOPED_TRACE(d);
    std::vector<double> c(n, 0.0), l(n, 0.0), u(n, 1.0);
    std::vector<std::vector<double>> a(2, std::vector<double>(n, 0.0));
    a[0][0] = a[0][1] = a[0][2] = 1;
    a[1][0] = -1, a[1][1] = 1;
    Work w(make(c, a, {1, 0}, "LL", l, u), std::string(n, 'I').c_str());
    ASSERT_EQ(refreshed(w), 0);
    GubRun R;
    gub_run_init(&R, &w.ctx, &w.counts);
    R.deferred.assign(static_cast<size_t>(d), 3);  // a column without rows is passed over
    R.deferred[0] = 0;
    ASSERT_EQ(gub_complement_deferred(&R), 0);
    EXPECT_EQ(w.ctx.colCount[1] < 0, d == 99);
  }
}

TEST(UnitMipPresolveGub, ThreeEntrySubstitutionLeavesColumnSingletons) {
  // Columns j0, j1, p, q, y: E1: j0 + p + q = 1, E2: j1 + p + q = 1, R1: j0 + 2y <= 2,
  // R2: j1 + 2y <= 2 and p + q + y <= 2.
  Work w(make({0, 0, 1, 1, 1}, {{1, 0, 1, 1, 0}, {0, 1, 1, 1, 0}, {1, 0, 0, 0, 2}, {0, 1, 0, 0, 2}, {0, 0, 1, 1, 1}},
              {1, 1, 2, 2, 2}, "EELLL", {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}),
         "IIIII");
  ASSERT_EQ(refreshed(w), 0);
  GubRun R;
  gub_run_init(&R, &w.ctx, &w.counts);
  // One candidate alone is not worth the room; two are substituted.
  R.threeList = {0};
  int status = -7;
  EXPECT_EQ(gub_three_entry_subst(&R, &status), 0);
  EXPECT_EQ(status, 0);
  R.threeList = {0, 1};
  EXPECT_EQ(gub_three_entry_subst(&R, &status), 2);
  EXPECT_EQ(status, 0);
  // R1 - 1 * E1: -p - q + 2y <= 1; j0 then left E1 as a column singleton (record 5),
  // which keeps p + q <= 1.
  EXPECT_EQ(mpre_coef(&w.ctx, 2, 0), 0.0);
  EXPECT_EQ(mpre_coef(&w.ctx, 2, 2), -1.0);
  EXPECT_EQ(mpre_coef(&w.ctx, 2, 3), -1.0);
  EXPECT_DOUBLE_EQ(w.ctx.rhs[2], 1.0);
  for (int j : {0, 1}) EXPECT_LT(w.ctx.colCount[j], 0) << j;
  EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_L);
  EXPECT_DOUBLE_EQ(w.ctx.rhs[0], 1.0);
  EXPECT_EQ(w.ints().back(), MIP_UNDO_FROM_ROW);
}

TEST(UnitMipPresolveGub, VariableUpperBoundLinks) {
  // Columns x, z, y, w: the set row y + w <= 1 makes y an item column; x - 4y <= 0 links
  // x to y = 1, z + 3y <= 3 links z to y = 0; with z's bound above 1e7 no link is made.
  for (double zu : {5.0, 1e8}) {
    SCOPED_TRACE(zu);
    Work w(make({1, 1, 1, 1}, {{0, 0, 1, 1}, {1, 0, -4, 0}, {0, 1, 3, 0}}, {1, 0, 3}, "LLL", {0, 0, 0, 0},
                {4, zu, 1, 1}),
           "CCII");
    ASSERT_EQ(refreshed(w), 0);
    w.ctx.lp->rowClass[1] = w.ctx.lp->rowClass[2] = 12;
    int total = 0;
    std::vector<int> itemRow, begin, link;
    gub_items_build(&w.ctx, &total, &itemRow, &begin);
    EXPECT_EQ(gub_vub_links_build(&w.ctx, &link, begin), zu < 1e7 ? 2 : 1);
    EXPECT_EQ(link[0], 3);
    EXPECT_EQ(link[1], zu < 1e7 ? -3 : 0);
  }
}

TEST(UnitMipPresolveGub, RefusedRecordEndsTheThreeEntrySubstitution) {
  // The model of the test above, with an undo record whose stacks cannot grow (their
  // tops sit where a growth step passes the int range, so no entry is ever written):
  // the first singleton reduction after the substitutions fails, its status is kept
  // apart from the count, and the routine ends with 3.
  for (bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "routine" : "substitution");
    Work w(make({0, 0, 1, 1, 1}, {{1, 0, 1, 1, 0}, {0, 1, 1, 1, 0}, {1, 0, 0, 0, 2}, {0, 1, 0, 0, 2}, {0, 0, 1, 1, 1}},
                {1, 1, 2, 2, 2}, "EELLL", {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}),
           "IIIII");
    ASSERT_EQ(refreshed(w), 0);
    const PresolveRecord kept = w.rec;
    w.rec.intTop = w.rec.intCapacity = w.rec.realTop = w.rec.realCapacity = 2000000000;
    if (whole) {
      EXPECT_EQ(gub_set_row_groups(&w.ctx, &w.counts, 0), MPRE_NO_MEMORY);
    } else {
      GubRun R;
      gub_run_init(&R, &w.ctx, &w.counts);
      R.threeList = {0, 1};
      int status = 0;
      EXPECT_EQ(gub_three_entry_subst(&R, &status), 2);
      EXPECT_EQ(status, MPRE_NO_MEMORY);
    }
    EXPECT_EQ(w.rec.intTop, 2000000000);
    w.rec = kept;
  }
}
