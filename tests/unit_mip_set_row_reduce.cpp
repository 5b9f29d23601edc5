// Set-row reductions after probing: fixed columns leave their rows with their share
// moved into the right-hand side, and set rows that another one implies are dropped or
// make the literals an equality excludes 0.  The runs read no basis (a nonlinear mark
// on the context), so every row counts as basic and every column as nonbasic.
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

struct Reduce {
  MipWork t;
  BnbContext &c;
  Reduce(const kxtest::DenseLp &lp, const std::string &types) : c(*t.ctx) {
    EXPECT_EQ(t.load(lp, types), 0);
    EXPECT_EQ(t.setup(), 0);
    const int st = t.solve_root();
    EXPECT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
    int err = -1;
    EXPECT_EQ(mip_root_status(t.ctx, st, 1, &err, t.buf), 1);
    if (c.lpdata.rowMatrix.empty()) {
      EXPECT_EQ(mip_rebuild_row_matrix(t.ctx), 0);
    }
    c.is_nonlinear = 1;
  }
  ~Reduce() { c.is_nonlinear = 0; }
  // Fixes column j at v in the node bounds and in the working model, as probing does.
  void fix(int j, double v) {
    c.col_lb[j] = c.col_ub[j] = v;
    EXPECT_EQ(KXmodifyLowerBounds(c.work_model, 1, &j, &v), 0);
    EXPECT_EQ(KXmodifyUpperBounds(c.work_model, 1, &j, &v), 0);
  }
  int run() { return prop_reduce_set_rows(&c, c.node_lp.x, nullptr, 0, nullptr, nullptr); }
  bool has_entry(int i, int j) {
    for (const BbEntry &e : c.lpdata.rowMatrix[i])
      if (e.index == j) return true;
    return false;
  }
  char type(int i) {
    char t = 0;
    int nnz = 0;
    EXPECT_EQ(KXgetLPConstraintDatai(c.work_model, i, &t, nullptr, &nnz, nullptr, nullptr), 0);
    return t;
  }
  double model_rhs(int i) {
    double b = 0;
    int nnz = 0;
    EXPECT_EQ(KXgetLPConstraintDatai(c.work_model, i, nullptr, &b, &nnz, nullptr, nullptr), 0);
    return b;
  }
};

}  // namespace

TEST(SetRowReduce, FixedColumnsLeaveTheirRows) {
  // r0: x0 + x1 + x2 <= 1; r1: 2e8 x0 + x3 <= 3e8; r2: 2e8 x1 + x3 <= 3e8.
  Reduce R(rows({{1, 1, 1, 0}, {2e8, 0, 0, 1}, {0, 2e8, 0, 1}}, "LLL", {1, 3e8, 3e8}, {-1, -1, -1, -1},
                {0, 0, 0, 0}, {1, 1, 1, 1}),
           "BBBB");
  BnbContext &c = R.c;
  ASSERT_FALSE(c.lpdata.fullColMatrix.empty() && !c.caller_model);
  ASSERT_EQ(c.lpdata.rowClass[0], ROWCLASS_SETPACK);
  R.fix(0, 1.0);  // at 1: leaves r0, keeps its 2e8 entry in r1
  R.fix(1, 0.0);  // at 0: leaves r0 and r2 whatever the size
  EXPECT_EQ(R.run(), 3);
  EXPECT_FALSE(R.has_entry(0, 0));
  EXPECT_FALSE(R.has_entry(0, 1));
  EXPECT_EQ(c.lpdata.rowClass[0], ROWCLASS_BIN_UNIT);
  EXPECT_EQ(c.row_rhs[0], 0.0);
  EXPECT_EQ(R.model_rhs(0), 0.0);
  EXPECT_TRUE(R.has_entry(1, 0));
  EXPECT_EQ(c.row_rhs[1], 3e8);
  EXPECT_FALSE(R.has_entry(2, 1));
  EXPECT_EQ(c.row_rhs[2], 3e8);
  int nnz = 0;
  ASSERT_EQ(KXgetLPConstraintDatai(c.work_model, 0, nullptr, nullptr, &nnz, nullptr, nullptr), 0);
  EXPECT_EQ(nnz, 1);
}

TEST(SetRowReduce, ColumnFixedOnlyAtTheNodeKeepsItsRows) {
  // r0: x0 + x1 + x2 <= 1; r1: x0 + x3 <= 1.  x0 fixed at 0 in the node bounds only (a
  // row holds the bound for the relaxation): out of its rows, the relaxation would leave
  // it free in [0, 1].
  Reduce R(rows({{1, 1, 1, 0}, {1, 0, 0, 1}}, "LL", {1, 1}, {-1, -1, -1, -1}, {0, 0, 0, 0}, {1, 1, 1, 1}),
           "BBBB");
  BnbContext &c = R.c;
  c.col_ub[0] = 0.0;
  EXPECT_EQ(R.run(), 0);
  EXPECT_TRUE(R.has_entry(0, 0));
  EXPECT_TRUE(R.has_entry(1, 0));
  int nnz = 0;
  ASSERT_EQ(KXgetLPConstraintDatai(c.work_model, 1, nullptr, nullptr, &nnz, nullptr, nullptr), 0);
  EXPECT_EQ(nnz, 2);
}

TEST(SetRowReduce, SetRowsImpliedByOthersAreDropped) {
  struct Case {
    const char *name;
    char r1Type;
    bool x3Fixed, r0Dropped, r1Dropped;
  };
  const Case cases[] = {
      {"equality inside: x3 fixed at 0, the larger row goes", 'E', true, true, false},
      {"inequality inside: it goes, x3 stays open", 'L', false, false, true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    // r0: x0 + x1 + x2 + x3 <= 1, r1: x1 + x2 (type) 1; x0 fixed at 0.
    Reduce R(rows({{1, 1, 1, 1}, {0, 1, 1, 0}}, std::string("L") + k.r1Type, {1, 1}, {1, 1, 1, 2},
                  {0, 0, 0, 0}, {1, 1, 1, 1}),
             "BBBB");
    BnbContext &c = R.c;
    ASSERT_EQ(c.lpdata.rowClass[1], ROWCLASS_SETPACK);
    R.fix(0, 0.0);
    EXPECT_EQ(R.run(), 1) << "only pass 1's removal counts";
    EXPECT_EQ(c.col_ub[3] == 0.0, k.x3Fixed);
    EXPECT_EQ(c.work_model->padU[3] == 0.0, k.x3Fixed);
    EXPECT_EQ(R.type(0) == 'N', k.r0Dropped);
    EXPECT_EQ(R.type(1) == 'N', k.r1Dropped);
    EXPECT_EQ(c.lpdata.rowClass[0] == ROWCLASS_REDUNDANT, k.r0Dropped);
  }
}
