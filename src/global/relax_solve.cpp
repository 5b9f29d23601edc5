// The lower-bound solve of a box's convex relaxation: an LP, NLP or MIP sub-solve whose
// doubtful results are solved once more with the other simplex method, a MIP relaxation
// that falls back to its LP relaxation when it stops early, and the outcome: a usable
// relaxation point, a relaxation proven infeasible, or nothing usable.
#include <algorithm>
#include <cmath>

#include "env/options/gop_options.h"
#include "global/box_loop.h"
#include "global/gop.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_helpers.h"

// Called again before each repeated solve here, after the model's memory has been freed or the
// model has been derived anew. A nonzero return ends the run through gop_box_fail.
int gop_relax_limits(GopRun &r, BoxIter &b);

namespace {

// Integer columns play no part in this test, so a MIP relaxation made continuous is judged by its
// nonlinear entries alone.
bool is_lp(KXmodel C) { return C->nNLPnnz + C->nNLPobj == 0; }

// The run's totals are assigned to the input model's solution, but the last step adds the
// sub-solve's own counters. So it is called once per solve, and before KXfreeSolutionMemory drops
// that solution for a retry.
void add_counts(GopRun &r, KXmodel C, bool mip) {
  gop_add_subsolve_counts(r, C, mip ? 1 : 0, 1);
  if (GopSolution *g = r.Imodel->pGopSolution) {
    g->dSimIter = r.sim_iter;
    g->dBarIter = r.ipm_iter;
    g->dNlpIter = r.nlp_iter;
    g->dMipBranch = r.mip_branch;
  }
  if (mip && C->pMipSolution && r.Imodel->pMipSolution)
    gop_mipsol_add_counters(C->pMipSolution, r.Imodel->pMipSolution);
  else if (!mip && C->pSolution && r.Imodel->pSolution)
    gop_lpsol_add_iters(C->pSolution, r.Imodel->pSolution);
}

// Solves the LP or NLP relaxation and classifies its status.  Returns false when the
// run ends.
bool lp_solve(GopRun &r, BoxIter &b) {
  KXmodel C = r.Cmodel;
  const bool lp = is_lp(C);
  const int optMode = r.Imodel->pGopOptions->opt_model_mode;
  // Declared outside the loop, so the solve with switched presolve happens at most once per call,
  // even when a retry starts a second pass.
  bool toggled = false;
  // Each pass solves and classifies once. Both retries at the end need flg_lp_retry and clear it,
  // which is what keeps the loop finite.
  for (;;) {
    int rc = 0;
    if (!lp) {
      r.NLP_count += 1;
      rc = gopsub_kxoptimize(C, r.Imodel->pGopOptions->local_solve_method, nullptr, r.Imodel);
    } else {
      r.LP_count += 1;
      rc = gopsub_kxoptimize(C, b.box_lp_solver, nullptr, r.Imodel);
    }
    if (rc && r.fp) {
      gop_trace(r.fp, "Standard global NLP opt rc=%d\n", rc);
      (void)tst_result_printout(C, r.fp, 0);
    }
    // Polled before rc is looked at, so a stop requested by the callback takes precedence over a
    // solver error.
    if (const int prc = gop_poll_callback(r.logModel, r.start_wall, r.time_left)) {
      gop_box_fail(r, prc);
      return false;
    }
    add_counts(r, C, false);
    const LpNlpSolution *s = C->pSolution;
    const int status = s ? s->nModelStatus : KX_STATUS_UNKNOWN;
    int opt = 0;
    if (status == KX_STATUS_NUMERICAL_ERROR || rc == KXERR_ITERATION_LIMIT_REACHED ||
        rc == KXERR_NUMERICAL_INSTABILITY) {
      // A breakdown keeps an earlier infeasible verdict. If the first solve ended with 3 and the
      // retry breaks down, prev_optstat is 3 and flg_lp_retry is 0, so the result is 3; after a
      // first 11 it is 11.
      opt = (b.prev_optstat == 10 || (b.prev_optstat == 3 && !b.flg_lp_retry)) ? 3 : 11;
    } else if (rc) {
      if (!lin_is_tolerated_error(rc)) {
        gop_box_fail(r, rc);
        return false;
      }
      // A tolerated error becomes 12 and then 6 below, which gives an LP the second solve with
      // presolve switched.
      opt = 12;
    } else {
      opt = status;
      const bool optimal = opt == 1 || opt == 2 || opt == 8;
      // An optimal status with large residuals is not taken at its word. With a primal residual of
      // 500 and the retry still open the result is 11, which can lead to the other simplex method.
      // With the retry spent it is 3 if the earlier solve ended with 3 or 10, otherwise 12.
      if (optimal && lp && optMode != 2 && s && (s->dPinfeas > 100 || s->dDinfeas > 100)) {
        if (!b.flg_lp_retry && s->dPinfeas > 100 && (b.prev_optstat == 10 || b.prev_optstat == 3)) opt = 3;
        else if (!b.flg_lp_retry) opt = 12;
        else if (s->dPinfeas > 9e9 || s->dDinfeas > 9e9) opt = 12;
        else opt = 11;
      }
    }
    if (opt == 12) opt = 6;
    if (lp && opt == 6 && !toggled) {
      // Solved once more with presolve switched the other way.
      toggled = true;
      gop_trace(r.fp, "Reoptimize due to inforubn\n");
      int refac = 0;
      if (KXgetModelIntParameter(r.Imodel, KX_IPARAM_SPLEX_REFACFRQ, &refac) == 0)
        (void)KXsetModelIntParameter(C, KX_IPARAM_SPLEX_REFACFRQ, refac);
      // A level above 0 is switched to 0, and a level of 0 or below takes the environment's level.
      // The setting lasts for one solve, because b.cm_lp_prelevel is put back straight after it.
      int pre = 0;
      (void)KXgetModelIntParameter(C, KX_IPARAM_LP_PRELEVEL, &pre);
      int envPre = 0;
      (void)KXgetEnvIntParameter(r.Imodel->pEnv, KX_IPARAM_LP_PRELEVEL, &envPre);
      (void)KXsetModelIntParameter(C, KX_IPARAM_LP_PRELEVEL, pre > 0 ? 0 : envPre);
      // The solution that s points to is given up here, so the second outcome is read afresh
      // through s2.
      KXfreeSolverMemory(C);
      KXfreeSolutionMemory(C);
      if (const int lrc = gop_relax_limits(r, b)) {
        gop_box_fail(r, lrc);
        return false;
      }
      r.LP_count += 1;
      const int rc2 = gopsub_kxoptimize(C, b.box_lp_solver, nullptr, r.Imodel);
      (void)KXsetModelIntParameter(C, KX_IPARAM_LP_PRELEVEL, b.cm_lp_prelevel);
      if (const int prc = gop_poll_callback(r.logModel, r.start_wall, r.time_left)) {
        gop_box_fail(r, prc);
        return false;
      }
      add_counts(r, C, false);
      const LpNlpSolution *s2 = C->pSolution;
      const int st2 = s2 ? s2->nModelStatus : KX_STATUS_UNKNOWN;
      const int worse = (b.prev_optstat == 10 || (b.prev_optstat == 3 && !b.flg_lp_retry)) ? 3 : 11;
      if (rc2 == KXERR_NUMERICAL_INSTABILITY || rc2 == 11 || st2 == KX_STATUS_NUMERICAL_ERROR) {
        opt = worse;
        b.mark_error = 3;
      } else if (rc2 == KXERR_ITERATION_LIMIT_REACHED) {
        // An iteration limit confirms an earlier infeasible verdict, but otherwise leaves the
        // relaxation undecided as 12, not as a numerical failure.
        opt = worse == 3 ? 3 : 12;
      } else if (rc2) {
        if (!lin_is_tolerated_error(rc2)) {
          gop_box_fail(r, rc2);
          return false;
        }
        opt = 12;
      } else {
        opt = st2;
        const bool optimal = opt == 1 || opt == 2 || opt == 8;
        // The residual limit is 1000 here, not 100 as after the first solve. After a retry, a
        // primal residual of 50 with a dual one of 5000 gives 12; a primal residual of 2000 with
        // the retry spent and an earlier 3 gives 3.
        if (optimal && optMode != 2 && s2 && (s2->dPinfeas > 1000 || s2->dDinfeas > 1000)) {
          if (b.n_relax_resolve > 0 && s2->dPinfeas <= 100) opt = 12;
          else if (!b.flg_lp_retry && s2->dPinfeas > 1000 && (b.prev_optstat == 10 || b.prev_optstat == 3)) opt = 3;
          else opt = 12;
        }
      }
      if (opt == 12) opt = 6;
    }
    // resolve_cause 4 marks the pass that follows the unboundedness re-solve, where a result that
    // is still 6 is settled as unbounded. The next rule overrides this in mode -2 with 14, which
    // no retry accepts and which ends as relax_state 0.
    if (opt == 6 && b.resolve_cause == 4) opt = 4;
    if (optMode == -2 && (opt == 6 || b.resolve_cause == 4)) opt = 14;
    b.optstat = opt;
    gop_trace(r.fp, "ttt-0 optstat %d\n", opt);
    if (opt == 1 || opt == 2 || opt == 8) {
      b.relax_state = 1;
      return true;
    }
    const bool retryable = opt == 3 || opt == 10 || opt == 11 || opt == 12 || opt == 4 || opt == 6;
    // Status 6 is left out because an LP that ends so has already had its second solve with
    // presolve switched. The status is kept in prev_optstat so that a breakdown of the next solve
    // can fall back on it.
    if (retryable && opt != 6 && b.flg_lp_retry && r.opt_model_mode != 2 && lp) {
      gop_trace(r.fp, "ttt-1 optstat %d Reopt LP relax due to inf/numerr/unkn/unb\n", opt);
      b.prev_optstat = opt;
      b.box_lp_solver = b.box_lp_solver == 1 ? 2 : 1;
      b.flg_lp_retry = 0;
      b.resolve_cause = 0;
      b.n_relax_resolve += 1;
      KXfreeSolverMemory(C);
      KXfreeSolutionMemory(C);
      (void)KXsetModelIntParameter(C, KX_IPARAM_LP_PRELEVEL, b.cm_lp_prelevel);
      if (const int lrc = gop_relax_limits(r, b)) {
        gop_box_fail(r, lrc);
        return false;
      }
      continue;
    }
    // In an unboundedness-check run an unbounded LP relaxation is solved once more by
    // the primal simplex (the barrier when that was the method) before the objective is
    // declared unbounded.  A relaxation that the first solve could only call infeasible
    // or unbounded, over a box without a finite floor, is given the same second solve;
    // its answer then decides.
    const bool openFloor = (r.corelevel & 2) && r.curr_box->floorval[0] <= -1e30;
    if (r.opt_model_mode == 2 && lp && b.flg_lp_retry && (opt == 4 || (opt == 6 && openFloor))) {
      gop_trace(r.fp, "0Reopt LP relax due to unboundedness\n");
      b.flg_lp_retry = 0;
      b.resolve_cause = 4;
      // Method 1 goes to 3 and any other method goes to 1. resolve_cause makes the next pass read
      // an undecided 6 as unbounded.
      b.box_lp_solver = b.box_lp_solver != 1 ? 1 : 3;
      KXfreeSolverMemory(C);
      KXfreeSolutionMemory(C);
      if (const int lrc = gop_relax_limits(r, b)) {
        gop_box_fail(r, lrc);
        return false;
      }
      continue;
    }
    // This ends the whole run with a result, not an error: r.done is set and gop_box_fail is not
    // called, though the return value is false as for a failure.
    if (opt == 4 && r.opt_model_mode == 2) {
      r.glob_status = KX_STATUS_UNBOUNDED;
      r.flg_nonc_sol = 0;
      r.done = true;
      return false;
    }
    // Outside mode -2, infeasibility counts only when a retry has been made. A first 3 leads to
    // the other simplex method, n_relax_resolve becomes 1, and a second 3 gives state 2, on which
    // gop_relax_solve finishes the box. One unconfirmed verdict gives 0 and keeps the box alive.
    if (opt == 3 || opt == 10 || opt == 11 || opt == 12 || opt == 4)
      b.relax_state = (b.n_relax_resolve > 0 && (opt == 10 || opt == 3)) ? 2 : (optMode == -2 ? 2 : 0);
    else
      b.relax_state = 0;
    return true;
  }
}

// Solves the MIP relaxation; a MIP stopped early falls back to the LP relaxation.
bool mip_solve(GopRun &r, BoxLoop &L, BoxIter &b, bool *fallBack) {
  KXmodel C = r.Cmodel;
  *fallBack = false;
  r.MIP_count += 1;
  gop_trace(r.fp, "Call gopsub_kxsolvemip\n");
  int rc = gopsub_kxsolvemip(C, nullptr, r.Imodel);
  if (const int prc = gop_poll_callback(r.logModel, r.start_wall, r.time_left)) {
    gop_box_fail(r, prc);
    return false;
  }
  add_counts(r, C, true);
  const int st = C->pMipSolution ? C->pMipSolution->nMipStatus : KX_STATUS_UNKNOWN;
  // Status 3 also counts as stopped early when the box holds the best known point and the model is
  // not a logical one, since that point contradicts an empty box.
  const bool early = rc == KXERR_INTERNAL_ERROR || rc == KXERR_ITERATION_LIMIT_REACHED ||
                     rc == KXERR_TIME_LIMIT_REACHED || rc == KXERR_NUMERICAL_INSTABILITY || rc == 2037 ||
                     (rc == 0 && (st == 4 || st == 11 || st == 12 ||
                                  (st == 3 && b.bestpt_in_currbx && !b.flg_logfnc)));
  if (b.flg_mip_first && early) {
    gop_trace(r.fp, "Reopt LG global search due to rc=%d status=%d\n", rc, st);
    b.optstat = 0;
    b.flg_mip_first = 0;
    b.cm_mip = 0;
    if (C->pMipSolution && st != 3 && st != 12) {
      // objsense turns the bound into the internal minimising sense and flttol loosens it
      // slightly. When maximising with a best bound of 40 it becomes just under -40, so a floor of
      // -50 is raised.
      const double bnd = r.objsense * C->pMipSolution->dBestBound - r.flttol;
      GopBox *c = r.curr_box;
      // Compared with the old floor, so this must come before the floor is raised. A bound of 10.2
      // over a floor of 10 differs by 0.2 absolutely and about 0.0196 relatively; the smaller is
      // below 0.05, so the flag is cleared.
      if (r.flg_pure_lp_int_run && r.box_pool->box_ndx < 0)
        r.flg_pure_lp_int_run = gop_reldiff(2, bnd, c->floorval[0], r.flttol) > 0.05 ? 1 : 0;
      if (bnd > c->floorval[0]) {
        b.flg_impvd_lbnd = 1;
        c->floorval[0] = bnd;
        gop_tighten_objvar(c, nullptr, nullptr, nullptr, r.obj_var, r.objsense, r.glob_ceilval, bnd, 1e-4);
        gop_trace(r.fp, "MIP bestbound value %12.8f\n", bnd);
      }
    }
    // A logical model whose MIP relaxation found a better point of the input model.
    const MipSolution *ms = C->pMipSolution;
    if (b.flg_logfnc && ms && lin_status_has_solution(ms->nMipStatus) &&
        gop_gap_exceeds(r.Imodel, r.glob_objval, r.objsense * ms->dMipObj)) {
      b.flg_mip_better_sol = 1;
      gop_trace(r.fp, "MIP finds better org sol for lnz model\n");
    }
    *fallBack = true;
    return true;
  }
  if (L.flg_lgfnc_speedy && rc == KXERR_TIME_LIMIT_REACHED && C->pMipSolution) {
    // The bound of a MIP stopped by its time limit still holds for the box.
    GopBox *c = r.curr_box;
    const double bnd = r.objsense * C->pMipSolution->dBestBound;
    if (bnd > c->floorval[0]) {
      c->floorval[0] = bnd;
      if (r.obj_var >= 0 && r.obj_var < c->nvars) {
        // When maximising, the internal bound is the negated objective: bnd = -40 caps the
        // objective column at 40. The column's range is only ever narrowed.
        if (r.objsense > 0) c->lower[r.obj_var] = std::max(c->lower[r.obj_var], bnd);
        else c->upper[r.obj_var] = std::min(c->upper[r.obj_var], -bnd);
      }
      gop_trace(r.fp, "current MIP bestbound value %12.8f\n", bnd);
    }
  }
  if (rc == KXERR_INTERNAL_ERROR || rc == KXERR_NUMERICAL_INSTABILITY || rc == 11) {
    b.optstat = 11;
    b.mark_error = 1;
  } else if (rc) {
    if (!lin_is_tolerated_error(rc)) {
      if (L.flg_lgfnc_speedy && r.Imodel->pGopSolution) {
        // The floors are set from the input model's recorded best bound before the failure ends
        // the run.
        r.glob_floorval = r.objsense * r.Imodel->pGopSolution->dBestBound;
        r.curr_box->floorval[0] = r.glob_floorval;
      }
      gop_box_fail(r, rc);
      return false;
    }
    b.optstat = 12;
  } else {
    b.optstat = st;
  }
  // Status 2 is not a usable point here, although lp_solve accepts it.
  b.relax_state = (b.optstat == 1 || b.optstat == 8) ? 1 : b.optstat == 3 ? 2 : 0;
  return true;
}

}  // namespace

// The relaxation made continuous for its LP solve after a MIP fall-back.
static int make_continuous(KXmodel C) {
  if (gop_count_integers(C) <= 0) return 0;
  std::vector<char> cont(static_cast<size_t>(C->nVars), 'C');
  if (const int rc = KXloadVarType(C, cont.data())) return rc;
  // The instruction list keeps its own column types and integer count, which have to agree with
  // the model's types; gop_load_box, for one, decides by that count whether columns are integer.
  if (C->pInstructList && C->pInstructList->pVars) {
    NlpVarData *v = C->pInstructList->pVars;
    for (int j = 0; j < v->nCount; ++j) v->pachType[j] = 'C';
    v->nIntCount = 0;
  }
  return 0;
}

// Go hands the box on to the next step, NextBox means this box is finished, and End means the run
// has stopped. A MIP relaxation may pass through mip_solve twice and then lp_solve; the resulting
// relax_state decides which value is returned.
BoxFlow gop_relax_solve(GopRun &r, BoxLoop &L, BoxIter &b) {
  if (!b.relaxed) return BoxFlow::Go;
  KXmodel C = r.Cmodel;
  bool ok = true;
  if (b.cm_mip == 1) {
    bool fallBack = false;
    ok = mip_solve(r, L, b, &fallBack);
    // An infeasible MIP relaxation of a logical model whose nonlinear variables reach far
    // is built again once with their bounds cut to a moderate limit.
    if (ok && !fallBack && b.optstat == KX_STATUS_INFEASIBLE && b.flg_wide_retry && b.flg_logfnc) {
      KXmodel A = r.Amodel;
      std::vector<int> marks(static_cast<size_t>(std::max(A->nVars, 1)), 0);
      for (int j = 0; j < A->nVars; ++j) marks[j] = A->panNLPcols && A->panNLPcols[j] > 0;
      double red = 0.0;
      if (gop_wide_bound_check(A, A->nVars, 0, marks.data(), nullptr, &red)) {
        // Cleared first, so the rebuild is done once. The clamp changes Amodel itself, the defined
        // bounds are then evaluated again, and only after that is the relaxation derived from it.
        b.flg_wide_retry = 0;
        gop_clamp_wide_bounds(A, A->nVars, marks.data(), red);
        if (const int rc = gop_eval_defined_bounds(A, r.Omodel->nVars, 1)) return gop_box_fail(r, rc);
        KXdeleteModel(&r.Cmodel);
        if (const int rc = gop_derive(&r.Cmodel, A, 2)) return gop_box_fail(r, rc);
        // The old relaxation has been deleted, so C has to be read again before any further use.
        C = r.Cmodel;
        gop_trace(r.fp, "MIP finds Cm infeas with wide nl vars, re-opt with %e\n", red);
        if (const int rc = gop_relax_limits(r, b)) return gop_box_fail(r, rc);
        ok = mip_solve(r, L, b, &fallBack);
      }
    }
    if (ok && fallBack) {
      if (const int rc = make_continuous(C)) return gop_box_fail(r, rc);
      KXfreeSolverMemory(C);
      KXfreeSolutionMemory(C);
      // The LP gets its own retry and inherits no earlier verdict, so a breakdown in its first
      // solve cannot be read as infeasible.
      b.flg_lp_retry = 1;
      b.prev_optstat = 0;
      if (const int rc = gop_relax_limits(r, b)) return gop_box_fail(r, rc);
      ok = lp_solve(r, b);
    }
    // The flag in L outlives this box, so the first solve with status 1 or 2 ends the speedy phase
    // for the loop as well.
    if (ok && b.optstat >= 1 && b.optstat <= 2 && L.flg_lgfnc_speedy) {
      L.flg_lgfnc_speedy = 0;
      b.speedy_optimal = 1;
    }
  } else {
    ok = lp_solve(r, b);
  }
  if (!ok) return BoxFlow::End;
  // The rows whose duals and slacks the deletion of slack cut rows may read: those of
  // an LP or NLP solve that ended with a usable point.
  C->relax_rows_solved = b.cm_mip == 0 && b.relax_state == 1 ? C->nCons : 0;
  GopBox *c = r.curr_box;
  if (b.relax_state == 2) {
    if (is_lp(C) && b.bestpt_in_currbx &&
        !(r.opt_model_mode == 0 && r.glob_objval > r.maxwid_tol)) {
      gop_trace(r.fp, "Line %6d: 555-0-5 infeasible relaxation holds the incumbent\n", 1331);
      // The relaxation is called infeasible although the incumbent lies in the box, so the floor
      // is set to the incumbent's value and the box is closed with that point.
      c->floorval[0] = r.glob_objval;
      if (const int rc = gop_close_with_incumbent(r, b, true, 1)) return gop_box_fail(r, rc);
      return BoxFlow::NextBox;
    }
    gop_trace(r.fp, "Line %6d: 888-10 infeasible relaxation\n", 1332);
    if (b.bestpt_in_currbx) {
      b.mark_check = 5;
      gop_trace(r.fp, "*** ERR: 888-10 miss a solution ***\n");
    }
    return BoxFlow::NextBox;
  }
  if (b.relax_state == 1) {
    b.flg_conv_sol = 1;
    int infRow = -1;
    double infeas = 0.0;
    // The point is tested against the rows only while the gap between incumbent and floor exceeds
    // epsx; otherwise the flag stays 1 unless the integrality test below clears it.
    if (gop_reldiff(r.optchkmd, r.glob_objval, c->floorval[0], r.flttol) > r.epsx)
      b.flg_conv_sol = gop_check_point_feasible(C, b.cm_mip ? 1 : 0, &infRow, &infeas);
    if ((r.relbrndmd & 4) && gop_check_int_point(C, b.cm_mip ? 1 : 0) != 1) b.flg_conv_sol = 0;
    gop_trace(r.fp, "End of convex relax - flg_conv_sol=%d inf_row=%d infeas=%e\n", b.flg_conv_sol,
              infRow, infeas);
  }
  return BoxFlow::Go;
}
