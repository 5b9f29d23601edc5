/*
 * Tests chol_mindeg_order, which takes a symmetric pattern in a CholFactor and leaves an
 * elimination order and the pattern of L in the same object. load_pattern initialises and fills
 * the factor, so it has to run first, and la_chol_free ends each test. Small graphs with known
 * answers pin down the exact order, while random graphs are compared with a slow dense elimination
 * run in the order that was returned.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "factor/mindeg.h"
#include "kavor.h"

namespace {

// A factor holding the full symmetric pattern (both triangles and the diagonal) of
// the graph with the given edges.
void load_pattern(CholFactor *f, int n, const std::vector<std::pair<int, int>> &edges) {
  // Edges must be distinct and join two different nodes, since a repeat would be stored twice.
  // Rows stay in edge order, unsorted: edges {0,1} and {1,2} give column 1 the rows 1, 0, 2.
  std::vector<std::vector<int>> cols(n);
  for (int j = 0; j < n; ++j) cols[j].push_back(j);
  for (const auto &e : edges) {
    cols[e.first].push_back(e.second);
    cols[e.second].push_back(e.first);
  }
  int nnz = 0;
  for (const auto &c : cols) nnz += static_cast<int>(c.size());
  la_chol_init(f);
  ASSERT_EQ(la_chol_resize(f, 0, n, nnz), 0);
  int p = 0;
  for (int j = 0; j < n; ++j) {
    f->colStart[j] = p;
    for (int r : cols[j]) f->rowIndex[p++] = r;
  }
  f->colStart[n] = p;
  // On input kind holds the entry count, equal to colStart[n]; check_layout expects the same of
  // the result.
  f->kind = p;
}

std::vector<int> perm_of(const CholFactor &f) { return std::vector<int>(f.perm, f.perm + f.order); }

// Rows here are positions in the elimination order, not original node numbers.
std::vector<int> column(const CholFactor &f, int k) {
  return std::vector<int>(f.rowIndex + f.colStart[k], f.rowIndex + f.colStart[k + 1]);
}

// Checks the layout every caller relies on and returns the number of entries of L.
int check_layout(const CholFactor &f) {
  const int n = f.order;
  for (int k = 0; k < n; ++k) {
    // Holding for every k, this also proves that no node occurs twice in perm.
    EXPECT_EQ(f.invPerm[f.perm[k]], k);
    std::vector<int> c = column(f, k);
    EXPECT_FALSE(c.empty());
    // EXPECT does not stop the function, so an empty column must be skipped before c[0] is read.
    if (c.empty()) continue;
    EXPECT_EQ(c[0], k) << "diagonal first in column " << k;
    for (std::size_t q = 1; q < c.size(); ++q) EXPECT_LT(c[q - 1], c[q]);
  }
  EXPECT_EQ(f.kind, f.colStart[n]);
  EXPECT_NE(f.values, nullptr);
  return f.colStart[n];
}

// Symbolic factorization by straightforward elimination on a dense boolean graph in
// the given order: the exact pattern of L.
std::vector<std::set<int>> reference_pattern(int n, const std::vector<std::pair<int, int>> &edges,
                                             const std::vector<int> &perm) {
  std::vector<int> inv(n);
  for (int k = 0; k < n; ++k) inv[perm[k]] = k;
  std::vector<std::vector<char>> g(n, std::vector<char>(n, 0));
  for (const auto &e : edges) {
    // Renumbering by position lets the elimination below simply run from 0 to n - 1.
    g[inv[e.first]][inv[e.second]] = 1;
    g[inv[e.second]][inv[e.first]] = 1;
  }
  std::vector<std::set<int>> cols(n);
  for (int k = 0; k < n; ++k) {
    cols[k].insert(k);
    for (int i = k + 1; i < n; ++i)
      if (g[i][k]) cols[k].insert(i);
    // Eliminating k joins its remaining neighbours pairwise. Those new edges are the fill that
    // later columns pick up, so columns must be handled in order.
    for (int a : cols[k])
      for (int b : cols[k])
        if (a != b && a != k && b != k) g[a][b] = 1;
  }
  return cols;
}

}  // namespace

TEST(SymFactorMindeg, DiagonalEliminatesEverythingAtOnce) {
  CholFactor f;
  load_pattern(&f, 4, {});
  ASSERT_EQ(chol_mindeg_order(&f), 0);
  EXPECT_EQ(perm_of(f), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(check_layout(f), 4);
  // Column 3 has its single possible entry, but column 2 has one of two, so the complete tail
  // starts at 3.
  EXPECT_EQ(f.denseStart, 3);
  la_chol_free(&f);
}

TEST(SymFactorMindeg, TridiagonalOrderAndNoFill) {
  CholFactor f;
  load_pattern(&f, 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
  ASSERT_EQ(chol_mindeg_order(&f), 0);
  EXPECT_EQ(perm_of(f), (std::vector<int>{0, 1, 2, 4, 3}));  // 2 and 4 go together
  EXPECT_EQ(check_layout(f), 9);  // 5 diagonal + 4 edges: no fill
  EXPECT_EQ(column(f, 2), (std::vector<int>{2, 4}));  // node 2 meets node 3 last
  EXPECT_EQ(column(f, 3), (std::vector<int>{3, 4}));
  EXPECT_EQ(f.denseStart, 3);
  la_chol_free(&f);
}

TEST(SymFactorMindeg, ArrowheadPutsTheDenseNodeLast) {
  const int n = 6;
  std::vector<std::pair<int, int>> edges;
  for (int i = 1; i < n; ++i) edges.push_back({0, i});
  CholFactor f;
  load_pattern(&f, n, edges);
  ASSERT_EQ(chol_mindeg_order(&f), 0);
  // Taking node 0 first would join all the others and give 21 entries instead of 11.
  EXPECT_EQ(perm_of(f), (std::vector<int>{1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(check_layout(f), 2 * n - 1);  // no fill
  for (int k = 0; k < n - 1; ++k) EXPECT_EQ(column(f, k), (std::vector<int>{k, n - 1}));
  EXPECT_EQ(f.denseStart, n - 2);
  la_chol_free(&f);
}

TEST(SymFactorMindeg, DenseMatrixIsOneStepAndAllTail) {
  const int n = 5;
  std::vector<std::pair<int, int>> edges;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) edges.push_back({i, j});
  CholFactor f;
  load_pattern(&f, n, edges);
  ASSERT_EQ(chol_mindeg_order(&f), 0);
  EXPECT_EQ(perm_of(f), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(check_layout(f), n * (n + 1) / 2);
  EXPECT_EQ(f.denseStart, 0);
  la_chol_free(&f);
}

TEST(SymFactorMindeg, RandomGraphsGiveTheExactPatternOfTheirOrder) {
  unsigned seed = 12345u;
  auto next = [&seed]() {
    // Unsigned arithmetic wraps, so the fixed seed yields the same graphs on every run.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int round = 0; round < 30; ++round) {
    const int n = 3 + static_cast<int>(next() % 30);
    const int density = 1 + static_cast<int>(next() % 4);  // edges per node, roughly
    std::vector<std::pair<int, int>> edges;
    std::set<std::pair<int, int>> seen;
    for (int e = 0; e < density * n / 2; ++e) {
      int a = static_cast<int>(next() % n);
      int b = static_cast<int>(next() % n);
      if (a == b) continue;
      // Sorting the ends makes (5, 2) and (2, 5) one key, so the set catches both as duplicates.
      if (a > b) std::swap(a, b);
      if (seen.insert({a, b}).second) edges.push_back({a, b});
    }
    CholFactor f;
    load_pattern(&f, n, edges);
    ASSERT_EQ(chol_mindeg_order(&f), 0);
    check_layout(f);
    std::vector<std::set<int>> want = reference_pattern(n, edges, perm_of(f));
    for (int k = 0; k < n; ++k) {
      std::vector<int> c = column(f, k);
      EXPECT_EQ(std::set<int>(c.begin(), c.end()), want[k]) << "round " << round << " column " << k;
    }
    // The tail start is the first of the trailing complete columns.
    const int t = f.denseStart;
    ASSERT_GE(t, 0);
    // The last column holds just its diagonal and is always complete, so the tail is never empty.
    ASSERT_LT(t, n);
    for (int c = t; c < n; ++c) EXPECT_EQ(f.colStart[c + 1] - f.colStart[c], n - c);
    if (t > 0) {
      // A complete column t - 1 would have n - t + 1 entries and belong to the tail.
      EXPECT_NE(f.colStart[t] - f.colStart[t - 1], n - t + 1);
    }
    la_chol_free(&f);
  }
}

TEST(SymFactorMindeg, RejectsAPatternOutsideTheOrder) {
  CholFactor f;
  load_pattern(&f, 3, {{0, 1}});
  // Valid rows are 0 to 2, so 3 is the first index out of range.
  f.rowIndex[0] = 3;
  EXPECT_EQ(chol_mindeg_order(&f), KXERR_INTERNAL_ERROR);
  la_chol_free(&f);
}
