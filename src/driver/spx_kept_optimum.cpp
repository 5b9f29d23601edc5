// An optimal end whose tolerated shortfall costs objective is re-optimised by dual
// steps, and on data infeasible by the rounding of their rows the runs that follow may
// find no better end at all: the dual step's run ends in numerical trouble, the primal
// method finds the infeasibility within the rounding of the row terms, and the passes
// end 2019 on a model the first run answered within its tolerance.  The first optimum
// is kept so that such a solve still returns it, once another run has come back to it
// (an optimum that no other run reaches again is 97% off on a feasible model whose dual
// step's run found no optimum at all); an optimum that a later run exceeded by more
// than the allowance is disproved and never comes back, even where that run's point
// missed its rows (the dual step's 3.0238 with a miss of 1.9e-5 is the optimum where
// the kept one was 3.0195).
#include "driver/spx_kept_optimum.h"

#include <cmath>
#include <new>

#include "driver/spx_checks.h"
#include "model/model.h"
#include "model/solution.h"
#include "simplex/simplex.h"

namespace {

template <typename T>
void take(std::vector<T> *to, const T *from, int len) {
  if (from && len > 0)
    to->assign(from, from + len);
  else
    to->clear();
}

template <typename T>
void put(const std::vector<T> &from, T *to, int len) {
  if (to && static_cast<int>(from.size()) == len)
    for (int k = 0; k < len; ++k) to[k] = from[k];
}

double min_obj(KXmodel m, double obj) { return m->nObjSense == KX_MAX ? -obj : obj; }

}  // namespace

void opt_lp_keep_optimum(KXmodel m, SpxKeptOptimum *k, double allowed) {
  const LpNlpSolution *s = m ? m->pSolution : nullptr;
  if (k->held || !s || s->nPrimalStatus != KX_STATUS_BASIC_OPTIMAL) return;
  const int n = m->nVars, rows = m->nCons;
  if (s->nVarsCap < n || s->nConsCap < rows) return;
  try {
    take(&k->x, s->padX, n);
    take(&k->dj, s->padDj, n);
    take(&k->cstat, s->panCstatus, n);
    take(&k->y, s->padY, rows);
    take(&k->slack, s->padS, rows);
    take(&k->rstat, s->panRstatus, rows);
  } catch (const std::bad_alloc &) {
    // Without room for a copy the solve goes on as it would without one.
    k->x.clear();
    return;
  }
  k->pobj = s->dPobj;
  k->dobj = s->dDobj;
  const SimplexWork *w = m->pSimplexWork;
  k->pinf = w ? w->dMaxPinf : s->dPinfeas;
  k->dinf = w ? w->dMaxDinf : s->dDinfeas;
  k->modelStatus = s->nModelStatus;
  k->primalStatus = s->nPrimalStatus;
  k->dualStatus = s->nDualStatus;
  k->basisStatus = s->nBasisStatus;
  k->minObj = min_obj(m, s->dPobj);
  k->allowed = allowed;
  k->disproved = k->confirmed = false;
  k->held = true;
}

void opt_lp_watch_optimum(KXmodel m, int r, SpxKeptOptimum *k) {
  const LpNlpSolution *s = m ? m->pSolution : nullptr;
  if (!k->held || r != 0 || !s || s->nPrimalStatus != KX_STATUS_BASIC_OPTIMAL) return;
  const double rise = min_obj(m, s->dPobj) - k->minObj;
  if (rise > k->allowed) k->disproved = true;
  if (std::fabs(rise) <= k->allowed) k->confirmed = true;
}

int opt_lp_restore_optimum(KXmodel m, int r, const SpxKeptOptimum &k) {
  if (k.disproved || !k.confirmed) return r;
  return opt_lp_put_back_optimum(m, k) ? 0 : r;
}

bool opt_lp_put_back_optimum(KXmodel m, const SpxKeptOptimum &k) {
  LpNlpSolution *s = m ? m->pSolution : nullptr;
  if (!k.held || !s) return false;
  const int n = m->nVars, rows = m->nCons;
  if (s->nVarsCap < n || s->nConsCap < rows) return false;
  put(k.x, s->padX, n);
  put(k.dj, s->padDj, n);
  put(k.cstat, s->panCstatus, n);
  put(k.y, s->padY, rows);
  put(k.slack, s->padS, rows);
  put(k.rstat, s->panRstatus, rows);
  s->dPobj = k.pobj;
  s->dDobj = k.dobj;
  s->dPinfeas = k.pinf;
  s->dDinfeas = k.dinf;
  s->nModelStatus = k.modelStatus;
  s->nPrimalStatus = k.primalStatus;
  s->nDualStatus = k.dualStatus;
  s->nBasisStatus = k.basisStatus;
  if (m->pSimplexWork) {
    // The work holds the last run's basis; the record's basis is the kept one, and the
    // next solve starts from the record.
    opt_lp_carry_work_counts(m);
    spx_free_work(m->pSimplexWork);
    m->pSimplexWork = nullptr;
  }
  return true;
}
