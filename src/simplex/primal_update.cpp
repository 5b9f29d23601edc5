// Basic values of the primal method (recomputed after a factorisation, moved along
// the entering column after a pivot), the position codes and the composite-cost
// changes they cause, the primal perturbation, and the stall control.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "simplex/primal.h"

namespace {

void say(const SimplexWork *w, int level, const char *text) {
  if (w->nTrace >= level) {
    std::fputs(text, stdout);
    std::fflush(stdout);
  }
}

// Reads padXB[p] as a distance from the lower bound of the column at paiHead[p], so paiHead,
// padRange and padXB must agree on p before the call. The lower bound alone decides 'F'.
char classify(const SimplexWork *w, int p) {
  const int h = w->paiHead[p];
  if (!(w->padLower[h] > -w->dInf)) return 'F';
  // Without an upper bound a variable is never above it, however far beyond the
  // infinity 1e30 its value lies.
  const double range = w->padRange[p];
  return spx_primal_code(w->padXB[p], spx_range_finite(range, w->dInf) ? range : HUGE_VAL,
                         w->dFeasTol);
}

// Composite cost offset of a code: -M for 'B', +M for 'A'.
double penalty(const SimplexWork *w, char c) {
  return c == 'B' ? -w->dBigM : (c == 'A' ? w->dBigM : 0.0);
}

// Solves for the basic values from scratch: right side less the nonbasic columns at their bounds,
// then one forward solve. vecRow2 and vecRow3 serve as scratch space and lose their contents.
// *result becomes 3 only when infeasibilities remain, nWfact is 5 and no perturbation is active.
void recompute(SimplexWork *w, int *result, bool devex) {
  const int m = w->m, n = w->n, nm = n + m;
  const double inf = w->dInf;
  SpxVector *r = &w->vecRow2;
  double *rv = r->values;
  // The perturbation keeps each shift of a basic value as a multiple of its column in padShift.
  // Adding it here makes the solve return the shifted values; without it a factorisation would
  // silently undo them.
  for (int i = 0; i < m; ++i) rv[i] = w->padRhs[i] + (w->nPert ? w->padShift[i] : 0.0);
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    double x;
    if (st == SPX_ATLO)
      x = w->padLower[j];
    else if (st == SPX_ATUP || st == SPX_FIXED)
      x = w->padUpper[j];
    else
      continue;
    if (x == 0.0) continue;
    for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q)
      rv[w->paiColIndex[q]] -= w->padColValue[q] * x;
  }
  // A count of -1 marks the vector as dense for the solve; it goes back to 0 afterwards so that
  // the shared vector reads as empty.
  r->count = -1;
  SpxVector *out = &w->vecRow3;
  spx_ftran(w, r, out, 0);
  r->count = 0;
  for (int i = 0; i < m; ++i) {
    // Values are stored relative to the lower bound: a solved value of 5 over a lower bound of 2
    // is kept as 3. Without a lower bound the value itself is kept.
    const int h = w->paiHead[i];
    const double lo = w->padLower[h];
    w->padXB[i] = out->values[i] - (lo > -inf ? lo : 0.0);
  }
  out->count = 0;
  w->nXBRelative = 1;
  int npinf = 0;
  for (int i = 0; i < m; ++i) {
    const char c = classify(w, i);
    w->pachCode[i] = c;
    if (c == 'B' || c == 'A') ++npinf;
  }
  // Degeneracy control at odd factorisation counts.
  if ((w->nFct & 1) && (devex || w->nWfact < 3 || w->nWfact > 8)) {
    // With 100 pivots since the last check, 91 degenerate ones start a perturbation and 90 do not.
    // The codes must be set by now, since the perturbation picks its rows by them. Both reference
    // counts restart below even when nothing was perturbed.
    const int dg = w->nDegit - w->nDegCheck;
    const double it = w->dPivots - w->dIterCheck;
    if (dg > 0.9 * it && w->dPtval > 1e-12 && (devex || w->dPivots != 0.0)) {
      if (w->nTrace >= 1) {
        std::printf("too many degenerate iterations.(%d/%g)\n", dg, it);
        std::fflush(stdout);
      }
      spx_primal_perturb(w);
    }
    w->nDegCheck = w->nDegit;
    w->dIterCheck = w->dPivots;
  }
  npinf = 0;
  for (int i = 0; i < m; ++i)
    if (w->pachCode[i] == 'B' || w->pachCode[i] == 'A') ++npinf;
  w->nPinfCount = npinf;
  *result = (npinf != 0 && w->nWfact == 5 && !w->nPert) ? 3 : 1;
  // Cleared only here because the degeneracy test and *result above still read it.
  w->nWfact = 0;
  if (devex) {
    w->vecPivRow.count = 0;
    w->vecRow2.count = 0;
  }
}

// Moves the basic values along the entering column; the composite-cost changes go
// into chg (packed, by basis position).  Returns the number of changes.
int move_values(SimplexWork *w, SpxVector *chg) {
  const int q = w->pivj;
  double theta;
  int nchg = 0;
  int npinf = w->nPinfCount < 0 ? 0 : w->nPinfCount;
  const int r = w->pivi;
  if (r >= 0) {
    // The leaving column's status must already name the bound it went to. The signed change t of
    // the entering column brings the leaving value to 0 or to its range: value 3, range 5 and
    // pivot -1 give t = 2 for the upper bound. For a column entering downwards t is negative, and
    // theta = -t goes with the negated column.
    const int l = w->nLeaving;
    const double x = w->padXB[r];
    double t;
    if (w->panStatus[l] == SPX_ATUP)
      t = (x - (w->padUpper[l] - w->padLower[l])) / w->dPivot;
    else
      t = x / w->dPivot;
    theta = w->nEnterDir ? -t : t;
    const char old = w->pachCode[r];
    if (old == 'B' || old == 'A') --npinf;
    // The new value counts from the lower bound of q: entering from the upper bound with range 4
    // and t = -1.5 gives 2.5. As classify looks up row r, paiHead[r] and padRange[r] must already
    // describe q.
    double v = t;
    if (w->nEnterPrevStatus == SPX_ATUP) v += w->padUpper[q] - w->padLower[q];
    w->padXB[r] = v;
    const char c = classify(w, r);
    w->pachCode[r] = c;
    if (c == 'B' || c == 'A') ++npinf;
    // Recorded even when the sum is zero, so a pivot yields at least one change, and a result of 0
    // can only come from a bound flip.
    chg->indices[nchg] = r;
    chg->values[nchg] = w->dEnterRc + penalty(w, c);
    ++nchg;
  } else {
    // Bound flip: the entering column crosses its whole range and the basis stays as it is, so
    // both of its bounds must be finite.
    theta = w->padUpper[q] - w->padLower[q];
  }
  const SpxVector *a = &w->vecPivCol;
  // The recorded change is the new penalty less the old one: leaving 'B' for a feasible code gives
  // +M, jumping from 'B' to 'A' gives 2M. After a pivot the column must not hold an entry for row
  // r, or the value just stored there would be moved again.
  auto visit = [&](int i, double v) {
    w->padXB[i] -= v * theta;
    const char old = w->pachCode[i];
    double dc = -penalty(w, old);
    if (old == 'B' || old == 'A') --npinf;
    const char c = classify(w, i);
    w->pachCode[i] = c;
    dc += penalty(w, c);
    if (c == 'B' || c == 'A') ++npinf;
    if (dc != 0.0) {
      chg->indices[nchg] = i;
      chg->values[nchg] = dc;
      ++nchg;
    }
  };
  if (a->count < 0) {
    for (int i = 0; i < w->m; ++i)
      if (std::fabs(a->values[i]) > w->dAijZeroTol) visit(i, a->values[i]);
  } else {
    for (int k = 0; k < a->count; ++k) visit(a->indices[k], a->values[k]);
  }
  w->nPinfCount = npinf;
  chg->count = nchg;
  return nchg;
}

}  // namespace

void spx_primal_value_update(SimplexWork *w, int *result) {
  *result = 1;
  if (w->nPivSinceFactor == 0) {
    recompute(w, result, false);
    return;
  }
  if (w->pivj >= 0 && w->pivi >= -1) {
    SpxVector *chg = &w->vecRow1;
    const int nchg = move_values(w, chg);
    // A flip keeps the basis, but changed codes alter the composite costs, so a dual state of 1
    // cannot stand.
    if (w->pivi == -1 && nchg > 0 && w->nDualState == 1) w->nDualState = 2;
  }
  if (w->nPivSinceFactor == 0 && w->nWfact) w->nWfact = 0;
}

void spx_primal_value_update_devex(SimplexWork *w, int *result) {
  *result = 1;
  if (w->nPivSinceFactor == 0) {
    recompute(w, result, true);
    return;
  }
  SpxVector *chg = &w->vecWork;
  SpxVector *row = &w->vecPivRow;
  SpxVector *dy = &w->vecRow2;
  dy->count = 0;
  // Nothing moved, so the pivot row is emptied too; its old entries would otherwise read as
  // reduced-cost changes.
  if (w->pivj < 0 || w->pivi < -1) {
    row->count = 0;
    return;
  }
  const int nchg = move_values(w, chg);
  const int q = w->pivj;
  if (nchg == 0) {
    row->count = 0;
    chg->count = 0;
    return;
  }
  if (w->pivi >= 0 && nchg == 1) {
    // Only the entering position changed: the pivot row of the iteration scaled by
    // entry / pivot gives the reduced-cost changes; y moves along row r of the old
    // inverse.
    const double entry = chg->values[0];
    // The entry holds dEnterRc plus the penalty, so only the penalty reaches padDj[q]. With
    // dEnterRc = -3, M = 100 and code 'B' the entry is -103 and padDj[q] changes by -100; a pivot
    // of 2 then gives s = -51.5.
    w->padDj[q] += entry - w->dEnterRc;
    const double s = entry / w->dPivot;
    if (row->count < 0) {
      for (int j = 0; j < w->n + w->m; ++j) row->values[j] *= s;
    } else {
      for (int k = 0; k < row->count; ++k) row->values[k] *= s;
    }
    const SpxVector *rho = &w->vecBinvi;
    if (rho->count < 0) {
      for (int i = 0; i < w->m; ++i) dy->values[i] = rho->values[i] * s;
      dy->count = -1;
    } else {
      for (int k = 0; k < rho->count; ++k) {
        dy->indices[k] = rho->indices[k];
        dy->values[k] = rho->values[k] * s;
      }
      dy->count = rho->count;
    }
  } else {
    // Several costs changed, so scaling one row is not enough. Basic columns take their own cost
    // change directly, and a solve with all changes at once supplies the move of y.
    for (int k = 0; k < nchg; ++k) {
      const int p = chg->indices[k];
      if (p == w->pivi)
        w->padDj[q] += chg->values[k] - w->dEnterRc;
      else
        w->padDj[w->paiHead[p]] += chg->values[k];
    }
    spx_btran_auto(w, chg, dy);
    spx_row_product(w, dy);
  }
  chg->count = 0;
  if (w->nDualState > 0) w->nDualState = 2;
}

// Moves basic values that sit at a bound into their range by small random amounts, to break ties
// among degenerate rows. Each move is also booked in padShift as delta times the basic column, so
// values and right side stay consistent.
void spx_primal_perturb(SimplexWork *w) {
  if (!w->nPert) {
    say(w, 1, "Starting primal perturbation\n");
    w->nPert = 1;
  } else if (w->nTrace >= 2) {
    std::printf("Restarting primal perturbation ptval=%e\n", w->dPtval);
    std::fflush(stdout);
  }
  // The size is halved on calls that find the restart count at 3, 6, 9 and so on, until it is no
  // larger than 1e-16.
  if (w->dPtval > 1e-16 && w->nRestartCount != 0 && w->nRestartCount % 3 == 0) w->dPtval /= 2.0;
  ++w->nRestartCount;
  const int m = w->m;
  if (m == 0) return;
  for (int i = 0; i < m; ++i) {
    // Both numbers are drawn before the code is looked at, so the random sequence does not depend
    // on which rows are shifted.
    const int r1 = spx_rand();
    const int r2 = spx_rand() % m;
    const double wgt = std::min(w->padRange[i] / 2.0, 1.0);
    // For m = 10, r2 = 4, r1 = 16384, dPtval = 1e-6 and wgt = 1 this is 6.5 * 1e-6 / 10 / 2 =
    // 3.25e-7. The weight is at most half the range, so a column of range 0 is not moved.
    const double s = ((r2 + r1 * (r2 + 1) / 32768.0) * w->dPtval * wgt / m) / 2.0;
    const char c = w->pachCode[i];
    double delta;
    if (c == 'L')
      delta = s;
    else if (c == 'U')
      delta = -s;
    else
      continue;
    w->padXB[i] += delta;
    // Set outright instead of through classify, which judges by dFeasTol. While the code stays
    // 'N', a further perturbation passes this row over.
    w->pachCode[i] = 'N';
    const int h = w->paiHead[i];
    for (int q = w->paiColStart[h], e = q + w->panColCount[h]; q < e; ++q)
      w->padShift[w->paiColIndex[q]] += delta * w->padColValue[q];
  }
}

// Uses the plain costs without the composite penalties, so it is meaningful while infeasibilities
// remain. A status of zero or more is the column's basis position; its value gets the lower bound
// added back when padXB is relative. Free nonbasic columns count as zero.
double spx_primal_objective(const SimplexWork *w) {
  const double inf = w->dInf;
  double sum = 0.0;
  for (int j = 0; j < w->n; ++j) {
    const int st = w->panStatus[j];
    double x;
    if (st >= 0) {
      const double lo = w->padLower[j];
      x = w->padXB[st] + (w->nXBRelative && lo > -inf ? lo : 0.0);
    } else if (st == SPX_ATUP) {
      x = w->padUpper[j];
    } else if (st == SPX_ATLO || st == SPX_FIXED) {
      x = w->padLower[j];
    } else {
      x = 0.0;
    }
    sum += w->padCost[j] * x;
  }
  return sum / w->dCostScale + w->dObjConst;
}

// Acts only directly after a factorisation, when the basic values are fresh. Returns 0 to go on, 1
// once nBadNum exceeds 24, and 2 with nStat set when stalling outlasts the perturbation.
int spx_primal_stall_control(SimplexWork *w) {
  if (w->nPivSinceFactor != 0) return 0;
  const int m = w->m, nm = w->n + m;
  const double reps = w->dFeasTol;
  const double obj = spx_primal_objective(w);
  w->dPrimalObj = w->nSense * obj;
  double D = 0.0;
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    const double d = w->padDj[j];
    if ((st == SPX_ATUP && d > 0.0) || (st == SPX_ATLO && d < 0.0) || st == SPX_FIXED) D += std::fabs(d);
  }
  double P = 0.0, Pmax = 0.0;
  for (int i = 0; i < m; ++i) {
    if (w->pachCode[i] == 'F') continue;
    const double x = w->padXB[i];
    double v = 0.0;
    if (x < -reps)
      v = -x;
    else if (spx_range_finite(w->padRange[i], w->dInf) && x > w->padRange[i] + reps)
      v = x - w->padRange[i];
    P += v;
    Pmax = std::max(Pmax, v);
  }
  w->dMaxPinf = Pmax;
  // Progress of the infeasibility sum, or of the objective once it is settled.
  double cur, last;
  const bool onObj = w->dLastP == 0.0 || std::fabs(P - w->dLastP) <= 1e-7;
  if (onObj) {
    cur = obj;
    last = w->dLastObj;
  } else {
    cur = P;
    last = w->dLastP;
  }
  const double delta = cur - last;
  const double tol = 1e-7 * std::fabs(last);
  // A change in either direction counts; worsening is judged separately below. The second
  // condition matters near zero: with last = 0 the first tolerance is 0, yet a change of 5e-11 is
  // still no progress, being under 1e-10.
  const bool progress = std::fabs(delta) >= tol &&
                        !(std::fabs(delta) < 1e-7 && std::fabs(delta) < 1e-6 * std::max(1e-4, std::fabs(last)));
  auto to_partial = [&]() {
    w->nPartialMode = 2;
    w->nPrimalPricing = 0;
    spx_primal_use_partial(w);
  };
  bool skipWorse = false;
  if (progress) {
    w->nNoImp = 0;
  } else {
    ++w->nNoImp;
    if (w->nNoImp > 10) {
      if (w->dPtval <= 1e-10) {
        if (w->nPert || w->nNoImp > 100) {
          if (w->nPert) say(w, 1, "Ending primal perturbation.\n");
          // From here on a recomputation leaves padShift out of the right side, so the basic
          // values return to the unshifted model.
          w->nPert = 0;
          w->nWfact = 9;
          if ((w->nSwitch != 0 || w->nNoImp > 100) && w->dCostMax > 0.0) {
            w->nStat = SPX_STAT_NUMERIC;
            return 2;
          }
        }
      } else {
        if (w->nTrace >= 1) {
          std::printf("Stalling (no improvements)...ptval=%e\n", w->dPtval);
          std::fflush(stdout);
        }
        spx_primal_perturb(w);
        w->nNoImp = 0;
      }
      // Standing still through degenerate pivots is not held against the run; it counts as bad
      // only when fewer than nine tenths of the pivots were degenerate.
      if (w->nDegit - w->nDegCheck < 0.9 * (w->dPivots - w->dIterCheck)) ++w->nBadNum;
      if (w->nBadNum == 10) {
        if (w->nPricingInForce == 2) {
          say(w, 1, "Switch to partial\n");
          to_partial();
        } else {
          skipWorse = true;
        }
      }
      if (w->nBadNum > 24) return 1;
    }
  }
  if (!skipWorse) {
    const double relTol = 1e-7 * std::fabs(last);
    if (delta > relTol) {
      ++w->nWorse;
      if (w->nWorse >= 21) {
        if (w->dPtval > 1e-10) {
          say(w, 1, "Stalling (inferior solutions)...\n");
          spx_primal_perturb(w);
        }
        w->nWorse = 0;
        ++w->nBadNum;
        if (w->nBadNum == 10 && w->nPricingInForce == 2) {
          say(w, 1, "Severe degrading of solutions...");
          say(w, 1, "Switch to partial\n");
          to_partial();
        }
        if (w->nBadNum > 24) return 1;
      }
      if (w->nRatioType == 3)
        w->nRatioType = 2;
      else if (w->nRatioType > 3)
        w->nRatioType = 3;
      // The cuts below compound from call to call: 1e-6 becomes 1e-7 at nWorse 2 and 1e-8 at 3.
      // The floor keeps the tolerance from falling under the rounding of the right side, where
      // noise would pass for infeasibility.
      const double least = std::max(w->dMinFeasTol, spx_primal_feas_floor(w));
      if (w->nWorse >= 2 && w->nWorse <= 5)
        w->dFeasTol = std::max(least, 0.1 * w->dFeasTol);
      else if (w->nWorse >= 6 && w->nWorse <= 10)
        w->dFeasTol = std::max(least, 0.01 * w->dFeasTol);
      else if (w->nWorse >= 11)
        w->dFeasTol = std::max(least, 0.001 * w->dFeasTol);
    } else if (cur < (onObj ? w->dBestObj : w->dBestP)) {
      // A better value is recorded only if the infeasibility sum is zero or fell by at least
      // 1e-12, so an objective bought with more infeasibility is never the best.
      if (P <= std::max(0.0, w->dBestP - 1e-12)) {
        w->dBestObj = obj;
        w->dBestP = P;
        w->nWorse = 0;
      }
    }
  }
  // Reached only on the way to returning 0; the earlier returns keep the previous reference
  // values.
  w->dLastD = D;
  w->dLastP = P;
  w->dLastObj = obj;
  w->dPinf = P;
  w->dDinf = D;
  w->nLastNdinf = w->nDinfCount;
  w->nDegCheck = w->nDegit;
  w->dIterCheck = w->dPivots;
  // A negative dLeastP means that no sum has been recorded yet, as P itself is never negative. The
  // least sum and the least count may stem from different calls.
  if (w->dLeastP < 0.0) {
    w->dLeastP = P;
    w->nLeastNpinf = w->nPinfCount;
  } else {
    w->dLeastP = std::min(w->dLeastP, P);
    w->nLeastNpinf = std::min(w->nLeastNpinf, w->nPinfCount);
  }
  return 0;
}

// A largest right side of 1e6 gives about 3.6e-9. Without rows, or with a zero right side, the
// floor is 0 and dMinFeasTol alone limits the tolerance.
double spx_primal_feas_floor(const SimplexWork *w) {
  double big = 0.0;
  for (int i = 0; i < w->m; ++i) big = std::max(big, std::fabs(w->padRhs[i]));
  return 16.0 * DBL_EPSILON * big;
}
