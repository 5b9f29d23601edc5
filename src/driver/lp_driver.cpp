// The LP driver.  One linear model is solved by one method: the library's primal or
// dual simplex (fresh, warm-started from the basis in the solution record, or
// re-optimised from the simplex work kept on the model), barrier through the
// interior-point bridge, or the simplex engine of an installed external solver.
// Runs of the library's simplex are followed by the result check and its recovery
// passes.  The driver keeps the iteration and refactorisation counts of the solution
// record and ends with a progress call.
#include "driver/lp_driver.h"

#include <cmath>

#include "driver/ext_solver.h"
#include "driver/ext_solver_task.h"
#include "driver/host_level.h"
#include "driver/optimize.h"
#include "driver/ipm/bridge.h"
#include "driver/spx_checks.h"
#include "runtime/util.h"
#include "model/col_infinity.h"
#include "model/model.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "runtime/callback.h"
#include "simplex/basis_install.h"
#include "simplex/simplex.h"

namespace {

// A lower bound at or below -1e30, or an upper bound at or above 1e30, counts as absent when a
// column is tested for being free.
constexpr double kInf = 1e30;

ExtSolverRecord *ext_record(KXmodel m) { return m->pEnv ? m->pEnv->extSolver : nullptr; }

// A result of -1 means that the model has no time limit.
double time_limit(KXmodel m) { return m->pdTimeLimit ? *m->pdTimeLimit : -1.0; }

// A parameter that cannot be read comes back as 0, and ext_hand_over_params then passes that 0 on
// to the engine.
int int_param(KXmodel m, int id) {
  int v = 0;
  return KXgetModelIntParameter(m, id, &v) == 0 ? v : 0;
}

double dou_param(KXmodel m, int id) {
  double v = 0.0;
  return KXgetModelDouParameter(m, id, &v) == 0 ? v : 0.0;
}

void set_scale(KXmodel m, int value) {
  if (m->pLpOptions->nScale != value) (void)KXsetModelIntParameter(m, KX_IPARAM_LP_SCALE, value);
}

// Hands the model's settings to a freshly loaded external engine.
void ext_hand_over_params(KXmodel m, ExtSolverRecord *ext, void *data) {
  static const int kInts[] = {KX_IPARAM_SOLVER_CONCURRENT_OPTMODE, KX_IPARAM_LP_PRINTLEVEL,
                              KX_IPARAM_SPLEX_DPRICING,  KX_IPARAM_SPLEX_PPRICING,
                              KX_IPARAM_SPLEX_REFACFRQ,  KX_IPARAM_LP_SCALE,
                              KX_IPARAM_LP_ITRLMT,       KX_IPARAM_PROB_TO_SOLVE,
                              KX_IPARAM_LP_PRELEVEL,     KX_IPARAM_SPLEX_DUAL_PHASE,
                              KX_IPARAM_SOLVER_PRE_ELIM_FILL, KX_IPARAM_SOLVER_IUSOL};
  static const int kDous[] = {KX_DPARAM_SOLVER_FEASTOL, KX_DPARAM_SOLVER_OPTTOL,
                              KX_DPARAM_SOLVER_TIMLMT, KX_DPARAM_CALLBACKFREQ};
  // The engine's answers are dropped, so a parameter it refuses does not make the set-up fail.
  for (int id : kInts) (void)ext->setIntParam(m, data, id, int_param(m, id));
  for (int id : kDous) (void)ext->setDouParam(m, data, id, dou_param(m, id));
  if (m->pLpOptions->nUseCutoff)
    (void)ext->setDouParam(m, data, KX_DPARAM_SOLVER_CUTOFFVAL, m->pLpOptions->dCutoff);
  else
    (void)ext->setIntParam(m, data, KX_IPARAM_SOLVER_USECUTOFFVAL, 0);
}

// Brings the basis an external engine reports onto the library's conventions: free
// nonbasic columns at zero or superbasic, nonbasic rows at their bound or superbasic.
void ext_normalise_basis(KXmodel m, LpNlpSolution *s) {
  if (s->nBasisStatus == KX_STATUS_UNLOADED) return;
  // With a feasibility tolerance of 1e-6 the threshold is 1e-5: a value of 5e-6 still counts as
  // zero, one of 2e-5 makes the column or row superbasic.
  const double tol = 10.0 * m->pLpOptions->dFeasTol;
  bool invalid = false;
  int basic = 0;
  for (int j = 0; j < m->nVars; ++j) {
    int &st = s->panCstatus[j];
    if (st >= 0) {
      ++basic;
    } else if (st == KX_BASTYPE_FNUL || st == KX_BASTYPE_SBAS) {
      // Without a usable primal status padX says nothing about where the column stands, so the
      // column is taken as superbasic.
      const bool unknown = s->nPrimalStatus == KX_STATUS_UNKNOWN ||
                           s->nPrimalStatus == KX_STATUS_UNLOADED;
      // The free-at-zero status needs a known point near zero and no finite bound on either side.
      // A column with lower bound 0 that the engine reports as free at zero therefore becomes
      // superbasic.
      st = (unknown || std::fabs(s->padX[j]) >= tol || mdl_col_lower(m, j) > -kInf ||
                 mdl_col_upper(m, j) < kInf)
               ? KX_BASTYPE_SBAS
               : KX_BASTYPE_FNUL;
    } else if (st < KX_BASTYPE_SBAS) {
      // The loop goes on so that the other statuses are still brought into line; the basis as a
      // whole is given up after both loops.
      invalid = true;
    }
  }
  // Unlike a column, a row cannot make the basis invalid: a negative status that is neither free
  // nor superbasic is rewritten to the lower bound.
  for (int i = 0; i < m->nCons; ++i) {
    int &st = s->panRstatus[i];
    if (st >= 0)
      ++basic;
    else if (st == KX_BASTYPE_FNUL || st == KX_BASTYPE_SBAS)
      st = std::fabs(s->padS[i]) >= tol ? KX_BASTYPE_SBAS : KX_BASTYPE_FNUL;
    else
      st = KX_BASTYPE_ATLO;
  }
  // A basis has exactly one basic variable per row. With 3 rows, 2 basic columns and 2 basic rows
  // give 4, so the basis is marked as not loaded; the status arrays keep their contents.
  if (invalid || basic != m->nCons) s->nBasisStatus = KX_STATUS_UNLOADED;
}

bool on_scale(int v) { return v >= 1 && v <= 14; }

// A warm start is possible from a basis that an earlier solve left or the host loaded.
bool record_has_basis(KXmodel m) {
  const LpNlpSolution *s = m->pSolution;
  return s && (s->nBasisStatus == KX_STATUS_BASIC_OPTIMAL || s->nBasisStatus == KX_STATUS_LOADED);
}

// Nonbasic status of a column in the work from a record status; false for a code
// that is no basis status.
bool column_work_status(int st, bool flipped, int *out) {
  // A flipped column has its bounds exchanged in the work, so at-lower in the record becomes
  // at-upper there and the reverse. The output is left untouched when the code is refused.
  switch (st) {
    case KX_BASTYPE_ATLO: *out = flipped ? SPX_ATUP : SPX_ATLO; return true;
    case KX_BASTYPE_ATUP: *out = flipped ? SPX_ATLO : SPX_ATUP; return true;
    case KX_BASTYPE_FNUL:
    case KX_BASTYPE_SBAS: *out = SPX_FREE; return true;
    default: return false;
  }
}

bool row_work_status(int st, int *out) {
  // A superbasic row goes to its bound, where a superbasic column goes to free. At-upper is
  // refused for a row, which makes warm_start fail.
  switch (st) {
    case KX_BASTYPE_ATLO:
    case KX_BASTYPE_SBAS: *out = SPX_ATLO; return true;
    case KX_BASTYPE_FNUL: *out = SPX_FREE; return true;
    default: return false;
  }
}

// Fills the work in place, so an error can leave it half converted. opt_prepare_start therefore
// frees the work after any nonzero return.
int warm_start(KXmodel m) {
  LpNlpSolution *s = m->pSolution;
  if (!s) return KXERR_INTERNAL_ERROR;
  if (!m->pSimplexWork) {
    m->pSimplexWork =
        spx_setup_work(m, m->nObjSense == KX_MAX ? -1 : 1, m->nCons, m->nVars, m->padC,
                       m->dObjConst, m->paiAcols, m->panAcols, m->paiArows, m->padAcoef, m->padB,
                       m->padL, m->padU, m->pachConTypes);
    if (!m->pSimplexWork) return KXERR_NOT_ENOUGH_MEMORY;
  }
  SimplexWork *w = m->pSimplexWork;
  const int n = m->nVars, rows = m->nCons;
  if (w->n != n || w->m != rows) return KXERR_INTERNAL_ERROR;
  int k = 0;
  // Columns come first, then rows, so index j >= n means row j - n. Basic variables are numbered
  // anew in the order met: with n = 3, two rows, and column 1 and row 0 basic, paiHead becomes {1,
  // 3}, panStatus[1] is 0 and panStatus[3] is 1.
  for (int j = 0; j < n + rows; ++j) {
    const int st = j < n ? s->panCstatus[j] : s->panRstatus[j - n];
    if (st >= 0) {
      // Surplus basic variables are counted but not stored, which keeps paiHead within its rows
      // entries and still lets the count test below see them.
      if (k < rows) {
        w->panStatus[j] = k;
        w->paiHead[k] = j;
      }
      ++k;
      continue;
    }
    int ws = 0;
    const bool ok = j < n ? column_work_status(st, w->paiFlipped && w->paiFlipped[j], &ws)
                          : row_work_status(st, &ws);
    if (!ok) return KXERR_INTERNAL_ERROR;
    w->panStatus[j] = ws;
  }
  if (k != rows) {
    // The basis does not fit the rows; the run starts cold.
    KXfreeSolverMemory(m);
    return 0;
  }
  // On the driver's path this value does not reach the record, since opt_spx_run sets dPivots to 0
  // before it re-optimises.
  w->dPivots = 1.0;
  w->nWarmFlag1 = w->nWarmFlag2 = 1;
  w->nWarmCount1 = w->nWarmCount2 = 0;
  // The header now holds a given basis: neither method may start from the slack basis.
  w->nColdStart = 0;
  w->nSlackBasis = 0;
  spx_work_set_preferred_positions(w);
  return 0;
}

// The barrier road of the driver.
int barrier(KXmodel m, int host) {
  LpNlpSolution *s = m->pSolution;
  s->nMethodPlus1 = KX_METHOD_BARRIER + 1;
  m->pLpOptions->nRestart = 0;
  int r = opt_mosek_optimize(m, m->pLpOptions->nPrintLevel, m->pLpOptions->nPreLevel);
  if (r) return r;
  if (m->pfCallback && m->pSolution) {
    // The state is 2 only while the host's function runs and goes back to 0 whatever it answers.
    // Only a negative answer turns the finished run into a user interrupt.
    m->nIpmState = 2;
    if (env_callback_dispatch(m, m->pSolution->tsSolveStart, -1.0, KX_LOC_BARRIER, host) < 0)
      r = KXERR_USER_INTERRUPT;
    m->nIpmState = 0;
  }
  return r;
}

// Iteration and refactorisation counts of the finished simplex runs into the record.
void account_simplex(KXmodel m) {
  SimplexWork *w = m->pSimplexWork;
  LpNlpSolution *s = m->pSolution;
  if (!s) return;
  if (!w) {
    // The last recovery pass released its work after carrying its counts: the
    // record's sum is the solve's total.
    s->dSimIter = s->dSimIterSum;
    s->dSimIterSum = 0.0;
    return;
  }
  // After a re-optimisation the offset holds the sum carried from earlier runs: 40 carried and 25
  // new pivots give 65. The record's sum is cleared next so that the 40 are not counted twice.
  s->dSimIter = w->dIterOffset + w->dPivots;
  s->dSimIterSum = 0.0;
  long long added[3];
  // These counts are added to what the record holds, whereas the iteration count above is
  // assigned.
  spx_take_lu_counts(w, added);
  for (int k = 0; k < 3; ++k) s->anSpxCount[k] = util_add_saturated(s->anSpxCount[k], added[k]);
  // The work may stay on the model for a later re-optimisation, so its counts are cleared once the
  // record has them.
  w->dPivots = 0.0;
  w->dIterOffset = 0.0;
  s->dPinfeas = w->dMaxPinf;
  s->dDinfeas = w->dMaxDinf;
}

int drive(KXmodel m, int method) {
  const int host = opt_is_host_level(m);
  // Tested before the method is looked at, so a model without rows or columns is evaluated
  // directly whatever method is asked for.
  if (m->nCons == 0 || m->nVars == 0) return opt_eval_trivial(m);
  if (!m->pSolution) {
    const int e = mdl_init_lp_solution(m);
    if (e) return e;
  }
  if (method == KX_METHOD_BARRIER) return barrier(m, host);
  if (method < KX_METHOD_AUTO || method > KX_METHOD_BARRIER) return KXERR_SOLVER_TYPE_NOT_KNOWN;

  LpOptions *lp = m->pLpOptions;
  lp->nLpDriverActive = 1;
  const bool external = lp->nUseExternal != 0 && ext_record(m) != nullptr;
  // Must be read before opt_prepare_start, which may build or free this very work. The automatic
  // choice is primal simplex only when a finished pIisResult exists and no work is kept, otherwise
  // dual.
  const bool haveWork = external ? m->pExtSolverData != nullptr : m->pSimplexWork != nullptr;
  int eff = method;
  if (method == KX_METHOD_AUTO)
    eff = (m->pIisResult && m->pIisResult->nDone && !haveWork) ? KX_METHOD_PRIMAL_SIMPLEX
                                                               : KX_METHOD_DUAL_SIMPLEX;

  // Must come before nRestart is cleared below, because it reads that request. The external branch
  // alone tests the result: the library's simplex starts fresh when a basis fails to load.
  const int setupError = opt_prepare_start(m, external);

  m->pSolution->nMethodPlus1 = eff + 1;
  const int keptScale = lp->nScale;
  lp->nRestart = 0;

  int r;
  if (external) {
    if (setupError) {
      lp->nLpDriverActive = 0;
      return setupError;
    }
    r = opt_ext_solve(m, eff);
    ExtSolverRecord *ext = ext_record(m);
    // Takes back the restart request that opt_prepare_start may have set in the engine, so that
    // the next solve can go on from the kept task.
    if (ext && m->pExtSolverData)
      (void)ext->setIntParam(m, m->pExtSolverData, KX_IPARAM_SOLVER_RESTART, 0);
  } else {
    r = opt_spx_run(m, eff);
    // After a memory failure there is no recovery, no accounting and no final progress call, but
    // the scale mode is still restored and the active flag cleared before the return.
    if (r != KXERR_NOT_ENOUGH_MEMORY) r = opt_spx_recovery_passes(m, r);
    set_scale(m, keptScale);
    if (r == KXERR_NOT_ENOUGH_MEMORY) {
      lp->nLpDriverActive = 0;
      return r;
    }
    account_simplex(m);
  }

  if (m->pfCallback && m->pSolution) {
    LpNlpSolution *s = m->pSolution;
    s->nFinalCallback = 1;
    const int loc = method == KX_METHOD_PRIMAL_SIMPLEX ? KX_LOC_PRIMAL : KX_LOC_DUAL;
    // A negative answer replaces whatever result the run had, an error code included.
    if (env_callback_dispatch(m, s->tsSolveStart, -1.0, loc, host) < 0) r = KXERR_USER_INTERRUPT;
    s->nFinalCallback = 0;
  }
  lp->nLpDriverActive = 0;
  return r;
}

int ext_solve(KXmodel m, int method) {
  ExtSolverRecord *ext = ext_record(m);
  if (!ext) {
    m->nLastError = KXERR_INFORMATION_NOT_AVAILABLE;
    return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  // The task exists already when opt_prepare_start loaded a basis into it or an earlier solve kept
  // it; otherwise it is made here and the engine starts without a basis.
  if (!m->pExtSolverData) {
    const int e = opt_ext_setup(m);
    if (e) {
      m->nLastError = e;
      return e;
    }
  }
  if (!m->pSolution) {
    const int e = mdl_init_lp_solution(m);
    if (e) {
      m->nLastError = e;
      return e;
    }
  }
  void *data = m->pExtSolverData;
  LpNlpSolution *s = m->pSolution;

  // The progress function writes its stop request here through a pointer, so each run registers
  // the address of its own flag.
  int stop = 0;
  (void)ext->setCallback(m, data, opt_ext_progress_cb, &stop);
  if (ext->setLogFunc) {
    if (m->pLpOptions->nPrintLevel < 1)
      (void)ext->setLogFunc(m, data, nullptr, nullptr);
    else
      (void)ext->setLogFunc(m, data, opt_ext_log_cb, m);
  }

  const double t = time_limit(m);
  // Seconds between progress calls grow with the time limit: a limit of 500 gives 10, and no limit
  // (-1) gives 1.
  double freq = t > 3000.0 ? 60.0 : t > 100.0 ? 10.0 : t > 10.0 ? 3.0 : 1.0;
  if (m->pfCallback) {
    // The host can shorten the interval but not lengthen it, and not below one second: with 10
    // from the time limit, a host value of 30 leaves 10 and 0.2 gives 1.
    const double f = std::fmax(1.0, m->pLpOptions->dCallbackFreq);
    if (f <= freq) freq = f;
  }
  (void)ext->setDouParam(m, data, KX_DPARAM_CALLBACKFREQ, freq);
  (void)ext->setIntParam(m, data, KX_IPARAM_LP_PRELEVEL, 0);

  int engineStatus = KX_STATUS_UNKNOWN;
  int r = ext->optimize(m, data, method, &engineStatus);
  if (r == 0) {
    // The engine writes straight into the solution record, so the statuses have to be checked
    // below before anything relies on them.
    r = ext->getSolution(m, data, 1, &s->nModelStatus, &s->nPrimalStatus, &s->nDualStatus,
                         &s->nBasisStatus, s->panCstatus, s->panRstatus, s->padX, s->padS,
                         s->padY, s->padDj, &s->dPobj, &s->dDobj, &s->dPinfeas, &s->dDinfeas);
    if (!on_scale(s->nDualStatus)) s->nDualStatus = KX_STATUS_UNLOADED;
    if (!on_scale(s->nBasisStatus)) s->nBasisStatus = KX_STATUS_UNLOADED;
    // An out-of-range dual or basis status costs only that part of the answer, but one in the
    // primal or model status fails the whole solve.
    if (r != 0 || !on_scale(s->nPrimalStatus) || !on_scale(s->nModelStatus)) {
      s->nPrimalStatus = KX_STATUS_UNLOADED;
      s->nModelStatus = KX_STATUS_UNKNOWN;
      if (r == 0) r = KXERR_INTERNAL_ERROR;
    }
    // Has to precede the normalisation, which may still withdraw the basis when its count does not
    // match the rows.
    if (s->nPrimalStatus == KX_STATUS_BASIC_OPTIMAL) s->nBasisStatus = KX_STATUS_BASIC_OPTIMAL;
    ext_normalise_basis(m, s);
  }
  // A stop outranks the engine's own result. The point is kept if there is one, but its status
  // drops to loaded so that it is not taken for an optimum.
  if (stop != 0) {
    r = stop < 0 ? KXERR_USER_INTERRUPT : KXERR_TIME_LIMIT_REACHED;
    m->nLastError = r;
    if (s->nPrimalStatus != KX_STATUS_UNLOADED) s->nPrimalStatus = KX_STATUS_LOADED;
  }
  double iters = 0.0;
  // The counts are added to the record's, and only when the engine offers the query and answers it
  // without error.
  if (ext->getInfo && ext->getInfo(m, data, 1366, &iters) == 0) s->dSimIter += iters;
  iters = 0.0;
  if (ext->getInfo && ext->getInfo(m, data, 1365, &iters) == 0) s->dBarIter += iters;
  m->nLastError = r;
  return r;
}

}  // namespace

int opt_lp_driver(KXmodel model, int method) {
  if (!model || !model->pLpOptions) return KXERR_ILLEGAL_NULL_POINTER;
  return drive(model, method);
}

int opt_spx_warm_start(KXmodel model) {
  if (!model || !model->pLpOptions) return KXERR_ILLEGAL_NULL_POINTER;
  return warm_start(model);
}

int opt_prepare_start(KXmodel m, int external) {
  if (!m || !m->pLpOptions) return KXERR_ILLEGAL_NULL_POINTER;
  const LpOptions *lp = m->pLpOptions;
  void *kept = external ? m->pExtSolverData : static_cast<void *>(m->pSimplexWork);
  if (kept && lp->nRestart == 0) return 0;  // re-optimise from the kept work
  // On a restart an external task stays loaded and is only told to start over; in the other cases
  // the solver memory is released.
  if (lp->nRestart) {
    ExtSolverRecord *ext = ext_record(m);
    if (external && kept && ext)
      (void)ext->setIntParam(m, kept, KX_IPARAM_SOLVER_RESTART, 1);
    else
      KXfreeSolverMemory(m);
    return 0;
  }
  if (!record_has_basis(m)) return 0;
  if (external) {
    // Only a set-up failure is returned. The answer of loadBasis is dropped, so a basis the engine
    // refuses does not stop the run.
    const int e = opt_ext_setup(m);
    if (e) return e;
    ExtSolverRecord *ext = ext_record(m);
    (void)ext->loadBasis(m, m->pExtSolverData, m->pSolution->panCstatus,
                         m->pSolution->panRstatus);
    return 0;
  }
  // A basis that does not load leaves no work behind: the run starts fresh.
  if (warm_start(m) != 0) opt_free_simplex_work(m);
  return 0;
}

int opt_spx_run(KXmodel m, int method) {
  if (!m || !m->pLpOptions) return KXERR_ILLEGAL_NULL_POINTER;
  if (!m->pSimplexWork) {
    KXfreeSolverMemory(m);
    return spx_solve(m, method);
  }
  // The new run counts its own pivots from zero, while the iterations of earlier runs travel in
  // the offset for account_simplex to add.
  m->pSimplexWork->dPivots = 0.0;
  m->pSimplexWork->dIterOffset = m->pSolution ? m->pSolution->dSimIterSum : 0.0;
  return spx_reoptimize(m, method);
}

int opt_ext_setup(KXmodel m) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->pExtSolverData) return 0;
  ExtSolverRecord *ext = ext_record(m);
  if (!ext) return KXERR_INFORMATION_NOT_AVAILABLE;
  int err = 0;
  void *data = opt_ext_task(m, &err);
  // A missing task is an error even when no code came with it.
  if (!data) return err ? err : KXERR_INTERNAL_ERROR;
  err = ext->loadData(m, data, m->nCons, m->nVars, m->nObjSense, m->dObjConst, m->padC, m->padB,
                      m->pachConTypes, m->nNonz, m->paiAcols, m->panAcols, m->padAcoef,
                      m->paiArows, m->padL, m->padU);
  if (err) {
    // A task that did not take the data would be solved as it stands by the next
    // solve, which then reports the engine's empty model: the model keeps no task.
    opt_ext_release_task(m);
    return err;
  }
  // Reached only once the task has taken the data. A later call returns early on the existing
  // task, so parameters changed in between are not handed over here again.
  ext_hand_over_params(m, ext, data);
  return 0;
}

int opt_ext_solve(KXmodel model, int method) {
  if (!model || !model->pLpOptions) return KXERR_ILLEGAL_NULL_POINTER;
  return ext_solve(model, method);
}

int opt_ext_progress_cb(KXmodel model, int location, void *data, void *) {
  if (!model) return 0;
  const TimeStamp start = model->pSolution ? model->pSolution->tsSolveStart : model->tsStart;
  const int r = env_callback_dispatch(model, start, time_limit(model), location, 0);
  int *flag = static_cast<int *>(data);
  // An answer of 0 leaves the flag alone, so a stop noted by an earlier call survives until
  // ext_solve reads it.
  if (flag) {
    if (r >= 1) *flag = 1;
    if (r < 0) *flag = -1;
  }
  return r;
}

void opt_ext_log_cb(void *handle, const char *text) {
  KXmodel m = static_cast<KXmodel>(handle);
  if (m && m->pfLogRelay && text) m->pfLogRelay(m, text, m->pvLogData);
}
