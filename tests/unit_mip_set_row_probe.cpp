// Set-row probing: a set row probed with all its literals at 0 removes the set rows it
// implies, and becomes an equality when its literals cannot all be 0; the node's
// integer bounds are back afterwards.  The relaxation's row activities are set by hand
// so that the probed row is fractional.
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

struct SetProbe {
  MipWork t;
  BnbContext &c;
  std::vector<int> lo, up, marks;
  SetProbe(const kxtest::DenseLp &lp) : c(*t.ctx) {
    EXPECT_EQ(t.load(lp, "BBB"), 0);
    EXPECT_EQ(t.setup(), 0);
    const int st = t.solve_root();
    EXPECT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
    int err = -1;
    EXPECT_EQ(mip_root_status(t.ctx, st, 1, &err, t.buf), 1);
    if (c.lpdata.rowMatrix.empty()) {
      EXPECT_EQ(mip_rebuild_row_matrix(t.ctx), 0);
    }
    const BbIpData &ip = c.ipdata;
    lo.assign(ip.intLower, ip.intLower + ip.nIntCols);
    up.assign(ip.intUpper, ip.intUpper + ip.nIntCols);
    marks.assign(static_cast<size_t>(c.lpdata.nRows), 0);
    // Row 0 at activity 0.6 (score 0.4), the others at their right-hand side.
    for (int i = 0; i < c.lpdata.nRows; ++i) c.node_lp.slacks[i] = i == 0 ? 0.4 : 0.0;
  }
  int run(int *err) { return prop_probe_set_rows(&c, lo.data(), up.data(), 0, marks.data(), err); }
  char type(int i) {
    char ty = 0;
    int nnz = 0;
    EXPECT_EQ(KXgetLPConstraintDatai(c.work_model, i, &ty, nullptr, &nnz, nullptr, nullptr), 0);
    return ty;
  }
  void expect_bounds_back() {
    for (int k = 0; k < c.ipdata.nIntCols; ++k) {
      EXPECT_EQ(c.ipdata.intLower[k], lo[k]);
      EXPECT_EQ(c.ipdata.intUpper[k], up[k]);
    }
  }
};

}  // namespace

TEST(SetRowProbe, ProbedRowRemovesTheSetRowItImplies) {
  // r0: x0 + x1 + x2 <= 1 probed; r1: x0 + x1 <= 1 is slack with r0's literals at 0.
  SetProbe P(rows({{1, 1, 1}, {1, 1, 0}}, "LL", {1, 1}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}));
  BnbContext &c = P.c;
  ASSERT_EQ(c.lpdata.rowClass[0], ROWCLASS_SETPACK);
  ASSERT_EQ(c.lpdata.rowClass[1], ROWCLASS_SETPACK);
  std::vector<int> mask(3, 0);
  if (!c.col_set_row) c.col_set_row = mask.data();
  c.col_set_row[0] = 2;
  int err = -1;
  EXPECT_GE(P.run(&err), 1);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(P.type(1), 'N');
  EXPECT_EQ(c.lpdata.rowClass[1], ROWCLASS_REDUNDANT);
  EXPECT_EQ(P.type(0), 'L');
  EXPECT_EQ(P.marks[0], 1);
  EXPECT_TRUE(c.lpdata.rowFlags2[0] & 0x200u);
  EXPECT_EQ(c.col_set_row[0], 1) << "x0 now names the probed row";
  P.expect_bounds_back();
  if (c.col_set_row == mask.data()) c.col_set_row = nullptr;
}

TEST(SetRowProbe, RowWhoseLiteralsCannotAllBeZeroBecomesAnEquality) {
  // r0: x0 + x1 + x2 <= 1 and r1: x0 + x1 + x2 >= 1.
  SetProbe P(rows({{1, 1, 1}, {1, 1, 1}}, "LG", {1, 1}, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}));
  BnbContext &c = P.c;
  ASSERT_EQ(c.lpdata.rowClass[0], ROWCLASS_SETPACK);
  int err = -1;
  EXPECT_GE(P.run(&err), 1);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(P.type(0), 'E');
  EXPECT_TRUE(c.lpdata.rowFlags[0] & ROWF_TIGHT);
  EXPECT_EQ(P.marks[0], 0);
  P.expect_bounds_back();
}
