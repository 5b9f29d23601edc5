// Nodes of the event tree: a node is an integer numbered stage by stage, and its local
// index within the stage is a mixed-radix number whose digits are the outcomes of the
// events of that stage and the earlier ones (the first event most significant), with
// the position of its explicit-tree node above them.
#include <cstdio>

#include "stoch/event_tree_ops.h"
#include "stoch/ilist_core.h"
#include "stoch/scenario_services.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"

namespace {

// Turns a node number into outcomes, and outcomes into a probability and values in the stage data.
// Setting a node finds its stage, clears what another node left there, decodes the number into
// tree->digits, applies the events and then the explicit node, and records the node in cur_nodes.
// The digits buffer is shared and overwritten by each decode, so it must be read before the next
// one. Everything here relies on stage_node_beg being filled and on the events being sorted by
// stage.
bool is_discrete(const StocEvent &e) { return e.type == SP_EVENT_DISCRETE && e.discrete; }
bool is_blocks(const StocEvent &e) { return e.type == SP_EVENT_BLOCKS && e.block; }

int outcome_count(const StocEvent &e) {
  if (is_discrete(e)) return e.discrete->n;
  if (is_blocks(e)) return e.block->nrealz;
  return 0;
}

// The caller must have checked the event's type and the range of o: whatever is not discrete is
// read as a block event.
double outcome_prob(const StocEvent &e, int o) {
  return is_discrete(e) ? e.discrete->probs[o] : e.block->probs[o];
}

// The explicit-tree node of level s at position p, null when there is none.
const ScenarioNode *explicit_node(const EventTree *tree, int s, int p) {
  const ScenarioTable *t = tree->scen_table;
  if (!t || tree->nexplicit <= 0 || !t->level_nodes || !t->level_count) return nullptr;
  if (p < 0 || p >= t->level_count[s]) return nullptr;
  return t->level_nodes[s][p];
}

}  // namespace

void sp_log_consistency(StocData *s, const char *line) {
  if (s && s->log_fn && !(s->flags & SP_F_QUIET)) s->log_fn(s, line, s->log_data);
}

int sp_node_stage(const StocStruct *st, const EventTree *tree, int k, int *stage) {
  if (!st || !tree || !stage) return KXERR_ILLEGAL_NULL_POINTER;
  *stage = -1;
  // A negative node is not an error here: the call succeeds with stage -1, which callers must
  // handle themselves.
  if (k < 0) return 0;
  if (!tree->stage_node_beg) return KXERR_INFORMATION_NOT_AVAILABLE;
  // The first stage whose end lies beyond k wins. With begins 0, 1, 3, 9, node 4 is in stage 2,
  // and node 9 falls through to the error.
  for (int s = 0; s < st->nstages; ++s)
    if (k < tree->stage_node_beg[s + 1]) {
      *stage = s;
      return 0;
    }
  return KXERR_INTERNAL_ERROR;
}

int sp_scenario_count(const StocStruct *st, const EventTree *tree) {
  if (!st || !tree || !tree->stage_node_beg || st->nstages < 1) return 0;
  return tree->stage_node_beg[st->nstages] - tree->stage_node_beg[st->nstages - 1];
}

int sp_decode_node(const StocStruct *st, EventTree *tree, int k, int *stage, int *m) {
  if (!st || !tree) return KXERR_ILLEGAL_NULL_POINTER;
  if (k < 0) return KXERR_INTERNAL_ERROR;
  int s = -1;
  int rc = sp_node_stage(st, tree, k, &s);
  if (rc) return rc;
  // Allocated once, with one slot beyond the events for the explicit-tree position.
  if (!tree->digits && sp_calloc(&tree->digits, tree->nevents + 1)) return KXERR_NOT_ENOUGH_MEMORY;
  int n = 0;
  while (n < tree->nevents && tree->events[n].stage <= s) ++n;
  if (n + (tree->nexplicit > 0 ? 1 : 0) > tree->nevents + 1) return KXERR_INTERNAL_ERROR;
  int r = k - tree->stage_node_beg[s];
  // Peels digits off from the last event, which varies fastest. With outcome counts 2 and 3 and
  // stage begin 3, node 7 has local index 4: 4 % 3 = 1 leaves 1, then 1 % 2 = 1 leaves 0, so the
  // digits are 1, 1.
  for (int i = n - 1; i >= 0; --i) {
    const int c = outcome_count(tree->events[i]);
    // An event without a finite count takes no part in the numbering; skipping it also avoids
    // dividing by zero.
    if (c <= 0) {
      tree->digits[i] = 0;
      continue;
    }
    tree->digits[i] = r % c;
    r /= c;
  }
  // What remains is the position in the stage's explicit level. In the same example a local index
  // of 14 gives digits 0, 2 and position 2.
  tree->digits[n] = r;
  *stage = s;
  *m = n;
  return 0;
}

int sp_node_probability(const StocStruct *st, EventTree *tree, int k, double *prob) {
  // Without an output there is nothing to compute, so k is not even validated.
  if (!prob) return 0;
  int s = 0, m = 0;
  const int rc = sp_decode_node(st, tree, k, &s, &m);
  if (rc) return rc;
  double p = 1.0;
  for (int i = 0; i < m; ++i) {
    const StocEvent &e = tree->events[i];
    if (!is_discrete(e) && !is_blocks(e)) return KXERR_NODE_PROBABILITY_CANNOT_BE_COMPUTED;
    p *= outcome_prob(e, tree->digits[i]);
  }
  if (tree->nexplicit > 0) {
    const ScenarioNode *node = explicit_node(tree, s, tree->digits[m]);
    if (!node) return KXERR_INTERNAL_ERROR;
    // One factor covers the whole explicit path, because probabilities are scaled per level; the
    // ancestors must not be multiplied in as well.
    p *= node->prob;
  }
  *prob = p;
  return 0;
}

// Routes one value to its storage by kind. Parameters go through the parameter table, matrix
// values into any block by nonzero position, and bounds, costs and right-hand sides into the
// stage's arrays. Each index is checked before the write.
int sp_write_stoc_value(StocStruct *st, int s, int b, int p, int kind, double v) {
  StocData *rec = st->back;
  const bool ilist = (st->sflags & SP_SF_ILIST) != 0;
  const int diag = sp_block_index(s, s);
  if (kind == SP_KIND_INSTRUCTION || (kind == SP_KIND_OBJECTIVE && b < 0 && ilist)) {
    const SparTable *t = st->spar_table;
    if (!t || p < 0 || p >= t->count) return KXERR_INTERNAL_ERROR;
    // A parameter may be set only while its own stage is being loaded.
    if (t->entries[p].stage != s) {
      sp_log_consistency(rec, "Unexpected stage index.\n");
      return KXERR_INTERNAL_ERROR;
    }
    return spc_bind_spar_value(st, p, v);
  }
  if (kind > 0 || kind < SP_KIND_RHS) return KXERR_INTERNAL_ERROR;
  if (kind == SP_KIND_MATRIX) {
    if (!st->blocks || b < 0 || b >= st->nblocks || p < 0 || p >= st->blocks[b].nnz)
      return KXERR_INTERNAL_ERROR;
    st->blocks[b].val[p] = v;
    return 0;
  }
  if (kind == SP_KIND_OBJECTIVE && b < 0) return KXERR_INTERNAL_ERROR;
  const bool staged = st->stage_col_beg != nullptr;
  if (!staged) {
    // Bounds of a core without stage begins live in the core-indexed arrays alone.
    if (kind == SP_KIND_OBJECTIVE || kind == SP_KIND_RHS) return KXERR_INTERNAL_ERROR;
    if (p < 0 || p >= st->ncols || !st->core_vals || !st->core_vals2) return KXERR_INTERNAL_ERROR;
    // core_vals holds upper bounds and core_vals2 lower ones. Testing for the opposite kind lets a
    // kind that is neither set both.
    if (kind != SP_KIND_LOWER) st->core_vals[p] = v;
    if (kind != SP_KIND_UPPER) st->core_vals2[p] = v;
    return 0;
  }
  if (!st->blocks || b < 0 || b >= st->nblocks) return KXERR_INTERNAL_ERROR;
  StageBlock &blk = st->blocks[b];
  if (!ilist && !blk.cost) {
    sp_log_consistency(rec, "Unexpected null with incorrect block.\n");
    return KXERR_INTERNAL_ERROR;
  }
  // Without an instruction list, only the diagonal block of the stage may receive these kinds;
  // matrix values have already returned above.
  if (!ilist && b != diag) {
    sp_log_consistency(rec, "Unexpected block index.\n");
    return KXERR_INTERNAL_ERROR;
  }
  const int n = kind == SP_KIND_RHS ? blk.nrows : blk.ncols;
  if (p < 0 || p >= n) return KXERR_INTERNAL_ERROR;
  // p counts within the stage, col within the whole core. Bounds are written under both indexes so
  // that the two copies agree.
  const int col = st->stage_col_beg[s] + p;
  switch (kind) {
    case SP_KIND_RHS:
      if (!blk.rhs) return KXERR_INTERNAL_ERROR;
      blk.rhs[p] = v;
      return 0;
    case SP_KIND_OBJECTIVE:
      if (!blk.cost) return KXERR_INTERNAL_ERROR;
      blk.cost[p] = v;
      return 0;
    default: break;
  }
  if (kind != SP_KIND_LOWER) {
    if (blk.ub) blk.ub[p] = v;
    if (st->core_vals) st->core_vals[col] = v;
  }
  if (kind != SP_KIND_UPPER) {
    if (blk.lb) blk.lb[p] = v;
    if (st->core_vals2) st->core_vals2[col] = v;
  }
  return 0;
}

int sp_apply_event_outcome(StocStruct *st, int s, const StocEvent *ev, int o, double *prob) {
  if (!st || !ev) return KXERR_ILLEGAL_NULL_POINTER;
  if (is_discrete(*ev)) {
    const DiscreteIndepData *d = ev->discrete;
    if (o < 0 || o >= d->n) return KXERR_INTERNAL_ERROR;
    // An event of an earlier stage contributes only its probability; its values belong to the node
    // of that earlier stage.
    if (ev->stage == s) {
      if (!st->stage_col_beg && d->loc.kind == SP_KIND_OBJECTIVE) return KXERR_INTERNAL_ERROR;
      const int rc = sp_write_stoc_value(st, s, d->loc.block, d->loc.pos, d->loc.kind, d->values[o]);
      if (rc) return rc;
    }
    if (prob) *prob *= d->probs[o];
    return 0;
  }
  if (is_blocks(*ev)) {
    const BlockEventData *b = ev->block;
    if (o < 0 || o >= b->nrealz) return KXERR_INTERNAL_ERROR;
    if (ev->stage == s) {
      const BlockRealization &z = b->realz[o];
      for (int k = 0; k < z.n; ++k) {
        const int rc = sp_write_stoc_value(st, s, z.blocks[k], z.positions[k], z.kinds[k], z.values[k]);
        if (rc) return rc;
      }
    }
    if (prob) *prob *= b->probs[o];
    return 0;
  }
  return KXERR_FEATURE_NOT_YET_SUPPORTED;
}

int sp_apply_explicit_node(StocStruct *st, int s, const ScenarioTable *table, int p, double *prob) {
  if (!st || !table || !table->level_nodes || !table->level_count) return KXERR_ILLEGAL_NULL_POINTER;
  if (s < 0 || s >= st->nstages || p < 0 || p >= table->level_count[s]) return KXERR_INTERNAL_ERROR;
  const ScenarioNode *node = table->level_nodes[s][p];
  const ScenarioChanges &c = node->changes;
  for (int k = 0; k < c.n; ++k) {
    const int kind = c.kinds[k];
    if (kind > 0 || (kind < SP_KIND_RHS && kind != SP_KIND_INSTRUCTION)) return KXERR_INTERNAL_ERROR;
    const int rc = sp_write_stoc_value(st, s, c.blocks[k], c.positions[k], kind, c.values[k]);
    if (rc) return rc;
  }
  if (prob) *prob *= node->prob;
  return 0;
}

int sp_set_node_outcomes(StocStruct *st, EventTree *tree, int k, double *prob) {
  if (!st || !tree) return KXERR_ILLEGAL_NULL_POINTER;
  if (prob) *prob = 1.0;
  if (k < 0) return KXERR_INTERNAL_ERROR;
  int s = -1;
  int rc = sp_node_stage(st, tree, k, &s);
  if (rc) return rc;
  if (!st->cur_nodes) return KXERR_INFORMATION_NOT_AVAILABLE;
  // A node writes only the elements it changes, so another node's leftovers must be reset first.
  // An entry of -1 means no node is loaded.
  if (!(tree->tflags & 0x1000) && st->cur_nodes[s] != k && st->cur_nodes[s] != -1) {
    rc = spc_reset_stage_values(st, s);
    if (rc) return rc;
  }
  // The values are already in place, so only the probability is needed.
  if (st->cur_nodes[s] == k) return sp_node_probability(st, tree, k, prob);
  int m = 0;
  rc = sp_decode_node(st, tree, k, &s, &m);
  if (rc) return rc;
  // Collected locally, so a failure part way leaves the caller's value at 1.
  double p = 1.0;
  for (int i = 0; i < m; ++i) {
    const StocEvent &e = tree->events[i];
    if (!is_discrete(e) && !is_blocks(e)) return KXERR_FEATURE_NOT_YET_SUPPORTED;
    rc = sp_apply_event_outcome(st, s, &e, tree->digits[i], &p);
    if (rc) return rc;
  }
  if (tree->nexplicit > 0) {
    rc = sp_apply_explicit_node(st, s, tree->scen_table, tree->digits[m], &p);
    if (rc) return rc;
  }
  // Recorded only after every write has succeeded; otherwise a retry would take the shortcut above
  // with incomplete values.
  st->cur_nodes[s] = k;
  if (prob) *prob = p;
  return 0;
}
