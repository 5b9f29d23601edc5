// The composite primal simplex method: the outer loop of factorisation, value update,
// stall control, pricing and iteration, with the cycling guards, the reaction to lost
// feasibility, restarts, limits and the final checks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "model/model.h"
#include "runtime/callback.h"
#include "simplex/primal.h"

namespace {

void say(const SimplexWork *w, int level, const char *text) {
  if (w->nTrace >= level) {
    std::fputs(text, stdout);
    std::fflush(stdout);
  }
}

bool internal_model(const SimplexWork *w) {
  return w->pModel && w->pModel->pLpOptions && w->pModel->pLpOptions->nBnbMode != 0;
}

// Whether the infeasibility sum lies within the rounding its infeasible basic values
// carry from the terms of their rows.
bool infeasibility_is_rounding(SimplexWork *w) {
  double least = 0.0;
  for (int p = 0; p < w->m; ++p)
    if (w->pachCode[p] == 'A' || w->pachCode[p] == 'B') least += spx_row_term_floor(w, p);
  return w->dPinf <= least;
}

}  // namespace

void spx_primal_use_partial(SimplexWork *w) {
  const int nm = w->n + w->m;
  w->nPricingInForce = 0;
  if (w->paiCand)
    for (int j = 0; j < nm; ++j) w->paiCand[j] = j;
  for (int b = 0; b < 101; ++b) w->aiBucketHead[b] = w->aiBucketTail[b] = -1;
  w->nWinStart = 0;
  w->nWinEnd = nm;
  w->nPartialPass = 0;
  if (w->nPartialMode < 1 || w->nPartialMode > 3) w->nPartialMode = 2;
}

int spx_primal_refactor(SimplexWork *w, int *reason) {
  if (w->nWfact == 0) w->nWfact = spx_refactor_test(w);
  *reason = w->nWfact;
  int r;
  do {
    r = bupdate(w);
    if (r == 1 || r == 4) *reason = w->nWfact;
  } while (r == 1 || r == 4);
  if (r == 2 || r == 3) {
    if (w->nTrace > 1) {
      std::printf("Out of memory or numeric difficulty (%d).\n", r);
      std::fflush(stdout);
    }
    return r;
  }
  if (w->nDualState == 1) w->nDualState = 2;
  return 0;
}

void spx_primal_pricing_switch(SimplexWork *w, int reason, double entryPivots) {
  if (reason == 0 || (reason >= 3 && reason <= 8)) return;
  if (w->dPivots < 1.0 || w->dPivots - entryPivots < 1.0) return;
  const int m = w->m, nm = w->n + m;
  const double F = spx_lu_u_nonzeros(w) + spx_lu_l_nonzeros(w);
  const double Z = w->nNonzAll > 0 ? w->nNonzAll : 1;
  const double D = w->nDegit - w->nDegCheck;
  const double K = w->dPivots - entryPivots;
  const double g = F - 1.5 * m;
  const double measure = D / K + (m > 0 ? (g * g / Z) / m : 0.0);
  if (w->nPricingInForce == 0) {
    if (measure > 1.2 || w->dPivots > nm) {
      say(w, 1, "Switch to devex\n");
      spx_devex_reset_weights(w);
      w->nPricingInForce = 2;
      w->nBandCount = 0;
      w->nDevexLevel = 0;
      w->nDevexWork = 0;
      w->nPricingSwitch = 2;
      if (w->pModel && w->pModel->pLpOptions) w->pModel->pLpOptions->nPricingSwitch = 2;
    }
  } else if (w->nDevexCheck == 1 && w->nPinfCount == 0) {
    w->nDevexCheck = 2;
    if (measure < 1.0 && w->dPivots < nm) {
      say(w, 1, "Switch to partial\n");
      spx_primal_use_partial(w);
    }
  }
}

int spx_primal_simplex(SimplexWork *w) {
  const int n = w->n, m = w->m, nm = n + m;
  const double saveReps = w->dFeasTol, saveCeps = w->dOptTol, savePiv = w->dPivTol;
  const double saveM = w->dBigM, savePt = w->dPtval;
  const int entryRefac = w->nRefacFreq;
  w->nRefacFreqEntry = entryRefac;
  ++w->nPrimalRuns;
  const bool startBasis = w->nColdStart == 0;
  // A tolerance finer than the rounding of the right-hand sides cannot be met: the
  // verifying refactorisation would find the same tight row one unit of rounding
  // short every time and the run would go round for ever.
  // The floor judges the basic values only: from a feasible point the ratio test keeps
  // the run's own tolerance as its bound relaxation (spx_primal_iterate).
  w->dFeasTol = std::max(w->dFeasTol, spx_primal_feas_floor(w));
  w->dDelta = w->dFeasTol;
  w->dDeltaFeasible = saveReps;
  w->nLeastNpinf = 0;
  w->dLeastP = -1.0;
  w->nDegit = 0;
  w->nDegCheck = 0;
  w->dIterCheck = w->dPivots;
  w->nMethod = 0;
  w->nRestartCount = 0;
  w->nRestarts = 0;
  w->nLossEvents = 0;
  w->nFarGainAdmits = 0;
  w->nEditedCostAdmits = 0;
  w->nRandomTie = 0;
  w->nPert = 0;
  w->nCycPos = -1;
  w->nCycLen = 0;
  w->nCycRep = 0;
  w->aiCycSlot[0] = w->aiCycSlot[1] = -1;
  w->nCycRef = -1;
  if (plpini(w, startBasis ? w->panStatus : nullptr) != 0) return SPX_RC_NOMEM;
  if (w->dOptTol > w->dCepsScaled) w->dOptTol /= 10.0;

  std::vector<int> fixedBasic;
  try {
    for (int j = 0; j < n; ++j)
      if (w->panStatus[j] >= 0 && w->padLower[j] == w->padUpper[j]) fixedBasic.push_back(j);
  } catch (const std::bad_alloc &) {
    spx_primal_free_arrays(w);
    return SPX_RC_NOMEM;
  }

  w->pivi = 0;
  w->pivj = -1;
  if (w->nTrace >= 1) {
    std::printf("\nEntering primal simplex.  (LP=%d, m=%d, n=%d, nonz=%d, stat = %d),",
                w->nPrimalRuns, m, n, w->nNonzAll, w->nStat);
    std::printf("\nFeasibility tolerances. (Reps=%e, Ceps=%e),", w->dFeasTol, w->dOptTol);
    std::fflush(stdout);
  }
  spx_trace_primal_header(w);
  const double entryPivots = w->dPivots;
  if (w->nFct & 1) ++w->nFct;

  int rc = SPX_RC_OK;
  SpxPrimalFarGainState farGain;
  int exitStep = 1;  // 1: full exit, 2: from the infeasibility check, 3, 4: direct exits
  int prevNpinf = w->nPinfCount < 0 ? 1 : w->nPinfCount;
  bool prevIterated = false;
  bool floorDropped = false;  // the raised tolerance was given up once
  int lastPivi = 0, lastPivj = -1;
  const bool devexVar = false;
  (void)devexVar;

  while (w->nStat == SPX_STAT_RUNNING) {
    // 1. Factor.
    const bool skipAll = w->pivi == -2 && w->nWfact == 0;
    const bool skipFact = skipAll || (w->pivi == -1 && w->nWfact == 0);
    int reason = 0;
    if (!skipFact) {
      const int r = spx_primal_refactor(w, &reason);
      if (r != 0) {
        // Numeric trouble goes on by the dual method.  A failed allocation is no
        // trouble of the model: the run ends with the memory code, which the verdict
        // of a dual run would hide.
        if (r != SPX_RC_NOMEM && w->nSwitch < 3 && !internal_model(w)) {
          w->nStat = SPX_STAT_NUMERIC;
          ++w->nSwitch;
          exitStep = 4;
          break;
        }
        w->dBigM = saveM;
        w->dOptTol = saveCeps;
        w->dPtval = savePt;
        w->dFeasTol = saveReps;
        w->dPivTol = savePiv;
        spx_primal_free_arrays(w);
        return r;
      }
    }
    bool verifyInfeas = false;
    if (!skipAll) {
      // 2, 3. Pricing switch and values.
      if (w->nPrimalPricing == -1 && !skipFact) spx_primal_pricing_switch(w, reason, entryPivots);
      int vr = 1;
      if (w->nPricingInForce == 2)
        spx_primal_value_update_devex(w, &vr);
      else
        spx_primal_value_update(w, &vr);
      verifyInfeas = vr == 3;
      // 4.
      if (w->nPinfCount == 0) w->nDevexCheck = 2;
      // 5. A poor warm start of a working model goes to the dual method.
      if (startBasis && w->dPivots <= 1.0 && w->nPinfCount > 100 && w->nDinfCount == 0 &&
          internal_model(w) && w->nSwitch <= 1) {
        w->nStat = SPX_STAT_NUMERIC;
        ++w->nSwitch;
        exitStep = 4;
        break;
      }
      // 6. Stall control.
      const int sc = spx_primal_stall_control(w);
      if (sc == 1) {
        w->nStat = SPX_STAT_INFEASIBLE;
        rc = SPX_RC_NUMERIC;
        exitStep = 4;
        break;
      }
      if (sc == 2) {
        ++w->nSwitch;
        exitStep = 4;
        break;
      }
      // 7. Full pricing on a fresh factor.
      if (w->nPivSinceFactor == 0) {
        w->nDataChanged = 0;
        const int pr = spx_primal_price(w);
        if (w->nFarGainAdmits > 0 && !farGain.saved && !farGain.spent &&
            !spx_primal_far_gain_save(w, &farGain)) {
          rc = SPX_RC_NOMEM;
          exitStep = 4;
          break;
        }
        spx_trace_primal_line(w);
        // An optimum needs a feasible point as an unbounded verdict does (see below):
        // beside rows of 1e29 the raised tolerance passed a row of 23 missed by 7.8e-4.
        if (pr != 0 && w->nStat == SPX_STAT_OPTIMAL && !floorDropped &&
            w->dFeasTol > saveReps && spx_primal_point_misses_rows(w, saveReps)) {
          floorDropped = true;
          spx_primal_resume_at_own_tolerance(w, saveReps);
          say(w, 1, "Optimum at a point that misses its rows: own tolerance\n");
          continue;
        }
        if (pr != 0) break;
        if (verifyInfeas && w->nDinfCount == 0 && w->nStat == SPX_STAT_RUNNING) {
          w->nStat = SPX_STAT_INFEASIBLE;
          exitStep = 2;
          break;
        }
      }
    }
    // 8. One iteration.
    const double pivotsBefore = w->dPivots;
    if (w->nWfact == 0 && w->nStat == SPX_STAT_RUNNING) {
      const int ir = spx_primal_iterate(w);
      if (ir == 3) {
        rc = SPX_RC_NUMERIC;
        exitStep = 4;
        break;
      }
    } else if (w->nStat == SPX_STAT_RUNNING) {
      w->pivi = -2;
      w->pivj = -1;
    }
    const bool iterated = w->dPivots > pivotsBefore;
    // 9. Random tie-breaks while the stall counters run.
    if (w->nNoImp != 0 || w->nWorse != 0) {
      w->nRandomTie = 1;
    } else if (w->nPivSinceFactor > 10 * entryRefac) {
      w->nStat = SPX_STAT_NUMERIC;
      ++w->nSwitch;
    } else {
      w->nRandomTie = 0;
    }
    // 10. Cycling bookkeeping.
    const int u = spx_lu_update_count(w);
    if (w->pivi >= 0) {
      if (w->pivi != w->nCycPos) {
        w->nCycPos = w->pivi;
        w->dCycPinf = w->dPinf;
        w->nCycLen = 1;
        w->nCycRep = 0;
      } else {
        ++w->nCycLen;
      }
      const int slot = w->nCycLen & 1;
      bool rep = w->pivj == w->aiCycSlot[slot];
      if (w->nCycRep > 0 && w->pivj == w->nCycRef) rep = true;
      if (rep) ++w->nCycRep;
      w->aiCycSlot[slot] = w->pivj;
      if (w->nCycRep == 0) w->nCycRef = w->pivj;
    } else {
      w->nCycRep = 0;
    }
    // Verdict rules.
    if (w->nStat == SPX_STAT_RUNNING && (w->pivi == -1 || w->pivi == -2) && w->pivi == lastPivi &&
        w->pivj == lastPivj && w->pivj >= 0) {
      if (w->nWfact != 0 || u > 0) {
        // No verdict on an updated factor, but a fresh one is asked for, also when
        // the second of two bound flips undid the first.  Such a flip may have moved
        // basic values only through entries too small for the ratio test (a flip
        // across a range of 1e22 turns round-off of 1e-16 into steps of 1e6), and
        // without the fresh factor, and the verdict it allows, the column would go
        // on flipping back and forth for ever.
        if (u > 0) w->nWfact = 5;
      } else {
        w->nDataChanged = 1;
        if (w->nPinfCount == 0) {
          // Two flips of a column between its own two finite bounds are no ray: only a
          // turn that finds nothing to block the column is one.
          const bool flips = w->pivi == -1;
          if (!flips && (w->nSwitch >= 3 || std::fabs(w->dEnterRc) >= 100.0 * w->dOptTol)) {
            w->nStat = SPX_STAT_UNBOUNDED;
          } else {
            w->nStat = SPX_STAT_NUMERIC;
            ++w->nSwitch;
          }
        } else if (w->nSwitch >= 3 ||
                   (w->dPinf >= 100.0 * w->dFeasTol && spx_primal_infeasibility_proven(w))) {
          // A column that turns back at once is no proof of infeasibility by itself:
          // its flip may have crossed a basic column's bound through an entry too small
          // for the ratio test, so the verdict needs the proof from the basis.
          w->nStat = SPX_STAT_INFEASIBLE;
        } else {
          w->nStat = SPX_STAT_NUMERIC;
          ++w->nSwitch;
        }
      }
    }
    if (w->nStat == SPX_STAT_RUNNING && w->pivi == -2 && u > 0 && w->nWfact == 0) w->nWfact = 5;
    // Loss of feasibility.
    if (prevNpinf == 0 && prevIterated && w->nPinfCount > 0 && w->nStat != SPX_STAT_UNBOUNDED) {
      if (w->nPinfCount > 1 && w->dPivTol < 1e-7) w->dPivTol *= 2.0;
      w->nDataChanged = 1;
      if (w->dDelta > 1e-10) w->dDelta /= 2.0;
      ++w->nLossEvents;
      if (w->nRefacFreq > 50) w->nRefacFreq -= 5;
      w->nRatioType = 3;
      const double M = w->dBigM;
      bool toFive = false;
      if (w->nLossEvents <= 10) {
        if (100.0 * w->dFeasTol > w->dPinf && M < 1e20 && w->dCostMax > w->dOptTol * M / 10.0) {
          w->dBigM = M < 1e15 ? 100.0 * M : 10.0 * M;
          toFive = true;
        }
      } else {
        if (M < 1e15)
          w->dBigM = 100.0 * M;
        else if (M < 1e20)
          w->dBigM = 10.0 * M;
        toFive = true;
      }
      if (toFive) {
        w->nStat = SPX_STAT_UNBOUNDED;
        w->nLossEvents = 0;
      }
    }
    // Restart after a raised penalty weight.
    if ((w->nStat == SPX_STAT_UNBOUNDED && w->nPinfCount > 0) ||
        (w->nStat == SPX_STAT_RUNNING && w->pivj == -1 && w->pivi == -2 && u == 0 &&
         w->nWfact == 0 && w->nPinfCount > 0)) {
      ++w->nRestarts;
      if (w->nStat != SPX_STAT_UNBOUNDED) {
        const double M = w->dBigM;
        if (w->dCostMax > w->dOptTol * M / 10.0) {
          if (M < 1e15)
            w->dBigM = 100.0 * M;
          else if (M < 1e20)
            w->dBigM = 10.0 * M;
        }
      }
      if (w->nRestarts > 10) {
        if (w->nSwitch < 7 && !internal_model(w)) {
          w->nStat = SPX_STAT_NUMERIC;
          ++w->nSwitch;
        } else {
          w->nStat = SPX_STAT_INFEASIBLE;
          rc = SPX_RC_NUMERIC;
          exitStep = 2;
          break;
        }
      } else {
        if (w->nTrace >= 1) say(w, 1, "\nInitializing plpini() \n");
        if (plpini(w, w->panStatus) != 0) {
          w->dBigM = saveM;
          w->dOptTol = saveCeps;
          w->dPtval = savePt;
          w->dFeasTol = saveReps;
          w->dPivTol = savePiv;
          spx_primal_free_arrays(w);
          return SPX_RC_NOMEM;
        }
        w->nWfact = 5;
        w->nDataChanged = 1;
        w->pivi = -1;
        w->pivj = -1;
        w->nStat = SPX_STAT_RUNNING;
      }
    }
    // End of the perturbation before a verdict of infeasibility or unboundedness.
    if (w->nPert && (w->nStat == SPX_STAT_INFEASIBLE ||
                     (w->nStat == SPX_STAT_UNBOUNDED && w->nPinfCount == 0))) {
      w->nRatioType = 3;
      w->nPert = 0;
      w->nDataChanged = 1;
      w->nWfact = 9;
      w->nStat = SPX_STAT_RUNNING;
    }
    // 11. A verdict needs a fresh factor.
    if ((w->nStat == SPX_STAT_OPTIMAL || w->nStat == SPX_STAT_INFEASIBLE ||
         w->nStat == SPX_STAT_UNBOUNDED) &&
        (w->nWfact != 0 || spx_lu_update_count(w) > 0)) {
      w->nWfact = 5;
      if (w->nStat != SPX_STAT_OPTIMAL) w->nRatioType = 3;
      w->nDataChanged = 1;
      w->nStat = SPX_STAT_RUNNING;
    }
    // An unbounded verdict needs a feasible point.  The tolerance raised to the
    // rounding of the largest right-hand side may pass a point that misses a smaller
    // row by far more than that row's own rounding: the run then goes on once under
    // its own tolerance, where the first phase can prove the infeasibility.
    if (w->nStat == SPX_STAT_UNBOUNDED && !floorDropped && w->dFeasTol > saveReps &&
        spx_primal_point_misses_rows(w, saveReps)) {
      floorDropped = true;
      spx_primal_resume_at_own_tolerance(w, saveReps);
      say(w, 1, "Unbounded verdict at a point that misses its rows: own tolerance\n");
    }
    // A run that ends without an optimum after a column was let in for the gain of a
    // long step goes back to the feasible basis before it.
    if (spx_primal_far_gain_undo(w, &farGain) != 0) {
      rc = SPX_RC_NOMEM;
      exitStep = 4;
      break;
    }
    if (w->nStat == SPX_STAT_RUNNING && w->nIterLimit >= 0 &&
        w->dPivots + w->dIterOffset >= w->nIterLimit)
      w->nStat = SPX_STAT_ITERLIMIT;
    if (w->pModel) {
      const int d = env_callback_dispatch(w->pModel, w->tsStart, w->dTimeLimit, KX_LOC_PRIMAL, 0);
      if (d < 0) {
        rc = SPX_RC_INTERRUPT;
        exitStep = 4;
        break;
      }
      if (d > 0 && w->nStat == SPX_STAT_RUNNING) w->nStat = SPX_STAT_TIMELIMIT;
    }
    // 12. Stalls on one leaving position.
    if (w->nStat == SPX_STAT_RUNNING && (w->nCycLen > 1000 || w->nCycRep > 10) &&
        w->nPinfCount > 0 &&
        (std::fabs(w->dPinf - w->dCycPinf) < w->dFeasTol / 10.0 || w->nCycRep >= 1)) {
      if (w->nSwitch == 1 || w->nSwitch == 2) {
        w->nStat = SPX_STAT_NUMERIC;
        exitStep = 4;
        break;
      }
      rc = SPX_RC_NUMERIC;
      exitStep = 3;
      break;
    }
    prevNpinf = w->nPinfCount;
    // A turn that only refactors keeps the mark of an iteration made from a feasible
    // point: the loss of feasibility that iteration caused shows only once the values
    // are computed afresh, and a loss not counted leaves a cycle of phase 1 back to
    // the same basis and the same loss running for ever.
    prevIterated = iterated || (prevIterated && w->nPinfCount == 0);
    lastPivi = w->pivi;
    lastPivj = w->pivj;
  }

  // Exit.
  if (exitStep <= 1 && w->nStat == SPX_STAT_OPTIMAL) {
    // The run keeps basic values measured from their lower bounds.  Against a lower
    // bound as large as 1e20 (a mirrored upper bound among them) that measure keeps
    // nothing of a value of a few units, and the point would leave the rows unmet.
    // The optimal basis is factored, so its values are solved for afresh.
    spx_compute_basic_values(w);
    w->dObjValue = w->nSense * spx_primal_objective(w);
    w->dPrimalObj = w->dObjValue;
    if (w->nTrace >= 1) {
      std::printf("\n#pivot = %g, optimal value = %f", w->dPivots, w->dObjValue);
      std::fflush(stdout);
    }
  }
  // An infeasibility within the rounding of the row terms proves nothing: with a
  // column at a bound of 1e20 the basic values are good only to about 1e9, and a
  // feasible model would be called infeasible.
  if (exitStep <= 2 && w->nStat == SPX_STAT_INFEASIBLE && rc == SPX_RC_OK &&
      infeasibility_is_rounding(w)) {
    w->nStat = SPX_STAT_NUMERIC;
    ++w->nSwitch;
    if (w->nTrace >= 1) {
      std::printf("\nInfeasibility %g within the rounding of the row terms. stat=%d", w->dPinf,
                  w->nStat);
      std::fflush(stdout);
    }
  }
  // A point that still misses its rows (the tolerance went up again, by the stall
  // control) proves no ray: the verdict is unproven and the other method takes the
  // basis.
  if (exitStep <= 2 && w->nStat == SPX_STAT_UNBOUNDED && rc == SPX_RC_OK &&
      (floorDropped || w->dFeasTol > saveReps) && spx_primal_point_misses_rows(w, saveReps)) {
    w->nStat = SPX_STAT_NUMERIC;
    ++w->nSwitch;
    if (w->nTrace >= 1) {
      std::printf("\nUnbounded verdict at a point that misses its rows. stat=%d", w->nStat);
      std::fflush(stdout);
    }
  }
  if (exitStep <= 2 && w->nStat == SPX_STAT_INFEASIBLE && rc == SPX_RC_OK && w->nLeastNpinf == 0) {
    w->nStat = SPX_STAT_NUMERIC;
    ++w->nSwitch;
    if (w->nTrace >= 1) {
      std::printf("\nSolver found a BFS in earlier iterations. stat=%d", w->nStat);
      std::fflush(stdout);
    }
  }
  if (exitStep <= 3 && w->nStat != SPX_STAT_NUMERIC && w->padY) {
    if (w->nDualState != 1) spx_primal_duals(w, w->nPricingInForce == 2);
    for (int i = 0; i < m; ++i) w->padDj[n + i] = w->padY[i];
  }
  if (w->nTrace != 0) {
    std::printf("\n#pivot = %g, pinf = %.8e (%d), dinf ? %.8e (%d)", w->dPivots, w->dPinf,
                w->nPinfCount, w->dDinf, w->nDinfCount);
    std::fflush(stdout);
  }
  spx_trace_primal_line(w);
  if ((w->nStat == SPX_STAT_OPTIMAL || w->nStat == SPX_STAT_INFEASIBLE) && rc != SPX_RC_NUMERIC) {
    for (int j : fixedBasic) {
      const int p = w->panStatus[j];
      const double off = w->nXBRelative ? 0.0 : w->padLower[j];
      if (p >= 0 && std::fabs(w->padXB[p] - off) >= w->dFeasTol / 10.0) {
        w->nStat = SPX_STAT_NUMERIC;
        ++w->nSwitch;
        break;
      }
    }
  }
  if (rc != SPX_RC_INTERRUPT && w->pModel &&
      env_callback_dispatch(w->pModel, w->tsStart, -1.0, KX_LOC_PRIMAL, 1) < 0)
    rc = SPX_RC_INTERRUPT;
  w->nOptRefactor = (w->nStat == SPX_STAT_OPTIMAL && w->nWfact != 0) ? 1 : 0;
  const double cmax = w->dCostMax, M = w->dBigM;
  if (w->nStat == SPX_STAT_NUMERIC && w->nPinfCount > 0 && cmax != 0.0) {
    if (M < 1e10 && cmax > w->dOptTol * M / 100.0)
      w->dBigM = std::min(1e10, 100.0 * cmax / w->dOptTol);
    else if (M > 1e9)
      w->dBigM = 1e10;
  } else {
    w->dBigM = saveM;
  }
  w->dFeasTol = saveReps;
  w->dOptTol = saveCeps;
  w->dPivTol = savePiv;
  w->dPtval = savePt;
  (void)nm;
  spx_primal_free_arrays(w);
  return rc;
}

int spx_primal_two_phase(SimplexWork *w) {
  const int n = w->n;
  std::vector<double> save;
  try {
    save.assign(w->padCost, w->padCost + n);
  } catch (const std::bad_alloc &) {
    return SPX_RC_NOMEM;
  }
  for (int j = 0; j < n; ++j) w->padCost[j] = 0.0;
  const double M0 = w->dBigM, cmax = w->dCostMax;
  w->dBigM = 1.0;
  w->dCostMax = 0.0;
  int r = spx_primal_simplex(w);
  for (int j = 0; j < n; ++j) w->padCost[j] = save[j];
  w->dBigM = M0;
  w->dCostMax = cmax;
  if (r != 0) return r;
  if (w->nPinfCount == 0) {
    w->dObjValue = w->nSense * spx_primal_objective(w);
    if (w->nTrace >= 1) {
      std::printf("\n#pivot = %g, optimal value = %f", w->dPivots, w->dObjValue);
      std::fflush(stdout);
    }
  }
  if (w->nStat == SPX_STAT_OPTIMAL) {
    w->nStat = SPX_STAT_RUNNING;
    w->nDualState = 1;
    return spx_primal_simplex(w);
  }
  if (w->nStat == SPX_STAT_INFEASIBLE && w->nIuSol) {
    if (M0 < 1e10 && cmax > M0 * w->dOptTol / 100.0)
      w->dBigM = std::min(1e10, 100.0 * cmax / w->dOptTol);
    else
      w->dBigM = M0 > 1e9 ? 1e10 : M0;
    w->nStat = SPX_STAT_RUNNING;
    w->nDualState = 1;
    return spx_primal_simplex(w);
  }
  return r;
}
