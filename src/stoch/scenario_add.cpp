// Explicit scenarios: scenario j branches from its parent scenario at stage t, changes
// elements of stages t and later, and adds one node per stage from t on to the
// scenario tree, whose nodes before t it shares with the parent.
#include <cstring>
#include <vector>

#include "model/model.h"
#include "runtime/guard.h"
#include "stoch/c_source_export.h"
#include "stoch/element_locate.h"
#include "stoch/event_add.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"
#include "stoch/stoc_pending.h"

namespace {

int create_table(StocStruct *st, EventTree *tree, int rule) {
  if (tree->scen_table) return 0;
  ScenarioTable *t = nullptr;
  if (sp_calloc(&t, 1)) return KXERR_NOT_ENOUGH_MEMORY;
  if (sp_calloc(&t->staging, st->nstages)) {
    mem_free(&t);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  t->nstaging = st->nstages;
  t->rule = rule;
  tree->scen_table = t;
  return 0;
}

int append_change(ScenarioChanges &c, int block, int pos, std::int8_t kind, double value) {
  if (c.n >= c.cap) {
    const int cap = c.cap + 20;
    if (sp_grow(&c.blocks, c.cap, cap) || sp_grow(&c.positions, c.cap, cap) ||
        sp_grow(&c.kinds, c.cap, cap) || sp_grow(&c.values, c.cap, cap))
      return KXERR_NOT_ENOUGH_MEMORY;
    c.cap = cap;
  }
  c.blocks[c.n] = block;
  c.positions[c.n] = pos;
  c.kinds[c.n] = kind;
  c.values[c.n] = value;
  ++c.n;
  return 0;
}

// A copy of the staged changes trimmed to their count (nothing when empty).
int take_changes(const ScenarioChanges &from, ScenarioChanges *to) {
  *to = ScenarioChanges{};
  if (from.n == 0) return 0;
  if (sp_calloc(&to->blocks, from.n) || sp_calloc(&to->positions, from.n) ||
      sp_calloc(&to->kinds, from.n) || sp_calloc(&to->values, from.n)) {
    sp_scenario_changes_free(to);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  std::memcpy(to->blocks, from.blocks, sizeof(int) * from.n);
  std::memcpy(to->positions, from.positions, sizeof(int) * from.n);
  std::memcpy(to->kinds, from.kinds, sizeof(std::int8_t) * from.n);
  std::memcpy(to->values, from.values, sizeof(double) * from.n);
  to->n = to->cap = from.n;
  return 0;
}

int reserve_child(ScenarioNode *node) {
  if (node->nchildren < node->children_cap) return 0;
  const int cap = node->children_cap + 4;
  if (sp_grow(&node->children, node->children_cap, cap)) return KXERR_NOT_ENOUGH_MEMORY;
  node->children_cap = cap;
  return 0;
}

void free_new_nodes(std::vector<ScenarioNode *> &nodes) {
  for (ScenarioNode *&n : nodes) {
    if (!n) continue;
    mem_free(&n->children);
    sp_scenario_changes_free(&n->changes);
    mem_free(&n);
  }
}

// Steps 8 to 10: the scenario's nodes from its leaf up to its branching stage t, linked
// below the parent's node of stage t - 1 (or forming the root for scenario 0).  All
// memory is obtained before anything is linked, so a failure links nothing.
int build_nodes(StocStruct *st, EventTree *tree, int j, int parent, int t, double prob) {
  ScenarioTable *tab = tree->scen_table;
  const int ns = st->nstages;
  if (j >= tree->nexplicit_cap) {
    const int cap = tree->nexplicit_cap + 20;
    if (sp_grow(&tab->leaves, tree->nexplicit_cap, cap)) return KXERR_NOT_ENOUGH_MEMORY;
    tree->nexplicit_cap = cap;
  }
  const int first = j == 0 ? 0 : t;
  ScenarioNode *above = nullptr;
  if (first > 0) {
    above = tab->leaves[parent];
    for (int up = 0; above && up < ns - first; ++up) above = above->parent;
    if (!above) return KXERR_INTERNAL_ERROR;
  }
  // nodes[s - first] is the new node of stage s.
  std::vector<ScenarioNode *> nodes(static_cast<size_t>(ns - first), nullptr);
  for (int s = first; s < ns; ++s) {
    ScenarioNode *n = nullptr;
    if (sp_calloc(&n, 1)) {
      free_new_nodes(nodes);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    nodes[s - first] = n;
    if (take_changes(tab->staging[s], &n->changes) || (s + 1 < ns && reserve_child(n))) {
      free_new_nodes(nodes);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  if (above && reserve_child(above)) {
    free_new_nodes(nodes);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (j == 0) tab->first_stage = t;
  for (int s = first; s < ns; ++s) {
    ScenarioNode *n = nodes[s - first];
    n->prob = prob;
    ScenarioNode *up = s > first ? nodes[s - first - 1] : above;
    if (up) {
      up->children[up->nchildren++] = n;
      n->parent = up;
    }
  }
  for (ScenarioNode *a = above; a; a = a->parent) a->prob += prob;
  tab->leaves[j] = nodes[ns - first - 1];
  for (int s = 0; s < ns; ++s) tab->staging[s].n = 0;
  ++tree->nexplicit;
  tree->explicit_prob_sum += prob;
  return 0;
}

int add_scenario(StocStruct *st, EventTree *tree, int j, int parent, int t, double prob, int n,
                 const int *rows, const int *cols, const int *stvs, const double *values) {
  const bool byParam = (st->sflags & SP_SF_ILIST) != 0;
  if (n > 0 && (!values || (byParam ? !stvs : (!rows || !cols)))) return KXERR_ILLEGAL_NULL_POINTER;
  ScenarioTable *tab = tree->scen_table;
  for (int k = 0; k < n; ++k) {
    SpElement el{};
    int rc = sp_check_element(st, SpAdder::kScenario, rows ? rows[k] : 0, cols ? cols[k] : 0,
                              stvs ? stvs[k] : -1, &el);
    int block = 0, pos = 0;
    std::int8_t kind = 0;
    if (!rc) rc = sp_locate_element(st, el.stage, el.row, el.col, &block, &pos, &kind, nullptr);
    // The table's rule is the one every scenario's values are read with.
    const double v = sp_outcome_sign(el.sign, tab->rule) * values[k];
    if (!rc && el.param) rc = spc_pool_add_value(st, v);
    if (!rc) rc = append_change(tab->staging[el.stage], block, pos, kind, v);
    if (rc) return rc;
  }
  for (int s = 0; s < t; ++s)
    if (tab->staging[s].n > 0) return KXERR_INTERNAL_ERROR;
  return build_nodes(st, tree, j, parent, t, prob);
}

}  // namespace

int sp_add_scenario_entry(StocStruct *st, EventTree *tree, int j, int parent, int t, double prob,
                          int n, const int *rows, const int *cols, const int *stvs,
                          const double *values, int rule) {
  if (!st || !tree) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  int rc = create_table(st, tree, rule);
  if (rc) return rc;
  if (j != tree->nexplicit) return KXERR_SCENARIO_INDEX_OUT_OF_SEQUENCE;
  if (parent >= j || parent < -1) return KXERR_INDEX_OUT_OF_RANGE;
  if (rule < KX_REPLACE || rule > KX_MULTIPLY || n < 0) return KXERR_PARAMETER_OUT_OF_RANGE;
  StocData *s = st->back;
  if (s && (s->opt.debug_level & 4)) {
    rc = sp_export_scenario_call(s, j, parent, t, prob, n, stvs, values);
    if (rc) return rc;
  }
  if (t < 0 || t >= st->nstages) return KXERR_INDEX_OUT_OF_RANGE;
  if (!(prob >= 0.0 && prob <= 1.0)) return KXERR_PARAMETER_OUT_OF_RANGE;
  if (j > 0) {
    // A later scenario shares its nodes before stage t with its parent; branching at
    // stage 0 would leave it a tree of its own, beside scenario 0's.
    if (t == 0) return KXERR_INTERNAL_ERROR;
    if (parent == -1) {
      if (t < tree->scen_table->first_stage) return KXERR_INTERNAL_ERROR;
      parent = 0;
    }
  }
  rc = add_scenario(st, tree, j, parent, t, prob, n, rows, cols, stvs, values);
  // A refused scenario leaves nothing staged for the next one.
  if (rc)
    for (int k = 0; k < tree->scen_table->nstaging; ++k) tree->scen_table->staging[k].n = 0;
  return rc;
}

KXAPI int KXaddScenario(KXmodel pModel, int jScenario, int iParentScen, int iStage, double dProb,
                        int nElems, const int *paiRows, const int *paiCols, const int *paiStvs,
                        const double *padVals, int iModifyRule) {
  return run_model_change(pModel, [&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    if (!pModel->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    StocData *s = pModel->pStocData;
    const int rc = sp_adder_ready(&s->stoc);
    if (rc) return rc;
    return sp_add_scenario_entry(&s->stoc, &s->tree, jScenario, iParentScen, iStage, dProb, nElems,
                                 paiRows, paiCols, paiStvs, padVals, iModifyRule);
  });
}
