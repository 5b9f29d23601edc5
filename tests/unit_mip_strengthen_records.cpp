// Bounds that node strengthening learns below the root hold for the node's subtree
// only.  When the node being strengthened is itself a change node of the same bound
// (the search can stand on such a node), the working model holds the node's value: the
// new bound must go into the node's own change, so that leaving the node brings back
// the bound from above it, and not stay in force in the rest of the tree.
#include <gtest/gtest.h>

#include "mip/mip_pending.h"
#include "mip/prop/col_class.h"
#include "mip/prop/row_class.h"
#include "mip/tree/search.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// min -x - y with x <= 10 y (x continuous in [0, 10], y binary): the row is a
// variable-bound row whose binary, once on, lets its dual lift x's lower bound.
kxtest::DenseLp switch_row() {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {-1, -1};
  lp.a = {{1, -10}};
  lp.b = {0};
  lp.types = "L";
  lp.l = {0, 0};
  lp.u = {10, 1};
  return lp;
}

struct SwitchTree {
  MipWork t;
  BnbContext &c;
  SwitchTree() : c(*t.ctx) {
    EXPECT_EQ(t.load(switch_row(), "CB"), 0);
    EXPECT_EQ(t.setup(), 0);
    if (c.lpdata.rowMatrix.empty()) {
      EXPECT_EQ(mip_rebuild_row_matrix(&c), 0);
    }
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
  }
  // A node under parent holding one change.
  int child(int parent, unsigned char kind, int index, int oldv, int newv, bool settled) {
    const int k = miptest::add_child(&c.node_pool, parent, kind, index, oldv, newv);
    if (settled) c.node_pool.nodes[k].flags |= NODE_SETTLED;
    return k;
  }
};

}  // namespace

TEST(MipStrengthenRecords, DualBoundOnANodeHoldingTheSameBoundLeavesWithTheNode) {
  SwitchTree T;
  BnbContext &c = T.c;
  KXmodel w = c.work_model;
  const int x = 0, y = 1, root = c.root_node;
  // The row class and x's implied integrality come with the root's set-up, which this
  // tree skips.
  c.lpdata.rowClass[0] = ROWCLASS_VARBOUND;
  c.lpdata.colFlags[x] |= COLF_COMPLEMENT;
  ASSERT_EQ(w->padL[x], 0.0);
  // root -> on (y = 1) -> held (x >= 3, a settled change node), and root -> off (y = 0).
  const int on = T.child(root, CHG_INT_LB, y, 0, 1, false);
  const int off = T.child(root, CHG_INT_UB, y, 1, 0, false);
  const int held = T.child(on, CHG_F64_LB, x, chg_bits(0.0f), chg_bits(3.0f), true);
  int report = 0;
  ASSERT_EQ(node_common_ancestor(root, held, &c, &report), 0);
  ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);
  ASSERT_EQ(w->padL[x], 3.0);
  ASSERT_EQ(c.ipdata.intLower[c.ipdata.colToInt[y]], 1);
  c.cur_node = held;
  // An incumbent of -9 and a node bound of -11 (gap 2): with the row's dual 1 the
  // row proves x >= 10 - 2 / f, f = 0.99 the fixing factor: x >= 8 as x is integral.
  c.redcost_fix_cutoff_tree = 0.99;
  c.incumbent_obj = -9.0;
  c.incumbent_val = -9.0;
  c.lpDualInfeas = 0.0;
  c.obj_improve_min = 0.0;
  const double duals[] = {1.0};
  ASSERT_EQ(bnb_dual_bound_tightening(&c, duals, 2.0, held), 0);
  ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);
  const double lifted = w->padL[x];
  EXPECT_EQ(lifted, 8.0);
  // Over to the other side of the root: x's bound is the root's again.
  ASSERT_EQ(node_common_ancestor(held, off, &c, &report), 0);
  ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);
  EXPECT_EQ(w->padL[x], 0.0);
  EXPECT_EQ(w->padU[y], 0.0);
  // And back down: the node's subtree keeps the lifted bound.
  ASSERT_EQ(node_common_ancestor(off, held, &c, &report), 0);
  ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);
  EXPECT_EQ(w->padL[x], lifted);
  EXPECT_EQ(w->padL[y], 1.0);
}

namespace {

// The working model's coefficient of column j in row r.
double coef(KXmodel w, int j, int r) {
  const int b = w->paiAcols[j], len = w->panAcols ? w->panAcols[j] : w->paiAcols[j + 1] - b;
  for (int p = b; p < b + len; ++p)
    if (w->paiArows[p] == r) return w->padAcoef[p];
  return 0.0;
}

}  // namespace

TEST(MipStrengthenRecords, StrongerValueMergesIntoTheNodesOwnChange) {
  const int x = 0, y = 1;
  // The node's own change, a second change of the same kind, and what the node's
  // subtree holds after the merge (the column's bound or y's coefficient in the row).
  const struct {
    const char *name;
    unsigned char kind;
    int index;
    float own, next, expect;
  } cases[] = {{"upper bound, tighter", CHG_F64_UB, x, 6.0f, 4.0f, 4.0f},
               {"upper bound, looser", CHG_F64_UB, x, 6.0f, 7.0f, 6.0f},
               {"lower bound, tighter", CHG_F64_LB, x, 2.0f, 5.0f, 5.0f},
               {"coefficient raised further", CHG_COEF_UP, y, -9.0f, -8.0f, -8.0f},
               {"coefficient raised less", CHG_COEF_UP, y, -8.0f, -9.0f, -8.0f}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    SwitchTree T;
    BnbContext &c = T.c;
    KXmodel w = c.work_model;
    const int root = c.root_node;
    const bool isCoef = k.kind == CHG_COEF_UP;
    auto held_value = [&] {
      return isCoef ? coef(w, y, 0) : k.kind == CHG_F64_UB ? w->padU[x] : w->padL[x];
    };
    const double before = held_value();
    const int on = T.child(root, CHG_INT_LB, y, 0, 1, false);
    const int off = T.child(root, CHG_INT_UB, y, 1, 0, false);
    const int held = T.child(on, k.kind, k.index, chg_bits(static_cast<float>(before)), chg_bits(k.own), true);
    int report = 0;
    ASSERT_EQ(node_common_ancestor(root, held, &c, &report), 0);
    ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);
    ASSERT_EQ(held_value(), k.own);
    // A change of another kind, or of another row, does not merge.
    BnbChange other = BnbChange();
    other.kind = isCoef ? CHG_F64_UB : CHG_COEF_UP;
    other.index = k.index;
    int merged = -1;
    ASSERT_EQ(node_merge_own_change(&c, held, other, &merged), 0);
    EXPECT_EQ(merged, 0);
    BnbChange chg = BnbChange();
    chg.kind = k.kind;
    chg.index = k.index;
    chg.new_ = chg_bits(k.next);
    if (isCoef) {
      chg.aux = 3;
      ASSERT_EQ(node_merge_own_change(&c, held, chg, &merged), 0);
      EXPECT_EQ(merged, 0);
      chg.aux = 0;
    }
    ASSERT_EQ(node_merge_own_change(&c, held, chg, &merged), 0);
    EXPECT_EQ(merged, 1);
    ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);
    EXPECT_EQ(held_value(), k.expect);
    // Outside the node's subtree the value from above it holds again; inside, the merge.
    ASSERT_EQ(node_common_ancestor(held, off, &c, &report), 0);
    ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);
    EXPECT_EQ(held_value(), before);
    ASSERT_EQ(node_common_ancestor(off, held, &c, &report), 0);
    ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);
    EXPECT_EQ(held_value(), k.expect);
  }
}
