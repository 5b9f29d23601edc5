// Row changes found by probing applied to both copies of the rows: dropped, ignored
// and applied records, deleted and new coefficients, right-hand sides, dropped rows
// with their set-row references, and set rows made comparable by a new coefficient.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/tree/tree.h"
#include "unit_mip_support.h"

using miptest::MipWork;
using miptest::rows;

namespace {

// Binaries x0..x3: r0: x1 + x2 <= 1, r1: x0 + x1 <= 1, r2: 3 x0 + 2 x1 + 4 x3 <= 6,
// r3: x1 + x3 <= 1.
struct Rows {
  MipWork t;
  BnbContext &c;
  std::vector<int> rowWork, colWork;
  Rows() : c(*t.ctx) {
    EXPECT_EQ(t.load(rows({{0, 1, 1, 0}, {1, 1, 0, 0}, {3, 2, 0, 4}, {0, 1, 0, 1}}, "LLLL",
                          {1, 1, 6, 1}, {-1, -1, -1, -1}, {0, 0, 0, 0}, {1, 1, 1, 1}),
                     "BBBB"),
              0);
    EXPECT_EQ(t.setup(), 0);
    const int st = t.solve_root();
    EXPECT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
    int err = -1;
    EXPECT_EQ(mip_root_status(t.ctx, st, 1, &err, t.buf), 1);
    if (c.lpdata.rowMatrix.empty()) {
      EXPECT_EQ(mip_rebuild_row_matrix(t.ctx), 0);
    }
    rowWork.assign(static_cast<size_t>(c.lpdata.nRows), 0);
    colWork.assign(static_cast<size_t>(c.lpdata.nCols), 0);
  }
  int apply(std::vector<ChangeRecord> ch) {
    return prop_apply_row_changes(&c, static_cast<int>(ch.size()), ch.data(), rowWork.data(),
                                  colWork.data(), 1, nullptr);
  }
  // Row i of the working model as dense coefficients, with its type and right-hand side.
  std::vector<double> model_row(int i, char *type = nullptr, double *rhs = nullptr) {
    int nnz = 0;
    std::vector<int> idx(8);
    std::vector<double> val(8);
    EXPECT_EQ(KXgetLPConstraintDatai(c.work_model, i, type, rhs, &nnz, idx.data(), val.data()), 0);
    std::vector<double> d(4, 0.0);
    for (int q = 0; q < nnz; ++q) d[idx[q]] = val[q];
    return d;
  }
  double record_coef(int i, int j) {
    for (const BbEntry &e : c.lpdata.rowMatrix[i])
      if (e.index == j) return e.value;
    return 0.0;
  }
};

}  // namespace

TEST(ProbeRowChanges, RecordsAreDroppedIgnoredOrAppliedOncePerRow) {
  Rows R;
  BnbContext &c = R.c;
  // A record of a fixed column goes before anything else.
  c.col_lb[3] = c.col_ub[3] = 0.0;
  EXPECT_EQ(R.apply({{3, 2, -1.0, 0.0}}), 0);
  EXPECT_EQ(R.record_coef(2, 3), 4.0);
  c.col_ub[3] = 1.0;
  // 5e-5 is below the change threshold; 1e-3 on a coefficient of 3 is applied only
  // when it exceeds 1e-5 (|a| + 1): it does.
  EXPECT_EQ(R.apply({{0, 2, 5e-5, 0.0}}), 0);
  EXPECT_EQ(R.record_coef(2, 0), 3.0);
  // Two records for one row: the first only.
  EXPECT_EQ(R.apply({{0, 2, 1.0, 0.0}, {3, 2, 1.0, 0.0}}), 1);
  EXPECT_EQ(R.record_coef(2, 0), 4.0);
  EXPECT_EQ(R.record_coef(2, 3), 4.0);
  EXPECT_EQ(R.model_row(2)[0], 4.0);
  // A change that cancels the coefficient deletes the entry in both copies, with the
  // right-hand side moved along.
  EXPECT_EQ(R.apply({{1, 2, -2.0, -1.0}}), 1);
  EXPECT_EQ(R.record_coef(2, 1), 0.0);
  for (const BbEntry &e : c.lpdata.rowMatrix[2]) EXPECT_NE(e.index, 1);
  double rhs = 0;
  const std::vector<double> d = R.model_row(2, nullptr, &rhs);
  EXPECT_EQ(d[1], 0.0);
  EXPECT_EQ(rhs, 5.0);
  EXPECT_EQ(c.row_rhs[2], 5.0);
  EXPECT_EQ(c.rowChangeCountA, 1);
}

TEST(ProbeRowChanges, NewCoefficientMakesASetRowDropItsSubset) {
  Rows R;
  BnbContext &c = R.c;
  ASSERT_EQ(c.lpdata.rowClass[0], ROWCLASS_SETPACK);
  ASSERT_EQ(c.lpdata.rowClass[1], ROWCLASS_SETPACK);
  std::vector<int> mask(4, 0);
  if (!c.col_set_row) c.col_set_row = mask.data();
  c.col_set_row[0] = 2;   // x0 names r1
  c.col_set_row[1] = -2;
  // x0 joins r0: x0 + x1 + x2 <= 1, which holds r1 = x0 + x1 <= 1.
  EXPECT_EQ(R.apply({{0, 0, 1.0, 0.0}}), 1);
  EXPECT_EQ(R.record_coef(0, 0), 1.0);
  EXPECT_EQ(R.model_row(0)[0], 1.0);
  char type = 0;
  R.model_row(1, &type);
  EXPECT_EQ(type, 'N');
  EXPECT_EQ(c.lpdata.rowClass[1], ROWCLASS_REDUNDANT);
  EXPECT_EQ(c.lpdata.rowSense[1], BB_SENSE_N);
  EXPECT_EQ(c.col_set_row[0], 1) << "references to the dropped row name the row that holds it";
  EXPECT_EQ(c.col_set_row[1], -1);
  R.model_row(0, &type);
  EXPECT_EQ(type, 'L');
  if (c.col_set_row == mask.data()) c.col_set_row = nullptr;
}

TEST(ProbeRowChanges, DroppedRowMovesItsReferences) {
  Rows R;
  BnbContext &c = R.c;
  std::vector<int> mask(4, 0);
  if (!c.col_set_row) c.col_set_row = mask.data();
  c.col_set_row[1] = 4;   // x1 names r3
  c.col_set_row[3] = 4;
  ASSERT_EQ(prop_drop_row(&c, 3), 0);
  char type = 0;
  R.model_row(3, &type);
  EXPECT_EQ(type, 'N');
  EXPECT_EQ(c.lpdata.rowClass[3], ROWCLASS_REDUNDANT);
  EXPECT_EQ(c.col_set_row[1], 1) << "x1's first set row";
  EXPECT_EQ(c.col_set_row[3], 4) << "x3 lies in no other set row";
  if (c.col_set_row == mask.data()) c.col_set_row = nullptr;
}

// An edit the working model refuses ends the operation with 2015 (here the model is
// taken away, so every edit is refused).
TEST(ProbeRowChanges, RefusedWorkingModelEditsGive2015) {
  struct Case {
    const char *name;
    int (*run)(Rows &);
  };
  const Case cases[] = {
      {"right-hand side", [](Rows &R) { return R.apply({{0, 2, 0.0, -1.0}}); }},
      {"coefficient", [](Rows &R) { return R.apply({{0, 2, 1.0, 0.0}}); }},
      {"dropped row", [](Rows &R) { return prop_drop_row(&R.c, 3); }},
      {"probed column fixed", [](Rows &R) {
         std::vector<int> lo(R.c.ipdata.intLower, R.c.ipdata.intLower + R.c.ipdata.nIntCols);
         std::vector<int> up(R.c.ipdata.intUpper, R.c.ipdata.intUpper + R.c.ipdata.nIntCols);
         return prop_fix_probed_column(&R.c, 0, 1, lo.data(), up.data());
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Rows R;
    KXmodel w = R.c.work_model;
    R.c.work_model = nullptr;
    EXPECT_EQ(k.run(R), KXERR_INTERNAL_ERROR);
    R.c.work_model = w;
  }
}
