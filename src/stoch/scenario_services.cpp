// Scenario services shared by the scenario models and the deterministic equivalents.
#include "stoch/scenario_services.h"

#include "env/options/gop_options.h"
#include "env/options/iis_options.h"
#include "env/options/lp_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "stoch/element_locate.h"
#include "stoch/event_tree_ops.h"
#include "stoch/ilist_core.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"

namespace {

// Writes a (local index, core value) list of stage s into one bound, cost or rhs array
// of the diagonal block, bounds also into the core-indexed arrays.
int restore_list(StocStruct *st, const StocTripleList &l, int s, int which) {
  const bool staged = st->stage_col_beg != nullptr;
  StageBlock *d = st->blocks ? &st->blocks[sp_block_index(s, s)] : nullptr;
  for (int e = 0; e < l.count; ++e) {
    const int i = l.idx[e];
    const double v = l.val[e];
    const int col = staged ? st->stage_col_beg[s] + i : i;
    switch (which) {
      case 0:
        if (staged && d && d->lb) d->lb[i] = v;
        if (st->core_vals2) st->core_vals2[col] = v;
        break;
      case 1:
        if (staged && d && d->ub) d->ub[i] = v;
        if (st->core_vals) st->core_vals[col] = v;
        break;
      case 2:
        if (!d || !d->cost) return KXERR_INTERNAL_ERROR;
        d->cost[i] = v;
        break;
      default:
        if (!d || !d->rhs) return KXERR_INTERNAL_ERROR;
        d->rhs[i] = v;
    }
  }
  return 0;
}

}  // namespace

int spc_set_scenario(StocStruct *st, EventTree *tree, int j, double *prob) {
  if (!st || !tree) return KXERR_ILLEGAL_NULL_POINTER;
  if (j == st->cur_scen && j >= 0) {
    if (prob) *prob = st->cur_scen_prob;
    return 0;
  }
  int rc = sp_scenario_path(st, tree, j);
  if (rc) return rc;
  double p = 1.0;
  for (int i = 0; i < tree->path_len; ++i) {
    double q = 1.0;
    rc = sp_set_node_outcomes(st, tree, tree->path[i], &q);
    if (rc) return rc;
    if (i == 0) p = q;
  }
  st->cur_scen = j;
  st->cur_scen_prob = p;
  if (prob) *prob = p;
  return 0;
}

int spc_reset_stage_values(StocStruct *st, int s) {
  if (!st) return KXERR_ILLEGAL_NULL_POINTER;
  if (s < 0 || s >= st->nstages) return KXERR_INDEX_OUT_OF_RANGE;
  st->cur_scen = -1;
  st->cur_scen_prob = -1.0;
  const bool ilist = (st->sflags & SP_SF_ILIST) != 0;
  if (!ilist && st->pair_stoc && st->blocks)
    for (int t = 0; t <= s; ++t) {
      const int b = sp_block_index(s, t);
      const StocTripleList &l = st->pair_stoc[b];
      for (int e = 0; e < l.count; ++e) st->blocks[b].val[l.idx[e]] = l.val[e];
    }
  const int kinds = ilist ? 2 : 4;
  for (int k = 0; k < kinds; ++k) {
    if (!st->stage_stoc[k]) continue;
    const int rc = restore_list(st, st->stage_stoc[k][s], s, k);
    if (rc) return rc;
  }
  if (ilist)
    for (int k = 4; k < 6; ++k) {
      if (!st->stage_stoc[k]) continue;
      const StocTripleList &l = st->stage_stoc[k][s];
      for (int e = 0; e < l.count; ++e) {
        const int rc = spc_bind_spar_value(st, l.idx[e], l.val[e]);
        if (rc) return rc;
      }
    }
  if (st->cur_nodes) st->cur_nodes[s] = -1;
  return 0;
}

int spc_pool_index(const StocStruct *st, double v, int *index) {
  if (!st || !index) return KXERR_ILLEGAL_NULL_POINTER;
  *index = spc_pool_find(st, v);
  return *index < 0 ? KXERR_NO_VALID_OUTCOME_VALUE : 0;
}

void spc_copy_model_options(KXmodel dst, KXmodel src) {
  if (!dst || !src) return;
  if (dst->pLpOptions && src->pLpOptions) *dst->pLpOptions = *src->pLpOptions;
  if (dst->pNlpOptions && src->pNlpOptions) *dst->pNlpOptions = *src->pNlpOptions;
  if (dst->pIisOptions && src->pIisOptions) *dst->pIisOptions = *src->pIisOptions;
  if (dst->pGopOptions && src->pGopOptions) *dst->pGopOptions = *src->pGopOptions;
  if (dst->pMipOptions && src->pMipOptions) *dst->pMipOptions = *src->pMipOptions;
}

int spc_copy_callbacks(KXmodel dst, KXmodel src) {
  if (!dst || !src) return KXERR_ILLEGAL_NULL_POINTER;
  // The progress and log functions are forwarded: the model calls them as the host's
  // model holds them at the time of the call, with their user data, so a callback that
  // the host clears or replaces during the solve is never called again from here.
  mdl_forward_hooks(dst, src, HOOK_PROGRESS | HOOK_LOG);
  return KXsetUsercalc(dst, reinterpret_cast<KXusercalcFunc_t>(src->pfUsercalc), src->pvUsercalcData);
}
