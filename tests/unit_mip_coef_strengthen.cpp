// Coefficient strengthening from variable-bound records: a switched column that is 0 or
// at least v moves its coefficient toward 0 in other rows; the record's own rows, and
// records whose binary is fixed, are left alone.
#include <gtest/gtest.h>

#include <vector>

#include "mip/prop/propagate.h"
#include "mip/tree/tree.h"
#include "unit_mip_support.h"

using miptest::MipWork;
using miptest::rows;

namespace {

// z in [0, 3], o in [0, 5], y binary: r0: 2z - 10o <= b0 (0 unless given), r1: o - 2y >= 0,
// r2: o - 5y <= 0, and the record "o = 0 when y = 0, o >= 2 when y = 1"; o continuous
// unless the column types say otherwise.
struct Vub {
  MipWork t;
  BnbContext &c;
  VubRecord rec{2, 1, 1, 2, 2.0};
  VubList kept{};
  std::vector<int> ia;
  std::vector<double> da;
  explicit Vub(const char *types = "CCB", double b0 = 0.0) : c(*t.ctx), ia(64), da(64) {
    EXPECT_EQ(t.load(rows({{2, -10, 0}, {0, 1, -2}, {0, 1, -5}}, "LGL", {b0, 0, 0}, {-1, 1, 1}, {0, 0, 0},
                          {3, 5, 1}),
                     types),
              0);
    EXPECT_EQ(t.setup(), 0);
    const int st = t.solve_root();
    EXPECT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
    int err = -1;
    EXPECT_EQ(mip_root_status(t.ctx, st, 1, &err, t.buf), 1);
    if (c.lpdata.rowMatrix.empty()) {
      EXPECT_EQ(mip_rebuild_row_matrix(t.ctx), 0);
    }
    kept = c.vub_rows;
    c.vub_rows = VubList{&rec, nullptr, 1, 0};
  }
  ~Vub() { c.vub_rows = kept; }
  int run() {
    return prop_vub_coef_strengthen(&c, c.col_lb, c.col_ub, c.row_rhs, ia.data(), da.data(), 64, 64);
  }
  double coef(int i, int j) {
    for (const BbEntry &e : c.lpdata.rowMatrix[i])
      if (e.index == j) return e.value;
    return 0.0;
  }
  double model_coef(int i, int j) {
    int nnz = 0;
    std::vector<int> idx(4);
    std::vector<double> val(4);
    EXPECT_EQ(KXgetLPConstraintDatai(c.work_model, i, nullptr, nullptr, &nnz, idx.data(), val.data()), 0);
    for (int q = 0; q < nnz; ++q)
      if (idx[q] == j) return val[q];
    return 0.0;
  }
};

}  // namespace

TEST(VubCoefStrengthen, SwitchedColumnCoefficientMovesTowardZero) {
  Vub V;
  ASSERT_EQ(V.c.col_ub[0], 3.0);
  ASSERT_EQ(V.c.col_lb[1], 0.0);
  EXPECT_EQ(V.run(), 1);
  EXPECT_DOUBLE_EQ(V.coef(0, 1), -3.0) << "2z - 3o <= 0";
  EXPECT_DOUBLE_EQ(V.model_coef(0, 1), -3.0);
  EXPECT_DOUBLE_EQ(V.coef(1, 1), 1.0) << "the record's own rows stay";
  EXPECT_DOUBLE_EQ(V.coef(2, 1), 1.0);
  EXPECT_EQ(V.c.rowChangeCountB, 1);
}

TEST(VubCoefStrengthen, FixedBinaryChangesNothing) {
  Vub V;
  V.c.col_ub[2] = 0.0;
  EXPECT_EQ(V.run(), 0);
  EXPECT_DOUBLE_EQ(V.coef(0, 1), -10.0);
  EXPECT_DOUBLE_EQ(V.model_coef(0, 1), -10.0);
}

// An integer o switched on at a node has integer bounds [1, 5] while its floating lower
// bound still reads 0.  The row's maximum activity takes o at its integer lower bound,
// so taking o's share out as 0 left -10 of it in: r0: 2z - 10o <= -15 read as "redundant
// for o >= 2 with coefficient -5.5", which cuts off z = 0, o = 2 (-11 > -15), a point of
// the row as written (-20 <= -15).
TEST(VubCoefStrengthen, IntegerColumnAboveItsZeroEndKeepsItsCoefficient) {
  Vub V("CIB", -15.0);
  const int k = V.c.ipdata.colToInt[1];
  ASSERT_GE(k, 0);
  ASSERT_EQ(V.c.col_lb[1], 0.0);
  V.c.ipdata.intLower[k] = 1;
  V.c.lpdata.rowFlags[0] |= BB_ROW_INEXACT;
  (void)V.run();
  const double a = V.coef(0, 1);
  EXPECT_LE(2 * 0.0 + a * 2.0, -15.0 + 1e-9) << "z = 0, o = 2 must stay a point of r0, coefficient " << a;
  EXPECT_DOUBLE_EQ(V.model_coef(0, 1), a);
}

// x, u binary, y in [0, 8], z in [0, 4]: r0: 3x + y <= 10, r1: 3u + z <= 10,
// r2: x + u + y + z = 6.
TEST(CoefStrengthen, IntegerCoefficientsTightenAndVanish) {
  MipWork t;
  ASSERT_EQ(t.load(rows({{3, 1, 0, 0}, {0, 0, 3, 1}, {1, 1, 1, 1}}, "LLE", {10, 10, 6}, {-1, -1, -1, -1},
                        {0, 0, 0, 0}, {1, 8, 1, 4}),
                   "BCBC"),
            0);
  ASSERT_EQ(t.setup(), 0);
  const int st = t.solve_root();
  ASSERT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
  int err = -1;
  ASSERT_EQ(mip_root_status(t.ctx, st, 1, &err, t.buf), 1);
  BnbContext &c = *t.ctx;
  if (c.lpdata.rowMatrix.empty()) {
    ASSERT_EQ(mip_rebuild_row_matrix(&c), 0);
  }
  ASSERT_EQ(c.col_ub[1], 8.0);
  ASSERT_EQ(c.col_ub[3], 4.0);
  std::vector<int> ia(64);
  std::vector<double> da(64);
  // r0: 3x + y <= 10 binds only with x at 1, so x + y <= 8 holds the same integer points;
  // r1 is redundant for u in {0, 1}: 6u + z <= 10 at the lower bound, then z <= 4.
  EXPECT_EQ(prop_coef_strengthen(&c, c.col_lb, c.col_ub, c.row_rhs, ia.data(), 64, da.data(), 64), 2);
  auto coef = [&](int i, int j) {
    for (const BbEntry &e : c.lpdata.rowMatrix[i])
      if (e.index == j) return e.value;
    return 0.0;
  };
  auto model_row = [&](int i, double *rhs) {
    int nnz = 0;
    std::vector<int> idx(4);
    std::vector<double> val(4);
    EXPECT_EQ(KXgetLPConstraintDatai(c.work_model, i, nullptr, rhs, &nnz, idx.data(), val.data()), 0);
    std::vector<double> d(4, 0.0);
    for (int q = 0; q < nnz; ++q) d[idx[q]] = val[q];
    return d;
  };
  double b0 = 0, b1 = 0, b2 = 0;
  EXPECT_DOUBLE_EQ(coef(0, 0), 1.0);
  EXPECT_DOUBLE_EQ(model_row(0, &b0)[0], 1.0);
  EXPECT_DOUBLE_EQ(b0, 8.0);
  EXPECT_EQ(coef(1, 2), 0.0);
  for (const BbEntry &e : c.lpdata.rowMatrix[1]) EXPECT_NE(e.index, 2);
  EXPECT_EQ(model_row(1, &b1)[2], 0.0);
  EXPECT_DOUBLE_EQ(b1, 4.0);
  const std::vector<double> r2 = model_row(2, &b2);
  EXPECT_EQ(r2, (std::vector<double>{1, 1, 1, 1})) << "equality rows stay";
  EXPECT_EQ(b2, 6.0);
  EXPECT_EQ(c.rowChangeCountA, 1);
  // Restoring the working model brings back the rows as loaded.
  ASSERT_EQ(mip_restore_working_model(&c), 0);
  EXPECT_EQ(model_row(0, &b0), (std::vector<double>{3, 1, 0, 0}));
  EXPECT_EQ(b0, 10.0);
  EXPECT_EQ(model_row(1, &b1), (std::vector<double>{0, 0, 3, 1}));
  EXPECT_EQ(b1, 10.0);
}

// min o1 + o2 with x - o1 <= 0, x - o2 <= 0 (x, o1, o2 in [0, 100], a free column f):
// below an incumbent of 10, o1 + o2 >= 2x bounds x by 5.
TEST(ObjectiveLinks, TwoLinksBoundTheColumn) {
  struct Case {
    const char *name;
    int status;
    double U;
    int want;
    double ub;
  };
  const Case cases[] = {
      {"incumbent 10", 3, 10.0, 1, 5.0},
      {"no incumbent", 0, 10.0, 0, 100.0},
      {"no finite limit", 3, 1e30, 0, 100.0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    MipWork t;
    ASSERT_EQ(t.load(rows({{1, -1, 0, 0}, {1, 0, -1, 0}}, "LL", {0, 0}, {0, 1, 1, 0}, {0, 0, 0, 0},
                          {100, 100, 100, 1}),
                     "CCCI"),
              0);
    ASSERT_EQ(t.setup(), 0);
    const int st = t.solve_root();
    ASSERT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
    int err = -1;
    ASSERT_EQ(mip_root_status(t.ctx, st, 1, &err, t.buf), 1);
    BnbContext &c = *t.ctx;
    if (c.lpdata.rowMatrix.empty()) {
      ASSERT_EQ(mip_rebuild_row_matrix(&c), 0);
    }
    ASSERT_EQ(c.col_ub[0], 100.0);
    const BbIpData &ip = c.ipdata;
    prop_objective_activity(&c.lpdata, c.col_lb, c.col_ub, ip.colToInt, ip.intLower, ip.intUpper, nullptr);
    const int kept = c.bnb_status;
    c.bnb_status = k.status;
    EXPECT_EQ(prop_objective_link_tighten(&c, nullptr, nullptr, c.col_lb, c.col_ub, k.U), k.want);
    EXPECT_DOUBLE_EQ(c.col_ub[0], k.ub);
    c.bnb_status = kept;
    for (int j = 0; j < c.lpdata.nCols; ++j) EXPECT_EQ(c.iwork2[j], 0);
  }
}
