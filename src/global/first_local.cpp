// The first local solve of a run and the derived models of the box loop: a local solve
// of the whole model looks for a first incumbent, the relaxation's operators are
// scanned, and the operation and atomic models are built with their types, bounds,
// boxes and work arrays.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "env/options/gop_options.h"
#include "global/gop.h"
#include "global/interval/prop.h"
#include "global/relax/relax.h"
#include "global/run_state.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/il_helpers.h"

namespace {

// Prepares the box search in three steps that hand results on through GopRun. gop_first_local
// solves a scratch copy for an incumbent, gop_scan_operators records which kinds of operator
// occur, and gop_build_derived creates the models, arrays and pools. The last step must follow the
// other two, since it reads the incumbent flags of the first and logical_only and has_logical_op
// of the second. Each step returns at once when done is set, so an error or stop in one passes
// through the rest.
void fail(GopRun &r, int rc) {
  r.errorcode = rc;
  r.done = true;
}

// Calls fn on every operator word of the model's objective and row code.
template <typename Fn> void for_each_operator(KXmodel m, Fn fn) {
  const InstructionList *il = m ? m->pInstructList : nullptr;
  if (!il) return;
  for (const CodeBlock *b : {il->pObjectives, il->pRows}) {
    if (!b || !b->paiCode) continue;
    for (int f = 0; f < b->nFuncs; ++f)
      for (int k = b->paiBegin[f]; k < b->paiEnd[f];) {
        fn(b->paiCode[k]);
        // Steps over an instruction's operands as well, so that they are not taken for operators.
        // With a length of 2 for the pair 1063, 1005, the variable index 1005 is skipped instead
        // of being read as EP_POWER. The minimum of 1 keeps the loop moving if the length comes
        // back as zero or negative.
        k += std::max(1, lin_instruction_length(b->paiCode, k));
      }
  }
}

// Intersects the bounds of binary variables with 0 and 1 and never widens them: -3 to 5 becomes 0
// to 1, while a variable fixed at 1 stays fixed.
void clamp_binaries(KXmodel m) {
  NlpVarData *v = m->pInstructList ? m->pInstructList->pVars : nullptr;
  if (!v) return;
  for (int j = 0; j < v->nCount; ++j) {
    if (v->pachType[j] != 'B') continue;
    v->padLower[j] = std::max(v->padLower[j], 0.0);
    v->padUpper[j] = std::min(v->padUpper[j], 1.0);
    // The instruction list can hold more variables than the model has columns, so the column
    // bounds are touched only for indices that exist there.
    if (j < m->nVars) {
      m->padL[j] = std::max(m->padL[j], 0.0);
      m->padU[j] = std::min(m->padU[j], 1.0);
    }
  }
}

// Copies the local solution of the Rmodel into the input model as its result.
int take_local_solution(GopRun &r) {
  // Returns 0 without copying when the solver left no solution record of the kind the run uses.
  KXmodel R = r.Rmodel, I = r.Imodel;
  int rc = 0;
  if (r.om_mip && R->pMipSolution) {
    MipSolution *s = R->pMipSolution;
    // A local solver's optimum proves nothing about the whole region, so the status is lowered
    // before the copy and the input model never receives the stronger claim from here.
    if (s->nMipStatus == KX_STATUS_OPTIMAL) s->nMipStatus = KX_STATUS_LOCAL_OPTIMAL;
    if (!I->pMipSolution && (rc = mdl_init_mip_solution(I))) return rc;
    if ((rc = gop_copy_mipsol(s, I->pMipSolution, R->nVars, I->nVars))) return rc;
    r.glob_status = I->pMipSolution->nMipStatus;
    rc = gop_mipsol_to_gopsol(I->pMipSolution, I->pGopSolution, I->nVars);
  } else if (!r.om_mip && R->pSolution) {
    LpNlpSolution *s = R->pSolution;
    if (s->nModelStatus == KX_STATUS_OPTIMAL) s->nModelStatus = s->nPrimalStatus = KX_STATUS_LOCAL_OPTIMAL;
    if (!I->pSolution && (rc = mdl_init_lp_solution(I))) return rc;
    if ((rc = gop_copy_lpsol(s, &I->pSolution, R->nVars, I->nVars, R->nCons, I->nCons))) return rc;
    r.glob_status = I->pSolution->nModelStatus;
    rc = gop_lpsol_to_gopsol(I->pSolution, I->pGopSolution, I->nVars);
  }
  return rc;
}

}  // namespace

// A missing local point is not an error: flg_nonc_sol stays or drops to 0, the later blocks are
// skipped and the run goes on. Only codes that are not tolerated, an interrupt, failed copies or
// memory, and an unbounded integer solve end it.
void gop_first_local(GopRun &r) {
  if (r.done || !r.pre_search) return;
  KXmodel I = r.Imodel;
  gop_message(r.logModel, r.gop_print_flags, "First Call Local Solver\n");
  gop_trace(r.fp, "Line %6d: First Call Local Solver\n", 1301);
  if (r.Rmodel) KXdeleteModel(&r.Rmodel);
  int rc = gop_derive(&r.Rmodel, I, 0);
  if (rc) return fail(r, rc);
  KXmodel R = r.Rmodel;
  gop_set_subsolve_limits(r, R, r.om_mip);
  if (r.done) return;
  // Held at 0 while the local solve runs and raised again before the host is polled.
  r.flg_gopbandb_fin = 0;
  int status = KX_STATUS_UNKNOWN;
  double objval = r.glob_objval, pfeas = 1e30;
  if (r.om_mip) {
    // Done on the derived model before the solve, so the input model's own bounds stay as they
    // were.
    clamp_binaries(R);
    r.MIP_count += 1;
    rc = gopsub_kxsolvemip(R, nullptr, I);
    // Numerical trouble and an expired limit become a status here instead of an error, which lets
    // the box search start without an incumbent.
    if (rc == KXERR_INTERNAL_ERROR || rc == KXERR_NUMERICAL_INSTABILITY) {
      status = KX_STATUS_NUMERICAL_ERROR;
    } else if (rc == KXERR_TIME_LIMIT_REACHED || rc == 2037) {
      status = KX_STATUS_UNKNOWN;
    } else if (lin_is_tolerated_error(rc)) {
      status = R->pMipSolution ? R->pMipSolution->nMipStatus : KX_STATUS_UNKNOWN;
    } else {
      return fail(r, rc);
    }
    if (status == 1 || status == 5 || status == 8) {
      r.flg_nonc_sol = 1;
      // Brought to minimisation sense: a maximum of 12 with objsense -1 is held as -12.
      objval = r.objsense * R->pMipSolution->dMipObj;
      pfeas = R->pMipSolution->dPfeas;
    } else if (status == KX_STATUS_UNBOUNDED) {
      // Ends the run by status alone; errorcode is not touched, so this is a result and not a
      // failure.
      r.glob_status = KX_STATUS_UNBOUNDED;
      r.done = true;
      return;
    } else {
      r.flg_nonc_sol = 0;
    }
  } else {
    r.NLP_count += 1;
    const int method = I->pGopOptions ? I->pGopOptions->local_solve_method : 4;
    rc = gopsub_kxoptimize(R, method, nullptr, I);
    if (rc == KXERR_INTERNAL_ERROR || rc == KXERR_NUMERICAL_INSTABILITY || rc == 11)
      status = KX_STATUS_NUMERICAL_ERROR;
    else if (lin_is_tolerated_error(rc))
      status = R->pSolution ? R->pSolution->nModelStatus : KX_STATUS_UNKNOWN;
    else
      return fail(r, rc);
    if (status == 1 || status == 2 || status == 5 || status == 8) {
      r.flg_nonc_sol = 1;
      objval = r.objsense * R->pSolution->dPobj;
      pfeas = R->pSolution->dPinfeas;
    }
  }
  gop_add_subsolve_counts(r, R, r.om_mip, 1);
  if (r.flg_nonc_sol) {
    // The local point is the run's incumbent from here on: it is both the first and,
    // until a better one is taken, the best solution.
    const double t = tim_clock_seconds() - tim_to_seconds(r.start_clock);
    r.first_time = std::min(r.first_time, t);
    r.best_time = t;
    const double *px = r.om_mip ? R->pMipSolution->padX : R->pSolution->padX;
    // The second multiplication by objsense undoes the first, so the callback sees the objective
    // in the model's own sense.
    mdl_call_gop_hook(I, objval * r.objsense, const_cast<double *>(px));
  }
  r.flg_gopbandb_fin = 1;
  if ((rc = gop_poll_callback(r.logModel, r.start_wall, r.time_left))) return fail(r, rc);
  if (r.flg_nonc_sol) {
    const int src = r.om_mip ? 1 : 0;
    // Comes before the check, so that the feasibility test judges the point as it stands after
    // this call.
    gop_snap_int_point(R, r.Imodel, src);
    int ok = 0, infRow = -1;
    double infeas = 0.0;
    // Bit 4 selects the other point check. Its memory error is nonzero and would pass for success,
    // so it is singled out before ok is read as a yes or no.
    if (r.relbrndmd & 4) {
      ok = gop_check_int_point(R, src);
      if (ok == KXERR_NOT_ENOUGH_MEMORY) return fail(r, ok);
    } else {
      ok = gop_check_point_feasible(R, src, &infRow, &infeas);
    }
    if (!ok) r.flg_nonc_sol = 0;
  }
  if (r.flg_nonc_sol) {
    double hi = 0.0, lo = 0.0;
    if (gop_eval_objective_range(R, &hi, &lo, r.om_mip ? 1 : 0, 1)) {
      r.flg_nonc_sol = 0;
    } else {
      // Takes the worse end of the evaluated range, so the ceiling is never too optimistic. For a
      // range of 7.9 to 8.1, minimising gives 8.1 and maximising gives -7.9, the larger of -7.9
      // and -8.1.
      const double v = r.objsense > 0 ? hi : r.objsense * lo;
      r.om_feas = 1;
      r.new_gop_sol_flag = 1;
      // Only a strictly better value replaces the ceiling; on a tie the earlier value and its
      // infeasibility stay, though the point still marks the run as feasible.
      if (v < r.glob_objval) {
        r.glob_objval = r.glob_ceilval = v;
        r.old_fes = pfeas;
      }
    }
  }
  // In the zero-objective mode the point is copied out only when the run's objective value is
  // below eps.
  if (r.flg_nonc_sol && (r.opt_model_mode != 0 || r.glob_objval < r.eps)) {
    if ((rc = take_local_solution(r))) return fail(r, rc);
  }
  if (r.flg_nonc_sol) {
    gop_message(r.logModel, r.gop_print_flags, "Find local solution, objvalue = %12.6f\n",
                r.objsense * r.glob_objval);
    gop_trace(r.fp, "Line %6d: Find local solution, objvalue = %12.6f\n", 1302,
              r.objsense * r.glob_objval);
  }
  // The iteration counts are published even when no local point was kept, because the work was
  // done either way.
  if (GopSolution *g = I->pGopSolution) {
    g->dSimIter = r.sim_iter;
    g->dBarIter = r.ipm_iter;
    g->dNlpIter = r.nlp_iter;
    g->anRefactor[0] = r.num_lufact_ok;
    g->anRefactor[1] = r.num_lufact_stb;
    g->anRefactor[2] = r.num_lufact_tot;
  }
}

// The flags come from the relaxation's code where it can be built, since that is what the search
// will meet, and otherwise from the input model. The derivative mode of the input model is settled
// at the same time.
void gop_scan_operators(GopRun &r) {
  if (r.done) return;
  KXmodel I = r.Imodel;
  r.flg_gopbandb_fin = 1;
  gop_trace(r.fp, "Line %6d: Setup relax model type 3 for logical func flag\n", 1303);
  int rc = gop_derive(&r.Cmodel, I, 3);
  // The relaxation's build polls the host; a stop asked there ends the run (a later poll
  // need not ask again).
  if (rc == KXERR_USER_INTERRUPT) return fail(r, rc);
  if (rc) {
    // A relaxation that cannot be made leaves the scan to the input model's own code.
    r.Cmodel = nullptr;
  }
  KXmodel scanned = r.Cmodel ? r.Cmodel : I;
  bool queue = false, logical = false, nonlinear = false, discont = false;
  for_each_operator(scanned, [&](int code) {
    // Words below the first operator code, such as the 0 of EP_NO_OP, belong to none of the four
    // classes.
    if (code < 1001) return;
    if (lin_is_queue_op(code)) queue = true;
    if (lin_is_logical_op(code)) logical = true;
    if (lin_is_nonlinear_op(code)) nonlinear = true;
    if (lin_is_discontinuous_op(code)) discont = true;
  });
  // The relaxation serves only this scan. After this line scanned may point to a deleted model and
  // must not be used.
  if (r.Cmodel) KXdeleteModel(&r.Cmodel);
  int autoderiv = 0;
  (void)KXgetModelIntParameter(I, KX_IPARAM_NLP_AUTODERIV, &autoderiv);
  // The order of the two tests matters. A queue operator turns mode 2 into 0, and a logical
  // operator then sets 2 regardless, so a model with both starts at 2, drops to 0 and ends at 2.
  if (queue && autoderiv == 2) autoderiv = 0;
  if (logical) autoderiv = 2;
  (void)KXsetModelIntParameter(I, KX_IPARAM_NLP_AUTODERIV, autoderiv);
  if (!nonlinear && logical) r.logical_only = 1;
  r.has_nl_op = nonlinear;
  r.has_logical_op = logical;
  r.has_discont_op = discont;
  gop_trace(r.fp, "Line %6d: Starting autodev=%d\n", 1304, autoderiv);
}

namespace {

// Chooses among three derivations: type -1 for ordinary models; type 0 for zero-objective models
// that are purely logical or have a tiny equality right-hand side; and for the remaining
// zero-objective models an atomic form made in two stages.
int build_omodel(GopRun &r) {
  KXmodel I = r.Imodel;
  const InstructionList *il = I->pInstructList;
  const CodeBlock *rows = il->pRows;
  // The smallest small right-hand side of the equality rows.
  int smallRow = -1;
  double smallRhs = 0.0;
  const double tiny = il->padConstants ? il->padConstants[4] : 5e-15;
  for (int i = 0; i < I->nCons; ++i) {
    if (I->pachConTypes[i] != 'E') continue;
    const double b = I->padB ? I->padB[i] : 0.0;
    // A row counts when its right-hand side is tiny but not zero. With epsw at 1e-6, a value of
    // 1e-8 qualifies, while 0 and 1 do not.
    if (std::fabs(b) < r.epsw && std::fabs(b) > tiny && (smallRow < 0 || b < smallRhs)) {
      smallRow = i;
      smallRhs = b;
    }
  }
  if (smallRow >= 0)
    gop_trace(r.fp, "Line %6d: Smallest RHS cons ndx=%d rhs=%12.8f\n", 1305, smallRow, smallRhs);
  int rc = 0;
  if (r.opt_model_mode != 0) {
    gop_trace(r.fp, "Line %6d: Build Omodel of type -1 Om\n", 1306);
    rc = gop_derive(&r.Omodel, I, -1);
  } else if (r.logical_only || smallRow >= 0) {
    gop_trace(r.fp, "Line %6d: Build Omodel of type 0 Om\n", 1307);
    rc = gop_derive(&r.Omodel, I, 0);
  } else {
    gop_trace(r.fp, "Line %6d: Build Omodel of type -1 Am\n", 1308);
    KXmodel tmp = nullptr;
    rc = gop_derive(&tmp, I, -1);
    if (!rc) {
      (void)KXsetModelIntParameter(tmp, KX_IPARAM_NLP_CR_ALG_REFORM, r.algreformmd);
      (void)KXsetModelIntParameter(tmp, KX_IPARAM_GOP_QUADMD, 0);
      // The reformulation settings are placed on the intermediate model, not on the input model,
      // so they shape this derivation and leave the input's parameters alone.
      rc = gop_derive(&r.Omodel, tmp, 1);
      if (!rc) {
        r.Omodel->relax_atomic_mark = 0;
        // The intermediate model goes: the operation model answers to the input model
        // (callbacks, host-call depth), not to a freed record.
        r.Omodel->pParentModel = I;
      }
    }
    // Outside the success branch, so the intermediate model is released when the second derivation
    // fails too.
    if (tmp) KXdeleteModel(&tmp);
  }
  (void)rows;
  return rc;
}

}  // namespace

// The order of the steps carries the work: types and objective variable first, then limits and
// bounds, then the arrays and incumbent that rely on them, then the atomic model derived from the
// finished operation model, and last the snapshot and box pools.
void gop_build_derived(GopRun &r) {
  if (r.done) return;
  KXmodel I = r.Imodel;
  int rc = build_omodel(r);
  if (rc) return fail(r, rc);
  KXmodel O = r.Omodel;
  NlpVarData *ov = O->pInstructList ? O->pInstructList->pVars : nullptr;
  const NlpVarData *iv = I->pInstructList->pVars;
  if (!ov) return fail(r, KXERR_INSTRUCTION_LIST_NOT_LOADED);
  const int n = ov->nCount;
  // Types: the Omodel's own kept aside, the input model's over its columns.
  r.otypes.assign(ov->pachType, ov->pachType + n);
  // Starts from the operation model's types and lets the input model's win on shared columns. With
  // 5 input variables and 7 here, entries 0 to 4 come from the input and 5 and 6 keep their own.
  r.itypes = r.otypes;
  for (int j = 0; j < std::min(n, iv->nCount); ++j) {
    r.itypes[j] = iv->pachType[j];
    ov->pachType[j] = iv->pachType[j];
    if (j < O->nVars && O->pachVarTypes) O->pachVarTypes[j] = iv->pachType[j];
  }
  ov->nIntCount = iv->nIntCount;
  if ((rc = gop_fix_start_point(O))) return fail(r, rc);
  // Objective variable and its defining row.
  const CodeBlock *oobj = O->pInstructList->pObjectives;
  // Recognises an objective that is nothing but one variable: the two words 1063, 7 make obj_var
  // 7. For any other objective, obj_var and obj_con are left as they were.
  if (oobj->nFuncs > 0 && oobj->paiEnd[0] - oobj->paiBegin[0] == 2 &&
      oobj->paiCode[oobj->paiBegin[0]] == EP_PUSH_VAR) {
    r.obj_var = oobj->paiCode[oobj->paiBegin[0] + 1];
    const CodeBlock *iobj = I->pInstructList->pObjectives;
    if (r.opt_model_mode != 0 && iobj->paiEnd[0] - iobj->paiBegin[0] == 2 &&
        iobj->paiCode[iobj->paiBegin[0]] == EP_PUSH_VAR)
      r.flg_new_obj_var = iobj->paiCode[iobj->paiBegin[0] + 1] != r.obj_var;
    const CodeBlock *orows = O->pInstructList->pRows;
    for (int i = 0; i < orows->nFuncs && r.obj_var >= 0; ++i) {
      const int b = orows->paiBegin[i], e = orows->paiEnd[i];
      // Code is in postfix order, so a row reading "expression minus objective variable" ends in
      // EP_PUSH_VAR, the index and EP_MINUS. With obj_var 7, the row 1063, 0, 1077, 1063, 7, 1002
      // matches. Requiring more than three words ensures there is an expression in front, and the
      // first match wins.
      if (orows->pachType[i] == 'E' && e - b > 3 && orows->paiCode[e - 1] == EP_MINUS &&
          orows->paiCode[e - 3] == EP_PUSH_VAR && orows->paiCode[e - 2] == r.obj_var) {
        r.obj_con = i;
        break;
      }
    }
  }
  gop_trace(r.fp, "Line %6d: obj_var=%d obj_con=%d in Om\n", 1309, r.obj_var, r.obj_con);
  if (r.maxwidmd == 1) {
    r.maxwid_tol = r.epsw;
    r.decompptmd = 0;
  } else {
    r.maxwid_tol = r.boxtol;
  }
  // Limits and fresh solver state.
  if (r.time_left >= 0) {
    // A negative time_left means no limit is passed on. Otherwise the model gets only what
    // remains: 60 seconds with 45 elapsed leaves 15, and nothing left ends the run here.
    const int left = r.time_left - gop_elapsed(r);
    if (left <= 0) {
      r.time_expired = 1;
      return fail(r, KXERR_TIME_LIMIT_REACHED);
    }
    (void)KXsetModelDouParameter(O, KX_DPARAM_GOP_TIMLIM, left);
  }
  // Must precede the incumbent transfer below, which creates a fresh solution record that this
  // would otherwise discard.
  KXfreeSolverMemory(O);
  KXfreeSolutionMemory(O);
  // A zero count from the input model is checked against the operation model, and if integers turn
  // up there, the count and the type array both follow it.
  if (ov->nIntCount == 0) {
    const int cnt = gop_count_integers(O);
    if (cnt > 0) {
      ov->nIntCount = cnt;
      if (O->pachVarTypes) std::memcpy(r.itypes.data(), O->pachVarTypes, std::min(n, O->nVars));
    }
  }
  r.n_intvar = ov->nIntCount;
  if (r.bndlim_mode == 1) {
    for (int j = 0; j < n; ++j) {
      // A newly introduced objective variable keeps its bounds, because the limit is meant for the
      // variables and could cut off valid objective values.
      if (j == r.obj_var && r.flg_new_obj_var) continue;
      const double L = r.bndlim;
      // A side is pulled in only if the interval still reaches the limited range, so bounds never
      // cross. With a limit of 100, -1e30 to 50 becomes -100 to 50, but -500 to -200 is left
      // alone.
      if (ov->padLower[j] < -L && ov->padUpper[j] >= -L) ov->padLower[j] = -L;
      if (ov->padUpper[j] > L && ov->padLower[j] <= L) ov->padUpper[j] = L;
      if (j < O->nVars) {
        if (O->padL[j] < -L && O->padU[j] >= -L) O->padL[j] = -L;
        if (O->padU[j] > L && O->padL[j] <= L) O->padU[j] = L;
      }
    }
  }
  int solver = 0;
  if (KXgetModelIntParameter(O, KX_IPARAM_NLP_SOLVER, &solver) == 0 && solver == 9) {
    (void)KXsetModelIntParameter(O, KX_IPARAM_NLP_SOLVER, 7);
    if (KXgetModelIntParameter(I, KX_IPARAM_NLP_SOLVER, &solver) == 0 && solver == 9) {
      // The input model is changed only if it held the same setting, and its old value is kept
      // because this alters a parameter of the caller's model.
      r.saved_nlp_solver = solver;
      (void)KXsetModelIntParameter(I, KX_IPARAM_NLP_SOLVER, 7);
    }
  }
  // relbrndmd is a set of independent bits; a value of 10 applies both this tolerance and the
  // group below.
  if (r.relbrndmd & 8) (void)KXsetModelDouParameter(O, KX_DPARAM_SOLVER_FEASTOL, r.flttol);
  if (r.relbrndmd & 2) {
    (void)KXsetModelDouParameter(O, KX_DPARAM_SOLVER_OPTTOL, r.flttol);
    (void)KXsetModelDouParameter(O, KX_DPARAM_NLP_FEASTOL, r.flttol);
    for (int p : {KX_IPARAM_LP_PRELEVEL, KX_IPARAM_NLP_PRELEVEL, KX_IPARAM_MIP_PRELEVEL})
      (void)KXsetModelIntParameter(O, p, 0);
    (void)KXsetModelDouParameter(O, KX_DPARAM_MIP_INTTOL, r.flttol);
    (void)KXsetModelDouParameter(O, KX_DPARAM_MIP_RELINTTOL, r.flttol);
  }
  (void)KXsetModelIntParameter(O, KX_IPARAM_NLP_CR_ALG_REFORM, r.algreformmd);
  (void)KXsetModelIntParameter(O, KX_IPARAM_NLP_LINEARZ, 1);
  for (int p : {KX_IPARAM_LP_PRINTLEVEL, KX_IPARAM_NLP_PRINTLEVEL, KX_IPARAM_MIP_PRINTLEVEL,
                KX_IPARAM_MIP_PREPRINTLEVEL})
    (void)KXsetModelIntParameter(O, p, 0);
  // Work arrays.
  r.x.assign(ov->padStart, ov->padStart + n);
  r.xstart = r.x;
  // A missing array gives an empty vector, since both ends of the range are then null.
  r.cost.assign(O->padC ? O->padC : nullptr, O->padC ? O->padC + O->nVars : nullptr);
  r.matval.assign(O->padAcoef ? O->padAcoef : nullptr, O->padAcoef ? O->padAcoef + O->nNonz : nullptr);
  // Taken while it still matches the coefficients just copied into r.matval, and put back once the
  // atomic model has been built.
  const int savedNonz = O->nNonz;
  if ((rc = gop_build_hessian_data(O))) return fail(r, rc);
  // The incumbent moves into the Omodel.
  if (r.om_feas && r.flg_nonc_sol && I->pGopSolution && I->pGopSolution->padX) {
    const GopSolution *g = I->pGopSolution;
    // Bounded by all three lengths, as the models and the stored point may differ in size; entries
    // beyond keep their start values.
    for (int j = 0; j < std::min({n, I->nVars, g->nXLen}); ++j) r.x[j] = g->padX[j];
    // Covers the case where the only added column is the objective variable in last place. With 4
    // input columns and 5 here, x[4] receives the incumbent's objective so that the point also
    // fits the defining row.
    if (O->nVars == I->nVars + 1 && r.obj_var == I->nVars) r.x[r.obj_var] = g->dObj;
    if (r.om_mip) {
      if ((rc = mdl_init_mip_solution(O))) return fail(r, rc);
      MipSolution *m = O->pMipSolution;
      for (int j = 0; j < std::min(n, m->nXLen); ++j) m->padX[j] = r.x[j];
      m->dMipObj = g->dObj;
      m->dBestBound = g->dBestBound;
      m->nMipStatus = g->nGopStatus;
    } else {
      if ((rc = mdl_init_lp_solution(O))) return fail(r, rc);
      LpNlpSolution *s = O->pSolution;
      for (int j = 0; j < std::min(n, s->nVarsCap); ++j) s->padX[j] = r.x[j];
      s->dPobj = g->dObj;
      s->dDobj = g->dBestBound;
      s->nModelStatus = s->nPrimalStatus = g->nGopStatus;
    }
  }
  // Atomic model.
  gop_trace(r.fp, "Line %6d: setup relax model of type 1 for atomic model\n", 1310);
  int reform = 0;
  (void)KXgetModelIntParameter(O, KX_IPARAM_NLP_CR_ALG_REFORM, &reform);
  const bool addBit = (r.corelevel & 2) && reform > 0 && !(reform & 0x80);
  if (addBit) (void)KXsetModelIntParameter(O, KX_IPARAM_NLP_CR_ALG_REFORM, reform | 0x80);
  rc = gop_derive(&r.Amodel, O, 1);
  // Restored before rc is examined, so the extra bit does not outlive a failed derivation. A
  // setting of 0x21 is 0xA1 during the call and 0x21 again afterwards.
  if (addBit) (void)KXsetModelIntParameter(O, KX_IPARAM_NLP_CR_ALG_REFORM, reform);
  if (rc) return fail(r, rc);
  bool unsupported = false;
  // The atomic model is scanned, not the input, because its code is what has to be bounded; one
  // refused operator is enough to end the run.
  for_each_operator(r.Amodel, [&](int code) {
    if (code >= 1001 && lin_is_nonlinear_op(code) && !gop_op_supported(code)) unsupported = true;
  });
  if (unsupported) return fail(r, KXERR_UNSUPPORTED_FUNCTION_FOR_GLOBAL_SOLVER);
  NlpVarData *av = r.Amodel->pInstructList ? r.Amodel->pInstructList->pVars : nullptr;
  if (r.has_logical_op && av && av->nIntCount > 0) {
    const int before = r.n_intvar;
    if ((rc = ia_infer_int_columns(r.Amodel))) return fail(r, rc);
    int gained = 0;
    for (int j = 0; j < std::min(n, av->nCount); ++j) {
      // Types are only tightened: a column may become binary, or go from continuous to integer,
      // but an integer or binary type is never loosened.
      if (av->pachType[j] == 'B' && r.itypes[j] != 'B') { r.itypes[j] = 'B'; ++gained; }
      else if (av->pachType[j] == 'I' && r.itypes[j] == 'C') { r.itypes[j] = 'I'; ++gained; }
    }
    gop_trace(r.fp, "Line %6d: Adjust/Propogate INT vars from %d to %d, gaining=%d\n", 1311, before,
              before + gained, gained);
  }
  O->nNonz = savedNonz;
  // Start of the search.
  rc = gop_run_snapshot(r);
  if (rc) return fail(r, rc);
  // Sizes the pool so that boxes times variables stays near a million: 50 variables give 20000
  // boxes, and beyond a million variables there is still one.
  const int boxes = std::max(1, 1000000 / std::max(n, 1));
  r.orig_box = gop_boxpool_new(1, n);
  r.curr_box = gop_boxpool_new(1, n);
  r.best_box = gop_boxpool_new(1, n);
  r.stpt_box = gop_boxpool_new(1, n);
  r.sol_pool = gop_boxpool_new(2, n);
  r.box_pool = gop_boxpool_new(boxes, n);
  if (!r.orig_box || !r.curr_box || !r.best_box || !r.stpt_box || !r.sol_pool || !r.box_pool)
    return fail(r, KXERR_NOT_ENOUGH_MEMORY);
}
