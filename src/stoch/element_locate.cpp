// Stochastic elements against the stage-ordered core: the check of a public location,
// the stage it belongs to, its stored location in the stage-pair blocks, and the core
// value there.
#include "stoch/element_locate.h"

#include "stoch/stage_blocks.h"
#include "stoch/stage_load.h"
#include "stoch/stoc_data.h"

namespace {

// The parameter path: the element is stochastic parameter k of an instruction-list
// core, or the one LP element it was mapped to.
int check_parameter(StocStruct *st, SpAdder adder, int k, SpElement *e) {
  const SparTable *t = st->spar_table;
  if (!t) return KXERR_NO_STOCHASTIC_PARAMETERS_IN_CORE_FILE;
  // With count 5 and k = 5, the kBlocks adder gets KXERR_INDEX_OUT_OF_RANGE, while the other two
  // get KXERR_INVALID_STOCHASTIC_PARAMETER_INDEX; k = 6 is out of range for all three. Callers may
  // tell the codes apart, so the branches cannot be merged.
  if (adder == SpAdder::kBlocks) {
    if (k < 0 || k >= t->count) return KXERR_INDEX_OUT_OF_RANGE;
  } else {
    if (k < 0 || k > t->count) return KXERR_INDEX_OUT_OF_RANGE;
    if (k == t->count) return KXERR_INVALID_STOCHASTIC_PARAMETER_INDEX;
  }
  // Taken from the table even when negative; sp_check_element turns a negative stage into an error
  // after this returns.
  e->stage = t->entries[k].stage;
  const StocParList *pl = st->back ? st->back->spars : nullptr;
  if (pl && pl->maps) {
    // SpElement holds one pair, so a parameter mapped to no element or to several cannot be
    // expressed here and is refused.
    if (k >= pl->nmaps || pl->maps[k].count != 1) return KXERR_ERROR_IN_INPUT;
    const SparMap &m = pl->maps[k];
    e->row = m.rows[0];
    e->col = m.cols[0];
    if (st->sflags & SP_SF_ORDERED) {
      // The position tables are indexed only with real rows and columns; negative codes such as
      // KX_COL_RHS pass through unchanged.
      if (e->row >= 0 && e->col != KX_COL_STOC_PARAM) e->row = st->row_pos[e->row];
      if (e->col >= 0) e->col = st->col_pos[e->col];
    }
    // Only the sign of the mapping survives, as exactly 1 or -1; a zero counts as positive. The
    // adders multiply outcomes by it through sp_outcome_sign.
    e->sign = m.signs[0] < 0.0 ? -1.0 : 1.0;
    e->param = false;
  } else {
    // The parameter index travels in row, with the column code as its marker; sp_locate_element
    // recognises the code and stores the index as both block and position.
    e->row = k;
    e->col = KX_COL_STOC_PARAM;
    e->param = true;
  }
  return 0;
}

// The pair must be one of the forms of the location table.
bool valid_pair(const StocStruct *st, int row, int col) {
  // Only the upper limits are tested here. Negative values are codes and are sorted out below: a
  // real row needs a real column or the right-hand side code, and a row code from KX_ROW_OBJECTIVE
  // to KX_ROW_FIXED_BOUND needs a real column.
  if (row >= st->nrows || col >= st->ncols) return false;
  if (row >= 0) return col >= 0 || col == KX_COL_RHS;
  if (row >= KX_ROW_OBJECTIVE && row <= KX_ROW_FIXED_BOUND) return col >= 0;
  return false;
}

}  // namespace

// Works from public indices to stage-ordered ones, then derives the stage from the result. The
// caller passes row, col and stage of the filled SpElement on to sp_locate_element, which expects
// stage-ordered positions.
int sp_check_element(StocStruct *st, SpAdder adder, int iRow, int jCol, int stv, SpElement *e) {
  if (!st || !e) return KXERR_ILLEGAL_NULL_POINTER;
  e->sign = 1.0;
  // Set before any check, so that a caller can see from a negative stage that the failure came
  // before a stage was found; spc_add_block_event relies on this when it picks its error code.
  e->stage = -1;
  e->param = false;
  const StocData *s = st->back;
  const bool mapped = s && s->spars && s->spars->maps;
  // An instruction-list core knows its elements by parameter only. On other cores just the
  // scenario adder looks a parameter up here; the other two reach this point with maps present
  // only while expanding is nonzero, and then give a pair.
  if ((st->sflags & SP_SF_ILIST) || (adder == SpAdder::kScenario && mapped && stv >= 0)) {
    const int rc = check_parameter(st, adder, stv, e);
    if (rc) return rc;
  } else {
    // Must come before the reordering, which uses both numbers as subscripts of row_pos and
    // col_pos.
    if (!valid_pair(st, iRow, jCol)) return KXERR_INDEX_OUT_OF_RANGE;
    e->row = iRow;
    e->col = jCol;
    if (st->sflags & SP_SF_ORDERED) {
      if (e->row >= 0) e->row = st->row_pos[e->row];
      if (e->col >= 0) e->col = st->col_pos[e->col];
    }
    // A right-hand side has a real row, so its row gives the stage. Costs and bounds have a
    // negative row code, so their column gives it.
    if (e->col == KX_COL_RHS) {
      e->stage = sp_element_stage(st, e->row, 3);
    } else if (e->row < 0) {
      e->stage = sp_element_stage(st, e->col, 0);
    } else {
      // A coefficient belongs to its row's stage; its column may not come later (the
      // block of such a pair does not exist).
      e->stage = sp_element_stage(st, e->row, 3);
      // For example, a row of stage 1 may hold a column of stage 0 or 1, but one of stage 2 is
      // refused. A row without a stage skips this test and gets the error for a missing stage
      // below.
      const int cs = sp_element_stage(st, e->col, 0);
      if (e->stage >= 0 && cs > e->stage) return KXERR_STOC_FILE_PARAMETER_NOT_FOUND;
    }
  }
  if (e->stage < 0) return KXERR_PARAMETER_OUT_OF_RANGE;
  return 0;
}

// The row and column codes select the kind, and the position is then counted from the start of the
// stage. Outputs may already be written when an error is returned, so they mean something only
// after 0.
int sp_locate_element(StocStruct *st, int s, int row, int col, int *block, int *pos,
                      std::int8_t *kind, double *coreValue) {
  if (!st || !block || !pos || !kind) return KXERR_ILLEGAL_NULL_POINTER;
  if (s < 0 || s >= st->nstages) return KXERR_INDEX_OUT_OF_RANGE;
  // Bounds, costs and right-hand sides of a stage are kept in its diagonal block; only
  // coefficients can lie in an off-diagonal one.
  const int diag = sp_block_index(s, s);
  // Tested first, because the next branch would take the negative column code for a column
  // position.
  if (row == KX_ROW_OBJECTIVE && col == KX_COL_STOC_PARAM) return KXERR_INTERNAL_ERROR;
  if (row >= KX_ROW_OBJECTIVE && row <= KX_ROW_FIXED_BOUND) {
    int p = col;
    // With stage s starting at column 10 and the next at 14, column 12 becomes position 2 and
    // column 14 is refused. Without stage starts the position is the column itself, which is how
    // spc_get_core_value reads it back.
    if (st->stage_col_beg) {
      p = col - st->stage_col_beg[s];
      if (p < 0 || col >= st->stage_col_beg[s + 1]) return KXERR_INDEX_OUT_OF_RANGE;
    }
    *pos = p;
    *block = diag;
    *kind = static_cast<std::int8_t>(row);
  } else if (col == KX_COL_RHS) {
    if (!st->stage_row_beg) return KXERR_INTERNAL_ERROR;
    const int p = row - st->stage_row_beg[s];
    if (p < 0 || row >= st->stage_row_beg[s + 1]) return KXERR_INDEX_OUT_OF_RANGE;
    *pos = p;
    *block = diag;
    *kind = SP_KIND_RHS;
  } else if (col == KX_COL_STOC_PARAM) {
    *block = *pos = row;
    *kind = SP_KIND_INSTRUCTION;
  } else {
    if (!st->blocks || !st->stage_row_beg || !st->stage_col_beg) return KXERR_INTERNAL_ERROR;
    const int t = sp_element_stage(st, col, 0);
    if (t < 0) return KXERR_INDEX_OUT_OF_RANGE;
    if (t > s) return KXERR_STOC_FILE_PARAMETER_NOT_FOUND;
    const int localRow = row - st->stage_row_beg[s];
    if (localRow < 0 || row >= st->stage_row_beg[s + 1]) return KXERR_INDEX_OUT_OF_RANGE;
    // The block is chosen by row stage s and column stage t, so the row is counted from the start
    // of s and the column from the start of t.
    const int b = sp_block_index(s, t);
    const StageBlock &blk = st->blocks[b];
    const int c = col - st->stage_col_beg[t];
    *block = b;
    *pos = -1;
    *kind = SP_KIND_MATRIX;
    if (!blk.col_beg || c < 0 || c >= blk.ncols) return KXERR_STOC_FILE_PARAMETER_NOT_FOUND;
    // A linear search through one column. The position found is the index into the whole block's
    // entry arrays, not an offset within the column, so it can be used directly on val.
    for (int k = blk.col_beg[c]; k < blk.col_beg[c + 1]; ++k)
      if (blk.ent_row[k] == localRow) {
        *pos = k;
        break;
      }
    if (*pos < 0) return KXERR_STOC_FILE_PARAMETER_NOT_FOUND;
  }
  if (coreValue) return spc_get_core_value(st, *block, *pos, *kind, coreValue);
  return 0;
}

// Takes block, position and kind as sp_locate_element writes them; the kind decides which array is
// read and whether the block number is used at all.
int spc_get_core_value(StocStruct *st, int b, int p, int kind, double *value) {
  if (!st || !value) return KXERR_ILLEGAL_NULL_POINTER;
  const bool inBlocks = st->blocks && b >= 0 && b < st->nblocks;
  switch (kind) {
    case SP_KIND_MATRIX:
      if (!inBlocks || p < 0 || p >= st->blocks[b].nnz) return KXERR_INTERNAL_ERROR;
      *value = st->blocks[b].val[p];
      return 0;
    case SP_KIND_RHS:
      if (!st->stage_row_beg || !inBlocks || !st->blocks[b].rhs) return KXERR_INTERNAL_ERROR;
      *value = st->blocks[b].rhs[p];
      return 0;
    case SP_KIND_OBJECTIVE:
      // A negative block marks an objective element held as a parameter: p is then the parameter
      // index and its value is read through the instruction list.
      if (b >= 0) {
        if (!inBlocks || !st->blocks[b].cost) return KXERR_INTERNAL_ERROR;
        *value = st->blocks[b].cost[p];
        return 0;
      }
      return spc_get_core_value(st, p, p, SP_KIND_INSTRUCTION, value);
    case SP_KIND_UPPER:
    case SP_KIND_FIXED:
      // The same test as in sp_locate_element: with stage column starts p is local to the block,
      // without them it is a column of the whole core and indexes core_vals, or core_vals2 for
      // lower bounds.
      if (st->stage_col_beg) {
        if (!inBlocks || !st->blocks[b].ub) return KXERR_INTERNAL_ERROR;
        *value = st->blocks[b].ub[p];
      } else {
        if (!st->core_vals || p < 0 || p >= st->ncols) return KXERR_INTERNAL_ERROR;
        *value = st->core_vals[p];
      }
      return 0;
    case SP_KIND_LOWER:
      if (st->stage_col_beg) {
        if (!inBlocks || !st->blocks[b].lb) return KXERR_INTERNAL_ERROR;
        *value = st->blocks[b].lb[p];
      } else {
        if (!st->core_vals2 || p < 0 || p >= st->ncols) return KXERR_INTERNAL_ERROR;
        *value = st->core_vals2[p];
      }
      return 0;
    case SP_KIND_INSTRUCTION: {
      const SparTable *t = st->spar_table;
      if (!t) return KXERR_ILLEGAL_NULL_POINTER;
      if (p < 0 || p >= t->count) return KXERR_INTERNAL_ERROR;
      const SparEntry &e = t->entries[p];
      int at = -1;
      // One occurrence is enough to find the value: the first in the objective if there is one,
      // otherwise the first in a row.
      if (e.nobj_occ > 0) at = e.obj_occ[0];
      else if (e.nrow_occ > 0) at = e.row_occ[0];
      if (at < 0 || !st->icode) return KXERR_INTERNAL_ERROR;
      const int idx = st->icode[at];
      // The two pools share one numbering, with the extra pool following the first. With npool 10
      // and nxpool 4, index 12 reads xpool[2] and index 14 is an error.
      if (idx >= 0 && idx < st->npool) {
        *value = st->pool[idx];
      } else if (idx >= st->npool && idx < st->npool + st->nxpool) {
        *value = st->xpool[idx - st->npool];
      } else {
        return KXERR_INTERNAL_ERROR;
      }
      return 0;
    }
    default:
      return KXERR_INTERNAL_ERROR;
  }
}
