// The initial search of a global run, between the derived models and the root box: a
// local MINLP or NLP solve of the operation model looks for a first point, the
// re-optimisation variants try to improve it, the acceptance makes it the incumbent,
// and further passes repeat the search with automatic derivatives, NLP presolve or MIP
// presolve switched when a pass found nothing (or, once, to look for a better point).
#include <algorithm>
#include <cmath>

#include "env/options/gop_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "global/gop.h"
#include "global/init_search.h"
#include "mip/mip_pending.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_helpers.h"

namespace {

// Gaps and improvements all pass through this measure before they meet r.eps or r.maxwid_tol. The
// order of a and b matters to the callers: the value tested for being the larger goes first.
double rd(const GopRun &r, double a, double b) { return gop_reldiff(r.optchkmd, a, b, r.flttol); }

// Returns false so that a search step can end with it directly. The false travels through one_pass
// to gop_init_search, which leaves its loop but still runs the option clean-up after it.
bool fail(GopRun &r, int rc) {
  r.errorcode = rc;
  r.done = true;
  return false;
}

// A local solve that ended with status 5 gives the later sub-solves more room.
void grow_limits(GopRun &r) {
  // The two bits are independent: lim_mode 3 adds both 120 to timlim and 4000 to itrlim. The
  // growth stays in r, so it adds up over repeated calls.
  if (r.lim_mode & 1) r.timlim += 120;
  if (r.lim_mode & 2) r.itrlim += 4000;
}

// flg_nonc_sol says that a point is at hand now and is cleared again by a failed search, while
// nothing in these functions clears point_seen, so a later pass still knows that an earlier one
// had a point. first_time keeps the earliest time, best_time the latest.
void point_found(GopRun &r, InitSearch &s, int status) {
  r.flg_nonc_sol = 1;
  s.point_seen = 1;
  const double t = tim_clock_seconds() - tim_to_seconds(r.start_clock);
  r.first_time = std::min(r.first_time, t);
  r.best_time = t;
  if (status == KX_STATUS_FEASIBLE) grow_limits(r);
}

void solution_callback(GopRun &r, double obj, const double *x) { gop_incumbent_callback(r, obj, x); }

// The local MINLP search of the operation model, repeated with a cut-off and a third
// of the branches while each solve improves on the one before.  False when the run ends.
bool minlp_search(GopRun &r, InitSearch &s) {
  KXmodel O = r.Omodel, I = r.Imodel;
  gop_trace(r.fp, "Line %6d: Starting local MINLP search\n", 1201);
  int rc = gop_clip_binary_bounds(O);
  if (rc) return fail(r, rc);
  // The incumbent's value is what the first solve must beat to earn a retry; after that s.objval
  // moves to each improving value.
  s.objval = r.glob_objval;
  const int savedBranchLimit = O->pMipOptions->nBranchLimit;
  MipSolution *kept = nullptr;  // the record of the solve before a retry
  bool retry = false;
  int status = 0;
  for (;;) {
    r.MIP_count += 1;
    gop_set_subsolve_limits(r, O, 1);
    if (r.done) break;
    gop_trace(r.fp, "Line %6d: call gopsub_kxsolvemip, time = %f, time_limit = %f, iter_limit = %f\n", 1202,
              tim_clock_seconds() - tim_to_seconds(r.start_clock), r.timlim, r.itrlim);
    rc = gopsub_kxsolvemip(O, nullptr, I);
    // A nonzero answer from the host replaces the solver's code. The loop is left by break, not
    // return, so that the kept record and the branch limit are still dealt with below.
    if (const int p = gop_poll_callback(r.logModel, r.start_wall, r.time_left)) {
      rc = p;
      break;
    }
    const MipSolution *m = O->pMipSolution;
    if (m) {
      gop_add_subsolve_counts(r, O, 1, 1);
      gop_sums_to_gopsol(r);
      if (I->pMipSolution) gop_mipsol_add_counters(m, I->pMipSolution);
      s.init_mip_bound = std::min(s.init_mip_bound, m->dBestBound);
    }
    // Values of the record in the internal sense.
    const bool usable = lin_is_tolerated_error(rc) && m &&
                        (m->nMipStatus == 1 || m->nMipStatus == 2 || m->nMipStatus == 5 || m->nMipStatus == 7 ||
                         m->nMipStatus == 8);
    const double obj = m ? r.objsense * m->dMipObj : 1e30, bound = m ? r.objsense * m->dBestBound : -1e30;
    // A retry needs both an open gap between the point and its own bound and a real gain over the
    // best value so far. Without the second test the loop could repeat on equal points.
    if (usable && rd(r, obj, bound) > r.eps && rd(r, s.objval, obj) > r.eps) {
      // The margin is the larger of eps and eps times |objval|: with eps 1e-6 and objval 2000 it
      // is 0.002, so the internal cut-off is 1999.998. The factor objsense turns it back to the
      // model's own sense.
      const double cut = r.objsense * (s.objval - std::max(r.eps, r.eps * std::fabs(s.objval)));
      s.objcut = cut;
      grow_limits(r);
      s.objval = obj;
      O->pMipOptions->nBranchLimit = m->nBranchCount / 3;
      if (std::fabs(cut) < 1e30) (void)KXsetModelDouParameter(O, KX_DPARAM_MIP_CUTOFFOBJ, cut);
      mdl_free_mip_solution(&kept);
      // Ownership of the record moves to kept. The model's pointer must be nulled, or the next
      // solve and this function would both hold the same record.
      kept = O->pMipSolution;
      O->pMipSolution = nullptr;
      retry = true;
      gop_trace(r.fp, "Line %6d: Reopt pre local MINLP search: branch limit=%d objcut=%e\n", 1203,
                O->pMipOptions->nBranchLimit, cut);
      continue;
    }
    // The retry ran under a cut-off and a smaller branch limit, so it may end with no point or a
    // worse one. If the first solve gave 90 and the retry gave nothing usable, the record with 90
    // goes back into the operation model.
    if (retry && kept) {
      const bool keepLast = usable && rd(r, obj, r.objsense * kept->dMipObj) <= r.eps;
      if (keepLast) {
        mdl_free_mip_solution(&kept);
      } else {
        mdl_free_mip_solution(&O->pMipSolution);
        O->pMipSolution = kept;
        kept = nullptr;
      }
    }
    O->pMipOptions->nBranchLimit = savedBranchLimit;
    break;
  }
  // Frees a record still held when the loop ended early, on r.done or a callback code; after a
  // normal end kept is already null. The branch limit below is put back for the same early exits.
  mdl_free_mip_solution(&kept);
  O->pMipOptions->nBranchLimit = savedBranchLimit;
  if (r.done) return false;
  if (rc == KXERR_INTERNAL_ERROR || rc == KXERR_NUMERICAL_INSTABILITY || rc == 11) {
    status = KX_STATUS_NUMERICAL_ERROR;
  } else if (lin_is_tolerated_error(rc)) {
    status = O->pMipSolution ? O->pMipSolution->nMipStatus : KX_STATUS_UNKNOWN;
  } else {
    return fail(r, rc);
  }
  s.optstat = status;
  if (status == 1 || status == 5 || status == 8) {
    point_found(r, s, status);
    solution_callback(r, O->pMipSolution->dMipObj, O->pMipSolution->padX);
  } else if (status == KX_STATUS_UNBOUNDED) {
    // An unbounded local solve settles the whole run: the global status is set and the false
    // return stops further passes, with errorcode left as it was.
    r.glob_status = KX_STATUS_UNBOUNDED;
    r.flg_nonc_sol = 0;
    r.done = true;
    return false;
  } else {
    r.flg_nonc_sol = 0;
  }
  if (r.flg_nonc_sol && O->pMipSolution) {
    // The value is read again from the record that was finally chosen, because s.objval may belong
    // to another solve than the point now in the operation model.
    s.objval = r.objsense * O->pMipSolution->dMipObj;
    double pf = 0.0, intf = 0.0;
    int nerr = 0;
    GopSolveScope scope(O);
    // The larger of the two violation measures counts. A failed check or any evaluation error
    // gives 1e30, so that such a point ranks as infeasible instead of passing with the zeros set
    // above.
    s.pfeas = mpre_solution_violations(O, &pf, &intf, &nerr, 1, 0) == 1 && !nerr
                  ? std::max(std::fabs(pf), std::fabs(intf))
                  : 1e30;
  }
  gop_trace(r.fp, "Find sol with presolv-mipsol: flg_nonc_sol=%d objval=%e pfeas=%e\n", r.flg_nonc_sol, s.objval,
            s.pfeas);
  return true;
}

// The local NLP (or LP) search of the operation model.  False when the run ends.
bool nlp_search(GopRun &r, InitSearch &s) {
  KXmodel O = r.Omodel, I = r.Imodel;
  gop_trace(r.fp, "Line %6d: Starting local NLP search\n", 1204);
  gop_set_subsolve_limits(r, O, 0);
  if (r.done) return false;
  int rc = 0;
  // Any nonlinear variable, matrix entry or objective part sends the model to the local NLP
  // method; a purely linear one goes to the LP solver, and the two are counted apart.
  if (O->nNLPVars > 0 || O->nNLPnnz + O->nNLPobj > 0) {
    r.NLP_count += 1;
    rc = gopsub_kxoptimize(O, I->pGopOptions->local_solve_method, nullptr, I);
  } else {
    r.LP_count += 1;
    rc = gopsub_kxoptimize(O, r.lp_solver_type, nullptr, I);
  }
  // Nothing is detached or switched in this function, so a callback code can end the run at once.
  if (const int p = gop_poll_callback(r.logModel, r.start_wall, r.time_left)) return fail(r, p);
  if (O->pSolution) {
    gop_add_subsolve_counts(r, O, 0, 0);
    gop_sums_to_gopsol(r);
    if (I->pSolution) gop_lpsol_add_iters(O->pSolution, I->pSolution);
  }
  int status = 0;
  if (rc == KXERR_INTERNAL_ERROR || rc == KXERR_NUMERICAL_INSTABILITY || rc == 11)
    status = KX_STATUS_NUMERICAL_ERROR;
  else if (lin_is_tolerated_error(rc))
    status = O->pSolution ? O->pSolution->nModelStatus : KX_STATUS_UNKNOWN;
  else
    return fail(r, rc);
  s.optstat = status;
  if (status == 1 || status == 2 || status == 5 || status == 8) {
    point_found(r, s, status);
    solution_callback(r, O->pSolution->dPobj, O->pSolution->padX);
    s.objval = r.objsense * O->pSolution->dPobj;
    s.pfeas = O->pSolution->dPinfeas;
  } else {
    // Any other status only clears the flag and does not end the run, which leaves gop_init_search
    // free to try a pass with switched options.
    r.flg_nonc_sol = 0;
  }
  gop_trace(r.fp, "Find sol with presolv-sol: flg_nonc_sol=%d objval=%e pfeas=%e\n", r.flg_nonc_sol, s.objval,
            s.pfeas);
  return true;
}

// Lets a retry go ahead even when no pass has seen a point. Mode 0 on either side counts as
// narrow; otherwise the objective variable's bounds decide, first those of the operation model,
// then the copies kept with the input model. Without an objective variable the answer is no.
bool objective_range_narrow(const GopRun &r) {
  if (r.opt_model_mode == 0 || r.Imodel->pGopOptions->opt_model_mode == 0) return true;
  const int j = r.obj_var;
  if (j < 0) return false;
  KXmodel O = r.Omodel;
  if (j < O->nVars && rd(r, O->padU[j], O->padL[j]) <= r.maxwid_tol) return true;
  const NlpVarData *iv = r.Imodel->pInstructList->pVars;
  return j < iv->nCount && iv->padLowerCopy && iv->padUpperCopy &&
         rd(r, iv->padUpperCopy[j], iv->padLowerCopy[j]) <= r.maxwid_tol;
}

// Called before a repeated pass switches its options, so that the pass does not pick up the solver
// state or solution records of the one before.
void free_omodel_solution(GopRun &r) {
  KXfreeSolverMemory(r.Omodel);
  KXfreeSolutionMemory(r.Omodel);
}

void set_autoderiv(GopRun &r, int value) {
  r.Imodel->pNlpOptions->nAutoDeriv = value;
  r.Omodel->pNlpOptions->nAutoDeriv = value;
}

// The input model's value alone picks the new mode: 0 becomes 2, anything else becomes 0, for both
// models. The old values are saved separately as they may differ. There is one save slot, and
// autodev_retry_done keeps this to one call per search.
void save_toggle_autoderiv(GopRun &r, InitSearch &s) {
  s.saved_ad_I = r.Imodel->pNlpOptions->nAutoDeriv;
  s.saved_ad_O = r.Omodel->pNlpOptions->nAutoDeriv;
  set_autoderiv(r, s.saved_ad_I == 0 ? 2 : 0);
}

void restore_autoderiv(GopRun &r, const InitSearch &s) {
  r.Imodel->pNlpOptions->nAutoDeriv = s.saved_ad_I;
  r.Omodel->pNlpOptions->nAutoDeriv = s.saved_ad_O;
}

// One pass from its start; false when the run ends.
bool one_pass(GopRun &r, InitSearch &s) {
  // With a point already at hand the search is skipped and the pass only re-optimises it. A
  // better-point pass must therefore clear flg_nonc_sol first.
  if (!r.flg_nonc_sol) {
    if (const int rc = gop_init_feasible_variant(r, s)) return fail(r, rc);
    if (r.done) return false;
    if (!r.flg_nonc_sol && !r.global_sol_found) {
      if (r.om_mip ? !minlp_search(r, s) : !nlp_search(r, s)) return false;
    }
  }
  if (const int rc = gop_init_reopt(r, s)) return fail(r, rc);
  if (r.done) return false;
  s.obj_range_narrow = objective_range_narrow(r);
  if (r.opt_model_mode == 0 && r.flg_nonc_sol && r.Rmodel) {
    if (const int rc = gop_copy_model_sol(r.Rmodel, r.Omodel, r.om_mip ? 1 : 0, r.obj_var)) return fail(r, rc);
  }
  return true;
}

}  // namespace

void gop_init_search(GopRun &r) {
  if (r.done) return;
  if (!(r.prelevel & 2) || !r.use_nlpsolve || r.heu_mode == 4) return;
  KXmodel I = r.Imodel, O = r.Omodel;
  InitSearch s;
  // The input model's MIP options as the host left them: the cut-off of a better-point
  // pass is only for this search.
  const MipOptions hostMip = *I->pMipOptions;
  gop_message(r.logModel, r.gop_print_flags,
              r.om_feas ? "Searching for a better solution...\n" : "Searching for an initial solution...\n");
  gop_trace(r.fp, "Line %6d: Begin pre-solving\n", 1205);
  if (r.om_feas) s.objval = r.glob_objval;
  // True only while the MIP presolve switch is in force; mippres_retry_done stays set afterwards,
  // to bar a second try.
  bool mippresActive = false;
  // Each continue starts another pass. For a MIP without incumbent, with all three retry bits set,
  // a narrow objective range and no point ever found, the passes are: plain, derivatives switched,
  // NLP presolve switched, MIP presolve switched, then both presolves switched. Acceptance follows
  // the fifth.
  for (;;) {
    if (!one_pass(r, s)) break;
    const double gap = rd(r, r.glob_objval, r.glob_floorval);
    // End of an autodev pass.
    if (s.autodev_pass) {
      // Undone before the retry tests below, so that a following presolve pass runs with the saved
      // derivative mode.
      restore_autoderiv(r, s);
      I->pNlpOptions->dFeasTol = s.saved_ft_I;
      O->pNlpOptions->dFeasTol = s.saved_ft_O;
      s.autodev_pass = 0;
    }
    if ((r.prelevel & 0x80) && (s.point_seen || s.obj_range_narrow) && !r.flg_nonc_sol && !s.autodev_retry_done &&
        gap > r.eps) {
      free_omodel_solution(r);
      s.saved_ft_I = I->pNlpOptions->dFeasTol;
      s.saved_ft_O = O->pNlpOptions->dFeasTol;
      save_toggle_autoderiv(r, s);
      s.autodev_pass = s.autodev_retry_done = 1;
      gop_trace(r.fp, "Reopt0 with autodev for good sol\n");
      continue;
    }
    // The else matters: a pass that has just tried the NLP presolve is not followed by another of
    // the same kind, and control moves on to the MIP presolve test.
    if (s.nlppres_pass) {
      I->pNlpOptions->nPreLevel = s.saved_np_I;
      O->pNlpOptions->nPreLevel = s.saved_np_O;
      s.nlppres_pass = 0;
    } else if ((r.prelevel & 0x200) && !r.flg_nonc_sol && !(r.om_mip && r.om_feas) && gap > r.eps) {
      free_omodel_solution(r);
      s.saved_np_I = I->pNlpOptions->nPreLevel;
      s.saved_np_O = O->pNlpOptions->nPreLevel;
      const int v = s.saved_np_I ? 0 : 126;
      I->pNlpOptions->nPreLevel = O->pNlpOptions->nPreLevel = v;
      s.nlppres_pass = 1;
      gop_trace(r.fp, "Reopt0 with nlppres for good sol\n");
      continue;
    }
    if ((r.prelevel & 0x100) && r.om_mip) {
      if (s.mippres_retry_done) {
        if (mippresActive) {
          I->pMipOptions->nPreLevel = s.saved_mp_I;
          O->pMipOptions->nPreLevel = s.saved_mp_O;
          mippresActive = false;
        }
      } else if (!r.flg_nonc_sol && !r.om_feas && gap > r.eps) {
        free_omodel_solution(r);
        s.saved_mp_I = I->pMipOptions->nPreLevel;
        s.saved_mp_O = O->pMipOptions->nPreLevel;
        const int v = s.saved_mp_I ? 0 : 126;
        I->pMipOptions->nPreLevel = O->pMipOptions->nPreLevel = v;
        s.mippres_retry_done = 1;
        mippresActive = true;
        gop_trace(r.fp, "Reopt0 with mippres for good sol\n");
        continue;
      }
    }
    if (const int rc = gop_init_accept(r, s)) {
      fail(r, rc);
      break;
    }
    if (r.done) break;
    if (r.Rmodel) KXdeleteModel(&r.Rmodel);
    // The gap is taken anew because the acceptance may have moved the incumbent's value.
    const double gap2 = rd(r, r.glob_objval, r.glob_floorval);
    bool better = (r.prelevel & 0x80) && r.flg_nonc_sol && !s.autodev_retry_done && !r.global_sol_found &&
                  gap2 > r.eps &&
                  (r.opt_model_mode == 1 ||
                   (r.opt_model_mode == 0 && rd(r, r.glob_objval, r.glob_floor_init) > r.eps));
    if (better && r.om_mip) {
      double tot = 0.0;
      {
        GopSolveScope scope(O);
        (void)KXgetInfo(O, KX_DINFO_MIP_TOT_TIME, &tot);
      }
      // tot stays 0 when the time cannot be read, which counts as a short solve. After more than
      // 10 the pass is repeated only if the incumbent is still away from the MIP bound.
      better = r.has_discont_op && s.point_seen &&
               (tot <= 10 || rd(r, r.glob_objval, r.objsense * s.init_mip_bound) > r.eps);
    }
    if (better) {
      r.timlim *= 0.5;
      s.autodev_retry_done = 1;
      r.flg_nonc_sol = 0;
      if (r.om_mip) {
        // With glob_ceilval 50 and eps 1e-6 the margin is 5e-5, so the next search must get below
        // 49.99995 in the internal sense. Without a finite ceiling no cut-off is set.
        double cut = r.objsense * (r.glob_ceilval - std::max(r.eps, r.eps * std::fabs(r.glob_ceilval)));
        if (std::fabs(cut) < 1e30) {
          (void)KXsetModelParameter(O, KX_DPARAM_MIP_CUTOFFOBJ, &cut);
          (void)KXsetModelParameter(I, KX_DPARAM_MIP_CUTOFFOBJ, &cut);
        }
      }
      free_omodel_solution(r);
      save_toggle_autoderiv(r, s);
      gop_trace(r.fp, "Reopt0 with autodev for better sol\n");
      continue;
    }
    // A better-point pass does not set autodev_pass, so the top of the loop does not undo its
    // switch. It is undone here when no point is at hand and stays in force otherwise.
    if (s.autodev_retry_done && !r.flg_nonc_sol) restore_autoderiv(r, s);
    break;
  }
  // A pass that ended the run leaves no switched option behind.
  if (s.autodev_pass) {
    I->pNlpOptions->dFeasTol = s.saved_ft_I;
    O->pNlpOptions->dFeasTol = s.saved_ft_O;
  }
  if (s.nlppres_pass) {
    I->pNlpOptions->nPreLevel = s.saved_np_I;
    O->pNlpOptions->nPreLevel = s.saved_np_O;
  }
  // Only the operation model needs this, since the next line puts back the input model's whole MIP
  // option block, cut-off included.
  if (mippresActive) O->pMipOptions->nPreLevel = s.saved_mp_O;
  *I->pMipOptions = hostMip;
  gop_trace(r.fp, "Line %6d: End of presolving1\n", 1206);
}
