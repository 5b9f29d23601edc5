// Recording node outcomes as change lists instead of writing them into the stage data.
#include "stoch/change_lists.h"

#include "stoch/event_tree_ops.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"

namespace {

// Collects the outcomes of event-tree nodes as (index, value) pairs in core numbering. For a
// scenario the lists are emptied, the node path is built and each path node is recorded in turn:
// it is decoded into events and digits, and the outcomes of its own stage pass through
// record_element and sp_record_change to append. tree_lists holds objective, right-hand side,
// lower and upper changes in slots 0 to 3, and col_records holds matrix changes by column.
// node_work keeps the last node recorded for each stage.
int append(IdxValList **pl, int idx, double v, int firstCap) {
  if (!*pl) {
    int rc = 0;
    *pl = sp_idxval_new(firstCap, &rc);
    if (rc || !*pl) return KXERR_NOT_ENOUGH_MEMORY;
  }
  IdxValList *l = *pl;
  if (l->count >= l->cap) {
    // Capacity doubles when full: from 1, the second, third and fifth entries raise it to 2, 4 and
    // 8.
    const int cap = l->count > 0 ? 2 * l->count : firstCap;
    if (sp_idxval_resize(pl, cap)) return KXERR_NOT_ENOUGH_MEMORY;
    // The resize takes the address of the list pointer and may replace the list, so l is read
    // again.
    l = *pl;
  }
  l->idx[l->count] = idx;
  l->val[l->count] = v;
  ++l->count;
  return 0;
}

int record_element(StocData *lists, const StocStruct *st, int s, int b, int kind, int p, double v) {
  if (!(st->sflags & SP_SF_ILIST) && kind < 0) {
    if (!st->blocks || b < 0 || b >= st->nblocks || !st->blocks[b].cost) {
      sp_log_consistency(st->back, "Unexpected null with incorrect block.\n");
      return KXERR_INTERNAL_ERROR;
    }
    // For negative kinds sp_record_change offsets p by stage s and not by the block, so only the
    // stage's own diagonal block gives the right index.
    if (b != sp_block_index(s, s)) {
      sp_log_consistency(st->back, "Unexpected block index.\n");
      return KXERR_INTERNAL_ERROR;
    }
  }
  return sp_record_change(lists, st, s, b, kind, p, v);
}

}  // namespace

void sp_clear_change_lists(StocData *lists) {
  if (!lists) return;
  for (int i = 0; i < 4; ++i) sp_idxval_clear(lists->tree_lists[i]);
  for (int c = 0; lists->col_records && c < lists->ncol_records; ++c) sp_idxval_clear(lists->col_records[c]);
}

int sp_record_change(StocData *lists, const StocStruct *st, int s, int b, int kind, int p, double v) {
  if (!lists || !st) return KXERR_ILLEGAL_NULL_POINTER;
  if (kind > 0 || kind < -8) return KXERR_INTERNAL_ERROR;
  // p counts within the stage: with the stage's rows starting at 10, p = 3 is core row 13. Without
  // the offset array p is used as it stands.
  const int rowIdx = st->stage_row_beg ? st->stage_row_beg[s] + p : p;
  const int colIdx = st->stage_col_beg ? st->stage_col_beg[s] + p : p;
  switch (kind) {
    case SP_KIND_RHS: return append(&lists->tree_lists[1], rowIdx, v, 1);
    case SP_KIND_OBJECTIVE:
      if (b < 0) return KXERR_INTERNAL_ERROR;
      return append(&lists->tree_lists[0], colIdx, v, 1);
    case SP_KIND_UPPER: return append(&lists->tree_lists[3], colIdx, v, 1);
    case SP_KIND_LOWER: return append(&lists->tree_lists[2], colIdx, v, 1);
    case SP_KIND_FIXED: {
      const int rc = append(&lists->tree_lists[3], colIdx, v, 1);
      return rc ? rc : append(&lists->tree_lists[2], colIdx, v, 1);
    }
    case SP_KIND_MATRIX: {
      if (!st->blocks || b < 0 || b >= st->nblocks || !st->stage_row_beg || !st->stage_col_beg) return KXERR_INTERNAL_ERROR;
      const StageBlock &blk = st->blocks[b];
      if (p < 0 || p >= blk.nnz) return KXERR_INTERNAL_ERROR;
      // Here p is an entry number in the block, and the offsets come from the block's own row and
      // column stages, which may differ from s.
      const int row = blk.ent_row[p] + st->stage_row_beg[blk.rstage];
      const int col = blk.ent_col[p] + st->stage_col_beg[blk.cstage];
      if (!lists->col_records || col < 0 || col >= lists->ncol_records) return KXERR_INTERNAL_ERROR;
      return append(&lists->col_records[col], row, v, 5);
    }
    default: return KXERR_INTERNAL_ERROR;
  }
}

int sp_record_node_outcomes(StocData *lists, const StocStruct *st, EventTree *tree, int k, double *prob) {
  if (!lists || !st || !tree) return KXERR_ILLEGAL_NULL_POINTER;
  if (prob) *prob = 1.0;
  if (k < 0) return KXERR_INTERNAL_ERROR;
  int s = -1;
  int rc = sp_node_stage(st, tree, k, &s);
  if (rc) return rc;
  if (!lists->node_work || !lists->node_work2) return KXERR_INTERNAL_ERROR;
  // Unless flag 0x1000 is set, a stage that held another node is marked in node_work2; -1 means no
  // node yet.
  if (!(tree->tflags & 0x1000) && lists->node_work[s] != k && lists->node_work[s] != -1) lists->node_work2[s] = 1;
  if (lists->node_work[s] == k) return 0;
  int m = 0;
  rc = sp_decode_node(st, tree, k, &s, &m);
  if (rc) return rc;
  double p = 1.0;
  for (int i = 0; i < m; ++i) {
    const StocEvent &e = tree->events[i];
    const int d = tree->digits[i];
    if (e.type == SP_EVENT_DISCRETE && e.discrete) {
      // Only outcomes of the node's own stage are recorded, but the probability covers each
      // decoded event: 0.5 from an earlier stage and 0.2 from this one give 0.1.
      if (e.stage == s) {
        rc = record_element(lists, st, s, e.discrete->loc.block, e.discrete->loc.kind, e.discrete->loc.pos,
                            e.discrete->values[d]);
        if (rc) return rc;
      }
      p *= e.discrete->probs[d];
    } else if (e.type == SP_EVENT_BLOCKS && e.block) {
      if (e.stage == s) {
        const BlockRealization &z = e.block->realz[d];
        for (int q = 0; q < z.n; ++q) {
          rc = record_element(lists, st, s, z.blocks[q], z.kinds[q], z.positions[q], z.values[q]);
          if (rc) return rc;
        }
      }
      p *= e.block->probs[d];
    } else {
      return KXERR_FEATURE_NOT_YET_SUPPORTED;
    }
  }
  if (tree->nexplicit > 0) {
    const ScenarioTable *t = tree->scen_table;
    // The digit after the m event digits is the node's position among the explicit nodes of stage
    // s.
    const int pos = tree->digits[m];
    if (!t || !t->level_nodes || pos < 0 || pos >= t->level_count[s]) return KXERR_INTERNAL_ERROR;
    const ScenarioNode *node = t->level_nodes[s][pos];
    for (int q = 0; q < node->changes.n; ++q) {
      const int kind = node->changes.kinds[q];
      if (kind > 0 || kind < SP_KIND_RHS) return KXERR_INTERNAL_ERROR;
      rc = record_element(lists, st, s, node->changes.blocks[q], kind, node->changes.positions[q],
                          node->changes.values[q]);
      if (rc) return rc;
    }
    p *= node->prob;
  }
  // Set last, so a node that failed partway is not taken as recorded.
  lists->node_work[s] = k;
  if (prob) *prob = p;
  return 0;
}

int sp_scenario_changes(StocData *lists, const StocStruct *st, EventTree *tree, int j, double *prob) {
  if (!lists || !st || !tree) return KXERR_ILLEGAL_NULL_POINTER;
  sp_clear_change_lists(lists);
  for (int s = 0; lists->node_work2 && s < st->nstages; ++s) lists->node_work2[s] = 0;
  int rc = sp_scenario_path(st, tree, j);
  if (rc) return rc;
  double p = 0.0;
  for (int i = 0; i < tree->path_len; ++i) {
    double q = 1.0;
    rc = sp_record_node_outcomes(lists, st, tree, tree->path[i], &q);
    if (rc) return rc;
    // q already includes events of other stages, so multiplying along the path would count them
    // twice; the first path node's value is kept.
    if (i == 0) p = q;
  }
  if (prob) *prob = p;
  return 0;
}
