// The two-literal phase of the set-row group routine on hand-built working copies: the
// sort orders of the GUB passes, the merging of duplicate and complementary two-literal
// rows, and the star walk that writes clique rows.  The reductions are checked against
// the binary points of the model as built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "presolve/mip/gub_star.h"
#include "unit_mip_presolve_gub_points.h"

using namespace mpretest;

namespace {

int live_rows(const Work &w) {
  int k = 0;
  for (int i = 0; i < w.ctx.m; ++i) k += !mpre_row_removed(&w.ctx, i);
  return k;
}

// The two-literal phase as the routine runs it: 0, or the failing status.
int phase(Work &w, GubStar *S) {
  GubRun R;
  gub_run_init(&R, &w.ctx, &w.counts);
  int s = gub_two_literal_rows(&R, S);
  if (s == 0 && !S->stars.empty()) s = gub_star_walk(&R, S);
  if (s == 0 && S->edgeRows >= 3) s = gub_star_followup(&R, S);
  return s;
}

int stop_always(KXmodel, int, void *) { return 1; }

}  // namespace

TEST(UnitMipPresolveGubStars, SortOrders) {
  std::vector<GubIntPair> keys = {{0, 3}, {1, -1}, {2, 0}, {3, -5}, {4, 7}};
  std::qsort(keys.data(), keys.size(), sizeof(GubIntPair), gub_cmp_second_desc);
  std::vector<int> got;
  for (const GubIntPair &p : keys) got.push_back(p.second);
  EXPECT_EQ(got, (std::vector<int>{-1, -5, 7, 3, 0}));
  std::vector<GubIntPair> flagged = {{2, 1}, {-1, 9}, {0, 0}, {-3, 4}};
  std::qsort(flagged.data(), flagged.size(), sizeof(GubIntPair), gub_cmp_flagged_first);
  std::vector<int> firsts;
  for (const GubIntPair &p : flagged) firsts.push_back(p.first);
  EXPECT_EQ(firsts, (std::vector<int>{-3, -1, 0, 2}));
  std::vector<GubIntPair> asc = {{0, 4}, {1, -2}, {2, 1}};
  std::qsort(asc.data(), asc.size(), sizeof(GubIntPair), gub_cmp_second_asc);
  EXPECT_EQ(asc[0].second, -2);
  EXPECT_EQ(asc[2].second, 4);
  const GubRealRecord a{0, 5, 1.0}, b{1, 2, 1.0 + 5e-11}, c{2, 0, 1.0 + 1e-9};
  EXPECT_EQ(gub_cmp_cost_then_count(&a, &b), 0);
  EXPECT_EQ(gub_cmp_cost_then_count(&b, &a), -1);
  EXPECT_EQ(gub_cmp_cost_then_count(&a, &c), -1);
  const GubRealRecord nan{0, 0, std::nan("")};
  EXPECT_EQ(gub_cmp_real_asc(&nan, &a), 0);
  EXPECT_EQ(gub_cmp_real_asc(&a, &c), -1);
}

TEST(UnitMipPresolveGubStars, TwoLiteralPairsMerge) {
  // Columns x0, x1 and a third pair x2 + x3 <= 1 so that the phase runs.
  struct PairCase {
    const char *name;
    std::vector<std::vector<int>> pairs;
    const char *types;
    int removedRow;    // -1: none
    int equalityRow;   // -1: none
    int fixedCol;      // -1: none
    double fixedAt;
  };
  const std::vector<PairCase> cases = {
      {"a copy", {{0, 1}, {0, 1}, {2, 3}}, "LLL", 1, -1, -1, 0},
      {"a copy of an equality", {{0, 1}, {0, 1}, {2, 3}}, "LEL", 1, 0, -1, 0},
      {"x0 + x1 and x0 + (1 - x1)", {{0, 1}, {0, -2}, {2, 3}}, "LLL", -1, -1, 0, 0.0},
      {"x0 + x1 and (1 - x0) + (1 - x1)", {{0, 1}, {-1, -2}, {2, 3}}, "LLL", 1, 0, -1, 0},
  };
  for (const PairCase &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = pair_rows(4, k.pairs, k.types);
    Work w(lp, "IIII");
    ASSERT_EQ(refreshed(w), 0);
    GubStar S;
    GubRun R;
    gub_run_init(&R, &w.ctx, &w.counts);
    ASSERT_EQ(gub_two_literal_rows(&R, &S), 0);
    EXPECT_EQ(S.edgeRows, 3);
    EXPECT_EQ(R.changed, 1);
    if (k.removedRow >= 0) {
      EXPECT_TRUE(mpre_row_removed(&w.ctx, k.removedRow));
    }
    if (k.equalityRow >= 0) {
      EXPECT_EQ(w.ctx.lp->rowSense[k.equalityRow], MPRE_SENSE_E);
    }
    if (k.fixedCol >= 0) {
      EXPECT_LT(w.ctx.colCount[k.fixedCol], 0);
      EXPECT_EQ(w.ctx.ub[k.fixedCol], k.fixedAt);
    }
    EXPECT_TRUE(same_points(lp, w));
  }
  // Two pair rows only: nothing runs and the phase stays on; three rows with a single
  // column of degree two switch it off.
  for (int rows : {2, 3}) {
    const kxtest::DenseLp lp = rows == 2 ? pair_rows(4, {{0, 1}, {2, 3}}, "LL") : pair_rows(6, {{0, 1}, {0, 2}, {4, 5}}, "LLL");
    Work w(lp, rows == 2 ? "IIII" : "IIIIII");
    ASSERT_EQ(refreshed(w), 0);
    GubStar S;
    ASSERT_EQ(phase(w, &S), 0);
    EXPECT_EQ(w.ctx.gubGroupPending, rows == 2 ? 1 : 0) << rows;
    EXPECT_TRUE(S.stars.empty());
  }
}

TEST(UnitMipPresolveGubStars, StarWalkWritesCliqueRows) {
  // The ten pair rows over five binaries give one clique row x0 + ... + x4 <= 1.
  std::vector<std::vector<int>> all;
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j) all.push_back({i, j});
  struct WalkCase {
    const char *name;
    int n;
    std::vector<std::vector<int>> pairs;
    const char *types;
    int liveRows;                 // live rows after the phase
    std::vector<double> clique;   // the added row over the columns (empty: no row)
    double cliqueRhs;
  };
  const std::vector<WalkCase> cases = {
      {"ten pair rows", 5, all, "LLLLLLLLLL", 1, {1, 1, 1, 1, 1}, 1},
      {"a triangle", 3, {{0, 1}, {0, 2}, {1, 2}}, "LLL", 1, {1, 1, 1}, 1},
      {"a triangle of complemented literals", 3, {{0, -2}, {0, 2}, {-2, 2}}, "LLL", 1, {1, -1, 1}, 0},
      {"a path is no clique", 4, {{0, 1}, {1, 2}, {2, 3}}, "LLL", 3, {}, 0},
      // x0 + x1 = 1 and x0 + x2 = 1 in one clique: only x0 can serve both rows.
      {"two equality rows sharing a column", 3, {{0, 1}, {0, 2}, {1, 2}}, "EEL", 1, {}, 0},
      // x0 + x1 = 1 inside the clique: the third member is 0.
      {"a triangle with one equality row", 3, {{0, 1}, {0, 2}, {1, 2}}, "ELL", 1, {}, 0},
  };
  for (const WalkCase &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = pair_rows(k.n, k.pairs, k.types);
    Work w(lp, std::string(k.n, 'I').c_str());
    ASSERT_EQ(refreshed(w), 0);
    const int m0 = w.ctx.m;
    GubStar S;
    ASSERT_EQ(phase(w, &S), 0);
    EXPECT_EQ(live_rows(w), k.liveRows);
    EXPECT_EQ(w.counts.ncons, k.liveRows);
    EXPECT_EQ(w.ctx.m - m0, k.clique.empty() ? 0 : 1);
    if (!k.clique.empty() && w.ctx.m > m0) {
      std::vector<double> row(k.n, 0.0);
      for (const MpreEntry &e : w.ctx.lp->rowMatrix[m0]) row[e.index] = e.value;
      EXPECT_EQ(row, k.clique);
      EXPECT_EQ(w.ctx.rhs[m0], k.cliqueRhs);
      EXPECT_EQ(w.ctx.lp->rowSense[m0], MPRE_SENSE_L);
      // Column lists stay in row order.
      for (int j = 0; j < k.n; ++j) {
        if (w.ctx.colCount[j] < 0) continue;
        EXPECT_EQ(w.ctx.lp->colMatrix[j].back().index, m0);
      }
    }
    EXPECT_TRUE(same_points(lp, w));
  }
}

TEST(UnitMipPresolveGubStars, CliqueWithoutRowRoomChangesNothing) {
  const kxtest::DenseLp lp = pair_rows(3, {{0, 1}, {0, 2}, {1, 2}}, "LLL");
  Work w(lp, "III");
  ASSERT_EQ(refreshed(w), 0);
  w.ctx.XR = 0;  // no room for an added row
  GubStar S;
  ASSERT_EQ(phase(w, &S), 0);
  EXPECT_EQ(live_rows(w), 3);
  EXPECT_EQ(w.ctx.m, 3);
  EXPECT_EQ(S.attempted, 0);
  EXPECT_EQ(w.ctx.gubGroupPending, 0);
  // Every seed ended without a clique row and carries the grouped mark, so a later
  // call leaves its rows out.
  for (int j = 0; j < 3; ++j) EXPECT_TRUE(w.ctx.colInfo[j].word[0] & GUB_WORD_GROUPED) << j;
}

TEST(UnitMipPresolveGubStars, StopAskedDuringTheWalk) {
  // A cycle of 300 pair rows: 300 star columns, none in a triangle.  The first poll is
  // at star position 200 and the dispatcher asks to stop.
  const int n = 300;
  std::vector<std::vector<int>> cyc;
  for (int i = 0; i < n; ++i) cyc.push_back({i, (i + 1) % n});
  const kxtest::DenseLp lp = pair_rows(n, cyc, std::string(n, 'L').c_str());
  Work w(lp, std::string(n, 'I').c_str());
  ASSERT_EQ(refreshed(w), 0);
  ASSERT_EQ(KXsetCallback(w.md.m, stop_always, nullptr), 0);
  ASSERT_EQ(KXsetModelDouParameter(w.md.m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  EXPECT_EQ(gub_set_row_groups(&w.ctx, &w.counts, 0), MPRE_STOPPED);
  EXPECT_EQ(live_rows(w), n);
}

TEST(UnitMipPresolveGubStars, SetRowContainment) {
  // Row 0 is r; literals coded as in pair_rows (-(j + 1) for 1 - x_j).
  struct SubsumeCase {
    const char *name;
    int n;
    std::vector<std::vector<int>> rows;
    const char *types;
    std::vector<int> removedRows;
    int fixedCol;                  // fixed at 0; -1 none
    std::vector<double> rowZero;   // row 0 afterwards (empty: not checked)
  };
  const std::vector<SubsumeCase> cases = {
      {"an inequality inside r", 3, {{0, 1, 2}, {0, 1}}, "LL", {1}, -1, {}},
      {"an equality inside r", 3, {{0, 1, 2}, {0, 1}}, "LE", {0}, 2, {}},
      {"r inside an inequality", 3, {{0, 1}, {0, 1, 2}}, "LL", {0}, -1, {}},
      {"r inside an equality", 3, {{0, 1}, {0, 1, 2}}, "LE", {0}, -1, {}},
      {"one literal each, joined by a third row", 4, {{0, 1, 2}, {0, 1, 3}, {2, 3}}, "LLL", {1}, -1, {1, 1, 1, 1}},
      {"the same with an equality partner", 4, {{0, 1, 2}, {0, 1, 3}, {2, 3}}, "LEL", {0}, 2, {}},
      {"odd literals not joined", 4, {{0, 1, 2}, {0, 1, 3}}, "LL", {}, -1, {1, 1, 1, 0}},
      {"a shared column of the other orientation", 3, {{0, 1, 2}, {-1, 1}}, "LL", {}, -1, {1, 1, 1}},
  };
  for (const SubsumeCase &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = pair_rows(k.n, k.rows, k.types);
    Work w(lp, std::string(k.n, 'I').c_str());
    ASSERT_EQ(refreshed(w), 0);
    const int nnz = w.counts.nnz;
    GubRun R;
    gub_run_init(&R, &w.ctx, &w.counts);
    std::vector<int> cnt;
    const int expectChange = !k.removedRows.empty() || k.fixedCol >= 0;
    EXPECT_EQ(gub_set_row_subsume(&R, 0, &cnt), expectChange);
    for (int v : cnt) EXPECT_EQ(v, 0);
    for (int i = 0; i < w.ctx.m; ++i) {
      const bool gone = std::find(k.removedRows.begin(), k.removedRows.end(), i) != k.removedRows.end();
      EXPECT_EQ(mpre_row_removed(&w.ctx, i), gone) << i;
    }
    if (k.fixedCol >= 0) {
      EXPECT_LT(w.ctx.colCount[k.fixedCol], 0);
      EXPECT_EQ(w.ctx.ub[k.fixedCol], 0.0);
    }
    if (!k.rowZero.empty()) {
      std::vector<double> row(k.n, 0.0);
      for (const MpreEntry &e : w.ctx.lp->rowMatrix[0]) row[e.index] = e.value;
      EXPECT_EQ(row, k.rowZero);
    }
    if (std::string(k.name).rfind("one literal each", 0) == 0) {
      EXPECT_EQ(w.counts.nnz, nnz + 1 - 3);  // x3 joins r, t's three entries leave
      // Column lists stay in row order.
      for (int j = 0; j < k.n; ++j)
        for (size_t p = 1; p < w.ctx.lp->colMatrix[j].size(); ++p)
          EXPECT_LT(w.ctx.lp->colMatrix[j][p - 1].index, w.ctx.lp->colMatrix[j][p].index);
    }
    EXPECT_TRUE(same_points(lp, w));
  }
}

TEST(UnitMipPresolveGubStars, DominatedColumnsOfShortSetRows) {
  // Minimise: row 0 the set row x0 + x1 <= 1; row 1 an 'L' row holding both with equal
  // coefficients (and x2).  The cheaper literal takes the place of the dearer one.
  struct DomCase {
    const char *name;
    std::vector<double> cost;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *types;
    int fixed;  // the column fixed at 0; -1 none, -2 either of x0 and x1
  };
  const std::vector<DomCase> cases = {
      {"the dearer literal goes", {-3, -2, -1}, {{1, 1, 0}, {1, 1, 1}}, {1, 2}, "LL", 1},
      {"equal costs: one of the two", {-2, -2, -1}, {{1, 1, 0}, {1, 1, 1}}, {1, 2}, "LL", -2},
      {"a bigger coefficient of the cheaper literal", {-3, -2, -1}, {{1, 1, 0}, {3, 1, 1}}, {1, 3}, "LL", -1},
      {"a second set row of x0", {-3, -2, -1}, {{1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {1, 2, 1}, "LLL", -1},
      {"an equality row of the dearer column", {-3, -2, -1}, {{1, 1, 0}, {1, 1, 1}, {0, 1, 1}}, {1, 2, 1}, "LLE", -1},
  };
  for (const DomCase &k : cases) {
    SCOPED_TRACE(k.name);
    Work w(make(k.cost, k.a, k.b, k.types, {0, 0, 0}, {1, 1, 1}), "III");
    ASSERT_EQ(refreshed(w), 0);
    GubRun R;
    gub_run_init(&R, &w.ctx, &w.counts);
    EXPECT_EQ(gub_dominated_set_cols(&R), k.fixed == -1 ? 0 : 1);
    const bool f0 = w.ctx.colCount[0] < 0, f1 = w.ctx.colCount[1] < 0;
    if (k.fixed == -2) {
      EXPECT_NE(f0, f1);
    } else {
      EXPECT_EQ(f0, k.fixed == 0);
      EXPECT_EQ(f1, k.fixed == 1);
    }
    EXPECT_TRUE(!f0 || w.ctx.ub[0] == 0.0);
    EXPECT_TRUE(!f1 || w.ctx.ub[1] == 0.0);
    EXPECT_GE(w.ctx.colCount[2], 0);
  }
}

TEST(UnitMipPresolveGubStars, SparsificationByShortEqualitySetRows) {
  // Columns x1, x2, x3, then x4 / y; row 0 is i: x1 + x2 + x3 = 1, row 1 is r.  A third
  // row (if any) only changes live counts.
  struct SparseCase {
    const char *name;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *types;
    const char *colTypes;
    std::vector<double> expectR;  // row 1 afterwards
    double expectRhs;
    int fixedCol;                 // fixed at 0 (-1 none)
  };
  const std::vector<SparseCase> cases = {
      {"a run of three values 2", {{1, 1, 1, 0}, {2, 2, 2, 5}}, {1, 7}, "EL", "IIII", {0, 0, 0, 5}, 5, -1},
      {"no run: the smallest magnitude", {{1, 1, 1, 0}, {2, 3, 4, 1}, {1, 1, 1, 0}, {1, 0, 2, 0}},
       {1, 9, 2, 2}, "ELLL", "IIIC", {0, 1, 2, 1}, 7, -1},
      {"no run: a column of two entries", {{1, 1, 1, 0}, {2, 3, 4, 1}, {1, 1, 0, 0}}, {1, 9, 2}, "ELL", "IIIC",
       {-2, -1, 0, 1}, 5, -1},
      {"values below one are left", {{1, 1, 1, 0}, {0.5, 0.7, 0.9, 1}}, {1, 2}, "EL", "IIIC", {0.5, 0.7, 0.9, 1}, 2, -1},
      {"a set row around the equality", {{1, 1, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 1}}, {1, 1, 1}, "ELL", "IIII",
       {0, 0, 0, 1}, 0, 3},
      {"one column short", {{1, 1, 1, 0}, {4, 4, 0, 1}, {0, 0, 1, 1}}, {1, 6, 1}, "ELL", "IIII", {0, 0, -4, 1}, 2,
       -1},
  };
  for (const SparseCase &k : cases) {
    SCOPED_TRACE(k.name);
    Work w(make({1, 1, 1, 1}, k.a, k.b, k.types, {0, 0, 0, 0}, {1, 1, 1, 1}), k.colTypes);
    ASSERT_EQ(refreshed(w), 0);
    GubRun R;
    gub_run_init(&R, &w.ctx, &w.counts);
    ASSERT_EQ(gub_sparsify(&R), 0);
    std::vector<double> row(4, 0.0);
    for (const MpreEntry &e : w.ctx.lp->rowMatrix[1])
      if (w.ctx.colCount[e.index] >= 0) row[e.index] = e.value;
    if (k.fixedCol >= 0) {
      EXPECT_LT(w.ctx.colCount[k.fixedCol], 0);
      EXPECT_EQ(w.ctx.ub[k.fixedCol], 0.0);
      continue;
    }
    EXPECT_EQ(row, k.expectR);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[1], k.expectRhs);
    // Both matrices agree.
    for (int j = 0; j < 4; ++j) {
      double c = 0.0;
      for (const MpreEntry &e : w.ctx.lp->colMatrix[j])
        if (e.index == 1) c = e.value;
      EXPECT_TRUE(w.ctx.colCount[j] < 0 || c == k.expectR[j]) << j;
    }
  }
}

TEST(UnitMipPresolveGubStars, PairRowStarAggregation) {
  // R = row 0 = l0 + x1 <= 1, star rows l0 + xk <= 1 for k = 2 .. rows; l0 is x0 or 1 - x0.
  for (int rows : {5, 4}) {
    for (bool comp : {false, true}) {
      SCOPED_TRACE(std::to_string(rows) + (comp ? " rows, complemented pivot" : " rows"));
      const int n = rows + 1;
      std::vector<std::vector<int>> star;
      for (int k = 1; k <= rows; ++k) star.push_back({comp ? -1 : 0, k});
      const kxtest::DenseLp lp = pair_rows(n, star, std::string(rows, 'L').c_str());
      Work w(lp, std::string(n, 'I').c_str());
      ASSERT_EQ(refreshed(w), 0);
      EXPECT_EQ(gub_sg2_merge_pair_star(&w.ctx, &w.counts, 0), rows == 5 ? 1 : 0);
      EXPECT_EQ(live_rows(w), rows == 5 ? 1 : rows);
      if (rows == 5) {
        std::vector<double> row(n, 0.0);
        for (const MpreEntry &e : w.ctx.lp->rowMatrix[0]) row[e.index] = e.value;
        EXPECT_EQ(row, (std::vector<double>{comp ? -5.0 : 5.0, 1, 1, 1, 1, 1}));
        EXPECT_EQ(w.ctx.rhs[0], comp ? 0.0 : 5.0);
        EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_L);
        EXPECT_EQ(w.counts.nnz, n);
      }
      EXPECT_TRUE(same_points(lp, w));
    }
  }
  // A copy of R shares both columns and is never merged.
  const kxtest::DenseLp lp = pair_rows(5, {{0, 1}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}, "LLLLL");
  Work w(lp, "IIIII");
  ASSERT_EQ(refreshed(w), 0);
  EXPECT_EQ(gub_sg2_merge_pair_star(&w.ctx, &w.counts, 0), 0);
  EXPECT_EQ(live_rows(w), 5);
}

TEST(UnitMipPresolveGubStars, FollowUpExtendsAroundTheStarColumns) {
  // The triangle of pair rows on x0, x1, x2 becomes a clique row, which takes x3 from
  // x1 + x2 + x3 <= 1 (x0 + x3 + x4 <= 1 joins the odd literals).  The star columns
  // then seed the extension: x2's neighbours x0, x3, x4 make up x0 + x3 + x4 <= 1, or
  // x0's make up x2 + x3 + x4 <= 1, and that row takes the seed.
  const kxtest::DenseLp lp = pair_rows(5, {{0, 1}, {0, 2}, {1, 2}, {0, 3, 4}, {1, 2, 3}, {2, 3, 4}}, "LLLLLL");
  Work w(lp, "IIIII");
  ASSERT_EQ(refreshed(w), 0);
  GubStar S;
  ASSERT_EQ(phase(w, &S), 0);
  auto size = [&](int i) { return mpre_row_removed(&w.ctx, i) ? 0 : static_cast<int>(w.ctx.lp->rowMatrix[i].size()); };
  EXPECT_EQ(size(4), 0);
  EXPECT_TRUE(size(3) == 4 || size(5) == 4) << size(3) << " " << size(5);
  EXPECT_TRUE(same_points(lp, w));
}
