// The one pipeline every top-level MIP solve goes through: the option snapshot and
// temporary overrides, start points, MIP presolve, the branch-and-bound set-up and run
// on the (possibly reduced) model, the mapping back, the results and statistics in the
// model's MIP record, the report, and the undo of every change the solve made to the
// caller's model.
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
#include "model/model.h"
#include "runtime/util.h"
#include "model/solution.h"
#include "nlp/nlp_eval.h"
#include "runtime/callback.h"
#include "runtime/mem.h"
#include "simplex/simplex.h"
#include "runtime/guard.h"

namespace {

// The option blocks, the time limit and the flags that the solve changes, as they were
// at entry.
struct Snapshot {
  LpOptions lp;
  MipOptions mip;
  NlpOptions nlp;
  double timeLimit;
  int seeded;
};

void copy_stats(const MipSolution *from, MipSolution *to) {
  to->dBestBound = from->dBestBound;
  mip_copy_counters(from, to);
  to->nActiveNodes = from->nActiveNodes;
  for (int k = 0; k < 14; ++k) to->anCutCount[k] = from->anCutCount[k];
  to->tsOptTime = from->tsOptTime;
  to->tsHeuTime = from->tsHeuTime;
}

// The state of one driver run.
struct Drive {
  KXmodel model;                 // the caller's model
  KXmodel current = nullptr;     // the model branch and bound works on
  KXmodel full = nullptr;        // the caller's model while a reduced model is current
  BnbContext *ctx = nullptr;
  PresolveRecord record{};
  ConflictGraph *graph = nullptr;
  int known = 0;                 // known-incumbent state
  double knownObj = 0.0;
  int outcome = 0;
  bool provenByCutoff = false;   // presolve found the rest infeasible under the cutoff
  bool infeasibleUnproven = false;  // a local solver's verdict closed a general nonlinear run
  int printLevel = 0;
  bool stats = false;
  bool ranBnb = false;
  int nIntAfter = 0;
  TimeStamp callerStart;
  TimeStamp start;
  TimeStamp presolveSpent{0, 0};  // time the presolve took (zero without one)
  char buf[256];
  MipReport report() { return MipReport{model, buf, printLevel}; }
};

// A point held before the search is known whatever its status says: the
// pre-relaxation pass's presolve marks a held point optimal once the model has no
// better one, and that point must still reach the search.
bool holds_point(const MipSolution *s) {
  return s && (s->nMipStatus == KX_STATUS_FEASIBLE || s->nMipStatus == KX_STATUS_OPTIMAL);
}

void take_known_incumbent(Drive &d) {
  const MipSolution *s = d.model->pMipSolution;
  if (holds_point(s)) {
    d.known = 2;
    d.knownObj = s->dMipObj;
    d.model->pMipOptions->dCutoffObj = s->dMipObj;
    d.model->pMipOptions->nUseCutoffObj = 2;
  }
}

void free_record(Drive &d) { pre_record_free(&d.record); }

// Deletes the reduced model; the context forgets it first, so that its release does
// not restore bounds on a model that is gone.
void delete_reduced(Drive &d) {
  if (!d.current || d.current == d.model) return;
  if (d.ctx && d.ctx->work_model == d.current) d.ctx->work_model = nullptr;
  KXdeleteModel(&d.current);
}

// Presolve status to outcome, with its line.
int presolve_outcome(Drive &d, int status) {
  MipReport r = d.report();
  switch (status) {
    case -3:
      mip_log(r, "\n");
      mip_log(r, "Problem found to have numerical errors.\n");
      return -3;
    case -2:
      mip_log(r, "\n");
      mip_log(r, "Problem found unbounded in MIP presolving.\n");
      return -2;
    case -1:
      mip_log(r, "\n");
      if (d.known == 2) {
        mip_log(r, "Model solved to optimality in MIP presolve.\n");
        d.provenByCutoff = true;
        return 2;
      }
      mip_log(r, "Problem found infeasible in MIP presolving.\n");
      return -1;
    case 0:
      mip_log(r, "\n");
      mip_log(r, "Model not changed.\n");
      return 0;
    case 1: return 0;
    case 3:
      mip_log(r, "\n");
      mip_log(r, "Model solved to optimality in MIP presolve.\n");
      return 2;
    default: mip_log(r, "\n"); return 3;
  }
}

// Step 13: MIP presolve.  Returns an error code.
int run_presolve(Drive &d, int preLevel, double preTime, int prePrint) {
  KXmodel model = d.model;
  MipReport r = d.report();
  MipSolution *ms = model->pMipSolution;
  mip_report_size(r, model, prop_count_integers(model), false);
  ms->nNewIpSol = 10;
  int status = 0;
  KXmodel reduced = nullptr;
  const int err = mpre_presolve_mip(
      model, &reduced, &d.record, preLevel, model->pMipOptions->nPreElimFill, prePrint, preTime,
      &status, model->pMipOptions->nUseCutoffObj, model->pMipOptions->dCutoffObj, nullptr,
      &d.graph, 1, d.printLevel, &d.start, 1);
  if (model->pMipSolution) model->pMipSolution->nNewIpSol = 0;
  if (reduced) {
    d.full = model;
    d.current = reduced;
  }
  if (err) {
    d.outcome = -10;
    return err;
  }
  if (holds_point(model->pMipSolution)) {
    d.known = 2;
    d.knownObj = model->pMipSolution->dMipObj;
  }
  const TimeStamp spent = tim_diff(tim_now(), d.start);
  d.presolveSpent = spent;
  model->pMipSolution->tsPre = spent;
  if (d.current != model) {
    if (!d.current->pMipSolution && mdl_init_mip_solution(d.current) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
    d.current->pMipSolution->tsPre = spent;
  }
  d.outcome = presolve_outcome(d, status);
  if (status == 1) mip_report_size(r, d.current, prop_count_integers(d.current), true);
  ms = model->pMipSolution;
  switch (d.outcome) {
    case -3: ms->nMipStatus = KX_STATUS_NUMERICAL_ERROR; free_record(d); return 0;
    case -2:
      // Presolve found an improving direction without limit; the model is unbounded
      // only when it has a feasible point.
      ms->nMipStatus = d.known == 2 ? KX_STATUS_UNBOUNDED : KX_STATUS_INFORUNB;
      free_record(d);
      return 0;
    case -1: ms->nMipStatus = KX_STATUS_INFEASIBLE; free_record(d); return 0;
    default: break;
  }
  if (d.outcome == 3 && d.current != model) {
    // The reduction is not used: branch and bound runs on the full model.
    delete_reduced(d);
    d.current = model;
    d.full = nullptr;
  }
  mip_log(r, "\nTime Consumed in probing: %.2f (sec.)\n", tim_to_seconds(spent));
  mip_log(r, "\n");
  return 0;
}

// Step 15 to 18: set-up, branch and bound, results.  Returns an error code.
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
  int err = mip_bnb_setup(ctx, cur, full, cur->pMipOptions,
                          full ? full->pMipOptions : cur->pMipOptions, d.start, d.printLevel, 0,
                          d.presolveSpent, d.graph, d.buf);
  d.graph = nullptr;  // the context owns it now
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
    case 5: fs->nMipStatus = fs->nLocalOpt ? KX_STATUS_LOCAL_OPTIMAL : KX_STATUS_OPTIMAL; break;
    case 2:
      fs->nMipStatus = fs->nLocalOpt || d.infeasibleUnproven ? KX_STATUS_LOCAL_INFEASIBLE : KX_STATUS_INFEASIBLE;
      break;
    case 1: fs->nMipStatus = KX_STATUS_UNBOUNDED; break;
    default: break;
  }
  fs->nActiveNodes = ctx->open_nodes;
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

// Step 19: no branch and bound.  Returns an error code.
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
  s->nMipStatus = KX_STATUS_OPTIMAL;
  if (model->pfMIPCallback) {
    // The host may not change or free the model while the solve still works on it.
    HostCallScope host(model);
    (void)mdl_call_incumbent_hook(model, s->dMipObj, s->padX);
  }
  mip_log(d.report(), "Optimal obj value found in MIP presolve=%f \n\n", s->dMipObj * model->dObjPrintMul);
  return 0;
}

// Steps 4 to 19 of the driver; step 20 follows in the caller whatever this returns.
int drive(Drive &d, int checkStart) {
  KXmodel model = d.model;
  MipOptions *mo = model->pMipOptions;
  d.printLevel = mo->nPrintLevel;
  // Read before the markers of the search are set on the model.
  const bool withoutValue = opt_is_host_level(model) && opt_column_without_value(model) >= 0;
  (void)KXsetModelIntParameter(model, KX_IPARAM_NLP_FEASCHK, 0);
  (void)KXsetModelIntParameter(model, KX_IPARAM_SOLVER_IPMSOL, 0);
  (void)KXsetModelIntParameter(model, KX_IPARAM_SOLVER_IUSOL, 0);
  (void)KXsetModelDouParameter(model, KX_DPARAM_SOLVER_TIMLMT, -1.0);
  mip_hold_linearised_binaries(model);
  LpOptions *lp = model->pLpOptions;
  if (!lp->nRandSeeded) {
    spx_srand(1);
    lp->nRandSeeded = 1;
  }
  if (mdl_init_lp_solution(model) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  double feas = lp->dFeasTol;
  if (model->nNLPnnz + model->nNLPobj > 0) feas = std::fmax(feas, model->pNlpOptions->dFeasTol);
  mo->dPivotTol = feas;
  lp->nBnbMode = 1;
  lp->nCutRowsInLp = 1;  // the cut pool joins every relaxation solve
  int err = mip_reform_sets_sc(model, nullptr);
  if (err) return err;
  // Binaries of big-M rows up to 1e8 free their members when slightly off 0: tight tolerance.
  if (model->nReformColsAdded > 0) mo->dBigMForIntTol = std::fmin(mo->dBigMForIntTol, kReformIntTolBigM);
  // Start points.
  if (!model->pMipSolution) {
    if (mdl_init_mip_solution(model) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  } else {
    // The previous solution, when it still holds, is the first incumbent; the host may
    // stop the solve at it.
    err = mip_check_current_solution(model, d.buf, &d.known, d.printLevel);
    if (err) return err;
    if (!model->pMipSolution && mdl_init_mip_solution(model) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  }
  // The pump figures describe this solve only: a solve without the pump reads zeros,
  // not the figures of an earlier solve of the model.
  {
    MipSolution *ms = model->pMipSolution;
    ms->nFpMark = 0;
    ms->nFpIter = 0;
    ms->dFpDist = 0.0;
    ms->tsHeu = TimeStamp{0, 0};
  }
  if (withoutValue) {
    // A column asked to lie at or beyond the infinity: no point, and the search would
    // take the infinity for a value.
    model->pMipSolution->nMipStatus = KX_STATUS_INFEASIBLE;
    mip_log(d.report(), "\nProblem found infeasible: a column has no value within its bounds.\n");
    return 0;
  }
  if (checkStart) {
    if (model->padVarStartPoint) {
      err = mip_check_start_point(model, d.buf, &d.known, d.printLevel, model->padVarStartPoint);
      if (err) return err;
    }
    if (model->padMIPStartPoint) {
      err = mip_check_start_point(model, d.buf, &d.known, d.printLevel, model->padMIPStartPoint);
      if (err) return err;
    }
  }
  if (mo->nPreHeuLevel != 0) {
    err = mip_prerelax_in_solve(model, mo->nPreHeuLevel, mo->nPreHeuPreLevel, mo->nPreHeuPrintLevel);
    if (err) return err;
  }
  int solved = 0;
  err = mip_solve_decomposed(model, &solved);
  if (err || solved) return err;
  const int prePrint = mo->nPrePrintLevel, preLevel = mo->nPreLevel;
  d.printLevel = mo->nPrintLevel;
  const double timLim = mo->dTimeLimit;
  const double preTime = timLim > 0.0 ? timLim / 2.0 : timLim;
  take_known_incumbent(d);
  d.current = model;
  if (preLevel == 0) {
    mip_report_size(d.report(), model, prop_count_integers(model), false);
    mip_log(d.report(), "\n");
    d.outcome = 0;
  } else {
    err = run_presolve(d, preLevel, preTime, prePrint);
    if (err) {
      free_record(d);
      return err;
    }
  }
  if (d.full && d.full->pMipSolution) d.full->pMipSolution->tsStart = d.callerStart;
  if ((d.outcome == 0 || d.outcome == 3) && d.current) return run_bnb(d);
  return without_bnb(d);
}

}  // namespace

int mip_solve_driver(KXmodel model, int *pnStatus, TimeStamp callerStart, int checkStartPoints) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (model->nLoadState == KX_STATUS_UNLOADED) return KXERR_MODEL_DATA_NOT_LOADED;
  int sense = KX_MIN;
  if (KXgetLPData(model, &sense, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr) != 0)
    return KXERR_INTERNAL_ERROR;
  if (!model->pLpOptions || !model->pMipOptions || !model->pNlpOptions || !model->pdTimeLimit)
    return KXERR_INTERNAL_ERROR;
  Drive d{};
  d.model = model;
  d.callerStart = callerStart;
  d.ctx = new (std::nothrow) BnbContext();
  if (!d.ctx) return KXERR_NOT_ENOUGH_MEMORY;
  d.ctx->log_buffer = d.buf;
  d.ctx->best_bound = -1e30;
  d.ctx->lpdata.objSign = sense == KX_MAX ? -1.0 : 1.0;
  if (model->pMipSolution) mip_free_result_arrays(model->pMipSolution);
  d.start = tim_now();
  if (pnStatus) *pnStatus = KX_STATUS_UNKNOWN;
  mip_free_scratch(model);
  KXfreeSolverMemory(model);
  Snapshot snap;
  std::memcpy(&snap.lp, model->pLpOptions, sizeof snap.lp);
  std::memcpy(&snap.mip, model->pMipOptions, sizeof snap.mip);
  std::memcpy(&snap.nlp, model->pNlpOptions, sizeof snap.nlp);
  snap.timeLimit = *model->pdTimeLimit;
  snap.seeded = model->pLpOptions->nRandSeeded;
  LpNlpSolution *keptSolution = model->pSolution;
  model->pSolution = nullptr;
  int err;
  try {
    err = drive(d, checkStartPoints);
  } catch (const std::bad_alloc &) {
    err = KXERR_NOT_ENOUGH_MEMORY;
  }
  // 20. Finish, on every way out.
  mip_undo_reformulation(model);
  cgraph_free(&d.graph);
  delete_reduced(d);
  d.current = model;
  pre_record_free(&d.record);
  if (model->pMipSolution) model->pMipSolution->tsTotTime = tim_diff(tim_now(), d.start);
  if (d.stats && d.ranBnb && d.ctx->print_level > 0) mip_report_statistics(d.report(), d.ctx, model);
  if (model->pfCallback && model->pMipSolution) {
    model->pMipSolution->nNewIpSol = 6;
    (void)env_callback_dispatch(model, callerStart, -1.0, KX_LOC_MIP, 1);
    model->pMipSolution->nNewIpSol = 0;
  }
  std::memcpy(model->pLpOptions, &snap.lp, sizeof snap.lp);
  *model->pdTimeLimit = snap.timeLimit;
  std::memcpy(model->pMipOptions, &snap.mip, sizeof snap.mip);
  std::memcpy(model->pNlpOptions, &snap.nlp, sizeof snap.nlp);
  KXfreeSolverMemory(model);
  const int searchStatus = model->pMipSolution ? model->pMipSolution->nMipStatus : KX_STATUS_UNKNOWN;
  if (err == 0) err = mip_judge_capped_solution(model);  // a point at the set big-M cap
  // An unbounded relaxation without an integer point in hand (a known point, or one the
  // cap verdict holds, already proves the model unbounded).
  if (err == 0 && d.known != 2 &&
      (searchStatus == KX_STATUS_UNBOUNDED || searchStatus == KX_STATUS_INFORUNB))
    err = mip_judge_unbounded_verdict(model, d.start);
  mdl_free_lp_solution(&model->pSolution);
  model->pSolution = keptSolution;
  mip_report_error(d.report(), model, err, d.ranBnb ? d.ctx : nullptr);
  if (pnStatus && model->pMipSolution) *pnStatus = model->pMipSolution->nMipStatus;
  const bool inGop = model->pGopOptions && model->pGopOptions->flg_in_gop;
  const bool analysis = (model->pIisResult && model->pIisResult->nIisRows + model->pIisResult->nIisBnds > 0) ||
                        (model->pIusResult && model->pIusResult->nIusCols > 0);
  if (!inGop && !analysis) (void)env_callback_dispatch(model, d.start, -1.0, KX_LOC_SOLVE_END, 1);
  model->pLpOptions->nRandSeeded = snap.seeded;
  bnb_context_free(d.ctx);
  delete d.ctx;
  model->nLastError = err;
  return err;
}
