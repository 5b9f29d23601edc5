// Termination checks of the dual simplex, once per turn of its loop: iteration
// limit, time limit and host stop (the only place where the dual polls the host
// during its iterations), objective cutoff, the end of a perturbation, and the
// verdict when no candidate row is left.
#include <algorithm>
#include <cmath>

#include "model/model.h"
#include "runtime/callback.h"
#include "simplex/dual_internal.h"
#include "simplex/ray_rows.h"
#include "simplex/scratch_solve.h"

namespace {

bool iteration_limit_hit(const SimplexWork *w) {
  return w->nIterLimit >= 0 && w->dPivots + w->dIterOffset > w->nIterLimit;
}

void record_terminal(SimplexWork *w) {
  w->dLastPertObj = w->dPertObj;
  w->dLastPinf = w->dPinf;
  w->nLastNpinf = w->nPinfCount;
  w->nLastNdinf = w->nDinfCount;
  w->dLastDinf = w->dDinf;
}

void closing_line(const SimplexWork *w, int psize) {
  if (w->nTrace >= 2 && (w->nStat != SPX_STAT_RUNNING || w->nWfact != 0))
    dual_print("\n@check_terminate: psize_=%d, wfact=%d, stat=%d, npinf=%d", psize, w->nWfact,
               w->nStat, w->nPinfCount);
}

// Cutoff test shared by both checks.  art: reduced costs at upper bound are
// stored reversed (mode 3).  Returns 1 when the cutoff stands (the status or
// the request is then set), 0 when it does not.
int cutoff_test(SimplexWork *w, int *rescaled, double *savedScale, double eps0, bool art,
                int psize) {
  const int n = w->n, nm = n + w->m;
  int *st = w->panStatus;
  double *d = w->padDj;
  const double *amount = w->padPertAmount;
  if (w->nPert && w->nGinf2 != 0) return 0;
  if (!(w->nWfact == 0 && (w->nStat == SPX_STAT_NUMERIC || w->nStat == SPX_STAT_RUNNING))) return 0;
  // With a nonbasic column at a stand-in bound the running objective is formed from
  // values near that bound and proves nothing; the cutoff needs the bound formed from
  // the real bounds.
  if (art && spx_dual_art_at_standin(w)) {
    double bound = 0.0;
    if (!spx_dual_art_cutoff_bound(w, eps0, &bound) || !(bound > w->nSense * w->dCutoff)) return 0;
    w->dDualObjDual = bound;
    w->dDualObj = bound * w->nSense;
  }
  if (psize > 0) {
    w->nWfact = 5;
    return 1;
  }
  auto take_out = [&](double sign) {
    for (int j = 0; j < nm; ++j) {
      if (st[j] == SPX_ATLO)
        d[j] -= sign * amount[j];
      else if (st[j] == SPX_ATUP)
        d[j] += (art ? 1.0 : -1.0) * sign * amount[j];
    }
  };
  const bool pert = w->nPert != 0;
  if (pert) take_out(1.0);
  bool stands = true;
  if (*rescaled == 0) {
    const double s = w->dCostScale;
    if (s < 1.0) {
      int count = 0;
      for (int j = 0; j < n; ++j) {
        const double u = d[j] / s;
        const int sj = st[j];
        if (sj == SPX_ATLO   ? u < -eps0
            : sj == SPX_ATUP ? (art ? u < -eps0 : u > eps0)
            : sj == SPX_FREE ? std::fabs(u) > eps0
                             : false)
          ++count;
      }
      if (count > 0) {
        w->nWfact = 4;
        w->dOptTol = eps0;
        w->nDinfCount = count;
        w->nStat = SPX_STAT_RUNNING;
        *rescaled = 1;
        *savedScale = s;
        for (int j = 0; j < n; ++j) w->padCost[j] /= s;
        w->dCostScale = 1.0;
      }
    }
  } else if (w->dOptTol > eps0) {
    for (int j = 0; j < nm; ++j) {
      const int sj = st[j];
      if (sj >= 0 || w->padLower[j] == w->padUpper[j]) continue;
      const bool infeas = sj == SPX_FREE   ? std::fabs(d[j]) > eps0
                          : sj == SPX_ATUP ? (art ? d[j] < -eps0 : d[j] > eps0)
                          : sj == SPX_ATLO ? d[j] < -eps0
                                           : false;
      if (infeas) {
        stands = false;
        break;
      }
    }
    if (!stands && pert) take_out(-1.0);
  }
  if (!stands) return 0;
  if (w->nTrace >= 2) dual_print("\n stop on a cutoff=%e ", w->dDualObjDual);
  if (w->nWfact != 4) w->nStat = SPX_STAT_CUTOFF;
  return 1;
}

// The optimality tolerance follows the size of the duals: beside duals of 1e6 it
// grows to its largest value, and a reduced cost that the tolerance of the run's
// start calls infeasible (a free column in no row priced at -3.9e-7, the whole of an
// unbounded direction) passes for optimal.  As in the artificial-bound mode, such an
// optimum is left to the primal method: true when the tolerance has grown and a
// nonbasic column that can move is dual infeasible against eps0 by more than the
// rounding of the terms its reduced cost cancels (beside costs of 1e15 a reduced
// cost of -9e-6 from terms of 1e10 is rounding, and the optimum stands).
bool dual_infeasible_at_entry_tol(SimplexWork *w, double eps0) {
  if (!(w->dOptTol > eps0)) return false;
  const int m = w->m, nm = w->n + m;
  const double *d = w->padDj;
  SpxScratchSolve solve;
  bool ready = false;
  for (int j = 0; j < nm; ++j) {
    const int s = w->panStatus[j];
    if (s >= 0 || w->padLower[j] == w->padUpper[j]) continue;
    if (!(s == SPX_FREE   ? std::fabs(d[j]) > eps0
          : s == SPX_ATUP ? d[j] > eps0
          : s == SPX_ATLO ? d[j] < -eps0
                          : false))
      continue;
    double size = std::fabs(w->padCost[j]);
    if (j < w->n) {
      // d_j = c_j - sum_i a_ij y_i, with y_i held as the reduced cost of logical i.
      for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q)
        size += std::fabs(w->padColValue[q] * d[w->n + w->paiColIndex[q]]);
    } else {
      // A logical's reduced cost is its row's y_i = (c_B' B^-1)_i itself.
      if (!ready && !solve.allocate(m)) return false;  // no room for the measure
      ready = true;
      std::fill(solve.rhs.begin(), solve.rhs.end(), 0.0);
      for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q)
        solve.rhs[w->paiColIndex[q]] = w->padColValue[q];
      if (solve.ftran(w) != 0) return false;
      for (int k = 0; k < m; ++k)
        if (w->paiHead[k] >= 0) size += std::fabs(w->padCost[w->paiHead[k]] * solve.out[k]);
    }
    if (std::fabs(d[j]) > 1e-12 * size) return true;
  }
  return false;
}

}  // namespace

// With the columns of the two phase-1 lists moved by one unit in their improving
// direction, the basic values move by -v, and the objective falls by the dual
// infeasibility.  That is a ray of the primal only when no basic column meets a
// bound on the way.  The phase-1 test of a candidate row uses the adaptive
// tolerance, which grows with the size of the duals: on a badly scaled model a
// boxed basic column whose v lies below it is not a candidate, although it ends the
// direction after a short step.  A basic column that blocks the direction by more
// than the smallest optimality tolerance leaves the verdict to the primal method.
//
// A basic logical of a row scaled far down moves by less than that tolerance where
// the row's unscaled terms change by units (4.4e-14 in a row scaled by 2.3e-10): a
// basic column whose move counts on the unscaled model (spx_ray_move_matters) blocks
// as well when it meets its bound.
namespace {

// The terms the direction moves in each row: one unit of each column of the two
// lists, |v| of each basic structural column.
void direction_row_terms(const SimplexWork *w, SpxRayRows *acc) {
  for (int pass = 0; pass < 2; ++pass) {
    const SpxVector &list = pass == 0 ? w->vecCol1 : w->vecCol2;
    for (int k = 0; k < list.count; ++k)
      if (list.indices[k] >= 0) spx_ray_add_column(w, list.indices[k], 1.0, acc);
  }
  for (int i = 0; i < w->m; ++i) {
    const int j = w->paiHead[i];
    if (j < w->n && w->padPhase1[i] != 0.0)
      spx_ray_add_column(w, j, std::fabs(w->padPhase1[i]), acc);
  }
}

}  // namespace

int spx_dual_phase1_verdict(SimplexWork *w) {
  const double tiny = w->dMinOptTol, inf = w->dInf;
  // The objective falls along the direction by the dual infeasibility left.  The
  // adaptive tolerance of phase 1 may sit far below the optimality tolerance, so that
  // a dual infeasibility inside the latter still counts; a fall that small is no
  // evidence of an unbounded direction, and the primal method decides.
  // Beside very large costs the same holds for a fall within the rounding of the
  // reduced costs themselves.
  if (w->dDinf <= std::max(w->dCepsScaled, 1e-11 * w->dCostMax)) {
    ++w->nSwitch;
    return SPX_STAT_NUMERIC;
  }
  SpxRayRows rows{w->padAccum};
  direction_row_terms(w, &rows);
  bool blocked = false;
  // The smallest phase-1 value of a basic column that meets a bound on the way and
  // moves by more than rounding of its rows' terms.
  double smallest = inf;
  for (int i = 0; i < w->m; ++i) {
    const int j = w->paiHead[i];
    const double v = w->padPhase1[i];
    const bool meets = (v < 0.0 && w->padUpper[j] < inf) || (v > 0.0 && w->padLower[j] > -inf);
    if (!meets) continue;
    if (std::fabs(v) > tiny || spx_ray_move_matters(w, j, v, rows)) blocked = true;
    if (spx_ray_move_beyond_rounding(w, j, v, rows)) smallest = std::min(smallest, std::fabs(v));
  }
  for (int i = 0; i < w->m; ++i) rows.acc[i] = 0.0;
  if (blocked) {
    ++w->nSwitch;
    return SPX_STAT_NUMERIC;
  }
  // A column whose move passes rounding ends the direction after a finite step,
  // however small its value: no ray.  Its row becomes a candidate under a tolerance
  // below its value, and phase 1 pivots on it on a fresh factor.  (The row stays out
  // of the candidates only while the tolerance is above its value; the tolerance
  // falls at least by half each time.)
  if (smallest < dual_phase1_row_tol(w)) {
    w->dPhase1RowTol = 0.5 * smallest;
    w->nWfact = 4;
    return SPX_STAT_RUNNING;
  }
  return SPX_STAT_INF_OR_UNB;
}

int check_terminate(SimplexWork *w, int *rescaled, double *savedScale, double eps0) {
  if (!(w->nWfact == 0 && w->nStat == SPX_STAT_RUNNING)) return 0;
  const int psize = spx_lu_update_count(w);
  int r = 0;
  if (psize > 0 && w->nDphase == 1 && w->nDinfCount == 0) {
    w->nWfact = 8;
    return 0;
  }
  if (iteration_limit_hit(w)) {
    w->nStat = SPX_STAT_ITERLIMIT;
    if (w->nTrace >= 2) dual_print("\nWarning: iteration limit (stat = %d).", SPX_STAT_ITERLIMIT);
    closing_line(w, psize);
    return 0;
  }
  r = env_callback_dispatch(w->pModel, w->tsStart, w->dTimeLimit, KX_LOC_DUAL, 0);
  if (r < 0) {
    if (w->nTrace >= 2) dual_print("\nWarning: user break (stat = %d).", w->nStat);
    closing_line(w, psize);
    return r;
  }
  if (r >= 1) {
    w->nStat = SPX_STAT_TIMELIMIT;
    if (w->nTrace >= 2) dual_print("\nWarning: time limit (stat = %d).", SPX_STAT_TIMELIMIT);
    closing_line(w, psize);
    return r;
  }

  // No candidate row left.
  if (w->nCandCount == 0) {
    if (psize > 0) {
      w->nWfact = 5;
    } else if (!w->nPert) {
      w->nStat = w->nDinfCount > 0   ? spx_dual_phase1_verdict(w)
                 : w->nPinfCount > 0 ? SPX_STAT_INFEASIBLE
                 : dual_infeasible_at_entry_tol(w, eps0) ? SPX_STAT_NUMERIC
                                                         : SPX_STAT_OPTIMAL;
    } else {
      w->nWfact = w->nDinfCount > 0 ? 7 : w->nPinfCount > 0 ? 5 : 4;
      w->nPert = 0;
      w->nDphase = 0;
    }
    record_terminal(w);
  }

  // Cutoff.
  if (w->nUseCutoff && w->nDinfCount == 0 && w->dDualObjDual > w->nSense * w->dCutoff) {
    if (cutoff_test(w, rescaled, savedScale, eps0, false, psize)) {
      closing_line(w, psize);
      return 0;
    }
  }

  // End of the perturbation.
  if (w->nPert && (w->nStat == SPX_STAT_OPTIMAL || w->nStat == SPX_STAT_INFEASIBLE) && psize == 0 &&
      w->nWfact == 0) {
    if (w->nBasicPert != 0) {
      w->nPert = 0;
      w->nStat = SPX_STAT_RUNNING;
      w->nWfact = 4;
    } else {
      w->nPert = 0;
      const int nm = w->n + w->m;
      for (int j = 0; j < nm; ++j) {
        w->padDj[j] -= w->padPertAmount[j];
        w->padPertAmount[j] = 0.0;
      }
      if (w->nStat == SPX_STAT_OPTIMAL) {
        w->nStat = SPX_STAT_NUMERIC;
        ++w->nSwitch;
      }
    }
  }
  closing_line(w, psize);
  return r;
}

int check_terminate_artificial(SimplexWork *w, int *rescaled, double *savedScale, double eps0) {
  if (!(w->nWfact == 0 && (w->nStat == SPX_STAT_RUNNING || w->nStat == SPX_STAT_NUMERIC))) return 0;
  const int psize = spx_lu_update_count(w);
  if (iteration_limit_hit(w)) {
    w->nStat = SPX_STAT_ITERLIMIT;
    if (w->nTrace >= 2) dual_print("\nstat==6 iter limit");
    return 0;
  }
  const int r = env_callback_dispatch(w->pModel, w->tsStart, w->dTimeLimit, KX_LOC_DUAL, 0);
  if (r < 0) return r;
  if (r >= 1) {
    w->nStat = SPX_STAT_TIMELIMIT;
    return 0;
  }

  if (w->nUseCutoff && w->nDinfCount == 0 && w->dDualObjDual > w->nSense * w->dCutoff) {
    if (cutoff_test(w, rescaled, savedScale, eps0, true, psize)) return 0;
  }

  const int n = w->n, nm = n + w->m;
  int *st = w->panStatus;
  double *d = w->padDj;
  double *amount = w->padPertAmount;
  if (w->nDpickrow == 0 && w->nCandCount == 0) {
    if (psize > 0) {
      w->nWfact = 5;
    } else if (!w->nPert) {
      w->nStat = w->nDinfCount > 0   ? SPX_STAT_NUMERIC
                 : w->nPinfCount > 0 ? SPX_STAT_INFEASIBLE
                                     : SPX_STAT_OPTIMAL;
    } else if (w->nDinfCount == 0) {
      w->nStat = SPX_STAT_NUMERIC;
    } else {
      const double ceps = w->dOptTol, tb = w->dBndInf;
      for (int j = 0; j < n; ++j) {
        if (d[j] != 0.0 || w->padUpper[j] >= tb) continue;
        if (st[j] == SPX_ATUP && amount[j] < -ceps) {
          d[j] = -amount[j];
          amount[j] = 0.0;
          st[j] = SPX_ATLO;
          w->nWfact = 4;
        } else if (st[j] == SPX_ATLO && amount[j] > ceps) {
          d[j] = amount[j];
          amount[j] = 0.0;
          st[j] = SPX_ATUP;
          w->nWfact = 4;
        }
      }
      if (w->nWfact != 4) {
        if (w->dBigM < 1e20) w->dBigM *= 10.0;
        w->nStat = SPX_STAT_NUMERIC;
      }
    }
    record_terminal(w);
  }

  if (w->nPert && (w->nStat == SPX_STAT_OPTIMAL || w->nStat == SPX_STAT_INFEASIBLE) && psize == 0 &&
      w->nWfact == 0) {
    if (w->nBasicPert != 0) {
      w->nPert = 0;
      w->nStat = SPX_STAT_RUNNING;
      w->nWfact = 4;
    } else {
      w->nPert = 0;
      for (int j = 0; j < nm; ++j) {
        if (st[j] == SPX_ATLO)
          d[j] -= amount[j];
        else if (st[j] == SPX_ATUP)
          d[j] += amount[j];
        amount[j] = 0.0;
      }
      if (w->nStat == SPX_STAT_OPTIMAL && w->nGinf2 != 0) {
        w->nStat = SPX_STAT_NUMERIC;
        ++w->nSwitch;
      }
    }
  }
  return 0;
}
