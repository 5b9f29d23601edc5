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
#include "driver/ipm/bridge.h"
#include "env/options/gop_options.h"
#include "env/options/lp_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "mip/bnb.h"
#include "mip/mip_cap_far.h"
#include "mip/mip_cap_infeasible.h"
#include "mip/mip_cap_verdict.h"
#include "mip/mip_lnz_tol.h"
#include "mip/mip_local_verdict.h"
#include "mip/mip_reform.h"
#include "mip/mip_prerelax.h"
#include "mip/mip_report.h"
#include "mip/mip_solve_drive.h"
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

using namespace mip_drive;

// The option blocks, the time limit and the flags that the solve changes, as they were
// at entry.
struct Snapshot {
  LpOptions lp;
  MipOptions mip;
  NlpOptions nlp;
  double timeLimit;
  int seeded;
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

// Steps 4 to 19 of the driver; step 20 follows in the caller whatever this returns.
int drive(Drive &d, int checkStart) {
  KXmodel model = d.model;
  MipOptions *mo = model->pMipOptions;
  d.printLevel = mo->nPrintLevel;
  // Read before the markers of the search are set on the model.
  const bool withoutValue = opt_is_host_level(model) && opt_column_without_value(model) >= 0;
  const bool rowNeverMet = opt_is_host_level(model) && opt_mosek_row_never_met(model);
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
  if (rowNeverMet) {
    // A row at the model's infinity on its closed side ('L' at minus it, 'G' at it, 'E'
    // at either): no finite point meets it, and the relaxations would meet it at x near
    // the infinity.
    model->pMipSolution->nMipStatus = KX_STATUS_INFEASIBLE;
    mip_log(d.report(), "\nProblem found infeasible: a row has its right-hand side at the infinity.\n");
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
  if (err == 0) err = mip_judge_far_members(model, d.start, searchStatus);  // an optimum under the cap
  if (err == 0) err = mip_judge_capped_infeasible(model, d.start);  // no point below the cap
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
