// The row-activity record: the build (matrices, sense codes, objective copy and
// classes, bound copies, quadratic and cone marks), counters kept in step by bound
// changes (compared with a rebuild), and the implied bounds a row gives a column.
#include <gtest/gtest.h>

#include <vector>

#include "mip/prop/bb_lpdata.h"
#include "mip/prop/propagate.h"

namespace {

struct Model {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  Model() {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
  }
  ~Model() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  // rows: x0 + 2 x1 - x2 <= 6 ; x0 - x1 = 1
  void load_small(int sense = KX_MIN) {
    const double c[] = {1, 1, 1}, b[] = {6, 1}, l[] = {0, -1, 0}, u[] = {4, 3, 1e30};
    const int beg[] = {0, 2, 4, 5}, idx[] = {0, 1, 0, 1, 0};
    const double val[] = {1, 1, 2, -1, -1};
    EXPECT_EQ(KXloadLPData(m, 2, 3, sense, 0.0, c, b, "LE", 5, beg, nullptr, val, idx, l, u), 0);
  }
  // One row, n columns with the given costs.
  void load_costs(const std::vector<double> &c) {
    const int n = static_cast<int>(c.size());
    std::vector<int> beg(n + 1), idx(n, 0);
    std::vector<double> val(n, 1.0), l(n, 0.0), u(n, 1.0);
    for (int j = 0; j <= n; ++j) beg[j] = j;
    const double b[] = {1};
    EXPECT_EQ(KXloadLPData(m, 1, n, KX_MIN, 0.0, c.data(), b, "L", n, beg.data(), nullptr,
                           val.data(), idx.data(), l.data(), u.data()),
              0);
  }
};

int build_full(KXmodel m, BbLpData *d, double tol = 1e-12, int classes = 1) {
  return prop_lpdata_build(m, 1, 1, d, 0, 0, 0, tol, 0, classes);
}

}  // namespace

TEST(BbLpData, BuildCopiesMatricesBoundsAndObjective) {
  Model md;
  md.load_small(KX_MAX);
  BbLpData d;
  ASSERT_EQ(build_full(md.m, &d), 0);
  EXPECT_EQ(d.nCols, 3);
  EXPECT_EQ(d.nRows, 2);
  EXPECT_EQ(d.nNonzeros, 5);
  EXPECT_EQ(d.objSense, KX_MAX);
  EXPECT_EQ(d.objSign, -1.0);
  ASSERT_EQ(d.objCount, 3);
  EXPECT_EQ(d.objValue[0], 1.0);  // the model's coefficients, unchanged
  EXPECT_EQ(d.objIndex[2], 2);
  EXPECT_EQ(prop_row_sense_code(&d, 0), BB_SENSE_L);
  EXPECT_EQ(prop_row_sense_code(&d, 1), BB_SENSE_E);
  EXPECT_EQ(d.rowClass[0], 'L');
  EXPECT_EQ(d.rowTypes[1], 'E');
  EXPECT_EQ(d.lower[1], -1.0);
  EXPECT_EQ(d.upper[2], 1e30);
  EXPECT_EQ(d.rhs[0], 6.0);
  // Rows list their columns in ascending order, columns their rows.
  ASSERT_EQ(d.rowMatrix[0].size(), 3u);
  EXPECT_EQ(d.rowMatrix[0][1].index, 1);
  EXPECT_EQ(d.rowMatrix[0][1].value, 2.0);
  EXPECT_EQ(d.colMatrix[1][1].index, 1);
  EXPECT_EQ(d.colMatrix[1][1].value, -1.0);
  // Free is harmless twice, and a rebuild gives the same record.
  prop_lpdata_free(&d);
  prop_lpdata_free(&d);
  EXPECT_EQ(d.nCols, 0);
  ASSERT_EQ(build_full(md.m, &d), 0);
  EXPECT_EQ(d.nNonzeros, 5);
  prop_lpdata_free_matrices(&d);
  EXPECT_TRUE(d.colMatrix.empty());
  EXPECT_EQ(prop_lpdata_ensure_rowmat(&d), 1);
  ASSERT_EQ(d.rowMatrix.size(), 2u);
  EXPECT_EQ(d.rowMatrix[1].size(), 2u);
}

TEST(BbLpData, BoundChangesKeepTheCountersOfARebuild) {
  Model md;
  md.load_small();
  BbLpData d;
  ASSERT_EQ(build_full(md.m, &d), 0);
  std::vector<int> live(d.nCols, 1);
  ASSERT_EQ(prop_activity_compute(&d, d.rhs.data(), live), 0);
  // Row 0 ('L', slack counted): min side x0=0, x1=-1, x2=inf -> incomplete.
  EXPECT_EQ(d.termCount[0], 4);
  EXPECT_EQ(d.minCount[0], 3);
  EXPECT_DOUBLE_EQ(d.minResidual[0], 6 - (0 + 2 * -1));
  struct Move { int j; bool lower; double v; };
  for (const Move &mv : {Move{2, false, 5.0}, Move{1, true, 0.5}, Move{0, false, 2.0},
                         Move{2, false, 1e30}}) {
    double &b = mv.lower ? d.lower[mv.j] : d.upper[mv.j];
    const double old = b;
    b = mv.v;
    if (mv.lower) prop_lb_changed(&d, mv.j, old, mv.v);
    else prop_ub_changed(&d, mv.j, old, mv.v);
    BbLpData ref = d;
    prop_activity_compute(&ref, ref.rhs.data(), live);
    for (int i = 0; i < d.nRows; ++i) {
      EXPECT_EQ(d.minCount[i], ref.minCount[i]);
      EXPECT_EQ(d.maxCount[i], ref.maxCount[i]);
      EXPECT_NEAR(d.minResidual[i], ref.minResidual[i], 1e-12);
      EXPECT_NEAR(d.maxResidual[i], ref.maxResidual[i], 1e-12);
    }
  }
}

TEST(BbLpData, ImpliedBoundsFromAnEqualityRow) {
  Model md;
  md.load_small();
  BbLpData d;
  ASSERT_EQ(build_full(md.m, &d), 0);
  std::vector<int> live(d.nCols, 1);
  ASSERT_EQ(prop_activity_compute(&d, d.rhs.data(), live), 0);
  // x0 = 1 + x1 with x1 in [-1, 3]: x0 in [0, 4], and x1 in [-1, 3] from x0 in [0, 4].
  struct Case { int j; double a, lo, up; };
  for (const Case &k : {Case{0, 1.0, 0.0, 4.0}, Case{1, -1.0, -1.0, 3.0}}) {
    const int row = 1;
    int haveL = 0, haveU = 0, rowL = 0, rowU = 0;
    double lo = 0, up = 0;
    prop_int_col_implied_bounds(k.j, k.j, &d, d.lower.data(), d.upper.data(), d.rhs.data(), nullptr,
                                nullptr, nullptr, 0, 0, 0, 1, &row, &k.a, nullptr,
                                d.lower[k.j] > -1e28, d.upper[k.j] < 1e28, d.lower[k.j], d.upper[k.j],
                                &haveL, &haveU, &lo, &up, &rowL, &rowU, 1e-6);
    EXPECT_TRUE(haveL && haveU);
    EXPECT_DOUBLE_EQ(lo, k.lo);
    EXPECT_DOUBLE_EQ(up, k.up);
    EXPECT_EQ(rowL, 1);
    EXPECT_EQ(rowU, 1);
  }
}

// Sense codes, and the marks the build makes: columns of quadratic terms, rows holding
// terms and the objective's count; the LP road clears them.
TEST(BbLpData, SenseCodesAndQuadraticMarks) {
  Model md;
  const double c[] = {0, 0, 0}, b[] = {1, 1, 1, 0}, l[] = {0, 0, 0}, u[] = {1, 1, 1};
  const double a[] = {1, 1, 1, 1};
  const int beg[] = {0, 2, 3, 4}, idx[] = {0, 1, 2, 3};
  ASSERT_EQ(KXloadLPData(md.m, 4, 3, KX_MIN, 0.0, c, b, "LGEN", 4, beg, nullptr, a, idx, l, u),
            0);
  const int qr[] = {-1, 1}, q1[] = {0, 2}, q2[] = {0, 2};
  const double qv[] = {1, 1};
  ASSERT_EQ(KXloadQCData(md.m, 2, qr, q1, q2, qv), 0);
  BbLpData d;
  ASSERT_EQ(prop_lpdata_build(md.m, 0, 0, &d, 0, 0, 0, 0.0, 0, 0), 0);
  EXPECT_EQ(prop_row_sense_code(&d, 0), 1);
  EXPECT_EQ(prop_row_sense_code(&d, 1), -1);
  EXPECT_EQ(prop_row_sense_code(&d, 2), 0);
  EXPECT_EQ(prop_row_sense_code(&d, 3), -2);
  EXPECT_EQ(prop_row_type(&d, 3), 'N');
  EXPECT_TRUE(d.lower.empty());  // no bound copies asked for
  EXPECT_EQ(d.objCount, 0);
  EXPECT_EQ(d.nQuadTerms, 2);
  EXPECT_EQ(d.nonlinearObjTerms, 1);
  EXPECT_EQ(d.nNonlinearRows, 1);
  EXPECT_TRUE(d.colFlags[0] & BB_COL_NONLINEAR);
  EXPECT_FALSE(d.colFlags[1] & BB_COL_NONLINEAR);
  EXPECT_TRUE(d.colFlags[2] & BB_COL_NONLINEAR);
  EXPECT_TRUE(d.rowFlags2[1] & BB_ROW_NONLINEAR);
  EXPECT_FALSE(d.rowFlags2[0] & BB_ROW_NONLINEAR);
  prop_lpdata_clear_nonlinear(&d);
  EXPECT_EQ(d.nQuadTerms, 0);
  EXPECT_FALSE(d.colFlags[0] & BB_COL_NONLINEAR);
  EXPECT_FALSE(d.rowFlags2[1] & BB_ROW_NONLINEAR);
}

// A rotated cone marks its first two members as heads, a quadratic cone its first.
TEST(BbLpData, ConeMarks) {
  Model md;
  md.load_costs({0, 0, 0, 0, 0, 0});
  const int beg[] = {0, 3, 6}, cols[] = {0, 1, 2, 3, 4, 5};
  ASSERT_EQ(KXloadConeData(md.m, 2, "QR", beg, cols), 0);
  BbLpData d;
  ASSERT_EQ(build_full(md.m, &d), 0);
  EXPECT_EQ(d.nCones, 2);
  EXPECT_EQ(d.nConeMembers, 6);
  const unsigned expect[] = {BB_COL_CONE_HEAD, BB_COL_CONE_MEMBER, BB_COL_CONE_MEMBER,
                             BB_COL_CONE_HEAD, BB_COL_CONE_HEAD, BB_COL_CONE_MEMBER};
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(d.colFlags[j] & (BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER), expect[j]) << j;
    EXPECT_TRUE(d.colFlags[j] & BB_COL_NONLINEAR);
  }
}

// Objective classes: integral keys share a class with one representative; keys are
// compared in single precision; huge keys are never integral; columns without an
// objective nonzero are class 0.
TEST(BbLpData, ObjectiveClasses) {
  struct Case {
    std::vector<double> c;
    std::vector<int> cls;
    int nClasses;
  };
  const Case cases[] = {
      {{3, 3.0000000001, 3}, {0, 0, 0}, 1},
      {{2.5, 0, 2.6, 2.5}, {1, 0, 2, 1}, 3},
      {{0, 0}, {0, 0}, 1},
      {{2e8, 1, 2e8 + 1}, {1, 0, 1}, 2},
      {{-4, 4, 1}, {1, 1, 0}, 2},
  };
  for (const Case &t : cases) {
    Model md;
    md.load_costs(t.c);
    BbLpData d;
    ASSERT_EQ(build_full(md.m, &d, 0.0), 0);
    EXPECT_EQ(d.nObjClasses, t.nClasses);
    for (size_t j = 0; j < t.c.size(); ++j) EXPECT_EQ(d.objClassOf[j], t.cls[j]) << j;
    // colsByObjClass: by class, ascending column within a class.
    for (size_t p = 1; p < t.c.size(); ++p) {
      const int a = d.colsByObjClass[p - 1], b = d.colsByObjClass[p];
      EXPECT_TRUE(d.objClassOf[a] < d.objClassOf[b] ||
                  (d.objClassOf[a] == d.objClassOf[b] && a < b));
    }
  }
}
