// The row-activity record: counters built from a model, kept in step by bound changes
// (compared with a rebuild), and the implied bounds a row gives a column.
#include <gtest/gtest.h>

#include <vector>

#include "mip/bb_lpdata.h"

namespace {

struct Model {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  Model() {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    // rows: x0 + 2 x1 - x2 <= 6 ; x0 - x1 = 1
    const double c[] = {1, 1, 1}, b[] = {6, 1}, l[] = {0, -1, 0}, u[] = {4, 3, 1e30};
    const int beg[] = {0, 2, 4, 5}, idx[] = {0, 1, 0, 1, 0};
    const double val[] = {1, 1, 2, -1, -1};
    EXPECT_EQ(KXloadLPData(m, 2, 3, KX_MIN, 0.0, c, b, "LE", 5, beg, nullptr, val, idx, l, u), 0);
  }
  ~Model() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
};

void rows_from_cols(BbLpData *d) {
  for (auto &r : d->rows) r.clear();
  for (int j = 0; j < d->nCols; ++j)
    for (const BbEntry &e : d->cols[j]) d->rows[e.index].push_back({j, e.value});
}

}  // namespace

TEST(BbLpData, BoundChangesKeepTheCountersOfARebuild) {
  Model md;
  BbLpData d;
  std::vector<double> rhs, cost;
  ASSERT_EQ(prop_lpdata_build(md.m, &d, 0, 1e-12, &rhs, &cost), 0);
  rows_from_cols(&d);
  std::vector<int> live(d.nCols, 1);
  ASSERT_EQ(prop_activity_compute(&d, rhs.data(), live), 0);
  // Row 0 ('L', slack counted): min side x0=0, x1=-1, x2=inf -> incomplete.
  EXPECT_EQ(d.rowNnz[0], 4);
  EXPECT_EQ(d.rowFiniteMin[0], 3);
  EXPECT_DOUBLE_EQ(d.rowMinResidual[0], 6 - (0 + 2 * -1));
  // Tighten bounds one by one and compare with a rebuild.
  struct Move { int j; bool lower; double v; };
  for (const Move &mv : {Move{2, false, 5.0}, Move{1, true, 0.5}, Move{0, false, 2.0},
                         Move{2, false, 1e30}}) {
    double &b = mv.lower ? d.lb[mv.j] : d.ub[mv.j];
    const double old = b;
    b = mv.v;
    if (mv.lower) prop_lb_changed(&d, mv.j, old, mv.v);
    else prop_ub_changed(&d, mv.j, old, mv.v);
    BbLpData ref = d;
    prop_activity_compute(&ref, rhs.data(), live);
    for (int i = 0; i < d.nRows; ++i) {
      EXPECT_EQ(d.rowFiniteMin[i], ref.rowFiniteMin[i]);
      EXPECT_EQ(d.rowFiniteMax[i], ref.rowFiniteMax[i]);
      EXPECT_NEAR(d.rowMinResidual[i], ref.rowMinResidual[i], 1e-12);
      EXPECT_NEAR(d.rowMaxResidual[i], ref.rowMaxResidual[i], 1e-12);
    }
  }
}

TEST(BbLpData, ImpliedBoundsFromAnEqualityRow) {
  Model md;
  BbLpData d;
  std::vector<double> rhs, cost;
  ASSERT_EQ(prop_lpdata_build(md.m, &d, 0, 1e-12, &rhs, &cost), 0);
  rows_from_cols(&d);
  std::vector<int> live(d.nCols, 1);
  ASSERT_EQ(prop_activity_compute(&d, rhs.data(), live), 0);
  // x0 = 1 + x1 with x1 in [-1, 3]: x0 in [0, 4].
  double lo, up;
  prop_implied_col_bounds(&d, 1, 0, 1.0, &lo, &up);
  EXPECT_DOUBLE_EQ(lo, 0.0);
  EXPECT_DOUBLE_EQ(up, 4.0);
  // x1 = x0 - 1 with x0 in [0, 4]: x1 in [-1, 3].
  prop_implied_col_bounds(&d, 1, 1, -1.0, &lo, &up);
  EXPECT_DOUBLE_EQ(lo, -1.0);
  EXPECT_DOUBLE_EQ(up, 3.0);
}

// Row sense codes, and the quadratic marks: columns of terms, rows holding terms and
// the objective's count; the LP road clears them.
TEST(BbLpData, SenseCodesAndQuadraticMarks) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  const double c[] = {0, 0, 0}, b[] = {1, 1, 1, 0}, l[] = {0, 0, 0}, u[] = {1, 1, 1};
  const double a[] = {1, 1, 1, 1};
  const int beg[] = {0, 2, 3, 4}, idx[] = {0, 1, 2, 3};
  ASSERT_EQ(KXloadLPData(m, 4, 3, KX_MIN, 0.0, c, b, "LGEN", 4, beg, nullptr, a, idx, l, u), 0);
  const int qr[] = {-1, 1}, q1[] = {0, 2}, q2[] = {0, 2};
  const double qv[] = {1, 1};
  ASSERT_EQ(KXloadQCData(m, 2, qr, q1, q2, qv), 0);
  BbLpData d;
  std::vector<double> rhs, cost;
  ASSERT_EQ(prop_lpdata_build(m, &d, 0, 0.0, &rhs, &cost), 0);
  EXPECT_EQ(prop_row_sense_code(&d, 0), 1);
  EXPECT_EQ(prop_row_sense_code(&d, 1), -1);
  EXPECT_EQ(prop_row_sense_code(&d, 2), 0);
  EXPECT_EQ(prop_row_sense_code(&d, 3), -2);
  ASSERT_EQ(prop_lpdata_mark_quadratic(m, &d), 0);
  EXPECT_EQ(d.nQuadTerms, 2);
  EXPECT_EQ(d.nonlinearObjTerms, 1);
  EXPECT_EQ(d.nNonlinearRows, 1);
  EXPECT_TRUE(d.colFlags[0] & BB_ROW_NONLINEAR);
  EXPECT_FALSE(d.colFlags[1] & BB_ROW_NONLINEAR);
  EXPECT_TRUE(d.colFlags[2] & BB_ROW_NONLINEAR);
  EXPECT_TRUE(d.rowFlags[1] & BB_ROW_NONLINEAR);
  EXPECT_FALSE(d.rowFlags[0] & BB_ROW_NONLINEAR);
  prop_lpdata_clear_nonlinear(&d);
  EXPECT_EQ(d.nQuadTerms, 0);
  EXPECT_FALSE(d.colFlags[0] & BB_ROW_NONLINEAR);
  EXPECT_FALSE(d.rowFlags[1] & BB_ROW_NONLINEAR);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}
