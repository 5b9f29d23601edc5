// Copying an event of one stochastic record into another whose core has the same
// stage structure (the sampled copy of a record): every stored location is turned
// back into the public location it came from, and the event is added again through
// the ordinary adders, which check and locate it in the target.
#include <vector>

#include "stoch/event_add.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"

namespace {

// Core row (column) of a stage-ordered position.
int core_row(const StocStruct *st, int pos) {
  return (st->sflags & SP_SF_ORDERED) && st->row_order && pos >= 0 ? st->row_order[pos] : pos;
}
int core_col(const StocStruct *st, int pos) {
  return (st->sflags & SP_SF_ORDERED) && st->col_order && pos >= 0 ? st->col_order[pos] : pos;
}

// Row of the working code whose program holds position p, -1 for none.
int program_row(const StocStruct *st, int p) {
  for (int i = 0; st->iprog_beg && st->iprog_b && i < st->nrows; ++i)
    if (p >= st->iprog_beg[i] && p < st->iprog_beg[i] + st->iprog_b[i]) return i;
  return -1;
}

// The public (row, column) pair of a stored location.
int public_location(const StocStruct *st, int b, int p, int kind, int *row, int *col) {
  const bool inBlocks = st->blocks && b >= 0 && b < st->nblocks;
  if (kind == SP_KIND_MATRIX) {
    if (!inBlocks || !st->stage_row_beg || !st->stage_col_beg) return KXERR_INTERNAL_ERROR;
    const StageBlock &blk = st->blocks[b];
    if (p < 0 || p >= blk.nnz) return KXERR_INTERNAL_ERROR;
    *row = core_row(st, st->stage_row_beg[blk.rstage] + blk.ent_row[p]);
    *col = core_col(st, st->stage_col_beg[blk.cstage] + blk.ent_col[p]);
    return 0;
  }
  if (kind == SP_KIND_RHS) {
    if (!inBlocks || !st->stage_row_beg) return KXERR_INTERNAL_ERROR;
    *row = core_row(st, p + st->stage_row_beg[st->blocks[b].rstage]);
    *col = KX_COL_RHS;
    return 0;
  }
  if (kind >= SP_KIND_OBJECTIVE && kind <= SP_KIND_FIXED) {
    if (kind == SP_KIND_OBJECTIVE && b < 0) return KXERR_INTERNAL_ERROR;
    *row = kind;
    *col = st->stage_col_beg && inBlocks ? core_col(st, p + st->stage_col_beg[st->blocks[b].cstage]) : p;
    return 0;
  }
  if (kind == SP_KIND_INSTRUCTION) {
    const SparTable *t = st->spar_table;
    if (!t || p < 0 || p >= t->count) return KXERR_ILLEGAL_NULL_POINTER;
    const SparEntry &e = t->entries[p];
    if (e.nrow_occ <= -999) return KXERR_PARAMETER_OUT_OF_RANGE;
    if (e.nrow_occ > 0 && e.row_occ[0] >= st->icode_len) {
      *row = program_row(st, e.row_occ[0]);
      if (*row < 0) return KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS;
    } else {
      *row = KX_ROW_OBJECTIVE;
    }
    *col = e.index;
    return 0;
  }
  return KXERR_INTERNAL_ERROR;
}

int copy_block_event(StocStruct *st, EventTree *tree, const StocEvent &ev) {
  const BlockEventData *b = ev.block;
  const bool byParam = (st->sflags & SP_SF_ILIST) != 0;
  std::vector<int> starts{0}, rows, cols, stvs;
  std::vector<double> values;
  for (int r = 0; r < b->nrealz; ++r) {
    const BlockRealization &z = b->realz[r];
    for (int k = 0; k < z.n; ++k) {
      int row = 0, col = 0;
      const int rc = public_location(st, z.blocks[k], z.positions[k], z.kinds[k], &row, &col);
      if (rc) return rc;
      rows.push_back(row);
      cols.push_back(col);
      stvs.push_back(byParam ? z.positions[k] : -1);
      values.push_back(z.values[k]);
    }
    starts.push_back(static_cast<int>(rows.size()));
  }
  const bool empty = rows.empty();
  return spc_add_block_event(st, tree, ev.stage, b->nrealz, b->probs, starts.data(),
                             empty ? nullptr : rows.data(), empty ? nullptr : cols.data(),
                             empty ? nullptr : stvs.data(), empty ? nullptr : values.data(), ev.rule);
}

}  // namespace

int spc_copy_event(StocStruct *st, EventTree *tree, const StocEvent *ev) {
  if (!st || !tree || !ev) return KXERR_ILLEGAL_NULL_POINTER;
  // The stored elements are those of the target already: a mapped parameter is not
  // expanded a second time.
  StocParList *pl = st->back ? st->back->spars : nullptr;
  const int expanding = pl ? pl->expanding : 0;
  if (pl) pl->expanding = 1;
  int rc = 0;
  int row = 0, col = 0;
  if (ev->type == SP_EVENT_BLOCKS && ev->block) {
    rc = copy_block_event(st, tree, *ev);
  } else if (ev->type == SP_EVENT_DISCRETE && ev->discrete) {
    const DiscreteIndepData *d = ev->discrete;
    rc = public_location(st, d->loc.block, d->loc.pos, d->loc.kind, &row, &col);
    if (!rc) rc = sp_read_discrete_indep(st, tree, row, col, col, d->n, d->probs, d->values, ev->rule);
  } else if (ev->param) {
    const ParamIndepData *p = ev->param;
    rc = public_location(st, p->loc.block, p->loc.pos, p->loc.kind, &row, &col);
    if (!rc)
      rc = sp_read_param_indep(st, tree, row, col, col, ev->type, p->nparams, p->params, ev->rule);
  } else {
    rc = KXERR_FEATURE_NOT_YET_SUPPORTED;
  }
  if (pl) pl->expanding = expanding;
  return rc;
}
