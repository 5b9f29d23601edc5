// Acceptance of a presolve rounding point: installed as the model's MIP solution in
// presolve mode (cutoff tightened, host told, dispatcher polled), or handed back to the
// branch-and-bound root.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "env/options/mip_options.h"
#include "mip/heur/presolve_round/presolve_round.h"
#include "mip/mip_pending.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/guard.h"
#include "runtime/callback.h"

bool rnd_point_sound(const PresolveRoundModel &pm, const double *x, double *intViol) {
  const double itol = pm.opts ? pm.opts->dIntTol : 1e-6;
  double worst = 0.0;
  for (int j = 0; j < pm.n; ++j) {
    // A value at an infinite bound (a free column with a cost and no row to stop it)
    // is no point of the model: the model is unbounded there, not solved.
    if (!std::isfinite(x[j]) || std::fabs(x[j]) >= BB_ACT_INF) return false;
    const double tol = pm.feas_tol * std::max(1.0, std::fabs(x[j]));
    if (x[j] < pm.lb[j] - tol || x[j] > pm.ub[j] + tol) return false;
    if (rnd_int_index(pm.ip, j) < 0) continue;
    worst = std::max(worst, std::fabs(x[j] - std::nearbyint(x[j])));
  }
  if (intViol) *intViol = worst;
  return worst <= itol;
}

int rnd_install_incumbent(const BbLpData *lp, MipOptions *opts, int printLevel, KXmodel model, int *found,
                          double *objOut, double timeLimit, TimeStamp start, const double *x,
                          const double *rowResid, double objective, int notify, double *saveBuf,
                          double intViol) {
  MipSolution *s = model ? model->pMipSolution : nullptr;
  const int n = lp->nCols;
  if (!s || !s->padX || s->nXLen < n || n != model->nVars) return 0;
  const double sg = lp->objSign;
  const bool has = s->nMipStatus == KX_STATUS_OPTIMAL || s->nMipStatus == KX_STATUS_FEASIBLE;
  double prevObj = 0.0;
  if (has) {
    std::memcpy(saveBuf, s->padX, sizeof(double) * static_cast<size_t>(n));
    prevObj = s->dMipObj;
  }
  const double viol = mpre_max_row_violation(rowResid, lp, 0);
  bool ok = viol < opts->dPivotTol;
  if (ok && opts->nUseCutoffObj != 0) ok = sg * opts->dCutoffObj > sg * objective;
  if (ok && has) ok = sg * prevObj > sg * objective;
  if (!ok) {
    if (has) {
      std::memcpy(s->padX, saveBuf, sizeof(double) * static_cast<size_t>(n));
      s->dMipObj = prevObj;
    }
    return 0;
  }
  std::memcpy(s->padX, x, sizeof(double) * static_cast<size_t>(n));
  s->dMipObj = objective;
  s->nMipStatus = KX_STATUS_FEASIBLE;
  s->dPfeas = viol;
  s->dIntPfeas = intViol;
  opts->nUseCutoffObj = 2;
  opts->dCutoffObj = objective;
  if (found) *found = 1;
  s->nLType = 9;
  if (objOut) *objOut = objective;
  const unsigned counters[3] = {static_cast<unsigned>(s->nBranchCount), static_cast<unsigned>(s->nActiveNodes),
                                static_cast<unsigned>(s->nLpCount)};
  const double bestBound = s->dBestBound;
  int stop = 0;
  if (model->pfMIPCallback && notify == 1) {
    HostCallScope host(model);
    stop = mdl_call_incumbent_hook(model, objective, s->padX);
  }
  // The host may have released the solution record from its callback.
  s = model->pMipSolution;
  if (s) s->nNewIpSol = 1;
  const int poll = env_callback_dispatch(model, start, timeLimit, KX_LOC_MIP, 1);
  // A stop asked by the incumbent callback ends the solve like one asked by the
  // progress callback, with this point as the incumbent.
  if (poll < 0 || stop != 0) return KXERR_USER_INTERRUPT;
  if (poll > 0) return KXERR_TIME_LIMIT_REACHED;
  s = model->pMipSolution;
  if (s) s->nNewIpSol = 0;
  if (model->pfLogRelay && printLevel >= 1) {
    char buf[256];
    const double mul = model->dObjPrintMul;
    if (notify == 1) {
      std::snprintf(buf, sizeof buf, "\nFOUND MIP solution in presolve   Objvalue  : %e  (*P)\n", objective * mul);
    } else {
      const double gap = std::fabs(objective - bestBound) /
                         std::max(1.0, std::max(std::fabs(objective), std::fabs(bestBound)));
      std::snprintf(buf, sizeof buf, "\n %8u %6u %8u  %e   %e %2.1e %s \n", counters[0], counters[1], counters[2],
                    bestBound * mul, objective * mul, gap, "(*P-)");
    }
    model->pfLogRelay(model, buf, model->pvLogData);
  }
  return 0;
}

int rnd_offer_point(const BbLpData *lp, const MipOptions *opts, const double *x, const double *rowResid,
                    double objective, double *objBb, double *xOut, double *violBb, int *foundBb) {
  *foundBb = 0;
  const double viol = mpre_max_row_violation(rowResid, lp, 0);
  if (!(viol <= opts->dPivotTol)) return 0;
  if (opts->nUseCutoffObj != 0 && !(lp->objSign * opts->dCutoffObj > lp->objSign * objective)) return 0;
  std::memcpy(xOut, x, sizeof(double) * static_cast<size_t>(lp->nCols));
  if (violBb) *violBb = viol;
  if (objBb) *objBb = objective;
  *foundBb = 1;
  return 0;
}
