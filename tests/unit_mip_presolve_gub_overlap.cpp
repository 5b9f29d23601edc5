// The set-row overlap reductions and their extension stage on hand-built working
// copies: the entry tests and the partner order, conflict edges from partner
// equalities, the partner cases (fixings, removed rows, extensions through the graph
// and through third rows) and a seeded family, each checked against the binary points
// of the model as built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/gub.h"
#include "unit_mip_presolve_gub_points.h"

using namespace mpretest;

namespace {

// One call's buffers with the capacities the step asks for.
struct Call {
  std::vector<int> marks, lits, rows, fixed;
  std::vector<GubExtensionRecord> recs;
  int repeat = 0, fixedCount = 0;
  int run(Work &w, int r, std::vector<GubIntPair> *pairs, int skip = 0, int litCap = -1, int recCap = -1) {
    const int n = w.ctx.n, count = static_cast<int>(pairs->size());
    marks = marks_of(w, r);
    lits.assign(static_cast<size_t>(n + 8), -7);
    rows.assign(64, -7);
    fixed.assign(static_cast<size_t>(n), -1);
    recs.assign(static_cast<size_t>(std::max(count, 1)), GubExtensionRecord{-7, -7, -7, -7, -7});
    return gub_overlap_row_reductions(&w.ctx, &w.counts, r, 64, pairs->data(), marks.data(), count, skip,
                                      lits.data(), recs.data(), litCap < 0 ? n : litCap,
                                      recCap < 0 ? 5 * count : recCap, rows.data(), &repeat, fixed.data(),
                                      &fixedCount);
  }
};

void fresh_graph(Work &w, int n) {
  cgraph_free(&w.ctx.conflicts);
  w.ctx.conflicts = cgraph_create(n, 64);
  ASSERT_NE(w.ctx.conflicts, nullptr);
}

}  // namespace

TEST(UnitMipPresolveGubOverlap, EntryTestsAndPartnerOrder) {
  // r: x0 + x1 + x2 = 1, partner x0 + x1 + x3 <= 1, third row x2 + x3 <= 1 (x3 goes to 0
  // when the step runs).
  const int n = 4;
  const kxtest::DenseLp lp = pair_rows(n, {{0, 1, 2}, {0, 1, 3}, {2, 3}}, "ELL");
  struct EntryCase {
    const char *name;
    int count, skip, litCap, recCap, result;
  };
  const std::vector<EntryCase> cases = {
      {"no partner", 0, 0, n, 5, 0},         {"101 partners", 101, 0, n, 505, 0},
      {"skip flag sorts only", 1, 1, n, 5, 0}, {"literal buffer short by one", 1, 0, n - 1, 5, 0},
      {"record buffer short by one", 1, 0, n, 4, 0}, {"exact capacities run", 1, 0, n, 5, 1},
  };
  for (const EntryCase &k : cases) {
    SCOPED_TRACE(k.name);
    Work w(lp, "IIII");
    ASSERT_EQ(refreshed(w), 0);
    std::vector<GubIntPair> pairs(static_cast<size_t>(std::max(k.count, 1)), GubIntPair{1, 2});
    for (size_t i = 1; i < pairs.size(); ++i) pairs[i] = {-1, static_cast<int>(i % 7) - 3};
    const std::vector<GubIntPair> before = pairs;
    pairs.resize(static_cast<size_t>(k.count));
    Call c;
    EXPECT_EQ(c.run(w, 0, &pairs, k.skip, k.litCap, k.recCap), k.result);
    EXPECT_EQ(c.fixedCount, k.result);
    EXPECT_EQ(w.ctx.colCount[3] < 0, k.result == 1);
    if (k.count > 100) {
      for (int i = 0; i < k.count; ++i) EXPECT_EQ(pairs[i].second, before[i].second) << i;
    }
  }
  // Keys -5, -2, 3, 0, 7 are taken as -2, -5 (first pass), then 7, 3, 0.
  Work w(lp, "IIII");
  ASSERT_EQ(refreshed(w), 0);
  std::vector<GubIntPair> pairs = {{10, -5}, {11, -2}, {12, 3}, {13, 0}, {14, 7}};
  Call c;
  EXPECT_EQ(c.run(w, 0, &pairs, 1), 0);
  const std::vector<int> order = {11, 10, 14, 12, 13};
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(pairs[i].first, order[i]);
  EXPECT_TRUE(same_points(lp, w));
  // Extension records: those whose partner lies wholly in r or the collected literals
  // first, then fewer literals first.
  std::vector<GubExtensionRecord> recs = {{4, 1, 0, 0, 0}, {-1 - 7, 3, 0, 1, 0}, {5, 2, 1, 4, 0}};
  std::qsort(recs.data(), recs.size(), sizeof(GubExtensionRecord), gub_cmp_flagged_first);
  EXPECT_EQ(recs[0].rowCode, -8);
  EXPECT_EQ(recs[1].rowCode, 4);
  EXPECT_EQ(recs[2].rowCode, 5);
}

TEST(UnitMipPresolveGubOverlap, PartnerEqualitiesGiveEdges) {
  // r: x0 + x1 + x2 <= 1 (columns 0..2), y is column 3.  The partner x0 + x1 + y = 1
  // says: y or one of x0, x1; so x2 = 1 forces y = 1, the edge x2 - (1 - y).
  struct EdgeCase {
    const char *name;
    std::vector<int> partner;
    int filler;  // edges already in the graph, on columns 4..7
    bool edge;
  };
  const std::vector<EdgeCase> cases = {
      {"two shared literals", {0, 1, 3}, 0, true},
      {"one shared literal", {0, 3}, 0, false},
      {"an opposite literal", {0, -2, 3}, 0, false},
      {"below the edge limit", {0, 1, 3}, 10, true},
      {"at the edge limit", {0, 1, 3}, 11, false},
  };
  const int n = 8;
  for (const EdgeCase &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = pair_rows(n, {{0, 1, 2}, k.partner}, "LE");
    Work w(lp, "IIIIIIII");
    ASSERT_EQ(refreshed(w), 0);
    fresh_graph(w, n);
    // The limit is 3 * ncols = 24 slots: an edge is refused once 22 slots are used.
    for (int e = 0; e < k.filler; ++e) cgraph_add_edge(w.ctx.conflicts, 4 + e / 4, n + 4 + e % 4, 1, 0);
    ASSERT_EQ(w.ctx.conflicts->slotsUsed, 2 * k.filler);
    std::vector<GubIntPair> pairs = {{1, -3}};
    Call c;
    EXPECT_EQ(c.run(w, 0, &pairs), 0);
    EXPECT_EQ(has_edge(w.ctx.conflicts, 2, 3 + n), k.edge);
    EXPECT_EQ(w.ctx.conflicts->slotsUsed, 2 * k.filler + (k.edge ? 2 : 0));
    EXPECT_EQ(c.marks, marks_of(w, 0));
  }
}

TEST(UnitMipPresolveGubOverlap, PartnerCases) {
  // Row 0 is r, row 1 the partner q; further set rows follow, then dense rows (the
  // conflict edges written as rows of coefficient 2, so that they hold in the model
  // but are not set rows).  Edges are literal pairs (j, or j + n for 1 - x_j).
  struct OverlapCase {
    const char *name;
    std::vector<std::vector<int>> setRows;
    const char *setTypes;
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    std::vector<std::pair<int, int>> edges;
    int result;
    std::vector<std::pair<int, double>> fixed;
    std::vector<int> removed;
    std::vector<double> rAfter;  // r on the columns afterwards, when given
    int repeat;
    std::vector<GubIntPair> pairs = {{1, 2}};
  };
  const int n = 6;
  const std::vector<OverlapCase> cases = {
      {"a partner with an opposite literal is passed over", {{0, 1, 2}, {-1, 1, 3}, {2, 3}}, "LLL", {}, {}, {}, 0,
       {}, {}, {}, 0},
      {"equality r: q's literal with l* in a third row goes to 0", {{0, 1, 2}, {0, 1, 3}, {2, 3}}, "ELL", {}, {},
       {}, 1, {{3, 0.0}}, {}, {}, 0},
      {"equality r: both complements in a third row fix l* at 1", {{0, 1, 2}, {0, 1, 3}, {-3, -4}}, "ELL", {}, {},
       {}, 2, {{2, 1.0}}, {}, {}, 0},
      {"equality r: l* conflicting with q's literal", {{0, 1, 2}, {0, 1, 3}}, "EL", {{0, 0, 2, 2, 0, 0}}, {3},
       {{2, 3}}, 1, {{3, 0.0}}, {}, {}, 0},
      {"inequality r: l* forcing q's literal removes r", {{0, 1, 2}, {0, 1, 3}, {2, -4}}, "LLL", {}, {}, {}, 2, {},
       {0}, {}, 0},
      {"inequality r: third-row literals extend r", {{0, 1, 2}, {0, 1, 3, 4}, {2, 3, 4}}, "LLL", {}, {}, {}, 2, {},
       {1, 2}, {1, 1, 1, 1, 1, 0}, 1},
      {"graph: l* implying q's literal makes r a pair row", {{0, 1, 2, 3}, {0, 1, 2, 4}}, "LL",
       {{0, 0, 0, 2, -2, 0}}, {1}, {{3, 4 + n}}, 2, {}, {}, {0, 0, 0, 1, -1, 0}, 1},
      {"graph: the pair row from four terms", {{0, 1, 3}, {0, 1, 4}}, "LL", {{0, 0, 0, 2, -2, 0}}, {1},
       {{3, 4 + n}}, 2, {}, {}, {0, 0, 0, 1, -1, 0}, 1},
      {"graph: no pair row from three terms", {{0, 3}, {0, 4}}, "LL", {{0, 0, 0, 2, -2, 0}}, {1}, {{3, 4 + n}}, 0,
       {}, {}, {1, 0, 0, 1, 0, 0}, 0},
      {"graph: a conflict extends r and q goes", {{0, 1, 2, 3}, {0, 1, 2, 4}}, "LL", {{0, 0, 0, 2, 2, 0}}, {3},
       {{3, 4}}, 2, {}, {1}, {1, 1, 1, 1, 1, 0}, 1},
      {"graph: an equality q inside the extended r", {{0, 1, 2, 3}, {0, 1, 2, 4, 5}}, "LE",
       {{0, 0, 0, 2, 2, 0}, {0, 0, 0, 2, 0, 2}}, {3, 3}, {{3, 4}, {3, 5}}, 1, {{3, 0.0}}, {0}, {}, 1},
      {"record: an equality third row with one opposite literal", {{0, 1, 2}, {0, 1, 3}, {2, 3, -1}}, "LLE", {}, {},
       {}, 1, {{2, 0.0}, {3, 0.0}, {0, 0.0}}, {1, 2}, {}, 1},
      {"record: two opposite literals leave the third row", {{0, 1, 2}, {0, 1, 3}, {2, 3, -1, -2}}, "LLE", {}, {},
       {}, 2, {}, {1}, {1, 1, 1, 1, 0, 0}, 1},
      {"record: two opposite literals, an inequality", {{0, 1, 2}, {0, 1, 3}, {2, 3, -1, -2}}, "LLL", {}, {}, {}, 2,
       {}, {1}, {1, 1, 1, 1, 0, 0}, 1},
      // t holds a literal r shares with q besides l* and the complement of q's x2: that
      // literal is 0 too, or t would not tie x1 to 1 - x2 once q is gone.
      {"equality r: an equivalence third row with a shared literal", {{0, 1}, {0, -3}, {1, 2, 0}}, "ELL", {}, {}, {},
       1, {{0, 0.0}}, {1}, {0, 1, 0, 0, 0, 0}, 0},
      // t holds the complement of a literal r shares with q: that complement is 0, or r
      // and t would not say what the equality q says.
      {"inequality r: a third row with q's literals and a shared complement", {{0, 1}, {1, 2}, {-1, 2, -2}}, "LEL",
       {}, {}, {}, 1, {{1, 1.0}}, {1}, {1, 0, 0, 0, 0, 0}, 0},
      // q2 makes r an equality after q1's literals were collected: r keeps its form.
      {"a base row made an equality takes no collected literals", {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {-2, 3}},
       "LLLEL", {}, {}, {}, 1, {}, {3}, {1, 1, 0, 0, 0, 0}, 0, {{1, 3}, {3, 2}}},
  };
  for (const OverlapCase &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = with_rows(pair_rows(n, k.setRows, k.setTypes), k.rows, k.rhs,
                                         std::string(k.rows.size(), 'L').c_str());
    Work w(lp, "IIIIII");
    ASSERT_EQ(refreshed(w), 0);
    fresh_graph(w, n);
    for (const auto &e : k.edges) cgraph_add_edge(w.ctx.conflicts, e.first, e.second, 1, 0);
    const int nnz = w.counts.nnz;
    std::vector<GubIntPair> pairs = k.pairs;
    Call c;
    EXPECT_EQ(c.run(w, 0, &pairs), k.result);
    EXPECT_EQ(c.fixedCount, static_cast<int>(k.fixed.size()));
    for (size_t i = 0; i < k.fixed.size() && i < static_cast<size_t>(c.fixedCount); ++i) {
      EXPECT_EQ(c.fixed[i], k.fixed[i].first);
      EXPECT_EQ(w.ctx.lb[k.fixed[i].first], k.fixed[i].second);
      EXPECT_EQ(w.ctx.ub[k.fixed[i].first], k.fixed[i].second);
    }
    std::vector<int> removed;
    for (int i = 0; i < w.ctx.m; ++i)
      if (mpre_row_removed(&w.ctx, i)) removed.push_back(i);
    EXPECT_EQ(removed, k.removed);
    if (!k.rAfter.empty()) {
      EXPECT_EQ(row_of(w, 0, n), k.rAfter);
    }
    if (k.rAfter.size() && k.rAfter[4] == -1.0) {
      EXPECT_EQ(w.ctx.rhs[0], 0.0);
      EXPECT_EQ(w.counts.nnz, nnz - static_cast<int>(k.setRows[0].size()) + 2);
    }
    EXPECT_EQ(c.repeat, k.repeat);
    if (k.result <= 1 && !mpre_row_removed(&w.ctx, 0)) {
      const std::vector<int> now = marks_of(w, 0);
      EXPECT_EQ(c.marks, now);
    }
    EXPECT_TRUE(same_points(lp, w));
    EXPECT_TRUE(copies_agree(w));
  }
}

TEST(UnitMipPresolveGubOverlap, RecordWrittenForCollectedLiterals) {
  // r: x0 + x1 + x2 <= 1, q: x0 + x1 + x3 + x4 <= 1, t: x2 + x3 + x4 <= 1: x3 and x4 are
  // collected with t, and q lies in r and them (row code -1 - q).
  const kxtest::DenseLp lp = pair_rows(5, {{0, 1, 2}, {0, 1, 3, 4}, {2, 3, 4}}, "LLL");
  Work w(lp, "IIIII");
  ASSERT_EQ(refreshed(w), 0);
  std::vector<GubIntPair> pairs = {{1, 3}};
  Call c;
  EXPECT_EQ(c.run(w, 0, &pairs), 2);
  EXPECT_EQ(c.recs[0].rowCode, -2);
  EXPECT_EQ(c.recs[0].litCount, 2);
  EXPECT_EQ(c.recs[0].rowCount, 1);
  EXPECT_EQ(c.recs[0].litOffset, 0);
  EXPECT_EQ(c.recs[0].rowOffset, 0);
  EXPECT_EQ(c.rows[0], 2);
  EXPECT_TRUE(same_points(lp, w));
}

TEST(UnitMipPresolveGubOverlap, SeededFamilyKeepsThePoints) {
  // Random set rows over seven binaries, a random part of the conflicts that hold in the
  // model in the graph, row 0 as r against every set row sharing a column: the binary
  // points stay the same, both copies agree, and the marks are as the result says.
  const int n = 7;
  const int seeds = 400;
  int changedCalls = 0, extended = 0;
  for (int seed = 0; seed < seeds; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::vector<std::vector<int>> sets;
    std::string types;
    random_set_rows(&rng, n, 5, &sets, &types);
    const kxtest::DenseLp lp = pair_rows(n, sets, types.c_str());
    Work w(lp, "IIIIIII");
    if (refreshed(w) != 0 || gub_set_row_orientation(&w.ctx, 0) == 0) continue;
    fresh_graph(w, n);
    add_valid_edges(lp, &w, &rng);
    std::vector<GubIntPair> pairs;
    std::vector<int> inR(n, 0);
    for (const MpreEntry &e : w.ctx.lp->rowMatrix[0]) inR[e.index] = 1;
    for (int i = 1; i < w.ctx.m; ++i) {
      if (gub_set_row_orientation(&w.ctx, i) == 0) continue;
      int shared = 0, live = 0;
      for (const MpreEntry &e : w.ctx.lp->rowMatrix[i]) shared += inR[e.index], ++live;
      if (shared == 0) continue;
      const bool eq = w.ctx.lp->rowSense[i] == MPRE_SENSE_E;
      pairs.push_back({i, eq && live - shared <= 1 ? -live : live});
    }
    if (pairs.empty()) continue;
    Call c;
    const int s = c.run(w, 0, &pairs);
    ASSERT_TRUE(s >= 0 && s <= 2) << s;
    changedCalls += s > 0;
    extended += c.repeat;
    EXPECT_TRUE(same_points(lp, w));
    EXPECT_TRUE(copies_agree(w));
    if (s <= 1 && !mpre_row_removed(&w.ctx, 0)) {
      EXPECT_EQ(c.marks, marks_of(w, 0));
    }
    for (int i = 0; i < c.fixedCount; ++i) EXPECT_LT(w.ctx.colCount[c.fixed[i]], 0);
  }
  EXPECT_GT(changedCalls, 20);
  EXPECT_GT(extended, 5);
}
