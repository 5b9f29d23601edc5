// Literal fixing between two set rows and the extension of a set row by literals, on
// hand-built working copies: which literals are fixed and how, the position marks
// afterwards, and the two matrix copies kept alike (in index order) by an extension
// or left untouched by a refused one.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub.h"
#include "unit_mip_presolve_gub_points.h"

using namespace mpretest;

TEST(UnitMipPresolveGubLiterals, FixingBetweenTwoSetRows) {
  // Row 0 is the first row, row 1 the second; routine 0 shared, 1 first only, 2 second
  // only.  fixed lists (column, value) in the order of fixing.
  struct FixCase {
    const char *name;
    std::vector<std::vector<int>> setRows;
    std::vector<std::vector<double>> rows;  // dense rows after the set rows
    std::vector<double> rhs;
    const char *types;
    int routine;
    int result;
    std::vector<std::pair<int, double>> fixed;
  };
  const int n = 5;
  const std::vector<FixCase> cases = {
      {"one opposite column: nothing fixed, rows overlap", {{0, 1, 2}, {-1, 3}}, {}, {}, "", 0, 1, {}},
      {"a shared literal goes to 0", {{0, 1}, {0, 2}}, {}, {}, "", 0, 1, {{0, 0.0}}},
      {"disjoint rows share nothing", {{0, 1}, {2, 3}}, {}, {}, "", 0, 0, {}},
      {"a complement in a class-3 and a class-15 row goes to 1", {{-1, 2}}, {{1, 0, 0, -1, 0}}, {0}, "G", 0, 1,
       {{0, 1.0}}},
      {"literals of the first row outside the second", {{0, 1, 2}, {0, 3}}, {}, {}, "", 1, 1, {{1, 0.0}, {2, 0.0}}},
      {"a first row inside the second", {{0, 1}, {0, 1, 3}}, {}, {}, "", 1, 0, {}},
      {"a complement of the first row goes to 1", {{0, -2}, {0, 3}}, {}, {}, "", 1, 1, {{1, 1.0}}},
      {"a second row inside the first", {{0, 1, 2}, {0, 1}}, {}, {}, "", 2, 0, {}},
      {"literals of the second row outside the first", {{0, 1}, {0, 3, -5}}, {}, {}, "", 2, 1, {{3, 0.0}, {4, 1.0}}},
  };
  for (const FixCase &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = with_rows(pair_rows(n, k.setRows, std::string(k.setRows.size(), 'L').c_str()), k.rows,
                                         k.rhs, k.types);
    Work w(lp, std::string(n, 'I').c_str());
    ASSERT_EQ(refreshed(w), 0);
    const unsigned char c0 = w.ctx.lp->rowClass[0], c1 = w.ctx.lp->rowClass[1];
    ASSERT_EQ(c0, ROWCLASS_SETPACK);
    ASSERT_TRUE(c1 == ROWCLASS_SETPACK || (k.rows.size() == 1 && c1 == ROWCLASS_SETPACK_COMP));
    std::vector<int> marks = marks_of(w, 0);
    const std::vector<int> before = marks;
    std::vector<int> list(static_cast<size_t>(n), -1);
    int count = 0;
    int r = k.routine == 0   ? gub_fix_shared_literals(0, 1, &w.ctx, &w.counts, marks.data(), &count, list.data())
            : k.routine == 1 ? gub_fix_first_only_literals(0, 1, &w.ctx, &w.counts, marks.data(), &count, list.data())
                             : gub_fix_second_only_literals(0, 1, &w.ctx, &w.counts, marks.data(), &count, list.data());
    EXPECT_EQ(r, k.result);
    ASSERT_EQ(count, static_cast<int>(k.fixed.size()));
    for (size_t i = 0; i < k.fixed.size(); ++i) {
      const int j = k.fixed[i].first;
      EXPECT_EQ(list[i], j);
      EXPECT_LT(w.ctx.colCount[static_cast<size_t>(j)], 0);
      EXPECT_EQ(w.ctx.lb[j], k.fixed[i].second);
      EXPECT_EQ(w.ctx.ub[j], k.fixed[i].second);
    }
    // Fixed columns lose their marks; the others locate their entries of row 0 again.
    const std::vector<int> now = marks_of(w, 0);
    for (int j = 0; j < n; ++j) {
      bool fixed = false;
      for (const auto &f : k.fixed) fixed = fixed || f.first == j;
      EXPECT_EQ(marks[static_cast<size_t>(j)], fixed ? 0 : now[static_cast<size_t>(j)]) << "column " << j;
      EXPECT_EQ(marks[static_cast<size_t>(j)] < 0, !fixed && before[static_cast<size_t>(j)] < 0) << "column " << j;
      if (!fixed) {
        EXPECT_GE(w.ctx.colCount[static_cast<size_t>(j)], 0) << "column " << j;
      }
    }
    EXPECT_TRUE(copies_agree(w));
  }
}

TEST(UnitMipPresolveGubLiterals, ExtensionWritesBothCopiesInOrder) {
  // Rows: 0 x0 + x3 <= 1, 1 the row extended, 2 x0 + x4 <= 1.  Row 1 is x1 + x2 <= 1
  // (class 3) or its negated form -x1 - x2 >= -1 (class 15).
  struct AddCase {
    const char *name;
    bool negated;
    std::vector<int> lits;
    std::vector<double> after;  // row 1 on the five columns
    double rhs;
  };
  const std::vector<AddCase> cases = {
      {"positive literals given out of order", false, {4, 0}, {1, 1, 1, 0, 1}, 1.0},
      {"a complement lowers a class-3 right-hand side", false, {-1}, {-1, 1, 1, 0, 0}, 0.0},
      {"a complement raises a class-15 right-hand side", true, {4, -1}, {1, -1, -1, 0, -1}, 0.0},
  };
  for (const AddCase &k : cases) {
    SCOPED_TRACE(k.name);
    kxtest::DenseLp lp = pair_rows(5, {{0, 3}, {1, 2}, {0, 4}}, "LLL");
    if (k.negated) lp.a[1] = {0, -1, -1, 0, 0}, lp.b[1] = -1.0, lp.types[1] = 'G';
    Work w(lp, "IIIII");
    ASSERT_EQ(refreshed(w), 0);
    ASSERT_EQ(w.ctx.lp->rowClass[1], k.negated ? ROWCLASS_SETPACK_COMP : ROWCLASS_SETPACK);
    const int nnz = w.counts.nnz, live0 = w.ctx.colCount[0];
    std::vector<int> lits = k.lits, marks(5, 0);
    EXPECT_EQ(gub_row_add_literals(&w.ctx, 1, marks.data(), lits.data(), static_cast<int>(lits.size()), &w.counts), 1);
    EXPECT_EQ(row_of(w, 1, 5), k.after);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[1], k.rhs);
    EXPECT_EQ(w.counts.nnz, nnz + static_cast<int>(k.lits.size()));
    EXPECT_EQ(w.ctx.colCount[0], live0 + 1);
    EXPECT_TRUE(w.ctx.lp->rowFlags[1] & BB_ROW_INEXACT);
    EXPECT_TRUE(copies_agree(w));
    const auto &row = w.ctx.lp->rowMatrix[1];
    for (size_t p = 0; p < row.size(); ++p) EXPECT_EQ(marks[static_cast<size_t>(row[p].index)], -static_cast<int>(p + 1));
    // Column 0 now lists rows 0, 1, 2 in that order (checked by copies_agree).
    EXPECT_EQ(w.ctx.lp->colMatrix[0].size(), 3u);
    // The extended row keeps every binary point that has at most one true literal.
    mpre_refresh_row(&w.ctx, 1);
    EXPECT_EQ(gub_set_row_orientation(&w.ctx, 1), k.negated ? -1 : 1);
  }
}

TEST(UnitMipPresolveGubLiterals, RefusedExtensionChangesNeitherCopy) {
  // A column already in the row, a removed column and a repeated column each make the
  // whole list be refused before anything is written.
  const std::vector<std::vector<int>> lists = {{4, 1}, {4, 3}, {4, -5}};
  for (size_t c = 0; c < lists.size(); ++c) {
    SCOPED_TRACE(c);
    Work w(pair_rows(5, {{0, 3}, {1, 2}, {0, 4}}, "LLL"), "IIIII");
    ASSERT_EQ(refreshed(w), 0);
    if (c == 1) {
      ASSERT_EQ(gub_fix(&w.ctx, &w.counts, 3, 0.0), 1);
    }
    const auto rows = w.ctx.lp->rowMatrix;
    const auto cols = w.ctx.lp->colMatrix;
    const unsigned flags = w.ctx.lp->rowFlags[1];
    const int nnz = w.counts.nnz;
    const double rhs = w.ctx.rhs[1];
    std::vector<int> lits = lists[c];
    EXPECT_EQ(gub_row_add_literals(&w.ctx, 1, nullptr, lits.data(), static_cast<int>(lits.size()), &w.counts), 0);
    EXPECT_EQ(w.ctx.lp->rowMatrix.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(w.ctx.lp->rowMatrix[i].size(), rows[i].size());
    for (size_t j = 0; j < cols.size(); ++j) EXPECT_EQ(w.ctx.lp->colMatrix[j].size(), cols[j].size());
    EXPECT_EQ(w.ctx.lp->rowFlags[1], flags);
    EXPECT_EQ(w.counts.nnz, nnz);
    EXPECT_EQ(w.ctx.rhs[1], rhs);
  }
}

TEST(UnitMipPresolveGubLiterals, MarkedLiteralsOfASecondRowJoin) {
  // g is row 0 (x1 + x2 <= 1, or its negated form), k row 1 over x0, x3, x4 with x3's
  // literal as given; marks are per column, the threshold 0 (k has three entries).
  struct MergeCase {
    const char *name;
    bool negated;
    int x3;                 // literal code of x3 in k
    std::vector<int> marks; // per column
    std::vector<double> after;
    double rhs;
  };
  const std::vector<MergeCase> cases = {
      {"a marked positive literal joins", false, 3, {0, 0, 0, 4, 0}, {0, 1, 1, 1, 0}, 1.0},
      {"a complement joins a class-3 row", false, -4, {0, 0, 0, 4, 0}, {0, 1, 1, -1, 0}, 0.0},
      {"a complement joins a class-15 row", true, -4, {0, 0, 0, 4, 0}, {0, -1, -1, 1, 0}, 0.0},
      {"a mark at the threshold does not qualify", false, 3, {0, 0, 0, 3, 0}, {0, 1, 1, 0, 0}, 1.0},
      {"two marked literals join", false, 3, {5, 0, 0, 4, 0}, {1, 1, 1, 1, 0}, 1.0},
      {"a column already in g is passed over", false, 3, {0, 0, 0, 4, 0}, {0, 1, 1, 1, 0}, 1.0},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    const MergeCase &k = cases[c];
    SCOPED_TRACE(k.name);
    const bool gHoldsX0 = c + 1 == cases.size();
    kxtest::DenseLp lp = pair_rows(5, {{1, 2}, {0, k.x3, 4}}, "LL");
    if (k.negated) lp.a[0] = {0, -1, -1, 0, 0}, lp.b[0] = -1.0, lp.types[0] = 'G';
    if (gHoldsX0) lp.a[0][0] = 1.0;
    Work w(lp, "IIIII");
    ASSERT_EQ(refreshed(w), 0);
    std::vector<int> marks = k.marks, scratch(3, 0);
    if (gHoldsX0) marks[0] = 9;
    std::vector<double> after = k.after;
    if (gHoldsX0) after[0] = 1.0;
    const int nnz = w.counts.nnz;
    int added = 0;
    for (size_t j = 0; j < after.size(); ++j) added += (after[j] != 0.0) - (lp.a[0][j] != 0.0);
    int changed = 0;
    EXPECT_EQ(gub_row_merge_marked_literals(&w.ctx, 0, 1, marks.data(), scratch.data(), &w.counts, &changed, 0), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(row_of(w, 0, 5), after);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], k.rhs);
    EXPECT_EQ(w.counts.nnz, nnz + added);
    EXPECT_TRUE(w.ctx.lp->rowFlags[0] & BB_ROW_INEXACT);
    for (const MpreEntry &e : w.ctx.lp->rowMatrix[0]) EXPECT_EQ(marks[static_cast<size_t>(e.index)], 0);
    EXPECT_TRUE(copies_agree(w));
  }
}
