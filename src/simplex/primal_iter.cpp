// One iteration of the composite primal simplex: entering variable, transformed
// column, ratio test, bound flips and unbounded directions, rejections, and the
// recorded basis change.  Factor, basic values and reduced costs are brought up to
// date by the driver's next turn.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "simplex/primal.h"
#include "simplex/ray_rows.h"

namespace {

bool priced(int st) { return st == SPX_ATLO || st == SPX_ATUP || st == SPX_FREE; }

// Raises M when the largest cost would dominate it (factor 1000 below 1e8, 100 below
// 1e15, and 10 below 1e20 when tenfold is allowed); true when M was raised.
bool raise_m(SimplexWork *w, bool tenfold) {
  const double cmax = w->dCostMax, M = w->dBigM, ceps = w->dOptTol;
  if (!(cmax > ceps * M / 10.0 || (M < 1e10 && cmax > ceps * M / 100.0))) return false;
  if (M < 1e8)
    w->dBigM = 1000.0 * M;
  else if (M < 1e15)
    w->dBigM = 100.0 * M;
  else if (tenfold && M < 1e20)
    w->dBigM = 10.0 * M;
  else
    return false;
  return true;
}

// Selection after a full pass: the stored reduced costs of the window only.
void choose_from_window(SimplexWork *w) {
  const double ceps = w->dOptTol;
  int best = -1, bestPos = -1;
  double bestAbs = 0.0;
  for (int p = w->nWinStart; p < w->nWinEnd; ++p) {
    const int j = w->paiCand[p];
    const int st = w->panStatus[j];
    const double d = w->padDj[j];
    const bool ok = (st == SPX_ATLO && d < -ceps) || (st == SPX_ATUP && d > ceps) ||
                    (st == SPX_FREE && std::fabs(d) > ceps);
    if (ok && std::fabs(d) > bestAbs) {
      bestAbs = std::fabs(d);
      best = j;
      bestPos = p;
    }
  }
  if (best < 0) return;
  const int last = w->nWinEnd - 1;
  w->paiCand[bestPos] = w->paiCand[last];
  w->paiCand[last] = best;
  --w->nWinEnd;
  w->pivj = best;
  if (w->panStatus[best] == SPX_FREE) w->nEnterDir = w->padDj[best] > 0.0 ? 1 : 0;
}

// New status of the leaving variable from its position code and the sign of its
// transformed entry (alpha < 0: the basic variable rises).
int leaving_status(const SimplexWork *w, int l, char code, double ar, double theta) {
  const double lo = w->padLower[l], up = w->padUpper[l];
  const double reps = w->dFeasTol;
  const bool rising = ar < 0.0;
  switch (code) {
    case 'B': return rising ? (lo == up ? SPX_FIXED : SPX_ATLO) : SPX_FREE;
    case 'L': return rising ? (std::fabs(theta * ar) < 2.0 * reps ? SPX_ATLO : SPX_ATUP) : SPX_ATLO;
    case 'N': return rising ? SPX_ATUP : SPX_ATLO;
    case 'U': return rising ? SPX_ATUP : (std::fabs(theta * ar) < 2.0 * reps ? SPX_ATUP : SPX_ATLO);
    case 'X': return SPX_FIXED;
    case 'A':
      if (rising) return SPX_FREE;
      if (lo == up) return SPX_FIXED;
      return up < w->dInf ? SPX_ATUP : SPX_ATLO;
    default: return SPX_FREE;
  }
}

}  // namespace

void spx_ftran_entering(SimplexWork *w, int q) {
  SpxVector *in = &w->vecWork;
  const int beg = w->paiColStart[q], cnt = w->panColCount[q];
  for (int k = 0; k < cnt; ++k) {
    in->indices[k] = w->paiColIndex[beg + k];
    in->values[k] = w->padColValue[beg + k];
  }
  in->count = cnt;
  SpxVector *out = &w->vecPivCol;
  spx_ftran(w, in, out, 1);
  in->count = 0;
  const int st = w->panStatus[q];
  if (st == SPX_ATUP)
    w->nEnterDir = 1;
  else if (st == SPX_ATLO || st >= 0)
    w->nEnterDir = 0;
  int sig = 0;
  if (out->count < 0) {
    for (int i = 0; i < w->m; ++i)
      if (std::fabs(out->values[i]) > w->dAijZeroTol) ++sig;
  } else {
    sig = out->count;
  }
  w->nPivColCount = sig;
  if (w->nEnterDir == 1) {
    const int len = out->count < 0 ? w->m : out->count;
    for (int k = 0; k < len; ++k) out->values[k] = -out->values[k];
  }
}

int spx_primal_no_candidate(SimplexWork *w) {
  const int nm = w->n + w->m;
  const double ceps = w->dOptTol;
  const int u = spx_lu_update_count(w);
  int dinf = 0;
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    const double d = w->padDj[j];
    if ((st == SPX_ATLO && d < -ceps) || (st == SPX_ATUP && d > ceps) ||
        (st == SPX_FREE && std::fabs(d) > ceps))
      ++dinf;
  }
  w->nDinfCount = dinf;
  const double cmax = w->dCostMax, M = w->dBigM;
  if (dinf > 0 && !w->nPert) {
    if (u == 0 && w->nPinfCount == 0) {
      ++w->nSwitch;
      w->nStat = SPX_STAT_NUMERIC;
      return 1;
    }
    if (u == 0) {
      if (cmax <= ceps * M / 10.0 && (M >= 1e10 || cmax <= ceps * M / 100.0)) {
        w->nStat = SPX_STAT_INFEASIBLE;
        return 1;
      }
      if (M < 1e8) {
        w->dBigM = 1000.0 * M;
      } else if (M < 1e15) {
        w->dBigM = 100.0 * M;
      } else {
        w->nStat = SPX_STAT_INFEASIBLE;
        return 1;
      }
      w->nStat = SPX_STAT_UNBOUNDED;
      return 0;
    }
    w->nWfact = w->nPinfCount != 0 ? 5 : 4;
    return 0;
  }
  if (w->nPinfCount > 0 && (cmax > ceps * M / 10.0 || (M < 1e10 && cmax > ceps * M / 100.0)) &&
      M < 1e15) {
    w->dBigM = M < 1e8 ? 1000.0 * M : 100.0 * M;
    w->nStat = SPX_STAT_UNBOUNDED;
    return 0;
  }
  if (w->nPert) {
    if (w->nTrace >= 1) {
      std::fputs("Ending primal perturbation\n", stdout);
      std::fflush(stdout);
    }
    w->nPert = 0;
    w->nWfact = 9;
    if (w->nSwitch == 0) return 0;
    w->nStat = SPX_STAT_NUMERIC;
    return 1;
  }
  if (u == 0) {
    w->nStat = w->nPinfCount == 0 ? SPX_STAT_OPTIMAL : SPX_STAT_INFEASIBLE;
    return 1;
  }
  w->nWfact = w->nPinfCount != 0 ? 5 : 4;
  return 0;
}

int spx_primal_iterate(SimplexWork *w) {
  const int m = w->m, n = w->n, nm = n + m;
  const double inf = w->dInf;
  const double ceps = w->dOptTol;
  const double rcTiny = std::max(1e-6, ceps);
  double tau = w->dPivTol;
  const int u = spx_lu_update_count(w);
  int rejected = 0;
  int roundingRejected = 0;
  int first = -1;
  double firstStep = 0.0;
  int fullPass = 0;
  int singletonFailed = 0;
  bool firstChoice = true;
  SpxVector *alpha = &w->vecPivCol;
  int result = 0;
  w->nRayColumn = -1;

  for (;;) {
    w->pivj = -1;
    w->pivi = -2;
    w->dStep = inf;
    double dd = 0.0;
    // Selection.
    if (w->nPricingInForce == 2) {
      if (w->nDualState == 2) {
        spx_primal_duals(w, true);
        w->nDualState = 2;
        spx_devex_update_choose(w);
      } else {
        spx_devex_choose(w);
      }
      if (w->nDualState == 0 && w->nTrace > 1) std::fputs("something wrong\n", stdout);
      if (w->nDevexPreset >= 0 && w->nBandCount > 0 && priced(w->panStatus[w->nDevexPreset])) {
        w->pivj = w->nDevexPreset;
        if (w->panStatus[w->pivj] == SPX_FREE) w->nEnterDir = w->padDj[w->pivj] > 0.0 ? 1 : 0;
      }
    } else if (firstChoice || !fullPass) {
      switch (w->nPartialMode) {
        case 1: dd = spx_partial_choose_window(w, &fullPass); break;
        case 3: dd = spx_partial_choose_buckets(w); break;
        default: dd = spx_partial_choose_list(w, &fullPass); break;
      }
    } else {
      choose_from_window(w);
    }
    firstChoice = false;
    const int q = w->pivj;
    if (q < 0) break;

    spx_ftran_entering(w, q);
    if (w->nPricingInForce == 2 || dd == 0.0)
      w->dEnterRc = w->padDj[q];
    else
      w->dEnterRc = w->nEnterDir ? -dd : dd;

    // Ratio test.
    double theta = inf;
    int k;
    if (w->nPinfCount == 0) {
      // From a feasible point the bounds relax by no more than the run's own tolerance.
      // The rounding floor of huge right-hand sides (2.5e4 beside rows of 1e20) would
      // let every step carry the basic values of small rows that far past their bounds,
      // and the run would end "optimal" at a point that misses such rows by hundreds.
      const double delta = std::min(w->dDelta, w->dDeltaFeasible);
      k = spx_primal_ratio_phase2(m, alpha, w->padXB, w->padRange, w->pachCode, delta, tau,
                                  inf, w->paiMark, w->padAccum, &theta, w->nRandomTie);
      if (k < 0 && w->panColCount[q] == 1 && !singletonFailed) {
        bool above = false;
        for (int e = 0; e < alpha->count; ++e)
          if (std::fabs(alpha->values[e]) > tau) above = true;
        if (alpha->count == 0) {
          singletonFailed = 1;
        } else if (!(above && tau <= 1e-9)) {
          while (k < 0) {
            if (tau > 10.0 * w->dPertThreshold) {
              tau /= 10.0;
              k = spx_primal_ratio_phase2(m, alpha, w->padXB, w->padRange, w->pachCode,
                                          delta, tau, inf, w->paiMark, w->padAccum, &theta,
                                          w->nRandomTie);
            } else {
              singletonFailed = 1;
              break;
            }
          }
          w->dPivTol = tau;
        }
      }
    } else {
      k = spx_primal_ratio_phase1(m, alpha, w->padXB, w->padRange, w->pachCode, w->dDelta, tau,
                                  inf, w->paiMark, w->padAccum, &theta, w->nRandomTie);
    }
    if (k >= 0) {
      w->pivi = alpha->count < 0 ? k : alpha->indices[k];
      w->dStep = theta;
    }

    // Both bounds finite: the bound flip, when nothing blocks or a row blocks only
    // beyond the other bound (the range of bounds near 1e30 may exceed 1e30 itself).
    const double lo = w->padLower[q], up = w->padUpper[q];
    const bool boxed = up < inf && lo > -inf;
    const double range = boxed ? up - lo : inf;
    if (boxed && (k < 0 || range < w->dStep)) {
      w->pivi = -1;  // bound flip
      w->dStep = range;
      break;
    }
    if (w->pivi >= 0) break;

    // Nothing blocks and the variable has no upper bound: a ray.
    w->nRayColumn = q;
    bool reject = false;
    const bool empty = spx_column_empty(w->m, alpha, tau);
    if (empty) {
      reject = true;
    } else if (u > 0) {
      w->nWfact = 7;
      w->pivj = -1;
      break;
    } else if (w->nPinfCount > 0) {
      // An attractive column that no entry above the pivot tolerance stops may still
      // meet a bound through one below it that is no rounding: the step ends there and
      // that column leaves the basis.  Taken for a ray, the column was rejected and the
      // run ended without a verdict on LPs with an optimum (an entry of 8.4e-12 stops a
      // column after a step of 1.7e10, where the infeasibility is gone).
      if (std::fabs(w->dEnterRc) > ceps &&
          !spx_primal_ray_blocked(w, q, alpha, tau, &first, &firstStep) && first >= 0) {
        w->pivi = first;
        w->dStep = firstStep;
        break;
      }
      if (std::fabs(w->dEnterRc) <= rcTiny || rejected < w->nDinfCount) {
        reject = true;
      } else {
        w->nStat = raise_m(w, false) ? SPX_STAT_UNBOUNDED : SPX_STAT_NUMERIC;
        w->pivj = -1;
        break;
      }
    } else {
      if (std::fabs(w->dEnterRc) <= rcTiny) {
        // A reduced cost this small is no ray by itself, yet it still descends past
        // the tolerance.  When a basic column meets its bound through an entry below
        // the pivot tolerance that is no rounding, the step ends there and that column
        // leaves the basis, as for a larger reduced cost; rejecting the candidate left
        // the run without one and it ended unbounded on LPs with an optimum (an entry
        // of 6e-10 beside 0.62 stops a reduced cost of -3.2e-7 after a step of 8e18).
        if (std::fabs(w->dEnterRc) > ceps && spx_primal_ray_descends(w, q, alpha, ceps) &&
            !spx_primal_ray_blocked(w, q, alpha, tau, &first, &firstStep) && first >= 0) {
          w->pivi = first;
          w->dStep = firstStep;
          break;
        }
        reject = true;
        if (!spx_primal_ray_descends(w, q, alpha, ceps)) ++roundingRejected;
      } else if (!spx_primal_ray_descends(w, q, alpha, rcTiny)) {
        reject = true;
        ++roundingRejected;
      } else if (spx_primal_ray_blocked(w, q, alpha, tau, &first, &firstStep)) {
        // A row scaled far down blocks the direction through an entry too small to
        // pivot on: no ray, and no step this scaling can take.
        w->nStat = SPX_STAT_NUMERIC;
        ++w->nSwitch;
        w->pivj = -1;
        break;
      } else if (first >= 0) {
        // The column met first ends the step, through an entry below the pivot
        // tolerance that is still no rounding: it leaves the basis.
        w->pivi = first;
        w->dStep = firstStep;
        break;
      } else {
        w->nStat = SPX_STAT_UNBOUNDED;
        w->pivj = -1;
        break;
      }
    }
    if (reject) {
      w->panStatus[q] -= 5;
      ++rejected;
      if (empty && w->nPinfCount == 0 && std::fabs(w->dEnterRc) > ceps) {
        // An empty attractive column without infeasibilities: unbounded.
        w->nStat = SPX_STAT_UNBOUNDED;
        w->pivj = -1;
        break;
      }
      if (empty && w->nPinfCount > 0 && w->nTrace >= 2)
        std::fputs(" Found an extreme ray at an infeasible basis.\n", stdout);
      continue;
    }
  }

  // Rejected candidates return to their statuses.
  if (rejected > 0) {
    int R = 0;
    for (int j = 0; j < nm; ++j) {
      if (w->panStatus[j] < -5) {
        w->panStatus[j] += 5;
        if (std::fabs(w->padDj[j]) > rcTiny) ++R;
      }
    }
    if (w->pivi == -2 && w->pivj < 0 && w->nStat == SPX_STAT_RUNNING) {
      if (u > 0) {
        w->nWfact = 7;
      } else if (singletonFailed) {
        w->nStat = SPX_STAT_NUMERIC;
        return 3;
      } else if (w->nPinfCount == 0 && roundingRejected == rejected) {
        // Every candidate only seemed to descend, through rounding: no ray, and no
        // verdict from this basis; the run goes on with the other method.
        w->nStat = SPX_STAT_NUMERIC;
        ++w->nSwitch;
        return 1;
      } else if (w->nPinfCount == 0) {
        w->nStat = SPX_STAT_UNBOUNDED;
        if (R == 0) return 1;
      } else if (R > 0) {
        // Every attractive candidate was an unblocked direction of the penalty-weighted
        // objective.  While the costs still outweigh the penalty on the infeasibility,
        // that says nothing of feasibility: the run restarts with a larger penalty, as
        // after an exhausted pricing.  Only a penalty that cannot grow any more leaves
        // the infeasibility verdict.
        if (raise_m(w, false)) {
          w->nStat = SPX_STAT_UNBOUNDED;
          return 0;
        }
        // The penalty cannot grow, yet every attractive column is still a ray of the
        // penalty-weighted objective.  Such a ray may lower the infeasibility through
        // entries too small for the ratio test to block on (badly scaled rows and wide
        // bounds), so the verdict stands only when the basis proves it; otherwise the
        // basis goes to the dual method.
        if (spx_primal_infeasibility_proven(w)) {
          w->nStat = SPX_STAT_INFEASIBLE;
        } else {
          w->nStat = SPX_STAT_NUMERIC;
          ++w->nSwitch;
        }
        return 1;
      } else {
        w->nStat = raise_m(w, true) ? SPX_STAT_UNBOUNDED : SPX_STAT_NUMERIC;
      }
    }
  }
  if (w->nStat != SPX_STAT_RUNNING) {
    // A raised penalty weight with infeasibilities left is not a verdict: the driver
    // restarts the run.
    if (w->nStat == SPX_STAT_UNBOUNDED && w->nPinfCount > 0) return 0;
    return 1;
  }

  // Status of the leaving variable of a regular pivot.
  int newStatus = 0;
  int kr = -1;
  double ar = 0.0;
  if (w->pivi >= 0) {
    if (alpha->count < 0) {
      kr = w->pivi;
    } else {
      for (int e = 0; e < alpha->count; ++e)
        if (alpha->indices[e] == w->pivi) {
          kr = e;
          break;
        }
    }
    ar = kr >= 0 ? alpha->values[kr] : 0.0;
    const int l = w->paiHead[w->pivi];
    newStatus = leaving_status(w, l, w->pachCode[w->pivi], ar, w->dStep);
    if ((newStatus == SPX_ATUP && w->padUpper[l] >= inf) ||
        (newStatus == SPX_ATLO && w->padLower[l] <= -inf)) {
      w->pivi = -2;
      w->pivj = -1;
      w->nStat = SPX_STAT_UNBOUNDED;
      return w->nPinfCount > 0 ? 0 : 1;
    }
  }

  if (w->nWfact != 0) return result;

  const int q = w->pivj;
  if (w->pivi == -1) {
    w->dPivots += 1.0;
    ++w->nPivSinceFactor;
    const double lo = w->padLower[q], up = w->padUpper[q];
    if (lo > -inf || up < inf) {
      const int target = (w->nEnterDir == 1 || up >= inf) ? SPX_ATLO : SPX_ATUP;
      if (w->panStatus[q] == target && w->panColCount[q] > 0)
        w->pivj = -1;
      else
        w->panStatus[q] = target;
    } else {
      w->panStatus[q] = SPX_FREE;
    }
    return 0;
  }
  if (w->pivi == -2) {
    if (w->nStat != SPX_STAT_RUNNING) return 0;
    if (5 * u > 4 * w->nPsize) {
      w->nWfact = 9;
      return 0;
    }
    if (!fullPass) {
      const int r = spx_primal_price(w);
      if (r != 0 && w->nStat != SPX_STAT_UNBOUNDED) return 1;
    } else {
      const int r = spx_primal_no_candidate(w);
      if (r != 0 && w->nStat != SPX_STAT_UNBOUNDED) return 5;
    }
    return 0;
  }

  // Regular pivot.
  w->dPivots += 1.0;
  ++w->nPivSinceFactor;
  if (alpha->count < 0) {
    alpha->values[kr] = 0.0;
  } else if (kr >= 0) {
    const int last = alpha->count - 1;
    alpha->indices[kr] = alpha->indices[last];
    alpha->values[kr] = alpha->values[last];
    alpha->count = last;
  }
  const int r = w->pivi;
  const int l = w->paiHead[r];
  if (std::fabs(ar * w->dStep) < w->dFeasTol && w->panStatus[q] != SPX_FREE &&
      w->pachCode[r] != 'X')
    ++w->nDegit;
  w->dPivot = w->nEnterDir == 1 ? -ar : ar;
  w->nEnterPrevStatus = w->panStatus[q];
  const double lo = w->padLower[q], up = w->padUpper[q];
  w->padRange[r] = spx_basic_range(lo, up, inf);
  w->panStatus[q] = r;
  w->panStatus[l] = newStatus;
  w->paiHead[r] = q;
  w->nLeaving = l;
  if (w->nPricingInForce == 0 && w->nPartialMode == 3 && w->dPivot != 0.0) {
    const double v = std::fabs(w->dEnterRc / w->dPivot);
    int e;
    int b;
    if (v < 3.051758e-06) {
      b = 45;
    } else if (v >= 17179500000.0) {
      b = 1;
    } else {
      std::frexp(v, &e);
      b = 20 - e;
    }
    spx_partial_file(w, l, b < 1 ? 1 : b);
  }
  if (w->nPricingInForce == 2) spx_devex_update_weights(w);
  return 0;
}
