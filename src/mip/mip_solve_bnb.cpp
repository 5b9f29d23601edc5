// The branch-and-bound part of the MIP driver: set-up, search and results on the
// (possibly reduced) model, the mapping back to the caller's model, and the close of a
// run that needs no search.
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "driver/data_check.h"
#include "driver/host_level.h"
#include "env/options/gop_options.h"
#include "env/options/lp_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "mip/bnb.h"
#include "mip/mip_cap_verdict.h"
#include "mip/mip_lnz_tol.h"
#include "mip/mip_local_verdict.h"
#include "mip/mip_reform.h"
#include "mip/mip_prerelax.h"
#include "mip/mip_report.h"
#include "mip/mip_submip.h"
#include "mip/mip_unbounded_verdict.h"
#include "mip/prop/bb_ipdata.h"
#include "model/hook_forward.h"
#include "mip/tree/mip_counters.h"
#include "model/model.h"
#include "runtime/util.h"
#include "model/solution.h"
#include "runtime/callback.h"
#include "runtime/mem.h"
#include "simplex/simplex.h"
#include "runtime/guard.h"

#include "mip/mip_solve_drive.h"
#include "presolve/mip/solution_checks.h"

namespace {

// Whether the point presolve fixed meets the model's rows and cones.  A row holds when
// its violation is within the MIP feasibility tolerance, and at least 1e-6, times
// 1 + |rhs|: presolve leaves residues of that size where it scaled a row or made a column
// integral (more loosely with nonlinear rows, as for a stored point).  The cones hold in
// distance form to that tolerance and at least 1e-6, as the tree takes a relaxation
// point.  Bounds are not judged: presolve fixes each column inside its bounds, an integer
// column at an integer within the integrality tolerance.  Rows that cannot be evaluated
// give no verdict here.  May throw std::bad_alloc.
bool fixed_point_holds(KXmodel model, const double *x) {
  if (!x || model->nVars <= 0) return true;
  const MipOptions *mo = model->pMipOptions;
  const double tol = std::fmax(mo && mo->dPivotTol > 0.0 ? mo->dPivotTol : 1e-7, 1e-6);
  const double loose = model->nNLPnnz > 0 ? std::fmax(tol, std::fmin(10000.0 * tol, 0.001)) : tol;
  double relative = 0.0;
  if (mpre_relative_row_violation(model, x, &relative) && !(relative <= loose)) return false;
  return model->nCones <= 0 || mpre_cone_distance_violation(model, x) < tol;
}

}  // namespace

namespace mip_drive {

void copy_stats(const MipSolution *from, MipSolution *to) {
  to->dBestBound = from->dBestBound;
  mip_copy_counters(from, to);
  to->nActiveNodes = from->nActiveNodes;
  for (int k = 0; k < 14; ++k) to->anCutCount[k] = from->anCutCount[k];
  to->tsOptTime = from->tsOptTime;
  to->tsHeuTime = from->tsHeuTime;
}

void free_record(Drive &d) { pre_record_free(&d.record); }

void delete_reduced(Drive &d) {
  if (!d.current || d.current == d.model) return;
  if (d.ctx && d.ctx->work_model == d.current) d.ctx->work_model = nullptr;
  KXdeleteModel(&d.current);
}

int run_bnb(Drive &d) {
  KXmodel cur = d.current, full = d.full, model = d.model;
  BnbContext *ctx = d.ctx;
  const double sign = ctx->lpdata.objSign;
  if (d.known == 2 && full && cur->pMipSolution) {
    cur->pMipSolution->nSolCount = 2;
    cur->pMipSolution->dMipObj = d.knownObj;
  }
  // The search's time before it began is the presolve's duration: the heuristics' time
  // budgets read it as a duration, not as a time stamp.
  // The context owns the graph from the call on, whichever way the set-up ends (a
  // failed allocation inside it included).
  ConflictGraph *graph = d.graph;
  d.graph = nullptr;
  int err;
  try {
    err = mip_bnb_setup(ctx, cur, full, cur->pMipOptions, full ? full->pMipOptions : cur->pMipOptions, d.start,
                        d.printLevel, 0, d.presolveSpent, graph, d.buf);
  } catch (const std::bad_alloc &) {
    err = KXERR_NOT_ENOUGH_MEMORY;
  }
  auto fail = [&](int e) {
    bnb_context_free(ctx);
    if (!full && model->pMipSolution) {
      int perr = 0;
      mpre_postsolve_mip(&d.record, model, model->pMipSolution->padX, nullptr, &perr);
    }
    free_record(d);
    return e;
  };
  if (err) return fail(err);
  MipSolution *ws = cur->pMipSolution;
  ws->nPrintLevel = d.printLevel;
  ws->tsStart = d.callerStart;
  if (d.known == 2) ctx->bound_cap = d.knownObj * sign;
  ctx->presolve_record = d.record;
  ctx->solution_file = nullptr;
  int n = 0, m = 0, nz = 0;
  (void)KXgetDimensions(cur, &n, &m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr);
  for (KXmodel mm : {cur, full}) {
    if (!mm || !mm->pMipSolution) continue;
    MipSolution *s = mm->pMipSolution;
    s->nRdCons = m;
    s->nRdVars = n;
    s->nRdNonz = nz;
    s->nRdInt = ctx->ipdata.nIntCols;
    s->dBestBound = ctx->best_bound * sign;
  }
  if (full && full->pMipSolution) {
    const MipSolution *fs = full->pMipSolution;
    ctx->lp_count = fs->nLpCount;
    ctx->branch_count = fs->nBranchCount;
    ctx->sim_iters = fs->dSimIter;
    ctx->bar_iters = fs->dBarIter;
    ctx->nlp_iters = fs->dNlpIter;
    ctx->stat_a = fs->anRefactor[0];
    ctx->stat_b = fs->anRefactor[1];
    ctx->stat_c = fs->anRefactor[2];
  }
  const double timLim = model->pMipOptions->dTimeLimit;
  if (timLim != -1.0) {
    const int a = env_callback_dispatch(cur, d.start, timLim, KX_LOC_MIP, 1);
    if (a != 0) return fail(a > 0 ? KXERR_TIME_LIMIT_REACHED : KXERR_USER_INTERRUPT);
  }
  d.nIntAfter = ctx->ipdata.nIntCols;
  const bool nonlinear = cur->nQCnnz + cur->nNLPnnz + cur->nNLPobj + cur->nConennz > 0;
  if (d.nIntAfter == 0 && d.printLevel != 0) {
    (void)KXsetModelIntParameter(cur, KX_IPARAM_NLP_PRINTLEVEL, 1);
    if (full) (void)KXsetModelIntParameter(full, KX_IPARAM_NLP_PRINTLEVEL, 1);
    if (!nonlinear) (void)KXsetModelIntParameter(cur, KX_IPARAM_LP_PRINTLEVEL, 1);
  } else {
    (void)KXsetModelIntParameter(cur, KX_IPARAM_NLP_PRINTLEVEL, 0);
    if (full) (void)KXsetModelIntParameter(full, KX_IPARAM_NLP_PRINTLEVEL, 0);
  }
  ws->nHeuLevel2 = 2 * cur->pMipOptions->nHeuLevel;
  d.ranBnb = true;
  ws->nLocalOpt = 0;
  ws->nUnproven = 0;
  ws->dUnprovenGap = 0.0;
  err = mip_bnb_driver(ctx, 1);
  if (err == KXERR_ITERATION_LIMIT_REACHED) ctx->run_state = 7;
  ws = cur->pMipSolution;
  d.infeasibleUnproven = mip_local_verdict(ctx, cur, model, ws);
  // 18. After branch and bound.
  if (full && full->pMipSolution) copy_stats(ws, full->pMipSolution);
  if (ws->nLocalOpt || d.infeasibleUnproven) {
    if (ws->nLocalOpt && ws->nMipStatus == KX_STATUS_OPTIMAL) ws->nMipStatus = KX_STATUS_LOCAL_OPTIMAL;
    else if (ws->nMipStatus == KX_STATUS_INFEASIBLE) ws->nMipStatus = KX_STATUS_LOCAL_INFEASIBLE;
  }
  // A model without integer columns whose relaxation the local solver ended at a point
  // that it found feasible but not even locally optimal: the answer is a feasible point.
  if (ctx->feasible_answer_taken &&
      (ws->nMipStatus == KX_STATUS_OPTIMAL || ws->nMipStatus == KX_STATUS_LOCAL_OPTIMAL))
    ws->nMipStatus = KX_STATUS_FEASIBLE;
  if (ctx->run_state == 8) err = KXERR_SOLVER_TYPE_NOT_KNOWN;
  if (ctx->run_state == 6 || ctx->run_state == 5) {
    err = ctx->run_state == 6 ? KXERR_MODEL_NOT_CONVEX : KXERR_NUMERICAL_INSTABILITY;
    ctx->run_state = 3;
    ws->nMipStatus = KX_STATUS_UNKNOWN;
    if (full && full->pMipSolution) full->pMipSolution->nMipStatus = KX_STATUS_UNKNOWN;
  }
  if (ctx->caller_model && ctx->caller_model->pMipSolution && ctx->caller_model->pMipSolution != ws)
    copy_stats(ws, ctx->caller_model->pMipSolution);
  if (ctx->run_state == 1) err = KXERR_TIME_LIMIT_REACHED;
  else if (ctx->run_state == 7) err = KXERR_ITERATION_LIMIT_REACHED;
  else if (ctx->run_state == 8) err = KXERR_SOLVER_TYPE_NOT_KNOWN;
  d.stats = ctx->run_state != 8;
  // A point the search found that beats the incumbent the model held is kept (and
  // mapped back below); otherwise the held incumbent stands.
  const bool searchImproved = (ctx->bnb_status == 3 || ctx->bnb_status == 4 ||
                               ctx->bnb_status == 5) &&
                              sign * ctx->incumbent_obj < sign * d.knownObj;
  if (d.known == 2 && !searchImproved) {
    const int b = ctx->bnb_status;
    if (b != 3 && b != 4 && b != 5) {
      if (b < 0) ctx->bnb_status = 5;
      else if (b == 0) ctx->bnb_status = 3;
      else if (b == 2) ctx->bnb_status = 4;
    }
    d.known = -1;
    ctx->incumbent_obj = d.knownObj;
  }
  mip_report_result(d.report(), ctx, cur, d.nIntAfter);
  KXfreeSolverMemory(cur);
  if (full && full->pMipSolution) {
    full->pMipSolution->nLocalOpt = ws->nLocalOpt;
    full->pMipSolution->dRelaxBound = ws->dRelaxBound;
  }
  const int b = ctx->bnb_status;
  if (b == 3 || b == 4 || b == 5) {
    int perr = 0;
    if (d.known != -1) {
      if (full) {
        mpre_postsolve_mip(&d.record, full, full->pMipSolution->padX, ws->padX, &perr);
        full->pMipSolution->nMipStatus = ws->nMipStatus;
        full->pMipSolution->dMipObj = ws->dMipObj;
        full->pMipSolution->dRelaxBound = ws->dRelaxBound;
      } else {
        mpre_postsolve_mip(&d.record, model, ws->padX, nullptr, &perr);
      }
    } else if (!full) {
      mpre_postsolve_mip(&d.record, model, ws->padX, nullptr, &perr);
    }
    if (perr) err = perr;
    if (full) {
      delete_reduced(d);
      d.current = model;
      d.full = nullptr;
    }
    free_record(d);
    double pf = 0.0, pi = 0.0;
    int nerr = 0;
    if (mpre_solution_violations(model, &pf, &pi, &nerr, 1, 1)) {
      model->pMipSolution->dPfeas = pf;
      model->pMipSolution->dIntPfeas = pi;
      mip_log(d.report(), "\nInfeasibility of solution: %2.1e", pf);
      mip_log(d.report(), "\nInteger infeasibility of solution: %2.1e\n\n", pi);
    }
  } else if (full) {
    free_record(d);
    delete_reduced(d);
    d.current = model;
    d.full = nullptr;
  } else {
    int perr = 0;
    mpre_postsolve_mip(&d.record, model, ws->padX, nullptr, &perr);
    free_record(d);
  }
  MipSolution *fs = model->pMipSolution;
  switch (ctx->bnb_status) {
    case 3: fs->nMipStatus = KX_STATUS_FEASIBLE; break;
    case 4:
    case 5:
      fs->nMipStatus = ctx->feasible_answer_taken ? KX_STATUS_FEASIBLE
                       : fs->nLocalOpt          ? KX_STATUS_LOCAL_OPTIMAL
                                                : KX_STATUS_OPTIMAL;
      break;
    case 2:
      fs->nMipStatus = fs->nLocalOpt || d.infeasibleUnproven ? KX_STATUS_LOCAL_INFEASIBLE : KX_STATUS_INFEASIBLE;
      break;
    case 1: fs->nMipStatus = KX_STATUS_UNBOUNDED; break;
    default: break;
  }
  fs->nActiveNodes = bnb_open_nodes_at_end(ctx);
  fs->nLpCount = ctx->lp_count;
  fs->dSimIter = ctx->sim_iters;
  fs->dBarIter = ctx->bar_iters;
  fs->dNlpIter = ctx->nlp_iters;
  fs->nBranchCount = ctx->branch_count;
  fs->anRefactor[0] = util_add_saturated(fs->anRefactor[0], ctx->stat_a);
  fs->anRefactor[1] = util_add_saturated(fs->anRefactor[1], ctx->stat_b);
  fs->anRefactor[2] = util_add_saturated(fs->anRefactor[2], ctx->stat_c);
  bnb_context_free(ctx);
  return err;
}

int without_bnb(Drive &d) {
  KXmodel model = d.model;
  if (d.outcome != 2) {
    free_record(d);
    return 0;
  }
  MipSolution *s = model->pMipSolution;
  if (d.current != model) {
    delete_reduced(d);
    d.current = model;
    d.full = nullptr;
  }
  if (d.provenByCutoff) {
    // The cutoff made the rest infeasible: the incumbent is optimal.
    s->nMipStatus = KX_STATUS_OPTIMAL;
    s->dBestBound = s->dMipObj;
    free_record(d);
  } else {
    const double sense = model->nObjSense == KX_MAX ? -1.0 : 1.0;
    std::vector<double> x;
    try {
      x.assign(static_cast<size_t>(model->nVars) + 1, 0.0);
    } catch (const std::bad_alloc &) {
      free_record(d);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    int perr = 0;
    mpre_postsolve_mip(&d.record, model, x.data(), nullptr, &perr);
    double obj = 0.0;
    (void)KXcalcObjFunc(model, x.data(), &obj);
    // Presolve fixed every column, so the rebuilt point is the model's only candidate.
    // Without a point known before, a cutoff that this point does not reach leaves the
    // model without a solution, as branch and bound would reject the point.
    const MipOptions *mo = model->pMipOptions;
    if (d.known != 2 && mo->nUseCutoffObj != 0 && sense * obj > sense * mo->dCutoffObj) {
      free_record(d);
      s->nMipStatus = KX_STATUS_INFEASIBLE;
      s->nRdCons = s->nRdVars = s->nRdNonz = s->nRdInt = 0;
      mip_log(d.report(), "No point of the model reaches the objective cutoff.\n");
      return perr;
    }
    if (!(d.known == 2 && sense * s->dMipObj < sense * obj)) {
      // A model without columns keeps no point array.
      if (model->nVars > 0)
        std::memcpy(s->padX, x.data(), sizeof(double) * static_cast<size_t>(model->nVars));
      s->dMipObj = obj;
    }
    s->nMipStatus = KX_STATUS_OPTIMAL;
    s->dBestBound = s->dMipObj;
    free_record(d);
    if (perr) return perr;
  }
  s->nRdCons = s->nRdVars = s->nRdNonz = s->nRdInt = 0;
  double pf = 0.0, pi = 0.0;
  int nerr = 0;
  if (mpre_solution_violations(model, &pf, &pi, &nerr, 1, 1)) {
    s->dPfeas = pf;
    s->dIntPfeas = pi;
    mip_log(d.report(), "\nInfeasibility of solution: %2.1e", pf);
    mip_log(d.report(), "\nInteger infeasibility of solution: %2.1e\n\n", pi);
  }
  // The point is the optimum only when it is a solution: one that breaks a row or a
  // cone is none, and the host hears of no incumbent.
  bool holds = true;
  try {
    holds = fixed_point_holds(model, s->padX);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (!holds) {
    s->nMipStatus = KX_STATUS_UNKNOWN;
    mip_log(d.report(), "The point fixed in MIP presolve violates the model; it is no solution.\n\n");
    return 0;
  }
  s->nMipStatus = KX_STATUS_OPTIMAL;
  int rc = 0;
  if (model->pfMIPCallback) {
    // The host may not change or free the model while the solve still works on it.
    HostCallScope host(model);
    // A stop asked here ends the solve with 2023; the point stays the proven optimum.
    if (mdl_call_incumbent_hook(model, s->dMipObj, s->padX) != 0) rc = KXERR_USER_INTERRUPT;
  }
  mip_log(d.report(), "Optimal obj value found in MIP presolve=%f \n\n", s->dMipObj * model->dObjPrintMul);
  return rc;
}

}  // namespace mip_drive
