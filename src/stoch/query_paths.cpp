// Paths, probabilities and offsets of event-tree nodes and scenarios, and the stage
// aggregation scheme.
#include <cstring>

#include "model/model.h"
#include "runtime/guard.h"
#include "stoch/event_tree_ops.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/stoc_query.h"
#include "stoch/stoc_mem.h"

namespace {

// Translates event-tree nodes and scenarios into offsets, probabilities and paths, and stores the
// stage aggregation scheme. It rests on one numbering: nodes run stage by stage, with
// stage_node_beg[t] as the first node of stage t and the entry after the last stage as the node
// total. Scenario j is therefore the j-th node of the last stage. Scenario probabilities and the
// current path are kept in the tree, so queries can change it.
int node_offset(const StocStruct *st, const EventTree *tree, int k, const int *per, int *offset) {
  if (!st || !tree || !offset) return KXERR_ILLEGAL_NULL_POINTER;
  *offset = -1;
  // A negative node is not an error: it answers offset -1 with success.
  if (k < 0) return 0;
  int s = -1;
  const int rc = sp_node_stage(st, tree, k, &s);
  if (rc) return rc;
  if (!per) return KXERR_INFORMATION_NOT_AVAILABLE;
  int off = 0;
  // Adds the full width of each earlier stage, then the nodes before k in its own. With stage
  // starts 0, 1, 3 and widths 2, 3, 1, node 4 lies in stage 2 and gets 1*2 + 2*3 + 1*1 = 9.
  for (int t = 0; t < s; ++t) off += (tree->stage_node_beg[t + 1] - tree->stage_node_beg[t]) * per[t];
  *offset = off + (k - tree->stage_node_beg[s]) * per[s];
  return 0;
}


// Probability of scenario j, cached in scen_prob.
int sp_scenario_prob(StocData *s, int j, double *prob) {
  StocStruct *st = &s->stoc;
  EventTree *tree = &s->tree;
  const int S = sp_scenario_count(st, tree);
  if (!tree->stage_node_beg || j < 0 || j >= S) return KXERR_INTERNAL_ERROR;
  // A negative cache entry means not yet computed; 0 is a valid probability and is served from the
  // cache.
  if (tree->scen_prob && tree->scen_prob[j] >= 0.0) {
    *prob = tree->scen_prob[j];
    return 0;
  }
  double p = 0.0;
  const int rc = sp_node_probability(st, tree, tree->stage_node_beg[st->nstages - 1] + j, &p);
  if (rc) return rc;
  if (tree->scen_prob) tree->scen_prob[j] = p;
  *prob = p;
  return 0;
}

}  // namespace

int sp_node_col_offset(const StocStruct *st, const EventTree *tree, int k, int *offset) {
  // A null structure yields a null width array here and is then rejected by the callee's first
  // check.
  return node_offset(st, tree, k, st ? st->stage_ncols : nullptr, offset);
}

int sp_node_row_offset(const StocStruct *st, const EventTree *tree, int k, int *offset) {
  return node_offset(st, tree, k, st ? st->stage_nrows : nullptr, offset);
}

// Counts the rows that tie together the scenario copies of shared decisions: a node with L leaves
// below it needs L - 1 rows for each column of its stage. A root with 3 leaves and 2 columns gives
// 2 * 2 = 4.
int sp_count_nac_rows(const StocStruct *st, const EventTree *tree, int *count) {
  if (!st || !tree || !count) return KXERR_ILLEGAL_NULL_POINTER;
  *count = 0;
  const int T = st->nstages;
  if (T <= 1) return 0;
  if (!tree->first_child || !tree->stage_node_beg || !st->stage_ncols) return KXERR_INFORMATION_NOT_AVAILABLE;
  const int N = tree->stage_node_beg[T];
  const int leaf0 = tree->stage_node_beg[T - 1];
  // Follows first children down to the last stage. The difference of two neighbours' first leaves
  // is a leaf count only because the leaves below a node are numbered consecutively.
  auto first_leaf = [&](int k) {
    while (k < leaf0) k = tree->first_child[k];
    return k;
  };
  long long n = 0;
  for (int s = 0; s + 1 < T; ++s) {
    if (st->stage_ncols[s] > st->max_stage_cols && st->max_stage_cols > 0) return KXERR_INTERNAL_ERROR;
    const int end = tree->stage_node_beg[s + 1];
    for (int k = tree->stage_node_beg[s]; k < end; ++k) {
      const int a = first_leaf(k);
      // The last node of a stage has no right neighbour, so its leaves run up to the node total.
      const int b = k + 1 < end ? first_leaf(k + 1) : N;
      n += static_cast<long long>(b - a - 1) * st->stage_ncols[s];
    }
  }
  *count = static_cast<int>(n);
  return 0;
}

KXAPI int KXgetProbabilityByNode(KXmodel pModel, int iNode, double *pdProb) {
  return run_guarded([&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    if (!pModel->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    // Reads the model's own record, whereas the scenario query below goes through sampled_or_own.
    StocData *s = pModel->pStocData;
    // A null output is accepted here and ends the call with success before the node index is
    // looked at.
    if (!pdProb) return 0;
    if (iNode < 0) return KXERR_INTERNAL_ERROR;
    return sp_node_probability(&s->stoc, &s->tree, iNode, pdProb);
  });
}

KXAPI int KXgetProbabilityByScenario(KXmodel pModel, int jScenario, double *pdProb) {
  return run_guarded([&] {
    if (!pModel || !pdProb) return KXERR_ILLEGAL_NULL_POINTER;
    if (!pModel->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    return sp_scenario_prob(sampled_or_own(pModel), jScenario, pdProb);
  });
}

KXAPI int KXgetNodeListByScenario(KXmodel pModel, int jScenario, int *paiNodes, int *pnNodes) {
  return run_guarded([&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    if (!pModel->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    StocData *s = sampled_or_own(pModel);
    // A sized tree gets its parents now; a tree still being loaded is left alone.
    if ((s->flags & SP_F_TREE_INIT) && !(s->flags & SP_F_TREE_BUILT) && spc_build_event_tree(s))
      return KXERR_INFORMATION_NOT_AVAILABLE;
    const int rc = sp_scenario_path(&s->stoc, &s->tree, jScenario);
    if (rc) return rc;
    // The path lives in a buffer of the tree, so it is copied out for the host; the array needs
    // path_len entries.
    if (paiNodes) std::memcpy(paiNodes, s->tree.path, sizeof(int) * static_cast<size_t>(s->tree.path_len));
    if (pnNodes) *pnNodes = s->tree.path_len;
    return 0;
  });
}

KXAPI int KXaggregateStages(KXmodel pModel, const int *panScheme, int nLength) {
  return run_guarded([&] {
    if (!pModel || !panScheme) return KXERR_ILLEGAL_NULL_POINTER;
    if (nLength < 0) return KXERR_ERROR_IN_INPUT;
    if (!pModel->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    EventTree *tree = &sampled_or_own(pModel)->tree;
    int *copy = nullptr;
    // The copy is made before the old scheme is released, so running out of memory leaves the old
    // scheme in place.
    if (nLength > 0 && sp_calloc(&copy, nLength)) return KXERR_NOT_ENOUGH_MEMORY;
    if (nLength > 0) std::memcpy(copy, panScheme, sizeof(int) * static_cast<size_t>(nLength));
    mem_free(&tree->aggr_scheme);
    tree->aggr_scheme = copy;
    // Length 0 stores a null scheme with no groups, which the getter below reports as not
    // available.
    tree->aggr_groups = nLength;
    return 0;
  });
}

KXAPI int KXgetStageAggScheme(KXmodel pModel, int *panScheme, int *pnLength) {
  return run_guarded([&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    if (!pModel->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    const EventTree *tree = &sampled_or_own(pModel)->tree;
    if (!tree->aggr_scheme && tree->aggr_groups == 0) return KXERR_INFORMATION_NOT_AVAILABLE;
    if (panScheme && tree->aggr_groups > 0)
      std::memcpy(panScheme, tree->aggr_scheme, sizeof(int) * static_cast<size_t>(tree->aggr_groups));
    if (pnLength) *pnLength = tree->aggr_groups;
    return 0;
  });
}
