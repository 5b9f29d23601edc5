// The stochastic element index of an LP core: each changed element listed once by
// stage and kind with its core value, the registry, the stage checks and the elements
// by row.
#include <gtest/gtest.h>

#include "api_support.h"
#include "model/model.h"
#include "stoc_bug_support.h"
#include "stoch/element_index.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"

namespace {

constexpr int C0 = 0, C1 = 1, C2 = 2, X01 = 0;

struct StagedBug {
  EnvModel em;
  StocData *s = nullptr;
  StocStruct *st = nullptr;
  StagedBug() {
    EXPECT_EQ(stocbug::load_core(em.model), 0);
    EXPECT_EQ(stocbug::load_stages(em.model), 0);
    EXPECT_EQ(KXloadStocParData(em.model, nullptr, nullptr), 0);
    s = em.model->pStocData;
    st = &s->stoc;
  }
  int index() {
    const int rc = spc_index_stoc_elements_lp(st, &s->tree, s);
    return rc ? rc : spc_check_stage_contents(st, &s->tree, s);
  }
};

TEST(StocIndex, OneRightHandSideEventOfStageOne) {
  StagedBug b;
  const double probs[] = {0.5, 0.5}, vals[] = {2.0, 3.0};
  ASSERT_EQ(KXaddDiscreteIndep(b.em.model, C1, KX_COL_RHS, -1, 2, probs, vals, KX_REPLACE), 0);
  ASSERT_EQ(b.index(), 0);
  const StocStruct &st = *b.st;
  ASSERT_EQ(st.stage_stoc[3][1].count, 1);
  EXPECT_EQ(st.stage_stoc[3][0].count, 0);
  const int local = st.row_pos[C1] - st.stage_row_beg[1];
  EXPECT_EQ(st.stage_stoc[3][1].lead[0], sp_block_index(1, 1));
  EXPECT_EQ(st.stage_stoc[3][1].idx[0], local);
  EXPECT_DOUBLE_EQ(st.stage_stoc[3][1].val[0], 1.0);  // the core right-hand side of C1
  ASSERT_EQ(st.stage_stoc2[3][1].count, 1);
  EXPECT_EQ(st.stage_stoc2[3][1].idx[0], st.row_pos[C1]);
  const StocParList &pl = *b.s->spars;
  ASSERT_EQ(pl.count, 1);
  EXPECT_EQ(pl.kind[0], -5);
  EXPECT_EQ(pl.stage[0], 1);
  EXPECT_EQ(pl.pos[0], local);
  // Totals L, U, R, O, A, P5, P4.
  EXPECT_EQ(b.s->results.stoc_totals[2], 1);
  EXPECT_EQ(b.s->results.nspars_loaded, 1);
  ASSERT_NE(b.s->tree_lists[1], nullptr);
  EXPECT_EQ(b.s->tree_lists[1]->cap, 1);
  EXPECT_EQ(b.s->tree_lists[0], nullptr);
  ASSERT_NE(st.cur_nodes, nullptr);
  EXPECT_EQ(st.cur_nodes[1], -1);
  EXPECT_EQ(b.s->node_work[0], -1);
  // By row: the element sits in the slot of C1's stage-ordered row.
  ASSERT_EQ(spc_map_stoc_rows(b.st, b.s->spars, b.s->spar_slots), 0);
  EXPECT_EQ(b.s->spar_slots->nslots, 1);
  const IdxValList *slot = b.s->spar_slots->slots[st.row_pos[C1]];
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->count, 1);
  EXPECT_EQ(slot->idx[0], 0);
  EXPECT_EQ(spc_map_stoc_rows(b.st, b.s->spars, b.s->spar_slots), KXERR_INTERNAL_ERROR);
}

TEST(StocIndex, AnElementOfTwoEventsIsListedOnce) {
  StagedBug b;
  const double one[] = {1.0}, v1[] = {4.0}, v2[] = {5.0};
  ASSERT_EQ(KXaddDiscreteIndep(b.em.model, C1, X01, -1, 1, one, v1, KX_REPLACE), 0);
  ASSERT_EQ(KXaddDiscreteIndep(b.em.model, C1, X01, -1, 1, one, v2, KX_ADD), 0);
  ASSERT_EQ(b.index(), 0);
  const StocStruct &st = *b.st;
  const int blk = sp_block_index(1, 0);
  ASSERT_EQ(st.pair_stoc[blk].count, 1);
  EXPECT_DOUBLE_EQ(st.pair_stoc[blk].val[0], 1.0);
  EXPECT_EQ(b.s->spars->count, 1);
  EXPECT_EQ(b.s->spars->kind[0], 0);
  EXPECT_EQ(b.s->results.stoc_totals[4], 1);
  // The (block, column) list of x01 in block (1, 0) holds the entry's stage-ordered row.
  const int slot = spc_block_column_offset(b.st, 1, 0) + st.col_pos[X01] - st.stage_col_beg[0];
  ASSERT_LT(slot, st.nmisc_stoc);
  ASSERT_EQ(st.misc_stoc[slot].count, 1);
  EXPECT_EQ(st.misc_stoc[slot].idx[0], st.row_pos[C1]);
  // Registering an element again is refused; an instruction operand stays once.
  EXPECT_EQ(spc_register_stoc_element(b.st, b.s->spars->pos[0], 1.0, 0, blk, 1), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(spc_register_stoc_element(b.st, 3, 1.0, -8, -99, 1), 0);
  EXPECT_EQ(spc_register_stoc_element(b.st, 3, 1.0, -8, -99, 1), 0);
  EXPECT_EQ(b.s->spars->count, 2);
  EXPECT_EQ(spc_register_stoc_element(nullptr, 3, 1.0, -8, -99, 1), 0);
}

TEST(StocIndex, StageChecks) {
  // Random data in stage 0 only: stage 1 has none.
  {
    StagedBug b;
    const double one[] = {1.0}, v[] = {4.0};
    ASSERT_EQ(KXaddDiscreteIndep(b.em.model, C0, KX_COL_RHS, -1, 1, one, v, KX_REPLACE), 0);
    EXPECT_EQ(b.index(), KXERR_NO_STOCHASTIC_PARAMETERS_ASSIGNED_TO_STAGE);
  }
  // Explicit scenarios: C1 to C3 changed by both scenarios, each listed once.
  {
    EnvModel em;
    stocbug::load_program(em.model);
    StocData *s = em.model->pStocData;
    ASSERT_EQ(spc_index_stoc_elements_lp(&s->stoc, &s->tree, s), 0);
    ASSERT_EQ(spc_check_stage_contents(&s->stoc, &s->tree, s), 0);
    EXPECT_EQ(s->stoc.stage_stoc[3][1].count, 3);
    EXPECT_EQ(s->results.nspars_loaded, 3);
    // The index is built once.
    EXPECT_EQ(spc_index_stoc_elements_lp(&s->stoc, &s->tree, s), KXERR_INTERNAL_ERROR);
  }
  // Bounds and costs of a parametric event, both bounds of a fixed-value event.
  {
    StagedBug b;
    const double normal[] = {1.0, 0.5}, one[] = {1.0}, v[] = {2.0};
    ASSERT_EQ(KXaddParamDistIndep(b.em.model, KX_ROW_OBJECTIVE, 4, -1, KX_DIST_NORMAL, 2, normal, KX_REPLACE), 0);
    ASSERT_EQ(KXaddDiscreteIndep(b.em.model, KX_ROW_FIXED_BOUND, 5, -1, 1, one, v, KX_REPLACE), 0);
    ASSERT_EQ(KXaddDiscreteIndep(b.em.model, C2, KX_COL_RHS, -1, 1, one, v, KX_REPLACE), 0);
    ASSERT_EQ(b.index(), 0);
    const int *t = b.s->results.stoc_totals;
    EXPECT_EQ(t[0], 1);  // lower bound of x06
    EXPECT_EQ(t[1], 1);  // upper bound of x06
    EXPECT_EQ(t[2], 1);
    EXPECT_EQ(t[3], 1);  // cost of x05
    EXPECT_DOUBLE_EQ(b.st->stage_stoc[2][1].val[0], 0.5);
    EXPECT_DOUBLE_EQ(b.st->stage_stoc[1][1].val[0], 1e30);
    EXPECT_EQ(b.s->results.nspars_loaded, 4);
    ASSERT_NE(b.s->tree_lists[2], nullptr);
    EXPECT_EQ(b.s->tree_lists[3]->cap, 1);
  }
}

}  // namespace
