// The work model of the benchmark and wait-and-see solves: created and loaded once,
// moved between scenarios by their differences, and solved within the record's
// iteration and time budget.
#include <new>
#include <vector>

#include "model/hook_forward.h"
#include "model/model.h"
#include "stoch/change_lists.h"
#include "stoch/element_index.h"
#include "stoch/event_tree_ops.h"
#include "stoch/scenario_model.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/wait_see.h"
#include "model/model_life.h"

namespace {

int apply_list(KXmodel work, const IdxValList *l, int which) {
  if (!l || l->count <= 0) return 0;
  switch (which) {
    case 0: return KXmodifyLowerBounds(work, l->count, l->idx, l->val);
    case 1: return KXmodifyUpperBounds(work, l->count, l->idx, l->val);
    case 2: return KXmodifyObjective(work, l->count, l->idx, l->val);
    default: return KXmodifyRHS(work, l->count, l->idx, l->val);
  }
}

int apply_triples(KXmodel work, const StocTripleList &l, int which) {
  if (l.count <= 0) return 0;
  IdxValList v{0, l.idx, l.val, l.count, l.count};
  return apply_list(work, &v, which);
}

// The host's user-operator hook as the host's model holds it now; the progress and log
// hooks are forwarded from the host's model (read there at each call).
int take_host_hooks(KXmodel w, KXmodel model) {
  mdl_forward_hooks(w, model, HOOK_PROGRESS | HOOK_LOG);
  return KXsetUsercalc(w, reinterpret_cast<KXusercalcFunc_t>(model->pfUsercalc), model->pvUsercalcData);
}

int create_work_model(StocData *s, KXmodel *work, int j, double *prob) {
  KXmodel model = s->model;
  KXenv env = nullptr;
  int rc = KXgetModelEnv(model, &env);
  if (rc) return rc;
  KXmodel w = KXcreateModel(env, &rc);
  if (!w) return rc ? rc : KXERR_NOT_ENOUGH_MEMORY;
  w->chOrigin = 'C';
  // The log function comes with the other hooks once the model is loaded and quiet.
  mdl_forward_hooks(w, model, HOOK_PROGRESS);
  rc = KXsetUsercalc(w, reinterpret_cast<KXusercalcFunc_t>(model->pfUsercalc), model->pvUsercalcData);
  w->nStocSubModel = 1;
  w->pStocServed = s;
  // The scenario's values are gathered in standard containers: their failed allocation
  // gives 2001 here, so that the new model is deleted below and not left behind.
  try {
    if (!rc) rc = spc_load_scenario_model(s, w, j, s->opt.namedata_level > 2 ? 1 : 0, prob);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  const int levels[] = {KX_IPARAM_LP_PRINTLEVEL, KX_IPARAM_NLP_PRINTLEVEL, KX_IPARAM_MIP_PRINTLEVEL,
                        KX_IPARAM_MIP_PREPRINTLEVEL};
  for (int p : levels)
    if (!rc) rc = KXsetModelIntParameter(w, p, 0);
  if (!rc) rc = take_host_hooks(w, model);
  if (rc) {
    mdl_delete_kept(&w);
    return rc;
  }
  // The work model holds values of its own at every stage: the first move restores
  // each stage before applying the new scenario's changes.
  for (int t = 0; t < s->stoc.nstages; ++t) {
    if (s->node_work) s->node_work[t] = -2;
    if (s->node_work2) s->node_work2[t] = 1;
  }
  mdl_mark_kept(w);
  *work = w;
  return 0;
}

}  // namespace

int spc_make_scenario_model(StocData *s, KXmodel *work, int j, double *prob) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!work) return KXERR_ILLEGAL_NULL_POINTER;
  const int saved = s->opt.print_level;
  s->opt.print_level = 0;
  int rc = 0;
  if (!*work) {
    rc = create_work_model(s, work, j, prob);
  } else if (j < 0) {
    rc = KXERR_MODEL_ALREADY_LOADED;
  } else if ((rc = take_host_hooks(*work, s->model)) == 0) {
    // The work model outlives the solve that made it: it forwards the host's callbacks
    // again (a library hook set on it since may have detached it), so the host's
    // changes, and their user data, are seen at each call.
    sp_clear_change_lists(s);
    for (int t = 0; s->node_work2 && t < s->stoc.nstages; ++t) s->node_work2[t] = 0;
    rc = sp_scenario_path(&s->stoc, &s->tree, j);
    for (int i = 0; !rc && i < s->tree.path_len; ++i)
      rc = sp_record_node_outcomes(s, &s->stoc, &s->tree, s->tree.path[i], nullptr);
    // The leaf may have been recorded before, which leaves its probability at 1: the
    // scenario's probability comes from the tree.
    if (!rc && prob) *prob = s->tree.scen_prob ? s->tree.scen_prob[j] : 1.0;
    if (!rc) rc = spc_apply_scenario_delta(s, s, *work);
  }
  s->opt.print_level = saved;
  return rc;
}

int spc_apply_scenario_delta(StocData *lists, const StocData *s, KXmodel work) {
  if (!lists || !s || !work) return KXERR_ILLEGAL_NULL_POINTER;
  const StocStruct *st = &s->stoc;
  const bool ilist = (st->sflags & SP_SF_ILIST) != 0;
  int rc = 0;
  for (int t = 0; t < st->nstages; ++t) {
    if (!lists->node_work2 || !lists->node_work2[t]) continue;
    for (int k = 0; k < (ilist ? 2 : 4); ++k) {
      if (!st->stage_stoc2[k]) continue;
      rc = apply_triples(work, st->stage_stoc2[k][t], k);
      if (rc) return rc;
    }
    if (!st->misc_stoc || !st->stage_col_beg) continue;
    for (int c = 0; c <= t; ++c) {
      const StageBlock &b = st->blocks[sp_block_index(t, c)];
      const int first = spc_block_column_offset(st, t, c);
      for (int jj = 0; jj < b.ncols; ++jj) {
        const StocTripleList &l = st->misc_stoc[first + jj];
        if (l.count <= 0) continue;
        rc = KXmodifyAj(work, jj + st->stage_col_beg[c], l.count, l.idx, l.val);
        if (rc) return rc;
      }
    }
  }
  const int order[4] = {2, 3, 1, 0};  // lower, upper, rhs, objective lists
  const int which[4] = {0, 1, 3, 2};
  for (int i = 0; i < 4; ++i) {
    rc = apply_list(work, lists->tree_lists[order[i]], which[i]);
    if (rc) return rc;
  }
  for (int c = 0; lists->col_records && c < lists->ncol_records; ++c) {
    const IdxValList *l = lists->col_records[c];
    if (!l || l->count <= 0) continue;
    rc = KXmodifyAj(work, c, l->count, l->idx, l->val);
    if (rc) return rc;
  }
  return 0;
}

int spc_solve_submodel(StocData *s, KXmodel work, int code, int *status, int *iters, double *obj, double *pfeas,
                       double *x) {
  if (!s || !work || !status || !iters || !obj || !pfeas) return KXERR_ILLEGAL_NULL_POINTER;
  *pfeas = 1.0;
  int nv = 0, nc = 0, iusol = 0;
  int rc = KXgetInfo(work, KX_IINFO_NUM_VARS, &nv);
  if (!rc) rc = KXgetInfo(work, KX_IINFO_NUM_CONT, &nc);
  if (!rc) rc = KXgetModelIntParameter(work, KX_IPARAM_SOLVER_IUSOL, &iusol);
  if (rc) {
    *status = KX_STATUS_UNKNOWN;
    return rc;
  }
  const bool continuous = nv == nc;
  StocResults &res = s->results;
  const StocOptions &o = s->opt;
  for (int pass = 0; pass < 2; ++pass) {
    if (o.iter_lim >= 0) {
      const int rem = o.iter_lim - (res.sim_iter + res.bar_iter + res.nlp_iter);
      if (rem < 0) {
        *status = KX_STATUS_UNKNOWN;
        rc = KXERR_ITERATION_LIMIT_REACHED;
        break;
      }
      if (continuous) {
        rc = KXsetModelIntParameter(work, KX_IPARAM_NLP_ITRLMT, rem);
        if (!rc) rc = KXsetModelIntParameter(work, KX_IPARAM_LP_ITRLMT, rem);
      } else {
        rc = KXsetModelDouParameter(work, KX_DPARAM_MIP_ITRLIM, rem);
      }
      if (rc) break;
    }
    if (o.time_lim >= 0.0) {
      const double rem = o.time_lim - (sp_clock_seconds() - res.clock_start);
      if (rem < 0.0) {
        *status = KX_STATUS_UNKNOWN;
        rc = KXERR_TIME_LIMIT_REACHED;
        break;
      }
      rc = KXsetModelDouParameter(work, continuous ? KX_DPARAM_SOLVER_TIMLMT : KX_DPARAM_MIP_TIMLIM, rem);
      if (rc) break;
    }
    bool haveX = false;
    int a = 0, b = 0, c = 0;
    if (continuous) {
      int lp = 0, nlp = 0;
      KXgetModelIntParameter(work, KX_IPARAM_LP_PRINTLEVEL, &lp);
      KXgetModelIntParameter(work, KX_IPARAM_NLP_PRINTLEVEL, &nlp);
      if (o.lp_print_level > 15) {
        KXsetModelIntParameter(work, KX_IPARAM_LP_PRINTLEVEL, o.print_level);
        KXsetModelIntParameter(work, KX_IPARAM_NLP_PRINTLEVEL, o.print_level);
      }
      rc = KXoptimize(work, 0, status);
      KXsetModelIntParameter(work, KX_IPARAM_LP_PRINTLEVEL, lp);
      KXsetModelIntParameter(work, KX_IPARAM_NLP_PRINTLEVEL, nlp);
      haveX = x && KXgetPrimalSolution(work, x) == 0;
      KXgetInfo(work, KX_IINFO_SIM_ITER, &a);
      KXgetInfo(work, KX_IINFO_BAR_ITER, &b);
      KXgetInfo(work, KX_IINFO_NLP_ITER, &c);
      KXgetInfo(work, KX_DINFO_POBJ, obj);
      KXgetInfo(work, KX_DINFO_PINFEAS, pfeas);
    } else {
      int mp = 0;
      KXgetModelIntParameter(work, KX_IPARAM_MIP_PRINTLEVEL, &mp);
      if (o.print_level > 15) KXsetModelIntParameter(work, KX_IPARAM_MIP_PRINTLEVEL, o.print_level);
      rc = KXsolveMIP(work, status);
      KXsetModelIntParameter(work, KX_IPARAM_MIP_PRINTLEVEL, mp);
      KXsetModelIntParameter(work, KX_IPARAM_MIP_PREPRINTLEVEL, 0);
      haveX = x && KXgetMIPPrimalSolution(work, x) == 0;
      KXgetInfo(work, KX_IINFO_MIP_SIM_ITER, &a);
      KXgetInfo(work, KX_IINFO_MIP_BAR_ITER, &b);
      KXgetInfo(work, KX_IINFO_MIP_NLP_ITER, &c);
      KXgetInfo(work, KX_DINFO_MIP_OBJ, obj);
      KXgetInfo(work, KX_DINFO_MIP_PFEAS, pfeas);
    }
    if (haveX && code >= -4 && code <= -2) s->flags |= 0x01;
    res.sim_iter += a;
    res.bar_iter += b;
    res.nlp_iter += c;
    *iters += a + b + c;
    if (*status != KX_STATUS_INFORUNB || pass == 1) break;
    // Tell infeasible from unbounded.
    const int r2 = KXsetModelIntParameter(work, KX_IPARAM_SOLVER_IUSOL, 1);
    if (r2) break;
  }
  KXsetModelIntParameter(work, KX_IPARAM_SOLVER_IUSOL, iusol);
  return rc;
}
