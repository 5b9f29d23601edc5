// Solution write-back: the final state of a work context becomes the model's
// LpNlpSolution in the model's own terms (unscaled, unflipped, in its objective
// sense), with the largest absolute and relative primal and dual infeasibilities
// measured against the model's own data.
#include <cmath>
#include <cstdio>

#include "model/model.h"
#include "model/solution.h"
#include "simplex/simplex.h"

namespace {

constexpr double kModelInf = 1e30;

// Moves v towards 0 by amount without crossing it.
double shrink(double v, double amount) {
  if (v > 0.0) return v > amount ? v - amount : 0.0;
  if (v < 0.0) return -v > amount ? v + amount : 0.0;
  return 0.0;
}

// Share of its own terms below which a reduced cost is rounding: c_j - sum a_ij y_i
// over terms of 1e12 carries an error of 1e-4 however good the basis.
constexpr double kDjRoundingShare = 1e-12;

struct Measure {
  double max = 0.0;
  double rel = 0.0;
  double pastRounding = 0.0;  // largest value above the rounding of its terms
  void add(double v, double r, double terms = 0.0) {
    if (v > max) max = v;
    if (r > rel) rel = r;
    if (v > kDjRoundingShare * terms && v > pastRounding) pastRounding = v;
  }
};

// Objective of the current primal values in the model's terms.
double model_objective(const SimplexWork *w, KXmodel model) {
  double s = model->dObjConst;
  for (int j = 0; j < w->n; ++j) s += model->padC[j] * w->padX[j];
  return s;
}

}  // namespace

int spx_put_solution(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  SimplexWork *w = model->pSimplexWork;
  if (!w) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (!model->pSolution) {
    const int e = mdl_init_lp_solution(model);
    if (e) return e;
  }
  LpNlpSolution *sol = model->pSolution;
  const int n = w->n, m = w->m;
  if ((n > 0 && sol->nVarsCap < n) || (m > 0 && sol->nConsCap < m)) {
    const int e = mdl_resize_lp_solution(model);
    if (e) return e;
    sol = model->pSolution;
    if ((n > 0 && sol->nVarsCap < n) || (m > 0 && sol->nConsCap < m)) return KXERR_INTERNAL_ERROR;
  }
  w->nInfeasFlags1 = 0;
  w->nInfeasFlags2 = 0;
  const int stat = w->nStat;
  const double sense = w->nSense == -1 ? -1.0 : 1.0;
  const double reps = w->dFeasTol;
  const double ceps = w->dOptTol;
  const double pft = model->pLpOptions ? model->pLpOptions->dPertFeasTol : 0.0;

  if (stat == SPX_STAT_OPTIMAL) (void)spx_refine_basic_values(w);
  spx_compute_primal_values(w);

  // Statuses and objectives.
  bool recompute = false;
  if (stat >= 2 && stat <= 10) sol->nBasisStatus = KX_STATUS_LOADED;
  switch (stat) {
    case SPX_STAT_OPTIMAL:
      sol->dPobj = sol->dDobj = w->dObjValue;
      sol->nBasisStatus = KX_STATUS_BASIC_OPTIMAL;
      sol->nPrimalStatus = KX_STATUS_BASIC_OPTIMAL;
      sol->nDualStatus = KX_STATUS_OPTIMAL;
      w->dPrimalObj = w->dDualObj = w->dObjValue;
      break;
    case SPX_STAT_INFEASIBLE:
      sol->dPobj = w->dMaxPinf;
      sol->dDobj = w->dDualObj;
      sol->nPrimalStatus = KX_STATUS_INFEASIBLE;
      sol->nDualStatus = KX_STATUS_INFORUNB;
      break;
    case SPX_STAT_INF_OR_UNB:
      sol->dPobj = w->dMaxDinf;
      sol->dDobj = w->dDualObj;
      sol->nPrimalStatus = KX_STATUS_INFORUNB;
      sol->nDualStatus = KX_STATUS_INFEASIBLE;
      break;
    case SPX_STAT_UNBOUNDED:
      sol->dPobj = -1e30;
      sol->nPrimalStatus = KX_STATUS_UNBOUNDED;
      sol->nDualStatus = KX_STATUS_INFEASIBLE;
      break;
    case SPX_STAT_CUTOFF:
      sol->dPobj = sol->dDobj = w->dObjValue;
      sol->nPrimalStatus = KX_STATUS_CUTOFF;
      sol->nDualStatus = KX_STATUS_CUTOFF;
      recompute = true;
      break;
    default: {
      // A stop before the end: the objective of the point reached.
      const double obj = model_objective(w, model);
      sol->dPobj = obj;
      sol->dDobj = w->dDualObj;
      sol->nPrimalStatus = KX_STATUS_UNKNOWN;
      sol->nDualStatus = KX_STATUS_UNKNOWN;
      w->dPrimalObj = obj;
      recompute = true;
      break;
    }
  }

  // Columns, primal side.
  Measure pm;
  for (int j = 0; j < n; ++j) {
    const double x = w->padX[j];
    sol->padX[j] = x;
    double l = model->padL[j], u = model->padU[j];
    if (pft > 0.0) {
      if (l > -kModelInf && std::fabs(l) > 1.0) l -= std::fabs(l) * pft;
      if (u < kModelInf && std::fabs(u) > 1.0) u += std::fabs(u) * pft;
    }
    double v = 0.0, bound = 0.0;
    if (l > -kModelInf && x < l) {
      v = l - x;
      bound = l;
    } else if (u < kModelInf && x > u) {
      v = x - u;
      bound = u;
    }
    if (v > 0.0) {
      pm.add(v, v / (std::fabs(bound) + 1.0));
      if (sol->nPrimalStatus == KX_STATUS_BASIC_OPTIMAL && v > reps) {
        w->nInfeasFlags1 |= 2;
        const char t = model->pachVarTypes ? model->pachVarTypes[j] : 'C';
        if (t == 'C' && v > 10.0 * reps) w->nInfeasFlags2 |= 2;
      }
    }
  }

  // Rows: duals and slacks.
  double dobj = model->dObjConst;
  for (int i = 0; i < m; ++i) {
    const char t = model->pachConTypes[i];
    double y = w->padDj[n + i];
    if (w->nMethod == 1 && t == 'G') {
      y = -y;
      w->padDj[n + i] = y;
    }
    double dual = y;
    if (w->padRowScale) dual *= w->padRowScale[i];
    dual /= w->dCostScale;
    if (w->nSense == -1) dual = -dual;
    sol->padY[i] = dual;
    if (recompute) dobj += model->padB[i] * dual;

    const double s = w->padX[n + i];
    const double slack = t == 'G' ? -s : s;
    sol->padS[i] = slack;
    double v = 0.0;
    if ((t == 'G' && slack > 0.0) || (t == 'L' && slack < 0.0) || (t == 'E' && slack != 0.0))
      v = std::fabs(slack);
    if (v > 0.0) {
      const double b = model->padB[i];
      double vv = v;
      if (pft > 0.0 && std::fabs(b) > 1.0) vv = std::max(0.0, v - std::fabs(b) * pft);
      if (vv > 0.0) {
        pm.add(vv, vv);
        if (v > reps) w->nInfeasFlags1 |= 4;
      }
    }
  }
  w->dMaxPinf = pm.max;
  w->dRelPinf = pm.rel;
  if (w->nTrace > 0) {
    std::printf("\nputsolution: prim infeas: max: %.8e, relmax= %.8e", pm.max, pm.rel);
    std::fflush(stdout);
  }

  // Columns, dual side.
  Measure dm;
  int basic = 0;
  int moved = 0;
  double pobjShift = 0.0;
  for (int j = 0; j < n; ++j) {
    double d = w->padCost[j], terms = std::fabs(d);
    for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q) {
      const double t = w->padColValue[q] * w->padDj[n + w->paiColIndex[q]];
      d -= t;
      terms += std::fabs(t);
    }
    const double unscale = (w->padColScale ? w->padColScale[j] : 1.0) * w->dCostScale;
    d /= unscale;
    terms /= unscale;
    const bool flipped = w->paiFlipped[j] != 0;
    if (flipped) d = -d;
    const int st = w->panStatus[j];
    int bs;
    if (flipped && st == SPX_ATLO) {
      bs = KX_BASTYPE_ATUP;
    } else if (flipped && st == SPX_ATUP) {
      bs = KX_BASTYPE_ATLO;
    } else if (st >= 0) {
      bs = st;
      ++basic;
    } else if (st == SPX_FREE || st == SPX_FREE2) {
      bs = KX_BASTYPE_FNUL;
    } else if (st == SPX_ATLO) {
      bs = KX_BASTYPE_ATLO;
    } else if (st == SPX_ATUP) {
      bs = KX_BASTYPE_ATUP;
    } else if (st == SPX_FIXED) {
      bs = d >= 0.0 ? KX_BASTYPE_ATLO : KX_BASTYPE_ATUP;
    } else {
      bs = KX_BASTYPE_ATLO;
    }
    const double l = model->padL[j], u = model->padU[j], c = model->padC[j];
    double dd = d;
    if (pft > 0.0 && std::fabs(c) > 1.0) dd = shrink(d, pft * std::fabs(c));
    const bool lf = l > -kModelInf, uf = u < kModelInf;
    if (lf && uf) {
      if (stat == SPX_STAT_CUTOFF && bs == KX_BASTYPE_ATLO && d < -ceps) {
        bs = KX_BASTYPE_ATUP;
        const double amt = d * (u - l) * sense;
        sol->dPobj += amt;
        sol->dDobj += amt;
        ++moved;
        pobjShift += amt;
      } else if (stat == SPX_STAT_CUTOFF && bs == KX_BASTYPE_ATUP && d > ceps) {
        bs = KX_BASTYPE_ATLO;
        const double amt = d * (u - l) * sense;
        sol->dPobj -= amt;
        sol->dDobj -= amt;
        ++moved;
        pobjShift -= amt;
      } else if ((bs == KX_BASTYPE_ATLO && d < 0.0) || (bs == KX_BASTYPE_ATUP && d > 0.0) ||
                 ((bs >= 0 || bs == KX_BASTYPE_FNUL) && d != 0.0)) {
        // A boxed column left free between bounds beyond the truncation bound (at zero,
        // between -1.6e19 and 8e28) can move either way: any reduced cost there is
        // infeasible, as for a basic column.
        dm.add(std::fabs(dd), std::fabs(dd) / (std::fabs(c) + 1.0), terms);
      }
    } else if (lf) {
      if (d < 0.0) dm.add(std::fabs(dd), std::fabs(dd) / (std::fabs(dd) + 1.0), terms);
    } else if (uf) {
      if (d > 0.0) dm.add(std::fabs(dd), std::fabs(dd) / (std::fabs(c) + 1.0), terms);
    } else if (d != 0.0) {
      dm.add(std::fabs(dd), std::fabs(dd) / (std::fabs(c) + 1.0), terms);
    }
    if (w->nSense == -1) d = -d;
    sol->padDj[j] = d;
    sol->panCstatus[j] = bs;
    if (recompute) {
      if (bs == KX_BASTYPE_ATLO) dobj += l * d;
      if (bs == KX_BASTYPE_ATUP) dobj += u * d;
    }
  }
  (void)pobjShift;

  // Rows: basis statuses and dual infeasibility.
  int result = 0;
  for (int i = 0; i < m; ++i) {
    const char t = model->pachConTypes[i];
    double y = sol->padY[i] * sense;
    if (t == 'G') y = -y;
    const int s = w->panStatus[n + i];
    double v = 0.0;
    int rs = KX_BASTYPE_ATLO;
    if (s == SPX_ATLO) {
      if (t != 'E' && y > 0.0) v = std::fabs(y);
    } else if (s == SPX_ATUP) {
      if (t != 'E') {
        if (y < 0.0) v = std::fabs(y);
        if (stat < 6) result = KXERR_INTERNAL_ERROR;
      }
    } else if (s == SPX_FREE) {
      if (t != 'N' && stat > 5) result = KXERR_INTERNAL_ERROR;
    } else if (s == SPX_FIXED) {
    } else if (s < 0) {
      result = KXERR_INTERNAL_ERROR;
    } else {
      rs = s;
      ++basic;
      if (y != 0.0) v = std::fabs(y);
    }
    sol->panRstatus[i] = rs;
    // A row's dual is the reduced cost of its logical, whose cost is 0: the cost
    // relaxation of the columns leaves it as it is.  Relaxing it by the right-hand
    // side instead would hide a dual infeasibility of 1e-4 on a row with |b| = 4e8,
    // and with it the unbounded ray that row opens, behind an "optimal" verdict.
    if (v > 0.0) dm.add(v, v / (std::fabs(model->padB[i]) + 1.0));
  }
  w->dMaxDinf = dm.max;
  w->dRelDinf = dm.rel;
  w->dMaxDinfPastRounding = dm.pastRounding;
  if (w->nTrace > 0) {
    std::printf("\nputsolution: dual infeas: max: %.8e, relmax= %.8e", dm.max, dm.rel);
    std::fflush(stdout);
  }

  bool rejected = false;
  if (recompute) {
    sol->dDobj = dobj;
    w->dDualObj = dobj;
    if (stat == SPX_STAT_CUTOFF && dobj * sense < sense * w->dCutoff) {
      model->nLastError = KXERR_NUMERICAL_INSTABILITY;
      sol->nPrimalStatus = KX_STATUS_UNKNOWN;
      sol->nDualStatus = KX_STATUS_UNKNOWN;
      rejected = true;
    }
  }
  // A column whose bounds cross leaves the model without a feasible point: an optimum
  // that violates the bounds, and an unbounded direction (a nonbasic column with
  // crossed bounds counts in no infeasibility of the basis, so the primal method can
  // reach an unbounded ray past it), both become infeasibility.
  const bool demote =
      (stat == SPX_STAT_OPTIMAL && w->dMaxPinf > 10.0 * reps && model->pLpOptions &&
       model->pLpOptions->nPreLevel == 0) ||
      stat == SPX_STAT_UNBOUNDED;
  if (!rejected && demote) {
    for (int j = 0; j < n; ++j) {
      if (w->padUpper[j] + 10.0 * reps < w->padLower[j]) {
        w->nStat = SPX_STAT_INFEASIBLE;
        sol->dPobj = w->dMaxPinf;
        sol->nModelStatus = KX_STATUS_INFEASIBLE;
        sol->nPrimalStatus = KX_STATUS_INFEASIBLE;
        sol->nDualStatus = KX_STATUS_INFEASIBLE;
        break;
      }
    }
  }
  if (!rejected && moved > 0 && sol->dPobj * sense < sense * w->dCutoff) {
    model->nLastError = KXERR_NUMERICAL_INSTABILITY;
    sol->nPrimalStatus = KX_STATUS_UNKNOWN;
    sol->nDualStatus = KX_STATUS_UNKNOWN;
  }
  if (basic != m) return KXERR_INTERNAL_ERROR;
  return result;
}
