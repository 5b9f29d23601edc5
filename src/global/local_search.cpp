// The local search of a box: an objective cut-off on the operation model at the
// incumbent, the decision whether a local solve is worth making and with which time
// limit, and the local MIP or LP/NLP solve of the operation model from the relaxation's
// point.  A point found is left in the operation model's record for the box's
// re-optimisation variants.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "env/options/gop_options.h"
#include "global/box_loop.h"
#include "global/gop.h"
#include "global/relax/relax.h"
#include "global/reopt.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_helpers.h"

namespace {

// The gaps taken through this helper use the run's own check mode and flttol, so their results can
// be compared directly with eps or epsw.
double rd(const GopRun &r, double a, double b) { return gop_reldiff(r.optchkmd, a, b, r.flttol); }

// Pulls one end of the objective variable's range towards the incumbent, so that the local solve
// looks only for better points. Nothing changes without an objective variable or while glob_objval
// is still at 1e30, the mark for no incumbent.
void cut_objective(GopRun &r) {
  KXmodel O = r.Omodel;
  if (r.obj_var < 0 || r.opt_model_mode == 0 || r.maxwidmd != 0 || r.glob_objval >= 1e30) return;
  NlpVarData *v = O->pInstructList->pVars;
  const int j = r.obj_var;
  if (j >= O->nVars || j >= v->nCount) return;
  // glob_objval is held in minimising sense, and objsense turns the cut back into the model's own
  // sense. With eps 0.01 and glob_objval 10, minimising gives 10 - 0.0099 = 9.9901; maximising
  // with glob_objval -10 gives 10.0099.
  const double cut = r.objsense * (r.glob_objval - 0.99 * r.eps);
  if (r.objsense > 0) {
    const double u = std::min(cut, O->padU[j]);
    // A cut below the lower bound would leave an empty range, so it is dropped and the old bound
    // stays. Model and instruction list are written together because both hold the bound.
    if (u >= O->padL[j] && u <= O->padU[j]) O->padU[j] = v->padUpper[j] = u;
  } else {
    const double l = std::max(cut, O->padL[j]);
    if (l >= O->padL[j] && l <= O->padU[j]) O->padL[j] = v->padLower[j] = l;
  }
}

// The local solve of the operation model; sets r.flg_nonc_sol.  False when the run ends.
bool local_solve(GopRun &r, BoxIter &b) {
  KXmodel O = r.Omodel;
  // With no ceiling yet, glob_ceilval of 1e30 makes the cut 1e30 in size, and the tests below then
  // leave the solver's cut-off parameter alone.
  const double cut = r.objsense * (r.glob_ceilval + r.eps);
  int rc = 0, status = KX_STATUS_UNKNOWN;
  if (b.om_mip) {
    if (std::fabs(cut) < 1e30) (void)KXsetModelDouParameter(O, 322, cut);
    (void)KXsetModelIntParameter(O, KX_IPARAM_MIP_USECUTOFFOBJ, 0);
    r.MIP_count += 1;
    gop_set_subsolve_limits(r, O, 1);
    if (r.done) return false;
    rc = gopsub_kxsolvemip(O, nullptr, r.Imodel);
    // The poll comes before the solver's code is examined, so a stop asked for by the host ends
    // the run whatever the solve returned.
    if (const int prc = gop_poll_callback(r.logModel, r.start_wall, r.time_left)) {
      gop_box_fail(r, prc);
      return false;
    }
    gop_add_subsolve_counts(r, O, 1, 1);
    // Reaching a limit is no failure: the code is cleared and the status read below decides
    // whether the solve left a usable point.
    if (rc == KXERR_ITERATION_LIMIT_REACHED || rc == KXERR_TIME_LIMIT_REACHED || rc == 2037) {
      gop_trace(r.fp, "MIP solver Omodel reaches limit %d\n", rc);
      rc = 0;
    } else if (rc == KXERR_INTERNAL_ERROR || rc == KXERR_NUMERICAL_INSTABILITY) {
      // Numerical trouble is only marked on the box, with 4 here and 5 in the LP/NLP branch, and
      // the run goes on.
      b.mark_error = 4;
      rc = 0;
    } else if (rc && lin_is_tolerated_error(rc)) {
      rc = 0;
    } else if (rc) {
      gop_box_fail(r, rc);
      return false;
    }
    status = O->pMipSolution ? O->pMipSolution->nMipStatus : KX_STATUS_UNKNOWN;
    if (status == KX_STATUS_NUMERICAL_ERROR) b.mark_error = 4;
    r.flg_nonc_sol = status == 1 || status == 5 || status == 8;
  } else {
    if (std::fabs(cut) < 1e30) (void)KXsetModelDouParameter(O, KX_DPARAM_SOLVER_CUTOFFVAL, cut);
    gop_set_subsolve_limits(r, O, 0);
    if (r.done) return false;
    // Any nonlinear term, in a row or the objective, sends the model to the NLP method; otherwise
    // it is solved as a plain LP with the box's LP solver.
    if (O->nNLPnnz + O->nNLPobj > 0) {
      gop_reset_huge_bounds(O);
      r.NLP_count += 1;
      rc = gopsub_kxoptimize(O, r.Imodel->pGopOptions->local_solve_method, nullptr, r.Imodel);
      // Called straight after the solve, ahead of the exits below, so that it runs for failed
      // solves too.
      gop_tighten_model_bounds(O);
    } else {
      r.LP_count += 1;
      rc = gopsub_kxoptimize(O, b.box_lp_solver, nullptr, r.Imodel);
    }
    if (const int prc = gop_poll_callback(r.logModel, r.start_wall, r.time_left)) {
      gop_box_fail(r, prc);
      return false;
    }
    gop_add_subsolve_counts(r, O, 0, 0);
    status = O->pSolution ? O->pSolution->nModelStatus : 0;
    // A numerical failure may arrive as a return code or as status 11. Both are brought to status
    // 11, which is not among the statuses that count as a point found.
    if (rc == KXERR_INTERNAL_ERROR || rc == KXERR_NUMERICAL_INSTABILITY || status == 11) {
      b.mark_error = 5;
      status = 11;
      rc = 0;
    } else if (rc && lin_is_tolerated_error(rc)) {
      rc = 0;
    } else if (rc) {
      gop_box_fail(r, rc);
      return false;
    }
    r.flg_nonc_sol = status == 1 || status == 2 || status == 5 || status == 8;
  }
  b.optstat = status;
  // max_nonc only grows here, so it still tells that a point was found once a later solve has
  // cleared flg_nonc_sol; gop_local_retries relies on this.
  if (r.flg_nonc_sol) b.max_nonc = std::max(b.max_nonc, 1);
  return true;
}

// The Rmodel as a derived model of src with the source's time limit, limits for one
// re-optimisation, and the start point given.
int make_rmodel(GopRun &r, KXmodel src, const std::vector<double> &start) {
  // An Rmodel left from an earlier call is deleted first, so the handle is never overwritten while
  // it still owns a model.
  if (r.Rmodel) KXdeleteModel(&r.Rmodel);
  int rc = gop_derive(&r.Rmodel, src, 0);
  if (rc) return rc;
  KXmodel R = r.Rmodel;
  (void)KXsetModelIntParameter(R, KX_IPARAM_NLP_CONVEX, 0);
  // A start shorter than the column count is ignored as a whole. A usable one goes both to the
  // model and to the instruction list's own start array.
  if (!start.empty() && static_cast<int>(start.size()) >= R->nVars) {
    if ((rc = KXloadVarStartPoint(R, start.data()))) return rc;
    NlpVarData *v = R->pInstructList->pVars;
    for (int j = 0; j < std::min(v->nCount, R->nVars); ++j) v->padStart[j] = start[j];
  }
  double itr = -1;
  (void)KXgetModelDouParameter(r.Imodel, KX_DPARAM_LP_ITRLMT, &itr);
  // A value of -1 stands for no limit. Otherwise the re-optimisation gets what the run has left: a
  // limit of 1000 with 300, 200 and 100 iterations used leaves 400, and an overspent limit gives
  // 0.
  if (itr > -1)
    (void)KXsetModelDouParameter(R, KX_DPARAM_LP_ITRLMT, std::max(0.0, itr - r.sim_iter - r.ipm_iter - r.nlp_iter));
  return 0;
}

// Re-optimisation of the relaxation's point when the model has logical parts: a point
// that solves the relaxation with its integer columns fixed is sharp.  False when the
// run ends.
bool reopt_relaxation_point(GopRun &r, BoxIter &b) {
  KXmodel C = r.Cmodel, O = r.Omodel;
  // There is work only for a relaxation point that is not yet sharp, in a model with logical parts
  // and integer columns. In the other cases the box goes on unchanged.
  if (b.flg_sharp_conv || !b.flg_conv_sol || !(b.flg_logfnc || r.has_logical_op) || r.opt_model_mode == 2 ||
      !C || gop_count_integers(C) <= 0)
    return true;
  gop_trace(r.fp, "Start00 reopt ConvSol by Rmodel\n");
  GopBoxPool *rbox = gop_boxpool_new(1, C->nVars);
  if (!rbox) {
    gop_box_fail(r, KXERR_NOT_ENOUGH_MEMORY);
    return false;
  }
  int rc = make_rmodel(r, C, b.cm_x);
  if (!rc) {
    // A negative time_left means no time limit. Time already used up is turned into an error code,
    // so the clean-up below still runs before the box fails.
    if (r.time_left >= 0 && gop_elapsed(r) >= r.time_left) {
      r.time_expired = 1;
      rc = KXERR_TIME_LIMIT_REACHED;
    } else {
      // When bit 1 of lim_mode is set the solve gets at most 60 seconds: 200 left gives 60, 25
      // left gives 25, and no time limit gives 60.
      const double left = r.time_left >= 0 ? r.time_left - gop_elapsed(r) : -1.0;
      if (r.lim_mode & 1) (void)KXsetModelDouParameter(r.Rmodel, KX_DPARAM_SOLVER_TIMLMT, left >= 0 ? std::min(left, 60.0) : 60.0);
      else if (left >= 0) (void)KXsetModelDouParameter(r.Rmodel, KX_DPARAM_SOLVER_TIMLMT, left);
      (void)KXsetModelDouParameter(r.Rmodel, KX_DPARAM_SOLVER_FEASTOL, 10 * r.flttol);
      int found = 0;
      double objval = b.objval;
      rc = reopt_local_sol(r, rbox, &found, &objval, b.cm_mip, 6, 0);
      if (!rc && found && r.Rmodel->pSolution && r.Rmodel->pSolution->padX) {
        // The new point replaces the old one in cm_x, conv_sol and the box itself. The three must
        // agree, as later steps may start from any of them.
        const int n = std::min(static_cast<int>(b.cm_x.size()), r.Rmodel->pSolution->nVarsCap);
        for (int j = 0; j < n; ++j) b.cm_x[j] = r.Rmodel->pSolution->padX[j];
        b.conv_sol = b.cm_x;
        GopBox *c = r.curr_box;
        for (int j = 0; j < c->nvars && j < n; ++j) c->point[j] = b.cm_x[j];
        c->objval[0] = objval;
        c->boxpttyp[0] = 2;
        double maxInf = 0, intInf = 0;
        gop_point_row_violation(O, r.obj_var, r.obj_con, b.cm_x.data(), nullptr, &maxInf, nullptr, nullptr);
        gop_point_int_violation(C, b.cm_x.data(), &intInf, nullptr);
        // The solve was allowed ten times flttol, so a point it returns is not sharp by itself. It
        // is measured again, rows on Omodel and integrality on Cmodel, against flttol.
        b.flg_sharp_conv = maxInf <= r.flttol && intInf <= r.flttol;
      } else if (!rc && !found && b.flg_logfnc) {
        // Clearing the flag keeps local_search_core from loading the relaxation's point as a
        // start; it falls back on the box's own point if there is one.
        b.flg_conv_sol = 0;
        gop_trace(r.fp, "Reset due to infeas LP imp\n");
      }
    }
  }
  // Pool and Rmodel are released on success and failure alike, before the error code is acted on.
  gop_boxpool_free(rbox);
  if (r.Rmodel) KXdeleteModel(&r.Rmodel);
  if (rc) {
    gop_box_fail(r, rc);
    return false;
  }
  return true;
}

// Re-optimisation of a nearly feasible relaxation point in a thin box around it.
// Returns false when the run ends; r.flg_nonc_sol tells whether a point was found.
bool reopt_thin_start(GopRun &r, BoxIter &b, double subObj) {
  gop_trace(r.fp, "Start1 reopt by Rmodel with thin stpt box\n");
  int rc = make_rmodel(r, r.Omodel, b.cm_x);
  if (rc) {
    gop_box_fail(r, rc);
    return false;
  }
  // The caller lets a MIP through only with a gap above eps, so a MIP gets 3. The value -3 arises
  // for continuous models, where the caller tests the gap's absolute size against epsw.
  const int variant = rd(r, r.glob_objval, subObj) > r.eps ? 3 : -3;
  gop_set_subsolve_limits(r, r.Rmodel, 1);
  if (r.done) return false;
  int found = 0;
  double objval = b.objval;
  rc = reopt_local_sol(r, r.stpt_box, &found, &objval, b.om_mip, variant, 0);
  if (rc) {
    gop_box_fail(r, rc);
    return false;
  }
  r.flg_nonc_sol = found;
  if (found) {
    // The point has to be copied to Omodel before Rmodel is deleted below, as Rmodel's record goes
    // with it.
    if ((rc = gop_copy_model_sol(r.Rmodel, r.Omodel, b.om_mip ? 1 : 0, -1))) {
      gop_box_fail(r, rc);
      return false;
    }
    b.objval = objval;
  }
  if (r.Rmodel) KXdeleteModel(&r.Rmodel);
  b.max_nonc = std::max(b.max_nonc, r.flg_nonc_sol);
  return true;
}


// The local search from its start (step 3 on): the search proper, which the retries
// after the incumbent test run again.
BoxFlow local_search_core(GopRun &r, const BoxLoop &L, BoxIter &b) {
  KXmodel O = r.Omodel;
  GopBox *c = r.curr_box;
  // Without integer columns the MIP solver is not needed, and the model takes the LP/NLP branch of
  // local_solve.
  if (b.om_mip && gop_count_integers(O) == 0) b.om_mip = 0;
  b.held_mip = b.om_mip;
  if (const int rc = gop_run_snapshot(r)) return gop_box_fail(r, rc);
  // With the gap closed and the best point inside this box, a local solve has nothing to improve.
  if (!r.core_local || (b.flg_gap_closed && b.bestpt_in_currbx)) return BoxFlow::Go;
  const int nO = O->nVars;
  if (b.om_mip && (r.lim_mode & 1)) {
    double frac = 0.0;
    int cnt = 0;
    for (int j = 0; j < nO && j < static_cast<int>(b.cm_x.size()); ++j) {
      // Integer columns at zero are left out so that they do not water down the mean. Values 2.3,
      // -1.9 and 0 give distances 0.3 and 0.1 to the nearest integer, hence a mean of 0.2 over two
      // columns.
      if (O->pachVarTypes[j] == 'C' || std::fabs(b.cm_x[j]) <= r.flttol) continue;
      const double f = std::fabs(b.cm_x[j]) - std::floor(std::fabs(b.cm_x[j]));
      frac += f > 0.5 ? 1 - f : f;
      ++cnt;
    }
    frac = cnt ? frac / cnt : 0.0;
    double avg = 0.0;
    if (!b.cm_x.empty())
      gop_point_row_violation(O, r.obj_var, r.obj_con, b.cm_x.data(), &avg, nullptr, nullptr, nullptr);
    const double boxGap = rd(r, r.glob_objval, c->floorval[0]);
    // The time limit follows the promise of the box: 60 in heuristic mode, 30 in the first
    // iteration or 10 later for a nearly integral point with a wide gap, and 1 otherwise.
    if (r.heu_switch) r.timlim = 60;
    else if ((!b.bestpt_in_currbx && frac < 0.1 && avg < 500 && boxGap > 0.5) || (L.flg_lgfnc_speedy && b.flg_logfnc))
      r.timlim = r.niter <= 1 ? 30 : 10;
    else r.timlim = 1;
  }
  if (r.flg_entry_model)
    (void)KXsetModelIntParameter(O, KX_IPARAM_NLP_USE_KAVOR_CRASH,
                                 b.flg_sharp_conv ? 0 : (b.bestpt_in_currbx && b.flg_impvd_lbnd) ? 1 : 0);
  // These defaults fail the nearly-feasible test below, so without a usable relaxation point the
  // thin box is skipped.
  double avg = 1e30, maxInf = 1e30, subObj = -1e30, intInf = 1e30;
  int maxRow = -1, intCol = -1;
  if (b.flg_conv_sol && static_cast<int>(b.cm_x.size()) >= nO) {
    if (const int rc = KXloadVarStartPoint(O, b.cm_x.data())) return gop_box_fail(r, rc);
    NlpVarData *v = O->pInstructList->pVars;
    bool huge = false;
    for (int j = 0; j < std::min(nO, v->nCount); ++j) {
      v->padStart[j] = b.cm_x[j];
      huge = huge || std::fabs(b.cm_x[j]) >= 1e20;
    }
    // Set after the choice above so that it overrides it: a start with an entry of 1e20 or more in
    // size turns the crash on even for a sharp point.
    if (huge) (void)KXsetModelIntParameter(O, KX_IPARAM_NLP_USE_KAVOR_CRASH, 1);
  } else if (c->boxpttyp[0] != 0) {
    (void)KXloadVarStartPoint(O, c->point);
  }
  if (!b.cm_x.empty() && static_cast<int>(b.cm_x.size()) >= nO) {
    gop_point_row_violation(O, r.obj_var, r.obj_con, b.cm_x.data(), &avg, &maxInf, &maxRow, &subObj);
    gop_point_int_violation(O, b.cm_x.data(), &intInf, &intCol);
  }
  // A point already flagged on entry makes the solve unnecessary.
  bool solve = !r.flg_nonc_sol;
  bool reopted = false;
  if (solve && b.flg_conv_sol && avg <= 0.01 && intInf <= 0.01) {
    // A nearly feasible relaxation point whose objective lies well below the incumbent
    // is first re-optimised in a thin box around it.
    const bool far = b.om_mip ? rd(r, r.glob_objval, subObj) > r.eps
                              : std::fabs(rd(r, r.glob_objval, subObj)) > r.epsw;
    // The box's floor must also leave a gap above eps, or no point in the box could improve the
    // incumbent enough.
    if (far && rd(r, r.glob_objval, c->floorval[0]) > r.eps) {
      if (!reopt_thin_start(r, b, subObj)) return BoxFlow::End;
      reopted = r.flg_nonc_sol != 0;
      // When the thin box yields no point, the full local solve still follows.
      solve = !reopted;
    }
  }
  if (solve && !local_solve(r, b)) return BoxFlow::End;
  gop_trace(r.fp, "End of local search - flg_nonc_sol=%d, inf_row=%d, infeas=%e\n", r.flg_nonc_sol, maxRow,
            maxInf);
  return BoxFlow::Go;
}

// The objective variable's range is narrow: there is nothing left to gain by a retry
// unless a point was found before.
bool objvar_narrow(const GopRun &r) {
  // A true result lets the first retry in gop_local_retries go ahead even if no point was found
  // before.
  if (r.opt_model_mode == 0 || r.Imodel->pGopOptions->opt_model_mode == 0) return true;
  const int j = r.obj_var;
  if (j < 0 || j >= r.Omodel->nVars) return false;
  const double tol = r.maxwidmd == 1 ? r.epsw : r.boxtol;
  // Either range is enough: the current one in Omodel, or the input model's saved one where those
  // copies exist.
  if (gop_reldiff(r.optchkmd, r.Omodel->padU[j], r.Omodel->padL[j], r.flttol) <= tol) return true;
  const NlpVarData *iv = r.Imodel->pInstructList->pVars;
  return j < iv->nCount && iv->padLowerCopy && iv->padUpperCopy &&
         gop_reldiff(r.optchkmd, iv->padUpperCopy[j], iv->padLowerCopy[j], r.flttol) <= tol;
}

// The local search made again, followed as the first one by the box's re-optimisation
// variants and the incumbent acceptance.
BoxFlow search_again(GopRun &r, BoxLoop &L, BoxIter &b) {
  // Each stage runs only if the one before returned Go, so an end of the run passes straight to
  // the caller.
  BoxFlow f = local_search_core(r, L, b);
  if (f == BoxFlow::Go) f = gop_box_reopt(r, L, b);
  if (f == BoxFlow::Go) f = gop_accept_incumbent(r, L, b);
  return f;
}

// One retry of the local search with an integer option of both models switched.
BoxFlow retry_with(GopRun &r, BoxLoop &L, BoxIter &b, int param, int value, const char *trace) {
  KXmodel I = r.Imodel, O = r.Omodel;
  gop_trace(r.fp, "%s\n", trace);
  int savedI = 0, savedO = 0;
  (void)KXgetModelIntParameter(I, param, &savedI);
  (void)KXgetModelIntParameter(O, param, &savedO);
  // Drops the solver state and record of the previous solve, so that the search does not carry
  // them over to the changed option.
  KXfreeSolverMemory(O);
  KXfreeSolutionMemory(O);
  (void)KXsetModelIntParameter(I, param, value);
  (void)KXsetModelIntParameter(O, param, value);
  // The flow is held rather than returned at once, because the options must be put back even when
  // the run ends.
  BoxFlow f = search_again(r, L, b);
  (void)KXsetModelIntParameter(I, param, savedI);
  (void)KXsetModelIntParameter(O, param, savedO);
  return f;
}

}  // namespace

BoxFlow gop_local_search(GopRun &r, BoxLoop &L, BoxIter &b) {
  b.om_last_callback = r.Omodel->tsLastCallback;
  if (!reopt_relaxation_point(r, b)) return BoxFlow::End;
  // The cut is made here once; the retries enter at local_search_core and do not repeat it.
  cut_objective(r);
  return local_search_core(r, L, b);
}

BoxFlow gop_local_retries(GopRun &r, BoxLoop &L, BoxIter &b) {
  KXmodel I = r.Imodel, O = r.Omodel;
  const double boxGap = rd(r, r.glob_objval, r.curr_box->floorval[0]);
  if (!r.core_local || r.done) return BoxFlow::Go;
  // This retry needs its prelevel bit, no current point and an open gap, and in addition either an
  // earlier point or a narrow objective range.
  if ((r.prelevel & 0x80) && !r.flg_nonc_sol && (b.max_nonc > 0 || objvar_narrow(r)) && boxGap > r.eps) {
    gop_trace(r.fp, "Reopt1 with autodev for good sol\n");
    int adI = 0, adO = 0;
    double ftI = 0, ftO = 0;
    (void)KXgetModelIntParameter(I, KX_IPARAM_NLP_AUTODERIV, &adI);
    (void)KXgetModelIntParameter(O, KX_IPARAM_NLP_AUTODERIV, &adO);
    (void)KXgetModelDouParameter(I, KX_DPARAM_NLP_FEASTOL, &ftI);
    (void)KXgetModelDouParameter(O, KX_DPARAM_NLP_FEASTOL, &ftO);
    KXfreeSolverMemory(O);
    KXfreeSolutionMemory(O);
    for (KXmodel m : {I, O}) {
      (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_AUTODERIV, 0);
      (void)KXsetModelDouParameter(m, KX_DPARAM_NLP_FEASTOL, r.flttol);
    }
    BoxFlow f = search_again(r, L, b);
    (void)KXsetModelIntParameter(I, KX_IPARAM_NLP_AUTODERIV, adI);
    (void)KXsetModelIntParameter(O, KX_IPARAM_NLP_AUTODERIV, adO);
    (void)KXsetModelDouParameter(I, KX_DPARAM_NLP_FEASTOL, ftI);
    (void)KXsetModelDouParameter(O, KX_DPARAM_NLP_FEASTOL, ftO);
    if (f != BoxFlow::Go) return f;
  }
  // The gap is taken afresh before each retry, since the incumbent acceptance in the previous one
  // may have changed it.
  const double gap2 = rd(r, r.glob_objval, r.curr_box->floorval[0]);
  if ((r.prelevel & 0x200) && !r.flg_nonc_sol && !r.om_feas && gap2 > r.eps) {
    int pre = 0;
    (void)KXgetModelIntParameter(I, KX_IPARAM_NLP_PRELEVEL, &pre);
    // The option is flipped, not just switched on: a nonzero level becomes 0, and 0 becomes 126.
    const BoxFlow f = retry_with(r, L, b, KX_IPARAM_NLP_PRELEVEL, pre ? 0 : 126, "Reopt1 with nlppres for good sol");
    if (f != BoxFlow::Go) return f;
  }
  const double gap3 = rd(r, r.glob_objval, r.curr_box->floorval[0]);
  // Unlike the others, this retry is confined to MIPs in the first iteration.
  if ((r.prelevel & 0x100) && r.om_mip && !r.flg_nonc_sol && !r.om_feas && r.niter <= 1 && gap3 > r.eps) {
    int pre = 0;
    (void)KXgetModelIntParameter(I, KX_IPARAM_MIP_PRELEVEL, &pre);
    // Set before the retry starts, so that the stages run inside it already see the flag.
    b.mippres_retry_done = 1;
    const BoxFlow f = retry_with(r, L, b, KX_IPARAM_MIP_PRELEVEL, pre ? 0 : 126, "Reopt1 with mippres for good sol");
    if (f != BoxFlow::Go) return f;
  }
  return BoxFlow::Go;
}
