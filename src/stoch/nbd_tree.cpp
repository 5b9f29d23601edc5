// The nested Benders tree: consecutive periods aggregated into stages, one node per
// event-tree node at the first period of its stage (with its sub-nodes down to the
// stage's last period), the buckets of its children, and the holder of its node model.
#include <cstdio>
#include <new>

#include "model/model.h"
#include "stoch/event_tree_ops.h"
#include "stoch/nbd.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "model/model_life.h"

namespace {

void tree_log(StocData *s, int level, const char *line) {
  if (!s->log_fn || (s->flags & SP_F_QUIET) || s->opt.print_level < level) return;
  s->log_fn(s, line, s->log_data);
}

bool list_nonempty(StocTripleList *const *lists, int t) { return lists && *lists && (*lists)[t].count > 0; }

// Whether any stochastic element touches the periods of a node.
bool node_deterministic(const StocStruct *st, int t0, int span) {
  // Only pairs within the node's own periods count: coefficients on earlier periods reach the node
  // through its right-hand side, not its matrix. For periods 2 and 3 the pairs are (2,2), (3,2)
  // and (3,3).
  for (int t = t0; t < t0 + span; ++t) {
    for (int tp = t0; tp <= t; ++tp)
      if (st->pair_stoc && st->pair_stoc[sp_block_index(t, tp)].count > 0) return false;
    for (int k = 0; k < 3; ++k)
      if (list_nonempty(&st->stage_stoc[k], t)) return false;
  }
  return true;
}

}  // namespace

// Turns the aggregation scheme into the table of first periods. With 5 periods and a scheme of 1,
// 2 the widths are 1, 2, 1, 1 and first becomes 0, 1, 3, 4, 5; the closing entry lets stage i end
// at first[i + 1] - 1.
NbdTree *nbd_alloc_tree(StocData *s, int *error) {
  *error = 0;
  const int P = s->stoc.nstages;
  NbdTree *t = new (std::nothrow) NbdTree;
  if (!t) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  // Every container of the tree and the scheme's spans are sized here, where a failure
  // hands the tree back with the error (the caller frees it with its context).
  std::vector<int> span;
  try {
    span.assign(static_cast<size_t>(P), 0);
    t->stage_flags.assign(static_cast<size_t>(P) + 1, 0);
    // At least 1, because nbd_new_node divides by it.
    t->bucket_size.assign(static_cast<size_t>(P), s->opt.bucket_size > 1 ? s->opt.bucket_size : 1);
    t->first.assign(static_cast<size_t>(P) + 1, 0);
    // The extremes start reversed, so that the first node counted replaces both.
    t->max_children.assign(static_cast<size_t>(P), -2147483647 - 1);
    t->min_children.assign(static_cast<size_t>(P), 2147483647);
    t->stage_first.assign(static_cast<size_t>(P), nullptr);
  } catch (const std::bad_alloc &) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
    return t;
  }
  t->reltol = s->opt.reloptol;
  t->abstol = s->opt.absoptol;
  // The scheme: entry s is the number of periods of stage s.  At most the number of
  // periods is taken over; longer schemes are reported below.
  const int *scheme = s->tree.aggr_scheme;
  const int len = scheme ? s->tree.aggr_groups : 0;
  for (int i = 0; i < len && i < P; ++i) span[static_cast<size_t>(i)] = scheme[i];
  int total = 0, count = 0;
  while (total < P) {
    t->first[static_cast<size_t>(count)] = total;
    // An entry that is not positive counts as one period. As every width is at least 1, count
    // cannot pass P and span is read within its size.
    const int w = span[static_cast<size_t>(count)] > 0 ? span[static_cast<size_t>(count)] : 1;
    total += w;
    ++count;
  }
  // A stage may not run past the last period: 3 periods with a scheme of 2, 2 reach 4 and fail.
  if (total > P) {
    *error = KXERR_INTERNAL_ERROR;
    return t;
  }
  t->nstages = count;
  t->first[static_cast<size_t>(count)] = P;
  char line[160];
  if (count < P || len > P) {
    for (int i = count; i < len; ++i) {
      if (scheme[i] == 0) continue;
      std::snprintf(line, sizeof line, "\nWarning: ignoring existing data beyond aggregate stage %d", i);
      tree_log(s, 1, line);
      break;
    }
  }
  for (int i = 0; i + 1 < count; ++i) t->stage_flags[static_cast<size_t>(i)] |= NBD_ST_LATER;
  if (s->opt.share_begstage >= 0) {
    int b = count - 1;
    // Sharing begins at the first stage after the root whose last period is not before
    // share_begstage. With first at 0, 1, 3, 4, 5 and a share_begstage of 3, stage 1 ends at
    // period 2 and stage 2 at period 3, so b is 2.
    for (int i = 1; i < count; ++i)
      if (t->first[static_cast<size_t>(i) + 1] > s->opt.share_begstage) {
        b = i;
        break;
      }
    for (int i = b; i <= count - 2; ++i) t->stage_flags[static_cast<size_t>(i)] |= NBD_ST_SHARED | NBD_ST_STASH;
  }
  // The last stage is always shared but needs no stash flag, since its nodes have no buckets and
  // thus no cuts.
  t->stage_flags[static_cast<size_t>(count) - 1] |= NBD_ST_SHARED;
  for (int i = 0; i < count; ++i) {
    const bool shared = t->stage_flags[static_cast<size_t>(i)] & NBD_ST_SHARED;
    std::snprintf(line, sizeof line, shared ? "Stage %d spans time periods %d-%d (s)\n" : "Stage %d spans time periods %d-%d\n",
                  i, t->first[static_cast<size_t>(i)], t->first[static_cast<size_t>(i) + 1] - 1);
    tree_log(s, 1, line);
  }
  return t;
}

// On an error after the allocation the incomplete node is still returned, for the caller to attach
// or free. As a side effect node_mark gets each sub-node's position within the node, by which the
// model offsets are indexed.
NbdNode *nbd_new_node(StocData *s, int k, NbdTree *tree, int stage, int *childBeg, int *childEnd, int *error) {
  *error = 0;
  StocStruct *st = &s->stoc;
  EventTree *et = &s->tree;
  NbdNode *n = new (std::nothrow) NbdNode;
  if (!n) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  n->et_node = k;
  n->stage = stage;
  n->periods = tree->first[static_cast<size_t>(stage) + 1] - tree->first[static_cast<size_t>(stage)];
  int rc = sp_node_probability(st, et, k, &n->prob);
  if (rc) {
    *error = rc;
    return n;
  }
  int period = 0;
  rc = sp_node_stage(st, et, k, &period);
  if (rc) {
    *error = rc;
    return n;
  }
  int lo = k, hi = k + 1;
  try {
    for (int l = 0; l < n->periods; ++l) {
      int pos = 0;
      for (int q = lo; q < hi; ++q) {
        et->node_mark[q] = pos++;
        n->sub.push_back(q);
        n->sub_period.push_back(period + l);
      }
      // The nodes of a period are consecutive, so the children of lo to hi - 1 run from
      // first_child[lo] up to, but not including, first_child[hi]. In a binary tree numbered by
      // level, a root over two periods has sub-nodes 0, 1, 2 and children 3 to 6.
      const int nlo = et->first_child[lo], nhi = et->first_child[hi];
      lo = nlo;
      hi = nhi;
    }
    // Sub-node positions run over the whole node, period after period.
    for (size_t i = 0; i < n->sub.size(); ++i) et->node_mark[n->sub[i]] = static_cast<int>(i);
  } catch (const std::bad_alloc &) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
    return n;
  }
  n->flags = tree->stage_flags[static_cast<size_t>(stage)];
  if (stage + 1 >= tree->nstages) {
    lo = hi = 0;
    tree->max_children[static_cast<size_t>(stage)] = 0;
    tree->min_children[static_cast<size_t>(stage)] = 0;
  } else {
    const int c = hi - lo, b = tree->bucket_size[static_cast<size_t>(stage)];
    if (c > tree->max_children[static_cast<size_t>(stage)]) tree->max_children[static_cast<size_t>(stage)] = c;
    if (c < tree->min_children[static_cast<size_t>(stage)]) tree->min_children[static_cast<size_t>(stage)] = c;
    // Rounds up: 7 children in buckets of 3 make 3 buckets with bucket_beg 0, 3, 6, 7. Zero
    // children are a separate case, as the formula would give 1.
    n->nbuckets = c > 0 ? (c - 1) / b + 1 : 0;
    try {
      n->bucket_beg.resize(static_cast<size_t>(n->nbuckets) + 1);
      for (int i = 0; i < n->nbuckets; ++i) n->bucket_beg[static_cast<size_t>(i)] = i * b;
      n->bucket_beg[static_cast<size_t>(n->nbuckets)] = c;
      n->bucket_cut.assign(static_cast<size_t>(n->nbuckets), 0);
    } catch (const std::bad_alloc &) {
      *error = KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  if (childBeg) *childBeg = lo;
  if (childEnd) *childEnd = hi;
  return n;
}

NbdNode *nbd_build_subtree(StocData *s, int k, NbdTree *tree, int stage, int *error) {
  int lo = 0, hi = 0;
  NbdNode *n = nbd_new_node(s, k, tree, stage, &lo, &hi, error);
  if (!n || *error || stage + 1 >= tree->nstages) return n;
  try {
    // The space is reserved first, so push_back below cannot throw and lose a child that has no
    // owner yet.
    n->children.reserve(static_cast<size_t>(hi - lo));
  } catch (const std::bad_alloc &) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
    return n;
  }
  for (int c = lo; c < hi; ++c) {
    NbdNode *ch = nbd_build_subtree(s, c, tree, stage + 1, error);
    // The child is attached before the error test, so even a partly built one is reached when the
    // tree is freed.
    if (ch) {
      ch->parent = n;
      n->children.push_back(ch);
    }
    if (*error) return n;
  }
  return n;
}

// Gives the node a holder for its model; the model itself is loaded on the first activation. A
// node that already has a holder is left alone, which lets own_models run over the whole tree once
// the shared holders are in place.
int nbd_new_stage_model(StocData *s, NbdTree *tree, NbdNode *node, int enabled) {
  if (!enabled || node->sm) return 0;
  int period = 0;
  if (sp_node_stage(&s->stoc, &s->tree, node->et_node, &period)) return 0;
  if (period != tree->first[static_cast<size_t>(node->stage)]) return 0;
  NbdStageModel *m = new (std::nothrow) NbdStageModel;
  if (!m) return KXERR_NOT_ENOUGH_MEMORY;
  const StocStruct *st = &s->stoc;
  try {
    m->nsub = static_cast<int>(node->sub.size());
    m->col_off.assign(static_cast<size_t>(m->nsub) + 1, 0);
    m->row_off.assign(static_cast<size_t>(m->nsub) + 1, 0);
    // Offsets are running sums: sub-nodes of 3, 2 and 2 columns give col_off 0, 3, 5, 7, so
    // sub-node j owns the columns from col_off[j] to col_off[j + 1] - 1.
    for (int j = 0; j < m->nsub; ++j) {
      const int t = node->sub_period[static_cast<size_t>(j)];
      m->col_off[static_cast<size_t>(j) + 1] = m->col_off[static_cast<size_t>(j)] + st->stage_ncols[t];
      m->row_off[static_cast<size_t>(j) + 1] = m->row_off[static_cast<size_t>(j)] + st->stage_nrows[t];
    }
  } catch (const std::bad_alloc &) {
    delete m;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  m->flags = node_deterministic(st, period, node->periods) ? NBD_M_DETERMINISTIC : 0;
  if (s->tree.nexplicit > 0 && node->periods >= 2) m->flags |= NBD_M_MULTISCEN;
  if (period + node->periods < st->nstages) m->flags |= NBD_M_LATER;
  if (tree->stage_flags[static_cast<size_t>(node->stage)] & NBD_ST_SHARED) m->flags |= NBD_M_SHARED;
  m->loaded_node = node->et_node;
  m->nbuckets = node->nbuckets;
  node->sm = m;
  return 0;
}

namespace {

// Goes through the tree level by level, since the nodes of a stage can have different parents and
// are joined only by next. The sharing in nbd_build_stage_tree and the search in stash_loaded_node
// use these chains.
void link_stage(NbdTree *tree) {
  std::vector<NbdNode *> level{tree->root};
  for (int s = 0; s < tree->nstages && !level.empty(); ++s) {
    tree->stage_first[static_cast<size_t>(s)] = level.front();
    std::vector<NbdNode *> next;
    for (size_t i = 0; i < level.size(); ++i) {
      level[i]->next = i + 1 < level.size() ? level[i + 1] : nullptr;
      for (NbdNode *c : level[i]->children) next.push_back(c);
    }
    level.swap(next);
  }
}

int own_models(StocData *s, NbdTree *tree, NbdNode *n) {
  int rc = nbd_new_stage_model(s, tree, n, 1);
  for (NbdNode *c : n->children)
    if (!rc) rc = own_models(s, tree, c);
  return rc;
}

}  // namespace

NbdTree *nbd_build_stage_tree(StocData *s, NbdContext *ctx, int *error) {
  NbdTree *tree = nbd_alloc_tree(s, error);
  // The context gets the tree before the error is looked at, so nbd_free_context can release one
  // that is only partly built.
  if (ctx) ctx->tree = tree;
  if (!tree || *error) return tree;
  const int P = s->stoc.nstages;
  if (tree->first[static_cast<size_t>(tree->nstages)] != P) {
    *error = KXERR_INTERNAL_ERROR;
    return tree;
  }
  try {
    tree->root = nbd_build_subtree(s, 0, tree, 0, error);
    if (*error || !tree->root) {
      if (!*error) *error = KXERR_NOT_ENOUGH_MEMORY;
      return tree;
    }
    link_stage(tree);
  } catch (const std::bad_alloc &) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
    return tree;
  }
  char line[160];
  for (int st = 0; st < tree->nstages; ++st) {
    std::snprintf(line, sizeof line, "\nStage %d child nodes: (min,max)= (%d,%d)", st,
                  tree->min_children[static_cast<size_t>(st)], tree->max_children[static_cast<size_t>(st)]);
    tree_log(s, 0, line);
    NbdNode *first = tree->stage_first[static_cast<size_t>(st)];
    if (!first || !(tree->stage_flags[static_cast<size_t>(st)] & NBD_ST_SHARED)) continue;
    *error = nbd_new_stage_model(s, tree, first, 1);
    if (*error) return tree;
    for (NbdNode *n = first->next; n; n = n->next) {
      // A shared model holds the theta columns and sub-node layout of the node it was
      // built for; a node with other bucket or sub-node counts gets a model of its own.
      if (n->nbuckets == first->nbuckets && n->sub.size() == first->sub.size() &&
          n->sub_period == first->sub_period) {
        n->sm = first->sm;
        continue;
      }
      *error = nbd_new_stage_model(s, tree, n, 1);
      if (*error) return tree;
      n->sm->flags &= ~NBD_M_SHARED;
    }
  }
  *error = own_models(s, tree, tree->root);
  return tree;
}

// Of the nodes that share a model, the one it has loaded becomes the owner, so that it is freed
// once. If nodes 3, 4 and 5 share a model that holds 4, only 4 gets the flag.
void nbd_mark_model_owners(NbdNode *node) {
  if (!node) return;
  if (node->sm && node->sm->loaded_node == node->et_node) node->flags |= NBD_N_OWNER;
  else node->flags &= ~NBD_N_OWNER;
  for (NbdNode *c : node->children) nbd_mark_model_owners(c);
}

// Frees the node's model, stash and descendants but not the node, which the caller deletes.
// nbd_mark_model_owners must have covered the whole tree before: once an owner is freed, other
// nodes may still point to the deleted holder, and only their cleared flags keep them from reading
// it.
void nbd_free_subtree(NbdNode *node) {
  if (!node) return;
  if ((node->flags & NBD_N_OWNER) && node->sm) {
    // The node model goes with the record that owns it.
    if (node->sm->model) (void)mdl_delete_kept(&node->sm->model);
    delete node->sm;
  }
  node->sm = nullptr;
  for (NbdNode *c : node->children) {
    nbd_free_subtree(c);
    delete c;
  }
  node->children.clear();
  delete node->stash;
  node->stash = nullptr;
}

// A tree without a root passes through, as both helpers accept null. The caller's pointer ends as
// null, so a second call does nothing.
void nbd_free_context(NbdContext **pctx) {
  if (!pctx || !*pctx) return;
  NbdContext *ctx = *pctx;
  if (ctx->tree) {
    nbd_mark_model_owners(ctx->tree->root);
    nbd_free_subtree(ctx->tree->root);
    delete ctx->tree->root;
    delete ctx->tree;
  }
  delete ctx;
  *pctx = nullptr;
}
