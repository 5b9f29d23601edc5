// Instruction-list cores with stochastic parameters: the working code and value pools,
// and the mapping of a linear core's parameters onto LP elements by probing.
#include <gtest/gtest.h>

#include "api_instruct_support.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "stoch/element_index.h"
#include "stoch/element_locate.h"
#include "stoch/ilist_core.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;

// min x0 + x1 over x0 (stage 0) and x1 (stage 1) with rows R0 (stage 0) and R1 (stage
// 1); numbers [1, 2]; parameter 0 belongs to stage 1 and enters the rows as given.
InstModel two_stage(const Code &r0, const Code &r1) {
  InstModel im;
  im.nVars = 2;
  im.numbers = {1.0, 2.0};
  im.objective.var(0).var(1).op(EP_PLUS);
  im.rows = {r0, r1};
  im.rowTypes = "GG";
  im.lower = {0.0, 0.0};
  im.upper = {10.0, 10.0};
  return im;
}

// x0 - 1 >= 0.
Code plain_r0() { return Code().var(0).num(0).op(EP_MINUS); }
// (lead) x1 + x0 - 2 >= 0, lead being the code of the coefficient.
Code r1_with(const Code &lead) {
  Code c = lead;
  c.var(1).op(EP_MULTIPLY).var(0).op(EP_PLUS).num(1).op(EP_MINUS);
  return c;
}

struct IlistCore {
  EnvModel em;
  int load(const InstModel &src, int map, double value) {
    InstModel im = src;
    int rc = im.load(em.model);
    if (rc) return rc;
    const int rs[] = {0, 1}, cs[] = {0, 1};
    rc = KXloadStageData(em.model, 2, rs, cs);
    if (rc) return rc;
    em.model->pStocData->opt.map_mpi2lp = map;
    const int stages[] = {1};
    const double values[] = {value};
    return KXloadStocParData(em.model, stages, values);
  }
  StocData *s() { return em.model->pStocData; }
};

TEST(StocIlist, WorkingCodeAndPools) {
  IlistCore c;
  ASSERT_EQ(c.load(two_stage(plain_r0(), r1_with(Code().op(EP_PUSH_SPAR, 0))), 0, 3.0), 0);
  const StocStruct &st = c.s()->stoc;
  EXPECT_TRUE(st.sflags & SP_SF_ILIST);
  EXPECT_TRUE(st.sflags & SP_SF_FINAL);
  ASSERT_NE(st.spar_table, nullptr);
  ASSERT_EQ(st.spar_table->count, 1);
  const SparEntry &e = st.spar_table->entries[0];
  EXPECT_EQ(e.stage, 1);
  EXPECT_DOUBLE_EQ(e.value, 3.0);
  ASSERT_EQ(e.nrow_occ, 1);
  EXPECT_EQ(e.nobj_occ, 0);
  // The objective (5 words) and the stub come first; the occurrence is the operand of
  // a number push at the start of R1.
  EXPECT_EQ(st.icode_len, 8);
  EXPECT_EQ(st.iprog_len[0], 8);
  EXPECT_EQ(st.icode[st.icode_len - 3], EP_PUSH_NUM);
  EXPECT_DOUBLE_EQ(st.pool[st.icode[st.icode_len - 2]], 1.0);
  EXPECT_EQ(e.row_occ[0], st.iprog_beg[1] + 1);
  EXPECT_EQ(st.icode[e.row_occ[0] - 1], EP_PUSH_NUM);
  double v = 0.0;
  ASSERT_EQ(spc_get_core_value(const_cast<StocStruct *>(&st), 0, 0, -8, &v), 0);
  EXPECT_DOUBLE_EQ(v, 3.0);
  // The fixed values are in the pools; a value in no pool cannot be bound.
  for (double x : {0.0, 1.0, 1e9, 1e7, kSparProbeValue})
    EXPECT_EQ(spc_bind_spar_value(&c.s()->stoc, 0, x), 0) << x;
  EXPECT_EQ(spc_bind_spar_value(&c.s()->stoc, 0, 4.25), KXERR_NO_VALID_OUTCOME_VALUE);
  // An outcome value of an event lands in the extra pool and the core's numbers.
  const double probs[] = {0.5, 0.5}, vals[] = {4.25, 3.0};
  const int before = c.s()->stoc.core->pInstructList->pNumbers->nCount;
  ASSERT_EQ(KXaddDiscreteIndep(c.em.model, 0, 0, 0, 2, probs, vals, KX_REPLACE), 0);
  EXPECT_GE(spc_pool_find(&c.s()->stoc, 4.25), c.s()->stoc.npool);
  EXPECT_EQ(c.s()->stoc.core->pInstructList->pNumbers->nCount, before + 1);
  EXPECT_EQ(spc_bind_spar_value(&c.s()->stoc, 0, 4.25), 0);
  // Only the diagonal shells exist.
  EXPECT_EQ(st.blocks[sp_block_index(1, 0)].nnz, 0);
  EXPECT_EQ(st.blocks[sp_block_index(1, 1)].ncols, 1);
}

TEST(StocIlist, ParameterTimesColumnMapsToItsCoefficient) {
  IlistCore c;
  ASSERT_EQ(c.load(two_stage(plain_r0(), r1_with(Code().op(EP_PUSH_SPAR, 0))), 1, 3.0), 0);
  const StocParList &pl = *c.s()->spars;
  EXPECT_EQ(pl.map_failed, 0);
  ASSERT_EQ(pl.nmaps, 1);
  ASSERT_EQ(pl.maps[0].count, 1);
  EXPECT_EQ(pl.maps[0].rows[0], 1);
  EXPECT_EQ(pl.maps[0].cols[0], 1);
  EXPECT_DOUBLE_EQ(pl.maps[0].signs[0], 1.0);
  EXPECT_DOUBLE_EQ(pl.maps[0].values[0], 3.0);
  // The core is now an LP core cut into blocks, with the parameter's value in place.
  const StocStruct &st = c.s()->stoc;
  EXPECT_FALSE(st.sflags & SP_SF_ILIST);
  EXPECT_TRUE(st.sflags & SP_SF_FINAL);
  const StageBlock &b = st.blocks[sp_block_index(1, 1)];
  ASSERT_EQ(b.nnz, 1);
  EXPECT_DOUBLE_EQ(b.val[0], 3.0);
  EXPECT_DOUBLE_EQ(st.blocks[sp_block_index(1, 1)].rhs[0], 2.0);
  // An event on the parameter becomes an event on the coefficient.
  const double probs[] = {0.5, 0.5}, vals[] = {4.0, 5.0};
  ASSERT_EQ(KXaddDiscreteIndep(c.em.model, 0, 0, 0, 2, probs, vals, KX_REPLACE), 0);
  const StocEvent &ev = c.s()->tree.events[0];
  ASSERT_NE(ev.block, nullptr);
  EXPECT_EQ(ev.block->realz[1].kinds[0], 0);
  EXPECT_EQ(ev.block->realz[1].blocks[0], sp_block_index(1, 1));
  EXPECT_DOUBLE_EQ(ev.block->realz[1].values[0], 5.0);
}

TEST(StocIlist, NegatedParameterMapsWithSignAndSignedValue) {
  IlistCore c;
  ASSERT_EQ(c.load(two_stage(plain_r0(), r1_with(Code().op(EP_PUSH_SPAR, 0).op(EP_NEGATE))), 1, 3.0), 0);
  const SparMap &m = c.s()->spars->maps[0];
  ASSERT_EQ(m.count, 1);
  EXPECT_DOUBLE_EQ(m.signs[0], -1.0);
  EXPECT_DOUBLE_EQ(m.values[0], -3.0);
  // The LP copy holds -p, and outcomes are stored with the sign.
  const StageBlock &b = c.s()->stoc.blocks[sp_block_index(1, 1)];
  ASSERT_EQ(b.nnz, 1);
  EXPECT_DOUBLE_EQ(b.val[0], -3.0);
  const double probs[] = {1.0}, vals[] = {4.0};
  ASSERT_EQ(KXaddDiscreteIndep(c.em.model, 0, 0, 0, 1, probs, vals, KX_REPLACE), 0);
  EXPECT_DOUBLE_EQ(c.s()->tree.events[0].block->realz[0].values[0], -4.0);
}

TEST(StocIlist, OtherDependencesKeepTheInstructionList) {
  // 2p: the coefficient is not plus or minus the parameter.
  {
    IlistCore c;
    ASSERT_EQ(c.load(two_stage(plain_r0(), r1_with(Code().num(1).op(EP_PUSH_SPAR, 0).op(EP_MULTIPLY))), 1, 3.0),
              0);
    const StocStruct &st = c.s()->stoc;
    EXPECT_TRUE(st.sflags & SP_SF_ILIST);
    EXPECT_TRUE(st.sflags & SP_SF_FINAL);
    EXPECT_EQ(c.s()->spars->maps, nullptr);
    EXPECT_EQ(st.blocks[sp_block_index(1, 1)].nnz, 0);
  }
  // A parameter added to the objective's constant.
  {
    InstModel im = two_stage(plain_r0(), r1_with(Code().num(0)));
    im.objective = Code().var(0).var(1).op(EP_PLUS).op(EP_PUSH_SPAR, 0).op(EP_PLUS);
    IlistCore c;
    ASSERT_EQ(c.load(im, 1, 3.0), 0);
    EXPECT_TRUE(c.s()->stoc.sflags & SP_SF_ILIST);
    EXPECT_EQ(c.s()->spars->maps, nullptr);
  }
}

TEST(StocIlist, StageOneParameterOnAStageZeroRightHandSide) {
  IlistCore c;
  const Code r0 = Code().var(0).op(EP_PUSH_SPAR, 0).op(EP_MINUS);
  EXPECT_EQ(c.load(two_stage(r0, r1_with(Code().num(0))), 1, 3.0), KXERR_CORE_TIME_INCONSISTENT);
  // No partial map is left for the adders to expand through.
  EXPECT_EQ(c.s()->spars->maps, nullptr);
  EXPECT_TRUE(c.s()->stoc.sflags & SP_SF_ILIST);
  // Without mapping the same core stays an instruction list.
  IlistCore plain;
  EXPECT_EQ(plain.load(two_stage(r0, r1_with(Code().num(0))), 0, 3.0), 0);
}

TEST(StocIlist, ParameterStagesAreChecked) {
  IlistCore c;
  InstModel im = two_stage(plain_r0(), r1_with(Code().op(EP_PUSH_SPAR, 0)));
  ASSERT_EQ(im.load(c.em.model), 0);
  const int rs[] = {0, 1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(c.em.model, 2, rs, cs), 0);
  const int bad[] = {2};
  EXPECT_EQ(KXloadStocParData(c.em.model, bad, nullptr), KXERR_INVALID_STAGE_INDEX);
  const int good[] = {1};
  ASSERT_EQ(KXloadStocParData(c.em.model, good, nullptr), 0);
  EXPECT_DOUBLE_EQ(c.s()->stoc.spar_table->entries[0].value, 0.0);
}

TEST(StocIlist, ElementIndexOfAnInstructionListCore) {
  IlistCore c;
  ASSERT_EQ(c.load(two_stage(plain_r0(), r1_with(Code().op(EP_PUSH_SPAR, 0))), 0, 3.0), 0);
  StocData *s = c.s();
  const double probs[] = {0.5, 0.5}, vals[] = {2.0, 6.5};
  ASSERT_EQ(KXaddDiscreteIndep(c.em.model, 0, 0, 0, 2, probs, vals, KX_REPLACE), 0);
  const double one[] = {1.0};
  ASSERT_EQ(KXaddDiscreteIndep(c.em.model, 0, 0, 0, 1, one, vals, KX_ADD), 0);
  const int poolBefore = s->stoc.npool + s->stoc.nxpool;
  ASSERT_EQ(spc_index_stoc_elements_ilist(&s->stoc, &s->tree, s), 0);
  ASSERT_EQ(spc_check_stage_contents(&s->stoc, &s->tree, s), 0);
  // 2.0 was a number of the core already, 6.5 came with the first event; probabilities
  // 0.5 joined the pool.
  EXPECT_EQ(s->stoc.npool + s->stoc.nxpool, poolBefore + 1);
  EXPECT_GE(spc_pool_find(&s->stoc, 0.5), 0);
  // The parameter occurs in a row program of stage 1: one element, registered once.
  ASSERT_EQ(s->stoc.stage_stoc[4][1].count, 1);
  EXPECT_EQ(s->stoc.stage_stoc[5][1].count, 0);
  EXPECT_EQ(s->stoc.stage_stoc[4][1].lead[0], -99);
  EXPECT_DOUBLE_EQ(s->stoc.stage_stoc[4][1].val[0], 3.0);
  ASSERT_EQ(s->spars->count, 1);
  EXPECT_EQ(s->spars->kind[0], -8);
  EXPECT_EQ(s->spars->block[0], -99);
  EXPECT_EQ(s->results.stoc_totals[6], 1);
  EXPECT_EQ(s->results.nspars_loaded, 1);
  // By row: the parameter's element belongs to R1.
  ASSERT_EQ(spc_map_stoc_rows(&s->stoc, s->spars, s->spar_slots), 0);
  ASSERT_EQ(s->spar_slots->nslots, 1);
  EXPECT_EQ(s->spar_slots->used[0], 1);
}

TEST(StocIlist, ParameterInTheObjectiveMapsToACost) {
  InstModel im = two_stage(plain_r0(), r1_with(Code().num(0)));
  im.objective = Code().var(0).op(EP_PUSH_SPAR, 0).var(1).op(EP_MULTIPLY).op(EP_PLUS);
  IlistCore c;
  ASSERT_EQ(c.load(im, 1, 2.5), 0);
  const SparMap &m = c.s()->spars->maps[0];
  ASSERT_EQ(m.count, 1);
  EXPECT_EQ(m.rows[0], KX_ROW_OBJECTIVE);
  EXPECT_EQ(m.cols[0], 1);
  EXPECT_DOUBLE_EQ(m.values[0], 2.5);
  EXPECT_FALSE(c.s()->stoc.sflags & SP_SF_ILIST);
  EXPECT_DOUBLE_EQ(c.s()->stoc.blocks[sp_block_index(1, 1)].cost[0], 2.5);
}

}  // namespace
