// Row activity counters of presolve: entry updates agree with a rebuild of the row,
// the precision watch, and the classification of rows from their counters.
#include <gtest/gtest.h>

#include "presolve/presolve_ctx.h"

namespace {

// One row with the given sense and right-hand side, counters from scratch.
BbLpData one_row(char sense, double b) {
  BbLpData lp;
  lp.nRows = 1;
  lp.rowSense = {prop_sense_of_type(sense)};
  lp.termCount = {sense == 'L' || sense == 'G' ? 1 : 0};
  lp.minCount = {sense == 'L' ? 1 : 0};
  lp.maxCount = {sense == 'G' ? 1 : 0};
  lp.minResidual = {b};
  lp.maxResidual = {b};
  lp.rowFlags = {0u};
  return lp;
}

void expect_same(const BbLpData &a, const BbLpData &b) {
  EXPECT_EQ(a.termCount[0], b.termCount[0]);
  EXPECT_EQ(a.minCount[0], b.minCount[0]);
  EXPECT_EQ(a.maxCount[0], b.maxCount[0]);
  EXPECT_DOUBLE_EQ(a.minResidual[0], b.minResidual[0]);
  EXPECT_DOUBLE_EQ(a.maxResidual[0], b.maxResidual[0]);
}

}  // namespace

TEST(PresolveActivity, UpdatesEqualRemoveAndAdd) {
  BbLpData a = one_row('E', 4), b = one_row('E', 4);
  pre_row_activity_add(&a, 0, 2.0, 1.0, 3.0, 1, 1);
  pre_row_activity_add(&b, 0, 2.0, 1.0, 3.0, 1, 1);
  EXPECT_DOUBLE_EQ(a.minResidual[0], 2.0);  // b - 2*1
  EXPECT_DOUBLE_EQ(a.maxResidual[0], -2.0);  // b - 2*3
  // 2 -> -3 equals removing 2 and adding -3.
  pre_row_activity_update(&a, 0, 2.0, -3.0, 1.0, 3.0, 1, 1);
  pre_row_activity_remove(&b, 0, 2.0, 1.0, 3.0, 1, 1);
  pre_row_activity_add(&b, 0, -3.0, 1.0, 3.0, 1, 1);
  expect_same(a, b);
  // a -> 0 equals removing, 0 -> a equals adding; a zero coefficient changes nothing.
  pre_row_activity_update(&a, 0, -3.0, 0.0, 1.0, 3.0, 1, 0);
  pre_row_activity_remove(&b, 0, -3.0, 1.0, 3.0, 1, 0);
  expect_same(a, b);
  pre_row_activity_update(&a, 0, 0.0, 5.0, 1.0, 3.0, 0, 1);
  pre_row_activity_add(&b, 0, 5.0, 1.0, 3.0, 0, 1);
  expect_same(a, b);
  pre_row_activity_add(&b, 0, 0.0, 1.0, 3.0, 1, 1);
  expect_same(a, b);
}

TEST(PresolveActivity, LargeSharesFlagTheRowOnce) {
  BbLpData lp = one_row('E', 1e9 + 1e6);
  pre_row_activity_add(&lp, 0, 1e9, 1.0, 1e30, 1, 0);
  EXPECT_TRUE(lp.rowFlags[0] & BB_ROW_INEXACT);
  EXPECT_EQ(lp.inexactRows, 1);
  pre_row_activity_add(&lp, 0, 1e9, 1.0, 1e30, 1, 0);
  EXPECT_EQ(lp.inexactRows, 1);
  BbLpData ok = one_row('E', 1e8 + 5);
  pre_row_activity_add(&ok, 0, 1e8, 1.0, 1e30, 1, 0);
  EXPECT_FALSE(ok.rowFlags[0] & BB_ROW_INEXACT);
}

TEST(PresolveActivity, RowClassification) {
  const double d = 1e-6, t = 1e-10, eps = 1e-7;
  BbLpData e = one_row('E', 5e-7);
  EXPECT_EQ(pre_row_is_redundant(&e, 0, d, t), 1);
  e = one_row('E', 2e-6);
  EXPECT_EQ(pre_row_is_redundant(&e, 0, d, t), -1);
  // 'L': x in [0, 1], row x <= 1 + eps/2 is redundant.
  BbLpData l = one_row('L', 1.0 + eps / 2);
  pre_row_activity_add(&l, 0, 1.0, 0.0, 1.0, 1, 1);
  EXPECT_EQ(pre_row_is_redundant(&l, 0, d, t), 1);
  // x in [0, inf): the maximum side is incomplete.
  l = one_row('L', 1.0);
  pre_row_activity_add(&l, 0, 1.0, 0.0, 1e30, 1, 0);
  EXPECT_EQ(pre_row_is_redundant(&l, 0, d, t), 0);
  // x >= 1 + 2d in an 'L' row x <= 1 cannot hold.
  l = one_row('L', 1.0);
  pre_row_activity_add(&l, 0, 1.0, 1.0 + 2 * d, 1e30, 1, 0);
  EXPECT_EQ(pre_row_is_redundant(&l, 0, d, t), -1);
  // 'G': x in [2, inf), row x >= 2 - eps/2 is redundant.
  BbLpData g = one_row('G', 2.0 - eps / 2);
  pre_row_activity_add(&g, 0, 1.0, 2.0, 1e30, 1, 0);
  EXPECT_EQ(pre_row_is_redundant(&g, 0, d, t), 1);
  g.rowFlags[0] |= BB_ROW_INEXACT;
  EXPECT_EQ(pre_row_is_redundant(&g, 0, d, t), 0);
}
