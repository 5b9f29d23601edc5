// The root structure detectors, the zero-fixing heuristic and the knapsack-row bound,
// run through the root set-up on small models: network rows with switched arcs,
// variable-upper-bound links, rows over one GUB with their records, rows made
// redundant by a GUB, the model structure code, the zero point and the restore of the
// working model around it, and the conditions of the knapsack-row bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "mip/prop/col_class.h"
#include "mip/prop/row_class.h"
#include "mip/tree/tree.h"
#include "unit_mip_support.h"

using miptest::MipWork;
using miptest::rows;

namespace {

// Binaries x1..x3, continuous y1, y2 in [0, 10]: x1 + x2 + x3 <= 1,
// 3 x1 + 5 x2 + 2 x3 <= 6, y1 + y2 <= 4; max x1 + 2 x2 + x3 + y1 + y2.
kxtest::DenseLp hand_model() {
  kxtest::DenseLp lp = rows({{1, 1, 1, 0, 0}, {3, 5, 2, 0, 0}, {0, 0, 0, 1, 1}}, "LLL", {1, 6, 4},
                            {1, 2, 1, 1, 1}, {0, 0, 0, 0, 0}, {1, 1, 1, 10, 10});
  lp.sense = KX_MAX;
  return lp;
}

}  // namespace

// Switching row 3x - 10y <= 0 on an arc x of the network rows x - z <= 0, z - x <= 5:
// with x <= 20 the switched capacity 10/3 is fractional and below the bound, with
// x <= 3 the bound decides; arcs need one +1 and one -1 entry.
TEST(RootDetect, NetworkRowsWithSwitchedArcs) {
  struct Case {
    const char *name;
    double xUpper, zSign;
    bool network;
  };
  const Case cases[] = {
      {"fractional capacity below the bound", 20, 1, false},
      {"bound below the capacity", 3, 1, true},
      {"two entries of one sign", 3, -1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    kxtest::DenseLp lp = rows({{-10, 3, 0}, {0, 1, -1}, {0, -c.zSign, 1}}, "LLL", {0, 0, 5},
                              {-1, 1, 1}, {0, 0, 0}, {1, c.xUpper, 10});
    lp.sense = KX_MAX;
    MipWork t;
    t.run_root(lp, "IIC", false);
    EXPECT_EQ(t.ctx->lpdata.rowClass[0], 12);
    EXPECT_EQ(bnb_detect_network_sb(t.ctx), c.network ? 1 : 0);
    EXPECT_EQ(t.ctx->stop_root_loop, c.network ? 1 : 0);
    // z is integral with x in both cases: the network detector or the implied-integer
    // finder marks it.
    EXPECT_NE(t.ctx->lpdata.colFlags[2] & COLF_COMPLEMENT, 0u);
  }
}

// x1 + x2 - 5y <= 0 switches both continuous columns off with y: each gets y as its only
// link, and y is marked as the target of an unbounded link.  Binaries alone get none.
TEST(RootDetect, VariableUpperBoundLinks) {
  MipWork t;
  kxtest::DenseLp lp = rows({{-5, 1, 1}}, "L", {0}, {-3, 1, 1}, {0, 0, 0}, {1, 2, 2});
  lp.sense = KX_MAX;
  t.run_root(lp, "ICC", false);
  const BnbContext *ctx = t.ctx;
  ASSERT_NE(ctx->bin_link, nullptr);
  EXPECT_EQ(ctx->bin_link[0], 0);
  EXPECT_EQ(ctx->bin_link[1], 1);  // literal y: column 0 + 1
  EXPECT_EQ(ctx->bin_link[2], 1);
  EXPECT_EQ(ctx->root.linkAllSingle, 1);
  EXPECT_EQ(ctx->root.binLink2, nullptr);
  EXPECT_EQ(ctx->root.linkBound, nullptr);
  EXPECT_NE(ctx->lpdata.colFlags[0] & 0x100000u, 0u);

  MipWork b;
  kxtest::DenseLp bin = rows({{3, 5, 2}}, "L", {6}, {3, 5, 2}, {0, 0, 0}, {1, 1, 1});
  bin.sense = KX_MAX;
  b.run_root(bin, "III", false);
  EXPECT_EQ(b.ctx->bin_link, nullptr);
}

// Continuous columns switched by the binaries of one GUB, in x1 + x2 >= 3: the row
// holds two linked columns of one GUB (0x8000) and lies in one GUB (0x10000).  The
// knapsack row of the hand model lies in the GUB of its three binaries.
TEST(RootDetect, RowsOverOneGub) {
  MipWork t;
  kxtest::DenseLp lp = rows({{1, 1, 0, 0}, {-10, 0, 1, 0}, {0, -10, 0, 1}, {0, 0, 1, 1}}, "LLLG",
                            {1, 0, 0, 3}, {2, 3, 1, 1}, {0, 0, 0, 0}, {1, 1, 10, 10});
  t.run_root(lp, "IICC", false);
  BnbContext *ctx = t.ctx;
  ASSERT_NE(ctx->bin_link, nullptr);
  EXPECT_EQ(ctx->bin_link[2], 1);
  EXPECT_EQ(ctx->bin_link[3], 2);
  const unsigned f = ctx->lpdata.rowFlags[3];
  EXPECT_NE(f & 0x10000u, 0u);
  EXPECT_NE(f & 0x8000u, 0u);
  EXPECT_EQ(ctx->root.maxSharedGub, 2);
  EXPECT_EQ(bnb_find_gub_rows(ctx), 1);
  // Whatever the records hold, each ties a column to the binary that switches it.
  for (int k = 0; k < ctx->vub_rows.count; ++k) {
    const VubRecord &r = ctx->vub_rows.records[k];
    if (r.column == 2 || r.column == 3) {
      EXPECT_EQ(r.binary, r.column - 2);
    }
  }

  MipWork h;
  h.run_root(hand_model(), "IIICC", false);
  EXPECT_NE(h.ctx->lpdata.rowFlags[1] & 0x10000u, 0u);
  EXPECT_EQ(h.ctx->lpdata.rowFlags[2] & 0x10000u, 0u);
}

// Clears the flags of rows that the zero point satisfies and the heuristic's mark, so
// that the heuristic does its work on rows it would otherwise take as settled.
static void unflag_zero_rows(BnbContext *ctx) {
  for (int i = 0; i < ctx->lpdata.nRows; ++i) ctx->lpdata.rowFlags[i] &= ~0x400000u;
  ctx->root.zeroHeuristicDone = 0;
}

// The zero point of a pure binary knapsack maximisation (objective 0) becomes the
// incumbent when there is none.  The root set-up flags the row as met by the zero
// point, so the set-up's own call only sets the heuristic's flag.
TEST(RootZeroHeuristic, OffersTheZeroPoint) {
  MipWork t;
  kxtest::DenseLp lp = rows({{3, 5, 2}}, "L", {6}, {3, 5, 2}, {0, 0, 0}, {1, 1, 1});
  lp.sense = KX_MAX;
  t.run_root(lp, "III", false);
  EXPECT_NE(t.ctx->lpdata.rowFlags[0] & 0x400000u, 0u);
  EXPECT_EQ(t.ctx->root.zeroHeuristicDone, 1);
  EXPECT_NE(t.ctx->bnb_status, 3) << "rows all met at zero: only the flag is set";
  unflag_zero_rows(t.ctx);
  ASSERT_EQ(bnb_root_zero_heuristic(t.ctx), 0);
  EXPECT_EQ(t.ctx->root.zeroHeuristicDone, 1);
  EXPECT_EQ(t.ctx->bnb_status, 3);
  EXPECT_EQ(t.ctx->incumbent_obj, 0.0);
}

// With continuous columns an LP is solved with the binaries at 0 (y1 + y2 = 4, objective
// 4); afterwards the working model has its bounds and its basis back.
TEST(RootZeroHeuristic, RestoresBoundsAndBasis) {
  MipWork t;
  ASSERT_EQ(t.load(hand_model(), "IIICC"), 0);
  ASSERT_EQ(t.setup(), 0);
  const int st = t.solve_root();
  ASSERT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
  std::vector<int> cs(5), rs(3), cs2(5), rs2(3);
  ASSERT_EQ(KXgetBasis(t.m, cs.data(), rs.data()), 0);
  const std::vector<double> lo(t.m->padL, t.m->padL + 5), up(t.m->padU, t.m->padU + 5);
  int err = -1;
  ASSERT_EQ(mip_root_status(t.ctx, st, 1, &err, t.buf), 1);
  ASSERT_EQ(err, 0);
  // Every row is met at zero, so the set-up's call only set the flag; the heuristic
  // itself runs once the flags are cleared.
  EXPECT_EQ(t.ctx->root.zeroHeuristicDone, 1);
  unflag_zero_rows(t.ctx);
  ASSERT_EQ(KXgetBasis(t.m, cs.data(), rs.data()), 0);
  ASSERT_EQ(bnb_root_zero_heuristic(t.ctx), 0);
  EXPECT_EQ(t.ctx->root.zeroHeuristicDone, 1);
  EXPECT_EQ(t.ctx->bnb_status, 3);
  EXPECT_NEAR(t.ctx->incumbent_obj, 4.0, 1e-9);
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(t.m->padL[j], lo[j]) << j;
    EXPECT_EQ(t.m->padU[j], up[j]) << j;
  }
  ASSERT_EQ(KXgetBasis(t.m, cs2.data(), rs2.data()), 0);
  EXPECT_EQ(cs2, cs);
  EXPECT_EQ(rs2, rs);
}

// Rows that all need no work only set the flag; binaries that are all one-sided
// upward (class 4) and no general integers leave nothing to fix.
TEST(RootZeroHeuristic, NothingToFix) {
  MipWork t;
  t.run_root(hand_model(), "IIICC", false);
  BnbContext *ctx = t.ctx;
  const double before = ctx->incumbent_obj;
  ctx->root.zeroHeuristicDone = 0;
  for (int i = 0; i < 3; ++i) ctx->lpdata.rowFlags[i] |= 0x400000u;
  EXPECT_EQ(bnb_root_zero_heuristic(ctx), 0);
  EXPECT_EQ(ctx->root.zeroHeuristicDone, 1);
  for (int i = 0; i < 3; ++i) ctx->lpdata.rowFlags[i] &= ~0x400000u;
  ctx->root.zeroHeuristicDone = 0;
  for (int j = 0; j < 3; ++j) ctx->lpdata.colClass[j] = COLCLASS_LOCK_DOWN;
  EXPECT_EQ(bnb_root_zero_heuristic(ctx), 0);
  EXPECT_EQ(ctx->root.zeroHeuristicDone, 0);
  EXPECT_EQ(ctx->incumbent_obj, before);
}

// The knapsack-row bound runs only on small pure-binary models without an incumbent
// and with listed rows; the knapsack solver solving nothing, the cutoff stays.
TEST(RootKnapsackBound, RunsOnlyWhereItCanHelp) {
  MipWork t;
  kxtest::DenseLp lp = rows({{3, 5, 2}}, "E", {5}, {3, 5, 2}, {0, 0, 0}, {1, 1, 1});
  ASSERT_EQ(t.load(lp, "III"), 0);
  ASSERT_EQ(t.setup(), 0);
  const int st = t.solve_root();
  ASSERT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
  BnbContext *ctx = t.ctx;
  int row = 0, found = -1;
  EXPECT_EQ(bnb_knapsack_row_bound(ctx, &found), 0);  // no listed rows
  EXPECT_EQ(found, 0);
  ctx->root.impliedRows = &row;
  ctx->root.nImpliedRows = 1;
  const double cut = ctx->incumbent_val;
  const int use = ctx->use_cutoff;
  EXPECT_EQ(bnb_knapsack_row_bound(ctx, &found), 0);
  EXPECT_EQ(ctx->incumbent_val, cut);
  EXPECT_EQ(ctx->use_cutoff, use);
  ctx->incumbent_val = 10.0;  // an incumbent is known
  EXPECT_EQ(bnb_knapsack_row_bound(ctx, &found), 0);
  EXPECT_EQ(ctx->incumbent_val, 10.0);
  ctx->root.impliedRows = nullptr;
  ctx->root.nImpliedRows = 0;
}

// 3 y1 + 4 y2 + x <= 5 with x at its preferred bound 0: once the GUB y1 + y2 <= 1 lets
// only the larger coefficient count, the row cannot be violated; without the GUB row
// (y1 + y2 <= 2 is no GUB) it can.
TEST(RootDetect, RowsDominatedThroughAGub) {
  for (double gubRhs : {1.0, 2.0}) {
    SCOPED_TRACE(gubRhs);
    MipWork t;
    kxtest::DenseLp lp = rows({{1, 1, 0}, {3, 4, 1}}, "LL", {gubRhs, 5}, {1, 1, -1}, {0, 0, 0},
                              {1, 1, 6});
    lp.sense = KX_MAX;
    t.run_root(lp, "IIC", false);
    BnbContext *ctx = t.ctx;
    ASSERT_EQ(ctx->lpdata.rowClass[1], ROWCLASS_MIXED);
    ctx->lpdata.rowFlags[1] &= ~ROWF_BOUND_REDUNDANT;
    EXPECT_EQ(bnb_mark_gub_dominated_rows(ctx), 0);  // no equality GUB row
    EXPECT_EQ((ctx->lpdata.rowFlags[1] & ROWF_BOUND_REDUNDANT) != 0, gubRhs == 1.0);
  }
}

// Structure codes of set-like models with monotone columns: only cover rows (of three
// binaries: two make a packing row of the complements) give 12,
// only packing rows 5, packing rows and a row of unit binaries 6.
TEST(RootDetect, ModelStructureCode) {
  struct Case {
    const char *name;
    std::vector<std::vector<double>> a;
    std::string types;
    std::vector<double> b;
    int sense, code;
  };
  const Case cases[] = {
      {"cover rows", {{1, 1, 1, 0}, {0, 1, 1, 1}}, "GG", {1, 1}, KX_MIN, 12},
      {"packing rows", {{1, 1, 0, 0}, {0, 1, 1, 1}}, "LL", {1, 1}, KX_MAX, 5},
      {"packing and unit rows", {{1, 1, 0, 0}, {0, 1, 1, 1}, {1, 1, 1, 1}}, "LLL", {1, 1, 2},
       KX_MAX, 6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    kxtest::DenseLp lp = rows(c.a, c.types, c.b, {1, 2, 3, 4}, {0, 0, 0, 0}, {1, 1, 1, 1});
    lp.sense = c.sense;
    MipWork t;
    t.run_root(lp, "IIII", false);
    EXPECT_EQ(t.ctx->root.modelStructure, c.code);
    EXPECT_EQ(bnb_model_structure_code(t.ctx), c.code);
  }
}

// y = x1 + x2 over integers x1, x2 in [0, 4]: the continuous y in [0.5, 6.7] is an implied
// integer with bounds [1, 6] in the node bounds and the working model; y - x1 <= 2 gets
// an integral slack, y - x1 <= 2.5 does not; the cost on y keeps the objective integral.
TEST(RootDetect, ImpliedIntegerColumns) {
  MipWork t;
  kxtest::DenseLp lp = rows({{1, 1, -1}, {-1, 0, 1}, {-1, 0, 1}}, "ELL", {0, 2, 2.5}, {1, 1, 1},
                            {0, 0, 0.5}, {4, 4, 6.7});
  lp.sense = KX_MAX;
  t.run_root(lp, "IIC", false);
  const BnbContext *ctx = t.ctx;
  EXPECT_NE(ctx->lpdata.colFlags[2] & COLF_COMPLEMENT, 0u);
  EXPECT_EQ(ctx->lpdata.colFlags[0] & COLF_COMPLEMENT, 0u);
  EXPECT_EQ(ctx->col_lb[2], 1.0);
  EXPECT_EQ(ctx->col_ub[2], 6.0);
  EXPECT_EQ(ctx->work_model->padL[2], 1.0);
  EXPECT_EQ(ctx->work_model->padU[2], 6.0);
  EXPECT_EQ(ctx->ipdata.colToInt[3 + 1], 1);
  EXPECT_EQ(ctx->ipdata.colToInt[3 + 2], -1);
  EXPECT_EQ(ctx->integral_objective, 1);
  EXPECT_EQ(ctx->root.impliedIntCost, 1);

  // With y free of the integers it stays continuous and keeps its bounds.
  MipWork c;
  kxtest::DenseLp free = rows({{1, 1, -1}}, "L", {0}, {1, 1, 1}, {0, 0, 0.5}, {4, 4, 3.3});
  free.sense = KX_MIN;
  free.c = {-1, -1, 1};
  free.a = {{1, 1, -2}};
  c.run_root(free, "IIC", false);
  EXPECT_EQ(c.ctx->lpdata.colFlags[2] & COLF_COMPLEMENT, 0u);
  EXPECT_EQ(c.ctx->col_ub[2], 3.3);
}

// 3 x0 + 2 x1 + x2 = 3 over free binaries: x0 alone matches the right-hand side, so x0
// conflicts with x1 and with x2; the link detector puts both edges into the conflict
// graph, creating it when the context has none, and a second run adds no duplicates.
TEST(RootDetect, KnapsackEqualityConflictEdges) {
  MipWork t;
  kxtest::DenseLp lp = rows({{3, 2, 1, 0, 0, 0}, {0, 0, 0, 2, 2, 1}}, "EL", {3, 8.5},
                            {0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 5.5});
  lp.sense = KX_MAX;
  t.run_root(lp, "IIIIIC", false);
  BnbContext *ctx = t.ctx;
  EXPECT_EQ(ctx->lpdata.rowClass[0], 2);
  EXPECT_NE(ctx->lpdata.rowFlags[0] & 0x200000u, 0u);
  ASSERT_NE(ctx->conflict_graph, nullptr);
  auto neighbours = [&](int u) {
    int cnt = 0;
    std::vector<int> list(2 * ctx->conflict_graph->n);
    cgraph_neighbours(ctx->conflict_graph, u, &cnt, list.data());
    list.resize(cnt);
    std::sort(list.begin(), list.end());
    return list;
  };
  EXPECT_EQ(neighbours(0), (std::vector<int>{1, 2}));
  EXPECT_EQ(neighbours(1), (std::vector<int>{0}));
  EXPECT_EQ(neighbours(3), std::vector<int>{});
  bnb_find_vub_links(ctx, nullptr);
  EXPECT_EQ(neighbours(0), (std::vector<int>{1, 2}));
}
