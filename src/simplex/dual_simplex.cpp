// The dual simplex main loop: basis factor maintenance, duals after each fresh
// factor, phase and perturbation control, termination tests and one dual
// iteration per turn, then the exit processing that turns the run's end into a
// status for the driver (a status 7 hands the basis to the primal method).
//
// The two log counters (dual entries, shown as "LP=%d", and completed pivots)
// are kept in the work context, so that solves of different models on different
// threads share nothing.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/model.h"
#include "runtime/callback.h"
#include "simplex/dual_internal.h"
#include "simplex/spx_alloc.h"

namespace {

// Statuses to start from: the work's own basis unless it is still the slack
// basis of a fresh set-up.
const int *start_statuses(const SimplexWork *w) {
  if (w->nSlackBasis == 0) return w->panStatus;
  for (int j = 0; j < w->n; ++j)
    if (w->panStatus[j] >= 0 || w->panStatus[j] == SPX_ATUP) return w->panStatus;
  return nullptr;
}

}  // namespace

int spx_dual_simplex(SimplexWork *w) {
  const int n = w->n, m = w->m, nm = n + m;
  LpOptions *opts = w->pModel ? w->pModel->pLpOptions : nullptr;
  int code = SPX_RC_OK;

  // Entry 1: values restored at exit.
  const int wfact0 = w->nWfact;
  const double ceps0 = w->dOptTol, cepsScaled0 = w->dCepsScaled, pvt0 = w->dPivTol;
  int rescaled = 0;
  double savedScale = 1.0;
  ++w->nDualRuns;
  w->dPhase1RowTol = 0.0;
  int psize = spx_lu_update_count(w);

  // 3. Mode.
  if (opts && opts->nBnbMode) {
    if (w->nDphase == 2) {
      w->nDphase = 0;
    } else {
      w->nDphase = 3;
      opts->nDualRatio = 0;
    }
  } else if (w->nDphase != 3) {
    w->nDphase = 0;
  }
  const bool art = w->nDphase == 3;

  // 2. Bound copies of mode 3.
  double *saveLo = nullptr, *saveUp = nullptr;
  DualFixList nfix{nullptr, 0};
  bool setupDone = false;
  bool unreversed = false;
  auto unreverse = [&]() {
    // Mode 3 holds the reduced costs of columns at their upper bound reversed;
    // the caller gets them with their natural sign.
    if (!art || !setupDone || unreversed) return;
    unreversed = true;
    for (int j = 0; j < nm; ++j)
      if (w->panStatus[j] == SPX_ATUP) w->padDj[j] = -w->padDj[j];
  };

  if (art && (!spx_alloc(&saveLo, nm) || !spx_alloc(&saveUp, nm))) {
    code = SPX_RC_NOMEM;
  }
  if (code == SPX_RC_OK && art) {
    std::memcpy(saveLo, w->padLower, sizeof(double) * static_cast<std::size_t>(nm));
    std::memcpy(saveUp, w->padUpper, sizeof(double) * static_cast<std::size_t>(nm));
  }

  if (code == SPX_RC_OK) {
    // 4. Set-up.
    if (spx_dual_setup(w, start_statuses(w)) != 0) {
      if (art) {
        std::memcpy(w->padLower, saveLo, sizeof(double) * static_cast<std::size_t>(nm));
        std::memcpy(w->padUpper, saveUp, sizeof(double) * static_cast<std::size_t>(nm));
      }
      std::free(saveLo);
      std::free(saveUp);
      spx_release(&w->padPertAmount);
      spx_release(&w->padDualWeight);
      spx_release(&w->paiCandRows);
      return SPX_RC_NOMEM;
    }
    setupDone = true;
    spx_dual_position_bounds(w);
  }

  if (code == SPX_RC_OK) {
    // 5.
    w->pivi = 0;
    w->pivj = -1;
    // 6. Warm continuation on the factor kept from the previous call.
    if (wfact0 == 0 && psize == 0 && w->nDataChanged == 0 && w->nOptRefactor == 1) {
      w->nWfact = 0;
      spx_final_check(w);
      spx_dual_phase1_step(w);
      spx_dual_pricing_init(w);
      spx_dual_pricing_update(w);
      w->pivi = -1;
    }
    // 7. Fixed basic structural columns.
    if (!spx_alloc(&nfix.cols, m)) code = SPX_RC_NOMEM;
  }

  if (code == SPX_RC_OK) {
    for (int i = 0; i < m; ++i) {
      const int j = w->paiHead[i];
      if (j < n && w->padLower[j] == w->padUpper[j]) nfix.cols[nfix.count++] = j;
    }
    // 8 to 11.
    w->nDegit = 0;
    if (w->nTrace > 0) {
      dual_print("\nEntering dual simplex.  (LP=%d, m=%d, n=%d, nonz=%d, stat = %d),", w->nDualRuns,
                 m, n, w->nNonzAll, w->nStat);
      dual_print(
          "\nFeasibility tolerances. (Reps=%e, Ceps=%e, dphase=%d, "
          "dsim_ratio_type=%d),",
          w->dFeasTol, w->dOptTol, w->nDphase, opts ? opts->nDualRatio : 1);
    }
    spx_trace_dual_header(w);
    w->dIterCheckD = w->dPivots;
    if (w->nFct & 1) ++w->nFct;

    bool toExit = false;
    DualFarFlipState far;
    for (;;) {
      for (;;) {
        // 1.
        if (w->nStat != SPX_STAT_RUNNING && psize == 0) {
          toExit = true;
          break;
        }
        // 2. Factor maintenance.
        if (w->nWfact != 0 || w->pivi >= 0) {
          int r;
          do {
            r = bupdate(w);
          } while (r == 1 || r == 4);
          w->pivi = -1;
          if (r == 2) {
            if (w->nTrace > 1)
              dual_print(
                  "\nbupdate() returned %d. Out of memory or numeric "
                  "problem in bupdate().",
                  r);
            code = SPX_RC_NOMEM;
            break;
          }
          if (r == 3) {
            if (w->nSwitch > 4) {
              if (w->nTrace > 1)
                dual_print(
                    "\nbupdate() returned %d. Out of memory or numeric "
                    "problem in bupdate().",
                    r);
              code = SPX_RC_NUMERIC;
              break;
            }
            if (w->nTrace > 1) dual_print("\nbupdate() returned %d. Switching to primal.", 3);
            w->nStat = SPX_STAT_NUMERIC;
            ++w->nSwitch;
            toExit = true;
            break;
          }
        }
        // 3. Duals after a fresh factor.
        psize = spx_lu_update_count(w);
        if (psize == 0) {
          spx_final_check(w);
          spx_dual_phase1_step(w);
          if (w->nStat == SPX_STAT_NUMERIC) {
            spx_trace_dual_line(w);
            toExit = true;
            break;
          }
          spx_dual_phase_switch(w);
          spx_dual_pricing_init(w);
          spx_dual_pricing_update(w);
        }
        // 4. Termination.
        const int tr = w->nDphase == 3
                           ? check_terminate_artificial(w, &rescaled, &savedScale, ceps0)
                           : check_terminate(w, &rescaled, &savedScale, ceps0);
        if (tr < 0) {
          spx_trace_dual_line(w);
          code = SPX_RC_INTERRUPT;
          break;
        }
        if (w->nStat == SPX_STAT_ITERLIMIT || w->nStat == SPX_STAT_TIMELIMIT ||
            w->nStat == SPX_STAT_CUTOFF) {
          spx_trace_dual_line(w);
          toExit = true;
          break;
        }
        // 5. Progress after a fresh factor.
        if (psize == 0 && w->nWfact == 0) {
          if (w->nDphase == 3)
            check_progress_artificial(w, ceps0);
          else if (w->nDphase == 2)
            check_progress_phase2(w);
          else
            check_progress_phase1(w);
          if (w->nFct & 1) {
            w->nDegCheckD = w->nDegit;
            w->dIterCheckD = w->dPivots;
          }
          spx_trace_dual_line(w);
        }
        // 6 to 8.
        if (w->nStat == SPX_STAT_NUMERIC) {
          toExit = true;
          break;
        }
        if (w->nWfact != 0) continue;
        if (w->nStat != SPX_STAT_RUNNING) {
          w->nWfact = spx_refactor_test(w);
          continue;
        }
        // 9. One iteration.
        const int gr = getrow(w, &nfix);
        if (w->pivi >= 0 && w->pivj >= 0) ++w->nDualPivots;
        if (gr == 1) {
          if (w->nTrace > 1) dual_print("\ngetrow() returned %d. Switching to primal.", 1);
          if (w->nSwitch > 4 || (opts && opts->nBnbMode)) {
            code = SPX_RC_NUMERIC;
            break;
          }
          w->nStat = SPX_STAT_NUMERIC;
          ++w->nSwitch;
          toExit = true;
          break;
        }
        if (w->nWfact == 0) w->nWfact = spx_refactor_test(w);
      }
      // Columns left at far bounds that their reduced costs do not name.
      if (!toExit || art || !spx_dual_far_bound_turn(w, &far, ceps0)) break;
      toExit = false;
    }

    if (toExit) {
      // Exit processing.
      unreverse();
      const int s = w->nStat;
      const double tb = w->dBndInf;
      bool moved = false;
      double sum = 0.0;
      if (s == SPX_STAT_OPTIMAL || s == SPX_STAT_INFEASIBLE || s == SPX_STAT_UNBOUNDED ||
          s == SPX_STAT_NUMERIC) {
        for (int j = 0; j < nm; ++j) {
          const int st = w->panStatus[j];
          if (s == SPX_STAT_OPTIMAL && j < n) {
            double x = 0.0;
            if (st >= 0)
              x = w->padXB[st];
            else if (st == SPX_ATLO || st == SPX_FIXED)
              x = w->padLower[j];
            else if (st == SPX_ATUP)
              x = w->padUpper[j];
            sum += w->padCost[j] * x;
          }
          // Only mode 3 replaced bounds by the truncation bound; in the two-phase
          // modes a column there sits on a bound of its own model.
          if (!art) continue;
          if ((st == SPX_ATLO || st == SPX_FIXED) && w->padLower[j] <= -tb) {
            w->nStat = SPX_STAT_NUMERIC;
            w->panStatus[j] = SPX_FREE;
            moved = true;
          } else if (st == SPX_ATUP && w->padUpper[j] >= tb) {
            w->nStat = SPX_STAT_NUMERIC;
            w->panStatus[j] = w->padLower[j] > -tb ? SPX_ATLO : SPX_FREE;
            moved = true;
          }
        }
      }
      bool skipRest = false;
      bool step2 = false;
      if ((s == SPX_STAT_OPTIMAL || s == SPX_STAT_INFEASIBLE) && w->nPert) {
        if (s == SPX_STAT_INFEASIBLE && w->nSwitch >= 51) {
          code = SPX_RC_NUMERIC;
          skipRest = true;
        } else {
          w->nStat = SPX_STAT_NUMERIC;
          if (w->nTrace != 0)
            dual_print("\nEnding perturbation. wfact=%d, stat=%d, npinf=%d", w->nWfact, 7,
                       w->nPinfCount);
          w->nPert = 0;
          ++w->nSwitch;
          step2 = true;
        }
      }
      if (!skipRest) {
        if (w->nStat == SPX_STAT_NUMERIC && !step2) {
          if (w->nTrace != 0 && w->nPert)
            dual_print("\nEnding perturbation. wfact=%d, stat=%d, npinf=%d", w->nWfact, w->nStat,
                       w->nPinfCount);
          w->nPert = 0;
          if (w->nTrace != 0 && moved)
            dual_print("\nSome nonbasics are at artifical bounds. (stat = %d)", w->nStat);
          ++w->nSwitch;
        }
        if (w->nStat == SPX_STAT_OPTIMAL) {
          const double obj = (sum / w->dCostScale + w->dObjConst) * w->nSense;
          if (w->nTrace != 0) dual_print("\n#pivot = %g, optimal value = %f", w->dPivots, obj);
          w->dObjValue = obj;
          w->dDualObj = obj;
        }
        // Artificial bounds go back to infinite for the primal method that takes
        // over; a finite bound beyond the truncation bound (1e20, say) is the
        // model's own and stays.  Mode 3 restores its saved bounds below as well.
        if (w->nStat == SPX_STAT_NUMERIC && art) {
          const double inf = w->dInf;
          for (int j = 0; j < nm; ++j) {
            if (w->padLower[j] <= -tb) w->padLower[j] = -inf;
            if (w->padUpper[j] >= tb) w->padUpper[j] = inf;
          }
        }
        if (w->nStat == SPX_STAT_CUTOFF) w->dObjValue = w->nSense * w->dDualObjDual;
      }
    }
  }

  {
    unreverse();
    // 1 and 2.
    spx_dual_record_progress(w);
    if (w->nTrace != 0)
      dual_print("\n#pivot = %g, pinf = %.8e (%d), dinf = %.8e (%d)", w->dPivots, w->dPinf,
                 w->nPinfCount, w->dDinf, w->nDinfCount);
    // 3. Costs back to their scale.
    if (rescaled) {
      for (int j = 0; j < n; ++j) w->padCost[j] *= savedScale;
      for (int j = 0; j < nm; ++j) w->padDj[j] *= savedScale;
      w->dCostScale = savedScale;
    }
    // 4.
    w->nOptRefactor = w->nStat == SPX_STAT_OPTIMAL && w->nWfact != 0 ? 1 : 0;
    // 5.
    if (code != SPX_RC_INTERRUPT &&
        env_callback_dispatch(w->pModel, w->tsStart, -1.0, KX_LOC_DUAL, 1) < 0)
      code = SPX_RC_INTERRUPT;
    // 6. Only saves that both exist were filled: a failed second one leaves none.
    if (art && saveLo && saveUp) {
      std::memcpy(w->padLower, saveLo, sizeof(double) * static_cast<std::size_t>(nm));
      std::memcpy(w->padUpper, saveUp, sizeof(double) * static_cast<std::size_t>(nm));
    }
    // 7. Fixed columns still basic and out of place.
    const int s = w->nStat;
    if (s != SPX_STAT_NUMERIC && s != SPX_STAT_TIMELIMIT && s != SPX_STAT_CUTOFF &&
        code != SPX_RC_NUMERIC && code != SPX_RC_INTERRUPT && nfix.count > 0 && w->nPinfCount > 1) {
      int bad = 0;
      for (int k = 0; k < nfix.count; ++k) {
        const int j = nfix.cols[k];
        const int p = w->panStatus[j];
        if (p < 0) continue;
        const bool off = w->padLower[j] > -w->dInf && w->padXB[p] - w->padLower[j] > w->dFeasTol;
        const bool dj = std::fabs(w->padDj[j]) > w->dOptTol && s != SPX_STAT_INFEASIBLE;
        if (off || dj) ++bad;
      }
      if (bad) {
        if (w->nTrace > 1)
          dual_print("\n fixed and infeas in the basic stat=%u npinf=%u nfix=%u ",
                     static_cast<unsigned>(s), static_cast<unsigned>(w->nPinfCount),
                     static_cast<unsigned>(bad));
        if (w->nSwitch < 6)
          w->nStat = SPX_STAT_NUMERIC;
        else
          code = SPX_RC_NUMERIC;
        ++w->nSwitch;
      }
    }
    // 8. A cutoff applies to one solve only.
    if (opts) opts->nUseCutoff = 0;
    // 9.
    w->dOptTol = ceps0;
    w->dCepsScaled = cepsScaled0;
    w->dPivTol = pvt0;
    std::fflush(stdout);
  }
  // 10.
  spx_release(&w->padPertAmount);
  spx_release(&w->padDualWeight);
  spx_release(&w->paiCandRows);
  std::free(nfix.cols);
  std::free(saveLo);
  std::free(saveUp);
  if (w->nTrace > 0) std::fflush(stdout);
  return code;
}
