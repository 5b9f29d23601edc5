// Building the event tree: children, parents, scenario groups and probabilities, on a
// tree sized by spc_init_event_tree.
#include <vector>

#include "stoch/element_locate.h"
#include "stoch/event_tree_ops.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"
#include "stoch/stoc_services.h"

namespace {

// Turns a sized event tree into a linked one. spc_build_event_tree has the tree sized if that was
// not done, checks the limits, and then runs two steps that share the EventTree. build_links
// numbers the children of each node, derives the parents and allocates the rings;
// build_groups_and_probabilities fills those rings and gives each scenario the probability of its
// leaf. The second step must follow the first, and the built flag is set only when both succeed.
int build_links(StocData *s, int S) {
  StocStruct *st = &s->stoc;
  EventTree *tree = &s->tree;
  const int T = st->nstages;
  const int N = tree->stage_node_beg[T];
  for (int t = 0; t < T; ++t) {
    mem_free(&tree->ring_next[t]);
    mem_free(&tree->ring_prev[t]);
    if (sp_calloc(&tree->ring_next[t], S) || sp_calloc(&tree->ring_prev[t], S)) return KXERR_NOT_ENOUGH_MEMORY;
  }
  mem_free(&tree->first_child);
  mem_free(&tree->node_parent);
  mem_free(&tree->node_mark);
  // One entry more than there are nodes: first_child[k + 1] ends the children of node k, for the
  // last node too.
  if (sp_calloc(&tree->first_child, N + 1) || sp_calloc(&tree->node_parent, N + 1) ||
      sp_calloc(&tree->node_mark, N > 0 ? N : 1))
    return KXERR_NOT_ENOUGH_MEMORY;
  const ScenarioTable *tab = tree->nexplicit > 0 ? tree->scen_table : nullptr;
  for (int t = 0; t + 1 < T; ++t) {
    // B is the number of joint outcomes of the events of stage t + 1. A discrete event with 3
    // values and a block with 2 realizations give B = 6, so each node of stage t gets 6 children,
    // before explicit scenarios are counted.
    long long B = 1;
    for (int e = 0; e < tree->nevents; ++e) {
      const StocEvent &ev = tree->events[e];
      if (ev.stage != t + 1) continue;
      if (ev.type == SP_EVENT_DISCRETE && ev.discrete) B *= ev.discrete->n;
      else if (ev.type == SP_EVENT_BLOCKS && ev.block) B *= ev.block->nrealz;
      else sp_log(s, 2, "Warning: unexpected distribution type (%d).\n", ev.type);
    }
    // Children are numbered without gaps in the order of their parents. With stage begins 0, 1, 3,
    // 7 and B = 2, the root's children start at 1, those of nodes 1 and 2 at 3 and 5, and c ends
    // at 7.
    long long c = tree->stage_node_beg[t + 1];
    for (int k = tree->stage_node_beg[t]; k < tree->stage_node_beg[t + 1]; ++k) {
      tree->first_child[k] = static_cast<int>(c);
      long long grow = B;
      if (tab) {
        // Each run of stage_combos[t] nodes belongs to one explicit node: with 2, nodes 0 and 1 of
        // the stage give p = 0, nodes 2 and 3 give p = 1. The fallback to 1 avoids a division by
        // zero.
        const int p = (k - tree->stage_node_beg[t]) / (tree->stage_combos[t] > 0 ? tree->stage_combos[t] : 1);
        if (!tab->level_nodes || p >= tab->level_count[t]) return KXERR_INTERNAL_ERROR;
        grow *= tab->level_nodes[t][p]->nchildren;
      }
      c += grow;
    }
    // The children must fill the next stage exactly as it was sized.
    if (c != tree->stage_node_beg[t + 2]) return KXERR_INTERNAL_ERROR;
  }
  // Leaves get an empty child range, and entry N closes the range of the last node.
  for (int k = tree->stage_node_beg[T - 1]; k <= N; ++k) tree->first_child[k] = N;
  for (int k = 0; k < tree->stage_node_beg[1]; ++k) tree->node_parent[k] = -1;
  for (int k = 0; k < tree->stage_node_beg[T - 1]; ++k)
    for (int c = tree->first_child[k]; c < tree->first_child[k + 1] && c < N; ++c) tree->node_parent[c] = k;
  tree->node_parent[N] = -99;
  for (int k = 0; k < N; ++k) tree->node_mark[k] = -1;
  s->results.tree_word = S;
  return 0;
}

int build_groups_and_probabilities(StocData *s, int S) {
  StocStruct *st = &s->stoc;
  EventTree *tree = &s->tree;
  for (int t = 0; t < st->nstages; ++t)
    for (int j = 0; j < S; ++j) {
      int n = 0;
      const int rc = spc_scenario_group_next(s, j, t, &n);
      if (rc) return rc;
      tree->ring_next[t][j] = n;
      // The inverse of ring_next: if scenario 1 follows scenario 0 at this stage, entry 1 gets 0.
      tree->ring_prev[t][n] = j;
    }
  mem_free(&tree->scen_prob);
  if (sp_calloc(&tree->scen_prob, S > 0 ? S : 1)) return KXERR_NOT_ENOUGH_MEMORY;
  // Scenario j ends in leaf j of the last stage: with leaf0 = 3, scenario 2 is node 5.
  const int leaf0 = tree->stage_node_beg[st->nstages - 1];
  for (int j = 0; j < S; ++j) {
    double p = 0.0;
    const int rc = sp_node_probability(st, tree, leaf0 + j, &p);
    if (rc) return rc;
    tree->scen_prob[j] = p;
  }
  // An instruction-list equivalent refers to every scenario probability as a number.
  if (st->sflags & SP_SF_ILIST)
    for (int j = 0; j < S; ++j) {
      const int rc = spc_pool_add_value(st, tree->scen_prob[j]);
      if (rc) return rc;
    }
  return 0;
}

}  // namespace

int spc_build_event_tree(StocData *s) {
  if (!s) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = 0;
  if (!(s->flags & SP_F_TREE_INIT)) {
    if (s->flags & SP_F_TOO_LARGE) return KXERR_TOO_MANY_SCENARIOS_FOR_SOLVER;
    rc = spc_size_event_tree(s);
    if (rc) {
      // The two size limits are returned without a log line; other errors are logged.
      if (rc != KXERR_TOO_MANY_SCENARIOS_FOR_SOLVER && rc != KXERR_EVENT_TREE_EXCEEDS_MAXIMUM_SCENARIOS)
        sp_log(s, 1, "\nError %d occured.\n", rc);
      return rc;
    }
  }
  StocStruct *st = &s->stoc;
  EventTree *tree = &s->tree;
  if (tree->n_cont > 0) return KXERR_TOO_MANY_SCENARIOS_FOR_SOLVER;
  if (!tree->stage_node_beg) return tree->stage_dnodes ? KXERR_TOO_MANY_SCENARIOS_FOR_SOLVER : KXERR_INTERNAL_ERROR;
  const int T = st->nstages;
  // stage_dnodes holds running totals as doubles, so a count too large for an int can still be
  // compared. With totals 0, 1, 3, 7 there are 7 - 3 = 4 scenarios.
  const double S = tree->stage_dnodes[T] - tree->stage_dnodes[T - 1];
  // A negative max_numscens means no limit.
  if (s->opt.max_numscens >= 0 && S > s->opt.max_numscens) return KXERR_EVENT_TREE_EXCEEDS_MAXIMUM_SCENARIOS;
  // Node numbers are ints: a tree beyond their range cannot be built.
  if (tree->stage_dnodes[T] > 2147483647.0) return KXERR_EVENT_TREE_EXCEEDS_MAXIMUM_SCENARIOS;
  sp_log(s, 2, "\nBuilding event tree ...\n");
  // The cast is in range, since S is no more than the total just checked.
  rc = build_links(s, static_cast<int>(S));
  if (!rc) rc = build_groups_and_probabilities(s, static_cast<int>(S));
  if (rc) {
    sp_log(s, 1, "\nError %d occured.\n", rc);
    return rc;
  }
  s->flags |= SP_F_TREE_BUILT;
  return 0;
}
