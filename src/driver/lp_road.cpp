// The LP road of KXoptimize: presolve when KX_IPARAM_LP_PRELEVEL asks for it (or the
// reuse of a kept reduced model), the LP driver on the reduced or the full model,
// postsolve, and the checks of presolve's and the reduced solve's verdicts on the full
// model with the re-solve they may call for.
#include "driver/optimize.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "driver/analysis/dual_model.h"
#include "driver/data_check.h"
#include "driver/dual_check.h"
#include "driver/ext_solver_task.h"
#include "driver/host_level.h"
#include "driver/linearised_mip.h"
#include "driver/lp_driver.h"
#include "driver/point_check.h"
#include "driver/spx_checks.h"
#include "driver/ipm/bridge.h"
#include "driver/decomposed_solve.h"
#include "mip/cut_pool.h"
#include "driver/ipm/qp_path.h"
#include "driver/ipm/qc_compact.h"
#include "driver/info/solution_report.h"
#include "env/options/gop_options.h"
#include "model/model.h"
#include "model/queries.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "env/options/nlp_options.h"
#include "presolve/presolve_lp.h"
#include "presolve/presolve_record.h"
#include "runtime/callback.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"
#include "simplex/simplex.h"
#include "runtime/guard.h"
#include "model/model_life.h"

namespace {

double time_limit(KXmodel m) { return m->pdTimeLimit ? *m->pdTimeLimit : -1.0; }

// Reduced solve: the LP driver on the presolved model R (none when presolve solved the
// whole model; postsolve's primal status 12 then says its point is infeasible, which
// asks for a re-solve as well), then postsolve into the model's record.  *resolve is
// set when the full model has to be solved again; *feasible when the postsolved point
// is primal feasible (the model then has a feasible point, whatever a re-solve says).
int reduced_solve(KXmodel m, KXmodel R, PresolveRecord *rec, int method, bool *resolve,
                  bool *feasible, bool *noVerdict) {
  *resolve = false;
  *feasible = false;
  *noVerdict = false;
  LpNlpSolution *s = m->pSolution;
  int sres = 0;
  if (const int e = opt_hand_to_reduced(m, R)) return e;
  if (R) R->pSolution->nIpmStatus = KX_STATUS_UNLOADED;

  if (R) {
    GopSolution *ownGop = R->pGopSolution;
    IisResult *ownIis = R->pIisResult;
    R->pGopSolution = m->pGopSolution;
    R->pIisResult = m->pIisResult;
    if (R->pGopOptions && m->pGopOptions) R->pGopOptions->flg_in_gop = m->pGopOptions->flg_in_gop;
    R->pSolution->tsSolveStart = s->tsSolveStart;
    sres = opt_lp_driver(R, method);
    R->pGopSolution = ownGop;
    R->pIisResult = ownIis;
    if (R->pSolution) {
      s->dSimIterSum = R->pSolution->dSimIterSum;
      s->dBarIterSum = R->pSolution->dBarIterSum;
      for (int k = 0; k < 3; ++k) s->anSpxCountSum[k] = R->pSolution->anSpxCountSum[k];
    }
  }

  const int p = pre_postsolve_lp(R, m, rec, sres);
  if (p == KXERR_INTERNAL_ERROR) {
    // The record could not be mapped back: the full model is solved without presolve
    // (the record and the reduced model are dropped, the next solve presolves again).
    opt_log_text(m, "%s", "\nPostsolve failed; solving the model without presolve ...");
    if (m->pPresolveRecord == rec) opt_discard_presolved_model(m);
    if (m->pSolution) m->pSolution->nBasisStatus = KX_STATUS_UNLOADED;
    *resolve = true;
    return 0;
  }
  if (p == KXERR_NUMERICAL_INSTABILITY && R && method == KX_METHOD_BARRIER) {
    // The barrier gave no answer on the reduced model (its point missed the model and
    // the crossover's simplex found no vertex): the full model's simplex decides.
    opt_log_text(m, "%s", "\nNo barrier answer on the reduced model; solving the full model ...");
    *resolve = true;
    return 0;
  }
  if (p == KXERR_NUMERICAL_INSTABILITY && R) {
    // Nor is a numerical failure of the simplex on the reduced model the model's answer:
    // on far bounds the reductions take terms of 1e15 and more into right-hand sides,
    // whose rounding can leave the reduced model harder than the model as given.
    opt_log_text(m, "%s", "\nNo simplex answer on the reduced model; solving the full model ...");
    *resolve = true;
    return 0;
  }

  int primal = 0;
  if (KXgetInfo(m, KX_IINFO_PRIMAL_STATUS, &primal) == 0 &&
      (primal == 1 || primal == 2 || primal == 5 || (!R && primal == KX_STATUS_UNKNOWN))) {
    const double tol = m->pLpOptions->dFeasTol;
    double pinf = 0.0, dinf = 0.0;
    const bool pinfKnown = KXgetInfo(m, KX_DINFO_PINFEAS, &pinf) == 0;
    *feasible = p == 0 && pinfKnown && pinf <= tol;
    const bool basisKnown =
        !R || (R->pSolution && R->pSolution->nBasisStatus != KX_STATUS_UNLOADED &&
               (!m->pPresolveRecord || pre_record_basis_flag(m->pPresolveRecord)));
    if (basisKnown) {
      // The measure of postsolve is absolute: on rows whose terms reach 1e30 and more
      // (far finite bounds) the rounding of the row activity alone exceeds any
      // tolerance.  Such a miss is passed over only when it is no more than that
      // rounding (a few units in the last place of the row's terms) and the duals prove
      // the objective; a re-solve may still mend any other point.
      auto rounding = [&]() {
        return opt_point_relative_miss(m, s->padX) <= kOptPointRoundingMiss &&
               std::fabs(s->dPobj - s->dDobj) <= tol * (1.0 + std::fabs(s->dPobj));
      };
      if (pinfKnown && pinf > tol && !rounding()) {
        opt_log_text(m, "\nPostsolve leads to primal infeasibility (%.8e)", pinf);
        *resolve = true;
      } else if (pinfKnown && pinf > tol && !R && primal == KX_STATUS_UNKNOWN &&
                 (s->nModelStatus == KX_STATUS_OPTIMAL ||
                  s->nModelStatus == KX_STATUS_BASIC_OPTIMAL)) {
        // Postsolve judged the point of a fully presolved model by the absolute miss
        // alone; a miss that is the rounding of the row's terms leaves the point the
        // model's optimum, and its primal status says so.
        s->nPrimalStatus = s->nModelStatus;
        *feasible = p == 0;
      }
      if (KXgetInfo(m, KX_DINFO_DINFEAS, &dinf) == 0 && dinf > tol) {
        opt_log_text(m, "\nPostsolve leads to dual infeasibility (%.8e)", dinf);
        *resolve = true;
      }
    } else if (p == 0 && opt_point_relative_miss(m, s->padX) > std::max(tol, kOptPointMissTol)) {
      // No basis to check: the point itself must keep the full model's rows and bounds.
      opt_log_text(m, "\nPostsolve leads to primal infeasibility (%.8e)", pinf);
      *resolve = true;
    }
  }
  if (!*resolve && p == 0 && R &&
      (s->nModelStatus == KX_STATUS_INFORUNB || s->nModelStatus == KX_STATUS_INFEASIBLE)) {
    // The reduced model's simplex found no dual feasible start and gives no ray: that
    // says nothing certain of the full model (a reduction on badly scaled data can leave
    // the reduced model harder to price), so the full model decides.  Nor does an
    // infeasible end of the reduced model: the rounding the reductions took into
    // right-hand sides can leave a row that the model meets missed by 4e-8 against a
    // coefficient of 4e-3.
    opt_log_text(m, "%s", "\nReduced model infeasible or unbounded; solving the full model ...");
    *resolve = true;
    *noVerdict = true;
    return 0;
  }
  double unbPinf = 0.0;
  if (!*resolve && p == 0 && R && method == KX_METHOD_BARRIER &&
      s->nModelStatus == KX_STATUS_UNBOUNDED && KXgetInfo(m, KX_DINFO_PINFEAS, &unbPinf) == 0 &&
      unbPinf > m->pLpOptions->dFeasTol) {
    // A ray of the reduced model makes the model unbounded only beside a feasible
    // point, and the barrier's point, mapped back, misses the model's rows: the ray
    // alone leaves infeasible and unbounded open (one such ray verified on a reduced
    // model whose optimum is -2.2e16), so the full model decides.
    opt_log_text(m, "\nReduced model unbounded at an infeasible point (%.8e); solving the full model ...", unbPinf);
    *resolve = true;
    return 0;
  }
  if (!*resolve) {
    if (m->pLpOptions->nIuSol == 0 || p != 0) return p;
    *resolve = true;
  }
  opt_log_text(m, "%s", "\nPerforming postsolve reoptimization ...");
  return 0;
}

// The full model once more by primal simplex; the counts of the run before are carried
// into the new run's totals.  feasible: the model is known to have a feasible point (a
// postsolved one); an infeasibility verdict of the run from the record's basis is then
// not taken, and the run is repeated from the slack basis.  A nearly singular basis
// leaves rounding errors above the feasibility tolerance in its basic values, from
// which the simplex can end infeasible without an iteration.
int resolve_full(KXmodel m, bool feasible) {
  LpNlpSolution *s = m->pSolution;
  const int keptMethod = s->nMethodPlus1;
  s->dSimIterSum += s->dSimIter;
  s->dBarIterSum += s->dBarIter;
  for (int k = 0; k < 3; ++k) s->anSpxCountSum[k] += s->anSpxCount[k];
  // The simplex below delivers the solution, not a concurrent optimizer of the reduced
  // solve.
  s->nConcurrentWinner = 0;
  // The run starts from a basis when the model keeps simplex work or its record holds one.
  const bool fromBasis = m->pSimplexWork || s->nBasisStatus == KX_STATUS_BASIC_OPTIMAL ||
                         s->nBasisStatus == KX_STATUS_LOADED;
  int r = opt_lp_driver(m, KX_METHOD_PRIMAL_SIMPLEX);
  // Another run from the slack basis, the counts of the run before carried.
  auto from_slack = [&](int method) {
    s = m->pSolution;
    s->dSimIterSum += s->dSimIter;
    s->dBarIterSum += s->dBarIter;
    for (int k = 0; k < 3; ++k) s->anSpxCountSum[k] += s->anSpxCount[k];
    opt_free_simplex_work(m);
    s->nBasisStatus = KX_STATUS_UNLOADED;
    return opt_lp_driver(m, method);
  };
  if (r == 0 && feasible && m->pSolution &&
      m->pSolution->nModelStatus == KX_STATUS_INFEASIBLE) {
    opt_log_text(m, "%s",
             "\nReoptimization ended infeasible at a feasible point; solving from a slack "
             "basis ...");
    r = from_slack(KX_METHOD_PRIMAL_SIMPLEX);
  }
  // Nor is a numerical failure from the record's basis: the basis of a model with
  // nearly parallel rows (5.5266587 against 5.5266592 in every column) can hold the
  // primal and the dual in a cycle of singular factors that their recovery passes do not
  // leave, where the same methods from the slack basis find the optimum in a few pivots.
  // On far data (bounds of 1e20) the failure comes from the far bounds themselves, which
  // a slack basis meets as well, and the run is not repeated.
  if (r == KXERR_NUMERICAL_INSTABILITY && fromBasis && !opt_lp_far_data(m) && m->pSolution) {
    opt_log_text(m, "%s", "\nReoptimization failed numerically; solving from a slack basis ...");
    r = from_slack(KX_METHOD_PRIMAL_SIMPLEX);
  }
  // An optimal end is checked on the model's own rows: with coefficients of 1e9 the
  // scaled rows of the simplex can be met while the rows given are missed by whole
  // units (3e9 x0 = 2 ended "optimal" at x0 = 0).  The dual simplex from the slack basis
  // takes such an end again; when its end misses too, the model has no answer.
  auto misses = [&]() {
    const LpNlpSolution *e = m->pSolution;
    return r == 0 && e && (e->nPrimalStatus == KX_STATUS_BASIC_OPTIMAL ||
                           e->nPrimalStatus == KX_STATUS_OPTIMAL) &&
           opt_point_relative_miss(m, e->padX) > std::max(m->pLpOptions->dFeasTol, kOptPointMissTol);
  };
  if (misses()) {
    opt_log_text(m, "%s",
             "\nReoptimization ended optimal at a point that misses the rows; solving by dual "
             "simplex from a slack basis ...");
    r = from_slack(KX_METHOD_DUAL_SIMPLEX);
    if (misses()) {
      s = m->pSolution;
      s->nModelStatus = s->nPrimalStatus = s->nDualStatus = KX_STATUS_UNKNOWN;
      r = KXERR_NUMERICAL_INSTABILITY;
    }
  }
  if (m->pSolution) {
    s = m->pSolution;
    s->nMethodPlus1 = keptMethod;
    s->dSimIterSum = s->dBarIterSum = 0.0;
    for (int k = 0; k < 3; ++k) s->anSpxCountSum[k] = 0;
  }
  return r;
}

// A barrier optimum of the full model whose point misses a row or a bound by more than
// ten times the feasibility tolerance (the margin the simplex grants its descaled
// points), beyond the rounding of the row's terms.  The crossover can end "optimal" at
// such a basic point: a row missed by 2.8e-6 let the columns that small entries pin
// move by whole units, -770.1 for an optimum of -419.0.  Within the margin the point
// stands: a program of nested Benders takes children at a truncated bound of 1e9 that
// the barrier meets to 4.4e-7 and the simplex calls infeasible.
bool barrier_point_misses(KXmodel m, int method, int r) {
  const LpNlpSolution *s = m->pSolution;
  if (method != KX_METHOD_BARRIER || r != 0 || !s || !s->padX || m->pLpOptions->nBnbMode != 0 ||
      m->nDeriveDepth != 0 || !opt_is_host_level(m) || m->nQCnnz > 0 || m->nConennz > 0 ||
      opt_has_nonlinear(m))
    return false;
  if (s->nPrimalStatus != KX_STATUS_BASIC_OPTIMAL && s->nPrimalStatus != KX_STATUS_OPTIMAL)
    return false;
  const double margin = 10.0 * m->pLpOptions->dFeasTol;
  if (!(s->dPinfeas > margin)) return false;
  // At a vertex of the crossover a miss within the rounding of the row's terms still
  // counts when it exceeds the margin on the scale of the row's own right-hand side: on
  // an unbounded model the barrier walks out along the ray, and the crossover can end
  // "optimal" at a vertex with terms of 1e13 whose row misses by 2.3e-3 (objective
  // -2.98e10, no optimum).  The barrier's own interior point is judged by its terms.
  return opt_point_relative_miss(m, s->padX) > kOptPointRoundingMiss ||
         (s->nPrimalStatus == KX_STATUS_BASIC_OPTIMAL && opt_point_rhs_miss(m, s->padX) > margin);
}

// A barrier solve of a linear model at host level that ended without an answer it
// stands by (2019: no point that meets the model, no certificate that verifies, and no
// end of the simplex after it).  The full model's primal simplex may still answer: on
// badly scaled models the barrier stalls where the simplex finds the vertex or the ray.
bool barrier_unanswered(KXmodel m, int method, int r) {
  return method == KX_METHOD_BARRIER && r == KXERR_NUMERICAL_INSTABILITY && m->pSolution &&
         m->pLpOptions->nBnbMode == 0 && m->nDeriveDepth == 0 && opt_is_host_level(m) &&
         m->nQCnnz == 0 && m->nConennz == 0 && !opt_has_nonlinear(m);
}

// The primal simplex on the full model after a barrier run without an answer.  Its end
// is the answer when it is an optimum whose point meets the model (resolve_full checks
// that) and whose duals have the signs the rows and bounds ask for, or a verdict of
// infeasibility or unboundedness.  An optimum with a dual of the wrong sign is none:
// the simplex ended "optimal" at -6.8e12 on an unbounded model whose row dual of 2.4e-4
// (on duals up to 32) let a column lower the objective without end, where the barrier
// had rightly given no answer.  "Infeasible or unbounded" says no more than the
// barrier did (it ended so on a model with an optimum).  Each of these leaves the
// model without an answer, as does any failure of the simplex.
int resolve_unanswered(KXmodel m) {
  opt_log_text(m, "%s", "\nBarrier gave no answer; reoptimizing by primal simplex ...");
  opt_free_simplex_work(m);
  m->pSolution->nBasisStatus = KX_STATUS_UNLOADED;
  m->nLastError = 0;
  const int r = resolve_full(m, false);
  LpNlpSolution *s = m->pSolution;
  if (!s) return r;
  const int st = s->nModelStatus;
  const bool optimal = st == KX_STATUS_OPTIMAL || st == KX_STATUS_BASIC_OPTIMAL;
  if (r == 0 && optimal &&
      opt_dual_sign_miss(m, s->padY, s->padDj) <= 10.0 * m->pLpOptions->dOptTol)
    return 0;
  if (r == 0 && (st == KX_STATUS_INFEASIBLE || st == KX_STATUS_UNBOUNDED)) return 0;
  if (r == 0 && optimal)
    opt_log_text(m, "%s", "\nPrimal simplex ended optimal with duals of the wrong sign; no answer.");
  if (r != 0 && r != KXERR_NUMERICAL_INSTABILITY) return r;
  s->nModelStatus = s->nPrimalStatus = s->nDualStatus = KX_STATUS_UNKNOWN;
  m->nLastError = KXERR_NUMERICAL_INSTABILITY;
  return KXERR_NUMERICAL_INSTABILITY;
}

// simplexAfter: a barrier run without an answer is followed by the primal simplex (not
// when that simplex has just ended without one on the same model).
int direct_solve(KXmodel m, int method, bool simplexAfter = true) {
  const int r = opt_lp_driver(m, method);
  if (simplexAfter && barrier_unanswered(m, method, r)) return resolve_unanswered(m);
  if (barrier_point_misses(m, method, r)) {
    opt_log_text(m, "\nBarrier solution is primal infeasible (%.8e); reoptimizing by primal simplex ...",
                 m->pSolution->dPinfeas);
    return resolve_full(m, false);
  }
  if (r != 0 || !m->pSolution || m->pSolution->nModelStatus != KX_STATUS_INFORUNB ||
      m->pLpOptions->nIuSol == 0)
    return r;
  // Tell infeasible from unbounded.
  opt_log_text(m, "%s", "\nEnforcing reoptimization ...");
  return resolve_full(m, false);
}

// The full model after a reduced model that ended infeasible: the primal simplex first.
// When it gives no answer (2019) and the host chose the barrier, the barrier decides on
// the full model as it does without presolve: its certificate of infeasibility is
// checked on the model's own rows, where the simplex from a far-bounded start found
// neither a vertex nor a ray.
int resolve_after_reduced(KXmodel m, int method, bool feasible, bool noVerdict) {
  const int r = resolve_full(m, feasible);
  if (!noVerdict || method != KX_METHOD_BARRIER || r != KXERR_NUMERICAL_INSTABILITY || !m->pSolution)
    return r;
  opt_log_text(m, "%s", "\nPrimal simplex gave no answer on the full model; solving it by barrier ...");
  opt_free_simplex_work(m);
  m->pSolution->nBasisStatus = KX_STATUS_UNLOADED;
  // The simplex's 2019 stays in the model's last error, which the barrier would report.
  m->nLastError = 0;
  return direct_solve(m, method, false);
}

void drop_record(PresolveRecord **rec) {
  pre_record_free(*rec);
  mem_free(rec);
}

int solve_lp(KXmodel m, int method) {
  const bool nonlinear = m->nQCnnz > 0 || m->nConennz > 0 || opt_has_nonlinear(m);
  if (nonlinear && opt_solve_as_lp(m) == 0) return 0;
  if (!m->pSolution) {
    const int e = mdl_init_lp_solution(m);
    if (e) return e;
  }
  LpOptions *lp = m->pLpOptions;

  // A kept record serves only the same presolve level on the same road.
  if (m->pPresolveRecord &&
      (pre_record_level(m->pPresolveRecord) != lp->nPreLevel || pre_record_path(m->pPresolveRecord) != 0))
    opt_discard_presolved_model(m);

  // A row that no finite point meets ('L' at minus the model's infinity, 'G' at it, 'E'
  // at either) leaves the model infeasible.  The barrier's set-up gives that verdict itself.  Neither the
  // simplex nor presolve can: both read the right-hand side as a finite value, the
  // simplex as a bound of its slack (the row met at x near 1e30, "optimal" at -2e30)
  // and presolve as the value of a singleton row's column (fixed at 5e29).  The verdict
  // is given before them, as for a column without a value.
  if (opt_mosek_row_never_met(m)) {
    if (m->pPresolveRecord) opt_discard_presolved_model(m);
    if (method == KX_METHOD_BARRIER) return direct_solve(m, method);
    if (method >= KX_METHOD_AUTO && method < KX_METHOD_BARRIER)
      return opt_eval_column_without_value(m);
  }

  bool resolve = false, feasible = false, noVerdict = false;
  if (m->pPresolveRecord) {
    const int p = reduced_solve(m, m->pPresolvedModel, m->pPresolveRecord, method, &resolve,
                                &feasible, &noVerdict);
    return resolve ? resolve_after_reduced(m, method, feasible, noVerdict) : p;
  }
  if (m->pPresolvedModel || lp->nPreLevel < 1) return direct_solve(m, method);

  PresolveRecord *rec = nullptr;
  if (pre_record_alloc(&rec) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  KXmodel R = nullptr;
  int status = 0;
  const int r = pre_presolve_lp(m, &R, rec, lp->nPreLevel, lp->nPreElimFill, lp->nPrintLevel,
                                time_limit(m), &status, lp->nRestart ? 2 : 0, lp->nIuSol, 1);
  if (R) (void)KXsetModelIntParameter(R, KX_IPARAM_SOLVER_RESTART, 0);
  if (r != 0 || status > PRE_STATUS_SOLVED) {
    if (R) KXdeleteModel(&R);
    drop_record(&rec);
    // Presolve works on its own copy: after a failure the model is as loaded and is
    // solved without presolve, unless the host asked to stop.
    if (r == KXERR_TIME_LIMIT_REACHED || r == KXERR_USER_INTERRUPT) return r;
    return direct_solve(m, method);
  }
  if (status < 0 || status == PRE_STATUS_NO_REDUCTION) {
    if (R) KXdeleteModel(&R);
    drop_record(&rec);
    if ((status == PRE_STATUS_INFEASIBLE || status == PRE_STATUS_UNBOUNDED) && lp->nIuSol == 0) {
      // Presolve's verdict is checked on the full model: a chain of fixings through
      // rows of coefficients 1e-3 beside 4e3 magnifies the rounding of each fixed value
      // into the next right-hand side, until a row the model meets is missed by far
      // more than any tolerance (or a column's cost seems to prove the dual
      // infeasible).  Only a solve that finds an optimum or a ray overrules the
      // verdict; on a model without one that costs what a solve without presolve
      // costs.  A reduction that proves the dual infeasible says nothing of primal
      // feasibility: that verdict stays "infeasible or unbounded".
      opt_log_text(m, "%s", "\nPresolve found no optimum; checking on the full model ...");
      const int r = direct_solve(m, method);
      const LpNlpSolution *e = m->pSolution;
      if (r == 0 && e &&
          (e->nModelStatus == KX_STATUS_BASIC_OPTIMAL || e->nModelStatus == KX_STATUS_OPTIMAL ||
           e->nModelStatus == KX_STATUS_UNBOUNDED))
        return 0;
      if (r == KXERR_TIME_LIMIT_REACHED || r == KXERR_USER_INTERRUPT || r == KXERR_NOT_ENOUGH_MEMORY)
        return r;
      if (!m->pSolution) return r;
      // A full run that ends without an answer it can stand by (2019: its passes found
      // no ray to back an unbounded verdict) leaves presolve's dual infeasibility as
      // unproven as before: a reduction that drops an entry of 1e-13 beside bounds of
      // 1e27 can free a column that the entry stops, on a model with an optimum.
      if (status == PRE_STATUS_UNBOUNDED && r == KXERR_NUMERICAL_INSTABILITY) return r;
      // A full run that proves the model infeasible settles it: a model without a
      // feasible point is infeasible whatever its dual says, so presolve's dual
      // infeasibility does not turn that into "infeasible or unbounded".
      if (r == 0 && e && e->nModelStatus == KX_STATUS_INFEASIBLE) return 0;
      m->pSolution->nModelStatus =
          status == PRE_STATUS_INFEASIBLE ? KX_STATUS_INFEASIBLE : KX_STATUS_INFORUNB;
      m->pSolution->nMethodPlus1 = -1;
      m->nLastError = 0;
      return 0;
    }
    return direct_solve(m, method);
  }
  mdl_mark_kept(R);
  m->pPresolvedModel = R;
  m->pPresolveRecord = rec;
  const int p = reduced_solve(m, R, rec, method, &resolve, &feasible, &noVerdict);
  return resolve ? resolve_after_reduced(m, method, feasible, noVerdict) : p;
}

}  // namespace

int opt_hand_to_reduced(KXmodel m, KXmodel R) {
  if (R) {
    if (!R->pSolution) {
      const int e = mdl_init_lp_solution(R);
      if (e) return e;
    }
    const LpNlpSolution *s = m->pSolution;
    LpNlpSolution *rs = R->pSolution;
    // A reduced model kept from an earlier solve still holds that solve's counts; the
    // solvers add to them and postsolve adds them to the model's, so they start at 0.
    rs->dSimIter = rs->dBarIter = rs->dNlpIter = 0.0;
    for (int k = 0; k < 3; ++k) rs->anSpxCount[k] = 0;
    // Likewise which concurrent optimizer won: postsolve passes it on.
    rs->nConcurrentWinner = 0;
    rs->dSimIterSum = s->dSimIterSum;
    rs->dBarIterSum = s->dBarIterSum;
    for (int k = 0; k < 3; ++k) rs->anSpxCountSum[k] = s->anSpxCountSum[k];
    rs->tsSolveStart = s->tsSolveStart;
    rs->nPrimalStatus = s->nPrimalStatus;
    rs->nModelStatus = s->nModelStatus;
    R->nLastError = 0;
    // A reduced model kept from an earlier solve still holds the host's progress and
    // log hooks of that solve; the host may have changed or removed them since (and
    // freed their user data), so R takes the model's current ones.
    mdl_take_progress_log_hooks(R, m);
  }
  // Re-optimisation from kept work happens only on models solved without presolve.
  opt_free_simplex_work(m);
  opt_ext_release_task(m);
  return 0;
}

int opt_solve_lp(KXmodel m, int method) {
  if (!m || !m->pLpOptions) return KXERR_ILLEGAL_NULL_POINTER;
  return solve_lp(m, method);
}
