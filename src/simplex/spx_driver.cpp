// The simplex driver: builds the work context of a model, runs the primal or the dual
// method, recovers from numerical trouble by alternating the two, maps the outcome to
// the model status and an error code, and writes the solution back.
#include <cstdio>

#include "model/model.h"
#include "model/solution.h"
#include "simplex/simplex.h"

void spx_compute_primal_values(SimplexWork *w) {
  const int n = w->n, nm = n + w->m;
  const double inf = w->dInf;
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    double x;
    if (st >= 0) {
      x = w->padXB[st];
      if (w->nXBRelative && w->padLower[j] > -inf) x += w->padLower[j];
    } else if (st == SPX_ATLO) {
      x = w->padLower[j];
    } else if (st == SPX_ATUP || st == SPX_FIXED) {
      x = w->padUpper[j];
    } else {
      x = 0.0;
    }
    w->padX[j] = x;
  }
  if (w->nScaleMode != 0) {
    if (w->padColScale)
      for (int j = 0; j < n; ++j) w->padX[j] *= w->padColScale[j];
    if (w->padRowScale)
      for (int i = 0; i < w->m; ++i) w->padX[n + i] /= w->padRowScale[i];
  }
  for (int k = 0; k < w->nFlip; ++k) {
    const int j = w->paiFlip[k];
    w->padX[j] = -w->padX[j];
  }
}

void spx_dual_sign_fix(SimplexWork *w) {
  const int n = w->n;
  for (int i = 0; i < w->m; ++i) {
    const int st = w->panStatus[n + i];
    if (st == SPX_ATLO || st == SPX_FIXED) w->padDj[n + i] = -w->padDj[n + i];
  }
}

namespace {

void exit_lines(const SimplexWork *w) {
  if (!w || w->nTrace <= 0) return;
  std::printf("\npivrow (s/d) = %d/%d", w->vecPivRow.nSparseSolves, w->vecPivRow.nDenseSolves);
  std::printf("\npivcol (s/d) = %d/%d", w->vecPivCol.nSparseSolves, w->vecPivCol.nDenseSolves);
  std::printf("\nbinvi  (s/d) = %d/%d", w->vecBinvi.nSparseSolves, w->vecBinvi.nDenseSolves);
  std::printf("\nExit status=%d, (#pivots=%g)", w->nStat, w->dPivots);
  std::fflush(stdout);
}

int run_method(SimplexWork *w, bool dual) {
  if (dual) {
    w->nMethod = 1;
    const int rc = spx_dual_simplex(w);
    if (rc == SPX_RC_OK && w->nStat != SPX_STAT_NUMERIC) spx_dual_sign_fix(w);
    return rc;
  }
  w->nMethod = 0;
  return spx_primal_simplex(w);
}

// Runs `run` again at the pivot tolerance divided by a hundred and then by ten thousand,
// stopping at the first run that ends other than in numerical trouble or that `settled`
// accepts; the tolerance is put back after.
template <class Run, class Settled>
int finer_pivot_runs(SimplexWork *w, Run run, Settled settled) {
  const double pivTol = w->dPivTol;
  int rc = SPX_RC_OK;
  for (double shrink : {100.0, 10000.0}) {
    w->dPivTol = pivTol / shrink;
    w->nStat = SPX_STAT_RUNNING;
    rc = run(w);
    if (rc != SPX_RC_OK || w->nStat != SPX_STAT_NUMERIC || settled(w)) break;
  }
  w->dPivTol = pivTol;
  return rc;
}

// When the recovery passes have run out at a feasible basis, the primal and the dual
// hand that basis back and forth: an attractive column is blocked only by an entry
// below the pivot tolerance that is no rounding (1.1e-6 against entries of 1e6, a
// reduced cost of 0.14), so the primal can neither pivot nor call it a ray, and the
// dual finds no leaving row.  Primal runs that admit pivots a hundred and then ten
// thousand times smaller take that step; the verdict they reach passes the driver's
// checks of the descaled solution like any other, and a run that still ends in
// numerical trouble fails as before.
int last_resort_finer_pivots(SimplexWork *w) {
  if (w->nTrace > 1) {
    std::printf("\nRecovering from stat=%d by a primal with finer pivots", w->nStat);
    std::fflush(stdout);
  }
  return finer_pivot_runs(
      w,
      [](SimplexWork *v) {
        v->nMethod = 0;
        return spx_primal_simplex(v);
      },
      [](const SimplexWork *) { return false; });
}

// When the recovery passes have run out with primal infeasibilities left, the
// composite objective is the likely culprit: on badly scaled models the penalty weight
// reaches its cap and still cannot outweigh the costs, so the primal and the dual hand
// the same basis back and forth.  One primal solve that seeks feasibility alone first
// (costs set aside) and then optimises from the feasible basis gets the verdict the
// composite method could not; a run that still ends in numerical trouble fails as before.
int last_resort_two_phase(SimplexWork *w) {
  if (w->nPinfCount == 0) return last_resort_finer_pivots(w);
  if (w->nTrace > 1) {
    std::printf("\nRecovering from stat=%d by a feasibility-first primal", w->nStat);
    std::fflush(stdout);
  }
  w->nStat = SPX_STAT_RUNNING;
  w->nMethod = 0;
  int rc = spx_primal_two_phase(w);
  if (rc != SPX_RC_OK || w->nStat != SPX_STAT_NUMERIC || w->nPinfCount == 0) return rc;
  // The step that removes the infeasibility may run through entries below the pivot
  // tolerance (a row 26 short whose only way out is an entry of 1e-11 over a free
  // column): further tries admit pivots a hundred and then ten thousand times smaller.
  return finer_pivot_runs(w, spx_primal_two_phase,
                          [](const SimplexWork *v) { return v->nPinfCount == 0; });
}

}  // namespace

int spx_solve(KXmodel model, int method) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  model->nLastError = 0;
  if (!model->pSolution && mdl_init_lp_solution(model) != 0) {
    model->nLastError = KXERR_NOT_ENOUGH_MEMORY;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (model->pSimplexWork) {
    spx_free_work(model->pSimplexWork);
    model->pSimplexWork = nullptr;
  }
  SimplexWork *w = spx_setup_work(model, model->nObjSense == -1 ? -1 : 1, model->nCons,
                                  model->nVars, model->padC, model->dObjConst, model->paiAcols,
                                  model->panAcols, model->paiArows, model->padAcoef, model->padB,
                                  model->padL, model->padU, model->pachConTypes);
  int result = 0;
  enum { NONE, MEMORY, FAILURE, INTERRUPT } exitKind = NONE;
  if (!w) {
    exitKind = MEMORY;
  } else {
    model->pSimplexWork = w;
    if (model->pSolution) w->tsStart = model->pSolution->tsSolveStart;
    w->nRestarts = 0;
    w->nRestartCount = 0;
    bool lastDual = method == 2;
    int rc = run_method(w, lastDual);
    int pass = 0;
    while (rc == SPX_RC_OK && w->nStat == SPX_STAT_NUMERIC) {
      if (++pass > 10) break;
      if (w->nTrace > 1) {
        std::printf("\nRecovering from stat=%d, pass=%d", w->nStat, pass);
        std::fflush(stdout);
      }
      w->nStat = SPX_STAT_RUNNING;
      if (lastDual) {
        lastDual = false;
      } else {
        lastDual = true;
        w->nDualPricing = 3;
      }
      rc = run_method(w, lastDual);
    }
    if (rc == SPX_RC_OK && w->nStat == SPX_STAT_NUMERIC) rc = last_resort_two_phase(w);
    if (rc == SPX_RC_OK) spx_settle_unproven_dual_inf(w);
    if (rc == SPX_RC_NOMEM)
      exitKind = MEMORY;
    else if (rc == SPX_RC_NUMERIC || (rc == SPX_RC_OK && w->nStat == SPX_STAT_NUMERIC))
      exitKind = FAILURE;
    else if (rc == SPX_RC_INTERRUPT)
      exitKind = INTERRUPT;
  }

  if (exitKind == MEMORY) {
    spx_set_model_status(model, KX_STATUS_LOADED);
    spx_free_work(model->pSimplexWork);
    model->pSimplexWork = nullptr;
    result = KXERR_NOT_ENOUGH_MEMORY;
  } else if (exitKind == FAILURE) {
    spx_set_model_status(model, KX_STATUS_LOADED);
    result = KXERR_NUMERICAL_INSTABILITY;
    exit_lines(w);
  } else if (exitKind == INTERRUPT) {
    spx_set_model_status(model, KX_STATUS_LOADED);
    result = KXERR_USER_INTERRUPT;
    if (model->pLpOptions) model->pLpOptions->nSpxNoResult = 1;
    exit_lines(w);
  } else {
    bool write = true;
    spx_map_final_status(model, w->nStat, &result, &write);
    if (result != KXERR_INTERNAL_ERROR) {
      if (w->padX) spx_compute_primal_values(w);
      if (write) {
        const int e = spx_put_solution(model);
        if (e != 0 && result == 0) result = e;
        if (model->nLastError == KXERR_NUMERICAL_INSTABILITY) result = KXERR_NUMERICAL_INSTABILITY;
      } else if (model->pLpOptions) {
        model->pLpOptions->nSpxNoResult = 1;
      }
      exit_lines(w);
    }
  }
  if (result != 0 && model->nLastError == 0) model->nLastError = result;
  return result;
}
