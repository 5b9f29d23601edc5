// LP postsolve: the reduced model's solution is carried into the full model's solution
// record by the undo walk; slacks and reduced costs are then recomputed from the full
// model's data, the basis positions numbered and the result measured.
#include <cmath>
#include <new>
#include <vector>

#include "model/model.h"
#include "nlp/nlp_eval.h"
#include "model/queries.h"
#include "model/solution.h"
#include "presolve/presolve_ctx.h"
#include "presolve/presolve_lp.h"
#include "presolve/presolve_start_point.h"
#include "presolve/presolve_unwind.h"
#include "env/options/lp_options.h"

namespace {

// Quadratic parts at x: the objective's 1/2 x'Q0x into *obj and, weighted by the row
// duals, the rows' sum of y_k 1/2 x'Qkx into *rows.  A term (i, i) stands for q x_i^2 / 2,
// a term (i, j) for q x_i x_j.  On the LP road the model is solved as an LP and its
// terms take no part.
void quad_parts_at(KXmodel model, const PresolveRecord *rec, const double *x, const double *y,
                   double *obj, double *rows) {
  *obj = 0.0;
  *rows = 0.0;
  if (rec->linearPath || model->nQCnnz <= 0 || !model->paiQCBlockBeg) return;
  for (int b = 0; b < model->nQCRows; ++b) {
    const int k = model->paiQCBlockRow[b], beg = model->paiQCBlockBeg[b];
    if (k >= model->nCons) continue;
    double v = 0.0;
    for (int t = beg; t < beg + model->panQCBlockLen[b]; ++t) {
      const int i = model->paiQCcols1[t], j = model->paiQCcols2[t];
      if (i < 0 || j < 0 || i >= model->nVars || j >= model->nVars) continue;
      const double q = model->padQCcoef[t];
      v += i == j ? 0.5 * q * x[i] * x[i] : q * x[i] * x[j];
    }
    if (k < 0) *obj += v;
    else if (y) *rows += y[k] * v;
  }
}

// Objective of the full model at x: constant, linear and quadratic parts.
double objective_at(KXmodel model, const PresolveRecord *rec, const double *x) {
  // A nonlinear objective takes its value from the model's evaluation callbacks.
  if (model->pfFuncEval && model->nNLPobj > 0) {
    int errors = 0;
    const double value = nlp_objective_value(model, x, &errors);
    if (errors == 0) return value;
  }
  double v = model->dObjConst;
  for (int j = 0; j < model->nVars; ++j) v += model->padC[j] * x[j];
  double qo = 0.0, qr = 0.0;
  quad_parts_at(model, rec, x, nullptr, &qo, &qr);
  return v + qo;
}

// Dual objective of the full model from duals and reduced costs: constant + b'y + sum
// of d_j x_j, less the quadratic objective 1/2 x'Q0x and plus sum y_k 1/2 x'Qkx of the
// quadratic rows (the reduced costs hold their gradients), so that it equals the
// primal objective at a complementary point.
double dual_objective_at(KXmodel model, const PresolveRecord *rec, const double *x,
                         const double *y, const double *d) {
  double v = model->dObjConst;
  for (int i = 0; i < model->nCons; ++i) v += model->padB[i] * y[i];
  for (int j = 0; j < model->nVars; ++j) v += d[j] * x[j];
  double qo = 0.0, qr = 0.0;
  quad_parts_at(model, rec, x, y, &qo, &qr);
  return v - qo + qr;
}

// The walk makes a restored variable basic with position 0 and keeps the reduced
// solve's positions for the others, so positions collide and some are left empty.
// The statuses are renumbered into distinct positions of the full model's basis.
void number_restored_positions(KXmodel model) {
  LpNlpSolution *s = model->pSolution;
  (void)mdl_number_basis_positions(s->panCstatus, model->nVars, s->panRstatus, model->nCons);
}

bool usable_primal(int st, int iusol) {
  switch (st) {
    case 1: case 2: case 5: case 7: case 8: case 12: return true;
    case 3: case 4: case 6: case 9: return iusol != 0;
    default: return false;
  }
}

}  // namespace

int pre_postsolve_lp(KXmodel reduced, KXmodel model, PresolveRecord *record, int solveError) {
  if (!model || !record || !model->pSolution || !model->pLpOptions) return KXERR_ILLEGAL_NULL_POINTER;
  LpNlpSolution *s = model->pSolution;
  const double tolP = model->pLpOptions->dFeasTol, tolD = model->pLpOptions->dOptTol;
  const LpNlpSolution *rs = reduced ? reduced->pSolution : nullptr;
  int r = 0;

  if (!reduced) {
    s->nRdCons = s->nRdVars = s->nRdNonz = 0;
    s->nMethodPlus1 = 0;
  } else if (!rs) {
    s->nModelStatus = KX_STATUS_LOADED;
    model->nLastError = reduced->nLastError;
    s->nRdCons = s->nRdVars = s->nRdNonz = 0;
    s->nMethodPlus1 = 0;
  } else {
    s->nModelStatus = rs->nModelStatus;
    model->nLastError = reduced->nLastError;
    s->nMethodPlus1 = rs->nMethodPlus1;
    // Which of the concurrent optimizers delivered the reduced solution is told by the
    // model's own record as well.
    s->nConcurrentWinner = rs->nConcurrentWinner;
    s->dSimIter += rs->dSimIter;
    s->dBarIter += rs->dBarIter;
    s->dNlpIter += rs->dNlpIter;
    for (int k = 0; k < 3; ++k) s->anSpxCount[k] += rs->anSpxCount[k];
    s->nRdCons = reduced->nCons;
    s->nRdVars = reduced->nVars;
    s->nRdNonz = reduced->nNonz;
  }

  if (solveError != 0) {
    const int ms = rs ? rs->nModelStatus : 0;
    if (!rs || (ms != 5 && ms != 8 && ms != 1 && ms != 2)) {
      s->nModelStatus = KX_STATUS_LOADED;
      return solveError;
    }
    r = (solveError == KXERR_NUMERICAL_INSTABILITY || solveError == 2021) ? 0 : solveError;
  } else if (reduced) {
    const int le = reduced->nLastError;
    if (le != 0 && le != KXERR_NUMERICAL_INSTABILITY && le != 2021) return le;
  } else {
    // Presolve removed everything: the solution comes from the stack alone.
    double pinf = 0.0, dinf = 0.0;
    if (!record->basisWanted) {
      if (!pre_unwind_stack(record, model, s->padX, s->padS, s->padY, s->padDj, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        return KXERR_INTERNAL_ERROR;
      s->dDobj = dual_objective_at(model, record, s->padX, s->padY, s->padDj);
      pre_solution_infeas(model, 1, 1, &pinf, &dinf);
      s->dPinfeas = pinf;
      s->dDinfeas = dinf;
      s->nBasisStatus = KX_STATUS_UNLOADED;
    } else {
      s->nBasisStatus = KX_STATUS_BASIC_OPTIMAL;
      if (!pre_unwind_stack(record, model, s->padX, s->padS, s->padY, s->padDj, s->panCstatus,
                            s->panRstatus, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        return KXERR_INTERNAL_ERROR;
      pre_settle_free_statuses(model);
      pre_pivot_superbasics(model);
      number_restored_positions(model);
      pre_resolve_basic_values(model);
      if (pre_check_basic_solution(model) != 0) s->nBasisStatus = KX_STATUS_UNLOADED;
      pinf = s->dPinfeas;
      dinf = s->dDinfeas;
    }
    // A nonlinear objective is evaluated by the host at the restored point: columns
    // that presolve computed from rows get their values only here, and the host's value
    // already holds the linear terms.  The value presolve kept is the fallback when the
    // evaluation fails.
    if (!record->linearPath && model->nNLPobj > 0) {
      int errors = 0;
      const double value = model->pfFuncEval ? nlp_objective_value(model, s->padX, &errors) : 0.0;
      s->dPobj = model->pfFuncEval && errors == 0 && std::isfinite(value) ? value
                                                                          : record->presolvedObj;
      // The linear dual objective leaves the host's terms out; as after a nonlinear
      // solve, the dual objective is the primal one.
      s->dDobj = s->dPobj;
    } else {
      s->dPobj = objective_at(model, record, s->padX);
    }
    const int st = s->nBasisStatus == KX_STATUS_BASIC_OPTIMAL ? 2 : 1;
    s->nModelStatus = s->nPrimalStatus = s->nDualStatus = st;
    if (pinf > tolP) s->nPrimalStatus = KX_STATUS_UNKNOWN;
    if (dinf > tolD) s->nDualStatus = KX_STATUS_UNKNOWN;
    return r;
  }

  if (rs && usable_primal(rs->nPrimalStatus, model->pLpOptions->nIuSol)) {
    if (rs->nBasisStatus == KX_STATUS_UNLOADED || !record->basisWanted) {
      if (!pre_unwind_stack(record, model, s->padX, s->padS, s->padY, s->padDj, nullptr, nullptr,
                            rs->padX, rs->padS, rs->padY, rs->padDj, nullptr, nullptr))
        return KXERR_INTERNAL_ERROR;
      double pinf = 0.0, dinf = 0.0;
      pre_solution_infeas(model, 1, rs->nBasisStatus != KX_STATUS_UNLOADED, &pinf, &dinf);
      s->dPinfeas = pinf;
      s->dDinfeas = dinf;
      s->dDobj = dual_objective_at(model, record, s->padX, s->padY, s->padDj);
      if (rs->nBasisStatus == KX_STATUS_UNLOADED) s->nBasisStatus = KX_STATUS_UNLOADED;
    } else {
      s->nBasisStatus = rs->nPrimalStatus;
      if (!pre_unwind_stack(record, model, s->padX, s->padS, s->padY, s->padDj, s->panCstatus,
                            s->panRstatus, rs->padX, rs->padS, rs->padY, rs->padDj,
                            rs->panCstatus, rs->panRstatus))
        return KXERR_INTERNAL_ERROR;
      pre_settle_free_statuses(model);
      pre_pivot_superbasics(model);
      number_restored_positions(model);
      pre_resolve_basic_values(model);
      if (pre_check_basic_solution(model) != 0) s->nBasisStatus = KX_STATUS_UNLOADED;
    }
    s->dPobj = objective_at(model, record, s->padX);
    // The linear dual objective leaves the host's terms out: for a nonlinear model the
    // dual objective is the primal one, as after a nonlinear solve without presolve.
    if (!record->linearPath && (model->nNLPobj > 0 || model->nNLPnnz > 0)) s->dDobj = s->dPobj;
    s->nPrimalStatus = rs->nPrimalStatus;
    s->nDualStatus = rs->nDualStatus;
  } else if (rs) {
    s->nPrimalStatus = rs->nPrimalStatus;
    if (rs->nPrimalStatus != KX_STATUS_UNLOADED && rs->nPrimalStatus != KX_STATUS_LOADED) {
      if (!pre_unwind_stack(record, model, s->padX, s->padS, s->padY, s->padDj, nullptr, nullptr,
                            rs->padX, rs->padS, rs->padY, rs->padDj, nullptr, nullptr))
        return KXERR_INTERNAL_ERROR;
      s->dPobj = objective_at(model, record, s->padX);
      double pinf = 0.0, dinf = 0.0;
      pre_solution_infeas(model, 0, 0, &pinf, &dinf);
      s->dPinfeas = pinf;
    }
    s->nBasisStatus = KX_STATUS_UNLOADED;
    s->nDualStatus = KX_STATUS_UNLOADED;
    s->dDobj = 0.0;
    s->dDinfeas = 0.0;
  }

  // The interior-point solution set, when the reduced solve left one.
  if (rs && rs->nIpmStatus != KX_STATUS_UNLOADED && rs->nIpmStatus != KX_STATUS_LOADED &&
      s->padIpmX && s->padIpmS && s->padIpmY && s->padIpmDj && rs->padIpmX) {
    s->nIpmStatus = rs->nIpmStatus;
    if (!pre_unwind_stack(record, model, s->padIpmX, s->padIpmS, s->padIpmY, s->padIpmDj, nullptr,
                          nullptr, rs->padIpmX, rs->padIpmS, rs->padIpmY, rs->padIpmDj, nullptr,
                          nullptr))
      return KXERR_INTERNAL_ERROR;
    double pinf = 0.0, dinf = 0.0;
    pre_measure_set(model, s->padIpmX, s->padIpmS, s->padIpmY, s->padIpmDj, 1, 0, &pinf, &dinf);
    s->dIpmPinfeas = pinf;
    s->dIpmDinfeas = dinf;
    s->dIpmPobj = objective_at(model, record, s->padIpmX);
    s->dIpmDobj = dual_objective_at(model, record, s->padIpmX, s->padIpmY, s->padIpmDj);
  }
  return r;
}
