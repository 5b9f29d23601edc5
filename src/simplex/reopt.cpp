// Re-optimisation from the work context a model keeps from an earlier simplex
// solve: edits that keep the context (right-hand sides, bounds, costs) are
// solved from the old basis.  The per-solve state is reset, the chosen method
// runs, numerical trouble is answered by alternating the two methods, a failed
// basis factor rebuilds the whole context from the model, and the result is
// mapped as the simplex driver maps it.
#include <cstdio>

#include "model/model.h"
#include "model/solution.h"
#include "simplex/simplex.h"

namespace {

SimplexWork *rebuild_work(KXmodel model) {
  return spx_setup_work(model, model->nObjSense == KX_MAX ? -1 : 1, model->nCons, model->nVars,
                        model->padC, model->dObjConst, model->paiAcols, model->panAcols,
                        model->paiArows, model->padAcoef, model->padB, model->padL, model->padU,
                        model->pachConTypes);
}

void print_counts(const SimplexWork *w) {
  std::printf("\npivrow (s//d) = %d//%d", w->vecPivRow.nSparseSolves, w->vecPivRow.nDenseSolves);
  std::printf("\npivcol (s//d) = %d//%d", w->vecPivCol.nSparseSolves, w->vecPivCol.nDenseSolves);
  std::printf("\nbinvi  (s//d) = %d//%d", w->vecBinvi.nSparseSolves, w->vecBinvi.nDenseSolves);
}

}  // namespace

int spx_reoptimize(KXmodel model, int method) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  SimplexWork *w = model->pSimplexWork;
  if (!w) return KXERR_INTERNAL_ERROR;
  // A context whose basis load failed, or that no longer has the model's shape,
  // cannot be re-optimised: the solve starts afresh from the model.
  if (w->nBasisInvalid || w->n != model->nVars || w->m != model->nCons) {
    spx_free_work(w);
    model->pSimplexWork = nullptr;
    return spx_solve(model, method == KX_METHOD_PRIMAL_SIMPLEX ? KX_METHOD_PRIMAL_SIMPLEX
                                                               : KX_METHOD_DUAL_SIMPLEX);
  }
  // Edits of bounds, costs, right-hand sides and row types patched the context; the
  // factor and every value derived from the old data are recomputed.
  if (w->nBoundsChanged || w->nRhsChanged) {
    w->nDataChanged = 1;
    w->nOptRefactor = 0;
    w->nBoundsChanged = 0;
    w->nRhsChanged = 0;
  }
  LpOptions *opts = model->pLpOptions;

  // 1.
  model->nLastError = 0;
  const TimeStamp start = model->pSolution ? model->pSolution->tsSolveStart : w->tsStart;
  int result = 0;
  enum { kNone, kMemory, kFailure, kInterrupt } exitKind = kNone;
  bool skipSolution = false;

  // 2. A changed model needs a fresh factor.
  if (w->nDataChanged == 1) {
    w->nWfact = 2;
    w->nFct = 0;
  }
  w->nPert = 0;
  w->nPartialMode = 0;
  w->nBadNum = 0;
  // 3.
  if (w->nTrace > 1) {
    std::printf("\nEntering reopt ... ");
    std::fflush(stdout);
  }
  // 4. Fixed columns start at their lower bound (their bounds may have
  // changed).
  for (int j = 0; j < w->n; ++j)
    if (w->panStatus[j] == SPX_FIXED) w->panStatus[j] = SPX_ATLO;
  // 5. An iteration-limit stop continues with the method that stopped.
  if (w->nStat == SPX_STAT_ITERLIMIT) {
    w->nStat = SPX_STAT_RUNNING;
  } else {
    w->dPivots = 0.0;
    w->nStat = SPX_STAT_RUNNING;
    w->nMethod = method == KX_METHOD_PRIMAL_SIMPLEX ? 0 : 1;
  }
  // 6.
  w->nSwitch = 0;
  w->nUnprovenDualInf = 0;
  w->nPrimalPricing = 0;
  w->nDualPricing = 0;

  // 7. First run.
  bool lastDual = w->nMethod == 1;
  int rc = lastDual ? spx_dual_simplex(w) : spx_primal_simplex(w);
  if (lastDual) spx_dual_sign_fix(w);

  // 8.
  if (rc == SPX_RC_NOMEM) {
    exitKind = kMemory;
  } else if (rc == SPX_RC_INTERRUPT) {
    exitKind = kInterrupt;
  } else if (rc == SPX_RC_NUMERIC) {
    // The basis factor failed: start over from the model's data.
    const double pivots = w->dPivots, carried = w->dIterOffset;
    const int methodFlag = w->nMethod;
    spx_free_work(w);
    model->pSimplexWork = nullptr;
    w = rebuild_work(model);
    model->pSimplexWork = w;
    if (!w) {
      exitKind = kMemory;
    } else {
      w->tsStart = start;
      w->dPivots = pivots;
      w->dIterOffset = carried;
      if (methodFlag == 0) {
        spx_set_model_status(model, KX_STATUS_LOADED);
        model->nLastError = KXERR_NUMERICAL_INSTABILITY;
        result = KXERR_NUMERICAL_INSTABILITY;
        w->nMethod = 0;
        skipSolution = true;
      } else {
        w->nMethod = 0;
        lastDual = false;
        rc = spx_primal_simplex(w);
        if (rc == SPX_RC_NOMEM)
          exitKind = kMemory;
        else if (rc == SPX_RC_NUMERIC)
          exitKind = kFailure;
      }
    }
  }

  // 9. Recovery passes.
  if (exitKind == kNone && !skipSolution) {
    int pass = 0;
    bool twoPhaseUsed = false;
    int switchBefore = w->nSwitch;
    while (w->nStat == SPX_STAT_NUMERIC) {
      if (pass >= 1 && w->nSwitch == switchBefore) ++w->nSwitch;
      ++pass;
      if (pass > 10 && w->nUnprovenDualInf) {
        spx_settle_unproven_dual_inf(w);
        break;
      }
      if (pass > 10) {
        spx_set_model_status(model, KX_STATUS_UNKNOWN);
        result = KXERR_NUMERICAL_INSTABILITY;
        model->nLastError = result;
        skipSolution = true;
        break;
      }
      if (w->nTrace > 1) {
        std::printf("\nReopt recovering from stat=%d, pass=%d", SPX_STAT_NUMERIC, pass);
        std::fflush(stdout);
      }
      w->nStat = SPX_STAT_RUNNING;
      switchBefore = w->nSwitch;
      if (lastDual) {
        w->nMethod = 0;
        if (!twoPhaseUsed && w->nPinfCount != 0) {
          twoPhaseUsed = true;
          rc = spx_primal_two_phase(w);
        } else {
          rc = spx_primal_simplex(w);
        }
        lastDual = false;
      } else {
        w->nMethod = 1;
        rc = spx_dual_simplex(w);
        if (w->nStat != SPX_STAT_NUMERIC) spx_dual_sign_fix(w);
        lastDual = true;
      }
      if (rc == SPX_RC_NOMEM) {
        exitKind = kMemory;
        break;
      }
      if (rc == SPX_RC_NUMERIC) {
        exitKind = kFailure;
        break;
      }
      if (rc == SPX_RC_INTERRUPT) {
        exitKind = kInterrupt;
        break;
      }
    }
  }

  // 10 and 11. Map the status and write the solution.
  if (exitKind == kNone && !skipSolution) spx_settle_unproven_dual_inf(w);
  if (exitKind == kNone && !skipSolution) {
    bool write = true;
    if (!spx_map_final_status(model, w->nStat, &result, &write)) skipSolution = true;
    if (!skipSolution) {
      spx_compute_primal_values(w);
      if (write) {
        const int e = spx_put_solution(model);
        if (e != 0 && result == 0) result = e;
      } else if (opts) {
        opts->nSpxNoResult = 1;
      }
    }
    if (result != 0 && model->nLastError == 0) model->nLastError = result;
  }

  // Exits.
  if (exitKind == kMemory) {
    spx_set_model_status(model, KX_STATUS_LOADED);
    model->nLastError = result = KXERR_NOT_ENOUGH_MEMORY;
  } else if (exitKind == kFailure) {
    spx_set_model_status(model, KX_STATUS_LOADED);
    model->nLastError = result = KXERR_NUMERICAL_INSTABILITY;
  } else if (exitKind == kInterrupt) {
    spx_set_model_status(model, KX_STATUS_LOADED);
    model->nLastError = result = KXERR_USER_INTERRUPT;
  }

  // 12.
  w = model->pSimplexWork;
  if (w && w->nStat == SPX_STAT_RUNNING && opts) opts->nSpxNoResult = 1;
  if (result == KXERR_NOT_ENOUGH_MEMORY && w) {
    spx_free_work(w);
    model->pSimplexWork = nullptr;
    w = nullptr;
  }

  // 13. Exit lines.
  if (w && w->nTrace > 0) {
    print_counts(w);
    std::printf("\nReopt exit status=%d, (#pivots=%g)", w->nStat, w->dPivots);
    std::fflush(stdout);
  }
  return result;
}
