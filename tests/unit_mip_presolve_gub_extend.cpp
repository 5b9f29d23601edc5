// The set-row extension around a seed literal on hand-built working copies: rows that
// take the seed, seeds fixed because they cannot be 1, tightened binary rows, edges
// from rows the seed leaves with one free member, contained rows and common literals,
// and the heavy-binary limit of the short-row extension.  Each reduction is checked
// against the binary points of the model as built.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/gub_star.h"
#include "unit_mip_presolve_gub_points.h"

using namespace mpretest;

TEST(UnitMipPresolveGubExtend, SeedLiteralCases) {
  // Seed x0 in the set rows x0 + x1 + x2 <= 1 and x0 + x3 + x4 <= 1 unless the case
  // says otherwise; a case lists its further rows densely.
  struct ExtendCase {
    const char *name;
    std::vector<std::vector<int>> setRows;
    const char *setTypes;
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    const char *types;
    int change;
    int row;                    // row checked afterwards (-1 none)
    std::vector<double> after;  // its coefficients (empty: removed)
    double rowRhs;
    int fixed;                  // x0 fixed at 0 (1) or left (0)
    int edgeTo;                 // L = x0 excludes this literal code (-1 none)
  };
  const int n = 6;
  const std::vector<std::vector<int>> base = {{0, 1, 2}, {0, 3, 4}};
  const std::vector<ExtendCase> cases = {
      {"a set row of neighbours takes the seed", {{0, 1, 2}, {0, 3, 4}, {1, 3}}, "LLL", {}, {}, "", 1, 2,
       {1, 1, 0, 1, 0, 0}, 1.0, 0, -1},
      {"an equality of neighbours fixes the seed", {{0, 1, 2}, {0, 3, 4}, {1, 3}}, "LLE", {}, {}, "", 1, -1, {}, 0, 1,
       -1},
      {"a neighbour of both orientations fixes the seed", {{0, 1, 2}, {0, -2, 3}}, "LL", {}, {}, "", 1, -1, {}, 0, 1, -1},
      {"a seed once each way is skipped", {{0, 1}, {-1, 2}, {1, 2}}, "LLL", {}, {}, "", 0, 2, {0, 1, 1, 0, 0, 0}, 1.0,
       0, -1},
      {"a weighted row is tightened by its slack", base, "LL", {{2, 2, 0, 0, 0, 2}}, {5}, "L", 1, 2,
       {3, 2, 0, 0, 0, 2}, 5.0, 0, -1},
      {"a unit row of neighbours takes the seed with its slack", base, "LL", {{0, 1, 1, 1, 0, 0}}, {2}, "L", 1, 2,
       {2, 1, 1, 1, 0, 0}, 2.0, 0, -1},
      {"a unit row with one free member takes the seed", base, "LL", {{0, 1, 1, 1, 0, 1}}, {2}, "L", 1, 2,
       {1, 1, 1, 1, 0, 1}, 2.0, 0, -1},
      {"a cover row with one free member gives an edge", base, "LL", {{0, 1, 0, 1, 0, 1}}, {1}, "G", 0, 2,
       {0, 1, 0, 1, 0, 1}, 1.0, 0, n + 5},
      {"a set row inside a seed row goes", {{0, 1, 2, 3}, {0, 4, 5}, {1, 2}}, "LLL", {}, {}, "", 1, 2, {}, 0, 0, -1},
      {"literals common to the seed rows join", {{0, 1, 5}, {0, 2, 5}, {1, 2}}, "LLL", {}, {}, "", 1, 2,
       {1, 1, 1, 0, 0, 1}, 1.0, 0, -1},
  };
  for (const ExtendCase &k : cases) {
    SCOPED_TRACE(k.name);
    kxtest::DenseLp lp = pair_rows(n, k.setRows, k.setTypes);
    for (size_t i = 0; i < k.rows.size(); ++i) {
      lp.a.push_back(k.rows[i]);
      lp.b.push_back(k.rhs[i]);
      lp.types += k.types[i];
    }
    Work w(lp, std::string(n, 'I').c_str());
    ASSERT_EQ(refreshed(w), 0);
    cgraph_free(&w.ctx.conflicts);
    w.ctx.conflicts = cgraph_create(n, 64);
    ASSERT_NE(w.ctx.conflicts, nullptr);
    GubRun R;
    gub_run_init(&R, &w.ctx, &w.counts);
    EXPECT_EQ(gub_set_row_extend(&R, {0}, 50, w.ctx.m, 0), k.change);
    if (k.fixed) {
      EXPECT_LT(w.ctx.colCount[0], 0);
      EXPECT_EQ(w.ctx.ub[0], 0.0);
    }
    if (k.row >= 0) {
      EXPECT_EQ(mpre_row_removed(&w.ctx, k.row), k.after.empty());
      if (!k.after.empty()) {
        EXPECT_EQ(row_of(w, k.row, n), k.after);
        EXPECT_DOUBLE_EQ(w.ctx.rhs[static_cast<size_t>(k.row)], k.rowRhs);
      }
    }
    if (k.edgeTo >= 0) {
      EXPECT_TRUE(has_edge(w.ctx.conflicts, 0, k.edgeTo));
    }
    for (int j = 0; j < n; ++j)
      for (size_t p = 1; p < w.ctx.lp->colMatrix[static_cast<size_t>(j)].size(); ++p)
        EXPECT_LT(w.ctx.lp->colMatrix[j][p - 1].index, w.ctx.lp->colMatrix[j][p].index);
    EXPECT_TRUE(same_points(lp, w));
  }
}

TEST(UnitMipPresolveGubExtend, HeavyBinaryNeedsMoreThanFiftyEntries) {
  // x0 lies in 25 set rows of eleven literals and in further rows x0 - z <= 0; a set
  // row of three of its neighbours takes x0 once x0 is seeded as a heavy binary.
  for (int extra : {25, 26}) {
    SCOPED_TRACE(extra);
    const int nb = 1 + 25 * 10, n = nb + extra;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    std::string types, ctypes(static_cast<size_t>(nb), 'I');
    ctypes.append(static_cast<size_t>(extra), 'C');
    for (int k = 0; k < 25; ++k) {
      std::vector<double> row(static_cast<size_t>(n), 0.0);
      row[0] = 1.0;
      for (int t = 1; t <= 10; ++t) row[static_cast<size_t>(10 * k + t)] = 1.0;
      a.push_back(row), b.push_back(1.0), types += 'L';
    }
    for (int k = 0; k < extra; ++k) {
      std::vector<double> row(static_cast<size_t>(n), 0.0);
      row[0] = 1.0, row[static_cast<size_t>(nb + k)] = -1.0;
      a.push_back(row), b.push_back(0.0), types += 'L';
    }
    std::vector<double> u3(static_cast<size_t>(n), 0.0);
    u3[1] = u3[11] = u3[21] = 1.0;
    a.push_back(u3), b.push_back(1.0), types += 'L';
    const int last = static_cast<int>(a.size()) - 1;
    Work w(make(std::vector<double>(static_cast<size_t>(n), -1.0), a, b, types.c_str(),
                std::vector<double>(static_cast<size_t>(n), 0.0), std::vector<double>(static_cast<size_t>(n), 1.0)),
           ctypes.c_str());
    ASSERT_EQ(refreshed(w), 0);
    ASSERT_EQ(w.ctx.colCount[0], 25 + extra);
    GubRun R;
    gub_run_init(&R, &w.ctx, &w.counts);
    w.ctx.gubExtendPending = 1;
    EXPECT_EQ(gub_short_row_extension(&R, false), 0);
    EXPECT_EQ(row_of(w, last, 1)[0], extra == 26 ? 1.0 : 0.0);
    EXPECT_EQ(w.ctx.gubExtendPending, extra == 26 ? -1 : 0);
  }
}


TEST(UnitMipPresolveGubExtend, StopAskedAtAPollChangesNothing) {
  // The extension polls before its first seed: a dispatcher that asks to stop ends it
  // with 4 before x0 can join the row of its neighbours.
  const kxtest::DenseLp lp = pair_rows(6, {{0, 1, 2}, {0, 3, 4}, {1, 3}}, "LLL");
  Work w(lp, "IIIIII");
  ASSERT_EQ(refreshed(w), 0);
  ASSERT_EQ(KXsetCallback(w.md.m, [](KXmodel, int, void *) { return 1; }, nullptr), 0);
  ASSERT_EQ(KXsetModelDouParameter(w.md.m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  GubRun R;
  gub_run_init(&R, &w.ctx, &w.counts);
  EXPECT_EQ(gub_set_row_extend(&R, {0}, 50, w.ctx.m, 0), MPRE_STOPPED);
  EXPECT_EQ(row_of(w, 2, 6), (std::vector<double>{0, 1, 0, 1, 0, 0}));
}
