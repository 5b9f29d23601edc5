// The solution at one event-tree node: the values of the node that scenario j passes
// at stage s, read from the implicit equivalent (where every node has its own columns
// and rows) or from the node arrays of a decomposition, in the core's stage order.
#include <vector>

#include "model/model.h"
#include "runtime/guard.h"
#include "stoch/event_tree_ops.h"
#include "stoch/scenario_solution.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/stoc_query.h"

namespace {

enum class What { kPrimal, kDuals, kSlacks, kRedcost };

// The node of scenario j's path at stage s, -1 when there is none.
int node_at(StocData *s, int j, int stage, int *node) {
  *node = -1;
  std::vector<int> nodes;
  const int rc = sp_path_root_first(s, j, &nodes);
  if (rc) return rc;
  for (int q : nodes) {
    int t = -1;
    if (sp_node_stage(&s->stoc, &s->tree, q, &t) == 0 && t == stage) *node = q;
  }
  return 0;
}

// The values of a kept implicit equivalent, empty when it has none of the kind.
void deteqi_values(KXmodel m, What w, std::vector<double> *out) {
  out->clear();
  if (w == What::kPrimal) {
    if (sp_kept_primal(m, out, nullptr)) out->clear();
    return;
  }
  if (!m->pSolution) return;
  const bool rows = w != What::kRedcost;
  out->assign(static_cast<size_t>(rows ? m->nCons : m->nVars) + 1, 0.0);
  const int rc = w == What::kDuals ? KXgetDualSolution(m, out->data())
                 : w == What::kSlacks ? KXgetSlacks(m, out->data())
                                      : KXgetReducedCosts(m, out->data());
  if (rc) out->clear();
}

int node_values(StocData *s, int j, int stage, double *v, What w) {
  int rc = sp_solution_check(s, j);
  if (rc) return rc;
  if (!v) return KXERR_ILLEGAL_NULL_POINTER;
  const StocStruct *st = &s->stoc;
  const bool rows = w == What::kDuals || w == What::kSlacks;
  KXmodel di = s->tree.deteqi_model;
  std::vector<double> kept;
  const double *src = nullptr;
  if (di) {
    deteqi_values(di, w, &kept);
    if (kept.empty() && (w == What::kPrimal || w == What::kRedcost)) return KXERR_INFORMATION_NOT_AVAILABLE;
    src = kept.empty() ? nullptr : kept.data();
  } else if (w == What::kPrimal && s->node_primal.data) {
    src = s->node_primal.data;
  } else if (w == What::kDuals && s->node_dual.data) {
    src = s->node_dual.data;
  } else {
    return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  int node = -1;
  rc = node_at(s, j, stage, &node);
  if (rc || node < 0) return rc;
  int off = 0;
  rc = rows ? sp_node_row_offset(st, &s->tree, node, &off) : sp_node_col_offset(st, &s->tree, node, &off);
  if (rc) return rc;
  const int count = rows ? st->stage_nrows[stage] : st->stage_ncols[stage];
  for (int k = 0; k < count; ++k) v[k] = src ? src[off + k] : 0.0;
  return 0;
}

int exported(KXmodel m, int j, int stage, double *v, What w) {
  return run_guarded([&] {
    if (!m) return KXERR_ILLEGAL_NULL_POINTER;
    if (!m->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    return node_values(sampled_or_own(m), j, stage, v, w);
  });
}

}  // namespace

int sp_node_primal(StocData *s, int j, int stage, double *v) { return node_values(s, j, stage, v, What::kPrimal); }
int sp_node_duals(StocData *s, int j, int stage, double *v) { return node_values(s, j, stage, v, What::kDuals); }
int sp_node_slacks(StocData *s, int j, int stage, double *v) { return node_values(s, j, stage, v, What::kSlacks); }
int sp_node_redcost(StocData *s, int j, int stage, double *v) { return node_values(s, j, stage, v, What::kRedcost); }

KXAPI int KXgetNodePrimalSolution(KXmodel pModel, int jScenario, int iStage, double *padX) {
  return exported(pModel, jScenario, iStage, padX, What::kPrimal);
}
KXAPI int KXgetNodeDualSolution(KXmodel pModel, int jScenario, int iStage, double *padY) {
  return exported(pModel, jScenario, iStage, padY, What::kDuals);
}
KXAPI int KXgetNodeSlacks(KXmodel pModel, int jScenario, int iStage, double *padS) {
  return exported(pModel, jScenario, iStage, padS, What::kSlacks);
}
KXAPI int KXgetNodeReducedCost(KXmodel pModel, int jScenario, int iStage, double *padDj) {
  return exported(pModel, jScenario, iStage, padDj, What::kRedcost);
}
