// Nonlinear pattern under deletions: the rows of a deleted column's nonlinear entries
// lose them, so the row queries (count, columns, row flags) describe only the columns
// that stay, and the count of nonlinear rows follows every deletion of nonlinear
// entries, rows and objective columns.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// 3 rows, 4 columns in [0, 10]; every column has an entry in every row.
void load_dense(KXmodel m) {
  const double c[4] = {1, 2, 3, 4};
  const double b[3] = {10, 20, 30};
  const double l[4] = {0, 0, 0, 0};
  const double u[4] = {10, 10, 10, 10};
  std::vector<int> beg, rows;
  std::vector<double> val;
  for (int j = 0; j < 4; ++j) {
    beg.push_back(static_cast<int>(rows.size()));
    for (int r = 0; r < 3; ++r) {
      rows.push_back(r);
      val.push_back(10.0 * r + j + 1);
    }
  }
  beg.push_back(static_cast<int>(rows.size()));
  ASSERT_EQ(KXloadLPData(m, 3, 4, KX_MIN, 0.0, c, b, "LLL", static_cast<int>(rows.size()),
                         beg.data(), nullptr, val.data(), rows.data(), l, u),
            0);
}

// The nonlinear columns of row i as KXgetNLPConstraintDatai reports them: the count
// and the listed columns must agree.
std::vector<int> nlp_row(KXmodel m, int i) {
  int cnt = -1;
  std::vector<int> cols(16, -1);
  std::vector<double> vals(16);
  EXPECT_EQ(KXgetNLPConstraintDatai(m, i, &cnt, cols.data(), vals.data()), 0);
  EXPECT_GE(cnt, 0);
  cols.resize(static_cast<size_t>(cnt < 0 ? 0 : cnt));
  return cols;
}

std::vector<char> row_flags(KXmodel m, int nCons, int nVars) {
  std::vector<int> beg(nVars + 1), len(nVars), rows(64);
  std::vector<double> vals(64);
  std::vector<char> flags(nCons, 9);
  int nObj = 0;
  EXPECT_EQ(KXgetNLPData(m, beg.data(), len.data(), vals.data(), rows.data(), &nObj, nullptr,
                         nullptr, flags.data()),
            0);
  return flags;
}

struct DeleteCase {
  std::vector<int> deleted;        // columns deleted
  std::vector<std::vector<int>> row_cols;  // per row: its nonlinear columns afterwards
  int nlp_rows;                    // rows with nonlinear entries afterwards
};

TEST(ModelEditNonlinear, DeletedColumnsLeaveTheNonlinearRowCounts) {
  // Column 1 is nonlinear in rows 0 and 2, column 3 in rows 1 and 2, column 0 in row 2.
  const std::vector<DeleteCase> cases = {
      {{1}, {{}, {2}, {0, 2}}, 2},        // row 0 had only column 1: linear again
      {{3}, {{1}, {}, {0, 1}}, 2},        // row 1 had only column 3
      {{1, 3}, {{}, {}, {0}}, 1},         // row 2 keeps column 0 alone
      {{0, 1, 3}, {{}, {}, {}}, 0},       // no nonlinear entry left (one column stays)
      {{2}, {{1}, {2}, {0, 1, 2}}, 3},    // a linear column: nothing changes
  };
  for (const DeleteCase &dc : cases) {
    SCOPED_TRACE(::testing::Message() << "deleting " << dc.deleted.size() << " columns, first "
                                      << dc.deleted[0]);
    EnvModel f;
    load_dense(f.model);
    const int r02[2] = {0, 2}, r12[2] = {1, 2}, r2[1] = {2};
    const double v[2] = {5, 6};
    ASSERT_EQ(KXaddNLPAj(f.model, 1, 2, r02, v), 0);
    ASSERT_EQ(KXaddNLPAj(f.model, 3, 2, r12, v), 0);
    ASSERT_EQ(KXaddNLPAj(f.model, 0, 1, r2, v), 0);
    ASSERT_EQ(KXdeleteVariables(f.model, static_cast<int>(dc.deleted.size()), dc.deleted.data()),
              0);
    int nVars = 0, nCons = 0;
    ASSERT_EQ(KXgetDimensions(f.model, &nVars, &nCons, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(nCons, 3);
    const std::vector<char> flags = row_flags(f.model, nCons, nVars);
    for (int i = 0; i < nCons; ++i) {
      const std::vector<int> want = i < static_cast<int>(dc.row_cols.size())
                                        ? dc.row_cols[static_cast<size_t>(i)]
                                        : std::vector<int>{};
      EXPECT_EQ(nlp_row(f.model, i), want) << "row " << i;
      EXPECT_EQ(flags[static_cast<size_t>(i)] != 0, !want.empty()) << "row " << i;
    }
    int nlpRows = -1;
    ASSERT_EQ(KXgetInfo(f.model, KX_IINFO_NUM_NLP_CONS, &nlpRows), 0);
    EXPECT_EQ(nlpRows, dc.nlp_rows);
  }
}

int nlp_rows_info(KXmodel m) {
  int n = -1;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_NLP_CONS, &n), 0);
  return n;
}

// The count of nonlinear rows (the objective counts as one while it has nonlinear
// columns) follows every edit that removes nonlinear entries, rows or objective columns.
TEST(ModelEditNonlinear, TheCountOfNonlinearRowsFollowsTheEdits) {
  struct Edit {
    const char *what;
    std::function<int(KXmodel)> run;
    int nlp_rows;
  };
  const int r0 = 0, r2 = 2, obj[2] = {0, 3}, one = 1;
  const std::vector<Edit> edits = {
      {"row 0 deleted", [&](KXmodel m) { return KXdeleteConstraints(m, 1, &r0); }, 3},
      {"row 2 deleted", [&](KXmodel m) { return KXdeleteConstraints(m, 1, &r2); }, 3},
      {"row 0 of column 1 removed", [&](KXmodel m) { return KXdeleteAj(m, 1, 1, &r0); }, 3},
      {"row 2 of column 1 removed", [&](KXmodel m) { return KXdeleteAj(m, 1, 1, &r2); }, 3},
      {"objective columns dropped", [&](KXmodel m) { return KXdeleteNLPobj(m, 2, obj); }, 3},
      {"objective columns deleted", [&](KXmodel m) { return KXdeleteVariables(m, 2, obj); }, 3},
      {"one objective column dropped", [&](KXmodel m) { return KXdeleteNLPobj(m, 1, &obj[1]); }, 4},
      {"column 1 deleted (rows 0 and 2 linear)",
       [&](KXmodel m) { return KXdeleteVariables(m, 1, &one); }, 2},
  };
  for (const Edit &ed : edits) {
    SCOPED_TRACE(ed.what);
    EnvModel f;
    load_dense(f.model);
    // Column 1 is nonlinear in rows 0 and 2, column 2 in row 1; columns 0 and 3 are
    // nonlinear in the objective.  Rows 0, 1, 2 and the objective: 4.
    const int r02[2] = {0, 2}, r1[1] = {1};
    const double v[2] = {5, 6};
    ASSERT_EQ(KXaddNLPAj(f.model, 1, 2, r02, v), 0);
    ASSERT_EQ(KXaddNLPAj(f.model, 2, 1, r1, v), 0);
    ASSERT_EQ(KXaddNLPobj(f.model, 2, obj, nullptr), 0);
    ASSERT_EQ(nlp_rows_info(f.model), 4);
    ASSERT_EQ(ed.run(f.model), 0);
    EXPECT_EQ(nlp_rows_info(f.model), ed.nlp_rows);
  }
}

}  // namespace
