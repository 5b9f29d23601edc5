// Measures of a solution of the full model after postsolve: primal and dual
// infeasibility of a solution set, with the statuses classified from the values on
// request, the check that the statuses of a basic solution form a basis, and the
// statuses of restored columns set to fit their bounds.
#include <cmath>

#include "env/options/lp_options.h"
#include "model/col_infinity.h"
#include "model/model.h"
#include "model/solution.h"
#include "presolve/presolve_ctx.h"
#include "presolve/presolve_unwind.h"

namespace {

constexpr double kInf = BB_INF;

}  // namespace

// Primal and dual infeasibility of one solution set (x, s, y, d) of the model; with
// classify the main set's statuses are classified from the values.
void pre_measure_set(KXmodel model, const double *x, const double *sl, const double *y,
                     const double *d, int wantDual, int classify, double *pinf, double *dinf) {
  LpNlpSolution *sol = model->pSolution;
  const int n = model->nVars, m = model->nCons;
  const double sg = model->nObjSense == KX_MAX ? -1.0 : 1.0;
  double P = 0.0, D = 0.0;
  for (int j = 0; j < n; ++j) {
    const double xj = x[j], l = mdl_col_lower(model, j), u = mdl_col_upper(model, j);
    if (classify) {
      sol->panCstatus[j] = (l > -kInf && std::fabs(xj - l) < 1e-10)   ? -1
                           : (u < kInf && std::fabs(xj - u) < 1e-10) ? -2
                                                                      : -4;
    }
    // A bound at the infinity is never violated: a free column may end beyond 1e30
    // when far finite bounds of other columns carry its rows there.
    if (l > -kInf && xj < l) P = std::fmax(P, l - xj);
    else if (u < kInf && xj > u) P = std::fmax(P, xj - u);
    if (wantDual) {
      const double dj = d[j];
      const bool fl = l > -kInf, fu = u < kInf;
      if (!fl && !fu) D = std::fmax(D, std::fabs(dj));
      else if (!fl && fu && sg * dj > 0.0) D = std::fmax(D, std::fabs(dj));
      else if (fl && !fu && sg * dj < 0.0) D = std::fmax(D, std::fabs(dj));
    }
  }
  for (int i = 0; i < m; ++i) {
    const char t = model->pachConTypes[i];
    const double si = sl[i];
    if ((t == 'G' && si > 0.0) || (t == 'L' && si < 0.0) || t == 'E') P = std::fmax(P, std::fabs(si));
    if (wantDual) {
      const double yi = y[i];
      if ((t == 'L' && sg * yi > 0.0) || (t == 'G' && sg * yi < 0.0)) D = std::fmax(D, std::fabs(yi));
    }
    if (classify) sol->panRstatus[i] = t == 'N' ? -3 : std::fabs(si) >= 1e-10 ? -4 : -1;
  }
  if (classify) sol->nBasisStatus = KX_STATUS_LOADED;
  *pinf = P;
  *dinf = wantDual ? D : 0.0;
}


// Primal and dual infeasibility of the model's main solution (statuses classified
// from the values when classify is set).
void pre_solution_infeas(KXmodel model, int wantDual, int classify, double *pinf, double *dinf) {
  const LpNlpSolution *s = model->pSolution;
  pre_measure_set(model, s->padX, s->padS, s->padY, s->padDj, wantDual, classify, pinf, dinf);
}

// Measures a basic solution of the model and checks that its statuses form a basis.
int pre_check_basic_solution(KXmodel model) {
  LpNlpSolution *sol = model->pSolution;
  const int n = model->nVars, m = model->nCons;
  const double sg = model->nObjSense == KX_MAX ? -1.0 : 1.0;
  double P = 0.0, D = 0.0, dobj = model->dObjConst;
  int basic = 0;
  for (int j = 0; j < n; ++j) {
    const double xj = sol->padX[j], l = mdl_col_lower(model, j), u = mdl_col_upper(model, j);
    if (l > -kInf && xj < l) P = std::fmax(P, l - xj);
    if (u < kInf && xj > u) P = std::fmax(P, xj - u);
  }
  for (int i = 0; i < m; ++i) {
    const char t = model->pachConTypes[i];
    const double si = sol->padS[i];
    if ((t == 'G' && si > 0.0) || (t == 'L' && si < 0.0) || (t == 'E' && si != 0.0))
      P = std::fmax(P, std::fabs(si));
    dobj += sol->padY[i] * model->padB[i];
  }
  for (int j = 0; j < n; ++j) {
    const int st = sol->panCstatus[j];
    const double dj = sol->padDj[j], l = mdl_col_lower(model, j), u = mdl_col_upper(model, j);
    const bool fl = l > -kInf, fu = u < kInf;
    const double sd = sg * dj;
    if (st >= 0) {
      D = std::fmax(D, std::fabs(dj));
      ++basic;
    } else if (fl && !fu) {
      if (sd < 0.0) D = std::fmax(D, std::fabs(dj));
    } else if (!fl && fu) {
      if (sd > 0.0) D = std::fmax(D, std::fabs(dj));
    } else if (!fl && !fu) {
      D = std::fmax(D, std::fabs(dj));
    } else if ((st == -1 && sd < 0.0) || (st == -2 && sd > 0.0) || (st == -4 && dj != 0.0)) {
      D = std::fmax(D, std::fabs(dj));
    }
    if (st == -1) dobj += dj * l;
    else if (st == -2) dobj += dj * u;
    else if (st != -3) dobj += dj * (fl ? l : fu ? u : 0.0);
  }
  for (int i = 0; i < m; ++i) {
    const int st = sol->panRstatus[i];
    const char t = model->pachConTypes[i];
    const double yh = sg * sol->padY[i];
    if (st >= 0) {
      D = std::fmax(D, std::fabs(yh));
      ++basic;
    } else if (st < -4) {
      return KXERR_INTERNAL_ERROR;
    } else if (t == 'G') {
      if ((st == -1 || st == -2) && yh < 0.0) D = std::fmax(D, std::fabs(yh));
    } else if (t != 'E') {
      if ((st == -1 && yh > 0.0) || (st == -2 && yh < 0.0)) D = std::fmax(D, std::fabs(yh));
    }
  }
  sol->dPinfeas = P;
  sol->dDinfeas = D;
  sol->dDobj = dobj;
  return basic == m ? 0 : KXERR_INTERNAL_ERROR;
}

// A column that the reduced model held without bounds (presolve may drop bounds that
// the rows imply) comes back as free at zero (-3) whatever its own bounds are.  Such a
// status is kept only for a free column at zero; any other column is put at the bound
// its value sits on, or made superbasic (-4), so that the basis fits the model's bounds
// and its values.
void pre_settle_free_statuses(KXmodel model) {
  LpNlpSolution *sol = model->pSolution;
  if (!sol || !sol->panCstatus || !sol->padX || !model->pLpOptions) return;
  const double tol = model->pLpOptions->dFeasTol;
  for (int j = 0; j < model->nVars; ++j) {
    if (sol->panCstatus[j] != KX_BASTYPE_FNUL) continue;
    const double x = sol->padX[j], l = mdl_col_lower(model, j), u = mdl_col_upper(model, j);
    const bool fl = l > -kInf, fu = u < kInf;
    if (!fl && !fu) {
      // A free column keeps the status only at zero: the split of two merged parallel
      // columns gives the first one its share of the merged value (-40 where the merged
      // column stood at zero), and the basis would then place it elsewhere than its value.
      if (std::fabs(x) > 10.0 * tol) sol->panCstatus[j] = KX_BASTYPE_SBAS;
      continue;
    }
    if (fl && x <= l + std::fmax(1.0, std::fabs(l)) * tol)
      sol->panCstatus[j] = KX_BASTYPE_ATLO;
    else if (fu && x >= u - std::fmax(1.0, std::fabs(u)) * tol)
      sol->panCstatus[j] = KX_BASTYPE_ATUP;
    else
      sol->panCstatus[j] = KX_BASTYPE_SBAS;
  }
}
