// Perturbation of near-zero reduced costs against dual degeneracy, and the
// progress checks after each fresh factor of the dual simplex: they count
// stalled and worsening factorisation periods, start or restart the
// perturbation, loosen tolerances, and after too many failures hand over to the
// primal method (status 7). In mode 3 the progress check also takes the final
// decision between optimal and a hand-over once the basis is primal feasible.
#include <algorithm>
#include <cmath>

#include "model/model.h"
#include "simplex/dual_internal.h"

namespace {

// The reason only picks the wording of the trace message in start_from_progress; the perturbation
// that follows is the same.
enum Reason { kStalling, kDegeneracy };

// Min-ratio type adjustment: 3 becomes 2, above 3 becomes 3.
void adjust_ratio_type(SimplexWork *w) {
  if (w->nRatioType == 3)
    w->nRatioType = 2;
  else if (w->nRatioType > 3)
    w->nRatioType = 3;
}

// Counterpart of the loosening: both tolerances shrink tenfold but not below dMinOptTol, and the
// ratio type goes one down with a floor of 3, so 5 becomes 4 and 2 becomes 3. The cut in
// dCepsScaled outlasts the other, since adapt_ceps derives dOptTol from it again after the next
// factor.
void tighten(SimplexWork *w) {
  w->dCepsScaled = std::max(w->dMinOptTol, 0.1 * w->dCepsScaled);
  w->dOptTol = std::max(w->dMinOptTol, 0.1 * w->dOptTol);
  w->nRatioType = std::max(3, w->nRatioType - 1);
}

// Start (or restart) the perturbation from a progress check, with its messages.
void start_from_progress(SimplexWork *w, Reason why) {
  const int degs = w->nDegit - w->nDegCheckD;
  const double its = w->dPivots - w->dIterCheckD;
  if (w->nTrace >= 2) {
    if (why == kStalling)
      dual_print(w->nPert ? "\nRestarting dual perturbation due to stalling... "
                            "(nnoimp=%d,nworse=%d,badnum=%d)"
                          : "\nStarting dual perturbation due to stalling... "
                            "(nnoimp=%d,nworse=%d,badnum=%d)",
                 w->nNoImp, w->nWorse, w->nBadNum);
    else
      dual_print(w->nPert ? "\nRestarting dual perturbation due to "
                            "degeneracy... (toldeg-olddeg=%d, iter-olditer=%g)"
                          : "\nStarting dual perturbation due to degeneracy... "
                            "(toldeg-olddeg=%d, iter-olditer=%g)",
                 degs, its);
  }
  // Set only after the messages, which read the old value to tell a start from a restart.
  w->nPert = 1;
  spx_dual_perturb(w);
}

// Start (or restart) from the degeneracy check.
void start_from_degeneracy(SimplexWork *w) {
  if (w->nPert == 0) {
    if (w->nTrace >= 1) dual_print("\nStarting dual perturbation due to degeneracy.\n");
    w->nPert = 1;
  } else if (w->nTrace >= 2) {
    dual_print("\nRestarting dual perturbation due to degeneracy.\n");
  }
  spx_dual_perturb(w);
}

// Almost every pivot since the checkpoint was degenerate.
bool mostly_degenerate(const SimplexWork *w) {
  // With 100 pivots since the checkpoint, 96 degenerate ones pass and 95 do not. Without a pivot
  // the test is 0 > 0 and fails.
  return (w->nDegit - w->nDegCheckD) > 0.95 * (w->dPivots - w->dIterCheckD);
}

// Unlike mostly_degenerate, this also holds when no pivot was made since the checkpoint (0 == 0).
bool all_degenerate(const SimplexWork *w) {
  return static_cast<double>(w->nDegit - w->nDegCheckD) == w->dPivots - w->dIterCheckD;
}

// Progress since the last record: the objective moved, or the primal or dual
// infeasibility went down.
bool made_progress(const SimplexWork *w, bool phase2) {
  // A move in either direction counts here; the callers decide whether it was for the worse. At an
  // objective of 1e6 the relative threshold is 0.1, so a move of 0.01 counts in phase 2, through
  // the absolute 0.001, but not in mode 3.
  const double obj = w->dPertObj;
  const double delta = obj - w->dLastPertObj;
  const double ad = std::fabs(delta);
  bool moved;
  if (phase2)
    moved = (ad >= 1e-7 * std::fabs(obj) || ad >= 0.001) && ad >= 1e-7;
  else
    moved = ad >= 1e-7 * std::fabs(obj) && ad >= 1e-7;
  if (moved) return true;
  // A fall since the last record is not enough: the value or the count must also beat the best so
  // far, or a basis that swings up and down would pass as progress.
  const bool pfell = w->dLastPinf - w->dPinf >= 1e-7 || w->nPinfCount < w->nLastNpinf;
  const bool pbest =
      w->dBestPinf < 0.0 || w->nPinfCount < w->nLeastNpinfD || w->dPinf + 1e-7 <= w->dBestPinf;
  if (pfell && pbest) return true;
  return w->dLastDinf - w->dDinf >= 1e-7;
}

void report_status(const SimplexWork *w) {
  if (w->nTrace != 0 && w->nStat != SPX_STAT_RUNNING)
    dual_print("\ncheck progress have set stat=%u.", static_cast<unsigned>(w->nStat));
}

// Without progress: the counter of periods without improvement, and the
// reaction every tenth period.  Returns true when it handled the case.
bool no_progress_tenth(SimplexWork *w, int mode) {
  const int v = ++w->nNoImp;
  // Fires at 11, 21, 31 and so on. On false the counter stays raised, and the callers for modes 1
  // and 2 read it for their own test.
  if (!(v % 10 == 1 && v > 10)) return false;
  Reason why = kDegeneracy;
  const bool lowShare = (w->nDegit - w->nDegCheckD) < 0.95 * (w->dPivots - w->dIterCheckD);
  // Mainly degenerate periods just restart the perturbation and let the counter run on. Once it
  // reaches 101 they too are booked as a failure, and the count starts again from 0.
  if (lowShare || v > 100) {
    why = kStalling;
    ++w->nBadNum;
    w->nNoImp = 0;
    if (mode == 3) {
      if (w->dOptTol < 1e-6) w->dOptTol *= 10.0;
    } else if (mode == 2) {
      if (w->dOptTol < w->dMaxOptTol) w->dOptTol *= 10.0;
      if (w->dPivTol > w->dPertThreshold) w->dPivTol /= 2.0;
    }
    adjust_ratio_type(w);
    // The fifth failure without a reset in between ends the dual run.
    if (w->nBadNum > 4) w->nStat = SPX_STAT_NUMERIC;
  }
  start_from_progress(w, why);
  return true;
}

}  // namespace

// Works in two passes over the nonbasic columns: the first finds the scale from the smallest
// reduced cost clearly off zero, the second pushes those near zero into their feasible side.
// padCost stays untouched; the shifts add up in padPertAmount, from which spx_dual_pricing_update
// forms the perturbed objective.
void spx_dual_perturb(SimplexWork *w) {
  const int nm = w->n + w->m;
  const bool art = w->nDphase == 3;
  const double ceps = w->dOptTol;
  const int *st = w->panStatus;
  double *d = w->padDj;
  double *amount = w->padPertAmount;
  double g = 1e50;
  for (int j = 0; j < nm; ++j) {
    const int s = st[j];
    if (s >= 0 || s == SPX_FIXED) continue;
    // Mode 3 stores the reduced cost of a column at its upper bound reversed, so the feasible sign
    // is positive at both bounds and the signed value is compared.
    const double v = art ? d[j] : std::fabs(d[j]);
    if (v > ceps && v < g) g = v;
  }
  // Keeps the scale within 0.0005 and 0.05: 1e-5 gives 0.0005, 0.2 gives 0.05, and so does the
  // start value 1e50 when no column qualified.
  const double p = g < 0.0005 ? 0.0005 : std::min(0.05, g);
  const int N = nm > 0 ? nm : 1;
  for (int j = 0; j < nm; ++j) {
    const int s = st[j];
    if (s >= 0) continue;
    const bool near = art ? d[j] < ceps : std::fabs(d[j]) < ceps;
    if (!near) continue;
    // A random factor from 1 to just under 2 keeps columns of equal cost from getting equal
    // shifts, which would leave them tied. With N = 10 a remainder of 3 gives 1.3.
    const double f = static_cast<double>((spx_rand() % N) + N) / N;
    // For cost 10, p = 0.05 and f = 1 the shift is 0.55 * 0.05 = 0.0275 plus ceps. The added ceps
    // carries even a value just above -ceps past zero.
    const double delta = (std::fabs(w->padCost[j]) * p + p) * p * f + ceps;
    if (s == SPX_ATLO) {
      amount[j] += delta;
      d[j] += delta;
    } else if (s == SPX_ATUP) {
      amount[j] -= delta;
      d[j] += art ? delta : -delta;
    } else if (s == SPX_FREE && !art) {
      // Replaces the reduced cost of a free column by a random value inside the tolerance, as
      // either sign beyond it would be infeasible.
      const double e = spx_rand() * 2.0 * ceps / 32768.0 - ceps - d[j];
      amount[j] += e;
      d[j] += e;
    }
  }
}

// Runs at the end of spx_dual_phase1_step. Mode 2 goes by the list lengths, because
// compute_dinfeas_phase2 has already repaired those columns and set nDinfCount to 0.
void spx_dual_degeneracy_check(SimplexWork *w) {
  const int mode = w->nDphase;
  if (mode == 2) {
    const int lists = w->vecCol1.count + w->vecCol2.count;
    if ((w->nFct & 1) && lists != 0 && mostly_degenerate(w)) start_from_degeneracy(w);
    if (lists - w->nGinf2 > 10) tighten(w);
    // Takes back one failure while the run is still short for its size and over 5% of the pivots
    // made real steps: with m = 3000, fewer than 1000 pivots.
    if (w->nBadNum >= 4 && w->nWorse == 0 && std::fabs(w->dPertObj) > 1e9 &&
        w->dPivots - w->nDegit > 0.05 * w->dPivots && w->m > 3.0 * w->dPivots)
      --w->nBadNum;
  } else if (mode == 3) {
    if ((w->nFct & 1) && w->nDinfCount > 0 && mostly_degenerate(w)) start_from_degeneracy(w);
    if (w->nDinfCount > 0) w->nDegMarker = 0;
    if (w->nDinfCount - w->nLastNdinf >= 11 && w->dPivots != 0.0 && w->nWfact != 4) tighten(w);
  }
}

// Must come after the progress tests, which compare the current values with the ones overwritten
// here.
void spx_dual_record_progress(SimplexWork *w) {
  w->dBestPinf = std::min(w->dBestPinf, w->dPinf);
  w->dLastPertObj = w->dPertObj;
  w->dLastPinf = w->dPinf;
  w->nLastNpinf = w->nPinfCount;
  w->nLastNdinf = w->nDinfCount;
  w->dLastDinf = w->dDinf;
  w->nLeastNpinfD = std::min(w->nLeastNpinfD, w->nPinfCount);
}

void check_progress_artificial(SimplexWork *w, double eps0) {
  if (w->nStat != SPX_STAT_RUNNING) return;
  const double obj = w->dPertObj;
  const double delta = obj - w->dLastPertObj;
  if (made_progress(w, false)) {
    // The objective did not fall noticeably. The counters are cleared only by a new best
    // infeasibility or dual objective, not by movement alone.
    if (-delta <= 1e-7 * std::fabs(obj)) {
      if (w->dPinf < w->dBestPinf - w->dFeasTol) {
        w->nWorse = w->nBadNum = w->nNoImp = 0;
        w->dBestPinf = w->dPinf;
      }
      if (w->dDualObjDual - w->dBestDualObj > w->dOptTol) {
        w->nWorse = w->nBadNum = w->nNoImp = 0;
        w->dBestDualObj = w->dDualObjDual;
      }
    } else if (++w->nWorse > 20) {
      adjust_ratio_type(w);
      w->nWorse = 0;
      if (++w->nBadNum > 4) w->nStat = SPX_STAT_NUMERIC;
      start_from_progress(w, kStalling);
    }
  } else {
    no_progress_tenth(w, 3);
  }
  report_status(w);
  spx_dual_record_progress(w);

  // Final decision once the basis is primal feasible.
  if (w->nPinfCount > 0) return;
  // This decision replaces a status set by the counters above.
  if (w->nDinfCount > 0 || w->nCandCount != 0) {
    w->nStat = SPX_STAT_NUMERIC;
  } else {
    w->nStat = SPX_STAT_OPTIMAL;
    // The run may have ended under a loosened tolerance, so the reduced costs are tested again at
    // eps0. With eps0 = 1e-6, a value of -5e-6 accepted under 1e-5 leads to the hand-over. Fixed
    // columns may have either sign.
    if (w->dOptTol > eps0) {
      const int nm = w->n + w->m;
      for (int j = 0; j < nm; ++j) {
        const int s = w->panStatus[j];
        if (s >= 0 || w->padLower[j] == w->padUpper[j]) continue;
        const double d = w->padDj[j];
        if (s == SPX_FREE ? std::fabs(d) > eps0 : d < -eps0) {
          w->nStat = SPX_STAT_NUMERIC;
          break;
        }
      }
    }
  }
  if (w->nTrace != 0)
    dual_print("\ncheck progress have set stat=%u.", static_cast<unsigned>(w->nStat));
}

void check_progress_phase2(SimplexWork *w) {
  if (w->nStat != SPX_STAT_RUNNING) return;
  const double obj = w->dPertObj;
  if (made_progress(w, true)) {
    const double D = w->dLastPertObj - obj;
    // The dual objective should rise; only the eleventh noticeable drop since the last reset
    // triggers a reaction.
    if (D > 1e-7 * std::fabs(obj) || D > 10.0 * w->dOptTol) {
      if (++w->nWorse > 10) {
        adjust_ratio_type(w);
        ++w->nBadNum;
        if (w->dPivTol > w->dPertThreshold) w->dPivTol /= 10.0;
        if (w->nBadNum > 4) w->nStat = SPX_STAT_NUMERIC;
        w->nWorse = 0;
        start_from_progress(w, kStalling);
      }
    } else if (w->dDualObjDual - w->dBestDualObj > w->dOptTol) {
      w->nWorse = w->nBadNum = w->nNoImp = 0;
      w->dBestDualObj = w->dDualObjDual;
      const double modelTol =
          w->pModel && w->pModel->pLpOptions ? w->pModel->pLpOptions->dPivZeroTol : 1e-8;
      // Steps back towards the model's pivot tolerance after earlier failures have lowered it.
      if (w->dPivTol < modelTol) w->dPivTol *= 2.0;
    }
  } else if (!no_progress_tenth(w, 2)) {
    const int v = w->nNoImp;
    // Acts at 6, 16, 26 and so on, halfway between the counts that no_progress_tenth handles.
    if (v % 5 == 1 && v > 5 && all_degenerate(w)) start_from_progress(w, kDegeneracy);
  }
  report_status(w);
  spx_dual_record_progress(w);
}

// Judges by the dual infeasibility alone, since spx_dual_pricing_update computes no objectives
// outside modes 2 and 3.
void check_progress_phase1(SimplexWork *w) {
  if (w->nStat != SPX_STAT_RUNNING) return;
  if (w->dLastDinf - w->dDinf >= 1e-7) {
    if (w->dDinf < w->dBestDinf - w->dOptTol) {
      w->nWorse = w->nBadNum = w->nNoImp = 0;
      w->dBestDinf = w->dDinf;
    }
  } else if (!no_progress_tenth(w, 1)) {
    const int v = w->nNoImp;
    if (v % 5 == 1 && v > 5 && all_degenerate(w)) start_from_progress(w, kDegeneracy);
  }
  report_status(w);
  w->dLastPinf = w->dPinf;
  w->nLastNpinf = w->nPinfCount;
  // A negative best means none is recorded yet, so the first values are taken as they are; a
  // minimum would keep the negative mark.
  if (w->dBestDinf < 0.0) {
    w->dBestDinf = w->dDinf;
    w->nLeastNdinf = w->nDinfCount;
  } else {
    w->dBestDinf = std::min(w->dBestDinf, w->dDinf);
    w->nLeastNdinf = std::min(w->nLeastNdinf, w->nDinfCount);
  }
  w->nLastNdinf = w->nDinfCount;
  w->dLastDinf = w->dDinf;
}
