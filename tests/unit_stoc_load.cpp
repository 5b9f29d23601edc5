// The stochastic record and the loading of a stochastic program: defaults, stage
// blocks of the stage-ordered core, and where explicit scenarios land.
#include <gtest/gtest.h>

#include "api_support.h"
#include "model/model.h"
#include "stoc_bug_support.h"
#include "stoch/event_add.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_mem.h"
#include "stoch/stoc_data.h"

namespace {

// The parameters are set before the first KXsetNumStages call, so their values can be compared
// with the options of the record found after it.
TEST(StocRecord, CreatedWithDefaultsFromTheModel) {
  EnvModel em;
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_STOC_DEBUG_MASK, 3), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_USE_NAMEDATA, 1), 0);
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_SOLVER_FEASTOL, 1e-6), 0);
  ASSERT_EQ(KXsetNumStages(em.model, 2), 0);
  const StocData *s = em.model->pStocData;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->model, em.model);
  // The test never sets the print level, so this 2 is a default. The next three values, 3, 1 and
  // 1e-6, repeat the parameters set above.
  EXPECT_EQ(s->opt.print_level, 2);
  EXPECT_EQ(s->opt.debug_level, 3);
  EXPECT_EQ(s->opt.namedata_level, 1);
  EXPECT_DOUBLE_EQ(s->opt.feastol, 1e-6);
  EXPECT_EQ(s->opt.max_numscens, 40000);
  EXPECT_EQ(s->opt.rg_seed, 1031);
  EXPECT_DOUBLE_EQ(s->opt.sbd_objcutval, -1e30);
  EXPECT_STREQ(s->node_fmt, "_ND%06d");
  EXPECT_STREQ(s->scen_fmt, "_SC%06d");
  // No solve has run, so the results must hold their starting values: an unknown status, and
  // limits of size 1e30 instead of a 0 that could pass for a real result.
  EXPECT_EQ(s->results.status, KX_STATUS_UNKNOWN);
  EXPECT_EQ(s->results.ws_stop_scen, -5);
  EXPECT_DOUBLE_EQ(s->results.ws_max, -1e30);
  EXPECT_DOUBLE_EQ(s->results.obj, 1e30);
  EXPECT_EQ(s->stoc.cur_scen, -1);
  EXPECT_EQ(s->tree.path_scen, -1);
  EXPECT_NE(s->rg, nullptr);
  EXPECT_NE(s->spars, nullptr);
  EXPECT_NE(s->spar_slots, nullptr);
  EXPECT_EQ(s->stoc.nstages, 2);
  EXPECT_EQ(em.model->nStages, 2);
  // A later call keeps the record.
  ASSERT_EQ(KXsetNumStages(em.model, 3), 0);
  // Comparing the pointer matters because s was taken while the program had two stages. Raising
  // the count to three must change the record in place, so pointers held by callers stay valid.
  EXPECT_EQ(em.model->pStocData, s);
}

TEST(StocRecord, FreeIsHarmlessTwiceAndCreationReplaces) {
  EnvModel em;
  ASSERT_EQ(sp_stoc_create(em.model), 0);
  StocData *first = em.model->pStocData;
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(sp_stoc_create(em.model), 0);
  // Only a non-null pointer is asked for. The allocator may hand out the address of the replaced
  // record again, so a comparison with first would prove nothing, and first must not be read any
  // more.
  EXPECT_NE(em.model->pStocData, nullptr);
  EXPECT_EQ(KXfreeStocMemory(em.model), 0);
  EXPECT_EQ(em.model->pStocData, nullptr);
  EXPECT_EQ(KXfreeStocMemory(em.model), 0);
  int err = -1;
  // sp_stoc_new builds a record for the model without attaching it, so pStocData stays null and
  // the caller has to release it. Freeing goes through the pointer's address, which is reset to
  // null, and a second call then finds nothing to do.
  StocData *loose = sp_stoc_new(em.model, &err);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(em.model->pStocData, nullptr);
  EXPECT_EQ(sp_stoc_free(&loose), 0);
  EXPECT_EQ(loose, nullptr);
  EXPECT_EQ(sp_stoc_free(&loose), 0);
}

TEST(StocRecord, IdxValListGrowsKeepsAndFrees) {
  int err = -1;
  // Capacity 0 gives a null list with error 0, so a null result alone does not mean failure.
  // Presetting err to -1 shows that the function writes it on this path too.
  EXPECT_EQ(sp_idxval_new(0, &err), nullptr);
  EXPECT_EQ(err, 0);
  IdxValList *l = sp_idxval_new(2, &err);
  ASSERT_NE(l, nullptr);
  l->key = 7;
  l->idx[0] = 4;
  l->val[0] = 1.5;
  l->idx[1] = 5;
  l->count = 2;
  // The list is passed by address because resizing may replace it. Growing from 2 to 10 has to
  // carry over the count, the key and the entries.
  ASSERT_EQ(sp_idxval_resize(&l, 10), 0);
  EXPECT_EQ(l->cap, 10);
  EXPECT_EQ(l->count, 2);
  EXPECT_EQ(l->key, 7);
  EXPECT_EQ(l->idx[0], 4);
  EXPECT_DOUBLE_EQ(l->val[0], 1.5);
  // Shrinking below the number of used entries cuts the count as well: two entries in a capacity
  // of 1 leave a count of 1.
  ASSERT_EQ(sp_idxval_resize(&l, 1), 0);
  EXPECT_EQ(l->count, 1);
  sp_idxval_clear(l);
  EXPECT_EQ(l->count, 0);
  // Clearing only empties the list, while resizing to 0 releases it and nulls the pointer, so the
  // test has nothing left to free.
  ASSERT_EQ(sp_idxval_resize(&l, 0), 0);
  EXPECT_EQ(l, nullptr);
}

TEST(StocLoad, BugProgramBlocksAndScenarios) {
  EnvModel em;
  stocbug::load_program(em.model);
  const StocData *s = em.model->pStocData;
  const StocStruct &st = s->stoc;
  // Two stages give the blocks (0, 0), (1, 0) and (1, 1). A stage's nonzeros are the sum over its
  // row of blocks, so stage 1 has 6 + 6 = 12.
  ASSERT_EQ(st.nblocks, 3);
  EXPECT_EQ(st.blocks[sp_block_index(0, 0)].nnz, 3);
  EXPECT_EQ(st.blocks[sp_block_index(1, 0)].nnz, 6);
  EXPECT_EQ(st.blocks[sp_block_index(1, 1)].nnz, 6);
  EXPECT_EQ(st.stage_nnz[0], 3);
  EXPECT_EQ(st.stage_nnz[1], 12);
  EXPECT_EQ(st.stage_deps[1][2], 2);
  EXPECT_TRUE(st.sflags & SP_SF_FINAL);
  EXPECT_TRUE(st.sflags & SP_SF_ORDERED);
  EXPECT_NE(st.core, nullptr);
  EXPECT_EQ(s->tree.nexplicit, 2);
  EXPECT_DOUBLE_EQ(s->tree.explicit_prob_sum, 1.0);
  // Both scenarios share the root; each has its own stage-1 node with three changes.
  const ScenarioTable *t = s->tree.scen_table;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->first_stage, 1);
  ASSERT_NE(t->leaves[0]->parent, nullptr);
  EXPECT_EQ(t->leaves[0]->parent, t->leaves[1]->parent);
  EXPECT_DOUBLE_EQ(t->leaves[0]->parent->prob, 1.0);
  EXPECT_EQ(t->leaves[1]->changes.n, 3);
  // Kind -5 stands for a right-hand side, the kind that an event on KX_COL_RHS also gets in the
  // next test.
  EXPECT_EQ(t->leaves[1]->changes.kinds[0], -5);
  EXPECT_DOUBLE_EQ(t->leaves[1]->changes.values[0], 0.0);
  EXPECT_EQ(t->leaves[0]->parent->changes.n, 0);
  EXPECT_NE(s->tree.last_stage_flag, nullptr);
  EXPECT_EQ(s->tree.last_stage_flag[1], 1);
}

// With rows and columns shuffled, loaded and stage-ordered positions differ, so code that mixes
// them up fails here although it could pass with the core's own order.
TEST(StocLoad, RowsAndColumnsOutOfStageOrder) {
  EnvModel em;
  // Loaded rows: C2, C0, C3, C1; loaded columns: x05, x01, x04, x02, x06, x03.
  const std::vector<int> rowOrder = {2, 0, 3, 1}, colOrder = {4, 0, 3, 1, 5, 2};
  ASSERT_EQ(stocbug::load_core(em.model, rowOrder, colOrder), 0);
  ASSERT_EQ(stocbug::load_stages(em.model, rowOrder, colOrder), 0);
  ASSERT_EQ(KXloadStocParData(em.model, nullptr, nullptr), 0);
  const StocStruct &st = em.model->pStocData->stoc;
  EXPECT_EQ(st.blocks[sp_block_index(0, 0)].nnz, 3);
  EXPECT_EQ(st.blocks[sp_block_index(1, 0)].nnz, 6);
  EXPECT_EQ(st.blocks[sp_block_index(1, 1)].nnz, 6);
  // The stage-0 row (loaded row 1) comes first; the stage order keeps the loaded order
  // among the stage-1 rows: loaded rows 0, 2, 3.
  EXPECT_EQ(st.row_order[0], 1);
  // row_order leads from a stage-ordered position to the loaded row and row_pos leads back. The
  // full order is 1, 0, 2, 3, and stage 1 begins at position 1 because stage 0 has a single row.
  EXPECT_EQ(st.row_pos[1], 0);
  EXPECT_EQ(st.stage_row_beg[1], 1);
  // An event on the host's row 3 (C1) lands at its stage-ordered position.
  const double probs[] = {0.5, 0.5}, vals[] = {2.0, 3.0};
  ASSERT_EQ(KXaddDiscreteIndep(em.model, 3, KX_COL_RHS, -1, 2, probs, vals, KX_REPLACE), 0);
  const StocEvent &e = em.model->pStocData->tree.events[0];
  EXPECT_EQ(e.stage, 1);
  EXPECT_EQ(e.discrete->loc.kind, -5);
  EXPECT_EQ(e.discrete->loc.block, sp_block_index(1, 1));
  // The stored position of a right-hand side counts from the first row of its stage. Loaded row 3
  // is at stage-ordered position 3 and stage 1 starts at 1, so pos is 2.
  EXPECT_EQ(e.discrete->loc.pos + st.stage_row_beg[1], st.row_pos[3]);
  // The working copy's row at that position is the host's row 3.
  EXPECT_DOUBLE_EQ(st.core->padB[st.row_pos[3]], 1.0);
  // A coefficient: loaded (row 3 = C1, column 2 = x04) lies in block (1, 1).
  const double one[] = {1.0}, seven[] = {7.0};
  ASSERT_EQ(KXaddDiscreteIndep(em.model, 3, 2, -1, 1, one, seven, KX_REPLACE), 0);
  const DiscreteIndepData *d = em.model->pStocData->tree.events[1].discrete;
  EXPECT_EQ(d->loc.kind, 0);
  EXPECT_EQ(d->loc.block, sp_block_index(1, 1));
  // For a coefficient, pos is instead the index of an entry in its block. The entry's row and
  // column count from the start of their stages, so each start is added before comparing with
  // row_pos and col_pos.
  const StageBlock &b = st.blocks[d->loc.block];
  EXPECT_EQ(b.ent_row[d->loc.pos] + st.stage_row_beg[1], st.row_pos[3]);
  EXPECT_EQ(b.ent_col[d->loc.pos] + st.stage_col_beg[1], st.col_pos[2]);
}

// Locations are compared by block and position, which mean the same element only if both models
// have the same stages and loading order. Hence both are loaded with the same shuffled orders.
TEST(StocLoad, EventsCopyIntoARecordOfTheSameStructure) {
  const std::vector<int> rowOrder = {2, 0, 3, 1}, colOrder = {4, 0, 3, 1, 5, 2};
  EnvModel from, to;
  for (KXmodel m : {from.model, to.model}) {
    ASSERT_EQ(stocbug::load_core(m, rowOrder, colOrder), 0);
    ASSERT_EQ(stocbug::load_stages(m, rowOrder, colOrder), 0);
    ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  }
  const double half[] = {0.5, 0.5}, vals[] = {2.0, 3.0}, normal[] = {1.0, 0.5};
  // Loaded (row 3, column 2) is (C1, x04); loaded column 0 is x05.
  ASSERT_EQ(KXaddDiscreteIndep(from.model, 3, 2, -1, 2, half, vals, KX_MULTIPLY), 0);
  ASSERT_EQ(KXaddParamDistIndep(from.model, KX_ROW_UPPER_BOUND, 0, -1, KX_DIST_NORMAL, 2, normal, KX_REPLACE), 0);
  // The starts 0, 2, 3 split the three changes into two realizations: the first sets rows 0 and 3
  // to 1 and 2, the second sets row 2 to 3.
  const int starts[] = {0, 2, 3}, rows[] = {0, 3, 2}, cols[] = {KX_COL_RHS, KX_COL_RHS, KX_COL_RHS};
  const double bv[] = {1, 2, 3};
  ASSERT_EQ(KXaddDiscreteBlocks(from.model, 1, 2, half, starts, rows, cols, nullptr, bv, KX_ADD), 0);
  StocData *src = from.model->pStocData, *dst = to.model->pStocData;
  for (int e = 0; e < src->tree.nevents; ++e)
    ASSERT_EQ(spc_copy_event(&dst->stoc, &dst->tree, &src->tree.events[e]), 0) << e;
  ASSERT_EQ(dst->tree.nevents, 3);
  EXPECT_EQ(dst->tree.n_indep, 1);
  EXPECT_EQ(dst->tree.n_cont, 1);
  EXPECT_EQ(dst->tree.n_block, 1);
  const DiscreteIndepData *a = src->tree.events[0].discrete, *b = dst->tree.events[0].discrete;
  EXPECT_EQ(b->loc.block, a->loc.block);
  EXPECT_EQ(b->loc.pos, a->loc.pos);
  EXPECT_EQ(b->loc.kind, 0);
  EXPECT_DOUBLE_EQ(b->values[1], 3.0);
  EXPECT_EQ(dst->tree.events[0].rule, KX_MULTIPLY);
  const ParamIndepData *pa = src->tree.events[1].param, *pb = dst->tree.events[1].param;
  EXPECT_EQ(pb->loc.pos, pa->loc.pos);
  // Kind -3 is an upper bound, from KX_ROW_UPPER_BOUND given in place of a row; kind 0 above is a
  // matrix coefficient.
  EXPECT_EQ(pb->loc.kind, -3);
  EXPECT_DOUBLE_EQ(pb->params[1], 0.5);
  const BlockEventData *ba = src->tree.events[2].block, *bb = dst->tree.events[2].block;
  ASSERT_EQ(bb->nrealz, 2);
  ASSERT_EQ(bb->realz[0].n, 2);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(bb->realz[0].positions[k], ba->realz[0].positions[k]);
  EXPECT_DOUBLE_EQ(bb->realz[1].values[0], 3.0);
}

TEST(StocRecord, ReaderTemporariesGoWithTheRecord) {
  EnvModel em;
  ASSERT_EQ(KXsetNumStages(em.model, 2), 0);
  StocData *s = em.model->pStocData;
  SpEventBuffer *events = nullptr;
  ASSERT_EQ(sp_calloc(&events, 1), 0);
  ASSERT_EQ(sp_calloc(&events->entries, 2), 0);
  events->count = 2;
  // The count must match the filled entries, since the arrays hanging from each entry have to be
  // released along with the buffer.
  for (int k = 0; k < 2; ++k) {
    int *a = nullptr;
    double *b = nullptr;
    ASSERT_EQ(sp_calloc(&a, 4), 0);
    ASSERT_EQ(sp_calloc(&b, 4), 0);
    events->entries[k].first = a;
    events->entries[k].third = b;
  }
  // From here the record owns the buffer and its arrays, so the test must not free them itself.
  // The same holds for rd_dist and rd_scen below.
  s->rd_events = events;
  SpTwoArrays *dist = nullptr;
  ASSERT_EQ(sp_calloc(&dist, 1), 0);
  double *d = nullptr;
  ASSERT_EQ(sp_calloc(&d, 3), 0);
  dist->second = d;
  s->rd_dist = dist;
  SpThreeArrays *scen = nullptr;
  ASSERT_EQ(sp_calloc(&scen, 1), 0);
  int *i3 = nullptr;
  ASSERT_EQ(sp_calloc(&i3, 3), 0);
  scen->first = i3;
  s->rd_scen = scen;
  // The sanitizer build shows that every array goes with the record.
  EXPECT_EQ(KXfreeStocMemory(em.model), 0);
  EXPECT_EQ(em.model->pStocData, nullptr);
  void *none = nullptr;
  // Both release functions take the address of an untyped pointer and must accept one that is
  // null, as when no reader has left data behind.
  EXPECT_EQ(sp_free_two_arrays(&none), 0);
  sp_free_event_buffer(&none);
}

TEST(StocLoad, AFailedScenarioLeavesNothingStaged) {
  EnvModel em;
  ASSERT_EQ(stocbug::load_core(em.model), 0);
  ASSERT_EQ(stocbug::load_stages(em.model), 0);
  ASSERT_EQ(KXloadStocParData(em.model, nullptr, nullptr), 0);
  const int rows[] = {1, 2, 3};
  const double s0[] = {1, 1, 0};
  ASSERT_EQ(stocbug::add_scenario(em.model, 0, rows, s0), 0);
  // Its first two changes are fine, the third names a coefficient the core lacks.
  const int badRows[] = {1, 2, 1}, badCols[] = {KX_COL_RHS, KX_COL_RHS, 2};
  const double bad[] = {7, 8, 9};
  ASSERT_EQ(KXaddScenario(em.model, 1, -1, 1, 0.5, 3, badRows, badCols, nullptr, bad, KX_REPLACE),
            KXERR_STOC_FILE_PARAMETER_NOT_FOUND);
  const int oneRow[] = {3}, rhs[] = {KX_COL_RHS};
  const double v[] = {5};
  // The retry uses scenario index 1 again, so the failed call must not have taken it.
  ASSERT_EQ(KXaddScenario(em.model, 1, -1, 1, 0.5, 1, oneRow, rhs, nullptr, v, KX_REPLACE), 0);
  const ScenarioTable *t = em.model->pStocData->tree.scen_table;
  // Leftovers would show in these checks: the changes 7 and 8 would raise n above 1, and a failed
  // scenario that was still counted would push nexplicit to 3 and the probability sum to 1.5.
  ASSERT_EQ(t->leaves[1]->changes.n, 1);
  EXPECT_DOUBLE_EQ(t->leaves[1]->changes.values[0], 5.0);
  EXPECT_EQ(em.model->pStocData->tree.nexplicit, 2);
  EXPECT_DOUBLE_EQ(em.model->pStocData->tree.explicit_prob_sum, 1.0);
}

}  // namespace
