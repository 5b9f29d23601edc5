// Release of a stochastic record and of every record it owns.  Every operation
// accepts null at every level.
#include "factor/containers.h"
#include "model/model.h"
#include "model/solver_memory.h"
#include "runtime/avl.h"
#include "stoch/stoc_data.h"
#include "stoch/nbd.h"
#include "stoch/sbd_records.h"
#include "stoch/stoc_mem.h"
#include "model/model_life.h"

// The int result and void ** argument give the same shape as the array releases below; the result
// is 0 in each case.
int sp_free_ptr(void **p) {
  if (p && *p) mem_free(p);
  return 0;
}

// The inner arrays go before the holder, because they can be reached only through it. The same
// order holds in every release here.
int sp_free_two_arrays(void **p) {
  if (!p || !*p) return 0;
  SpTwoArrays *r = static_cast<SpTwoArrays *>(*p);
  mem_free(&r->first);
  mem_free(&r->second);
  mem_free(p);
  return 0;
}

int sp_free_three_arrays(void **p) {
  if (!p || !*p) return 0;
  SpThreeArrays *r = static_cast<SpThreeArrays *>(*p);
  mem_free(&r->first);
  mem_free(&r->second);
  mem_free(&r->third);
  mem_free(p);
  return 0;
}

void sp_free_event_buffer(void **p) {
  if (!p || !*p) return;
  SpEventBuffer *b = static_cast<SpEventBuffer *>(*p);
  // The entries pointer is tested in the loop condition, so a buffer whose count is set but whose
  // array was never allocated is skipped.
  for (int k = 0; b->entries && k < b->count; ++k) {
    mem_free(&b->entries[k].first);
    mem_free(&b->entries[k].second);
    mem_free(&b->entries[k].third);
  }
  mem_free(&b->entries);
  mem_free(&b->extra);
  mem_free(p);
}

// Releases what the event refers to but not the event itself, which is an element of the tree's
// event array. Each of the three payloads is tested by itself, and its sample is deleted before
// the payload that holds the pointer.
void sp_event_free(StocEvent *e) {
  if (!e) return;
  if (DiscreteIndepData *d = e->discrete) {
    KXsampDelete(&d->samp);
    mem_free(&d->values);
    mem_free(&d->probs);
    mem_free(&e->discrete);
  }
  if (BlockEventData *b = e->block) {
    KXsampDelete(&b->samp);
    // Each realization owns four arrays of its own, so they must go before the realization array.
    for (int r = 0; b->realz && r < b->nrealz; ++r) {
      BlockRealization &z = b->realz[r];
      mem_free(&z.blocks);
      mem_free(&z.positions);
      mem_free(&z.kinds);
      mem_free(&z.values);
    }
    mem_free(&b->realz);
    mem_free(&b->probs);
    mem_free(&e->block);
  }
  if (ParamIndepData *p = e->param) {
    KXsampDelete(&p->samp);
    mem_free(&e->param);
  }
}

// Empties the table but keeps the table object, which free_structure releases afterwards.
void sp_free_spar_entries(SparTable *table) {
  if (!table) return;
  for (int k = 0; table->entries && k < table->count; ++k) {
    mem_free(&table->entries[k].obj_occ);
    mem_free(&table->entries[k].row_occ);
  }
  mem_free(&table->entries);
  table->count = 0;
}

// The changes are embedded in nodes and in the staging array, so only their arrays are freed.
// Count and capacity return to zero together, which leaves an empty list.
void sp_scenario_changes_free(ScenarioChanges *c) {
  if (!c) return;
  mem_free(&c->blocks);
  mem_free(&c->positions);
  mem_free(&c->kinds);
  mem_free(&c->values);
  c->n = c->cap = 0;
}

namespace {

// Frees a scenario node with its subtree.  The depth is the number of stages.
void free_scenario_node(ScenarioNode *node) {
  if (!node) return;
  // Children go first, since the array that leads to them is freed right after the loop.
  for (int k = 0; k < node->nchildren; ++k) free_scenario_node(node->children[k]);
  mem_free(&node->children);
  sp_scenario_changes_free(&node->changes);
  mem_free(&node);
}

}  // namespace

// Releases the pending changes, then the node tree, then the arrays that index it. The leaves
// array must outlive the tree walk because the climb to the root starts from its first entry.
void sp_scenario_table_free(ScenarioTable **pt) {
  if (!pt || !*pt) return;
  ScenarioTable *t = *pt;
  for (int s = 0; t->staging && s < t->nstaging; ++s) sp_scenario_changes_free(&t->staging[s]);
  mem_free(&t->staging);
  // Every node hangs below the root of scenario 0.
  if (t->leaves && t->leaves[0]) {
    ScenarioNode *root = t->leaves[0];
    while (root->parent) root = root->parent;
    free_scenario_node(root);
  }
  mem_free(&t->leaves);
  if (t->level_nodes)
    for (int s = 0; s < t->nstaging; ++s) mem_free(&t->level_nodes[s]);
  mem_free(&t->level_nodes);
  mem_free(&t->level_count);
  mem_free(pt);
}

void sp_chance_set_free(ChanceSet *c) {
  if (!c) return;
  for (int k = 0; c->items && k < c->count; ++k) {
    ChanceConstraint &cc = c->items[k];
    mem_free(&cc.rows);
    mem_free(&cc.ordinal);
    mem_free(&cc.position);
    mem_free(&cc.scen_col);
    // The outcomes form a tree with its own destroy function, which receives the pointer by value;
    // the field is therefore cleared by hand.
    if (cc.outcomes) avl_destroy(cc.outcomes);
    cc.outcomes = nullptr;
  }
  mem_free(&c->items);
  mem_free(&c->row_cc);
  mem_free(&c->deteqc_row_stage);
  mem_free(&c->deteqc_col_stage);
  c->deteqc_nrows = c->deteqc_ncols = 0;
  c->count = c->cap = c->nrows_total = c->ntype1 = 0;
}

// Drops the maps alone and leaves the rest of the list in place. With nmaps at zero, later loops
// over the maps do nothing.
void sp_spar_maps_free(StocParList *pl) {
  if (!pl) return;
  for (int k = 0; pl->maps && k < pl->nmaps; ++k) {
    SparMap &m = pl->maps[k];
    mem_free(&m.rows);
    mem_free(&m.cols);
    mem_free(&m.values);
    mem_free(&m.signs);
  }
  mem_free(&pl->maps);
  pl->nmaps = pl->nmapped = 0;
}

void sp_spar_list_free(StocParList **pl) {
  if (!pl || !*pl) return;
  StocParList *l = *pl;
  sp_spar_maps_free(l);
  mem_free(&l->stage);
  mem_free(&l->block);
  mem_free(&l->pos);
  mem_free(&l->kind);
  mem_free(&l->value);
  mem_free(&l->bench_values);
  // Holds one separately allocated array for each of the count parameters, so the rows go before
  // the table of pointers.
  if (l->aux_array)
    for (int k = 0; k < l->count; ++k) mem_free(&l->aux_array[k]);
  mem_free(&l->aux_array);
  mem_free(pl);
}

void sp_slot_table_free(SparSlotTable **pt) {
  if (!pt || !*pt) return;
  SparSlotTable *t = *pt;
  // build_record creates this table with no slots, so the array is tested before the row lists are
  // walked.
  for (int i = 0; t->slots && i < t->nrows; ++i) sp_idxval_free(&t->slots[i]);
  mem_free(&t->slots);
  mem_free(&t->used);
  mem_free(pt);
}

void sp_triple_list_free(StocTripleList *l) {
  if (!l) return;
  mem_free(&l->lead);
  mem_free(&l->idx);
  mem_free(&l->val);
  mem_free(&l->extra);
  l->count = l->cap = 0;
}

// Frees the arrays of one block; the block itself is an element of the structure's block array and
// goes with it.
void sp_block_free(StageBlock *b) {
  if (!b) return;
  mem_free(&b->ent_col);
  mem_free(&b->ent_row);
  mem_free(&b->col_beg);
  mem_free(&b->val);
  mem_free(&b->row_type);
  mem_free(&b->cone_beg);
  mem_free(&b->cone_col);
  mem_free(&b->cone_type);
  mem_free(&b->lb);
  mem_free(&b->ub);
  mem_free(&b->cost);
  mem_free(&b->rhs);
  mem_free(&b->col_type);
}

// Leaves nblocks unchanged on purpose of its caller: free_structure still needs it as the length
// of pair_stoc.
void sp_stage_blocks_free(StocStruct *st) {
  if (!st) return;
  for (int b = 0; st->blocks && b < st->nblocks; ++b) sp_block_free(&st->blocks[b]);
  mem_free(&st->blocks);
}

namespace {

// Frees an array of n lists with their contents. The caller must pass the length the array was
// made with, as nothing in the array records it.
void free_list_array(StocTripleList **pa, int n) {
  if (!pa || !*pa) return;
  for (int k = 0; k < n; ++k) sp_triple_list_free(&(*pa)[k]);
  mem_free(pa);
}

void free_int_rows(int ***pa, int n) {
  if (!pa || !*pa) return;
  for (int k = 0; k < n; ++k) mem_free(&(*pa)[k]);
  mem_free(pa);
}

// The stage count is a parameter because it is kept in the structure, not in the tree; it gives
// the number of rows in ring_next and ring_prev.
void free_tree(EventTree *t, int nstages) {
  for (int k = 0; t->events && k < t->nevents; ++k) sp_event_free(&t->events[k]);
  mem_free(&t->events);
  t->nevents = t->events_cap = 0;
  mem_free(&t->stage_nspar);
  mem_free(&t->stage_dnodes);
  mem_free(&t->stage_node_beg);
  mem_free(&t->stage_combos);
  mem_free(&t->node_parent);
  mem_free(&t->first_child);
  mem_free(&t->node_mark);
  free_int_rows(&t->ring_next, nstages);
  free_int_rows(&t->ring_prev, nstages);
  sp_scenario_table_free(&t->scen_table);
  mem_free(&t->path);
  mem_free(&t->digits);
  mem_free(&t->aggr_scheme);
  mem_free(&t->last_stage_flag);
  mem_free(&t->stage_scen);
  mem_free(&t->scen_prob);
  // These are whole models, so they go through the model release and not through mem_free.
  mdl_delete_kept(&t->deteqi_model);
  mdl_delete_kept(&t->deteqe_model);
  mdl_delete_kept(&t->deteqc_model);
}

void free_names(NameList *n) {
  mem_free(&n->names);
  mem_free(&n->text);
  mem_free(&n->offsets);
  n->count = 0;
}

void free_structure(StocStruct *st) {
  // The stage count sizes the six pairs of stage lists and the stage_deps rows below.
  const int ns = st->nstages;
  sp_stage_blocks_free(st);
  free_list_array(&st->pair_stoc, st->nblocks);
  for (int k = 0; k < 6; ++k) {
    free_list_array(&st->stage_stoc[k], ns);
    free_list_array(&st->stage_stoc2[k], ns);
  }
  free_list_array(&st->misc_stoc, st->nmisc_stoc);
  free_int_rows(&st->stage_deps, ns);
  mem_free(&st->stage_row_beg);
  mem_free(&st->stage_col_beg);
  mem_free(&st->stage_nrows);
  mem_free(&st->stage_ncols);
  mem_free(&st->stage_nints);
  mem_free(&st->row_order);
  mem_free(&st->col_order);
  mem_free(&st->row_pos);
  mem_free(&st->col_pos);
  mem_free(&st->row_stage);
  mem_free(&st->col_stage);
  mem_free(&st->cone_stage);
  mem_free(&st->cur_nodes);
  mem_free(&st->stage_nnz);
  mem_free(&st->stage_work);
  mem_free(&st->icode);
  mem_free(&st->iprog_a);
  mem_free(&st->iprog_len);
  mem_free(&st->iprog_beg);
  mem_free(&st->iprog_b);
  mem_free(&st->pool);
  // xpool gets no release of its own; it is only cleared once the pool is gone.
  st->xpool = nullptr;
  if (st->spar_table) {
    sp_free_spar_entries(st->spar_table);
    mem_free(&st->spar_table);
  }
  mem_free(&st->core_vals);
  mem_free(&st->core_vals2);
  mem_free(&st->stage_ones);
  mem_free(&st->sample_sizes);
  mdl_delete_kept(&st->core);
  mdl_delete_kept(&st->scen_model);
}

}  // namespace

// Releases a complete or half-built record and everything it owns. It is also the cleanup path of
// build_record, so each member may still be null.
int sp_stoc_free(StocData **ps) {
  if (!ps || !*ps) return 0;
  StocData *s = *ps;
  // A sampled copy is a record of the same type owned by this one, so it is released by recursion,
  // with its own copies if it has them.
  sp_stoc_free(&s->sampled);
  NbdContext *nbd = static_cast<NbdContext *>(s->nbd_rec);
  // The context is passed through a typed local, so the release can clear only that local; the
  // record's untyped field is cleared separately.
  nbd_free_context(&nbd);
  s->nbd_rec = nullptr;
  SbdContext *sbd = static_cast<SbdContext *>(s->sbd_rec);
  sbd_free_context(&sbd);
  s->sbd_rec = nullptr;
  free_tree(&s->tree, s->stoc.nstages);
  sp_free_event_buffer(&s->rd_events);
  sp_free_two_arrays(&s->rd_dist);
  mem_free(&s->rd_array);
  sp_free_three_arrays(&s->rd_chance);
  sp_free_three_arrays(&s->rd_scen);
  // The loop takes a reference to each slot, so the release acts on the record's own pointers and
  // not on copies.
  for (IdxValList *&l : s->tree_lists) sp_idxval_free(&l);
  if (s->col_records)
    for (int j = 0; j < s->ncol_records; ++j) sp_idxval_free(&s->col_records[j]);
  mem_free(&s->col_records);
  mem_free(&s->node_work);
  mem_free(&s->node_work2);
  sp_spar_list_free(&s->spars);
  sp_slot_table_free(&s->spar_slots);
  sp_chance_set_free(&s->chance);
  if (s->corr) {
    // la_spmat_free receives the matrix by value and the holder is freed in a second step.
    la_spmat_free(s->corr);
    mem_free(&s->corr);
  }
  free_structure(&s->stoc);
  free_names(&s->spar_names);
  free_names(&s->scen_names);
  free_names(&s->cc_names);
  opt_release_name_table(&s->spar_hash, &s->spar_hash_used);
  opt_release_name_table(&s->scen_hash, &s->scen_hash_used);
  mem_free(&s->time_prob_name);
  mem_free(&s->stoc_prob_name);
  mem_free(&s->deteq_imap.data);
  mem_free(&s->deteq_dmap.data);
  mem_free(&s->deteq_cmap.data);
  mem_free(&s->basis_deteq.data);
  mem_free(&s->basis_ws.data);
  mem_free(&s->ws_map.data);
  mem_free(&s->node_primal.data);
  mem_free(&s->node_dual.data);
  mem_free(&s->bench_work);
  mem_free(&s->ws_work);
  if (s->rg) KXdisposeRG(&s->rg);
  mem_free(ps);
  return 0;
}
