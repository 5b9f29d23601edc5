// The cut-round machinery on small branch-and-bound contexts: plant-location cuts,
// propagation over pool cuts, pool maintenance (GUB cuts kept, room, objective-cut
// references), the booking of a round's cuts across two re-solves, the round loop's
// entry cases and the re-activation rules of the tree passes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/workspace.h"
#include "mip/prop/bb_lpdata.h"
#include "mip/sep/planloc.h"
#include "mip/tree/node.h"
#include "model/model.h"
#include "unit_mip_support.h"

namespace {

int pool_size(BnbContext *ctx) { return cut_pool_count(ctx); }

int add_row(BnbContext *ctx, std::vector<int> idx, std::vector<double> val, double rhs, int sense,
            const char *tag) {
  int counter = 0;
  return cut_add_cut(ctx, 1000, sense, 1e-12, rhs, static_cast<int>(idx.size()), idx.data(), val.data(), &counter,
                     0, nullptr, 0, tag);
}

// The stored row of pool cut k.
struct Stored {
  int nnz = 0;
  double rhs = 0.0;
  std::vector<int> idx;
  std::vector<double> val;
  char sense = 0;
};

Stored stored(BnbContext *ctx, int k) {
  Stored s;
  const int *pi = nullptr;
  const double *pv = nullptr;
  pool_peek_cut(ctx->work_model, k, nullptr, &s.sense, nullptr, &s.nnz, &pi, &pv, &s.rhs);
  s.idx.assign(pi, pi + s.nnz);
  s.val.assign(pv, pv + s.nnz);
  return s;
}

void set_int_lower(BnbContext *ctx, int j, int v) {
  BnbChange c = BnbChange();
  c.index = j;
  c.kind = CHG_INT_LB;
  c.old = static_cast<int>(ctx->work_model->padL[j]);
  c.new_ = v;
  int inf = 0;
  ASSERT_EQ(0, node_int_lb_set(&c, ctx, 0, 0, &inf));
}

}  // namespace

// x0 + x1 + x2 - 3y <= b over binaries (y is column 3).
TEST(UnitMipCutRounds, PlantLocationCutsAreValidAndCutOffThePoint) {
  struct Case {
    std::vector<double> coefs;
    double rhs;
    std::vector<double> x;
    int cuts;
  };
  const Case cases[] = {
      {{1, 1, 1, -3}, 0, {0.6, 0, 0, 0.5}, 1},        // x0 - y <= 0 cuts off 0.1
      {{1, 1, 1, -3}, 0, {0.6, 0.7, 0.8, 0.5}, 3},    // one cut per violated assignment
      {{1, 1, 1, -3}, 0, {0.6, 0.7, 0.8, 1.0}, 0},    // an open plant allows everything
      {{1, 2, 1, -3}, 0, {0.6, 0.7, 0.8, 0.5}, 0},    // two plant-like entries: no such row
      {{1, 1, 1, -3}, 1, {0.6, 0.7, 0.8, 0.0}, 0},    // b = 1 admits x0 = 1 with y = 0
  };
  for (const Case &c : cases) {
    miptest::MipWork t;
    ASSERT_EQ(0, t.load(miptest::rows({c.coefs}, "L", {c.rhs}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}), "BBBB"));
    ASSERT_EQ(0, t.setup());
    const int cols[4] = {0, 1, 2, 3};
    int count = 0;
    const int r = sep_planloc_cuts(t.ctx, 100, 4, cols, c.coefs.data(), c.x.data(), &count, 1e-3, 1, c.rhs);
    EXPECT_EQ(c.cuts > 0 ? 1 : 0, r);
    ASSERT_EQ(c.cuts, count);
    ASSERT_EQ(c.cuts, pool_size(t.ctx));
    for (int k = 0; k < count; ++k) {
      const Stored s = stored(t.ctx, k);
      ASSERT_EQ(2, s.nnz);
      double act = 0.0;
      for (int q = 0; q < 2; ++q) act += s.val[q] * c.x[s.idx[q]];
      EXPECT_GT(act, s.rhs + 1e-3) << "the cut is violated at the point";
      // Valid for every 0-1 point of the row.
      for (int p = 0; p < 16; ++p) {
        double row = 0.0, cut = 0.0;
        for (int j = 0; j < 4; ++j) row += c.coefs[j] * ((p >> j) & 1);
        for (int q = 0; q < 2; ++q) cut += s.val[q] * ((p >> s.idx[q]) & 1);
        if (row <= c.rhs + 1e-9) {
          EXPECT_LE(cut, s.rhs + 1e-9) << "point " << p;
        }
      }
    }
  }
}

TEST(UnitMipCutRounds, PoolPropagationTightensBoundsAndLeavesSpecialCutsAlone) {
  // x0, x1 binary, x2 integer in [0, 5], x3 continuous.
  auto model = [] {
    return miptest::rows({{1, 1, 1, 1}}, "L", {100}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 5, 10});
  };
  {
    miptest::MipWork t;
    ASSERT_EQ(0, t.load(model(), "BBIC"));
    ASSERT_EQ(0, t.setup());
    ASSERT_EQ(CUT_ADD_ADDED, add_row(t.ctx, {0, 1}, {1, 1}, 1, 1, "COV"));
    ASSERT_EQ(CUT_ADD_ADDED, add_row(t.ctx, {2, 3}, {2, 0}, 3, 1, "COV"));
    set_int_lower(t.ctx, 0, 1);
    int out = -1, limit = 0;
    EXPECT_EQ(1, cut_pool_propagate(t.ctx, 1, 1, &out, &limit));
    EXPECT_EQ(0.0, t.ctx->work_model->padU[1]) << "x0 = 1 fixes x1 at 0";
    EXPECT_EQ(1.0, t.ctx->work_model->padU[2]) << "2 x2 <= 3 gives ub 1";
  }
  // Equality, clique, objective and marked cuts are never propagated.
  const struct {
    int sense;
    const char *tag;
    bool mark;
  } special[] = {{0, "COV", false}, {1, "CLIQUE", false}, {1, "OBJ", false}, {1, "COV", true}};
  for (const auto &sp : special) {
    miptest::MipWork t;
    ASSERT_EQ(0, t.load(model(), "BBIC"));
    ASSERT_EQ(0, t.setup());
    ASSERT_EQ(CUT_ADD_ADDED, add_row(t.ctx, {0, 1}, {1, 1}, 1, sp.sense, sp.tag));
    if (sp.mark) pool_mark_cut(t.ctx->work_model, 0);
    set_int_lower(t.ctx, 0, 1);
    int out = -1, limit = 0;
    EXPECT_EQ(0, cut_pool_propagate(t.ctx, 1, 1, &out, &limit)) << sp.tag;
    EXPECT_EQ(1.0, t.ctx->work_model->padU[1]) << sp.tag;
    EXPECT_EQ(1, pool_size(t.ctx));
  }
  {
    // A pool with many more cuts than columns: one work list per cut.
    miptest::MipWork t;
    ASSERT_EQ(0, t.load(model(), "BBIC"));
    ASSERT_EQ(0, t.setup());
    for (int k = 0; k < 60; ++k) ASSERT_EQ(CUT_ADD_ADDED, add_row(t.ctx, {0, 1, 2}, {1, 1, 1}, 8 + k, 1, "COV"));
    int out = -1, limit = 0;
    EXPECT_EQ(0, cut_pool_propagate(t.ctx, 0, 1, &out, &limit));
    EXPECT_EQ(60, pool_size(t.ctx)) << "redundant cuts stay without the deletion flag";
  }
}

TEST(UnitMipCutRounds, PoolMaintenanceKeepsGubCutsRoomAndReferences) {
  miptest::MipWork t;
  ASSERT_EQ(0, t.load(miptest::rows({{1, 1, 1, 1, 1, 1}}, "L", {100}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0},
                                    {1, 1, 1, 1, 1, 1}),
                      "BBBBBB"));
  ASSERT_EQ(0, t.setup());
  BnbContext *ctx = t.ctx;
  // Five slack cuts of length 5 at x = 0: GUB, cover, GUB, cover, cover.
  const char *tags[] = {"CLIQUE", "COV", "CLIQUE", "COV", "COV"};
  for (const char *tag : tags) ASSERT_EQ(CUT_ADD_ADDED, add_row(ctx, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, 4, 1, tag));
  std::vector<int> all = {0, 1, 2, 3, 4};
  ASSERT_EQ(0, pool_deactivate_cuts(ctx->work_model, 5, all.data()));
  for (int j = 0; j < 6; ++j) ctx->node_lp.x[j] = 0.0;
  ctx->obj_cut_ref = 2;          // cut 1 (deleted)
  ctx->obj_cut2_refs[0] = -3;    // cut 2 (kept, moves to position 0)
  ctx->obj_cut2_refs[1] = 5;     // cut 4 (deleted)
  int deletedNew = 0;
  EXPECT_EQ(3, cut_delete_slack_new_cuts(ctx, nullptr, 5, nullptr, nullptr, &deletedNew));
  EXPECT_EQ(3, deletedNew);
  ASSERT_EQ(2, pool_size(ctx));
  int cls = 0;
  for (int k = 0; k < 2; ++k) {
    pool_peek_cut(ctx->work_model, k, nullptr, nullptr, &cls, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CUT_CLASS_GUB, cls);
  }
  EXPECT_EQ(0, ctx->obj_cut_ref) << "a reference to a deleted cut is cleared";
  EXPECT_EQ(-2, ctx->obj_cut2_refs[0]);
  EXPECT_EQ(0, ctx->obj_cut2_refs[1]);
  // The room is raised to the limit less the active cuts of the phase, never lowered.
  int room = 50;
  cut_raise_room(ctx, &room, 10, 0);
  EXPECT_EQ(50, room);
  room = 0;
  cut_raise_room(ctx, &room, 10, 0);
  EXPECT_EQ(10, room) << "both cuts are inactive";
  ASSERT_EQ(0, pool_activate_cuts(ctx->work_model, 1, all.data()));
  room = 0;
  cut_raise_room(ctx, &room, 10, 0);
  EXPECT_EQ(9, room);
}

TEST(UnitMipCutRounds, TwoResolvesOfOneRoundBookItsCutsOnce) {
  miptest::MipWork t;
  // max x0 + x1 + x2, x0 + x1 + x2 <= 2.5 over binaries: the root is fractional.
  t.run_root(miptest::rows({{1, 1, 1}}, "L", {2.5}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}), "BBB");
  BnbContext *ctx = t.ctx;
  ASSERT_EQ(CUT_ADD_ADDED, add_row(ctx, {0, 1}, {1, 1}, 1.5, 1, "COV"));
  ASSERT_EQ(CUT_ADD_ADDED, add_row(ctx, {1, 2}, {1, 1}, 1.5, 1, "COV"));
  int active = 0, reserveUsed = 0, room = 10, reserved = 0, lpStatus = 0, result = 0;
  CutRoundBook book{&active, nullptr, &reserveUsed, &room, &reserved, &lpStatus, &result, 0, 0};
  int newCuts = 2, cutoff = 0, frac = 0, basic = 0;
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(0, cut_round_resolve(ctx, &book, &newCuts, 0, 0, &cutoff, &frac, 0, nullptr, nullptr, 0, &basic));
    EXPECT_EQ(2, active) << "pass " << pass;
    EXPECT_EQ(8, room) << "pass " << pass;
    EXPECT_EQ(4, book.poolNnz) << "pass " << pass;
  }
}

TEST(UnitMipCutRounds, RoundLoopEntryCases) {
  struct Case {
    const char *types;
    int mask;
    double x0;
  };
  // No integer columns; an empty mask; an integral point.
  const Case cases[] = {{"CC", 0x10, 0.5}, {"BB", 0, 0.5}, {"BB", 0x10, 1.0}};
  for (const Case &c : cases) {
    miptest::MipWork t;
    ASSERT_EQ(0, t.load(miptest::rows({{1, 1}}, "L", {1.5}, {1, 1}, {0, 0}, {1, 1}), c.types));
    ASSERT_EQ(0, t.setup());
    t.ctx->node_lp.x[0] = c.x0;
    t.ctx->node_lp.x[1] = 0.0;
    int room = 10, reserved = 0;
    CutRoundState st{};
    st.room = &room;
    st.reserved = &reserved;
    st.round = 7;
    st.result = -5;
    CutRoundArgs a{};
    a.maxRounds = 20;
    a.cutMask = c.mask;
    a.minTol = CUT_MIN_VIOL;
    a.startTime = tim_now();
    EXPECT_EQ(0, cut_round_loop(t.ctx, nullptr, nullptr, nullptr, nullptr, &st, a)) << c.types;
    EXPECT_EQ(7, st.round);
    EXPECT_EQ(-5, st.result);
    EXPECT_EQ(1, st.lpStatus);
  }
}

TEST(UnitMipCutRounds, QuickPassReactivatesLongCutsOnlyWhenClearlyViolated) {
  const int n = 120;
  miptest::MipWork t;
  t.run_root(miptest::rows({std::vector<double>(n, 1.0)}, "L", {200}, std::vector<double>(n, -1.0),
                           std::vector<double>(n, 0.0), std::vector<double>(n, 1.0)),
             std::string(n, 'B'));
  BnbContext *ctx = t.ctx;
  std::vector<int> longIdx(100);
  for (int j = 0; j < 100; ++j) longIdx[j] = j;
  // At x = 0.5 (first 100 columns) the long cut is violated by `excess`.
  auto run = [&](double excess) {
    miptest::MipWork u;
    u.run_root(miptest::rows({std::vector<double>(n, 1.0)}, "L", {200}, std::vector<double>(n, -1.0),
                             std::vector<double>(n, 0.0), std::vector<double>(n, 1.0)),
               std::string(n, 'B'));
    EXPECT_EQ(CUT_ADD_ADDED, add_row(u.ctx, longIdx, std::vector<double>(100, 1.0), 50.0 - excess, 1, "COV"));
    int k = 0;
    EXPECT_EQ(0, pool_deactivate_cuts(u.ctx->work_model, 1, &k));
    for (int j = 0; j < n; ++j) u.ctx->node_lp.x[j] = j < 100 ? 0.5 : 0.0;
    int nCuts = 0, nSec = 0, err = -1, status = 1;
    const int r = cut_node_quick_pass(u.ctx, &nCuts, &nSec, 1000, 1000, 1, 0, &err, &status, 0);
    signed char state = -1;
    std::vector<signed char> states(2);
    pool_get_count(u.ctx->work_model, nullptr, states.data());
    state = states[0];
    return std::make_pair(r, static_cast<int>(state));
  };
  EXPECT_EQ(std::make_pair(0, 0), run(0.003)) << "below max(t, 0.0055625): stays inactive";
  EXPECT_EQ(std::make_pair(1, 1), run(0.01)) << "above it: re-activated";
  (void)ctx;
}

TEST(UnitMipCutRounds, NodeBoundsNeverFoldIntoStoredCuts) {
  miptest::MipWork t;
  t.run_root(miptest::rows({{1, 1, 1}}, "L", {2.5}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}), "BBB");
  BnbContext *ctx = t.ctx;
  ASSERT_EQ(CUT_ADD_ADDED, add_row(ctx, {0, 1, 2}, {1, 1, 1}, 2, 1, "COV"));
  int k = 0;
  ASSERT_EQ(0, pool_deactivate_cuts(ctx->work_model, 1, &k));
  // Column 0 fixed at 1 at a node only.
  ctx->cut_node_depth = 4;
  set_int_lower(ctx, 0, 1);
  ctx->node_lp.x[0] = 1.0, ctx->node_lp.x[1] = 1.0, ctx->node_lp.x[2] = 0.5;
  int code = -1;
  std::vector<double> buffer(16);
  EXPECT_EQ(1, cut_activate_violated(ctx, ctx->node_lp.x, &code, buffer.data(), 8, CUT_MIN_VIOL));
  EXPECT_EQ(0, code);
  const Stored s = stored(ctx, 0);
  EXPECT_EQ(3, s.nnz) << "the fixed column stays in the stored row";
  EXPECT_EQ(2.0, s.rhs);
}

// x0 + x1 - 10 y <= b with x in [0, 4] continuous and y binary (column 2).
TEST(UnitMipCutRounds, VariableBoundDisaggregationOnlyWhenTheRowForcesZero) {
  for (double b : {0.0, 1.0}) {
    miptest::MipWork t;
    t.run_root(miptest::rows({{1, 1, -10}}, "L", {b}, {-1, -1, 1}, {0, 0, 0}, {4, 4, 1}), "CCB");
    int count = 0;
    (void)cut_vb_disagg_row(t.ctx, 0, 100, &count);
    if (b == 0.0) {
      ASSERT_EQ(2, count);
      for (int k = 0; k < 2; ++k) {
        const Stored s = stored(t.ctx, k);
        ASSERT_EQ(2, s.nnz);
        EXPECT_EQ(2, s.idx[1]);
        EXPECT_EQ(1.0, s.val[0]);
        EXPECT_EQ(-4.0, s.val[1]) << "x_j <= 4 y";
        EXPECT_EQ(0.0, s.rhs);
      }
    } else {
      EXPECT_EQ(0, count) << "with b = 1 the row allows x_j = 1 while y = 0";
    }
  }
}

// The warm start of the variable-bound step: a switch at its lower bound whose cut pulls
// it up is moved to its upper bound, and the pair counters count the cuts on the
// continuous columns (basic or at lower: +1).
TEST(UnitMipCutRounds, VariableBoundDisaggregationAdjustsTheSavedSwitchStatus) {
  miptest::MipWork t;
  t.run_root(miptest::rows({{1, 1, -10}}, "L", {0.0}, {-1, -1, 1}, {0, 0, 0}, {4, 4, 1}), "CCB");
  std::vector<int> cols = {KX_BASTYPE_BAS, KX_BASTYPE_ATLO, KX_BASTYPE_ATLO};
  std::vector<int> rowsSaved = {KX_BASTYPE_BAS, KX_BASTYPE_BAS};
  std::vector<int> pairs(8, 0);
  CutVbWarmStart ws{cols.data(), rowsSaved.data(), pairs.data(), 0};
  int count = 0;
  (void)cut_vb_disagg_row(t.ctx, 0, 100, &count, &ws);
  ASSERT_EQ(2, count);
  EXPECT_EQ(KX_BASTYPE_ATUP, cols[2]) << "the switch's term is negative: the cuts pull it up";
  EXPECT_EQ(KX_BASTYPE_BAS, cols[0]);
  EXPECT_EQ(1, pairs[0]);
  EXPECT_EQ(1, pairs[1]);
  EXPECT_EQ(1, pairs[2]);
  EXPECT_EQ(1, pairs[3]);
  EXPECT_EQ(0, pairs[5]) << "no pair entry for the binary switch";
}

// The quick pass's variable-upper-bound and implication steps read the root set-up's
// products: x0 <= 4 y (y column 2) from the partner array, 0.5 x1 <= x0 from the
// implication list.  A partner entry 0 or of 2n and more gives no cut.
TEST(UnitMipCutRounds, QuickPassVariableUpperBoundAndImplicationCuts) {
  struct Case {
    std::vector<int> partner;
    int vubCuts;
  };
  const Case cases[] = {{{3, 0, 0}, 1}, {{0, 0, 0}, 0}, {{6, 0, 0}, 0}, {{-3, 0, 0}, 1}};
  for (const Case &c : cases) {
    miptest::MipWork t;
    t.run_root(miptest::rows({{1, 1, -10}}, "L", {8.0}, {-1, -1, 1}, {0, 0, 0}, {4, 4, 1}), "CCB");
    BnbContext *ctx = t.ctx;
    ctx->cut_global_lb.assign({0, 0, 0});
    ctx->cut_global_ub.assign({4, 4, 1});
    std::vector<int> partner = c.partner;
    ctx->cut_vub_partner = partner.data();
    ctx->cut_node_depth = 3;
    ctx->node_lp.x[0] = 2.0, ctx->node_lp.x[1] = 0.0, ctx->node_lp.x[2] = 0.25;
    int nCuts = 0, nSec = 0, err = -1, status = 1;
    (void)cut_node_quick_pass(ctx, &nCuts, &nSec, 1000, 1000, 1, CUT_MASK_IBOU, &err, &status, 0);
    ctx->cut_vub_partner = nullptr;
    EXPECT_EQ(c.vubCuts, pool_size(ctx)) << "partner " << c.partner[0];
    if (c.vubCuts == 1) {
      const Stored s = stored(ctx, 0);
      ASSERT_EQ(2, s.nnz);
      EXPECT_EQ(0, s.idx[0]);
      EXPECT_EQ(2, s.idx[1]);
      EXPECT_EQ(-4.0, s.val[1]) << "the tree-wide bound 4, whatever the node's bound";
      EXPECT_EQ(0.0, s.rhs);
    }
  }
  // Implication x0 >= 0.5 x1 violated at x0 = 0.1, x1 = 1; nothing else finds a cut.
  miptest::MipWork t;
  t.run_root(miptest::rows({{1, 1, -10}}, "L", {8.0}, {-1, -1, 1}, {0, 0, 0}, {4, 4, 1}), "CCB");
  BnbContext *ctx = t.ctx;
  BnbContext::CutImplication im{1, 0, 0, 0.5};
  ctx->cut_impl_list = &im;
  ctx->cut_n_impl = 1;
  ctx->node_lp.x[0] = 0.1, ctx->node_lp.x[1] = 1.0, ctx->node_lp.x[2] = 0.5;
  int nCuts = 0, nSec = 0, err = -1, status = 1;
  EXPECT_EQ(1, cut_node_quick_pass(ctx, &nCuts, &nSec, 1000, 1000, 1, 0, &err, &status, 0));
  ctx->cut_impl_list = nullptr;
  ctx->cut_n_impl = 0;
  ASSERT_EQ(1, pool_size(ctx));
  const Stored s = stored(ctx, 0);
  ASSERT_EQ(2, s.nnz);
  EXPECT_EQ(0, s.idx[0]);
  EXPECT_EQ(-1.0, s.val[0]);
  EXPECT_EQ(0.5, s.val[1]);
  EXPECT_EQ(1, nCuts);
}

// In a decomposed search the violated cuts of another tree stay inactive.
TEST(UnitMipCutRounds, ActivationKeepsOnlyTheCurrentTreesCuts) {
  miptest::MipWork t;
  t.run_root(miptest::rows({{1, 1, 1, 1}}, "L", {3.5}, {-1, -1, -1, -1}, {0, 0, 0, 0}, {1, 1, 1, 1}), "BBBB");
  BnbContext *ctx = t.ctx;
  ASSERT_EQ(CUT_ADD_ADDED, add_row(ctx, {0, 1}, {1, 1}, 1, 1, "COV"));
  ASSERT_EQ(CUT_ADD_ADDED, add_row(ctx, {2, 3}, {1, 1}, 1, 1, "COV"));
  int list[2] = {0, 1};
  ASSERT_EQ(0, pool_deactivate_cuts(ctx->work_model, 2, list));
  std::vector<int> colTree = {1, 1, 2, 2};
  int *keptTree = ctx->col_tree;
  const int keptCount = ctx->tree_count, keptCur = ctx->cur_tree, keptRoot = ctx->root_cut_count;
  ctx->col_tree = colTree.data();
  ctx->tree_count = 2;
  ctx->cur_tree = 1;
  ctx->root_cut_count = 0;
  for (int j = 0; j < 4; ++j) ctx->node_lp.x[j] = j < 2 ? 0.9 : 0.0;
  int code = -1;
  std::vector<double> buffer(16);
  EXPECT_EQ(0, cut_activate_violated(ctx, ctx->node_lp.x, &code, buffer.data(), 8, CUT_MIN_VIOL))
      << "the violated cut's columns lie in tree 1, the search is in tree 2";
  ctx->cur_tree = 0;
  EXPECT_EQ(1, cut_activate_violated(ctx, ctx->node_lp.x, &code, buffer.data(), 8, CUT_MIN_VIOL));
  ctx->col_tree = keptTree;
  ctx->tree_count = keptCount;
  ctx->cur_tree = keptCur;
  ctx->root_cut_count = keptRoot;
}

// The node loop's deactivation of slack cuts: only active cuts of at least the length
// floor leave the relaxation, every one of them when no limit is given, and no counter
// moves without one.
TEST(UnitMipCutRounds, SlackDeactivationKeepsShortCutsAndCounters) {
  const int n = 40;
  miptest::MipWork t;
  t.run_root(miptest::rows({std::vector<double>(n, 1.0)}, "L", {60}, std::vector<double>(n, -1.0),
                           std::vector<double>(n, 0.0), std::vector<double>(n, 1.0)),
             std::string(n, 'B'));
  BnbContext *ctx = t.ctx;
  std::vector<int> all(n), few = {0, 1, 2};
  for (int j = 0; j < n; ++j) all[j] = j;
  ASSERT_EQ(CUT_ADD_ADDED, add_row(ctx, all, std::vector<double>(n, 1.0), 35.0, 1, "COV"));
  ASSERT_EQ(CUT_ADD_ADDED, add_row(ctx, few, {1, 1, 1}, 2.0, 1, "COV"));
  ASSERT_EQ(CUT_ADD_ADDED, add_row(ctx, all, std::vector<double>(n, 1.0), 36.0, 1, "COV"));
  for (int j = 0; j < n; ++j) ctx->node_lp.x[j] = 0.0;
  std::vector<int> list(n + 16);
  std::vector<CutSlackPair> pairs(n + 16);
  int down = 7;
  EXPECT_EQ(2, cut_deactivate_slack_cuts(ctx, list.data(), pairs.data(), &down, ctx->node_lp.x, 0.1, -1, nullptr,
                                         30));
  EXPECT_EQ(7, down) << "no counter without the second one";
  std::vector<signed char> states(4);
  pool_get_count(ctx->work_model, nullptr, states.data());
  EXPECT_EQ(0, states[0]);
  EXPECT_NE(0, states[1]) << "three entries: below the length floor";
  EXPECT_EQ(0, states[2]);
}

// The root cut phase keeps what the node passes read: y0 <= 50 z becomes y0's partner
// z + 1 in the variable-upper-bound store, and 2 z <= y1 the implication record
// (z, y1, 2).  The release frees both and clears the partner view.
TEST(UnitMipCutRounds, RootPhaseKeepsPartnersAndImplicationsForTheNodes) {
  miptest::MipWork t;
  t.run_root(miptest::rows({{1, 0, -50}, {0, -1, 2}}, "LL", {0.0, 0.0}, {-1, 1, 10}, {0, 0, 0}, {50, 10, 1}),
             "CCB");
  BnbContext *ctx = t.ctx;
  int added = 0, secondary = 0, status = -1, result = -1;
  ASSERT_EQ(1, cut_root_cut_driver(ctx, &added, &secondary, 100, 100, 5, 0, 0, &status, 1, 1, &result));
  EXPECT_EQ(0, status);
  ASSERT_NE(nullptr, ctx->cut_vub_partner);
  EXPECT_EQ(ctx->vub_store_literal, ctx->cut_vub_partner);
  EXPECT_EQ(3, ctx->cut_vub_partner[0]) << "y0 <= 50 x_2";
  EXPECT_EQ(0, ctx->cut_vub_partner[2]) << "a binary keeps no bound";
  ASSERT_EQ(1, ctx->cut_n_impl);
  ASSERT_NE(nullptr, ctx->cut_impl_list);
  EXPECT_EQ(2, ctx->cut_impl_list[0].colA);
  EXPECT_EQ(1, ctx->cut_impl_list[0].colB);
  EXPECT_DOUBLE_EQ(2.0, ctx->cut_impl_list[0].coef);
  bnb_context_free(ctx);
  EXPECT_EQ(nullptr, ctx->cut_vub_partner);
  EXPECT_EQ(nullptr, ctx->cut_impl_list);
  EXPECT_EQ(0, ctx->cut_n_impl);
}

// The dispatcher's row pass in a decomposed search cuts only rows that lie wholly in
// the current tree: the knapsack row 5 x0 + 3 x1 + 3 x2 <= 5 gives the clique
// x0 + x1 <= 1 at x = (0.6, 0.6, 0) unless x1 belongs to another tree.
TEST(UnitMipCutRounds, DispatcherCutsOnlyRowsOfTheCurrentTree) {
  for (bool otherTree : {false, true}) {
    miptest::MipWork t;
    t.run_root(miptest::rows({{5, 3, 3}}, "L", {5.0}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}), "BBB");
    BnbContext *ctx = t.ctx;
    std::vector<int> trees = {1, otherTree ? 2 : 1, 1};
    if (otherTree) {
      ctx->tree_count = 2;
      ctx->cur_tree = 0;
      ctx->col_tree = trees.data();
    }
    CutWorkspace work{};
    CutScratch scratch{};
    ASSERT_EQ(1, cut_workspace_alloc(&work, ctx, 100));
    ASSERT_EQ(1, cut_rhs_minus_fixed(ctx, work.rhs, ctx->work_model->padL, ctx->work_model->padU));
    ASSERT_EQ(1, cut_scratch_reserve(ctx, &scratch, 100, 100, 3, 1));
    const double x[3] = {0.6, 0.6, 0.0};
    CutStats stats{};
    CutCandidate cand{};
    std::vector<int> ci(16);
    std::vector<double> cv(16);
    cand.indices = ci.data();
    cand.values = cv.data();
    int R = 0, E = 0, K = 100, B = 0, gub = 0, err = -1;
    (void)cut_family_dispatcher(ctx, &scratch, &R, &E, &K, &B, 0, CUT_MASK_PLANLOC, 0, CUT_MIN_VIOL, 0.0, &stats, x,
                                &work, &gub, 0, &cand, &err, 0.0, 0, 0, 0, 0);
    EXPECT_EQ(0, err);
    EXPECT_EQ(otherTree ? 0 : 1, pool_size(ctx)) << (otherTree ? "split row" : "one tree");
    cut_scratch_free(&scratch);
    cut_workspace_free(&work);
    ctx->col_tree = nullptr;
    ctx->tree_count = 0;
  }
}

// A continuous column whose context bound is tighter than the working model's: a pool
// cut that pins it at its lower bound moves the row activities from the context's bound,
// so they stay equal to a fresh recomputation (a stale figure later proves the root
// infeasible).
TEST(UnitMipCutRounds, PoolPropagationKeepsRowActivitiesOfContinuousColumns) {
  for (const bool upper : {true, false}) {
    miptest::MipWork t;
    // x0 binary, x1 continuous in [0, 10] (upper case) or [-10, 0] (lower case).
    ASSERT_EQ(0, t.load(miptest::rows({{1, 2}, {1, 3}}, "LG", {100, -100}, {1, 1}, {0, upper ? 0.0 : -10.0},
                                      {1, upper ? 10.0 : 0.0}),
                        "BC"));
    ASSERT_EQ(0, t.setup());
    BnbContext *ctx = t.ctx;
    BbLpData &lp = ctx->lpdata;
    ASSERT_FALSE(lp.maxResidual.empty());
    std::vector<double> rowWork(3);
    ASSERT_EQ(1, prop_activity_recompute(&lp, ctx->work_model, rowWork.data(), 0, ctx->col_lb, ctx->col_ub,
                                         ctx->ipdata.colToInt, ctx->ipdata.intLower, ctx->ipdata.intUpper));
    // Propagation has tightened the context's bound to 4 (-4) only.
    if (upper) {
      prop_ub_changed(&lp, 1, 10.0, 4.0);
      ctx->col_ub[1] = 4.0;
    } else {
      prop_lb_changed(&lp, 1, -10.0, -4.0);
      ctx->col_lb[1] = -4.0;
    }
    // x0 = 1 and the cut x0 + x1 <= 1 (x0 - x1 <= 1) leave x1 only its bound 0.
    ASSERT_EQ(CUT_ADD_ADDED, add_row(ctx, {0, 1}, {1, upper ? 1.0 : -1.0}, 1, 1, "COV"));
    set_int_lower(ctx, 0, 1);
    int out = -1, limit = 0;
    EXPECT_EQ(1, cut_pool_propagate(ctx, 0, 1, &out, &limit));
    EXPECT_EQ(0.0, upper ? ctx->work_model->padU[1] : ctx->work_model->padL[1]);
    EXPECT_EQ(0.0, upper ? ctx->col_ub[1] : ctx->col_lb[1]) << "the context takes the bound too";
    for (int i = 0; i < 2; ++i) {
      const int T = lp.termCount[i], cmin = lp.minCount[i], cmax = lp.maxCount[i];
      const double rmin = lp.minResidual[i], rmax = lp.maxResidual[i];
      prop_activity_row_recompute(ctx->work_model, &lp, ctx->col_lb, ctx->col_ub, ctx->row_rhs, ctx->ipdata.colToInt,
                                  ctx->ipdata.intLower, ctx->ipdata.intUpper, i);
      EXPECT_EQ(T, lp.termCount[i]) << "row " << i;
      EXPECT_EQ(cmin, lp.minCount[i]) << "row " << i;
      EXPECT_EQ(cmax, lp.maxCount[i]) << "row " << i;
      EXPECT_NEAR(rmin, lp.minResidual[i], 1e-12) << "row " << i << (upper ? " upper" : " lower");
      EXPECT_NEAR(rmax, lp.maxResidual[i], 1e-12) << "row " << i << (upper ? " upper" : " lower");
    }
  }
}
