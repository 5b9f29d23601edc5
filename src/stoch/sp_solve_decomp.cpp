// The decomposition road of the stochastic driver: nested Benders or the stage-block
// decomposition, after the checks that the program suits them, with the node models'
// presolve level and initial-solution setting given through the environment.
#include <vector>

#include "model/model.h"
#include "stoch/sp_solve.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"
#include "stoch/event_tree_ops.h"
#include "stoch/scenario_model.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_services.h"

namespace {

// A two-group aggregation for nested Benders when the stages are no plain staircase.
int auto_aggregate(StocData *s) {
  StocStruct *st = &s->stoc;
  EventTree *tree = &s->tree;
  const int T = st->nstages, cls = s->results.model_class;
  if (!st->stage_deps || !st->stage_deps[0] || st->stage_deps[0][0] != 1) return KXERR_AGGREGATION_STRUCTURE_NOT_COMPATIBLE;
  bool aggregate = false;
  for (int t = 1; t < T && !aggregate; ++t) {
    const int *d = st->stage_deps[t];
    if (!d || d[t] != 1 || d[t - 1] != 1 || d[T] != 2) aggregate = true;
  }
  if ((aggregate || cls == 15) && !tree->aggr_scheme) {
    if (sp_calloc(&tree->aggr_scheme, 2)) return KXERR_NOT_ENOUGH_MEMORY;
    tree->aggr_scheme[0] = cls == 15 ? T - 1 : 1;
    tree->aggr_scheme[1] = cls == 15 ? 1 : T - 1;
    tree->aggr_groups = 2;
  }
  return 0;
}

// The stage-block decomposition solves the stages of the core with sub-problems that
// depend on stage 0 only: it fits a program of one scenario whose rows of a stage k of
// 2 or more have entries in stages 0 and k only.
bool sbd_fits(StocData *s) {
  const StocStruct *st = &s->stoc;
  if (sp_scenario_count(st, &s->tree) > 1) return false;
  if (!st->blocks) return false;
  for (int k = 2; k < st->nstages; ++k)
    for (int t = 1; t < k; ++t)
      if (st->blocks[sp_block_index(k, t)].nnz > 0) return false;
  return true;
}

}  // namespace

int spc_solve_decomp(StocData *s, int method, int *status) {
  if (status) *status = KX_STATUS_UNKNOWN;
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  const int cls = s->results.model_class;
  if (cls == 14 || cls == 19 || (s->stoc.sflags & SP_SF_ILIST)) return KXERR_INVALID_ALGORITHM;
  // The node models are cut from the linear stage blocks.
  const int quad = spc_refuse_quadratic_core(s);
  if (quad) return quad;
  KXenv env = nullptr;
  int prelevel = 0, iusol = 0;
  int rc = KXgetModelEnv(s->model, &env);
  const bool havePre = !rc && KXgetEnvIntParameter(env, KX_IPARAM_LP_PRELEVEL, &prelevel) == 0;
  const bool haveIusol = !rc && KXgetEnvIntParameter(env, KX_IPARAM_SOLVER_IUSOL, &iusol) == 0;
  if (havePre) (void)KXsetEnvIntParameter(env, KX_IPARAM_LP_PRELEVEL, s->opt.nodelp_prelevel);
  if (haveIusol) (void)KXsetEnvIntParameter(env, KX_IPARAM_SOLVER_IUSOL, 1);
  int nbin = 0, nint = 0;
  rc = KXgetInfo(s->model, KX_IINFO_NUM_BIN, &nbin);
  if (!rc) rc = KXgetInfo(s->model, KX_IINFO_NUM_INT, &nint);
  if (!rc && method == 1 && s->opt.autoaggr) rc = auto_aggregate(s);
  int sub = KX_STATUS_UNKNOWN;
  if (!rc) {
    const StocStruct *st = &s->stoc;
    const EventTree *tree = &s->tree;
    int M = 0;
    if (tree->aggr_scheme && tree->aggr_groups > 0) {
      for (int t = 0; t < tree->aggr_scheme[0] && t < st->nstages; ++t) M += st->stage_nints ? st->stage_nints[t] : 0;
    } else {
      M = st->stage_nints ? st->stage_nints[0] : 0;
    }
    const int I = nbin + nint;
    if (cls != 10 && cls != 11 && cls != 12 && cls != 15 && cls != 17) rc = KXERR_INVALID_ALGORITHM;
    else if (method != 1 && method != 3) rc = KXERR_INVALID_ALGORITHM;
    else if (method == 3 && !sbd_fits(s)) rc = KXERR_INVALID_ALGORITHM;
    else {
      if (M != I) {
        sp_log(s, 1, "\nWarning: slave models have %d integers.", I - M);
        sp_log(s, 1, "\nWarning: global feasibility cannot be guaranteed.\n");
      }
      // The stage-block decomposition reads the stage blocks as they stand, so the one
      // scenario it fits must be applied to them: the driver left the core values there
      // (a benchmark solve applies its scenario only when it builds its model, that is
      // in the first solve of the program).
      if (method == 3) rc = spc_apply_scenario(s, 0, nullptr);
      if (!rc) rc = method == 3 ? sbd_solve(s, &sub) : nbd_solve(s, &sub);
      if (M != I && (sub == KX_STATUS_OPTIMAL || sub == KX_STATUS_BASIC_OPTIMAL)) sub = KX_STATUS_UNKNOWN;
    }
  }
  if (status) *status = sub;
  if (havePre) (void)KXsetEnvIntParameter(env, KX_IPARAM_LP_PRELEVEL, prelevel);
  if (haveIusol) (void)KXsetEnvIntParameter(env, KX_IPARAM_SOLVER_IUSOL, iusol);
  return rc;
}
