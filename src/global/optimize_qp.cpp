// KXoptimizeQP: classifies a quadratic model, solves the convex or conic sub-model the
// classification built by the barrier method (the nonlinear solver as the convex
// fall-back, the MIP driver over either for integer models), copies the solution back
// and recomputes the eliminated columns; any other model goes to the nonlinear path.
#include <cmath>
#include <cstdio>
#include <new>

#include "driver/optimize.h"
#include "env/options/mip_options.h"
#include "global/gop.h"
#include "global/qp_sub.h"
#include "global/soc_union.h"
#include "mip/prop/bb_ipdata.h"
#include "model/model.h"
#include "model/reduced_chain.h"
#include "model/solution.h"
#include "nlp/nlp_eval.h"
#include "nlp/reform/il_helpers.h"

namespace {

// The most free cone heads whose sign choices are enumerated.
constexpr int kMaxUnionHeads = 20;

void say(KXmodel m, const char *text) {
  if (!m->pfLogFunc || !m->pMipOptions || m->pMipOptions->nPrintLevel <= 0) return;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s", text);
  m->pfLogFunc(m, buf, m->pvLogData);
}

// An end of a convex solve that proves the model has no optimum.
bool proves_no_optimum(int status) {
  return status == KX_STATUS_INFEASIBLE || status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB;
}

// The model's objective at the point of its LP/NLP record becomes the record's.
void set_point_objective(KXmodel m) {
  if (!m->pSolution || !m->pSolution->padX) return;
  int errors = 0;
  const double f = nlp_objective_value(m, m->pSolution->padX, &errors);
  if (!errors && std::isfinite(f)) m->pSolution->dPobj = f;
}

struct SubHolder {
  KXmodel sub = nullptr;
  ~SubHolder() {
    if (sub) KXdeleteModel(&sub);
  }
};

// One solve of the sub-model: method 3 barrier, 4 nonlinear solver.  *status is the
// status of the record the solve fills.
int solve_sub(KXmodel m, KXmodel s, bool integer, int method, int *pnStatus, int *status) {
  int rc;
  if (integer) {
    if ((rc = KXsetModelIntParameter(s, KX_IPARAM_LP_PRINTLEVEL, 0))) return rc;
    if ((rc = KXsetModelIntParameter(s, KX_IPARAM_MIP_TOPOPT, method))) return rc;
    rc = KXsolveMIP(s, pnStatus);
    *status = s->pMipSolution ? s->pMipSolution->nMipStatus : KX_STATUS_UNKNOWN;
  } else {
    rc = KXoptimize(s, method, nullptr);
    *status = s->pSolution ? s->pSolution->nModelStatus : KX_STATUS_UNKNOWN;
  }
  (void)m;
  return rc;
}

// The sub-model's solution becomes the model's.
int take_solution(KXmodel m, KXmodel s, bool integer, bool conic, int status, int *pnStatus) {
  double *x = integer ? (s->pMipSolution ? s->pMipSolution->padX : nullptr)
                      : (s->pSolution ? s->pSolution->padX : nullptr);
  int rc = 0;
  if (m->nQsubElim > 0 && x && (rc = gop_qsub_recover_eliminated(s, m, x))) return rc;
  if (pnStatus) *pnStatus = status;
  if (conic && !m->pGopSolution && (rc = mdl_alloc_gop_solution(m))) return rc;
  if (integer && s->pMipSolution) {
    KXfreeMIPSolutionMemory(m);
    if ((rc = mdl_init_mip_solution(m))) return rc;
    if ((rc = gop_copy_mipsol(s->pMipSolution, m->pMipSolution, s->nVars, m->nVars))) return rc;
    // The copy leaves the new record's counters alone: the search that made the
    // solution is the model's, so its LP and branch counts and iterations are too.
    return gop_mipsol_add_counters(s->pMipSolution, m->pMipSolution);
  }
  if (!integer && s->pSolution) {
    mdl_free_lp_solution(&m->pSolution);
    if ((rc = mdl_init_lp_solution(m))) return rc;
    if ((rc = gop_copy_lpsol(s->pSolution, &m->pSolution, s->nVars, m->nVars, s->nCons, m->nCons)))
      return rc;
    // The copy leaves the new record's iteration counts at zero; the sub-model's solve
    // is the model's, so its iterations are reported as the model's.
    (void)gop_lpsol_add_iters(s->pSolution, m->pSolution);
    const LpNlpSolution *d = m->pSolution;
    if (!conic && (rc = gop_qsub_fold_defined_reduced_costs(s, m->nVars, m->nCons, d->padDj))) return rc;
    if (!conic && (rc = gop_qsub_singleton_row_duals(m, d->padX, d->padY, d->padDj))) return rc;
    if ((rc = gop_qsub_recover_duals(m, d->padX, d->padY, d->padDj))) return rc;
    if (!conic) {
      // A verdict without optimum comes with the sub-model's ray, to which the
      // recovery added the eliminated columns: the sub-model's objective is not the
      // model's at the point it now holds.
      if (proves_no_optimum(status)) set_point_objective(m);
      return 0;
    }
    // The multipliers of a cone program belong to its cones and to the rows they
    // emptied, not to the model's rows and columns; the model's come from its
    // linearisation at the point.
    if ((rc = gop_quadratic_point_duals(m))) return rc;
    // Its objective carries the quadratic part through the first member of a cone,
    // which the barrier leaves above the part itself by up to its tolerances: the
    // model's objective is the one at the point.
    set_point_objective(m);
    return 0;
  }
  return 0;
}

// A solve that ended with an error can still leave a solution behind (a search that
// found an incumbent before a node failed reports it as feasible): the point its status
// speaks of is copied into the model, and the solve's error is still returned.
int taken_with_error(KXmodel m, KXmodel s, bool integer, bool conic, int status, int *pnStatus, int solve_rc) {
  const int rc = take_solution(m, s, integer, conic, status, pnStatus);
  return solve_rc ? solve_rc : rc;
}

// A cone sub-model with free heads: the model's feasible set is the union of the cone
// programs over the heads' signs, and one barrier solve, which keeps every head
// nonnegative, sees only one of them.  Each sign choice is solved and the best point
// taken; its status is the union's (optimal once every choice was solved).
int solve_union(KXmodel m, KXmodel s, bool integer, int *pnStatus) {
  int rc;
  {
    GopSolveScope scope(s);
    rc = gop_soc_union_solve(s, integer, nullptr);
  }
  const int status = s->pGopSolution ? s->pGopSolution->nGopStatus : KX_STATUS_UNKNOWN;
  if (!lin_status_has_solution(status)) {
    if (pnStatus) *pnStatus = status;
    return rc;
  }
  const int trc = take_solution(m, s, integer, true, status, pnStatus);
  if (trc) return trc;
  if (integer && m->pMipSolution) m->pMipSolution->nMipStatus = status;
  if (!integer && m->pSolution) m->pSolution->nModelStatus = m->pSolution->nPrimalStatus = status;
  return rc;
}

int optimize_qp(KXmodel m, int *pnStatus) {
  const bool integer = prop_count_integers(m) > 0 || m->nSets > 0 || m->nSCVars > 0;
  SubHolder h;
  int cls = QSUB_CLASS_OTHER, rc = 0;
  if (m->nQCnnz > 0 && (rc = gopquadsub(&h.sub, m, &cls))) return rc;
  KXmodel s = h.sub;
  if (s && cls == QSUB_CLASS_CONVEX) {
    m->nGopInfoCache = integer ? 22 : 20;
    int status = KX_STATUS_UNKNOWN;
    // The barrier's infeasible or unbounded end on a convex sub-model is the model's
    // answer (a convex program has no local answers besides its global ones).  After
    // an infeasible end the nonlinear solver still runs, in case the barrier misjudged
    // the sub-model, but only a point it finds overrules the verdict, not a local
    // failure.  After an unbounded end it does not run: it would follow the ray until
    // its iteration limit, and the far feasible point it stops at is no optimum.
    int verdict = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const int method = attempt == 0 ? 3 : 4;
      say(m, integer ? (attempt == 0 ? "\nSolving convex MIQP with barrier solver...\n"
                                     : "\nSolving convex MIQP with NLP solver...\n")
                     : (attempt == 0 ? "\nSolving convex QP with barrier solver...\n"
                                     : "\nSolving convex QP with NLP solver...\n"));
      // The nonlinear solver starts where the sub-model's defining rows are met.  (A
      // start point of an integer model would also be offered to the search as a
      // candidate solution.)
      if (method == 4 && !integer && (rc = gop_qsub_seed_start(s, m))) return rc;
      rc = solve_sub(m, s, integer, method, pnStatus, &status);
      if (verdict && !lin_status_has_solution(status)) {
        // The model's record already holds the barrier's end.
        if (pnStatus) *pnStatus = verdict;
        return 0;
      }
      if (lin_status_has_solution(status)) return taken_with_error(m, s, integer, false, status, pnStatus, rc);
      if (method == 3 && rc == 0 && proves_no_optimum(status)) {
        verdict = status;
        if ((rc = take_solution(m, s, integer, false, status, pnStatus))) return rc;
        if (verdict == KX_STATUS_INFEASIBLE) continue;
        return 0;
      }
      // The barrier reports a run that ended without an answer as numerical trouble;
      // that is the case the nonlinear solver is there for, not a reason to stop.
      if (rc == KXERR_NUMERICAL_INSTABILITY && method == 3) continue;
      if (rc) {
        if (pnStatus) *pnStatus = status;
        return rc;
      }
    }
    // Neither solve gave an answer: the caller still learns how the last one ended.
    if (pnStatus) *pnStatus = status;
    return KXERR_NUMERICAL_INSTABILITY;
  }
  // More free heads than the union enumerates leave the model to the nonlinear path.
  const int unions = s && cls == QSUB_CLASS_CONIC ? gop_soc_union_count(s) : 0;
  if (s && cls == QSUB_CLASS_CONIC && unions <= kMaxUnionHeads) {
    m->nGopInfoCache = integer ? 17 : 12;
    say(m, integer ? "\nSolving MISOCP with barrier solver...\n" : "\nSolving SOCP with barrier solver...\n");
    if (unions > 0) return solve_union(m, s, integer, pnStatus);
    int status = KX_STATUS_UNKNOWN;
    rc = solve_sub(m, s, integer, 3, pnStatus, &status);
    if (lin_status_has_solution(status)) return taken_with_error(m, s, integer, true, status, pnStatus, rc);
    if (rc) return rc;
    // A cone program without solution still reports its status.
    if (!lin_status_has_solution(status)) {
      if (pnStatus) *pnStatus = status;
      return 0;
    }
    return take_solution(m, s, integer, true, status, pnStatus);
  }
  if (h.sub) KXdeleteModel(&h.sub);
  if (integer) {
    say(m, "\nSolving MINLP...\n");
    return KXsolveMIP(m, pnStatus);
  }
  // A model left without quadratic and nonlinear terms (all of them deleted, say) is
  // linear or a cone program: the nonlinear method is not one of its solvers, and
  // KXoptimize picks the one that is.
  if (m->nQCnnz == 0 && !opt_has_nonlinear(m)) return KXoptimize(m, KX_METHOD_AUTO, pnStatus);
  say(m, "\nSolving NLP...\n");
  return KXoptimize(m, KX_METHOD_NLP, pnStatus);
}

}  // namespace

KXAPI int KXoptimizeQP(KXmodel pModel, int *pnStatus) {
  // Unknown until the solve that produces the solution writes its own: a failed
  // classification or start point, or an exhausted heap, ends the call before that.
  if (pnStatus) *pnStatus = KX_STATUS_UNKNOWN;
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  ReducedChainHold hold(pModel);
  try {
    return optimize_qp(pModel, pnStatus);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
