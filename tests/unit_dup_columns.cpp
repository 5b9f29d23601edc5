#include <gtest/gtest.h>

#include <vector>

#include "kavor.h"
#include "model/dup_columns.h"
#include "model/model.h"
#include "model/sort_columns.h"

// Columns 0 and 2 are parallel (2 = 2 * 0), column 1 has the same pattern with other
// ratios, column 3 is unique: the pattern stage groups 0, 1, 2 and the value stage
// keeps only 0 and 2 together.
TEST(DupColumns, ModelColumnsGroupedByPatternAndValues) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel model = KXcreateModel(env, &err);
  const double c[4] = {0, 0, 0, 0}, b[2] = {1, 1}, l[4] = {0, 0, 0, 0}, u[4] = {1, 1, 1, 1};
  const int beg[5] = {0, 2, 4, 6, 7};
  const int rows[7] = {1, 0, 0, 1, 1, 0, 1};
  const double vals[7] = {2, 1, 1, 3, 4, 2, 5};
  ASSERT_EQ(KXloadLPData(model, 2, 4, KX_MIN, 0, c, b, "LL", 7, beg, nullptr, vals, rows, l, u),
            0);
  std::vector<int> work(2 * 2 + 5 * 4, 0), link(4, 0);
  if (!model->nSortedCols) {
    // Unsorted columns are refused untouched.
    EXPECT_EQ(mdl_find_duplicate_columns(model, 2, work.data(), link.data(), nullptr, 0, 0), 0);
    ASSERT_EQ(mdl_sort_column_entries(model), 0);
  }
  ASSERT_EQ(model->nSortedCols, 1);
  EXPECT_GE(mdl_find_duplicate_columns(model, 2, work.data(), link.data(), nullptr, 0, 0), 1);
  EXPECT_EQ(link[0], -(1 + 1));  // head, next is column 1
  EXPECT_EQ(link[1], 2 + 1);
  EXPECT_EQ(link[2], 0);
  EXPECT_EQ(link[3], -3 - 1);    // alone
  EXPECT_GE(mdl_find_duplicate_columns(model, 2, work.data(), link.data(), nullptr, 1, 1e-10), 1);
  EXPECT_EQ(link[0], -(2 + 1));
  EXPECT_EQ(link[2], 0);
  EXPECT_EQ(link[1], -1 - 1);
  EXPECT_EQ(link[3], -3 - 1);
  KXdeleteModel(&model);
  KXdeleteEnv(&env);
}
