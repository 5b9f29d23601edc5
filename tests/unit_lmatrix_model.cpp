/*
 * Copies the coefficient matrix of a loaded model out by columns and by rows, and checks that
 * entries below a tolerance are dropped on request. SmallModel loads a fixed LP whose single tiny
 * entry, 1e-12, tells an exact copy from a trimmed one. The copies belong to the caller and are
 * freed separately from the model.
 */
#include <gtest/gtest.h>

#include "kavor.h"
#include "runtime/lmatrix_model.h"

namespace {

// 3 rows, 3 columns:   column 0: rows 0, 2 (values 1, 1e-12)
//                      column 1: row 1 (value -2)
//                      column 2: rows 0, 1, 2 (values 4, 5, 6)
struct SmallModel {
  SmallModel() {
    int err = 0;
    env = KXcreateEnv(&err);
    model = KXcreateModel(env, &err);
    const double c[3] = {1, 1, 1}, b[3] = {1, 1, 1}, l[3] = {0, 0, 0}, u[3] = {1, 1, 1};
    const char types[3] = {'L', 'L', 'G'};
    const int beg[4] = {0, 2, 3, 6};
    const int rows[6] = {0, 2, 1, 0, 1, 2};
    const double vals[6] = {1, 1e-12, -2, 4, 5, 6};
    // EXPECT rather than ASSERT, since a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_EQ(KXloadLPData(model, 3, 3, KX_MIN, 0.0, c, b, types, 6, beg, nullptr, vals, rows,
                           l, u),
              0);
  }
  ~SmallModel() {
    // The model goes before the environment it was created in.
    KXdeleteModel(&model);
    KXdeleteEnv(&env);
  }
  KXenv env = nullptr;
  KXmodel model = nullptr;
};

}  // namespace

TEST(LMatrixFromModel, ColumnCopyKeepsOrDropsTinyEntries) {
  SmallModel s;
  int dropped = -1;
  LMatrix *exact = util_lmat_from_model(s.model, 2, 0.0, 5, 0, 0, &dropped);
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(dropped, 0);
  // The second argument asks for spare vectors: 3 columns plus 2 give the capacity of 5.
  EXPECT_EQ(exact->count, 3);
  EXPECT_EQ(exact->capacity, 5);
  EXPECT_EQ(exact->begin[3], 6);
  EXPECT_EQ(exact->index[1], 2);
  EXPECT_EQ(exact->value[1], 1e-12);
  util_lmat_free(&exact);

  LMatrix *trimmed = util_lmat_from_model(s.model, 0, 1e-11, 0, 1, 1, &dropped);
  ASSERT_NE(trimmed, nullptr);
  EXPECT_EQ(dropped, 1);
  // Column 0 loses its entry in row 2, so the later starts 2, 3, 6 each move down by one.
  const int begin[4] = {0, 1, 2, 5};
  for (int j = 0; j <= 3; ++j) EXPECT_EQ(trimmed->begin[j], begin[j]) << j;
  EXPECT_EQ(trimmed->index[2], 0);
  EXPECT_EQ(trimmed->value[4], 6.0);
  util_lmat_free(&trimmed);
}

TEST(LMatrixFromModel, RowCopyIsTheTranspose) {
  SmallModel s;
  LMatrix *rows = util_lmat_rows_from_model(s.model, 1, 0, 1, 0.0, 0);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->count, 3);
  EXPECT_EQ(rows->capacity, 4);
  const int begin[4] = {0, 2, 4, 6};
  const int index[6] = {0, 2, 1, 2, 0, 2};
  const double value[6] = {1, 4, -2, 5, 1e-12, 6};
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(rows->begin[i], begin[i]) << i;
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(rows->index[k], index[k]) << k;
    EXPECT_EQ(rows->value[k], value[k]) << k;
  }
  util_lmat_free(&rows);

  LMatrix *pattern = util_lmat_rows_from_model(s.model, 0, 0, 0, 1e-11, 1);
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(pattern->value, nullptr);
  EXPECT_EQ(pattern->begin[3], 5);  // the tiny entry of row 2 is gone
  EXPECT_EQ(pattern->index[4], 2);
  util_lmat_free(&pattern);
}

TEST(LMatrixFromModel, UnloadedModelGivesNull) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel model = KXcreateModel(env, &err);
  // Starts nonzero so that the 0 below proves the count is written even when no matrix is
  // returned.
  int dropped = 7;
  EXPECT_EQ(util_lmat_from_model(model, 0, 0.0, 0, 0, 0, &dropped), nullptr);
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(util_lmat_rows_from_model(model, 0, 0, 1, 0.0, 0), nullptr);
  KXdeleteModel(&model);
  KXdeleteEnv(&env);
}
