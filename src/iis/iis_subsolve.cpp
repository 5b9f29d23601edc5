// One solve of the working model of an IIS filter: the solver by model kind, the
// run's iteration and time budget, the counts in the IIS record, repeats of failed or
// undecided solves, and the verdict feasible, infeasible or undecided.
#include <algorithm>
#include <cmath>
#include <vector>

#include "iis/iis_pending.h"
#include "iis/iis_solve_params.h"
#include "iis/iis_work.h"
#include "env/options/iis_options.h"
#include "model/solution.h"
#include "runtime/timestamp.h"

namespace {

constexpr int kMaxAttempts = 5;

// One solve by the solver of the model kind, counted in the IIS record.
int solve_once(KXmodel model, const IisWork *w, IisResult *r, int method, int *status) {
  *status = 0;
  int rc;
  if (w->has_integers) {
    rc = KXsolveMIP(model, status);
    iis_add_iterations(r, model->pMipSolution);
    ++r->nMipCount;
    return rc;
  }
  if (LpNlpSolution *s = model->pSolution) s->dSimIterSum = s->dBarIterSum = s->dNlpIterSum = 0.0;
  if (w->has_nonlinear && w->use_gop) {
    rc = iis_solve_gop(model, status);
    iis_add_iterations(r, model->pGopSolution);
  } else {
    rc = KXoptimize(model, method, status);
    iis_add_iterations(r, model->pSolution);
  }
  if (w->has_nonlinear)
    ++r->nNlpCount;
  else
    ++r->nLpCount;
  return rc;
}

// Status, objective, primal infeasibility and primal values of the last solve.
struct Outcome {
  int status = 0;
  double obj = 0.0;
  double pinf = 0.0;
  const double *x = nullptr;
  int xLen = 0;
};

bool read_outcome(KXmodel model, const IisWork *w, Outcome *o) {
  int objId, pinfId, statId;
  if (w->has_nonlinear && w->use_gop) {
    objId = KX_DINFO_GOP_OBJ;
    pinfId = KX_DINFO_PINFEAS;
    statId = KX_IINFO_GOP_STATUS;
    if (const GopSolution *g = model->pGopSolution) {
      o->x = g->padX;
      o->xLen = g->nXLen;
    }
  } else if (w->has_integers) {
    objId = KX_DINFO_MIP_OBJ;
    pinfId = KX_DINFO_MIP_PFEAS;
    statId = KX_IINFO_MIP_STATUS;
    if (const MipSolution *s = model->pMipSolution) {
      o->x = s->padX;
      o->xLen = s->nXLen;
    }
  } else {
    objId = KX_DINFO_POBJ;
    pinfId = KX_DINFO_PINFEAS;
    statId = KX_IINFO_MODEL_STATUS;
    if (const LpNlpSolution *s = model->pSolution) {
      o->x = s->padX;
      o->xLen = s->nVarsHeld;
    }
  }
  if (KXgetInfo(model, statId, &o->status) != 0) return false;
  (void)KXgetInfo(model, objId, &o->obj);
  (void)KXgetInfo(model, pinfId, &o->pinf);
  return true;
}

// The largest value (absolute or signed) over the elastic columns that carry a cost;
// -1e30 when there are none.
double largest_elastic(KXmodel model, const IisWork *w, const Outcome &o, bool absolute) {
  double best = -1e30;
  if (!o.x || !model->padC) return best;
  for (int k = 0; k < w->n_elastic; ++k) {
    const int j = w->n_cols + k;
    if (j >= o.xLen || j >= model->nVars || model->padC[j] == 0.0) continue;
    const double v = absolute ? std::fabs(o.x[j]) : o.x[j];
    if (v > best) best = v;
  }
  return best;
}

// Whether the point of a solve lies outside the column bounds by more than a
// tolerance relative to the bound.  A barrier solve of a quadratic or conic working
// model whose objective is zero can end "optimal" at a point far outside its bounds
// (a column that no row holds drifts away); such an end proves nothing.
bool point_outside_bounds(KXmodel model, const IisWork *w, const Outcome &o) {
  if (!o.x || !model->padL || !model->padU) return false;
  const double tol = std::max(10.0 * w->feas_tol, 1e-6);
  const int n = std::min(o.xLen, model->nVars);
  for (int j = 0; j < n; ++j) {
    const double lo = model->padL[j], up = model->padU[j], x = o.x[j];
    if (lo > -1e30 && x < lo - tol * (1.0 + std::fabs(lo))) return true;
    if (up < 1e30 && x > up + tol * (1.0 + std::fabs(up))) return true;
  }
  return false;
}

// Under the elastic objective norms an integer sub-solve asks whether the enforced
// rows can all be met, that is whether the least violation is 0.  Branch and bound
// proves a positive least violation only when its bounds close, and they need not
// close once integer columns are free (the bound search frees them): the equation
// -4 x0 + 4 x1 = 9 over free integer columns leaves a relaxation bound of 0 in every
// node while every integer point violates it by 1.  A solve left undecided that way
// is put again as a feasibility problem, with the elastic part of every enforced row
// held at 0, which the solver settles by proving infeasibility or finding a point.
// Not for a caller that reads the optimal elastic values themselves.
bool hard_form_applies(const IisWork *w) {
  return w->has_integers && !w->wants_optimum &&
         (w->norm == IIS_NORM_ONE_OBJ || w->norm == IIS_NORM_INF_OBJ);
}

// The columns whose upper bound 0 holds the enforced rows: under the L-one norm the
// elastic columns that carry a cost, under the largest-violation norm the bound
// column t, which every enforced row's elastic column is bounded by.
std::vector<int> hard_form_columns(KXmodel model, const IisWork *w) {
  std::vector<int> cols;
  const int n = w->n_cols;
  if (w->norm == IIS_NORM_ONE_OBJ) {
    const int last = std::min(n + w->n_elastic, model->nVars);
    for (int j = n; j < last; ++j)
      if (model->padC[j] != 0.0 && model->padU[j] > 0.0) cols.push_back(j);
  } else if (w->n_added_cols > w->n_elastic && n + w->n_elastic < model->nVars) {
    cols.push_back(n + w->n_elastic);
  }
  return cols;
}

// Solves the feasibility form once: verdict 1 when a point was found, 0 when the
// enforced rows are infeasible together, -1 otherwise.  The upper bounds are put
// back; 0, the solve's code, or the run's code for a bound change that failed.
int solve_hard_form(KXmodel model, IisWork *w, IisResult *r, int method, int *status,
                    int *verdict) {
  *verdict = -1;
  const std::vector<int> cols = hard_form_columns(model, w);
  if (cols.empty()) return 0;
  const int count = static_cast<int>(cols.size());
  std::vector<double> upper(cols.size()), zeros(cols.size(), 0.0);
  for (size_t k = 0; k < cols.size(); ++k) upper[k] = model->padU[cols[k]];
  if (int rc = KXmodifyUpperBounds(model, count, cols.data(), zeros.data()))
    return iis_failed_call(rc);
  int code = solve_once(model, w, r, method, status);
  if (!code) {
    int s = 0;
    if (KXgetInfo(model, KX_IINFO_MIP_STATUS, &s) == 0) {
      *status = s;
      if (s == KX_STATUS_OPTIMAL || s == KX_STATUS_BASIC_OPTIMAL || s == KX_STATUS_UNBOUNDED ||
          s == KX_STATUS_FEASIBLE || s == KX_STATUS_LOCAL_OPTIMAL)
        *verdict = 1;
      else if (s == KX_STATUS_INFEASIBLE || s == KX_STATUS_LOCAL_INFEASIBLE)
        *verdict = 0;
    }
  }
  if (int rc = KXmodifyUpperBounds(model, count, cols.data(), upper.data()))
    return iis_failed_call(rc);
  return code;
}

}  // namespace

bool iis_mip_runs_unbounded(KXmodel model, const IisWork *w, const IisKindLimits &lim) {
  if (!w->has_integers || !lim.iter.read || lim.iter.value >= 0.0) return false;
  const IisOptions *o = model->pIisOptions;
  return !o || o->dIterLimit < 0.0;
}

int iis_apply_budget(KXmodel model, const IisWork *w, double usedIters, double usedNlpIters,
                     TimeStamp start, const IisKindLimits &lim) {
  const IisOptions *o = model->pIisOptions;
  if (!o) return 0;
  if (o->dIterLimit >= 0.0) {
    const double used = w->has_nonlinear ? usedNlpIters : usedIters;
    const double remaining = o->dIterLimit - used;
    if (remaining <= 0.0) return KXERR_ITERATION_LIMIT_REACHED;
    (void)KXsetModelDouParameter(model, lim.iterBudgetId, remaining);
  }
  if (o->nTimeLimit >= 0) {
    const int spent = tim_seconds(tim_diff(tim_now(), start));
    const int remaining = o->nTimeLimit - spent;
    if (remaining <= 0) return KXERR_TIME_LIMIT_REACHED;
    (void)KXsetModelIntParameter(model, lim.timeBudgetId, remaining);
  }
  return 0;
}

int iis_classify_solution(KXmodel model, IisWork *w) {
  Outcome o;
  if (!read_outcome(model, w, &o)) return -1;
  const int s = o.status;
  const bool pointFound = s == KX_STATUS_OPTIMAL || s == KX_STATUS_BASIC_OPTIMAL ||
                          s == KX_STATUS_UNBOUNDED || s == KX_STATUS_FEASIBLE ||
                          s == KX_STATUS_LOCAL_OPTIMAL;
  const bool infeasible = s == KX_STATUS_INFEASIBLE || s == KX_STATUS_LOCAL_INFEASIBLE;
  if (!pointFound && !infeasible) return -1;
  const bool convexSolver = (w->has_quadratic || w->has_cones) && !w->has_nonlinear && !w->has_integers;
  if (pointFound && convexSolver && point_outside_bounds(model, w, o)) return -1;
  const double tol = w->feas_tol;
  switch (w->norm) {
    case IIS_NORM_INF_OBJ:
      if (pointFound) return o.obj < tol ? 1 : 0;
      return o.pinf <= tol ? 1 : 0;
    case IIS_NORM_ONE_OBJ:
      if (pointFound) {
        if (std::fabs(o.obj) <= tol) return 1;
        return largest_elastic(model, w, o, true) <= tol ? 1 : 0;
      }
      // The infeasibility of a linear (or mixed-integer linear) model is proven by its
      // solver, whatever values it leaves: rows made hard by fixing their elastic
      // columns can be infeasible together.  So is a plain infeasible end of a
      // quadratic or conic model, whose solver proves it as well; the point it leaves
      // says nothing.  Only a local solver's verdict is weighed by the violation its
      // point leaves on the elastic columns.
      if (!w->has_nonlinear && !w->has_quadratic && !w->has_cones) return 0;
      if (!w->has_nonlinear && s == KX_STATUS_INFEASIBLE) return 0;
      return largest_elastic(model, w, o, false) <= tol ? 1 : 0;
    default: return pointFound ? 1 : 0;
  }
}

int iis_solve_subproblem(KXmodel model, IisWork *w, int *verdict) {
  *verdict = -1;
  IisResult *r = iis_result_of(model);
  if (!r) return KXERR_INFORMATION_NOT_AVAILABLE;
  IisSavedParamInt mipPre;
  mipPre.save(model, KX_IPARAM_MIP_PRELEVEL);

  int method, fallback;
  if (w->first_solve) {
    method = w->top_method;
    fallback = w->top_fallback;
    w->first_solve = 0;
  } else {
    method = w->reopt_method;
    fallback = w->reopt_fallback;
  }
  // A nonlinear model under the L-one objective norm starts cold.
  if (w->has_nonlinear && w->norm == IIS_NORM_ONE_OBJ) KXfreeSolverMemory(model);

  IisKindLimits limits;
  limits.save(model, w);
  int code = KXsetModelIntParameter(model, KX_IPARAM_SOLVER_USECUTOFFVAL, 0);
  if (code) {
    (void)limits.restore(model);
    (void)mipPre.restore(model);
    return code;
  }
  IisKindTolerances tols;
  tols.save(model, w);

  int attempt = 1;
  int status = 0;
  bool settle = false;  // the loop gave up: an undecided verdict may be settled below
  for (;;) {
    code = iis_apply_budget(model, w, r->dSimIter + r->dBarIter, r->dNlpIter, r->tsStart, limits);
    if (code) break;
    const bool ownLimit = iis_mip_runs_unbounded(model, w, limits);
    if (ownLimit)
      (void)KXsetModelDouParameter(model, KX_DPARAM_MIP_ITRLIM,
                                   hard_form_applies(w) ? kOwnMipIterLimitBeforeHardForm
                                                        : kOwnMipIterLimit);
    code = solve_once(model, w, r, method, &status);
    if (ownLimit && code == KXERR_ITERATION_LIMIT_REACHED) {
      // The sub-solve's own limit, not the host's: undecided.  Solving again would
      // spend the same limit to the same end.
      code = 0;
      break;
    }
    if (code && code != KXERR_NUMERICAL_INSTABILITY) break;
    if (!code) {
      *verdict = iis_classify_solution(model, w);
      if (*verdict >= 0) break;
      if (w->has_nonlinear) {
        settle = true;
        break;
      }
    }
    // Repeat after numerical trouble or without a verdict.
    if (!w->has_integers) {
      if (status == KX_STATUS_INFORUNB) {
        if (method == KX_METHOD_DUAL_SIMPLEX)
          method = KX_METHOD_PRIMAL_SIMPLEX;
        else if (method == KX_METHOD_PRIMAL_SIMPLEX)
          KXfreeSolutionMemory(model);
      } else {
        KXfreeSolutionMemory(model);
        method = fallback;
      }
      ++attempt;
      if (tols.feas.read) (void)KXsetModelDouParameter(model, tols.feas.id, tols.feas.value / attempt);
    } else {
      if (status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB) {
        int pre = 0;
        if (KXgetModelIntParameter(model, KX_IPARAM_MIP_PRELEVEL, &pre) == 0 && pre == 0) {
          settle = true;
          break;
        }
        (void)KXsetModelIntParameter(model, KX_IPARAM_MIP_PRELEVEL, 0);
      }
      ++attempt;
    }
    if (attempt > kMaxAttempts) {
      settle = true;
      break;
    }
  }
  if (*verdict < 0 && (code == 0 || code == KXERR_NUMERICAL_INSTABILITY) && hard_form_applies(w) &&
      iis_apply_budget(model, w, r->dSimIter + r->dBarIter, r->dNlpIter, r->tsStart, limits) == 0) {
    const bool ownLimit = iis_mip_runs_unbounded(model, w, limits);
    if (ownLimit) (void)KXsetModelDouParameter(model, KX_DPARAM_MIP_ITRLIM, kOwnMipIterLimit);
    int hardStatus = status, hardVerdict = -1;
    const int hardCode = solve_hard_form(model, w, r, method, &hardStatus, &hardVerdict);
    status = hardStatus;
    if (hardVerdict >= 0) {
      *verdict = hardVerdict;
      code = 0;
    } else if (hardCode && !(ownLimit && hardCode == KXERR_ITERATION_LIMIT_REACHED) &&
               hardCode != KXERR_NUMERICAL_INSTABILITY) {
      code = hardCode;
    }
  }
  if (settle && *verdict < 0) {
    const bool softKind = !w->has_nonlinear && (w->has_quadratic || w->has_cones);
    const bool nlpGiveUp = w->has_nonlinear && (status == KX_STATUS_NUMERICAL_ERROR ||
                                                status == KX_STATUS_UNKNOWN);
    if (softKind || nlpGiveUp) {
      *verdict = 0;
      code = 0;
    }
  }
  const int limitRc = limits.restore(model);
  if (limitRc) code = limitRc;
  (void)mipPre.restore(model);
  tols.restore(model);
  ++w->n_solves;
  w->last_status = status;
  return code;
}
