// Runs of the box branch and bound nested in a run on the same model: the reduced-bound
// run, which shrinks the variable bounds to what a one-branch search could not exclude,
// and the unboundedness checks, which decide whether an objective that interval
// analysis finds unbounded really is.  Each changes options of the model for the nested
// call and puts them back afterwards; the outer run's result record is set aside for
// the nested call so that the nested run cannot overwrite the outer incumbent.
#include <algorithm>
#include <vector>

#include "env/options/gop_options.h"
#include "env/options/lp_options.h"
#include "global/gop.h"
#include "global/run_state.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_helpers.h"
#include "runtime/mem.h"

namespace {

// Options of the model that the nested runs change.
struct SavedOptions {
  int opt_mode, print, subout, bndlim_mode, pre, core, post, lp_pre;
  double branch_limit, obj_ubn, obj_lbn, lp_itr, time_limit;
};

SavedOptions save_options(KXmodel m) {
  const GopOptions *o = m->pGopOptions;
  SavedOptions s{};
  s.opt_mode = o->opt_model_mode;
  s.print = o->nPrintLevel;
  s.subout = o->nSuboutMode;
  s.bndlim_mode = o->nBndLimMode;
  s.pre = o->nPreLevel;
  s.core = o->nCoreLevel;
  s.post = o->nPostLevel;
  s.branch_limit = o->dBranchLimit;
  s.obj_ubn = o->obj_ubn_limit;
  s.obj_lbn = o->obj_lbn_limit;
  s.time_limit = o->dTimeLimit;
  s.lp_pre = m->pLpOptions ? m->pLpOptions->nPreLevel : 0;
  s.lp_itr = m->pLpOptions ? m->pLpOptions->dIterLimit : -1;
  return s;
}

void restore_options(KXmodel m, const SavedOptions &s) {
  GopOptions *o = m->pGopOptions;
  o->opt_model_mode = s.opt_mode;
  o->nPrintLevel = s.print;
  o->nSuboutMode = s.subout;
  o->nBndLimMode = s.bndlim_mode;
  o->nPreLevel = s.pre;
  o->nCoreLevel = s.core;
  o->nPostLevel = s.post;
  o->dBranchLimit = s.branch_limit;
  o->obj_ubn_limit = s.obj_ubn;
  o->obj_lbn_limit = s.obj_lbn;
  o->dTimeLimit = s.time_limit;
  if (m->pLpOptions) {
    m->pLpOptions->nPreLevel = s.lp_pre;
    m->pLpOptions->dIterLimit = s.lp_itr;
  }
}

// The settings every nested run shares: no user messages, what is left of the LP
// iteration limit and of the run's time, no LP presolve.  False when the run's time
// is used up.
bool common_settings(GopRun &r) {
  KXmodel m = r.Imodel;
  GopOptions *o = m->pGopOptions;
  if (o->nPrintLevel & 2) o->nPrintLevel -= 2;
  if (m->pLpOptions && m->pLpOptions->dIterLimit > -1)
    m->pLpOptions->dIterLimit = std::max(0.0, m->pLpOptions->dIterLimit - (r.sim_iter + r.ipm_iter + r.nlp_iter));
  const int left = gop_time_remaining(r);
  if (r.done) return false;
  if (left >= 0) o->dTimeLimit = left;
  if (m->pLpOptions) m->pLpOptions->nPreLevel = 0;
  return true;
}

// The model mode, presolve, core and postsolve levels and branch limit of a nested run.
void nested_levels(GopOptions *o, int mode, int pre, int core, int post, double branch_limit) {
  o->opt_model_mode = mode;
  o->nPreLevel = pre;
  o->nCoreLevel = core;
  o->nPostLevel = post;
  o->dBranchLimit = branch_limit;
}

// Puts the instruction list's saved bounds back into its working bounds.
void restore_list_bounds(NlpVarData *v) {
  for (int j = 0; j < v->nCount; ++j) {
    v->padLower[j] = v->padLowerCopy[j];
    v->padUpper[j] = v->padUpperCopy[j];
  }
}

// The saved-bound arrays of the instruction list, kept aside around a nested run.
struct SavedBounds {
  std::vector<double> lower, upper;
  bool had = false;
};

SavedBounds save_bounds(KXmodel m) {
  SavedBounds s;
  const NlpVarData *v = m->pInstructList ? m->pInstructList->pVars : nullptr;
  if (v && v->padLowerCopy && v->padUpperCopy) {
    s.had = true;
    s.lower.assign(v->padLowerCopy, v->padLowerCopy + v->nCount);
    s.upper.assign(v->padUpperCopy, v->padUpperCopy + v->nCount);
  }
  return s;
}

void restore_bounds(KXmodel m, const SavedBounds &s) {
  NlpVarData *v = m->pInstructList ? m->pInstructList->pVars : nullptr;
  if (!v) return;
  if (!s.had) {
    mem_free(&v->padLowerCopy);
    mem_free(&v->padUpperCopy);
    return;
  }
  if (!v->padLowerCopy || !v->padUpperCopy) return;
  for (int j = 0; j < v->nCount && j < static_cast<int>(s.lower.size()); ++j) {
    v->padLowerCopy[j] = s.lower[j];
    v->padUpperCopy[j] = s.upper[j];
  }
}

// One nested run of the main loop on the input model.  The outer result record is set
// aside for the call and comes back afterwards; the nested run's lower bound and counts
// are taken from its own record.  *bound gets the nested best bound (1e30 when none).
// The nested run's points go with its record, so the host's new-solution callback is
// set aside too: it hears only of points the solve can still return.
int nested_call(GopRun &r, int *status, double *bound, double *objective = nullptr) {
  KXmodel m = r.Imodel;
  GopSolution *outer = m->pGopSolution;
  m->pGopSolution = nullptr;
  int rc = mdl_alloc_gop_solution(m);
  if (rc) {
    m->pGopSolution = outer;
    return rc;
  }
  const auto callback = m->pfGOPCallback;
  void *const callbackData = m->pvGOPCbData;
  const KXmodel callbackFrom = mdl_link_load(&m->pGopFrom);
  m->pfGOPCallback = nullptr;
  mdl_link_store(&m->pGopFrom, nullptr);
  *status = KX_STATUS_UNKNOWN;
  rc = KXsolveGOP_main(m, status);
  m->pfGOPCallback = callback;
  m->pvGOPCbData = callbackData;
  mdl_link_store(&m->pGopFrom, callbackFrom);
  m->pGopOptions->flg_in_gop = 1;
  GopSolution *inner = m->pGopSolution;
  *bound = 1e30;
  if (objective) *objective = 1e30;
  if (inner) {
    *bound = inner->dBestBound;
    if (objective) *objective = inner->dObj;
    r.LP_count += inner->dLpCount;
    r.NLP_count += inner->dNlpCount;
    r.MIP_count += inner->dMipCount;
    r.sim_iter += inner->dSimIter;
    r.ipm_iter += inner->dBarIter;
    r.nlp_iter += inner->dNlpIter;
    r.mip_branch += inner->dMipBranch;
  }
  mdl_free_gop_solution(&m->pGopSolution);
  m->pGopSolution = outer;
  gop_sums_to_gopsol(r);
  return rc;
}

// After a nested stage: fresh solver state and a clean solution record for the solves
// of the main run.  0 or an error code.
int reset_records(GopRun &r) {
  KXmodel m = r.Imodel;
  KXfreeSolverMemory(m);
  mdl_free_lp_solution(&m->pSolution);
  int rc = 0;
  if (r.om_mip) {
    if (!m->pMipSolution && (rc = mdl_init_mip_solution(m))) return rc;
    rc = gop_mipsol_prepare(m->pMipSolution, m->nVars);
  } else {
    if ((rc = mdl_init_lp_solution(m))) return rc;
    rc = gop_lpsol_prepare(m->pSolution, m->nCons, m->nVars);
  }
  return rc;
}

// The poll after a nested run and the test of its error.  False when the run ends.
bool after_nested(GopRun &r, int rc) {
  if (const int p = gop_poll_callback(r.logModel, r.start_wall, r.time_left)) {
    r.errorcode = p;
    r.done = true;
    return false;
  }
  if (!lin_is_tolerated_error(rc)) {
    r.errorcode = rc;
    r.done = true;
    return false;
  }
  return true;
}

void take_floor(GopRun &r, double bound) {
  if (bound >= 1e30 || bound <= -1e30) return;
  r.glob_floor_init = std::max(r.glob_floor_init, r.objsense * bound);
  r.glob_floorval = std::max(r.glob_floorval, r.objsense * bound);
}

}  // namespace

void gop_reduced_bound_run(GopRun &r) {
  if (r.done || r.subout_mode == 0 || r.opt_model_mode == 3) return;
  KXmodel m = r.Imodel;
  GopOptions *o = m->pGopOptions;
  NlpVarData *v = m->pInstructList->pVars;
  gop_message(r.logModel, r.gop_print_flags, "Computing reduced bound...\n");
  if (v->padLowerCopy && v->padUpperCopy) restore_list_bounds(v);
  const SavedOptions saved = save_options(m);
  if (!common_settings(r)) return restore_options(m, saved);
  o->nSuboutMode = 0;
  nested_levels(o, 3, 28, 0, 0, 1.0);
  gop_trace(r.fp, "Line %6d:  Computing reduced bound\n", 1401);
  gop_trace(r.fp, "Line %6d call KXsolveGOP_main, time = %f, time_limit = %f\n", 1402,
            tim_clock_seconds() - tim_to_seconds(r.start_clock), o->dTimeLimit);
  int status = KX_STATUS_UNKNOWN;
  double bound = 1e30;
  const int rc = nested_call(r, &status, &bound);
  restore_options(m, saved);
  if (!after_nested(r, rc)) return;
  if (status == KX_STATUS_INFEASIBLE && rc != 0) status = KX_STATUS_UNKNOWN;
  take_floor(r, bound);
  if (const int e = reset_records(r)) {
    r.errorcode = e;
    r.done = true;
    return;
  }
  r.errorcode = 0;
  if (v->padLowerCopy && v->padUpperCopy) {
    restore_list_bounds(v);
    for (int j = 0; j < std::min(v->nCount, m->nVars); ++j) {
      m->padL[j] = v->padLower[j];
      m->padU[j] = v->padUpper[j];
    }
  }
  r.flg_bnd_reduced = 1;
  if (status == KX_STATUS_INFEASIBLE) {
    r.glob_status = KX_STATUS_INFEASIBLE;
    r.flg_nonc_sol = 0;
    r.om_feas = 0;
    gop_trace(r.fp, "Line %6d: 888-27 Reduce current model to infeasible\n", 1403);
    r.done = true;
  }
}

namespace {

// Whether a check run ended on a point whose objective is 1e29 or more in size in the
// improving direction: the column infinity scaled by a coefficient (min -0.5 x^2 over a
// free x ends at -0.5e30), not a value the model attains.
bool beyond_finite(const GopRun &r, int status, double objective) {
  const bool found = status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL ||
                     status == KX_STATUS_FEASIBLE || status == KX_STATUS_LOCAL_OPTIMAL;
  return found && r.objsense * objective <= -1e29;
}

}  // namespace

void gop_unbounded_precheck(GopRun &r) {
  if (r.done || !(r.prelevel & 0x40) || r.opt_model_mode != 1) return;
  // The interval takes the column infinity 1e30 as a number, so a free column with a
  // coefficient below 1 in size leaves an end short of 1e30 (-0.7 x gives -7e29): an
  // end of 1e29 or more in size is as open as one at the infinity.
  const bool open = r.objsense > 0 ? r.entry_obj_lo <= -1e29 : r.entry_obj_hi >= 1e29;
  if (!open) return;
  KXmodel m = r.Imodel;
  GopOptions *o = m->pGopOptions;
  gop_message(r.logModel, r.gop_print_flags, "\nPre-check unboundedness\n");
  const SavedOptions saved = save_options(m);
  const SavedBounds bounds = save_bounds(m);
  if (!common_settings(r)) return restore_options(m, saved);
  o->nBndLimMode = 0;
  nested_levels(o, 2, 28, 18, 0, 1.0);
  gop_trace(r.fp, "Line %6d: Pre-check current model for unboundedness\n", 1411);
  gop_trace(r.fp, "Line %6d call KXsolveGOP_main, time = %6.2f, time_limit = %6.2f\n", 1412,
            tim_clock_seconds() - tim_to_seconds(r.start_clock), o->dTimeLimit);
  int status1 = KX_STATUS_UNKNOWN, status2 = KX_STATUS_UNKNOWN;
  double bound = 1e30, objective = 1e30;
  int rc = nested_call(r, &status1, &bound, &objective);
  bool ok = after_nested(r, rc);
  // A check that settled on an objective beyond the finite range found the objective
  // unbounded, as a floor that deep is never taken as bounded.
  if (ok && rc == 0 && beyond_finite(r, status1, objective)) {
    gop_trace(r.fp, "Line %6d: check ended at objective %e, beyond the finite range\n", 1416, objective);
    status1 = KX_STATUS_UNBOUNDED;
  }
  bool second = false;
  int rc2 = 0;
  if (ok && ((rc == 0 && status1 == KX_STATUS_UNBOUNDED) || rc == KXERR_NUMERICAL_INSTABILITY)) {
    second = true;
    int nl = 0;
    for (int j = 0; j < m->nVars; ++j) nl += !m->panNLPcols || m->panNLPcols[j] > 0;
    const int blim = std::min(std::max(100 * nl, 4000), 8000);
    gop_message(r.logModel, r.gop_print_flags, "\nSecond check unboundedness\n");
    gop_trace(r.fp, "Line %6d: Second pre-check current model for unboundedness: gop_blim_unbnd = %d\n", 1413, blim);
    const NlpVarData *v = m->pInstructList->pVars;
    int bounded = 0;
    if (v->padLowerCopy && v->padUpperCopy)
      (void)gop_nl_bounds_moderate(m, r.obj_var, v->padLowerCopy, v->padUpperCopy, &bounded);
    if (bounded) gop_trace(r.fp, "Line %6d: Unbnd: var inbnd, apply LP\n", 1414);
    if (bounded)
      nested_levels(o, -2, 926, 26, 6, blim);
    else
      nested_levels(o, -2, 28, 8, 0, blim);
    mdl_free_lp_solution(&m->pSolution);
    rc2 = nested_call(r, &status2, &bound, &objective);
    ok = after_nested(r, rc2);
    if (ok && rc2 == 0 && beyond_finite(r, status2, objective)) status2 = KX_STATUS_UNBOUNDED;
    if (ok && status2 == KX_STATUS_BOUNDED) status1 = KX_STATUS_UNKNOWN;
  }
  restore_options(m, saved);
  restore_bounds(m, bounds);
  if (!ok) return;
  if (const int e = reset_records(r)) {
    r.errorcode = e;
    r.done = true;
    return;
  }
  r.errorcode = 0;
  // The first check stops at the first relaxation without a bound, and a relaxation can
  // lack one on a bounded model: x / y over a divisor range that crosses 0 has no
  // bound until branching takes 0 out of the range (min x / y with y * y >= 0.25).  The
  // second check branches, and only its own finding of an unbounded objective (or its
  // branch limit) makes the verdict; a second check that ended its search otherwise,
  // with a global optimum for one, leaves the model to the normal search.
  const bool unbounded = second ? ((rc2 == 0 && status1 == KX_STATUS_UNBOUNDED &&
                                    status2 == KX_STATUS_UNBOUNDED) ||
                                   rc2 == KXERR_BRANCH_LIMIT_IN_GLOBAL_SOLVER)
                                : status1 == KX_STATUS_UNBOUNDED;
  if (unbounded) {
    r.glob_status = KX_STATUS_UNBOUNDED;
    r.flg_nonc_sol = 0;
    gop_trace(r.fp, "Line %6d: 888-16 Pre-check current model to be unbounded\n", 1415);
    r.done = true;
  }
}
