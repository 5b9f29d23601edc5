// The stochastic element index.  Every element that an event or an explicit scenario
// changes is first flagged (one flag per bound, cost and right-hand side of a stage and
// one per entry of a stage-pair block), so that an element changed by several events
// is listed and registered once; the flagged elements are then listed by stage and
// kind with their core values.
#include "stoch/element_index.h"

#include <vector>

#include "model/model.h"
#include "stoch/element_locate.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"

namespace {

// Flags of one stage's bounds, costs and right-hand sides and of every block's entries.
struct Flags {
  // The inner sizes set by make_flags double as the range limits that set_flag checks positions
  // against.
  std::vector<std::vector<char>> lb, ub, obj, rhs;  // per stage
  std::vector<std::vector<char>> entry;             // per block
};

// Columns a stage's bound flags must cover: local columns when the core is cut by
// stage, the core's own column indices otherwise.
int bound_span(const StocStruct *st, int s) {
  if (st->stage_col_beg) return st->stage_col_beg[s + 1] - st->stage_col_beg[s];
  return st->ncols;
}

// The row counterpart of bound_span: a stage's own row count when the rows are cut by stage,
// otherwise all rows of the core, so right-hand-side positions are then core row indices.
int row_span(const StocStruct *st, int s) {
  if (st->stage_row_beg) return st->stage_row_beg[s + 1] - st->stage_row_beg[s];
  return st->nrows;
}

// Must run before walk_elements marks anything, since a vector left empty would make set_flag
// reject every position. nblocks and each block's nnz have to be final by then.
void make_flags(const StocStruct *st, Flags *f) {
  const int ns = st->nstages;
  f->lb.resize(ns);
  f->ub.resize(ns);
  f->obj.resize(ns);
  f->rhs.resize(ns);
  for (int s = 0; s < ns; ++s) {
    const int n = bound_span(st, s), m = row_span(st, s);
    f->lb[s].assign(n, 0);
    f->ub[s].assign(n, 0);
    f->obj[s].assign(n, 0);
    f->rhs[s].assign(m, 0);
  }
  f->entry.resize(st->nblocks);
  for (int b = 0; b < st->nblocks; ++b) f->entry[b].assign(st->blocks[b].nnz, 0);
}

// Setting a flag twice is harmless, which is what merges repeated changes of one element. A
// position outside the vector returns false, and flag_element turns that into an internal error.
bool set_flag(std::vector<char> &v, int p) {
  if (p < 0 || p >= static_cast<int>(v.size())) return false;
  v[p] = 1;
  return true;
}

// Hands every element's location to mark(stage, block, position, kind) and every value
// and probability of the events to value(v).
template <typename Mark, typename Value>
int walk_elements(const EventTree *tree, Mark mark, Value value) {
  // A nonzero code from either callback ends the walk at once and is returned, so flags set up to
  // that point stay set and the caller has to give up on the build.
  for (int e = 0; e < tree->nevents; ++e) {
    const StocEvent &ev = tree->events[e];
    int rc = 0;
    if (ev.type == SP_EVENT_BLOCK_OTHER || ev.type == SP_EVENT_BLOCK_OTHER + 1 ||
        ev.type == SP_EVENT_BLOCK_OTHER + 2)
      return KXERR_FEATURE_NOT_YET_SUPPORTED;
    // A discrete event has one location with many outcomes, so it is marked once, while its values
    // and then its probabilities go to the value callback.
    if (ev.type == SP_EVENT_DISCRETE && ev.discrete) {
      const DiscreteIndepData *d = ev.discrete;
      rc = mark(ev.stage, d->loc.block, d->loc.pos, d->loc.kind);
      for (int k = 0; !rc && k < d->n; ++k) rc = value(d->values[k], d->loc.kind);
      for (int k = 0; !rc && k < d->n; ++k) rc = value(d->probs[k], d->loc.kind);
    } else if (ev.type == SP_EVENT_BLOCKS && ev.block) {
      // Each realization carries its own list of locations, so an element is marked again for each
      // realization that changes it. The realization's probability is handed over once per changed
      // element, not once per realization.
      const BlockEventData *b = ev.block;
      for (int r = 0; !rc && r < b->nrealz; ++r) {
        const BlockRealization &z = b->realz[r];
        for (int k = 0; !rc && k < z.n; ++k) {
          rc = mark(ev.stage, z.blocks[k], z.positions[k], z.kinds[k]);
          if (!rc) rc = value(z.values[k], z.kinds[k]);
          if (!rc) rc = value(b->probs[r], z.kinds[k]);
        }
      }
    } else if (ev.param) {
      // A parametric event has no outcomes to hand over here, only the location it changes.
      rc = mark(ev.stage, ev.param->loc.block, ev.param->loc.pos, ev.param->loc.kind);
    }
    if (rc) return rc;
  }
  // Explicit scenarios: the changes of every node, at the node's stage (the root is
  // stage 0, each level below one stage later).
  const ScenarioTable *t = tree->scen_table;
  // The tree is reached through its first leaf, so without leaves there is nothing to climb from
  // and the walk ends after the events.
  if (!t || tree->nexplicit <= 0 || !t->leaves || !t->leaves[0]) return 0;
  const ScenarioNode *root = t->leaves[0];
  while (root->parent) root = root->parent;
  // An explicit stack replaces recursion, so the depth of the tree does not matter. Children are
  // visited last first, which has no effect on the flags.
  std::vector<std::pair<const ScenarioNode *, int>> todo{{root, 0}};
  while (!todo.empty()) {
    // The pair is copied rather than bound by reference, because pop_back destroys the stack's
    // element on the next step.
    const auto [node, stage] = todo.back();
    todo.pop_back();
    const ScenarioChanges &c = node->changes;
    for (int k = 0; k < c.n; ++k) {
      int rc = mark(stage, c.blocks[k], c.positions[k], c.kinds[k]);
      if (!rc) rc = value(c.values[k], c.kinds[k]);
      if (rc) return rc;
    }
    for (int k = 0; k < node->nchildren; ++k) todo.push_back({node->children[k], stage + 1});
  }
  return 0;
}

// The flag of one element (instruction operands are the caller's).
int flag_element(const StocStruct *st, Flags *f, int s, int b, int p, int kind) {
  // The stage is checked before the switch because the bound, cost and right-hand-side cases index
  // the flag vectors by it directly.
  if (s < 0 || s >= st->nstages) return KXERR_INTERNAL_ERROR;
  bool ok = true;
  switch (kind) {
    // A fixed value moves both bounds, so the element later appears in the lower and in the upper
    // list and is registered under each of those kinds.
    case SP_KIND_FIXED: ok = set_flag(f->lb[s], p) && set_flag(f->ub[s], p); break;
    case SP_KIND_LOWER: ok = set_flag(f->lb[s], p); break;
    case SP_KIND_UPPER: ok = set_flag(f->ub[s], p); break;
    case SP_KIND_OBJECTIVE: ok = set_flag(f->obj[s], p); break;
    case SP_KIND_RHS: ok = set_flag(f->rhs[s], p); break;
    default:
      // Kinds of zero and above are matrix entries, located by block and position. A negative kind
      // without a case of its own, or a block out of range, is an error.
      if (kind < 0 || b < 0 || b >= st->nblocks) return KXERR_INTERNAL_ERROR;
      ok = set_flag(f->entry[b], p);
  }
  return ok ? 0 : KXERR_INTERNAL_ERROR;
}

// count lists, zeroed, into *arr (which must not exist yet).
int alloc_lists(StocTripleList **arr, int count) {
  // Refusing an existing array keeps a second build from overwriting the pointer. At least one
  // list is allocated even for a count of zero, so a built index stays distinguishable from one
  // not built.
  if (*arr) return KXERR_INTERNAL_ERROR;
  return sp_calloc(arr, count > 0 ? count : 1);
}

// Lists and registers the flagged bounds (and for an LP core the costs and right-hand
// sides) of every stage.
int list_stage_elements(StocStruct *st, const Flags &f, bool withCostsAndRhs) {
  // Slots 0 to 3 are lower bounds, upper bounds, costs and right-hand sides. An instruction-list
  // core fills only the first two here.
  const int kinds = withCostsAndRhs ? 4 : 2;
  for (int k = 0; k < kinds; ++k) {
    int rc = alloc_lists(&st->stage_stoc[k], st->nstages);
    if (!rc) rc = alloc_lists(&st->stage_stoc2[k], st->nstages);
    if (rc) return rc;
  }
  static const int kKinds[4] = {SP_KIND_LOWER, SP_KIND_UPPER, SP_KIND_OBJECTIVE, SP_KIND_RHS};
  for (int s = 0; s < st->nstages; ++s) {
    // Elements of a stage's own bounds, costs and right-hand sides are filed under its diagonal
    // block, which keeps equal local positions in different stages apart in the registry.
    const int d = sp_block_index(s, s);
    for (int k = 0; k < kinds; ++k) {
      const std::vector<char> &flags = k == 0 ? f.lb[s] : k == 1 ? f.ub[s] : k == 2 ? f.obj[s] : f.rhs[s];
      const int *beg = k == 3 ? st->stage_row_beg : st->stage_col_beg;
      for (int j = 0; j < static_cast<int>(flags.size()); ++j) {
        if (!flags[j]) continue;
        double v = 0.0;
        int rc = spc_get_core_value(st, d, j, kKinds[k], &v);
        if (!rc) rc = sp_triple_list_append(&st->stage_stoc[k][s], j, v, d);
        // stage_stoc keeps the position within the stage and stage_stoc2 the position in the whole
        // stage-ordered model. If stage 1's columns begin at 4, local column 2 is listed as 2 in
        // the first and 6 in the second. Without stage cuts both hold the same index.
        if (!rc) rc = sp_triple_list_append(&st->stage_stoc2[k][s], beg ? beg[s] + j : j, v, d);
        if (!rc) rc = spc_register_stoc_element(st, j, v, kKinds[k], d, s);
        if (rc) return rc;
      }
    }
  }
  return 0;
}

// Step 6 of both builders: no node applied at any stage, and the change records.
int finish_index(StocStruct *st, StocData *group) {
  // Arrays that already exist are kept and only reset. Without a group, just the current-node
  // array is prepared.
  const int ns = st->nstages;
  if (!st->cur_nodes && sp_calloc(&st->cur_nodes, ns)) return KXERR_NOT_ENOUGH_MEMORY;
  for (int s = 0; s < ns; ++s) st->cur_nodes[s] = -1;
  if (!group) return 0;
  if (!group->col_records) {
    if (sp_calloc(&group->col_records, st->ncols > 0 ? st->ncols : 1)) return KXERR_NOT_ENOUGH_MEMORY;
    // The record count is the true number of columns, although one record is allocated even when
    // there are none.
    group->ncol_records = st->ncols;
  }
  if (!group->node_work && sp_calloc(&group->node_work, ns)) return KXERR_NOT_ENOUGH_MEMORY;
  if (!group->node_work2 && sp_calloc(&group->node_work2, ns)) return KXERR_NOT_ENOUGH_MEMORY;
  for (int s = 0; s < ns; ++s) {
    group->node_work[s] = -1;
    group->node_work2[s] = 0;
  }
  return 0;
}

}  // namespace

// Gives the first slot of block (r, c) when the columns of all blocks are numbered block row by
// block row. Column stage i occurs in block rows i to r-1, hence r - i times before row r; the
// second loop adds the blocks to the left in row r. With 2 and 3 columns in stages 0 and 1, block
// (1, 0) starts at 2 and block (1, 1) at 4.
int spc_block_column_offset(const StocStruct *st, int r, int c) {
  if (!st || !st->stage_ncols) return 0;
  int slot = 0;
  for (int i = 0; i < r && i < st->nstages; ++i) slot += st->stage_ncols[i] * (r - i);
  for (int i = 0; i < c && i < st->nstages; ++i) slot += st->stage_ncols[i];
  return slot;
}

// The three arrays run in parallel and grow by 20 entries at a time. The capacity is raised only
// after all three have grown, so it never promises room that one of them lacks.
int sp_triple_list_append(StocTripleList *l, int index, double value, int lead) {
  if (!l) return KXERR_ILLEGAL_NULL_POINTER;
  if (l->count >= l->cap) {
    const int cap = l->cap + 20;
    if (sp_grow(&l->lead, l->cap, cap) || sp_grow(&l->idx, l->cap, cap) || sp_grow(&l->val, l->cap, cap))
      return KXERR_NOT_ENOUGH_MEMORY;
    l->cap = cap;
  }
  l->lead[l->count] = lead;
  l->idx[l->count] = index;
  l->val[l->count] = value;
  ++l->count;
  return 0;
}

// Appends the element to the registry of the owning StocData. Its place there is the element
// number that spc_map_stoc_rows stores, so the order of registration matters. The scan for
// duplicates covers the whole registry on each call.
int spc_register_stoc_element(StocStruct *st, int pos, double value, int kind, int block, int stage) {
  if (!st) return 0;
  StocParList *pl = st->back ? st->back->spars : nullptr;
  if (!pl) return KXERR_ILLEGAL_NULL_POINTER;
  for (int k = 0; k < pl->count; ++k) {
    if (pl->kind[k] != kind || pl->pos[k] != pos) continue;
    // An operand used in both the objective and the rows arrives twice from
    // spc_index_stoc_elements_ilist and is to be registered once, so the repeat succeeds quietly.
    if (kind == SP_KIND_INSTRUCTION) return 0;
    // The same position and kind in another block is a different element and the scan goes on; in
    // the same block it means an element was listed twice, which the flags should have ruled out.
    if (pl->block[k] == block) return KXERR_INTERNAL_ERROR;
  }
  if (pl->count >= pl->cap) {
    const int cap = pl->cap + 20;
    if (sp_grow(&pl->stage, pl->cap, cap) || sp_grow(&pl->block, pl->cap, cap) ||
        sp_grow(&pl->pos, pl->cap, cap) || sp_grow(&pl->kind, pl->cap, cap) ||
        sp_grow(&pl->value, pl->cap, cap))
      return KXERR_NOT_ENOUGH_MEMORY;
    pl->cap = cap;
  }
  pl->stage[pl->count] = stage;
  pl->block[pl->count] = block;
  pl->pos[pl->count] = pos;
  pl->kind[pl->count] = static_cast<std::int8_t>(kind);
  pl->value[pl->count] = value;
  ++pl->count;
  return 0;
}

// Works in three steps: flag, list matrix entries, then list bounds, costs and right-hand sides.
// Matrix entries therefore take the lowest element numbers, ordered by stage pair. A failure
// returns at once and leaves the lists built so far in place.
int spc_index_stoc_elements_lp(StocStruct *st, EventTree *tree, StocData *group) {
  if (!st || !tree) return KXERR_ILLEGAL_NULL_POINTER;
  if (!st->blocks || !st->stage_row_beg || !st->stage_col_beg) return KXERR_NO_STOCHASTIC_PARAMETERS_IN_CORE_FILE;
  // An existing pair_stoc marks an index that was already built, and a second build is refused
  // before any flag is set.
  if (st->pair_stoc) return KXERR_INTERNAL_ERROR;
  Flags f;
  make_flags(st, &f);
  // Only locations count for this core: the value callback ignores outcomes and probabilities, and
  // an instruction operand is an error because a linear core has no instruction list.
  int rc = walk_elements(
      tree,
      [&](int s, int b, int p, int kind) {
        if (kind == SP_KIND_INSTRUCTION) return KXERR_INTERNAL_ERROR;
        return flag_element(st, &f, s, b, p, kind);
      },
      [](double, int) { return 0; });
  if (rc) return rc;
  rc = alloc_lists(&st->pair_stoc, st->nblocks);
  if (rc) return rc;
  bool anyEntry = false;
  // Only pairs with c <= r are visited, so a row stage sees columns of its own and earlier stages.
  // The registered stage is the row stage r.
  for (int r = 0; r < st->nstages; ++r)
    for (int c = 0; c <= r; ++c) {
      const int b = sp_block_index(r, c);
      const StageBlock &blk = st->blocks[b];
      for (int k = 0; k < blk.nnz; ++k) {
        if (!f.entry[b][k]) continue;
        anyEntry = true;
        rc = sp_triple_list_append(&st->pair_stoc[b], k, blk.val[k], b);
        if (!rc) rc = spc_register_stoc_element(st, k, blk.val[k], SP_KIND_MATRIX, b, r);
        if (rc) return rc;
      }
    }
  if (anyEntry) {
    // Sizes the array by the same numbering that places the blocks. The offset at (nstages,
    // nstages) lies beyond the slots of every block visited below; for stages of 2 and 3 columns
    // it is 12, while the highest slot used is 6.
    st->nmisc_stoc = spc_block_column_offset(st, st->nstages, st->nstages);
    rc = alloc_lists(&st->misc_stoc, st->nmisc_stoc);
    if (rc) return rc;
    for (int r = 0; r < st->nstages; ++r)
      for (int c = 0; c <= r; ++c) {
        const int b = sp_block_index(r, c);
        const StageBlock &blk = st->blocks[b];
        const int first = spc_block_column_offset(st, r, c);
        for (int j = 0; j < blk.ncols; ++j)
          for (int k = blk.col_beg[j]; k < blk.col_beg[j + 1]; ++k) {
            // The same flagged entries are listed a second time, now by block column: the list is
            // chosen by column slot, and the index is the row in the whole stage-ordered model
            // instead of the position in the block. They are not registered again.
            if (!f.entry[b][k]) continue;
            rc = sp_triple_list_append(&st->misc_stoc[first + j], st->stage_row_beg[r] + blk.ent_row[k],
                                       blk.val[k], b);
            if (rc) return rc;
          }
      }
  }
  rc = list_stage_elements(st, f, true);
  if (rc) return rc;
  return finish_index(st, group);
}

// Counterpart of spc_index_stoc_elements_lp for an instruction-list core. Its bounds go through
// flags, but its operands are listed straight from the parameter table, so bounds get the lower
// element numbers.
int spc_index_stoc_elements_ilist(StocStruct *st, EventTree *tree, StocData *group) {
  if (!st || !tree) return KXERR_ILLEGAL_NULL_POINTER;
  if (!st->blocks) return KXERR_NO_STOCHASTIC_PARAMETERS_IN_CORE_FILE;
  // This builder makes no pair lists, so the first bound list serves as the mark of an index
  // already built.
  if (st->stage_stoc[0]) return KXERR_INTERNAL_ERROR;
  Flags f;
  make_flags(st, &f);
  // Only bounds are flagged; the outcomes of instruction operands go to the pools.
  int rc = walk_elements(
      tree,
      [&](int s, int b, int p, int kind) {
        if (kind == SP_KIND_FIXED || kind == SP_KIND_LOWER || kind == SP_KIND_UPPER)
          return flag_element(st, &f, s, b, p, kind);
        return 0;
      },
      [&](double v, int kind) { return kind == SP_KIND_INSTRUCTION ? spc_pool_add_value(st, v) : 0; });
  if (rc) return rc;
  rc = list_stage_elements(st, f, false);
  if (rc) return rc;
  // Slots 4 and 5 hold the operands that occur in rows and in the objective. They follow the four
  // kinds of list_stage_elements, of which 2 and 3 stay unallocated here.
  for (int k = 4; k < 6; ++k) {
    rc = alloc_lists(&st->stage_stoc[k], st->nstages);
    if (!rc) rc = alloc_lists(&st->stage_stoc2[k], st->nstages);
    if (rc) return rc;
  }
  const SparTable *t = st->spar_table;
  for (int k = 0; t && k < t->count; ++k) {
    const SparEntry &e = t->entries[k];
    if (e.stage < 0 || e.stage >= st->nstages) return KXERR_INVALID_STOCHASTIC_PARAMETER_INDEX;
    double v = e.value;
    // If the core lookup fails, the value stored in the parameter table is used instead of ending
    // the build.
    if (spc_get_core_value(st, k, k, SP_KIND_INSTRUCTION, &v)) v = e.value;
    for (int which = 4; which < 6; ++which) {
      // An operand found in both places joins both lists, and one that occurs in neither is
      // neither listed nor registered.
      const bool occurs = which == 5 ? e.nobj_occ > 0 : e.nrow_occ > 0;
      if (!occurs) continue;
      rc = sp_triple_list_append(&st->stage_stoc[which][e.stage], k, v, SP_NO_STAGE);
      // An operand is identified by its table index, which has no stage-local form, so both list
      // families get the same number.
      if (!rc) rc = sp_triple_list_append(&st->stage_stoc2[which][e.stage], k, v, SP_NO_STAGE);
      if (!rc) rc = spc_register_stoc_element(st, k, v, SP_KIND_INSTRUCTION, SP_NO_STAGE, e.stage);
      if (rc) return rc;
    }
  }
  return finish_index(st, group);
}

// Depends on the lists of one of the index builders: before they exist every count is zero and a
// later stage would be reported as having no stochastic parameters.
int spc_check_stage_contents(StocStruct *st, EventTree *, StocData *group) {
  if (!st) return KXERR_ILLEGAL_NULL_POINTER;
  StocData *s = st->back;
  for (int k = 0; k < st->nstages; ++k) {
    if (st->stage_nrows && st->stage_nrows[k] == 0) {
      sp_log(s, 1, "\n***Warning: No rows were assigned to stage %d.\n", k);
      // A stage 0 without rows only draws a warning, while a later stage without rows is an error.
      // Missing columns are an error at any stage.
      if (k > 0) return KXERR_NO_ROWS_ASSIGNED_TO_STAGE;
    }
    if (st->stage_ncols && st->stage_ncols[k] == 0) {
      sp_log(s, 1, "\n***Error: No columns were assigned to stage %d.", k);
      return KXERR_NO_COLUMNS_ASSIGNED_TO_STAGE;
    }
  }
  auto count = [&](int kind, int stage) {
    const StocTripleList *a = st->stage_stoc[kind];
    // A kind whose lists were not allocated counts as zero, which lets the same code serve both
    // kinds of core.
    return a ? a[stage].count : 0;
  };
  // Totals in the order L, U, R, O, A, P5, P4.
  int totals[7] = {0, 0, 0, 0, 0, 0, 0};
  for (int k = 0; k < st->nstages; ++k) {
    int A = 0;
    // Matrix entries belong to the stage of their row, so the pairs (k, 0) to (k, k) are summed
    // for stage k.
    for (int c = 0; st->pair_stoc && c <= k; ++c) A += st->pair_stoc[sp_block_index(k, c)].count;
    const int L = count(0, k), U = count(1, k), O = count(2, k), R = count(3, k);
    const int P4 = count(4, k), P5 = count(5, k);
    const int any = A + L + U + O + R + P4 + P5;
    // Each stage after the first must have something random; stage 0 is the opposite case, where
    // random elements are accepted with a warning.
    if (any == 0 && k > 0) return KXERR_NO_STOCHASTIC_PARAMETERS_ASSIGNED_TO_STAGE;
    if (any > 0 && k == 0) sp_log(s, 1, "\n***Warning: Stage %d is not expecting any stochastic parameters.\n", 0);
    const int per[7] = {L, U, R, O, A, P5, P4};
    for (int i = 0; i < 7; ++i) totals[i] += per[i];
  }
  if (!s) return 0;
  int sum = 0;
  for (int i = 0; i < 7; ++i) {
    s->results.stoc_totals[i] = totals[i];
    sum += totals[i];
  }
  s->results.nspars_loaded = sum;
  if (!group) return 0;
  // Objective, right-hand-side, lower- and upper-bound change lists.
  const int caps[4] = {totals[3], totals[2], totals[0], totals[1]};
  for (int i = 0; i < 4; ++i) {
    // The previous list is released first, so running the check again replaces the lists with ones
    // of the new size.
    sp_idxval_free(&group->tree_lists[i]);
    int rc = 0;
    group->tree_lists[i] = sp_idxval_new(caps[i], &rc);
    if (rc) return rc;
  }
  return 0;
}

namespace {

// Row of the working code whose program holds code position p, -1 for none.
int program_row(const StocStruct *st, int p) {
  // Each program covers a half-open range: one that begins at 10 with length 4 holds positions 10
  // to 13. A missing program table ends the loop at once and gives -1.
  for (int i = 0; st->iprog_beg && st->iprog_b && i < st->nrows; ++i)
    if (p >= st->iprog_beg[i] && p < st->iprog_beg[i] + st->iprog_b[i]) return i;
  return -1;
}

// The rows (stage-ordered positions) and the column code of registry element k.
int element_rows(const StocStruct *st, const StocParList *pl, int k, std::vector<int> *rows, int *col) {
  // Clearing first lets the caller reuse one vector for all elements. Bounds, and costs with a
  // valid block, leave it empty and do not touch the column code, which is then not read.
  rows->clear();
  const int kind = pl->kind[k], b = pl->block[k], p = pl->pos[k];
  if (kind >= 0) {
    if (!st->blocks || b < 0 || b >= st->nblocks || !st->stage_row_beg || !st->stage_col_beg)
      return KXERR_INTERNAL_ERROR;
    const StageBlock &blk = st->blocks[b];
    if (p < 0 || p >= blk.nnz) return KXERR_INTERNAL_ERROR;
    // Block-local row and column become positions in the whole model by adding the start of the
    // block's row stage and column stage.
    rows->push_back(st->stage_row_beg[blk.rstage] + blk.ent_row[p]);
    *col = st->stage_col_beg[blk.cstage] + blk.ent_col[p];
  } else if (kind == SP_KIND_RHS) {
    if (!st->stage_row_beg) return KXERR_INTERNAL_ERROR;
    rows->push_back(st->stage_row_beg[pl->stage[k]] + p);
    *col = KX_COL_RHS;
  } else if (kind == SP_KIND_INSTRUCTION) {
    const SparTable *t = st->spar_table;
    if (!t || p < 0 || p >= t->count) return KXERR_ILLEGAL_NULL_POINTER;
    const SparEntry &e = t->entries[p];
    for (int o = 0; o < e.nrow_occ; ++o) {
      const int i = program_row(st, e.row_occ[o]);
      if (i < 0) return KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS;
      // An operand may occur several times in one row's program, yet the row is to be listed once,
      // or it would get two slots for the same element.
      bool seen = false;
      for (int r : *rows) seen = seen || r == i;
      if (!seen) rows->push_back(i);
    }
    *col = KX_COL_STOC_PARAM;
  } else if (kind == SP_KIND_OBJECTIVE && b < 0) {
    return KXERR_INTERNAL_ERROR;
  }
  return 0;
}

}  // namespace

// Inverts the registry: for every row, the stochastic elements it contains. A first pass counts
// them, the lists are allocated to exactly that size, and a second pass fills them; both must skip
// the same rows or a list would overflow.
int spc_map_stoc_rows(StocStruct *st, StocParList *spars, SparSlotTable *slots) {
  if (!st) return 0;
  if (!spars || !slots) return KXERR_ILLEGAL_NULL_POINTER;
  if (slots->slots) return KXERR_INTERNAL_ERROR;
  const int m = st->nrows;
  std::vector<int> perRow(static_cast<size_t>(m > 0 ? m : 1), 0), rows;
  int col = 0;
  for (int k = 0; k < spars->count; ++k) {
    const int rc = element_rows(st, spars, k, &rows, &col);
    if (rc) return rc;
    for (int i : rows)
      if (i >= 0 && i < m) ++perRow[i];
  }
  if (sp_calloc(&slots->slots, m > 0 ? m : 1) || sp_calloc(&slots->used, m > 0 ? m : 1)) {
    mem_free(&slots->slots);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  slots->nrows = m;
  slots->nslots = 0;
  for (int i = 0; i < m; ++i) {
    // A row without stochastic elements keeps a null slot. Rows that have some are collected in
    // used in ascending order, so callers can visit just those nslots rows.
    if (perRow[i] == 0) continue;
    int rc = 0;
    slots->slots[i] = sp_idxval_new(perRow[i], &rc);
    if (rc) return rc;
    slots->slots[i]->key = i;
    slots->used[slots->nslots++] = i;
  }
  for (int k = 0; k < spars->count; ++k) {
    // The return code can be ignored, because the first pass already ran the same call for every
    // element and left on any error.
    element_rows(st, spars, k, &rows, &col);
    for (int i : rows) {
      if (i < 0 || i >= m) continue;
      IdxValList *l = slots->slots[i];
      // The entry pairs the element's registry number with its column, or with a special code for
      // a right-hand side or an instruction operand.
      l->idx[l->count] = k;
      l->val[l->count] = col;
      ++l->count;
    }
  }
  return 0;
}
