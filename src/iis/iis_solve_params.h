// Parameters that one sub-solve of the IIS and IUS analyses overrides and puts back:
// the limits and tolerances of the solver that the model kind uses, and the run's
// iteration and time budget.
#pragma once

#include "iis/iis_work.h"
#include "runtime/timestamp.h"

// One parameter as it was before the solve; only a value that could be read is
// written back, and it is written back exactly.
template <typename T, int (*Get)(KXmodel, int, T *), int (*Set)(KXmodel, int, T)>
struct IisSavedParam {
  int id = 0;
  T value = T();
  bool read = false;
  void save(KXmodel model, int param) {
    id = param;
    read = Get(model, param, &value) == 0;
  }
  int restore(KXmodel model) const { return read ? Set(model, id, value) : 0; }
};

using IisSavedParamDouble = IisSavedParam<double, KXgetModelDouParameter, KXsetModelDouParameter>;
using IisSavedParamInt = IisSavedParam<int, KXgetModelIntParameter, KXsetModelIntParameter>;

// The iteration and time limits of the solver that the model kind uses, read and
// restored through their double views; the budgets are written through the views
// the solvers are configured by.
struct IisKindLimits {
  IisSavedParamDouble iter, time;
  int iterBudgetId = 0, timeBudgetId = 0;
  void save(KXmodel model, const IisWork *w) {
    if (w->has_integers) {
      iter.save(model, KX_DPARAM_MIP_ITRLIM);
      time.save(model, KX_DPARAM_MIP_TIMLIM);
      iterBudgetId = KX_DPARAM_MIP_ITRLIM;
      timeBudgetId = KX_IPARAM_MIP_TIMLIM;
    } else if (w->has_nonlinear) {
      iter.save(model, KX_DPARAM_NLP_ITRLMT);
      time.save(model, KX_DPARAM_SOLVER_TIMLMT);
      iterBudgetId = KX_DPARAM_NLP_ITRLMT;
      timeBudgetId = KX_IPARAM_SOLVER_TIMLMT;
    } else {
      iter.save(model, KX_DPARAM_LP_ITRLMT);
      time.save(model, KX_DPARAM_SOLVER_TIMLMT);
      iterBudgetId = KX_DPARAM_LP_ITRLMT;
      timeBudgetId = KX_IPARAM_SOLVER_TIMLMT;
    }
  }
  // 0, or the code of the first write that failed.
  int restore(KXmodel model) const {
    const int a = iter.restore(model);
    const int b = time.restore(model);
    return a ? a : b;
  }
};

struct IisKindTolerances {
  IisSavedParamDouble feas, opt;
  void save(KXmodel model, const IisWork *w) {
    if (w->has_nonlinear) {
      feas.save(model, KX_DPARAM_NLP_FEASTOL);
      opt.save(model, KX_DPARAM_NLP_REDGTOL);
    } else {
      feas.save(model, KX_DPARAM_SOLVER_FEASTOL);
      opt.save(model, KX_DPARAM_SOLVER_OPTTOL);
    }
  }
  void restore(KXmodel model) const {
    (void)feas.restore(model);
    (void)opt.restore(model);
  }
};

// Spends the run's iteration and time budget on the next solve, given the iterations
// used so far (usedNlpIters for nonlinear models) and the run's start: 0, or 2016 /
// 2017 when the budget is spent.
int iis_apply_budget(KXmodel model, const IisWork *w, double usedIters, double usedNlpIters,
                     TimeStamp start, const IisKindLimits &lim);

// Simplex iterations one integer sub-solve of the IIS or IUS analysis may spend when
// neither the run nor the host bounds it.  Branch and bound need not end on its own
// once the analysis has freed or fixed integer bounds: an equality without integer
// solutions over unbounded integer columns branches forever.  A sub-solve that meets
// this limit proves nothing.
constexpr double kOwnMipIterLimit = 200000.0;

// The part of that limit an integer sub-solve under the elastic objective norms gets
// when the same question, put as a feasibility problem, follows a stop there with the
// whole limit (iis_solve_subproblem).  Small augmented models close well within it or
// not at all, and every iteration spent on one that does not close is lost.
constexpr double kOwnMipIterLimitBeforeHardForm = 5000.0;

// Whether an integer sub-solve would run without any iteration limit: the run has none
// and the host's MIP limit, as saved in lim before the solve, is negative.
bool iis_mip_runs_unbounded(KXmodel model, const IisWork *w, const IisKindLimits &lim);
