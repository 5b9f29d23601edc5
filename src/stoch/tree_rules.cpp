// Modification rules, scenario paths and scenario groups of the event tree.
#include "stoch/element_locate.h"
#include "stoch/event_tree_ops.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"

namespace {

double apply_rule(int rule, double core, double x) {
  switch (rule) {
    case KX_ADD: return core + x;
    case KX_SUB: return core - x;
    case KX_MULTIPLY: return core * x;
    default: return x;
  }
}

// Rewrites one value against the element's core value; a new value of an instruction
// operand is added to the value pools.
int resolve_value(StocStruct *st, int rule, int b, int p, int kind, double *x) {
  double v = 0.0;
  int rc = spc_get_core_value(st, b, p, kind, &v);
  if (rc) return rc;
  *x = apply_rule(rule, v, *x);
  if (kind == SP_KIND_INSTRUCTION) return spc_pool_add_value(st, *x);
  return 0;
}

// Every node of the explicit tree below node, in preorder.
template <typename F>
int walk_explicit(ScenarioNode *node, F f) {
  int rc = f(node);
  for (int c = 0; !rc && c < node->nchildren; ++c) rc = walk_explicit(node->children[c], f);
  return rc;
}

}  // namespace

int spc_resolve_modify_rules(StocStruct *st, EventTree *tree) {
  if (!st || !tree) return KXERR_ILLEGAL_NULL_POINTER;
  for (int e = 0; e < tree->nevents; ++e) {
    StocEvent &ev = tree->events[e];
    if (ev.rule == KX_REPLACE) continue;
    // A parametric event has no outcome values to rewrite: its rule stays, and the
    // sampler applies it to every point it draws.
    if (ev.param) continue;
    if (ev.type == SP_EVENT_DISCRETE && ev.discrete) {
      DiscreteIndepData *d = ev.discrete;
      for (int k = 0; k < d->n; ++k) {
        const int rc = resolve_value(st, ev.rule, d->loc.block, d->loc.pos, d->loc.kind, &d->values[k]);
        if (rc) return rc;
      }
    } else if (ev.type == SP_EVENT_BLOCKS && ev.block) {
      for (int r = 0; r < ev.block->nrealz; ++r) {
        BlockRealization &z = ev.block->realz[r];
        for (int k = 0; k < z.n; ++k) {
          const int rc = resolve_value(st, ev.rule, z.blocks[k], z.positions[k], z.kinds[k], &z.values[k]);
          if (rc) return rc;
        }
      }
    }
    ev.rule = KX_REPLACE;
  }
  // The explicit scenarios' changes are offsets, differences or factors against the
  // core value under a nonzero rule, exactly as the events' outcomes are.
  ScenarioTable *t = tree->scen_table;
  if (!t || t->rule == KX_REPLACE) return 0;
  if (tree->nexplicit > 0 && t->leaves && t->leaves[0]) {
    ScenarioNode *root = t->leaves[0];
    while (root->parent) root = root->parent;
    const int rule = t->rule;
    const int rc = walk_explicit(root, [&](ScenarioNode *n) {
      ScenarioChanges &c = n->changes;
      for (int k = 0; k < c.n; ++k) {
        const int r = resolve_value(st, rule, c.blocks[k], c.positions[k], c.kinds[k], &c.values[k]);
        if (r) return r;
      }
      return 0;
    });
    if (rc) return rc;
  }
  t->rule = KX_REPLACE;
  return 0;
}

int sp_scenario_path(const StocStruct *st, EventTree *tree, int j) {
  if (!st || !tree) return KXERR_ILLEGAL_NULL_POINTER;
  if (tree->path_scen == j && j >= 0 && tree->path) return 0;
  if (!tree->stage_node_beg || !tree->node_parent) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (j < 0 || j >= sp_scenario_count(st, tree)) return KXERR_INDEX_OUT_OF_RANGE;
  if (!tree->path && sp_calloc(&tree->path, st->nstages)) return KXERR_NOT_ENOUGH_MEMORY;
  int k = tree->stage_node_beg[st->nstages - 1] + j, n = 0;
  while (k >= 0) {
    if (n >= st->nstages) return KXERR_INTERNAL_ERROR;
    tree->path[n++] = k;
    k = tree->node_parent[k];
  }
  tree->path_len = n;
  tree->path_scen = j;
  if (n != st->nstages) {
    tree->path_scen = -1;
    return KXERR_INTERNAL_ERROR;
  }
  return 0;
}

int sp_scenario_node_at(const StocStruct *st, const EventTree *tree, int j, int s) {
  if (!st || !tree || !tree->stage_node_beg || !tree->node_parent) return -1;
  int k = tree->stage_node_beg[st->nstages - 1] + j;
  for (int t = st->nstages - 1; t > s && k >= 0; --t) k = tree->node_parent[k];
  return k;
}

int spc_scenario_group_next(StocData *s, int j, int stage, int *next) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!next) return KXERR_ILLEGAL_NULL_POINTER;
  const StocStruct *st = &s->stoc;
  const EventTree *tree = &s->tree;
  const int S = sp_scenario_count(st, tree);
  if (j < 0 || j >= S) return KXERR_PARAMETER_OUT_OF_RANGE;
  if (stage >= st->nstages - 1) {
    *next = j;
    return 0;
  }
  const int n = j + 1 < S ? j + 1 : 0;
  if (stage <= 0) {
    *next = n;
    return 0;
  }
  const int mine = sp_scenario_node_at(st, tree, j, stage);
  if (sp_scenario_node_at(st, tree, n, stage) == mine) {
    *next = n;
    return 0;
  }
  int first = j;
  while (first > 0 && sp_scenario_node_at(st, tree, first - 1, stage) == mine) --first;
  *next = first;
  return 0;
}
