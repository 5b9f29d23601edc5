// Interior-point bridge: builds one task of the interior-point layer for a model,
// hands over its data and options, optimises, and reads solutions, statuses and (for
// linear models) the optimal basis back into the model.  The bound keys, response
// codes, relays and start basis it uses are in bridge_services.cpp.
#include "driver/ipm/bridge.h"

#include <thread>

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "env/env.h"
#include "model/col_infinity.h"
#include "model/model.h"
#include "model/row_infinity.h"
#include "model/solution.h"
#include "runtime/callback.h"
#include "env/options/lp_options.h"

namespace {

// The layer's infinity. It is also the value recorded as primal infeasibility when no finite point
// can exist.
constexpr double kInf = 1e30;

// Outcome of the response rule: go on, or stop with the result.
struct Run {
  KXmodel m;
  // The result and the stop flag are separate because a run may carry an error code and still go
  // on, as it does after response 4006 from the optimiser.
  int result = 0;
  bool stopped = false;
  // Returns true when the solve goes on.
  bool check(int r) {
    // Responses 0, 4006 and everything from 5000 up let the solve go on; 4007 becomes a user
    // interrupt and the rest are translated. So 5001 passes, while 1000 stops the run with the
    // code opt_mosek_result_code gives for it.
    if (r == 0 || r >= 5000 || r == 4006) return true;
    if (r == 4007) {
      m->nLastError = KXERR_USER_INTERRUPT;
      result = KXERR_USER_INTERRUPT;
    } else {
      result = opt_mosek_result_code(r);
    }
    stopped = true;
    return false;
  }
};

}  // namespace

namespace {

// The verdict on a model with a row that no finite point meets: infeasible, found
// without a solve; the row misses its right-hand side by the infinity.  No basis comes
// of it: a record that held none before still holds none.
void mark_no_point(KXmodel m, bool Q, bool I) {
  // Needs an existing solution record; opt_mosek_optimize creates one before the solve steps
  // start.
  LpNlpSolution *s = m->pSolution;
  s->nModelStatus = s->nPrimalStatus = s->nDualStatus = KX_STATUS_INFEASIBLE;
  // Both objectives get the constant alone, so the record shows no duality gap.
  s->dPobj = s->dDobj = m->dObjConst;
  s->dPinfeas = kInf;
  s->dDinfeas = 0.0;
  if (s->nBasisStatus != KX_STATUS_UNLOADED) s->nBasisStatus = (!Q && !I) ? 14 : 13;
  s->nIpmStatus = (!Q && !I) ? 14 : 13;
}

// Steps after the task exists; the finishing steps are in opt_mosek_optimize.
void solve_task(KXmodel m, MSKtask_t task, int printLevel, int presolve, ProgressContext &ctx,
                Run &run, std::vector<int> &keys, std::vector<double> &real) {
  // The steps depend on their order: parameters, model data, optimise, solutions, statuses, basis.
  // A failing step returns at once with the outcome left in run, and the caller cleans up. The
  // task, ctx, keys and real belong to the caller and outlive this function.
  LpOptions *o = m->pLpOptions;
  LpNlpSolution *s = m->pSolution;
  const bool Q = m->nQCnnz > 0, K = m->nConennz > 0, I = o->nIpmSol != 0;
  const bool LP = !Q && !K && !I;
  const int nc = m->nCons, nv = m->nVars;

  if (!run.check(MSK_putnaintparam(task, "MSK_IPAR_LOG_INTPNT", 0))) return;
  if (!run.check(MSK_putnaintparam(task, "MSK_IPAR_LOG_SIM", 0))) return;
  const struct {
    const char *n;
    double v;
  } dpar[] = {{"MSK_DPAR_INTPNT_TOL_INFEAS", o->dIpmTolInfeas},
              {"MSK_DPAR_INTPNT_CO_TOL_INFEAS", o->dIpmCoTolInfeas},
              {"MSK_DPAR_INTPNT_TOL_PATH", o->dIpmTolPath},
              {"MSK_DPAR_INTPNT_TOL_PFEAS", o->dIpmTolPfeas},
              {"MSK_DPAR_INTPNT_CO_TOL_PFEAS", o->dIpmCoTolPfeas},
              {"MSK_DPAR_INTPNT_TOL_REL_STEP", o->dIpmTolRelStep},
              {"MSK_DPAR_INTPNT_TOL_PSAFE", o->dIpmTolPsafe},
              {"MSK_DPAR_INTPNT_TOL_DFEAS", o->dIpmTolDfeas},
              {"MSK_DPAR_INTPNT_CO_TOL_DFEAS", o->dIpmCoTolDfeas},
              {"MSK_DPAR_INTPNT_TOL_DSAFE", o->dIpmTolDsafe},
              {"MSK_DPAR_INTPNT_TOL_MU_RED", o->dIpmTolMuRed},
              {"MSK_DPAR_INTPNT_CO_TOL_MU_RED", o->dIpmCoTolMuRed},
              {"MSK_DPAR_BASIS_REL_TOL_S", o->dIpmBasisRelTolS},
              {"MSK_DPAR_BASIS_TOL_S", o->dIpmBasisTolS},
              {"MSK_DPAR_BASIS_TOL_X", o->dIpmBasisTolX},
              {"MSK_DPAR_SIM_LU_TOL_REL_PIV", o->dIpmBiLuTolRelPiv}};
  // These responses are ignored, so a refused setting does not end the solve. The loop has to come
  // before the special cases below, which overwrite some of the same parameters, such as
  // MSK_DPAR_BASIS_TOL_S.
  for (const auto &d : dpar) (void)MSK_putnadouparam(task, d.n, d.v);
  (void)MSK_putnaintparam(task, "MSK_IPAR_INTPNT_OFF_COL_TRH", o->nIpmOffColTrh);

  const bool checkOnly = o->nIpmCheckConvexity < 0;
  // A quadratic model is checked unless the option is exactly 0, so -1 with quadratic terms also
  // sets 2. A linear model with a negative option leaves the parameter alone.
  if (o->nIpmCheckConvexity == 0)
    (void)MSK_putnaintparam(task, "MSK_IPAR_CHECK_CONVEXITY", 0);
  else if (o->nIpmCheckConvexity > 0 || Q)
    (void)MSK_putnaintparam(task, "MSK_IPAR_CHECK_CONVEXITY", 2);
  // A linear model has nothing to check, so a check-only call ends here before any data is loaded.
  if (checkOnly && !Q) return;

  // With nIpmSol set, very tight tolerances are loosened tenfold: 1e-12 becomes 1e-11, while 1e-10
  // itself is left as it is.
  if (I) {
    if (o->dIpmTolPfeas < 1e-10)
      (void)MSK_putnadouparam(task, "MSK_DPAR_INTPNT_TOL_PFEAS", 10.0 * o->dIpmTolPfeas);
    if (o->dIpmTolDfeas < 1e-10)
      (void)MSK_putnadouparam(task, "MSK_DPAR_INTPNT_TOL_DFEAS", 10.0 * o->dIpmTolDfeas);
  }
  // The layer keeps this pointer for the length of the solve. That works because ctx is a local of
  // opt_mosek_optimize, which deletes the task before ctx goes out of scope.
  if (!run.check(MSK_putcallbackfunc(task, opt_mosek_progress_relay, &ctx))) return;
  if (!run.check(MSK_putnaintparam(task, "MSK_IPAR_INTPNT_MAX_ITERATIONS",
                                   o->nIpmMaxIterations < 0 ? INT_MAX : o->nIpmMaxIterations)))
    return;
  // The range is tested before the cast because converting a double beyond the int range is
  // undefined. A limit of -1 or 3e9 gives INT_MAX, and 500.7 gives 500.
  const int simLimit = o->dIterLimit < 0.0 ? INT_MAX
                       : o->dIterLimit >= static_cast<double>(INT_MAX)
                           ? INT_MAX
                           : static_cast<int>(o->dIterLimit);
  if (!run.check(MSK_putnaintparam(task, "MSK_IPAR_BI_MAX_ITERATIONS", simLimit))) return;
  if (!run.check(MSK_putnaintparam(task, "MSK_IPAR_SIM_MAX_ITERATIONS", simLimit))) return;
  // The layer is asked for a relative gap ten times tighter than dOptTol: 1e-6 becomes 1e-7. That
  // is above 1e-8, so the near-optimality factor of 1000 is set as well; with a dOptTol of 1e-8 it
  // is not.
  const double g = o->dOptTol / 10.0;
  if (!run.check(MSK_putnadouparam(task, "MSK_DPAR_INTPNT_TOL_REL_GAP", g))) return;
  int r = MSK_putnadouparam(task, "MSK_DPAR_INTPNT_CO_TOL_REL_GAP", g);
  if (g >= 1e-8) r = MSK_putnadouparam(task, "MSK_DPAR_INTPNT_CO_TOL_NEAR_REL", 1000.0);
  if (!run.check(r)) return;
  // Replaces the value the table set for this parameter with one ten times as large.
  if (o->nNlpIterMode != 0 &&
      !run.check(MSK_putnadouparam(task, "MSK_DPAR_BASIS_TOL_S", 10.0 * o->dIpmBasisTolS)))
    return;

  // Presolve of the layer.
  bool presolveOff = false;
  // Presolve can be switched off only if nIuSol is positive or the presolve level is 0. Even then
  // nNlpIterMode must be set, or the model must have no quadratic or cone part with nBnbMode 0.
  // With level 0 and both modes 0, a linear model loses presolve and a quadratic one keeps it.
  if (!(o->nIuSol <= 0 && presolve != 0) &&
      (o->nNlpIterMode != 0 || (!Q && !K && o->nBnbMode == 0))) {
    if (!run.check(MSK_putnaintparam(task, "MSK_IPAR_PRESOLVE_USE", 0))) return;
    presolveOff = true;
  }
  // The eliminator stays on if bit 1024 is set, if bit 16 is set for a quadratic or conic model,
  // or if nBnbMode is set without nNlpIterMode. With both modes 0, level 16 therefore turns it off
  // for a linear model and keeps it for a quadratic one.
  if (!presolveOff && !(presolve & 1024) && !((Q || K) && (presolve & 16)) &&
      !(o->nBnbMode != 0 && o->nNlpIterMode == 0)) {
    if (!run.check(MSK_putnaintparam(task, "MSK_IPAR_PRESOLVE_ELIMINATOR_USE", 0))) return;
  }
  // Only 1 and 2 are passed on; any other setting becomes 0.
  const int form = (o->nProbToSolve == 1 || o->nProbToSolve == 2) ? o->nProbToSolve : 0;
  if (!run.check(MSK_putnaintparam(task, "MSK_IPAR_INTPNT_SOLVE_FORM", form))) return;

  // The task's own exit function: another model of the environment may run its own
  // barrier solve on another thread.
  (void)MSK_puttaskexitfunc(task, opt_mosek_fatal_exit, m);
  // The log parameters were set to 0 at the start; their final level is chosen here, and the
  // streams are linked only when something is to be printed.
  const int logv = printLevel >= 1 ? 10 : 0;
  if (printLevel >= 1) {
    (void)MSK_linkfunctotaskstream(task, 1, m, opt_mosek_log_relay);
    (void)MSK_linkfunctotaskstream(task, 2, m, opt_mosek_log_relay);
  }
  (void)MSK_putnaintparam(task, "MSK_IPAR_LOG_INTPNT", logv);
  (void)MSK_putnaintparam(task, "MSK_IPAR_LOG_BI", logv);
  (void)MSK_putnaintparam(task, "MSK_IPAR_LOG_SIM", logv);

  // A null limit pointer is treated as -1, which means no limit.
  const double T = m->pdTimeLimit ? *m->pdTimeLimit : -1.0;
  if (T > -1.0 || o->dCallbackFreq >= 0.0) {
    // Longer limits get a larger value: 200 gives 10. With a user callback the option can lower
    // it, but not below 1: a dCallbackFreq of 2 gives 2, and 0.5 gives 1.
    double f = T > 3000.0 ? 60.0 : T > 100.0 ? 10.0 : T > 10.0 ? 3.0 : 1.0;
    if (m->pfCallback) f = std::fmin(f, std::fmax(1.0, o->dCallbackFreq));
    (void)MSK_putnadouparam(task, "MSK_DPAR_CALLBACK_FREQ", f);
  }

  std::vector<double> lower, upper;
  try {
    keys.assign(static_cast<size_t>(nc + nv), 0);
    // The buffer serves three uses in turn: 2*nc row bounds for the input, then up to two arrays
    // of nv lower-bound duals, then the basis codes as ints. With 3 columns and 5 rows it holds 3
    // + 10 = 13 doubles; with 6 columns and 2 rows it holds 6 + 6 = 12, just enough for the two
    // dual arrays.
    real.assign(static_cast<size_t>(nv + (nv > 2 * nc ? nv : 2 * nc)), 0.0);
    lower.assign(m->padL, m->padL + nv);
    upper.assign(m->padU, m->padU + nv);
  } catch (...) {
    run.result = KXERR_NOT_ENOUGH_MEMORY;
    run.stopped = true;
    return;
  }
  // An allocation failure here is outside the try block above and is caught in opt_mosek_optimize.
  std::vector<int> end(static_cast<size_t>(nv), 0);
  // The layer takes 1e30 for the infinity: column bounds at or beyond the model's
  // infinity go to it at 1e30.
  mdl_fold_col_bounds(m, nv, lower.data(), upper.data());
  for (int j = 0; j < nv; ++j) {
    // The end is one past the column's last entry: start 4 with 3 entries gives 7. Passing start
    // and end separately allows gaps between columns.
    end[j] = m->paiAcols[j] + m->panAcols[j];
    keys[j] = opt_mosek_bound_key(lower[j], upper[j]);
  }
  // Column keys come first and row keys after them. The same layout later receives the status keys
  // from which the basis is built.
  int *rkeys = keys.data() + nv;
  // The layer takes 1e30 for a finite bound: a row that bounds nothing goes to it as a
  // free row, and a row no finite point meets leaves the model without a point.
  bool rowNeverMet = false;
  for (int i = 0; i < nc; ++i) {
    opt_mosek_row_bounds(m->pachConTypes[i], m->padB[i], &rkeys[i], &real[i], &real[nc + i]);
    const int at = mdl_row_at_infinity(m, i);
    // Key 3 marks the row free, and both bounds are replaced too so that nothing from the
    // right-hand side remains.
    if (at > 0) rkeys[i] = 3, real[i] = -kInf, real[nc + i] = kInf;
    // Only noted here: the verdict waits until after the convexity check, so a check-only call
    // still gets its answer.
    if (at < 0) rowNeverMet = true;
  }
  if (!run.check(MSK_inputdata(task, nc, nv, nc, nv, m->padC, m->dObjConst, m->paiAcols,
                               end.data(), m->paiArows, m->padAcoef, rkeys, real.data(),
                               real.data() + nc, keys.data(), lower.data(), upper.data())))
    return;

  if (K) {
    if (!run.check(MSK_putmaxnumcone(task, m->nCones))) return;
    for (int k = 0; k < m->nCones; ++k) {
      const int type = m->pachConeTypes[k] == 'Q' ? 0 : 1;
      if (!run.check(MSK_appendcone(task, type, 0.0, m->panConeLen[k],
                                    m->paiConecols + m->paiConebegcone[k])))
        return;
    }
  } else if (Q) {
    if (!run.check(MSK_putmaxnumqnz(task, m->nQCnnz))) return;
    // The number of quadratic terms that belong to the objective. A block with row -1 is
    // recognised only in first position, and the constraint terms start right after it: with 3
    // objective terms out of 8, 5 are passed from index 3.
    int q0 = 0;
    if (m->nQCRows > 0 && m->paiQCBlockRow[0] == -1) {
      q0 = m->panQCBlockLen[0];
      if (!run.check(MSK_putqobj(task, q0, m->paiQCcols2, m->paiQCcols1, m->padQCcoef))) return;
    }
    const bool objBlock = m->nQCRows > 0 && m->paiQCBlockRow[0] == -1;
    // Keeps a model whose only quadratic block is the objective from passing an empty constraint
    // list.
    const bool more = objBlock ? m->nQCRows > 1 : m->nQCRows > 0;
    if (more && !run.check(MSK_putqcon(task, m->nQCnnz - q0, m->paiQCrows + q0,
                                       m->paiQCcols2 + q0, m->paiQCcols1 + q0,
                                       m->padQCcoef + q0)))
      return;
  }
  // Asks for a basis on any model without quadratic terms. The setting is taken back further down
  // when nIpmSol is set, so that later line has to stay after this one.
  if (!Q && !run.check(MSK_putnaintparam(task, "MSK_IPAR_INTPNT_BASIS", 1))) return;
  if (!run.check(MSK_putobjsense(task, m->nObjSense == -1 ? 2 : 1))) return;

  // A check-only call ends here and nothing is optimised. Response 0 leaves the result at 0, a
  // response that check lets pass is reported as not convex, and any other keeps its translated
  // code.
  if (checkOnly) {
    r = MSK_checkconvexity(task);
    if (r == 0) return;
    if (run.check(r)) run.result = KXERR_MODEL_NOT_CONVEX;
    run.stopped = true;
    return;
  }

  // Returns without setting stopped or an error: the infeasible record is the answer.
  if (rowNeverMet) {
    mark_no_point(m, Q, I);
    return;
  }

  // Optimizer choice.
  int k = 0;
  // Cones take precedence over nBarrierSolver. For settings 6 and 7 the choice is 3 with nIpmSol
  // or quadratic terms and 0 otherwise. The value is passed on only in the linear branch without
  // extra threads or concurrency, and 3 also allows the second attempt below.
  if (K) k = 2;
  else if (o->nBarrierSolver == 5) k = 1;
  else if (o->nBarrierSolver == 6 || o->nBarrierSolver == 7) k = (I || Q) ? 3 : 0;
  bool concurrent = false;
  if (o->nIpmNumThreads > 1) {
    if (!run.check(MSK_putnaintparam(task, "MSK_IPAR_INTPNT_NUM_THREADS", o->nIpmNumThreads)))
      return;
  } else if (!Q && !K) {
    const int M = o->nConcurrentMode;
    // The processor count is looked up only when concurrency is requested. Mode 1 needs at least 2
    // processors, and mode 2 or above runs concurrently regardless. With 8 processors mode 1
    // starts 2 optimizers and mode 2 starts 3. hardware_concurrency may return 0 when the count is
    // unknown, and mode 1 then stays sequential.
    const int p = (M == 1 || M >= 2) ? static_cast<int>(std::thread::hardware_concurrency()) : 1;
    if (M >= 2 || (M == 1 && p >= 2)) {
      concurrent = true;
      if (!run.check(MSK_putnaintparam(task, "MSK_IPAR_OPTIMIZER", 10))) return;
      if (!run.check(MSK_putnaintparam(task, "MSK_IPAR_CONCURRENT_NUM_OPTIMIZERS",
                                       (M >= 2 && p >= 3) ? 3 : 2)))
        return;
      // The record's basis is offered only when nRestart is 0 and the status says there is one.
      // The real buffer is lent as int scratch space, which works because no solution values are
      // in it yet.
      if (o->nRestart == 0 && (s->nBasisStatus == 2 || s->nBasisStatus == 14))
        (void)opt_mosek_put_start_basis(m, task, s->panCstatus, s->panRstatus,
                                        reinterpret_cast<int *>(real.data()));
    } else if (!run.check(MSK_putnaintparam(task, "MSK_IPAR_OPTIMIZER", k))) {
      return;
    }
  }
  if (I && !run.check(MSK_putnaintparam(task, "MSK_IPAR_INTPNT_BASIS", 0))) return;

  // The winner is -1 while the concurrent run lasts and 0 afterwards, until the fastest optimizer
  // is read below.
  if (concurrent) s->nConcurrentWinner = -1;
  r = MSK_optimize(task);
  int it = 0;
  // The counts are added to the record, not assigned, so they accumulate over successive solves.
  if (MSK_getnaintinf(task, "MSK_IINF_INTPNT_ITER", &it) == 0) s->dBarIter += it;
  if (LP) {
    long long v = 0, w = 0;
    (void)MSK_getlintinf(task, 7, &v);
    (void)MSK_getlintinf(task, 8, &w);
    s->dSimIter += static_cast<double>(v + w);
  }
  if (concurrent) s->nConcurrentWinner = 0;
  // Tested before check, which would let 4006 pass without a code. The solution is still read, and
  // optimal() resets the result to 0 if the status proves good enough.
  if (r == 4006) run.result = KXERR_NUMERICAL_INSTABILITY;
  else if (!run.check(r)) return;

  if (k == 3 && o->nBnbMode != 0) {
    // Only the two statuses are fetched here. A second run with optimizer 0 follows when they
    // settle nothing; problem statuses 4, 5 and 6 are left out because the switch below turns them
    // into infeasible or unbounded.
    int ps = 0, ss = 0;
    (void)MSK_getsolution(task, 0, &ps, &ss, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (ss == 2 || ss == 3 || (ss == 0 && ps != 4 && ps != 5 && ps != 6)) {
      (void)MSK_putnaintparam(task, "MSK_IPAR_OPTIMIZER", 0);
      r = MSK_optimize(task);
      if (r == 4006) run.result = KXERR_NUMERICAL_INSTABILITY;
      else if (!run.check(r)) return;
    }
  }

  // Solutions.
  int ps = 0, ss = 0, ps2 = 0, ss2 = 0;
  bool both = false, basic = false;
  // The first nv entries hold the lower-bound duals of the basic or only solution, and the next nv
  // those of the interior one.
  double *slx = real.data();
  if (LP) {
    // The interior arrays are allocated on first use and found again by later solves.
    if (!s->padIpmDj) {
      const int e = mdl_alloc_ipm_solution_arrays(m);
      if (e) {
        run.result = e;
        run.stopped = true;
        return;
      }
    }
    // Failure is acceptable here, since the interior solution can take over. On return padS holds
    // row activities and padDj upper-bound duals; both are converted in place further down.
    basic = MSK_getsolution(task, 1, &ps, &ss, rkeys, keys.data(), nullptr, s->padS, s->padX,
                            s->padY, nullptr, nullptr, slx, s->padDj, nullptr) == 0;
    if (!run.check(MSK_getsolution(task, 0, &ps2, &ss2, nullptr, nullptr, nullptr, s->padIpmS,
                                   s->padIpmX, s->padIpmY, nullptr, nullptr, slx + nv,
                                   s->padIpmDj, nullptr)))
      return;
    both = true;
    if (!basic) {
      // No basis was identified: the interior solution stands in for the basic one.
      ps = ps2, ss = ss2;
      for (int j = 0; j < nv; ++j) {
        s->padX[j] = s->padIpmX[j];
        s->padDj[j] = s->padIpmDj[j];
        // The lower-bound duals move as well, because the reduced costs computed later combine
        // them with padDj.
        slx[j] = slx[nv + j];
      }
      for (int i = 0; i < nc; ++i) {
        s->padS[i] = s->padIpmS[i];
        s->padY[i] = s->padIpmY[i];
      }
    }
  } else if (!Q && !K) {
    if (!run.check(MSK_getsolution(task, 0, &ps, &ss, nullptr, nullptr, nullptr, s->padS,
                                   s->padX, s->padY, nullptr, nullptr, slx, s->padDj, nullptr)))
      return;
  } else {
    if (!run.check(MSK_getsolution(task, 0, &ps, &ss, rkeys, keys.data(), nullptr, s->padS,
                                   s->padX, s->padY, nullptr, nullptr, slx, s->padDj,
                                   s->padDjCone)))
      return;
  }
  const bool lpBasic = LP && basic;

  // Has to be saved before the next line overwrites it: the end without a basis needs to know
  // whether the record held one before.
  const int basisBefore = s->nBasisStatus;
  s->nBasisStatus = s->nIpmStatus = (!Q && !I) ? 14 : 13;
  if (concurrent) {
    int f = 0;
    // Maps 4 to 1, 5 to 2 and the rest to 3. If the query fails, the winner stays 0.
    if (MSK_getnaintinf(task, "MSK_IINF_CONCURRENT_FASTEST_OPTIMIZER", &f) == 0)
      s->nConcurrentWinner = f == 4 ? 1 : f == 5 ? 2 : 3;
  }
  // Objectives and infeasibilities must come from the same solution as the values in padX, so this
  // follows lpBasic.
  const int which = lpBasic ? 1 : 0;
  if (!run.check(MSK_getprimalobj(task, which, &s->dPobj))) return;
  (void)MSK_getdualobj(task, which, &s->dDobj);
  (void)MSK_getnadouinf(task, lpBasic ? "MSK_DINF_SOL_BAS_MAX_PBI" : "MSK_DINF_INTPNT_PRIMAL_FEAS",
                        &s->dPinfeas);
  (void)MSK_getnadouinf(task, lpBasic ? "MSK_DINF_SOL_BAS_MAX_DBI" : "MSK_DINF_INTPNT_DUAL_FEAS",
                        &s->dDinfeas);
  // A linear model also records the interior solution's own figures, whichever solution supplied
  // the main ones.
  if (LP && both) {
    if (!run.check(MSK_getprimalobj(task, 0, &s->dIpmPobj))) return;
    (void)MSK_getdualobj(task, 0, &s->dIpmDobj);
    (void)MSK_getnadouinf(task, "MSK_DINF_INTPNT_PRIMAL_FEAS", &s->dIpmPinfeas);
    (void)MSK_getnadouinf(task, "MSK_DINF_INTPNT_DUAL_FEAS", &s->dIpmDinfeas);
  }
  auto optimal = [&]() {
    // A basic optimum also marks the basis status 2, which the basis step at the end relies on.
    // Other optima leave the basis status set above unchanged.
    if (!Q && !I && lpBasic) {
      s->nModelStatus = s->nPrimalStatus = KX_STATUS_BASIC_OPTIMAL;
      s->nDualStatus = KX_STATUS_OPTIMAL;
      s->nBasisStatus = 2;
      s->nIpmStatus = 1;
    } else {
      s->nModelStatus = s->nPrimalStatus = s->nDualStatus = KX_STATUS_OPTIMAL;
    }
    run.result = 0;
  };
  // When the solution status is 0 the problem status may still decide: 4 and 6 give infeasible and
  // 5 gives unbounded. Whatever remains is first recorded as unknown and may be accepted as
  // optimal below.
  switch (ss) {
    case 0: case 2: case 3: case 9: case 10: case 11:
      if (ss == 0 && (ps == 4 || ps == 6)) {
        s->nModelStatus = KX_STATUS_INFEASIBLE;
        s->nPrimalStatus = s->nDualStatus = KX_STATUS_UNKNOWN;
      } else if (ss == 0 && ps == 5) {
        s->nModelStatus = KX_STATUS_UNBOUNDED;
        s->nPrimalStatus = s->nDualStatus = KX_STATUS_UNKNOWN;
      } else {
        s->nModelStatus = KX_STATUS_UNKNOWN;
        s->nPrimalStatus = ss == 2 ? KX_STATUS_FEASIBLE : KX_STATUS_UNKNOWN;
        s->nDualStatus = ss == 3 ? KX_STATUS_FEASIBLE : KX_STATUS_UNKNOWN;
        m->nLastError = KXERR_NUMERICAL_INSTABILITY;
        const double t = 10.0 * o->dFeasTol;
        // Adding 1 keeps the division defined at a zero objective: objectives of 100 and 99 give
        // 1/101, about 0.0099.
        const double gap = std::fabs(s->dPobj - s->dDobj) / (std::fabs(s->dPobj) + 1.0);
        // Accepts an unfinished interior run as optimal if its infeasibilities are small enough.
        // With dFeasTol 1e-6, primal 5e-6 and dual 8e-6 pass the first test, both being under
        // 1e-5. Primal 5e-5 with dual 5e-7 passes the second, which allows 1e-4 on the primal side
        // but only dFeasTol on the dual.
        if ((!Q || ss == 2) && I && o->nBnbMode != 0 && o->nNlpIterMode == 0 && gap != 0.0 &&
            ((s->dPinfeas <= t && s->dDinfeas <= t) ||
             (s->dPinfeas <= std::fmax(t, 1e-4) && s->dDinfeas <= o->dFeasTol))) {
          optimal();
        }
      }
      break;
    case 1: case 4: case 8: optimal(); break;
    case 5: case 12:
      s->nModelStatus = s->nPrimalStatus = s->nDualStatus = KX_STATUS_INFEASIBLE;
      // An infeasible verdict beside a primal infeasibility within tolerance would contradict
      // itself, so the figure is raised to 1. The unbounded case does the same on the dual side.
      if (s->dPinfeas <= o->dFeasTol) s->dPinfeas = 1.0;
      break;
    case 6:
      s->nModelStatus = s->nPrimalStatus = KX_STATUS_UNBOUNDED;
      s->nDualStatus = KX_STATUS_INFEASIBLE;
      if (s->dDinfeas <= o->dOptTol) s->dDinfeas = 1.0;
      break;
    case 13:
      s->nModelStatus = s->nPrimalStatus = s->nDualStatus = KX_STATUS_UNKNOWN;
      m->nLastError = KXERR_NUMERICAL_INSTABILITY;
      break;
    default:
      run.result = KXERR_INTERNAL_ERROR;
      run.stopped = true;
      return;
  }
  // The switch above judged the basic solution. The interior one has its own status in ss2 and is
  // classified separately here.
  if (LP && both && basic) {
    switch (ss2) {
      case 1: case 4: case 8: s->nIpmStatus = 1; break;
      case 2: s->nIpmStatus = 5; break;
      case 5: s->nIpmStatus = 3; break;
      case 6: s->nIpmStatus = 4; break;
      case 0: case 3: case 9: case 10: case 11: case 12: case 13: s->nIpmStatus = 12; break;
      default:
        run.result = KXERR_INTERNAL_ERROR;
        run.stopped = true;
        return;
    }
  }

  // Slacks and reduced costs.
  for (int j = 0; j < nv; ++j) s->padDj[j] = slx[j] - s->padDj[j];
  // Turns activity into slack: a right-hand side of 10 and an activity of 7 leave 3.
  for (int i = 0; i < nc; ++i) s->padS[i] = m->padB[i] - s->padS[i];
  if (s->padIpmS && both) {
    for (int j = 0; j < nv; ++j) s->padIpmDj[j] = slx[nv + j] - s->padIpmDj[j];
    for (int i = 0; i < nc; ++i) s->padIpmS[i] = m->padB[i] - s->padIpmS[i];
  }

  if (!lpBasic || ss == 0) {
    // No basis was built from this run (an infeasible or unbounded end carries only a
    // certificate): a record that held no basis before still holds none, so that the
    // basis queries refuse and the next simplex solve does not warm-start from arrays
    // nobody filled.  A basis an earlier solve or the host left stays available.
    if (basisBefore == KX_STATUS_UNLOADED && s->nBasisStatus == KX_STATUS_LOADED)
      s->nBasisStatus = KX_STATUS_UNLOADED;
    return;
  }
  // Basis from the status keys, built in the real array's storage.
  int *cst = reinterpret_cast<int *>(real.data());
  // The dual values in this storage are not needed any more once the reduced costs are formed.
  // Column codes take the first nv ints and row codes the next nc.
  int *rst = cst + nv;
  // Numbers the basic variables, columns first and then rows, so at the end it is also their
  // count.
  int pos = 0;
  bool ok = true;
  const double ft = o->dFeasTol;
  for (int j = 0; j < nv && ok; ++j) {
    switch (keys[j]) {
      case 1: cst[j] = pos++; break;
      case 2:
        // A column that is neither basic nor at a bound is told apart by its position: without
        // finite bounds and within 10 times dFeasTol of zero it is FNUL, otherwise SBAS.
        cst[j] = (std::fabs(s->padX[j]) <= 10.0 * ft && mdl_col_lower(m, j) <= -kInf &&
                    mdl_col_upper(m, j) >= kInf)
                     ? KX_BASTYPE_FNUL
                     : KX_BASTYPE_SBAS;
        break;
      // The value is set to the bound itself, so that rounding in the layer's result does not
      // leave the column slightly off it.
      case 3: cst[j] = KX_BASTYPE_ATLO, s->padX[j] = m->padL[j]; break;
      case 4: cst[j] = KX_BASTYPE_ATUP, s->padX[j] = m->padU[j]; break;
      case 5: cst[j] = KX_BASTYPE_ATLO; break;
      default: ok = false;
    }
  }
  for (int i = 0; i < nc && ok; ++i) {
    switch (rkeys[i]) {
      case 1: rst[i] = pos++; break;
      case 2: rst[i] = std::fabs(s->padS[i]) < ft ? -3 : -4; break;
      // Rows do not record which side they are at: the three keys share one code.
      case 3: case 4: case 5: rst[i] = -1; break;
      default: ok = false;
    }
  }
  if (!ok) {
    // A key that cannot be translated is an internal error only when the model status claims a
    // usable solution (1, 2 or 5). Otherwise the basis is just marked 13 and the solution stands.
    const int ms = s->nModelStatus;
    if (ms == 1 || ms == 2 || ms == 5) {
      run.result = KXERR_INTERNAL_ERROR;
      run.stopped = true;
    }
    s->nBasisStatus = 13;
    return;
  }
  // A basis needs exactly one basic variable per row. With 3 rows and 2 basic variables nothing is
  // loaded, yet the solve keeps its result.
  if (pos != nc) {
    s->nBasisStatus = 13;
    return;
  }
  // The statuses are saved and written back around KXloadBasis, so the solve's verdict survives
  // whatever loading a basis does to them.
  const int bs = s->nBasisStatus, ms = s->nModelStatus, pst = s->nPrimalStatus;
  const int e = KXloadBasis(m, cst, rst);
  if (e == 0) {
    if (bs == 2) s->nBasisStatus = 2;
    s->nModelStatus = ms;
    s->nPrimalStatus = pst;
  } else {
    s->nBasisStatus = 13;
    run.result = e;
  }
}

}  // namespace

// Owns everything that lives as long as one solve: the task, the progress context and the two
// buffers. After the task has been requested there is a single way out, so the state reset, the
// task's deletion and the merging of stop reasons happen however solve_task ended.
int opt_mosek_optimize(KXmodel m, int printLevel, int presolveLevel) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  // The solve steps use the record without testing it, so it has to exist before they start.
  if (!m->pSolution) {
    const int rc = mdl_init_lp_solution(m);
    if (rc) return rc;
  }
  m->pSolution->nConcurrentWinner = 0;
  MSKenv_t env = m->pEnv ? m->pEnv->ipmEnv : nullptr;
  if (!env) {
    m->nLastError = KXERR_COULD_NOT_OPEN_FILE;
    return KXERR_COULD_NOT_OPEN_FILE;
  }
  m->nIpmState = 1;
  Run run{m};
  ProgressContext ctx{m, 0};
  MSKtask_t task = nullptr;
  std::vector<int> keys;
  std::vector<double> real;
  // A failed creation goes through the same response rule; solve_task is then skipped, but the
  // finishing steps still run.
  if (run.check(MSK_maketask(env, m->nCons, m->nVars, &task))) {
    (void)MSK_puttaskname(task, "kavorapi");
    m->pIpmTask = task;
    try {
      solve_task(m, task, printLevel, presolveLevel, ctx, run, keys, real);
    } catch (...) {
      // Stops allocation failures from the vectors here, so that the task is still deleted.
      run.result = KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  m->nIpmState = 0;
  if (task) {
    // The task's exit function goes with it: no later fatal report names this model.
    (void)MSK_deletetask(&task);
  }
  int result = run.result;
  LpNlpSolution *s = m->pSolution;
  // One more callback after a solve that ended without an error or a stop, so that an interrupt or
  // time limit arriving at the very end is still honoured: negative means interrupt, positive
  // means time limit.
  if (result == 0 && ctx.stop == 0 && s) {
    const int a = env_callback_dispatch(m, s->tsSolveStart, -1.0, KX_LOC_BARRIER, 1);
    if (a < 0) result = m->nLastError = KXERR_USER_INTERRUPT;
    else if (a > 0) result = m->nLastError = KXERR_TIME_LIMIT_REACHED;
  }
  // A stop recorded during the solve overrides the result the layer's response led to: 1 means the
  // time limit and any other non-zero value an interrupt. The primal status drops to loaded unless
  // the record held none.
  if (ctx.stop != 0) {
    result = m->nLastError = ctx.stop == 1 ? KXERR_TIME_LIMIT_REACHED : KXERR_USER_INTERRUPT;
    if (s && s->nPrimalStatus != KX_STATUS_UNLOADED) s->nPrimalStatus = KX_STATUS_LOADED;
  }
  m->pIpmTask = nullptr;
  // The result and nLastError end up equal. With a result of 0, an earlier nLastError is returned
  // instead, which is how the instability noted for an undecided status reaches the caller.
  if (result) m->nLastError = result;
  else result = m->nLastError;
  return result;
}
