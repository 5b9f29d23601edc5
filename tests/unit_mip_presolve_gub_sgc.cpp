// The conflict-graph pair step on hand-built working copies whose conflict graph is
// filled directly: fixings from the edges alone, the set-row, cover-row and general-row
// tables, the set rows a column's neighbours fill, and the equal and complementary pairs
// handed to the substitution (at most 250 in one call).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "mip/prop/row_class.h"
#include "presolve/mip/gub.h"
#include "unit_mip_presolve_gub_points.h"

using namespace mpretest;

namespace {

// Literal codes: j for x_j = 1, -(j + 1) for x_j = 0.
int literal(int code, int n) { return code >= 0 ? code : -code - 1 + n; }
bool lit_true(int code, const std::vector<double> &x) { return code >= 0 ? x[code] == 1.0 : x[-code - 1] == 0.0; }

using Edges = std::vector<std::pair<int, int>>;

// A fresh conflict graph over the working copy's columns with the given edges.
void set_graph(Work &w, const Edges &edges) {
  const int n = w.ctx.n;
  cgraph_free(&w.ctx.conflicts);
  w.ctx.conflicts = cgraph_create(n, 64);
  ASSERT_NE(w.ctx.conflicts, nullptr);
  for (const auto &e : edges) ASSERT_EQ(cgraph_add_edge(w.ctx.conflicts, literal(e.first, n), literal(e.second, n), 1, 0), 1);
}

// The rows, each twice, so that every column keeps two entries or none and no
// column-singleton reduction joins in.
kxtest::DenseLp rows_model(int n, std::vector<std::vector<double>> a, std::vector<double> b, std::string types) {
  const size_t m = a.size();
  for (size_t i = 0; i < m; ++i) a.push_back(a[i]), b.push_back(b[i]), types += types[i];
  return make(std::vector<double>(n, -1.0), a, b, types.c_str(), std::vector<double>(n, 0.0),
              std::vector<double>(n, 1.0));
}

}  // namespace

TEST(UnitMipPresolveGubSgc, PairTablesOnHandBuiltRows) {
  struct SgcCase {
    const char *name;
    kxtest::DenseLp lp;
    Edges edges;
    int result;
    std::function<void(const Work &)> check;
  };
  const int n = 4;
  auto row = [](const Work &w, int i) { return row_of(w, i, n); };
  const std::vector<SgcCase> cases = {
      {"edges x-c and x-~c fix x at 0 whatever the rows",
       rows_model(n, {{2, 1, 1, 1}}, {4}, "L"), {{0, 1}, {0, -2}}, 1,
       [](const Work &w) {
         EXPECT_LT(w.ctx.colCount[0], 0);
         EXPECT_EQ(w.ctx.ub[0], 0.0);
         EXPECT_GE(w.ctx.colCount[1], 0);
       }},
      {"cover row x | c | k with x -> c loses x",
       rows_model(n, {{1, 1, 1, 0}}, {1}, "G"), {{0, -2}}, 2,
       [&](const Work &w) { EXPECT_EQ(row(w, 0), (std::vector<double>{0, 1, 1, 0})); }},
      {"cover row x | c | k with x | c is cut to the pair",
       rows_model(n, {{1, 1, 1, 1}}, {1}, "G"), {{-1, -2}}, 2,
       [&](const Work &w) {
         EXPECT_EQ(row(w, 0), (std::vector<double>{1, 1, 0, 0}));
         EXPECT_EQ(w.ctx.rhs[0], 1.0);
       }},
      {"cover row x | ~c | k with x | c drops ~c",
       rows_model(n, {{1, -1, 1, 0}}, {0}, "G"), {{-1, -2}}, 2,
       [&](const Work &w) {
         EXPECT_EQ(row(w, 0), (std::vector<double>{1, 0, 1, 0}));
         EXPECT_EQ(w.ctx.rhs[0], 1.0);
       }},
      {"a set row holding the edge x-c deletes the edge and stays",
       rows_model(n, {{1, 1, 1, 0}}, {1}, "L"), {{0, 1}}, 0,
       [&](const Work &w) {
         EXPECT_FALSE(has_edge(w.ctx.conflicts, 0, 1));
         EXPECT_EQ(row(w, 0), (std::vector<double>{1, 1, 1, 0}));
       }},
      {"a set row x + c <= 1 with x -> c fixes x at 0",
       rows_model(n, {{1, 1, 1, 0}}, {1}, "L"), {{0, -2}}, 1,
       [](const Work &w) {
         EXPECT_LT(w.ctx.colCount[0], 0);
         EXPECT_EQ(w.ctx.ub[0], 0.0);
       }},
      {"an equality set row whose literals all clash with x fixes x at 0",
       rows_model(n, {{0, 1, 1, 0}, {2, 0, 0, 1}}, {1, 2}, "EL"), {{0, 1}, {0, 2}}, 1,
       [](const Work &w) {
         EXPECT_LT(w.ctx.colCount[0], 0);
         EXPECT_EQ(w.ctx.ub[0], 0.0);
       }},
      {"the same row as a <= row takes x",
       rows_model(n, {{0, 1, 1, 0}, {2, 0, 0, 1}}, {1, 2}, "LL"), {{0, 1}, {0, 2}}, 1,
       [&](const Work &w) {
         EXPECT_EQ(row(w, 0), (std::vector<double>{1, 1, 1, 0}));
         EXPECT_EQ(w.ctx.lp->rowClass[0], ROWCLASS_SETPACK);
       }},
      {"a set row of ~x's conflicts as a <= row takes ~x",
       rows_model(n, {{0, 1, 1, 0}, {2, 0, 0, 1}}, {1, 2}, "LL"), {{-1, 1}, {-1, 2}}, 1,
       [&](const Work &w) {
         EXPECT_EQ(row(w, 0), (std::vector<double>{-1, 1, 1, 0}));
         EXPECT_EQ(w.ctx.rhs[0], 0.0);
       }},
      // Column 3, treated later, sees the new edge: with x0 -> x3 the row 2 x0 + x3 <= 2
      // leaves x0 no room, and x3 goes from it (2 x0 <= 1).
      {"an equality set row with one literal off the neighbourhood gives x -> that literal",
       rows_model(n, {{0, 1, 1, 1}, {2, 0, 0, 1}}, {1, 2}, "EL"), {{0, 1}, {0, 2}}, 2,
       [&](const Work &w) {
         EXPECT_TRUE(has_edge(w.ctx.conflicts, 0, 3 + n));
         EXPECT_EQ(row(w, 1), (std::vector<double>{2, 0, 0, 0}));
         EXPECT_EQ(w.ctx.rhs[1], 1.0);
       }},
      // With x0 = 1 the edge keeps x1 at 0 and the row 2 below its right-hand side.
      {"x0 + 5 x1 + x2 + x3 <= 5 with x0 - x1 raises x0's coefficient",
       rows_model(n, {{1, 5, 1, 1}}, {5}, "L"), {{0, 1}}, 1,
       [&](const Work &w) {
         EXPECT_EQ(row(w, 0), (std::vector<double>{2, 5, 1, 1}));
         EXPECT_EQ(w.ctx.rhs[0], 5.0);
       }},
      {"no neighbours: nothing changes", rows_model(n, {{1, 1, 1, 0}}, {1}, "G"), {}, 0,
       [&](const Work &w) { EXPECT_EQ(row(w, 0), (std::vector<double>{1, 1, 1, 0})); }},
  };
  for (const SgcCase &k : cases) {
    SCOPED_TRACE(k.name);
    Work w(k.lp, std::string(n, 'I').c_str());
    ASSERT_EQ(refreshed(w), 0);
    set_graph(w, k.edges);
    EXPECT_EQ(gub_conflict_set_pass(&w.ctx, &w.counts, 0), k.result);
    k.check(w);
    // The points the edges allow are kept.
    EXPECT_TRUE(same_points(k.lp, w, [&](const std::vector<double> &x) {
      for (const auto &e : k.edges)
        if (lit_true(e.first, x) && lit_true(e.second, x)) return false;
      return true;
    }));
    int live = 0;
    for (int j = 0; j < n; ++j)
      if (w.ctx.colCount[j] > 0) live += w.ctx.colCount[j];
    EXPECT_EQ(w.counts.nnz, live);
  }
}

// 3x + 3c + y <= 5 with y in [0, 1] and the edge x - c: the row says no more than the
// edge and becomes x + c <= 1, a set row.
TEST(UnitMipPresolveGubSgc, GeneralRowBecomesThePairRow) {
  Work w(make({-1, -1, -1}, {{3, 3, 1}}, {5}, "L", {0, 0, 0}, {1, 1, 1}), "IIC");
  ASSERT_EQ(refreshed(w), 0);
  set_graph(w, {{0, 1}});
  EXPECT_EQ(gub_conflict_set_pass(&w.ctx, &w.counts, 0), 2);
  EXPECT_EQ(row_of(w, 0, 3), (std::vector<double>{1, 1, 0}));
  EXPECT_EQ(w.ctx.rhs[0], 1.0);
  EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_L);
  EXPECT_EQ(w.ctx.lp->rowClass[0], ROWCLASS_SETPACK);
  EXPECT_EQ(w.ctx.colCount[2], 0);
  EXPECT_EQ(w.counts.nnz, 2);
}

// A set row holding x and c with the edge ~x - ~c: x + c = 1, and c leaves through the
// substitution; postsolve gives c = 1 - x.  With x - ~c and ~x - c the pair is equal.
TEST(UnitMipPresolveGubSgc, EqualAndComplementaryPairsAreSubstituted) {
  struct PairCase {
    const char *name;
    double rhs0;  // of the row x + c + k: 1 a set row
    Edges edges;
    bool complement;
  };
  for (const PairCase &k : {PairCase{"complementary through the set row", 1, {{-1, -2}}, true},
                            PairCase{"equal through two edges", 2, {{0, -2}, {-1, 1}}, false}}) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = make({-1, -2, -3}, {{1, 1, 1}, {2, 1, 3}}, {k.rhs0, 4}, "LL", {0, 0, 0}, {1, 1, 1});
    Work w(lp, "III");
    ASSERT_EQ(refreshed(w), 0);
    set_graph(w, k.edges);
    EXPECT_GT(gub_conflict_set_pass(&w.ctx, &w.counts, 0), 0);
    ASSERT_LT(w.ctx.colCount[1], 0);
    EXPECT_GE(w.ctx.colCount[0], 0);
    EXPECT_EQ(w.counts.nvars, 2);
    for (double x0 : {0.0, 1.0}) {
      std::vector<double> x = {x0, 0.0, 0.0}, out(3, 0.0);
      int err = 0;
      mpre_postsolve_mip(&w.rec, nullptr, out.data(), x.data(), &err);
      EXPECT_EQ(err, 0);
      EXPECT_EQ(out[1], k.complement ? 1.0 - x0 : x0);
    }
  }
}

// 300 complementary pairs (edges x - c and ~x - ~c) in one knapsack row: one call takes
// the first 250, the next the other 50; each reduced point maps back to c = 1 - x.
TEST(UnitMipPresolveGubSgc, AtMost250PairsInOneCall) {
  const int pairs = 300, n = 2 * pairs;
  std::vector<double> row(n), cost(n);
  for (int j = 0; j < n; ++j) row[j] = j % 2 ? 1 : 2 + (j / 2) % 5, cost[j] = -(1 + j % 5);
  Work w(make(cost, {row}, {1000}, "L", std::vector<double>(n, 0.0), std::vector<double>(n, 1.0)),
         std::string(n, 'I').c_str());
  ASSERT_EQ(refreshed(w), 0);
  cgraph_free(&w.ctx.conflicts);
  w.ctx.conflicts = cgraph_create(n, 4 * n);
  for (int k = 0; k < pairs; ++k) {
    ASSERT_EQ(cgraph_add_edge(w.ctx.conflicts, 2 * k, 2 * k + 1, 1, 0), 1);
    ASSERT_EQ(cgraph_add_edge(w.ctx.conflicts, 2 * k + n, 2 * k + 1 + n, 1, 0), 1);
  }
  EXPECT_GT(gub_conflict_set_pass(&w.ctx, &w.counts, 0), 0);
  EXPECT_EQ(w.counts.nvars, n - 250);
  EXPECT_GT(gub_conflict_set_pass(&w.ctx, &w.counts, 0), 0);
  EXPECT_EQ(w.counts.nvars, n - pairs);
  EXPECT_EQ(gub_conflict_set_pass(&w.ctx, &w.counts, 0), 0);
  // Each survivor x takes the coefficient of x less that of c, and the right-hand side
  // drops by c's coefficient.
  double b = 1000;
  for (int k = 0; k < pairs; ++k) {
    ASSERT_LT(w.ctx.colCount[2 * k + 1], 0);
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 0, 2 * k), row[2 * k] - row[2 * k + 1]);
    b -= row[2 * k + 1];
  }
  EXPECT_DOUBLE_EQ(w.ctx.rhs[0], b);
  std::vector<double> x(n, 0.0), out(n, 0.0);
  for (int k = 0; k < pairs; ++k) x[2 * k] = k % 2;
  int err = 0;
  mpre_postsolve_mip(&w.rec, nullptr, out.data(), x.data(), &err);
  EXPECT_EQ(err, 0);
  for (int k = 0; k < pairs; ++k) EXPECT_EQ(out[2 * k + 1], 1.0 - out[2 * k]) << k;
}
