// The binary conflict graph: adding, deleting and recycling edges, the edge limit, a
// refused growth, compaction and mapped copies, with the symmetry of every list.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "mip/cuts/cgraph.h"

namespace {

std::vector<int> neighbours(const ConflictGraph *g, int u) {
  int c = 0;
  cgraph_neighbours(g, u, &c, nullptr);
  std::vector<int> out(static_cast<size_t>(c) + 1);
  cgraph_neighbours(g, u, &c, out.data());
  out.resize(static_cast<size_t>(c));
  return out;
}

// Every slot u -> v has its twin v -> u.
bool symmetric(const ConflictGraph *g) {
  std::multiset<std::pair<int, int>> arcs;
  for (int u = 0; u < 2 * g->n; ++u)
    for (int v : neighbours(g, u)) arcs.insert({u, v});
  for (const auto &a : arcs)
    if (arcs.count({a.second, a.first}) != arcs.count(a)) return false;
  return true;
}

struct Graph {
  ConflictGraph *g;
  Graph(int n, int cap) : g(cgraph_create(n, cap)) {}
  ~Graph() { cgraph_free(&g); }
};

}  // namespace

TEST(UnitMipCgraph, AddDuplicateLimitAndRange) {
  Graph t(4, 10);
  ASSERT_NE(nullptr, t.g);
  EXPECT_EQ(0, cgraph_add_edge(t.g, 0, 8, 0, 0)) << "literal 2n is out of range";
  EXPECT_EQ(1, cgraph_add_edge(t.g, 0, 5, 1, 0));
  EXPECT_EQ(2, cgraph_add_edge(t.g, 0, 5, 1, 0));
  EXPECT_EQ(1, cgraph_add_edge(t.g, 0, 5, 0, 0)) << "without the test a parallel edge";
  EXPECT_EQ(2u, neighbours(t.g, 0).size());
  EXPECT_EQ(1, cgraph_add_edge(t.g, 1, 2, 0, 0));
  EXPECT_EQ(1, cgraph_add_edge(t.g, 3, 4, 0, 0));
  EXPECT_EQ(8, t.g->slotsUsed - t.g->freeCount);
  EXPECT_EQ(0, cgraph_add_edge(t.g, 6, 7, 0, 10)) << "8 + 2 >= 10";
  EXPECT_EQ(1, cgraph_add_edge(t.g, 6, 7, 0, 11));
  EXPECT_EQ((std::vector<int>{5, 5}), neighbours(t.g, 0));
  EXPECT_TRUE(symmetric(t.g));
}

TEST(UnitMipCgraph, DeletedSlotsAreRecycled) {
  Graph t(3, 10);
  ASSERT_EQ(1, cgraph_add_edge(t.g, 0, 1, 0, 0));
  ASSERT_EQ(1, cgraph_add_edge(t.g, 2, 3, 0, 0));
  EXPECT_EQ(0, cgraph_delete_edge(t.g, 0, 2));
  ASSERT_EQ(1, cgraph_delete_edge(t.g, 0, 1));
  EXPECT_EQ(2, t.g->freeCount);
  EXPECT_EQ(4, t.g->slotsUsed);
  // One freed slot for u -> v, a new slot for v -> u, one slot left on the stack.
  ASSERT_EQ(1, cgraph_add_edge(t.g, 4, 5, 0, 0));
  EXPECT_EQ(1, t.g->freeCount);
  EXPECT_EQ(5, t.g->slotsUsed);
  EXPECT_EQ(4, t.g->target[4]) << "v -> u took the new slot at the end";
  EXPECT_TRUE(symmetric(t.g));
}

TEST(UnitMipCgraph, LiteralEdgesWithComplement) {
  Graph t(3, 10);
  ASSERT_EQ(1, cgraph_add_edge(t.g, 0, 1, 0, 0));
  ASSERT_EQ(1, cgraph_add_edge(t.g, 0, 2, 0, 0));
  ASSERT_EQ(1, cgraph_add_edge(t.g, 3, 4, 0, 0));
  ASSERT_EQ(1, cgraph_add_edge(t.g, 1, 5, 0, 0));
  cgraph_delete_literal_edges(t.g, 0, 1);
  EXPECT_TRUE(neighbours(t.g, 0).empty());
  EXPECT_TRUE(neighbours(t.g, 3).empty()) << "the complement's list is cleared too";
  EXPECT_EQ((std::vector<int>{5}), neighbours(t.g, 1));
  EXPECT_TRUE(neighbours(t.g, 4).empty());
  EXPECT_EQ(6, t.g->freeCount);
  EXPECT_TRUE(symmetric(t.g));
}

TEST(UnitMipCgraph, GrowthAndRefusedGrowthLeaveTheGraphSymmetric) {
  Graph t(600, 0);
  ASSERT_NE(nullptr, t.g);
  for (int v = 1; v < 600; ++v) ASSERT_EQ(1, cgraph_add_edge(t.g, 0, v, 0, 0));
  EXPECT_EQ(1000, t.g->capacity);
  EXPECT_EQ(599u, neighbours(t.g, 0).size());
  EXPECT_TRUE(symmetric(t.g));

  // A growth past the largest capacity is refused before any slot is placed.
  Graph big(2, 1);
  big.g->capacity = 0x3ffffff0;  // the next growth is refused
  big.g->slotsUsed = 2 * big.g->capacity;
  EXPECT_EQ(0, cgraph_add_edge(big.g, 0, 1, 0, 0));
  EXPECT_EQ(-1, big.g->head[0]);
  EXPECT_EQ(-1, big.g->head[1]);
  big.g->capacity = 1;
  big.g->slotsUsed = 0;
}

TEST(UnitMipCgraph, CompactionAndMappedCopy) {
  Graph t(4, 50);
  ASSERT_EQ(1, cgraph_add_edge(t.g, 0, 1, 0, 0));
  ASSERT_EQ(1, cgraph_add_edge(t.g, 0, 3, 0, 0));
  ASSERT_EQ(1, cgraph_add_edge(t.g, 2, 7, 0, 0));
  ASSERT_EQ(1, cgraph_add_edge(t.g, 3, 5, 0, 0));
  cgraph_compact(t.g);  // no freed slots: only the arrays shrink
  EXPECT_EQ(8, t.g->slotsUsed);
  EXPECT_EQ(5, t.g->capacity);
  ASSERT_EQ(1, cgraph_delete_edge(t.g, 0, 1));
  cgraph_compact(t.g);
  EXPECT_EQ(6, t.g->slotsUsed);
  EXPECT_EQ(0, t.g->freeCount);
  for (int u = 0; u < 8; ++u)
    for (int s = t.g->head[u]; s != -1; s = t.g->next[s]) EXPECT_LT(s, 6);
  EXPECT_EQ((std::vector<int>{3}), neighbours(t.g, 0));
  EXPECT_TRUE(symmetric(t.g));

  // Column 3 mapped away drops every edge of literals 3 and 7; columns 0..2 renumbered.
  Graph d(3, 10);
  const int map[4] = {2, 0, 1, -1};
  cgraph_copy_mapped(d.g, t.g, map, 1);
  EXPECT_EQ(0, d.g->slotsUsed);  // every edge touched column 3
  ASSERT_EQ(1, cgraph_add_edge(t.g, 1, 6, 0, 0));
  cgraph_copy_mapped(d.g, t.g, map, 1);
  EXPECT_EQ((std::vector<int>{4}), neighbours(d.g, 0)) << "1 -> 0, complement of 2 -> 3 + 1";
  EXPECT_TRUE(symmetric(d.g));
}
