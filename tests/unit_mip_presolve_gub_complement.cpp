// The complement-pair and containment scan of one set row on hand-built working copies
// whose item lists are rows (the stale form): opposite-literal partners, containment
// either way, rows with one column outside the other (the substitution, the pair-row
// replacement), the hand-off limit, and a seeded family checked against the binary
// points of the model as built.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/gub.h"
#include "unit_mip_presolve_gub_points.h"

using namespace mpretest;

namespace {

constexpr unsigned kFlag = 0x10000;

// The lists of a scan of row g: every other set row sharing a column of g, with its hits.
struct Lists {
  std::vector<int> items, itemRow, itemHits, rowWork, touched, lits, rows;
  std::vector<GubExtensionRecord> recs;
  int touchedCount = 0, hitCap = -5, repeat = 0;
  GubScanLists L;
  Lists(Work &w, int g, bool withRows = true) {
    const int m = w.ctx.m, n = w.ctx.n;
    itemHits.assign(static_cast<size_t>(m), 0);
    rowWork.assign(static_cast<size_t>(m), 0);
    itemRow.assign(static_cast<size_t>(m), 0);
    std::vector<char> inG(static_cast<size_t>(n), 0);
    for (const MpreEntry &e : w.ctx.lp->rowMatrix[g]) inG[e.index] = 1;
    for (int q = 0; q < m; ++q) {
      if (q == g || w.ctx.lp->rowClass[q] != 3) continue;
      int h = 0;
      for (const MpreEntry &e : w.ctx.lp->rowMatrix[q]) h += inG[e.index];
      if (h == 0) continue;
      items.push_back(q);
      itemRow[q] = q;
      itemHits[q] = h;
      rowWork[q] = q + 1;
    }
    touched.assign(static_cast<size_t>(n), -1);
    lits.assign(static_cast<size_t>(n), 0);
    rows.assign(64, 0);
    recs.assign(GUB_SCAN_LIMIT, GubExtensionRecord{});
    L.itemCount = static_cast<int>(items.size());
    L.items = items.data();
    L.itemRow = itemRow.data();
    L.itemHits = itemHits.data();
    L.rowWork = rowWork.data();
    L.stale = 1;
    L.touchedCols = touched.data();
    L.touchedCount = &touchedCount;
    L.lits = lits.data();
    L.litCap = n;
    L.recs = recs.data();
    L.recCap = 5 * GUB_SCAN_LIMIT;
    L.rows = withRows ? rows.data() : nullptr;
    L.rowCap = 64;
    L.hitCap = &hitCap;
    L.repeat = &repeat;
  }
  static constexpr int GUB_SCAN_LIMIT = 100;
};

void flag_columns(Work &w, const std::vector<int> &cols) {
  auto &f = w.ctx.lp->colFlags;
  if (f.size() < static_cast<size_t>(w.ctx.n + 1)) f.resize(static_cast<size_t>(w.ctx.n + 1), 0);
  for (int c : cols) f[static_cast<size_t>(c)] |= kFlag;
}

}  // namespace

TEST(UnitMipPresolveGubComplement, ScanCases) {
  // Row 0 is g; set rows by literal codes, then dense rows (conflict edges written as
  // rows of coefficient 2, which are no set rows); flagged columns for the opposite
  // pairs.  Edges are literal pairs (j, or j + n for 1 - x_j).
  struct ScanCase {
    const char *name;
    std::vector<std::vector<int>> setRows;
    const char *setTypes;
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    std::vector<int> flagged;
    std::vector<std::pair<int, int>> edges;
    bool noRows;  // no row buffer: nothing is collected for the overlap reductions
    int result;
    std::vector<std::pair<int, double>> fixed;
    std::vector<int> removed;
    bool gEquality;             // g is an equality afterwards
    int afterRow;               // a row checked afterwards (-1 none)
    std::vector<double> after;  // its coefficients
  };
  const int n = 6;
  const std::vector<ScanCase> cases = {
      {"three opposite literals: infeasible", {{0, 1, 2}, {-1, -2, -3}}, "LL", {}, {}, {0}, {}, false, -1, {}, {},
       false, -1, {}},
      {"two opposite literals: the rest fixed, one equality", {{0, 1, 2}, {-1, -2, 3}}, "LL", {}, {}, {0}, {}, false,
       1, {{3, 0.0}, {2, 0.0}}, {1}, true, -1, {}},
      {"one opposite and one shared literal: the shared one goes", {{0, 1, 2}, {-1, 1, 3}}, "LL", {}, {}, {0}, {},
       false, 1, {{1, 0.0}}, {}, false, -1, {}},
      {"unflagged opposite columns are left to the list scan", {{0, 1, 2}, {-1, -2, 3}}, "LL", {}, {}, {}, {}, false,
       0, {}, {}, false, 1, {-1, -1, 0, 1, 0, 0}},
      {"a listed inequality inside g goes", {{0, 1, 2}, {0, 1}}, "LL", {}, {}, {}, {}, false, 1, {}, {1}, false, -1,
       {}},
      {"a listed equality inside g settles g", {{0, 1, 2}, {0, 1}}, "LE", {}, {}, {}, {}, false, 2, {{2, 0.0}}, {0},
       false, -1, {}},
      {"g inside a listed row goes", {{0, 1}, {0, 1, 2}}, "LL", {}, {}, {}, {}, false, 2, {}, {0}, false, -1, {}},
      {"an equality g inside a listed row fixes the rest", {{0, 1}, {0, 1, 2}}, "EL", {}, {}, {}, {}, false, 1,
       {{2, 0.0}}, {1}, true, -1, {}},
      {"q with g's literals becomes a pair row", {{0, 1, 2, 3}, {0, 1, 4}}, "LL", {{0, 0, -2, 0, 2, 0}}, {1}, {},
       {{4, 2 + n}}, false, 1, {}, {}, false, 1, {0, 0, -1, 0, 1, 0}},
      {"q with an opposite literal of g is left as it is", {{0, 1, 2, 3}, {0, -2, 4}}, "LL", {{0, 0, -2, 0, 2, 0}},
       {1}, {}, {{4, 2 + n}}, false, 0, {}, {}, false, 1, {1, -1, 0, 0, 1, 0}},
      {"q takes g's literals that conflict with its own", {{0, 1, 2}, {0, 1, 3}}, "LL", {{0, 0, 2, 2, 0, 0}}, {3},
       {}, {{3, 2}}, true, 2, {}, {0}, false, 1, {1, 1, 1, 1, 0, 0}},
      {"a partial overlap extends g through the overlap reductions", {{0, 1, 2}, {0, 1, 3}}, "LL",
       {{0, 0, 2, 2, 0, 0}}, {3}, {}, {{3, 2}}, false, 2, {}, {1}, false, 0, {1, 1, 1, 1, 0, 0}},
  };
  for (const ScanCase &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = with_rows(pair_rows(n, k.setRows, k.setTypes), k.rows, k.rhs,
                                         std::string(k.rows.size(), 'L').c_str());
    Work w(lp, "IIIIII");
    ASSERT_EQ(refreshed(w), 0);
    cgraph_free(&w.ctx.conflicts);
    w.ctx.conflicts = cgraph_create(n, 64);
    for (const auto &e : k.edges) cgraph_add_edge(w.ctx.conflicts, e.first, e.second, 1, 0);
    flag_columns(w, k.flagged);
    Lists l(w, 0, !k.noRows);
    std::vector<int> marks = marks_of(w, 0);
    const int s = gub_complement_row_scan(&w.ctx, &w.counts, 0, &l.L, marks.data());
    EXPECT_EQ(s, k.result);
    if (s < 0) continue;
    ASSERT_EQ(l.touchedCount, static_cast<int>(k.fixed.size()));
    for (const auto &f : k.fixed) {
      EXPECT_LT(w.ctx.colCount[f.first], 0) << f.first;
      EXPECT_EQ(w.ctx.lb[f.first], f.second);
      EXPECT_EQ(w.ctx.ub[f.first], f.second);
    }
    std::vector<int> removed;
    for (int i = 0; i < w.ctx.m; ++i)
      if (mpre_row_removed(&w.ctx, i)) removed.push_back(i);
    EXPECT_EQ(removed, k.removed);
    if (!mpre_row_removed(&w.ctx, 0)) {
      EXPECT_EQ(w.ctx.lp->rowSense[0] == MPRE_SENSE_E, k.gEquality);
      if (s <= 1) {
        EXPECT_EQ(marks, marks_of(w, 0));
      }
    } else {
      for (int j = 0; j < n; ++j) EXPECT_EQ(marks[j], 0) << j;
    }
    if (k.afterRow >= 0) {
      EXPECT_EQ(row_of(w, k.afterRow, n), k.after);
    }
    EXPECT_TRUE(same_points(lp, w));
    EXPECT_TRUE(copies_agree(w));
  }
}

TEST(UnitMipPresolveGubComplement, RowsOfNoLiteralAreRetired) {
  // g: x0 + x1 + x2 <= 1; row 1 x0 + x3 <= 1 with x3 fixed at 1 (its literals are all 0
  // but x0 stays live); row 2 x3 + x4 <= 1 with both fixed (nothing left).
  const kxtest::DenseLp lp = pair_rows(5, {{0, 1, 2}, {0, 3}, {3, 4, 1}}, "LLL");
  Work w(lp, "IIIII");
  ASSERT_EQ(refreshed(w), 0);
  Lists l(w, 0);
  ASSERT_EQ(l.items, (std::vector<int>{1, 2}));
  ASSERT_EQ(gub_fix(&w.ctx, &w.counts, 3, 1.0), 1);
  ASSERT_EQ(gub_fix(&w.ctx, &w.counts, 4, 0.0), 1);
  ASSERT_EQ(gub_fix(&w.ctx, &w.counts, 1, 0.0), 1);
  l.itemHits[1] = 1;
  l.itemHits[2] = 0;
  std::vector<int> marks = marks_of(w, 0);
  EXPECT_EQ(gub_complement_row_scan(&w.ctx, &w.counts, 0, &l.L, marks.data()), 0);
  EXPECT_FALSE(mpre_row_removed(&w.ctx, 1));
  EXPECT_TRUE(mpre_row_removed(&w.ctx, 2));
  EXPECT_EQ(l.rowWork[1], 0);
  EXPECT_EQ(l.itemHits[1], 0);
  EXPECT_EQ(l.touchedCount, 0);
}

TEST(UnitMipPresolveGubComplement, ARowWithATrueLiteralIsNoPartner) {
  // g: x0 + x1 + x2 = 1; q: x0 + x1 + x3 + x4 <= 1 with x4 fixed at 1 (a row says so) x0 = x1 =
  // x3 = 0 (so x2 = 1); with the edge x3 - x2 rule E would read q as a set row and drop
  // it.  q stays.
  const kxtest::DenseLp lp =
      with_rows(pair_rows(5, {{0, 1, 2}, {0, 1, 3, 4}}, "EL"), {{0, 0, 2, 2, 0}, {0, 0, 0, 0, 1}}, {3, 1}, "LG");
  Work w(lp, "IIIII");
  ASSERT_EQ(refreshed(w), 0);
  cgraph_free(&w.ctx.conflicts);
  w.ctx.conflicts = cgraph_create(5, 64);
  cgraph_add_edge(w.ctx.conflicts, 3, 2, 1, 0);
  Lists l(w, 0, false);
  ASSERT_EQ(gub_fix(&w.ctx, &w.counts, 4, 1.0), 1);
  std::vector<int> marks = marks_of(w, 0);
  EXPECT_EQ(gub_complement_row_scan(&w.ctx, &w.counts, 0, &l.L, marks.data()), 0);
  EXPECT_FALSE(mpre_row_removed(&w.ctx, 1));
  EXPECT_GE(w.ctx.colCount[3], 0);
  EXPECT_TRUE(same_points(lp, w));
}

TEST(UnitMipPresolveGubComplement, EqualityWithOneOuterColumn) {
  // g: x0 + x1 + x2 = 1 and q: x0 + x1 + x3 <= 1: x2 is 1 exactly when x0 and x1 are 0.
  // Alone in g it leaves the model with g; in a further row it gives the edge x3 -
  // (1 - x2) and the row pair of x2.
  for (bool alone : {true, false}) {
    SCOPED_TRACE(alone);
    kxtest::DenseLp lp = pair_rows(5, {{0, 1, 2}, {0, 1, 3}}, "EL", {1, 2, 5, 1, 1});
    if (!alone) lp = with_rows(lp, {{0, 0, 3, 0, 2}}, {4}, "L");
    Work w(lp, "IIIII");
    ASSERT_EQ(refreshed(w), 0);
    cgraph_free(&w.ctx.conflicts);
    w.ctx.conflicts = cgraph_create(5, 64);
    Lists l(w, 0);
    std::vector<int> marks = marks_of(w, 0);
    const double c0 = w.ctx.lp->objConstant;
    const int s = gub_complement_row_scan(&w.ctx, &w.counts, 0, &l.L, marks.data());
    EXPECT_EQ(s, alone ? 2 : 0);
    if (alone) {
      EXPECT_LT(w.ctx.colCount[2], 0);
      EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
      EXPECT_DOUBLE_EQ(w.ctx.lp->objConstant - c0, 5.0);
      EXPECT_DOUBLE_EQ(w.ctx.cost[0], 1.0 - 5.0);
      EXPECT_DOUBLE_EQ(w.ctx.cost[1], 2.0 - 5.0);
      for (int j = 0; j < 5; ++j) EXPECT_EQ(marks[j], 0);
    } else {
      EXPECT_FALSE(mpre_row_removed(&w.ctx, 0));
      std::vector<int> list(11);
      int count = 0;
      cgraph_neighbours(w.ctx.conflicts, 3, &count, list.data());
      EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + count), (std::vector<int>{2 + 5}));
      const int k = w.ctx.ip->colToInt[2];
      ASSERT_GE(static_cast<int>(w.ctx.intRowPairs.size()), 2 * k + 2);
      EXPECT_EQ(w.ctx.intRowPairs[2 * k], 1);
      EXPECT_EQ(w.ctx.intRowPairs[2 * k + 1], 2);
      EXPECT_TRUE(same_points(lp, w));
    }
  }
}

TEST(UnitMipPresolveGubComplement, HandOffLimit) {
  // g: x0 + x1 + x2 <= 1 and rows x0 + x1 + y <= 1 on their own columns y: each one a
  // partial overlap.  Up to 100 they go to the overlap reductions (which change nothing
  // and set the hit cap), 101 switch the hand-off off.
  for (int partners : {100, 101}) {
    SCOPED_TRACE(partners);
    const int n = 3 + partners;
    std::vector<std::vector<int>> sets = {{0, 1, 2}};
    for (int i = 0; i < partners; ++i) sets.push_back({0, 1, 3 + i});
    const kxtest::DenseLp lp = pair_rows(n, sets, std::string(sets.size(), 'L').c_str());
    Work w(lp, std::string(n, 'I').c_str());
    ASSERT_EQ(refreshed(w), 0);
    Lists l(w, 0);
    ASSERT_EQ(l.L.itemCount, partners);
    std::vector<int> marks = marks_of(w, 0);
    EXPECT_EQ(gub_complement_row_scan(&w.ctx, &w.counts, 0, &l.L, marks.data()), 0);
    EXPECT_EQ(l.hitCap, partners <= 100 ? 2 : -5);
    EXPECT_EQ(marks, marks_of(w, 0));
  }
}

TEST(UnitMipPresolveGubComplement, SeededFamilyKeepsThePoints) {
  // Random set rows over seven binaries with some columns flagged, about half of the
  // conflicts that hold in the model in the graph, row 0 scanned: the binary points
  // stay the same (unless a column left through its row), both copies agree, and an
  // infeasible answer comes only for a model without points.
  const int n = 7;
  int changed = 0;
  for (int seed = 0; seed < 400; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(static_cast<unsigned>(seed) + 7000u);
    std::vector<std::vector<int>> sets;
    std::string types;
    random_set_rows(&rng, n, 4, &sets, &types);
    const kxtest::DenseLp lp = pair_rows(n, sets, types.c_str());
    Work w(lp, "IIIIIII");
    if (refreshed(w) != 0 || gub_set_row_orientation(&w.ctx, 0) == 0) continue;
    cgraph_free(&w.ctx.conflicts);
    w.ctx.conflicts = cgraph_create(n, 256);
    add_valid_edges(lp, &w, &rng);
    std::vector<int> flagged;
    for (int j = 0; j < n; ++j)
      if (rng() % 2) flagged.push_back(j);
    flag_columns(w, flagged);
    Lists l(w, 0, rng() % 4 != 0);
    if (l.items.empty()) continue;
    std::vector<int> marks = marks_of(w, 0);
    const int s = gub_complement_row_scan(&w.ctx, &w.counts, 0, &l.L, marks.data());
    bool feasible = false;
    kxtest::brute_force_int(lp, &feasible);
    ASSERT_TRUE(s >= -1 && s <= 2) << s;
    if (s == -1) {
      EXPECT_FALSE(feasible);
      continue;
    }
    changed += s > 0;
    bool substituted = false;
    for (int j = 0; j < n; ++j) substituted = substituted || (w.ctx.colCount[j] < 0 && w.ctx.lb[j] != w.ctx.ub[j]);
    if (!substituted) {
      EXPECT_TRUE(same_points(lp, w));
    }
    EXPECT_TRUE(copies_agree(w));
    if (s <= 1 && !mpre_row_removed(&w.ctx, 0)) {
      EXPECT_EQ(marks, marks_of(w, 0));
    }
  }
  EXPECT_GT(changed, 30);
}
