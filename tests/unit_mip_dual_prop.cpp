// Column-wise propagation of branch and bound: coefficient changes in both copies of
// the rows, one column's implied bounds and their recheck, dominated columns at a
// node, the propagation of a probed column through its rows and the dual reductions.
#include <gtest/gtest.h>

#include <vector>

#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/tree/node_loop.h"
#include "mip/tree/search.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// A set-up context with a started tree and fresh activities on the given model.
struct Work {
  MipWork t;
  BnbContext &c;
  Work(const kxtest::DenseLp &lp, const char *types) : c(*t.ctx) {
    EXPECT_EQ(t.load(lp, types), 0);
    EXPECT_EQ(t.setup(), 0);
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
    refresh();
  }
  void refresh() {
    std::vector<double> w(static_cast<size_t>(c.lpdata.nRows) + 1);
    ASSERT_EQ(prop_activity_recompute(&c.lpdata, c.work_model, w.data(), 0, c.col_lb, c.col_ub,
                                      c.ipdata.colToInt, c.ipdata.intLower, c.ipdata.intUpper),
              1);
  }
  int slot(int j) const { return c.ipdata.colToInt[j]; }
  int lo(int j) const { return c.ipdata.intLower[slot(j)]; }
  int up(int j) const { return c.ipdata.intUpper[slot(j)]; }
  void set_up(int j, int v) {
    prop_int_ub_changed(&c.lpdata, j, up(j), v);
    c.ipdata.intUpper[slot(j)] = v;
  }
  void set_lo(int j, int v) {
    prop_int_lb_changed(&c.lpdata, j, lo(j), v);
    c.ipdata.intLower[slot(j)] = v;
  }
  // Coefficient of column j in row i of the working model (0 when it has none).
  double model_coef(int j, int i) const {
    const KXmodel m = c.work_model;
    for (int p = m->paiAcols[j]; p < m->paiAcols[j] + m->panAcols[j]; ++p)
      if (m->paiArows[p] == i) return m->padAcoef[p];
    return 0.0;
  }
  double record_coef(int j, int i) const {
    for (const BbEntry &e : c.lpdata.colMatrix[j])
      if (e.index == i) return e.value;
    return 0.0;
  }
};

}  // namespace

// Both copies change; rows listed against the column's order are all found, a row
// without an entry changes only the working model, and without a column matrix only
// the working model changes.
TEST(MipColumnProp, CoefficientChangesReachBothCopies) {
  Work W(miptest::rows({{1, 1}, {2, 0}, {3, 1}}, "LLL", {10, 10, 10}, {1, 1}, {0, 0}, {5, 5}), "II");
  BnbContext &c = W.c;
  ASSERT_FALSE(c.lpdata.colMatrix.empty());
  const int rows[] = {2, 0};
  const double vals[] = {7, 4};
  ASSERT_EQ(prop_modify_row_coefs(&c, 0, 2, rows, vals, 1), 0);
  EXPECT_EQ(W.record_coef(0, 2), 7);
  EXPECT_EQ(W.record_coef(0, 0), 4);
  EXPECT_EQ(W.record_coef(0, 1), 2);
  EXPECT_EQ(W.model_coef(0, 2), 7);
  EXPECT_EQ(W.model_coef(0, 0), 4);
  const int missing[] = {1};
  const double five[] = {5};
  const size_t before = c.lpdata.colMatrix[1].size();
  ASSERT_EQ(prop_modify_row_coefs(&c, 1, 1, missing, five, 1), 0);
  EXPECT_EQ(c.lpdata.colMatrix[1].size(), before);
  EXPECT_EQ(W.record_coef(1, 1), 0);
  EXPECT_EQ(W.model_coef(1, 1), 5);
  // Deleting sets the record's entry to 0 and removes the model's.
  const int del[] = {2};
  ASSERT_EQ(prop_delete_col_entries(&c, 0, 1, del), 0);
  EXPECT_EQ(W.record_coef(0, 2), 0);
  EXPECT_EQ(W.model_coef(0, 2), 0);
  EXPECT_EQ(c.work_model->panAcols[0], 2);
  // A refused change (row out of range) leaves the record as it was.
  const int bad[] = {9};
  EXPECT_NE(prop_modify_row_coefs(&c, 0, 1, bad, five, 1), 0);
  EXPECT_EQ(W.record_coef(0, 0), 4);
  // Without the column matrix only the model changes.
  BbMatrix saved;
  saved.swap(c.lpdata.colMatrix);
  const int r0[] = {0};
  const double one[] = {1.5};
  EXPECT_EQ(prop_modify_row_coefs(&c, 1, 1, r0, one, 1), 0);
  EXPECT_EQ(W.model_coef(1, 0), 1.5);
  saved.swap(c.lpdata.colMatrix);
  EXPECT_EQ(W.record_coef(1, 0), 1);
}

// x0 + x1 + 1e-9 x2 + x3 <= 8 with x0 in [2, 10]: x3 <= 6 from the row; the tiny
// coefficient gives x2 nothing; a set row is reported; the objective limit bounds a
// column through the objective row.
TEST(MipColumnProp, RowBoundStepReadsTheKeptActivities) {
  Work W(miptest::rows({{1, 1, 1e-9, 1}, {0, 1, 0, 1}}, "LL", {8, 1}, {1, 0, 0, 2}, {2, 0, 0, 0},
                       {10, 1, 10, 10}),
         "IIII");
  BnbContext &c = W.c;
  BbLpData &lp = c.lpdata;
  auto step = [&](int j, int start, double limit, int *hl, int *hu, int *rl, int *ru, double *L, double *U,
                  int *set) {
    std::vector<int> rows;
    std::vector<double> coefs;
    prop_col_terms(&lp, j, &rows, &coefs);
    const double l = W.lo(j), u = W.up(j);
    prop_row_bound_step(start, c.work_model->padC[j], limit, &c, c.col_lb, c.col_ub, nullptr,
                        static_cast<int>(rows.size()), rows.data(), coefs.data(), 1, 1, l, u, hl, hu, rl, ru, L,
                        U, set);
  };
  int hl, hu, rl, ru, set;
  double L, U;
  // x3 <= 8 - 2 from row 0, x3 <= 1 - 0 from row 1 (a set row).
  lp.rowClass[1] = ROWCLASS_SETPACK;
  step(3, 0, 0, &hl, &hu, &rl, &ru, &L, &U, &set);
  EXPECT_EQ(hu, 1);
  EXPECT_DOUBLE_EQ(U, 1.0);
  EXPECT_EQ(ru, 1);
  EXPECT_EQ(set, 1);
  EXPECT_EQ(hl, 0);
  EXPECT_EQ(rl, -1);
  EXPECT_DOUBLE_EQ(L, 0.0);
  lp.rowClass[1] = ROWCLASS_MIXED;
  step(0, 0, 0, &hl, &hu, &rl, &ru, &L, &U, &set);
  EXPECT_DOUBLE_EQ(U, 8.0);
  EXPECT_EQ(ru, 0);
  EXPECT_EQ(set, 0);
  // The tiny coefficient contributes nothing: x2 keeps its own bounds.
  step(2, 0, 0, &hl, &hu, &rl, &ru, &L, &U, &set);
  EXPECT_EQ(hu, 0);
  EXPECT_EQ(hl, 0);
  EXPECT_DOUBLE_EQ(U, 10.0);
  // The objective x0 + 2 x3 <= 6 (objective limit 6, constant 0) bounds x3 by
  // (6 - 2) / 2 = 2 and reports row code -2; without a known lattice it gives no
  // lower bound.
  c.obj_step = 0;
  step(3, -1, 6, &hl, &hu, &rl, &ru, &L, &U, &set);
  EXPECT_DOUBLE_EQ(U, 1.0);  // row 1 is tighter still
  lp.rowFlags[1] |= BB_ROW_REMOVED;
  step(3, -1, 6, &hl, &hu, &rl, &ru, &L, &U, &set);
  EXPECT_DOUBLE_EQ(U, 2.0);
  EXPECT_EQ(ru, -2);
  EXPECT_EQ(hl, 0);
  // With a known objective lattice the best bound 25 bounds the objective from below:
  // x0 + 2 x3 >= 25 with x0 <= 10 gives x3 >= 7.5.
  c.obj_step = 1;
  c.best_bound = 25;
  step(3, -1, 1e6, &hl, &hu, &rl, &ru, &L, &U, &set);
  EXPECT_EQ(hl, 1);
  EXPECT_DOUBLE_EQ(L, 7.5);
  EXPECT_EQ(rl, -2);
  lp.rowFlags[1] &= ~static_cast<unsigned>(BB_ROW_REMOVED);
}

// A kept residual that drifted is corrected by the fresh scan, which marks the row
// inexact; a kept value within 1e-14 of the scan clears the row's delicate mark.
TEST(MipColumnProp, RecheckCorrectsDriftedBounds) {
  Work W(miptest::rows({{1, 1, 1}}, "L", {8}, {0, 0, 0}, {2, 0, 0}, {10, 1, 10}), "III");
  BnbContext &c = W.c;
  BbLpData &lp = c.lpdata;
  lp.rowClass[0] = ROWCLASS_MIXED;
  std::vector<int> rows;
  std::vector<double> coefs;
  prop_col_terms(&lp, 2, &rows, &coefs);
  for (double drift : {0.0, 0.5}) {
    W.refresh();
    lp.minResidual[0] += drift;
    lp.rowFlags[0] |= BB_ROW_DELICATE;
    int hl, hu, rl, ru, set;
    double L, U;
    prop_row_bound_step(0, 0, 0, &c, c.col_lb, c.col_ub, nullptr, 1, rows.data(), coefs.data(), 1, 1, 0, 10, &hl,
                        &hu, &rl, &ru, &L, &U, &set);
    ASSERT_EQ(hu, 1);
    EXPECT_DOUBLE_EQ(U, 6.0 + drift);
    prop_row_bound_recheck(&c, c.col_lb, c.col_ub, nullptr, &hl, &hu, &L, &U, 2, rl, ru, 1, 1, 0, 10, 0, 0);
    EXPECT_EQ(hu, 1);
    EXPECT_DOUBLE_EQ(U, 6.0) << drift;
    EXPECT_EQ((lp.rowFlags[0] & BB_ROW_INEXACT) != 0, drift > 0) << drift;
    EXPECT_EQ((lp.rowFlags[0] & BB_ROW_DELICATE) != 0, drift > 0) << drift;
  }
}

// Dominated columns at the root: three binaries whose only active row is the packing
// row x0 + x1 + x2 <= 1 (a second row is redundant); the cheapest survives, ties fix
// the later member; a column whose single active 'L' row and cost both pull it down
// is fixed at its lower bound.
TEST(MipColumnProp, DominatedColumnsOnOneActiveRow) {
  struct Case { std::vector<double> cost; std::vector<int> wantUp; };
  for (const Case &k : {Case{{-3, -5, -4, 1}, {0, 1, 0, 0}}, Case{{-5, -5, -4, 1}, {1, 0, 0, 0}},
                        Case{{-5, -5, -6, 1}, {0, 0, 1, 0}}}) {
    Work W(miptest::rows({{1, 1, 1, 0}, {1, 1, 1, 1}}, "LL", {1, 10}, k.cost, {0, 0, 0, 2}, {1, 1, 1, 6}),
           "IIII");
    BnbContext &c = W.c;
    c.lpdata.rowClass[0] = ROWCLASS_SETPACK;
    c.prelevel_tree |= 32u;
    std::vector<int> redundant = {0, 1}, active(4, -1);
    int newNodes = 0, changes = 0, result = 0, error = 0;
    prop_dominated_columns(&c, -1, &newNodes, &changes, &result, 0, nullptr, nullptr, c.col_lb, c.col_ub,
                           redundant.data(), active.data(), &error);
    EXPECT_EQ(error, 0);
    EXPECT_GE(result, 1);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(W.up(j), k.wantUp[j]) << j << " " << k.cost[j];
    // x3 has no active row (its only row is redundant) and cost 1 >= 0: the dual step
    // fixes it at its lower bound 2.
    EXPECT_EQ(active[3], 0);
    EXPECT_EQ(W.up(3), 2);
    // Applied at the root: the working model holds the fixings.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(c.work_model->padU[j], k.wantUp[j]);
  }
  // Row 0 active, row 1 redundant: x0's single active row ('L', coefficient 1 > 0)
  // and its cost 1 >= 0 both pull it down, so it is fixed at 2; x1 (cost -1) is not.
  Work W(miptest::rows({{1, 1}, {1, 1}}, "LL", {10, 100}, {1, -1}, {2, 0}, {6, 5}), "II");
  BnbContext &c = W.c;
  c.lpdata.rowClass[0] = ROWCLASS_MIXED;
  std::vector<int> redundant = {0, 1}, active(2, -1);
  int newNodes = 0, changes = 0, result = 0, error = 0;
  prop_dominated_columns(&c, -1, &newNodes, &changes, &result, 0, nullptr, nullptr, c.col_lb, c.col_ub,
                         redundant.data(), active.data(), &error);
  EXPECT_EQ(active[0], 1);
  EXPECT_EQ(W.up(0), 2);
  EXPECT_EQ(W.lo(1), 0);
  EXPECT_EQ(W.up(1), 5);
}

// Below the root a dominance fixing of a binary is a bin-node entry of the node; with
// strict set it is not made (it brings no rounding gain over its real value).
TEST(MipColumnProp, DominanceFixingsBelowTheRootLiveOnTheTree) {
  for (int strict : {0, 1}) {
    Work W(miptest::rows({{1, 1, 1, 0}, {1, 1, 1, 1}}, "LL", {1, 10}, {-3, -5, -4, 1}, {0, 0, 0, 0},
                         {1, 1, 1, 6}),
           "IIII");
    BnbContext &c = W.c;
    c.lpdata.rowClass[0] = ROWCLASS_SETPACK;
    const int root = c.root_node;
    c.bnb_status = 3;
    ASSERT_EQ(node_branch_int(&c, root, 2, 3, 3, 0.5, nullptr, nullptr), 0);
    const int up = c.node_pool.nodes[root].child1;
    int report = 0;
    ASSERT_EQ(node_common_ancestor(root, up, &c, &report), 0);
    c.cur_node = up;
    std::vector<int> redundant = {0, 1}, active(4, -1), lc(c.ipdata.nIntCols, 0), uc(c.ipdata.nIntCols, 0);
    int newNodes = 0, changes = 0, result = 0, error = 0;
    prop_dominated_columns(&c, up, &newNodes, &changes, &result, strict, lc.data(), uc.data(), c.col_lb,
                           c.col_ub, redundant.data(), active.data(), &error);
    EXPECT_EQ(error, 0);
    // The binaries' fixings are bin-node entries; x3 (general integer, no active row,
    // cost 1) is fixed at 0 by the dual step through a change node.
    EXPECT_EQ(newNodes, strict ? 0 : 1) << strict;
    if (strict) {
      EXPECT_EQ(c.node_pool.nodes[up].bin_head, -1);
      EXPECT_EQ(W.up(0), 1);
      continue;
    }
    EXPECT_GE(c.node_pool.nodes[up].bin_head, 0);
    EXPECT_EQ(W.up(0), 0);
    EXPECT_EQ(W.up(2), 0);
    EXPECT_EQ(W.up(1), 1);
    EXPECT_EQ(c.col_ub[0], 1.0);  // the global bounds stay
  }
}

// A probed binary through its rows: y - 10 x <= 0 (switching row) with x probed at 0
// closes y, and y >= 2 makes the probe infeasible; 2 u + 3 v >= rhs with u probed at 0
// rounds v's implied bound 3.0000001 to 3 and 3.2 to 4; a packing row fixes the
// other members of a probed binary at 1.
TEST(MipColumnProp, PropagateColumnThroughItsRows) {
  for (double yLow : {0.0, 2.0}) {
    Work W(miptest::rows({{-10, 1}}, "L", {0}, {1, 1}, {0, yLow}, {1, 10}), "IC");
    BnbContext &c = W.c;
    c.lpdata.rowClass[0] = ROWCLASS_SWITCH;
    std::vector<double> lb(c.col_lb, c.col_lb + 2), ub(c.col_ub, c.col_ub + 2);
    W.set_up(0, 0);
    std::vector<int> queue(4, 0);
    const int r = prop_propagate_column(0, 1, &c, queue.data(), lb.data(), ub.data(), lb.data(), ub.data(), -1);
    if (yLow > 0) {
      EXPECT_EQ(r, -1);
    } else {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(ub[1], 0.0);
    }
  }
  struct Case { double rhs; int want; };
  for (const Case &k : {Case{9.0000003, 3}, Case{9.6, 4}}) {
    Work W(miptest::rows({{2, 3}}, "G", {k.rhs}, {1, 1}, {0, 0}, {10, 10}), "II");
    BnbContext &c = W.c;
    c.lpdata.rowClass[0] = ROWCLASS_INT_GENERAL;
    W.set_up(0, 0);
    std::vector<int> queue(4, 0);
    EXPECT_EQ(prop_propagate_column(0, 1, &c, queue.data(), c.col_lb, c.col_ub, c.col_lb, c.col_ub, -1), 1);
    EXPECT_EQ(W.lo(1), k.want) << k.rhs;
  }
  Work W(miptest::rows({{1, 1, -1}}, "L", {0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}), "III");
  BnbContext &c = W.c;
  c.lpdata.rowClass[0] = ROWCLASS_SETPACK;  // x0 + x1 + (1 - x2) <= 1
  W.set_lo(0, 1);
  std::vector<int> queue(4, 0);
  EXPECT_EQ(prop_propagate_column(0, 0, &c, queue.data(), c.col_lb, c.col_ub, c.col_lb, c.col_ub, -1), 4);
  EXPECT_EQ(W.up(1), 0);
  EXPECT_EQ(W.lo(2), 1);
  // A column whose bounds are already equal gives nothing.
  c.col_ub[0] = 0.0;
  EXPECT_EQ(prop_propagate_column(0, 0, &c, queue.data(), c.col_lb, c.col_ub, c.col_lb, c.col_ub, -1), 0);
  c.col_ub[0] = 1.0;
}

// The dual step: min -x over x + y <= 4 (the only row pushing x up) and x - z >= -3
// (relieving).  In the down probe x <= 1, raising x to 2 must break the pushing row,
// so y > 4 - 2: y >= 3.
TEST(MipColumnProp, TwoColumnDualBoundsTheBlockingPartner) {
  Work W(miptest::rows({{1, 1, 0}, {1, 0, -1}}, "LG", {4, -3}, {-1, 0, 0}, {0, 0, 0}, {5, 5, 5}), "III");
  BnbContext &c = W.c;
  W.set_up(0, 1);
  EXPECT_EQ(prop_two_column_dual(0, 1, &c, c.col_lb, c.col_ub, c.col_lb, c.col_ub), 1);
  EXPECT_EQ(W.lo(1), 3);
  // The up probe (direction 0) is not the case the objective's pull speaks about.
  EXPECT_EQ(prop_two_column_dual(0, 0, &c, c.col_lb, c.col_ub, c.col_lb, c.col_ub), 0);
}

// Dual reductions: min 2 x0 + x1 over x0 + x1 >= 3, x1 in [0, 2]: the cost pulls x0
// down and the row stops resisting at x0 = 3 - 0 (x1 at its worst), so x0 <= 3; in a
// set-partitioning row of single-row members the dearer member goes to 0.
TEST(MipColumnProp, DualReductionsKeepAnOptimum) {
  {
    Work W(miptest::rows({{1, 1}}, "G", {3}, {2, 1}, {0, 0}, {10, 2}), "II");
    BnbContext &c = W.c;
    if (c.lpdata.colClass.size() < 2) c.lpdata.colClass.resize(2, 0);
    c.lpdata.colClass[0] = COLCLASS_LOCK_DOWN;
    c.lpdata.colClass[1] = COLCLASS_LOCK_DOWN;
    std::vector<int> work(c.lpdata.nRows + c.lpdata.nCols + c.ipdata.nIntCols, 0);
    int changed = -1;
    EXPECT_EQ(prop_dual_reductions(&c, nullptr, work.data(), static_cast<int>(work.size()), c.col_lb, c.col_ub,
                                   c.row_rhs, &changed, 0, 0),
              1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(W.up(0), 3);
    EXPECT_EQ(W.up(1), 2);
    // Too short a work area does nothing.
    EXPECT_EQ(prop_dual_reductions(&c, nullptr, work.data(), 2, c.col_lb, c.col_ub, c.row_rhs, &changed, 0, 0), 0);
  }
  Work W(miptest::rows({{1, 1, 1}, {1, 1, 1}}, "EL", {1, 5}, {4, 2, 3}, {0, 0, 0}, {1, 1, 1}), "III");
  BnbContext &c = W.c;
  c.lpdata.rowClass[0] = ROWCLASS_SETPACK;
  std::vector<int> mark = {0, 1};
  std::vector<int> work(c.lpdata.nRows + c.lpdata.nCols + c.ipdata.nIntCols, 0);
  int changed = 0;
  EXPECT_EQ(prop_dual_reductions(&c, mark.data(), work.data(), static_cast<int>(work.size()), c.col_lb, c.col_ub,
                                 c.row_rhs, &changed, 0, 0),
            1);
  EXPECT_EQ(W.up(0), 0);
  EXPECT_EQ(W.up(2), 0);
  EXPECT_EQ(W.up(1), 1);
}

// A deduction on the column the node branched on: the change node above the node
// keeps the parent's bound, so the sibling sees the parent's bound again and the node
// the deduced one.
TEST(MipColumnProp, DeductionOnTheBranchedColumnStaysInItsSubtree) {
  Work W(miptest::rows({{1, 1, 1}}, "L", {8}, {1, 2, 1}, {2, 0, 0}, {10, 1, 6}), "III");
  BnbContext &c = W.c;
  const int root = c.root_node;
  c.bnb_status = 3;
  ASSERT_EQ(node_branch_int(&c, root, 2, 2, 3, 0.5, nullptr, nullptr), 0);
  int down = c.node_pool.nodes[root].child1, up = c.node_pool.nodes[root].child2;
  if (c.node_pool.nodes[down].chg.kind != CHG_INT_UB) std::swap(down, up);
  int report = 0;
  ASSERT_EQ(node_common_ancestor(root, down, &c, &report), 0);
  c.cur_node = down;
  ASSERT_EQ(W.up(2), 3);
  std::vector<int> lc(c.ipdata.nIntCols, 0), uc(c.ipdata.nIntCols, 0);
  int newNodes = 0, changes = 0, result = 0;
  ASSERT_EQ(prop_record_node_bound(&c, W.slot(2), 2, 0, 1, 0, 0, 0, 0, 1, 1, 3, 1.0, 3, 1, down, &newNodes, &changes,
                                   &result, 0, lc.data(), uc.data(), c.col_lb, c.col_ub),
            0);
  EXPECT_EQ(W.up(2), 1);
  ASSERT_EQ(node_common_ancestor(down, up, &c, &report), 0);
  EXPECT_EQ(W.lo(2), 4);
  EXPECT_EQ(W.up(2), 6);
  ASSERT_EQ(node_common_ancestor(up, down, &c, &report), 0);
  EXPECT_EQ(W.lo(2), 0);
  EXPECT_EQ(W.up(2), 1);
}
