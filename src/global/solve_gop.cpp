// KXsolveGOP: reduces the model, solves linear and exactly linearisable models by the LP
// and MIP solvers, convex quadratic and cone models by the barrier and nonlinear
// solvers, and hands every other model to the box branch and bound; the result is
// mapped back onto the caller's model, its global record and the LP/NLP or MIP record
// that agrees with it.
#include <cstdio>
#include <new>

#include "env/options/gop_options.h"
#include "driver/data_check.h"
#include "global/gop.h"
#include "global/progress.h"
#include "global/quad_pending.h"
#include "global/soc_union.h"
#include "global/relax/relax.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "model/reduced_chain.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_helpers.h"
#include "nlp/reform/recode.h"

namespace {

bool is_integer(KXmodel m) { return gop_count_integers(m) > 0 || m->nSets > 0 || m->nSCVars > 0; }
bool has_nonlinear(KXmodel m) { return m->nNLPnnz + m->nNLPobj > 0 || m->nQCnnz > 0; }
bool has_point(KXmodel m) { return m->pGopSolution && m->pGopSolution->padX; }

void result_line(FILE *fp, KXmodel m) {
  if (m->pGopSolution)
    gop_trace(fp, "Line %6d: objective = %12.8f, status = %d \n", 1011, m->pGopSolution->dObj,
              m->pGopSolution->nGopStatus);
  else
    gop_trace(fp, "Line %6d: Fail to find solution\n", 1012);
}

// Replaces the model's records by a fresh global record.  0 or 2001.
int fresh_records(KXmodel m) {
  mdl_free_gop_solution(&m->pGopSolution);
  mdl_free_mip_solution(&m->pMipSolution);
  mdl_free_lp_solution(&m->pSolution);
  return mdl_alloc_gop_solution(m);
}

// The verdict of a reduction that proved the model infeasible, in the global record and
// in the record its kind reads (the MIP record of an integer model, the LP record of a
// continuous one), so that the statuses and the analyses of the last solve agree with
// it.  Records of earlier solves go; there is no point.
int record_infeasible(KXmodel m) {
  int rc = fresh_records(m);
  if (rc) return rc;
  m->pGopSolution->nGopStatus = KX_STATUS_INFEASIBLE;
  if (is_integer(m)) {
    if ((rc = mdl_init_mip_solution(m))) return rc;
    m->pMipSolution->nMipStatus = KX_STATUS_INFEASIBLE;
    return 0;
  }
  if ((rc = mdl_init_lp_solution(m))) return rc;
  LpNlpSolution *s = m->pSolution;
  s->nModelStatus = s->nPrimalStatus = s->nBasisStatus = KX_STATUS_INFEASIBLE;
  s->nDualStatus = KX_STATUS_UNBOUNDED;
  s->dPobj = s->dDobj = m->dObjConst;
  s->dPinfeas = 1e30;  // a column misses its bound by the infinity
  return 0;
}

// A model the library made carries callback stage -1, under which the public queries
// and writers refuse it; the models this call makes and solves itself are handled as a
// host's.
void own(KXmodel m) {
  if (m && m->nCbLocation < 0) m->nCbLocation = 0;
}

// A derived model built with the source marked as taking part in a global solve.
int derive(KXmodel *out, KXmodel src, int kind) {
  src->pGopOptions->flg_in_gop = 1;
  const int rc = rlx_create_derived_model(out, src, kind);
  src->pGopOptions->flg_in_gop = 0;
  if (*out && (*out)->pGopOptions) (*out)->pGopOptions->flg_in_gop = 0;
  own(*out);
  return rc;
}

struct Call {
  KXmodel model = nullptr;     // the caller's
  KXmodel cbModel = nullptr;   // its parent, else itself
  KXmodel reduced = nullptr;
  KXmodel toSolve = nullptr;
  KXmodel sub = nullptr;
  KXmodel quad = nullptr;      // quadratic-form model, kept for its elimination record
  int *pnStatus = nullptr;
  FILE *fp = nullptr;
  int flags = 0;
  int redStatus = KX_STATUS_UNLOADED;
  bool nested = false;
  ~Call() {
    if (sub) KXdeleteModel(&sub);
    if (quad) KXdeleteModel(&quad);
    if (reduced) KXdeleteModel(&reduced);
    if (fp) std::fclose(fp);
  }
};

// The shortcut for a model without nonlinear parts.  Returns the solver's own code;
// the records keep the solve's status and point.
int gop_solve_lp_milp(KXmodel m, int *pnStatus, FILE *fp, int flags, KXmodel cbModel) {
  int rc = 0;
  GopSolveScope scope(m);
  GopOptions *o = m->pGopOptions;
  if (!is_integer(m)) {
    gop_message(cbModel, flags, "\nThe problem is LP\n");
    gop_trace(fp, "Line %6d: The problem is a LP\n", 1021);
    double limit = -1;
    (void)KXgetModelDouParameter(m, KX_DPARAM_SOLVER_TIMLMT, &limit);
    (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_TIMLMT, o->dTimeLimit);
    KXfreeSolutionMemory(m);
    rc = KXoptimize(m, 0, pnStatus);
    (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_TIMLMT, limit);
    mdl_free_gop_solution(&m->pGopSolution);
    if (m->pSolution) {
      const int arc = mdl_alloc_gop_solution(m);
      if (arc) return arc;
      if (const int crc = gop_lpsol_to_gopsol(m->pSolution, m->pGopSolution, m->nVars)) return crc;
    }
    gop_trace(fp, "Line %6d: End Solving LP \n", 1022);
    result_line(fp, m);
    return rc;
  }
  gop_message(cbModel, flags, "\nThe problem is a MILP\n");
  gop_trace(fp, "Line %6d: The problem is a MILP\n", 1023);
  double mipTime = -1;
  int branchLimit = -1, lpPrint = 0;
  (void)KXgetModelDouParameter(m, KX_DPARAM_MIP_TIMLIM, &mipTime);
  (void)KXgetModelIntParameter(m, KX_IPARAM_MIP_BRANCH_LIMIT, &branchLimit);
  (void)KXgetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, &lpPrint);
  (void)KXsetModelDouParameter(m, KX_DPARAM_MIP_TIMLIM, o->dTimeLimit);
  const double bl = o->dBranchLimit;
  (void)KXsetModelIntParameter(m, KX_IPARAM_MIP_BRANCH_LIMIT,
                               bl >= 0 && bl < 2147483647.0 ? static_cast<int>(bl) : -1);
  (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0);
  KXfreeMIPSolutionMemory(m);
  rc = KXsolveMIP(m, pnStatus);
  (void)KXsetModelDouParameter(m, KX_DPARAM_MIP_TIMLIM, mipTime);
  (void)KXsetModelIntParameter(m, KX_IPARAM_MIP_BRANCH_LIMIT, branchLimit);
  (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, lpPrint);
  mdl_free_gop_solution(&m->pGopSolution);
  if (m->pMipSolution) {
    const int arc = mdl_alloc_gop_solution(m);
    if (arc) return arc;
    if (const int crc = gop_mipsol_to_gopsol(m->pMipSolution, m->pGopSolution, m->nVars)) return crc;
  }
  gop_trace(fp, "Line %6d: End Solving MILP \n", 1024);
  if (m->pGopSolution)
    gop_trace(fp, "Line %6d: objective = %12.8f, status = %d\n", 1025, m->pGopSolution->dObj,
              m->pGopSolution->nGopStatus);
  else
    gop_trace(fp, "%6d: Fail to find solution\n", 1026);
  return rc;
}

// The mixed-integer sub-model reports its incumbents to the host's new-point callback
// of the model solved, as that model holds it at each call; none when it has none.
void relay_new_points(KXmodel sub, KXmodel cbModel) {
  void *data = nullptr;
  if (mdl_gop_hook(cbModel, &data)) {
    mdl_relay_gop_as_incumbent(sub, cbModel);
  } else {
    sub->pfMIPCallback = nullptr;
    sub->pvMIPCbData = nullptr;
  }
}

bool linearisable(KXmodel m) {
  for (int k = 0; k < m->nOpCodeCount && m->paiOpCodes; ++k) {
    const int c = m->paiOpCodes[k];
    if (!lin_is_logical_op(c) && c != EP_MULTIPLY) return false;
  }
  return true;
}

// The records of a solved linear or linearised sub-model become the model's.
int take_linear_result(Call &c) {
  KXmodel m = c.toSolve, s = c.sub;
  mdl_free_gop_solution(&m->pGopSolution);
  mdl_free_mip_solution(&m->pMipSolution);
  mdl_free_lp_solution(&m->pSolution);
  int rc = 0;
  const bool subInt = is_integer(s), modelInt = is_integer(m);
  if (subInt && s->pMipSolution) {
    if (modelInt) {
      rc = mdl_init_mip_solution(m);
      rc = rc ? rc : gop_copy_mipsol(s->pMipSolution, m->pMipSolution, s->nVars, m->nVars);
    } else {
      rc = mdl_init_lp_solution(m);
      rc = rc ? rc : gop_mipsol_to_lpsol(s->pMipSolution, m->pSolution, s->nVars, m->nVars, m->nCons);
    }
    rc = rc ? rc : mdl_alloc_gop_solution(m);
    rc = rc ? rc : gop_mipsol_to_gopsol(s->pMipSolution, m->pGopSolution, m->nVars);
    gop_trace(c.fp, "Line %6d: End Solving completely linearizable MILP \n", 1031);
  } else if (!subInt && s->pSolution) {
    if (modelInt) {
      rc = mdl_init_mip_solution(m);
      rc = rc ? rc : gop_lpsol_to_mipsol(s->pSolution, m->pMipSolution, s->nVars, m->nVars);
    } else {
      rc = mdl_init_lp_solution(m);
      rc = rc ? rc : gop_copy_lpsol(s->pSolution, &m->pSolution, s->nVars, m->nVars, s->nCons, m->nCons);
    }
    rc = rc ? rc : mdl_alloc_gop_solution(m);
    rc = rc ? rc : gop_lpsol_to_gopsol(s->pSolution, m->pGopSolution, m->nVars);
    gop_trace(c.fp, "Line %6d: End Solving linearizable LP \n", 1032);
  }
  if (!rc) result_line(c.fp, m);
  return rc;
}

// Recomputes the columns eliminated by the classification in the sub-model's point.
int recover_eliminated(Call &c, double *x) {
  if (!x) return 0;
  KXmodel holder = c.quad ? c.quad : c.toSolve;
  return gop_qsub_recover_eliminated(c.sub, holder, x);
}

// The sub-model's convex QP or cone solution becomes the model's.
int take_direct_result(Call &c, bool integer) {
  KXmodel m = c.toSolve, s = c.sub;
  int rc = recover_eliminated(c, integer ? (s->pMipSolution ? s->pMipSolution->padX : nullptr)
                                         : (s->pSolution ? s->pSolution->padX : nullptr));
  if (rc) return rc;
  if ((rc = fresh_records(m))) return rc;
  if (integer && s->pMipSolution) {
    rc = mdl_init_mip_solution(m);
    rc = rc ? rc : gop_copy_mipsol(s->pMipSolution, m->pMipSolution, s->nVars, m->nVars);
    rc = rc ? rc : gop_mipsol_to_gopsol(m->pMipSolution, m->pGopSolution, m->nVars);
  } else if (!integer && s->pSolution) {
    rc = mdl_init_lp_solution(m);
    rc = rc ? rc : gop_copy_lpsol(s->pSolution, &m->pSolution, s->nVars, m->nVars, s->nCons, m->nCons);
    KXmodel holder = c.quad ? c.quad : m;
    if (!rc && holder->nCons == m->nCons && holder->nVars == m->nVars) {
      LpNlpSolution *d = m->pSolution;
      rc = gop_qsub_fold_defined_reduced_costs(s, m->nVars, m->nCons, d->padDj);
      if (!rc && s->nCones == 0) rc = gop_qsub_singleton_row_duals(holder, d->padX, d->padY, d->padDj);
      rc = rc ? rc : gop_qsub_recover_duals(holder, d->padX, d->padY, d->padDj);
    }
    // A cone program's multipliers belong to its cones; the model's come from its
    // linearisation at the point.
    if (!rc && s->nCones > 0) rc = gop_quadratic_point_duals(m, c.quad);
    rc = rc ? rc : gop_lpsol_to_gopsol(s->pSolution, m->pGopSolution, m->nVars);
  }
  return rc;
}

// One attempt of the barrier (attempt 0) or nonlinear solver on a convex or cone
// sub-model; true when it returned 0 with a status that has a point.
bool direct_attempt(Call &c, bool integer, int attempt, int *status) {
  KXmodel s = c.sub;
  const GopOptions *o = s->pGopOptions;
  int rc = 0;
  if (!integer) {
    (void)KXsetModelIntParameter(s, KX_IPARAM_SOLVER_TIMLMT,
                                 o->dTimeLimit >= 0 ? static_cast<int>(o->dTimeLimit) : -1);
    GopSolveScope scope(s);
    rc = KXoptimize(s, attempt == 0 ? 3 : 4, nullptr);
    *status = s->pSolution ? s->pSolution->nModelStatus : KX_STATUS_UNKNOWN;
  } else {
    (void)KXsetModelDouParameter(s, KX_DPARAM_MIP_TIMLIM, o->dTimeLimit);
    const double bl = o->dBranchLimit;
    (void)KXsetModelIntParameter(s, KX_IPARAM_MIP_BRANCH_LIMIT,
                                 bl >= 0 && bl < 2147483647.0 ? static_cast<int>(bl) : -1);
    (void)KXsetModelIntParameter(s, KX_IPARAM_LP_PRINTLEVEL, 0);
    relay_new_points(s, c.cbModel);
    (void)KXsetModelIntParameter(s, KX_IPARAM_MIP_TOPOPT, attempt == 0 ? 3 : 4);
    {
      GopSolveScope scope(s);
      rc = KXsolveMIP(s, nullptr);
    }
    *status = s->pMipSolution ? s->pMipSolution->nMipStatus : KX_STATUS_UNKNOWN;
  }
  return rc == 0 && lin_status_has_solution(*status);
}

// The box branch and bound on the sub-model (a fresh operation model when none is
// given); its result is mapped onto the model to solve.
int main_loop_road(Call &c, bool fresh) {
  KXmodel m = c.toSolve;
  int rc = 0;
  if (fresh) {
    if (c.sub) KXdeleteModel(&c.sub);
    if ((rc = derive(&c.sub, m, 0))) return rc;
  } else {
    (void)KXsetModelIntParameter(c.sub, KX_IPARAM_GOP_QUADMD, 0);
    if (!(c.sub->nInstructLoaded && c.sub->pInstructList) && (rc = KXloadData2Inst(c.sub))) return rc;
  }
  KXmodel s = c.sub;
  if ((rc = lin_recode_functions(s))) return rc;
  gop_trace(c.fp, "Line %6d: Continue KXsolvGOP_main()\n", 1041);
  // A nested solve stays silent unless its own print level asks for messages.
  if (c.nested && s->pGopOptions && !(s->pGopOptions->nPrintLevel & 2))
    s->pGopOptions->nPrintLevel = 0;
  mdl_forward_hooks(s, c.cbModel, HOOK_GOP);
  int runRc = 0;
  {
    GopSolveScope scope(s);
    runRc = KXsolveGOP_main(s, c.pnStatus);
  }
  const bool subInt = is_integer(s);
  if (has_point(s)) {
    double *gx = s->pGopSolution->padX;
    if ((rc = recover_eliminated(c, gx))) return rc;
    double *px = subInt ? (s->pMipSolution ? s->pMipSolution->padX : nullptr)
                        : (s->pSolution ? s->pSolution->padX : nullptr);
    const int len = subInt ? (s->pMipSolution ? s->pMipSolution->nXLen : 0)
                           : (s->pSolution ? s->pSolution->nVarsCap : 0);
    for (int j = 0; px && j < len && j < s->pGopSolution->nXLen; ++j) px[j] = gx[j];
  }
  if (s->pSolution || s->pMipSolution) {
    if ((rc = gop_copy_model_sol(s, m, subInt ? 1 : 0, -1))) return rc;
    // The operation model may have no integer columns left (the derivation fixed them)
    // while the model to solve keeps them: its result then belongs in a MIP record too,
    // which the integer getters read.
    if (!subInt && is_integer(m) && (rc = gop_copy_model_sol(s, m, 1, -1))) return rc;
  }
  if (s->pMipSolution && !s->pSolution) {
    if (!m->pSolution && (rc = mdl_init_lp_solution(m))) return rc;
    if ((rc = gop_mipsol_to_lpsol(s->pMipSolution, m->pSolution, s->nVars, m->nVars, m->nCons)))
      return rc;
  }
  // Integer columns that only the reformulation has: the run's record holds no duals
  // for the model's own rows, which then come from its linearisation at the point.  So
  // do those of a run on the classification's sub-model (not fresh), whose multipliers
  // belong to the columns and rows that rewrite its quadratic blocks.
  if ((subInt || !fresh) && !is_integer(m) && (rc = gop_quadratic_point_duals(m, c.quad))) return rc;
  if (s->pGopSolution) {
    if (!m->pGopSolution && (rc = mdl_alloc_gop_solution(m))) return rc;
    if ((rc = gop_copy_gopsol(s->pGopSolution, m->pGopSolution, m->nVars))) return rc;
  }
  gop_trace(c.fp, "Line %6d: End Solving NLP \n", 1042);
  if (s->pGopSolution)
    gop_trace(c.fp, "Line %6d: sub-model objective = %12.8f, status = %d\n", 1043,
              s->pGopSolution->dObj, s->pGopSolution->nGopStatus);
  result_line(c.fp, m);
  return runRc;
}

// The solved-as code (information item 2006) of the model and of the caller's model.
void solved_as(Call &c, int code) {
  c.toSolve->nGopInfoCache = code;
  c.model->nGopInfoCache = code;
}

// The sub-model's global record and its point become the model's, with the MIP
// record (integer model) or the LP/NLP record built from it and the model's own
// multipliers at the point.
int take_global_result(Call &c, bool integer) {
  KXmodel m = c.toSolve, s = c.sub;
  int rc = 0;
  if ((rc = fresh_records(m))) return rc;
  if ((rc = gop_copy_gopsol(s->pGopSolution, m->pGopSolution, m->nVars))) return rc;
  const GopSolution *g = m->pGopSolution;
  if (integer) {
    if ((rc = mdl_init_mip_solution(m))) return rc;
    MipSolution *mip = m->pMipSolution;
    if (s->pMipSolution && (rc = gop_copy_mipsol(s->pMipSolution, mip, s->nVars, m->nVars))) return rc;
    mip->dMipObj = g->dObj;
    mip->dBestBound = g->dBestBound;
    mip->nMipStatus = g->nGopStatus;
    for (int j = 0; j < mip->nXLen && j < g->nXLen; ++j) mip->padX[j] = g->padX[j];
  } else {
    if ((rc = mdl_init_lp_solution(m))) return rc;
    if (s->pSolution && (rc = gop_copy_lpsol(s->pSolution, &m->pSolution, s->nVars, m->nVars, s->nCons, m->nCons)))
      return rc;
    LpNlpSolution *lp = m->pSolution;
    lp->dPobj = g->dObj;
    lp->nModelStatus = lp->nPrimalStatus = g->nGopStatus;
    for (int j = 0; j < lp->nVarsCap && j < g->nXLen; ++j) lp->padX[j] = g->padX[j];
    // The sub-model's record holds the multipliers of its own rows and columns (those
    // of a cone program, or none), not the model's; these come from the model's
    // linearisation at the point.
    if ((rc = gop_quadratic_point_duals(m, c.quad))) return rc;
  }
  return 0;
}

// A cone sub-model whose free heads make its feasible set a union of cone programs.
int union_road(Call &c, bool integer) {
  KXmodel s = c.sub;
  (void)KXsetModelIntParameter(s, KX_IPARAM_MIP_PRINTLEVEL, 0);
  (void)KXsetModelIntParameter(s, KX_IPARAM_LP_PRINTLEVEL, 0);
  (void)KXsetModelIntParameter(s, KX_IPARAM_NLP_PRINTLEVEL, 0);
  int rc;
  {
    GopSolveScope scope(s);
    rc = gop_soc_union_solve(s, integer, c.pnStatus);
  }
  if (!has_point(s)) return rc;
  if (lin_status_has_solution(s->pGopSolution->nGopStatus)) {
    const int rrc = recover_eliminated(c, s->pGopSolution->padX);
    if (rrc) return rrc;
  }
  const int trc = take_global_result(c, integer);
  if (trc) return trc;
  gop_trace(c.fp, "Line %6d: End Solving union of SOCP \n", 1057);
  result_line(c.fp, c.toSolve);
  return rc;
}

// Steps after the shortcut: linearisation, classification and the solver roads.
int solve_nonlinear(Call &c) {
  KXmodel m = c.toSolve;
  int rc = 0;
  // Lists that an earlier global solve made from the model's data are made again: the
  // host's edits since then (right-hand sides, costs, quadratic terms) are in the data,
  // not in those lists.
  if (!m->pInstructList || !m->nInstructLoaded || m->nInstructFromSolve) {
    if ((rc = KXloadData2Inst(m))) return rc;
    if (!m->pInstructList || !m->nInstructLoaded) return KXERR_INSTRUCTION_LIST_NOT_LOADED;
    m->nInstructFromSolve = 1;
  }
  gop_trace(c.fp, "Line %6d: Check if completely linearizable\n", 1051);
  if (linearisable(m)) {
    int linearz = 0;
    (void)KXgetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, &linearz);
    (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, 3);
    if (c.sub) KXdeleteModel(&c.sub);
    rc = derive(&c.sub, m, 0);
    (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, linearz);
    if (rc) return rc;
    if (!has_nonlinear(c.sub)) {
      if (is_integer(c.sub)) relay_new_points(c.sub, c.cbModel);
      const int solveRc = gop_solve_lp_milp(c.sub, c.pnStatus, c.fp, c.flags, c.cbModel);
      if ((rc = take_linear_result(c))) return rc;
      KXdeleteModel(&c.sub);
      return solveRc;
    }
  }
  gop_trace(c.fp, "%6d: Check QP if convex or SOC\n", 1052);
  if (c.sub) KXdeleteModel(&c.sub);
  const GopOptions *o = m->pGopOptions;
  int quadChk = 0;
  (void)KXgetModelIntParameter(m, KX_IPARAM_NLP_QUADCHK, &quadChk);
  if (!((o->nQuadMd || quadChk) && (o->nPreLevel & 2))) return main_loop_road(c, true);
  int cls = -1;
  if (m->nQCnnz > 0) {
    gop_message(c.cbModel, c.flags, "\nPre-solving a QP problem\n");
    if ((rc = gopquadsub(&c.sub, m, &cls))) return rc;
  } else {
    bool quadOps = true;
    for (int k = 0; k < m->nOpCodeCount && m->paiOpCodes; ++k) {
      const int code = m->paiOpCodes[k];
      if (code != EP_MULTIPLY && code != EP_POWER && code != EP_SUMPROD && code != EP_SQR) quadOps = false;
    }
    if (quadOps) {
      (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_QUADCHK, 1);
      rc = derive(&c.quad, m, -6);
      (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_QUADCHK, quadChk);
      if (rc) return rc;
      if (c.quad->nQCnnz <= 0) {
        KXdeleteModel(&c.quad);
      } else {
        if ((rc = gopquadsub(&c.sub, c.quad, &cls))) return rc;
        gop_message(c.cbModel, c.flags, "\nPre-solve a QP problem\n");
      }
    }
  }
  const bool integer = is_integer(m);
  if (!c.sub || cls == -1 || cls == 1) return main_loop_road(c, true);
  if (cls == 2) {
    gop_message(c.cbModel, c.flags, "\nSolving a convex QP problem\n");
    gop_trace(c.fp, "Line %6d: Solving a convex QP problem\n", 1053);
    solved_as(c, integer ? 22 : 20);
    int status = KX_STATUS_UNKNOWN;
    bool ok = false;
    for (int attempt = 0; attempt < 2 && !ok; ++attempt) ok = direct_attempt(c, integer, attempt, &status);
    if (!ok) return KXERR_NUMERICAL_INSTABILITY;
    if (c.pnStatus) *c.pnStatus = status;
    if ((rc = take_direct_result(c, integer))) return rc;
    gop_message(c.cbModel, c.flags, "\nFind global optimum in QP\n");
    gop_trace(c.fp, "Line %6d: End Solving convex QP \n", 1054);
    result_line(c.fp, m);
    return 0;
  }
  if (cls == 3) {
    const int unions = gop_soc_union_count(c.sub);
    gop_message(c.cbModel, c.flags, unions ? "\nSolving union of SOCP problems\n" : "\nSolving a SOC problem\n");
    gop_trace(c.fp, unions ? "Line %6d: Solving union of SOC problems\n" : "Line %6d: Solving a SOC problem\n", 1056);
    if (unions > 20) return main_loop_road(c, true);
    if (unions > 0) return union_road(c, integer);
    solved_as(c, integer ? 17 : 12);
    int status = KX_STATUS_UNKNOWN;
    if (!direct_attempt(c, integer, 0, &status)) return main_loop_road(c, false);
    if (c.pnStatus) *c.pnStatus = status;
    if ((rc = take_direct_result(c, integer))) return rc;
    gop_message(c.cbModel, c.flags, "\nFind global optimum in SOC problem\n");
    gop_trace(c.fp, "Line %6d: End Solving SOCP \n", 1055);
    result_line(c.fp, m);
    return 0;
  }
  // Nonconvex quadratic: the doubly-nonnegative bound, else the box branch and bound.
  {
    GopSolveScope scope(c.sub);
    rc = dnn_bnb_solve(c.sub, c.pnStatus);
  }
  // A search stopped by the time limit or by the host ends the solve with what it found:
  // the general method would start its own clock and run past the limit.
  if (rc == KXERR_TIME_LIMIT_REACHED || rc == KXERR_USER_INTERRUPT) {
    const int stopRc = rc;
    if (c.sub->pGopSolution && lin_status_has_solution(c.sub->pGopSolution->nGopStatus)) {
      if ((rc = recover_eliminated(c, c.sub->pGopSolution->padX))) return rc;
      if ((rc = take_global_result(c, integer))) return rc;
    } else {
      if ((rc = fresh_records(m))) return rc;
      if (c.sub->pGopSolution &&
          (rc = gop_copy_gopsol(c.sub->pGopSolution, m->pGopSolution, m->nVars)))
        return rc;
    }
    return stopRc;
  }
  if (rc == KXERR_FEATURE_NOT_YET_SUPPORTED || !has_point(c.sub) ||
      !lin_status_has_solution(c.sub->pGopSolution->nGopStatus))
    return main_loop_road(c, false);
  if (rc) return rc;
  if ((rc = recover_eliminated(c, c.sub->pGopSolution->padX))) return rc;
  return take_global_result(c, integer);
}

int solve_gop(KXmodel model, int *pnStatus) {
  Call c;
  c.model = model;
  c.pnStatus = pnStatus;
  c.cbModel = model->pParentModel ? model->pParentModel : model;
  c.nested = model->pGopOptions->flg_in_gop != 0;
  c.flags = c.nested ? model->pGopOptions->nPrintLevel : gop_print_flags(model);
  // The global record describes one solve.  A record left by an earlier solve goes now:
  // a stop request or an error in the reduction or in a derived-model build ends this
  // solve before any road stores its own result, and the host would read the earlier
  // status, objective and counts as this solve's (an optimum for a solve that never
  // searched).  A nested call works on a record lent by its caller and keeps it.
  if (!c.nested && model->pGopSolution) mdl_free_gop_solution(&model->pGopSolution);
  if ((c.flags & 0x4000) && !(c.flags & 0x10000)) c.fp = std::fopen("gopopt.log", "w");
  gop_trace(c.fp, "Line %6d: Start KXsolveGOP\n", 1001);
  gop_trace(c.fp, "Line %6d: Perform model reduction\n", 1002);
  gop_message(c.cbModel, c.flags, "\nPerform model reduction\n");
  // The reduced model keeps no semicontinuous columns or sets: a model with them is
  // solved as it is.
  int rc = 0;
  // A column asked to lie at or beyond the infinity leaves the model without a point.
  if (opt_column_without_value(model) >= 0) c.redStatus = KX_STATUS_INFEASIBLE;
  else if (model->nSCVars > 0 || model->nSets > 0) c.redStatus = KX_STATUS_UNLOADED;
  else rc = KXmodelReduction(&c.reduced, model, &c.redStatus);
  if (rc) return rc;
  if (c.redStatus != KX_STATUS_LOADED && c.reduced) KXdeleteModel(&c.reduced);
  // The reduced model stands for the caller's in this solve: the models derived from it
  // call the host's new-point callback as the caller's model holds it now.
  if (c.reduced) mdl_forward_hooks(c.reduced, model, HOOK_GOP);
  gop_trace(c.fp, "Line %6d: Reduction status %d\n", 1004, c.redStatus);
  c.toSolve = c.redStatus == KX_STATUS_LOADED && c.reduced ? c.reduced : model;
  own(c.reduced);
  if (c.redStatus == KX_STATUS_INFEASIBLE) {
    if ((rc = record_infeasible(model))) return rc;
    gop_message(c.cbModel, c.flags, "\nFound model is infeasible\n");
    gop_trace(c.fp, "Line %6d: Found model is infeasible\n", 1003);
  } else if (!has_nonlinear(c.toSolve)) {
    rc = gop_solve_lp_milp(c.toSolve, pnStatus, c.fp, c.flags, c.cbModel);
    // Without a record of the solve there is nothing to map back.
    if (rc && !c.toSolve->pSolution && !c.toSolve->pMipSolution) return rc;
  } else {
    rc = solve_nonlinear(c);
  }
  // Map the result back onto the caller's model.
  if (c.redStatus == KX_STATUS_LOADED && c.reduced) {
    const int rrc = KXrestoreSolution(c.reduced, model);
    // The restoration maps the point, objective, bound and status; the run's counters
    // come along as the reduced model's record has them.
    if (!rrc && c.reduced->pGopSolution && model->pGopSolution) {
      GopSolution *d = model->pGopSolution;
      const GopSolution keep = *d;
      *d = *c.reduced->pGopSolution;
      d->padX = keep.padX;
      d->nXLen = keep.nXLen;
      d->dObj = keep.dObj;
      d->dBestBound = keep.dBestBound;
      d->nGopStatus = keep.nGopStatus;
    }

    KXdeleteModel(&c.reduced);
    if (rrc && !rc) rc = rrc;
  }
  if (c.quad) KXdeleteModel(&c.quad);
  if (c.sub) KXdeleteModel(&c.sub);
  gop_report_objective_at_point(model);
  if (pnStatus && model->pGopSolution) *pnStatus = model->pGopSolution->nGopStatus;
  gop_send_statistics(model, c.cbModel, c.flags);
  return rc;
}

}  // namespace

KXAPI int KXsolveGOP(KXmodel pModel, int *pnStatus) {
  // The status is unknown until a road of the solve writes its own: a stop request or an
  // error in the reduction, in a derived-model build or in the set-up ends the call
  // before any road has, and leaves this one.
  if (pnStatus) *pnStatus = KX_STATUS_UNKNOWN;
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (!pModel->pGopOptions) return KXERR_ILLEGAL_NULL_POINTER;
  ReducedChainHold hold(pModel);
  int rc = 0;
  if (pModel->nLoadState != KX_STATUS_UNLOADED) rc = opt_check_data_numbers(pModel, pnStatus);
  if (!rc) {
    try {
      rc = solve_gop(pModel, pnStatus);
    } catch (const std::bad_alloc &) {
      if (pModel->pGopOptions) pModel->pGopOptions->flg_in_gop = 0;
      rc = KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  // The run's own result is the model's last error (the error information item): the
  // main loop records its result on the model it searched, a derived one, and an earlier
  // solve's error (a stop, say) must not outlive a run that ended well.
  pModel->nLastError = rc;
  return rc;
}
