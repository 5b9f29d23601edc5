// Sizing the event tree: per-stage counts of outcome combinations, node begins, and
// the level arrays of the explicit-scenario table.
#include <vector>

#include "stoch/event_tree_ops.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"

namespace {

// Sizes the event tree before its nodes are numbered or walked. The level routine flattens the
// linked explicit scenarios into one array per stage and scales the probabilities; the init
// routine multiplies the events' outcome counts stage by stage and turns them into node begins.
// Explicit scenarios enter those counts only through level_count, so the levels must be built
// first. Integer counts saturate, while a parallel array of doubles keeps the magnitude for the
// scenario limit.
int list_count(const StocTripleList *lists, int s) { return lists ? lists[s].count : 0; }

// Stochastic elements of stage s by heading: lower, upper, rhs, objective, matrix.
void stage_counts(const StocStruct *st, int s, int out[5]) {
  out[0] = list_count(st->stage_stoc[0], s);
  out[1] = list_count(st->stage_stoc[1], s);
  // From here the list index and the output slot differ: list 3 feeds the rhs slot, and lists 2
  // and 5 together feed the objective slot.
  out[2] = list_count(st->stage_stoc[3], s);
  out[3] = list_count(st->stage_stoc[2], s) + list_count(st->stage_stoc[5], s);
  int a = list_count(st->stage_stoc[4], s);
  // Matrix elements also sit in lists kept per stage pair, so all pairs (s, c) with c up to s are
  // added.
  for (int c = 0; st->pair_stoc && c <= s; ++c) a += st->pair_stoc[sp_block_index(s, c)].count;
  out[4] = a;
}

}  // namespace

int spc_explicit_tree_levels(StocStruct *st, EventTree *tree) {
  if (!st || !tree) return KXERR_ILLEGAL_NULL_POINTER;
  ScenarioTable *t = tree->scen_table;
  if (!t) return 0;
  if (t->level_count || t->level_nodes) return KXERR_STOCHASTIC_DATA_ALREADY_LOADED;
  if (!t->leaves || tree->nexplicit <= 0 || !t->leaves[0]) return KXERR_SCENARIO_INDEX_OUT_OF_SEQUENCE;
  const int T = st->nstages;
  ScenarioNode *root = t->leaves[0];
  // Climbs from the first leaf, at most T - 1 steps, so a damaged parent chain cannot loop
  // forever.
  for (int k = 0; k < T - 1 && root->parent; ++k) root = root->parent;
  // Preorder walk with levels.
  std::vector<std::pair<ScenarioNode *, int>> order;
  std::vector<std::pair<ScenarioNode *, int>> todo{{root, 0}};
  while (!todo.empty()) {
    auto [n, lvl] = todo.back();
    todo.pop_back();
    if (lvl >= T) return KXERR_INTERNAL_ERROR;
    order.push_back({n, lvl});
    // Children are pushed last to first so that they pop first to last. Each level array therefore
    // keeps siblings together in their own order, and the position in it is the one a node number
    // decodes to.
    for (int c = n->nchildren - 1; c >= 0; --c) todo.push_back({n->children[c], lvl + 1});
  }
  std::vector<double> sum(static_cast<size_t>(T), 0.0);
  if (sp_calloc(&t->level_count, T) || sp_calloc(&t->level_nodes, T)) return KXERR_NOT_ENOUGH_MEMORY;
  for (auto &[n, lvl] : order) {
    ++t->level_count[lvl];
    sum[lvl] += n->prob;
  }
  for (int s = 0; s < T; ++s)
    if (sp_calloc(&t->level_nodes[s], t->level_count[s] > 0 ? t->level_count[s] : 1))
      return KXERR_NOT_ENOUGH_MEMORY;
  std::vector<int> next(static_cast<size_t>(T), 0);
  for (auto &[n, lvl] : order) {
    t->level_nodes[lvl][next[lvl]++] = n;
    // Scales each level to sum to 1: 1, 1, 2 become 0.25, 0.25, 0.5. A level whose sum is zero
    // stays as it is.
    if (sum[lvl] > 0.0) n->prob /= sum[lvl];
  }
  return 0;
}

int spc_init_event_tree(StocData *s) {
  if (!s) return KXERR_ILLEGAL_NULL_POINTER;
  StocStruct *st = &s->stoc;
  EventTree *tree = &s->tree;
  const int T = st->nstages;
  if (T < 1) return KXERR_STAGE_NUMBER_NOT_SET;
  sp_log(s, 2, "\nInitializing event tree ...\n");
  mem_free(&tree->stage_node_beg);
  mem_free(&tree->stage_combos);
  mem_free(&tree->stage_dnodes);
  if (sp_calloc(&tree->stage_node_beg, T + 1) || sp_calloc(&tree->stage_combos, T + 1) ||
      (!tree->ring_next && sp_calloc(&tree->ring_next, T)) || (!tree->ring_prev && sp_calloc(&tree->ring_prev, T)) ||
      sp_calloc(&tree->stage_dnodes, T + 1) || (!st->stage_ones && sp_calloc(&st->stage_ones, T)))
    return KXERR_NOT_ENOUGH_MEMORY;
  // Both arrays hold plain counts per stage until the last loop rewrites them in place as begins.
  int *cnt = tree->stage_node_beg;
  double *dcnt = tree->stage_dnodes;
  for (int t = 0; t < T; ++t) {
    cnt[t] = 1;
    dcnt[t] = 1.0;
    st->stage_ones[t] = 1.0;
  }
  // Sticky marker for a count that no longer fits an int; once reached, later factors leave it
  // unchanged.
  const int kUnbounded = 2147483647;
  for (int e = 0; e < tree->nevents; ++e) {
    const StocEvent &ev = tree->events[e];
    int n = 0;
    if (ev.type == SP_EVENT_DISCRETE && ev.discrete) n = ev.discrete->n;
    else if (ev.type == SP_EVENT_BLOCKS && ev.block) n = ev.block->nrealz;
    // An outcome also distinguishes all nodes of later stages, so the factor applies from the
    // event's stage onward. With three stages, 2 outcomes in stage 1 and 3 in stage 2 give counts
    // 1, 2, 6.
    for (int t = ev.stage < 0 ? 0 : ev.stage; t < T; ++t) {
      if (n > 0) {
        const long long c = cnt[t] == kUnbounded ? kUnbounded : static_cast<long long>(cnt[t]) * n;
        cnt[t] = c >= kUnbounded ? kUnbounded : static_cast<int>(c);
        dcnt[t] = dcnt[t] >= 1e30 ? 1e30 : dcnt[t] * n;
        st->stage_ones[t] = st->stage_ones[t] >= 1e30 ? 1e30 : st->stage_ones[t] * n;
      } else {
        // An event without a finite outcome list makes its stage and the later ones unbounded.
        cnt[t] = kUnbounded;
        dcnt[t] = 1e30;
        st->stage_ones[t] = 1e30;
      }
    }
  }
  sp_log(s, 2, "Loaded %d stochastic parameters.\n", s->results.nspars_loaded);
  sp_log(s, 3, "Stochastic parameters by stage and data type.\n");
  sp_log(s, 3, "%10s %5s %5s %5s %5s %5s\n", " ", "LB", "UB", "Rhs", "Obj", "A(*)");
  for (int t = 0; t < T; ++t) {
    int c[5];
    stage_counts(st, t, c);
    sp_log(s, 3, "Stage %-4d %5d %5d %5d %5d %5d\n", t, c[0], c[1], c[2], c[3], c[4]);
    if (tree->stage_nspar) {
      tree->stage_nspar[t] = c[0] + c[1] + c[2] + c[3] + c[4];
      if (tree->stage_nspar[t] == 0 && t > 0) return KXERR_NO_STOCHASTIC_PARAMETERS_ASSIGNED_TO_STAGE;
    }
  }
  sp_log(s, 2, "\nLoaded %d events (indep=%d, block=%d, cont=%d).\n", tree->nevents, tree->n_indep,
         tree->n_block, tree->n_cont);
  sp_log(s, 2, "Loaded %d explicit scenarios.\n", tree->nexplicit);
  // Saved before the explicit nodes are multiplied in, so stage_combos counts event outcomes
  // alone.
  for (int t = 0; t < T; ++t) tree->stage_combos[t] = cnt[t];
  if (tree->nexplicit > 0 && tree->scen_table && tree->scen_table->level_count) {
    for (int t = 0; t < T; ++t) {
      const int lc = tree->scen_table->level_count[t];
      const long long c = cnt[t] == kUnbounded ? kUnbounded : static_cast<long long>(cnt[t]) * lc;
      cnt[t] = c >= kUnbounded ? kUnbounded : static_cast<int>(c);
      dcnt[t] = dcnt[t] >= 1e30 ? 1e30 : dcnt[t] * lc;
    }
  }
  // Counts into begins: entry t becomes the sum of the counts of the stages before t.
  long long run = 0;
  double drun = 0.0;
  for (int t = 0; t <= T; ++t) {
    const long long c = t < T ? cnt[t] : 0;
    const double dc = t < T ? dcnt[t] : 0.0;
    // The count was read into c before this overwrite. Counts 1, 2, 6 become begins 0, 1, 3, 9,
    // the extra last entry being the total.
    cnt[t] = run >= kUnbounded ? kUnbounded : static_cast<int>(run);
    dcnt[t] = drun;
    run += c;
    drun += dc;
  }
  s->flags |= SP_F_TREE_INIT;
  // Nodes of the last stage, 9 - 3 = 6 in that example; doubles are used because the integer
  // begins may have saturated.
  const double S = dcnt[T] - dcnt[T - 1];
  if (tree->n_cont > 0) {
    sp_log(s, 2, "\n***Warning: Continuous stochastic parameters exist. Sampling required.\n");
    s->flags |= SP_F_TOO_LARGE;
  } else if (s->opt.max_numscens >= 0 && S > s->opt.max_numscens) {
    sp_log(s, 2, "\n***Warning: Total scenarios (%g) exceeds the default maximum of %g.\n", S,
           static_cast<double>(s->opt.max_numscens));
  }
  return 0;
}
