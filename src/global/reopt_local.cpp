// Local re-optimisation of a point: a box around the point (by the variant) is loaded
// into the re-optimisation model, which is solved locally as an LP, NLP or MIP, or by a
// nested global run; a point with a usable status is accepted with a rigorous
// objective value.  Every sub-solve receives only what remains of the caller's time and
// of the model's iteration budgets.
#include <algorithm>
#include <cmath>

#include "env/env.h"
#include "env/options/gop_options.h"
#include "env/options/nlp_options.h"
#include "global/gop.h"
#include "global/reopt.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_helpers.h"
#include "runtime/callback.h"

namespace {

// Holds the state of one reopt_local_sol call for the helpers below. The limit and budget helpers
// subtract what this call has used so far, so start, T and the three iteration sums must be right
// before each solve. The retry and autodev flags live here and not in a loop, so each of those
// reruns happens at most once per call, over all passes.
struct Call {
  GopRun &r;
  KXmodel I, O, R;
  GopBox *box;
  int om_mip, variant;
  TimeStamp start;
  double T = -1;  // the Rmodel's time limit at entry
  double sim = 0, ipm = 0, nlp = 0;  // this call's iterations
  int pass = 0;
  bool thin = false, fixedInt = false, lpPreRetry = false, nlpPreRetry = false, autodevDone = false;
  int optFlag = 0;
  bool reduced = false;
  int savedLpPre = 0;
  double savedNlpFeas = 0, savedFeas = 0, savedOpt = 0, brnlim = 100;
  Call(GopRun &run, GopBox *b, int mip, int v)
      : r(run), I(run.Imodel), O(run.Omodel), R(run.Rmodel), box(b), om_mip(mip), variant(v) {}
  int elapsed() const { return tim_seconds(tim_diff(tim_now(), start)); }
  // Gives the seconds left for a solve, with -1 for no limit. With T = 100 and 30 seconds gone, a
  // cap of 60 yields 60; after 70 seconds it yields 30. An overrun gives 0, because a negative
  // number would read as unlimited.
  double limit(double cap, bool capped) const {
    const double left = T > -1 ? std::max(0.0, T - elapsed()) : -1.0;
    if (!capped) return left;
    return T > -1 ? std::min(left, cap) : cap;
  }
  // A stored value of -1 or less means no limit and is handed on as -1. Otherwise the rest stops
  // at 0: a budget of 1000 with 1200 used gives 0.
  double budget(int param, double used) const {
    double b = -1;
    (void)KXgetModelDouParameter(R, param, &b);
    return b <= -1 ? -1 : std::max(0.0, b - used);
  }
  int poll(double timeLimit) const {
    const int d = env_callback_dispatch(I, start, timeLimit, KX_LOC_GOP, 0);
    return d < 0 ? KXERR_USER_INTERRUPT : d > 0 ? KXERR_TIME_LIMIT_REACHED : 0;
  }
};

// Both statuses go back to unknown so that a rerun which writes no status cannot be judged on the
// result of the solve before it.
void reset_statuses(KXmodel m) {
  KXfreeSolverMemory(m);
  if (m->pSolution) m->pSolution->nModelStatus = m->pSolution->nPrimalStatus = KX_STATUS_UNKNOWN;
  if (m->pMipSolution) m->pMipSolution->nMipStatus = KX_STATUS_UNKNOWN;
}

// Iterations go into this call's sums, which budget needs and which reopt_local_sol adds to the
// run at its end; branches and factorisations go straight into the run. The record's figures are
// added as they stand, so this must run once per solve.
void add_mip(Call &c) {
  const MipSolution *s = c.R->pMipSolution;
  if (!s) return;
  c.sim += s->dSimIter;
  c.ipm += s->dBarIter;
  c.nlp += s->dNlpIter;
  c.r.mip_branch += s->nBranchCount;
  c.r.num_lufact_ok += s->anRefactor[0];
  c.r.num_lufact_stb += s->anRefactor[1];
  c.r.num_lufact_tot += s->anRefactor[2];
  if (c.I->pMipSolution) gop_mipsol_add_counters(s, c.I->pMipSolution);
}

void add_lp(Call &c) {
  const LpNlpSolution *s = c.R->pSolution;
  if (!s) return;
  c.sim += s->dSimIter;
  c.ipm += s->dBarIter;
  c.nlp += s->dNlpIter;
  c.r.num_lufact_ok += s->anSpxCount[0];
  c.r.num_lufact_stb += s->anSpxCount[1];
  c.r.num_lufact_tot += s->anSpxCount[2];
  if (c.I->pSolution) gop_lpsol_add_iters(s, c.I->pSolution);
}

// The MIP side: 0 with *status, or a code that ends the call.
int mip_group(Call &c, int *status, bool nested) {
  if (int rc = c.poll(c.T)) return rc;
  int rc = 0;
  if (nested) {
    rc = reopt_nested_run(c.r, c.R, true, c.optFlag, c.reduced, c.brnlim, c.limit(60, (c.r.lim_mode & 1) != 0),
                          c.sim + c.ipm + c.nlp);
    if (const int p = c.poll(c.T)) return p;
  } else {
    double mipT = -1;
    (void)KXgetModelDouParameter(c.I, KX_DPARAM_MIP_TIMLIM, &mipT);
    (void)KXsetModelDouParameter(c.R, KX_DPARAM_MIP_TIMLIM, c.limit(mipT, c.variant != 0 && mipT > -1));
    (void)KXsetModelDouParameter(c.R, KX_DPARAM_MIP_ITRLIM, c.budget(KX_DPARAM_GOP_ITRLIM, c.sim + c.ipm + c.nlp));
    (void)KXsetModelDouParameter(c.R, KX_DPARAM_MIP_ITRLIM_SIM, c.budget(KX_DPARAM_GOP_ITRLIM_SIM, c.sim));
    (void)KXsetModelDouParameter(c.R, KX_DPARAM_MIP_ITRLIM_IPM, c.budget(KX_DPARAM_GOP_ITRLIM_IPM, c.ipm));
    (void)KXsetModelDouParameter(c.R, KX_DPARAM_MIP_ITRLIM_NLP, c.budget(KX_DPARAM_GOP_ITRLIM_NLP, c.nlp));
    c.r.MIP_count += 1;
    rc = gopsub_kxsolvemip(c.R, nullptr, c.I);
    double iT = -1;
    (void)KXgetModelDouParameter(c.I, KX_DPARAM_SOLVER_TIMLMT, &iT);
    // The record is booked before leaving, so the iterations of a solve that ran into the limit
    // still reach the run's sums.
    if (const int p = c.poll(iT)) {
      add_mip(c);
      return p;
    }
  }
  add_mip(c);
  // These two codes do not discard the solve: the status in the record is still read below, so a
  // point found before the stop can be accepted. Numerical and internal failures give status 11
  // and tolerated errors 0; judge rejects both, and the call goes on.
  if (rc == KXERR_TIME_LIMIT_REACHED || rc == 2037) {
    rc = 0;
  } else if (rc == KXERR_INTERNAL_ERROR || rc == KXERR_NUMERICAL_INSTABILITY || rc == 11) {
    *status = 11;
    return 0;
  } else if (rc) {
    if (!lin_is_tolerated_error(rc)) return rc;
    *status = 0;
    return 0;
  }
  const MipSolution *s = c.R->pMipSolution;
  *status = s ? s->nMipStatus : KX_STATUS_UNKNOWN;
  // The point is held against the bounds of the Omodel, not those of the box in the Rmodel, and
  // one outside them loses its status.
  if (s && s->padX && !gop_point_in_bounds(c.O, c.R->nVars, s->padX, nullptr)) *status = KX_STATUS_UNKNOWN;
  return 0;
}

// The LP/NLP side with its two retries: 0 with *status, or a code that ends the call.
int lp_group(Call &c, double cut, int *status, bool nested) {
  for (;;) {
    double iT = -1;
    (void)KXgetModelDouParameter(c.I, KX_DPARAM_SOLVER_TIMLMT, &iT);
    if (int rc = c.poll(iT)) return rc;
    if (c.variant == 1 && std::fabs(cut) < 1e30) (void)KXsetModelDouParameter(c.R, KX_DPARAM_SOLVER_CUTOFFVAL, cut);
    const bool lp = c.R->nNLPnnz + c.R->nNLPobj == 0;
    int rc = 0;
    const double bar = c.budget(KX_DPARAM_GOP_ITRLIM_IPM, c.ipm);
    if (!nested || lp) {
      (void)KXsetModelDouParameter(c.R, KX_DPARAM_SOLVER_TIMLMT, c.limit(iT, !lp && c.variant != 0 && iT > -1));
      (void)KXsetModelDouParameter(c.R, KX_DPARAM_LP_ITRLMT, c.budget(KX_DPARAM_GOP_ITRLIM_SIM, c.sim));
      (void)KXsetModelIntParameter(c.R, KX_IPARAM_IPM_MAX_ITERATIONS, bar < 0 ? 2147483647 : static_cast<int>(bar));
    }
    if (lp) {
      c.r.LP_count += 1;
      rc = gopsub_kxoptimize(c.R, c.r.lp_solver_type == 2 ? 1 : c.r.lp_solver_type, nullptr, c.I);
    } else if (nested) {
      rc = reopt_nested_run(c.r, c.R, false, c.optFlag, c.reduced, c.brnlim, c.limit(300, (c.r.lim_mode & 1) != 0),
                            c.sim + c.ipm + c.nlp);
    } else {
      (void)KXsetModelDouParameter(c.R, KX_DPARAM_NLP_ITRLMT, c.budget(KX_DPARAM_GOP_ITRLIM_NLP, c.nlp));
      c.r.NLP_count += 1;
      rc = gopsub_kxoptimize(c.R, c.I->pGopOptions->local_solve_method, nullptr, c.I);
    }
    // Booked inside the loop, so that a retry starts with budgets reduced by the attempt before
    // it.
    add_lp(c);
    if (rc == KXERR_NUMERICAL_INSTABILITY || rc == 11) {
      *status = 11;
      rc = 0;
    } else if (rc == KXERR_INTERNAL_ERROR) {
      rc = 0;
      *status = c.R->pSolution ? c.R->pSolution->nModelStatus : 0;
    } else if (rc && !lin_is_tolerated_error(rc)) {
      return rc;
    } else {
      *status = c.R->pSolution ? c.R->pSolution->nModelStatus : 0;
    }
    gop_trace(c.r.fp, "Line %6d*, optstat = %d \n", 1611, *status);
    const bool ok = *status == 1 || *status == 2 || *status == 5 || *status == 8;
    if (nested) return 0;
    if (ok && c.variant == 1 && !c.lpPreRetry) {
      double nf = 1e-6;
      (void)KXgetModelDouParameter(c.I, KX_DPARAM_NLP_FEASTOL, &nf);
      // A usable status can still come with a point that is too infeasible. With a tolerance of
      // 1e-6 the threshold is 0.005, so an infeasibility of 0.01 leads to one more solve, with the
      // LP prelevel flipped against its value at entry.
      if (c.R->pSolution->dPinfeas > std::max(0.005, nf)) {
        c.lpPreRetry = true;
        (void)KXsetModelIntParameter(c.R, KX_IPARAM_LP_PRELEVEL, c.savedLpPre ? 0 : 1);
        reset_statuses(c.R);
        continue;
      }
    }
    if (ok) return 0;
    // An unusable status gets one more solve with the NLP prelevel flipped between 0 and 126.
    // Variant 1 enters with 0, set in reopt_local_sol, so its retry uses 126.
    if (!c.nlpPreRetry) {
      c.nlpPreRetry = true;
      int pre = 0;
      (void)KXgetModelIntParameter(c.R, KX_IPARAM_NLP_PRELEVEL, &pre);
      (void)KXsetModelIntParameter(c.R, KX_IPARAM_NLP_PRELEVEL, pre ? 0 : 126);
      reset_statuses(c.R);
      continue;
    }
    return 0;
  }
}

// Accepts a usable status with a rigorous objective value.
void judge(Call &c, int status, bool fromMip, int *flg, double *objval) {
  *flg = 0;
  if (!(status == 1 || status == 2 || status == 5 || status == 8)) return;
  // Integer columns at their integers, so that the value is that of the recorded point.
  gop_snap_int_point(c.R, c.r.Imodel, fromMip ? 1 : 0);
  double hi = 0.0, lo = 0.0;
  // The worse end of the interval is taken and turned into minimise form. When maximising with the
  // interval [4.99, 5.01], lo = 4.99 gives -4.99 and not -5.01, so the value does not promise more
  // than the point holds. If the evaluation fails, the point is not accepted.
  if (gop_eval_objective_range(c.R, &hi, &lo, fromMip ? 1 : 0, 1) != 0) return;
  *objval = (c.r.objsense > 0 ? hi : lo) * c.r.objsense;
  *flg = 1;
}

// The LP/NLP point copied into the MIP record for a caller that reads MIP records.
int lp_into_mip(Call &c) {
  KXmodel R = c.R;
  if (!R->pMipSolution)
    if (const int rc = mdl_init_mip_solution(R)) return rc;
  if (const int rc = gop_lpsol_to_mipsol(R->pSolution, R->pMipSolution, R->nVars, R->nVars)) return rc;
  return 0;
}

// Writes the box for the current pass, which gop_load_box then loads. Variants 2 and -2 leave the
// box alone, since none is loaded for them. Variant 1 builds its box on pass 0 and loads the same
// one again later.
void prepare_box(Call &c) {
  const double ft = c.r.flttol, opt = c.r.eps;
  const int mip = c.om_mip ? 1 : 0;
  switch (c.variant) {
    case 1:
      if (!c.thin && c.pass == 0) gop_box_around_point(c.O, c.box, mip, ft * ft, 1);
      break;
    case 3: {
      static const int kind[] = {4, 4, 4, 6, 5};
      const double width[] = {ft * ft, ft, opt, opt, opt};
      // Width and kind change by pass: with flttol = 1e-7 the widths are 1e-14, 1e-7 and then eps
      // three times, while the kind runs 4, 4, 4, 6, 5. Variant -3 starts at pass 3 and so skips
      // the first three entries.
      if (c.pass <= 4) gop_box_around_point(c.R, c.box, mip, width[c.pass], kind[c.pass]);
      // With fixedInt set, a model with integers is solved on the LP/NLP side from this pass on.
      if (c.pass == 4) c.fixedInt = true;
      break;
    }
    case 6:
      if (c.pass == 0) {
        c.fixedInt = true;
        gop_box_around_point(c.R, c.box, mip, opt, 5);
      }
      break;
    default: break;
  }
}

}  // namespace

// Makes passes of building a box, loading it, solving and judging until the variant asks for no
// further one. On entry *objval is the reference for the cut; on acceptance it becomes the new
// value in minimise form. A return of 0 does not mean that a point was found, as limits and
// numerical trouble also end in 0: *flg tells.
int reopt_local_sol(GopRun &r, GopBox *box, int *flg, double *objval, int om_mip, int variant, int autodev) {
  *flg = 0;
  if (!r.Rmodel || !box) return KXERR_ILLEGAL_NULL_POINTER;
  Call c(r, box, om_mip, variant);
  c.start = tim_now();
  (void)KXgetModelDouParameter(c.R, KX_DPARAM_SOLVER_TIMLMT, &c.T);
  // The sums restart from the top model's record, so that this call adds to the figures recorded
  // there and not to older ones held in the run.
  KXmodel root = c.R->gop_top_model ? c.R->gop_top_model : c.I;
  if (const GopSolution *g = root->pGopSolution) {
    r.sim_iter = g->dSimIter;
    r.ipm_iter = g->dBarIter;
    r.nlp_iter = g->dNlpIter;
    r.mip_branch = g->dMipBranch;
    r.num_lufact_ok = g->anRefactor[0];
    r.num_lufact_stb = g->anRefactor[1];
    r.num_lufact_tot = g->anRefactor[2];
  }
  int rc = 0;
  if (c.variant == 4 || c.variant == -4) {
    c.optFlag = c.variant > 0 ? 1 : -1;
    c.variant = 2;
  } else if (c.variant == 5) {
    c.reduced = true;
    c.variant = 2;
  }
  if (c.variant == 2) {
    // The nested run's branch limit grows with model size and iterations per NLP solve, between 1
    // and 100. With nNLPVars = 500 and 20000 iterations over 4 solves it is 500 * 5000 / 250000 =
    // 10. The inner max avoids a division by zero before the first NLP solve.
    const double perSolve = r.nlp_iter / std::max(1.0, r.NLP_count);
    c.brnlim = std::min(std::max(1.0, c.I->nNLPVars * perSolve / 250000), 100.0);
  } else if (c.variant == 3 || c.variant == -3) {
    if (c.variant == -3) c.pass = 3;
    c.variant = 3;
  } else if (c.variant == -1) {
    c.thin = true;
  }
  if (c.variant == 1 || c.variant == -1) {
    (void)KXgetModelIntParameter(c.R, KX_IPARAM_LP_PRELEVEL, &c.savedLpPre);
    if ((rc = KXsetModelIntParameter(c.R, KX_IPARAM_NLP_PRELEVEL, 0))) return rc;
  }
  // Variant -2 asks for a better objective by moving one bound of the objective variable: with
  // epsw = 1e-3 an upper bound of 200 becomes 199.8 when minimising. A move that would cross the
  // other bound is left out. Columns and instruction list are changed together so that they agree.
  if (c.variant == -2 && r.obj_var >= 0 && r.obj_var < c.R->nVars) {
    NlpVarData *v = c.R->pInstructList->pVars;
    const int j = r.obj_var;
    const bool minimise = !(c.R->pInstructList->pObjectives->pachType &&
                            c.R->pInstructList->pObjectives->pachType[0] == 'G');
    if (minimise) {
      const double u = c.R->padU[j] - std::max(r.epsw, r.epsw * std::fabs(c.R->padU[j]));
      if (u >= c.R->padL[j]) c.R->padU[j] = v->padUpper[j] = u;
    } else {
      const double l = c.R->padL[j] + std::max(r.epsw, r.epsw * std::fabs(c.R->padL[j]));
      if (l <= c.R->padU[j]) c.R->padL[j] = v->padLower[j] = l;
    }
  }
  (void)KXgetModelDouParameter(c.R, KX_DPARAM_NLP_FEASTOL, &c.savedNlpFeas);
  (void)KXgetModelDouParameter(c.R, KX_DPARAM_SOLVER_FEASTOL, &c.savedFeas);
  (void)KXgetModelDouParameter(c.R, KX_DPARAM_SOLVER_OPTTOL, &c.savedOpt);
  const double entryObj = *objval;
  for (;;) {
    const bool omOk = c.O && c.O->pMipSolution &&
                      (c.O->pMipSolution->nMipStatus == 1 || c.O->pMipSolution->nMipStatus == 2 ||
                       c.O->pMipSolution->nMipStatus == 8);
    // Turns variant -1 into a thin variant 1 on the first pass; thin then rules out further
    // passes.
    if (c.variant == -1) {
      gop_box_from_model_vars(c.I, box);
      gop_box_around_point(c.O, box, om_mip ? 1 : 0, r.eps, 2);
      c.variant = 1;
      c.thin = true;
    } else {
      prepare_box(c);
    }
    // The narrow box must not pin the objective: a range of [4.9, 5.1] opens to the Omodel's [0,
    // 100]. Without this a better value outside the small range could not be reached.
    if (r.obj_var >= 0 && c.variant != 2 && c.variant != -2 && r.obj_var < box->nvars && c.O &&
        c.O->pachVarTypes && c.O->pachVarTypes[r.obj_var] == 'C') {
      const NlpVarData *ov = c.O->pInstructList->pVars;
      box->lower[r.obj_var] = std::min(box->lower[r.obj_var], ov->padLower[r.obj_var]);
      box->upper[r.obj_var] = std::max(box->upper[r.obj_var], ov->padUpper[r.obj_var]);
    }
    for (int p : {KX_IPARAM_LP_PRINTLEVEL, KX_IPARAM_NLP_PRINTLEVEL, KX_IPARAM_MIP_PRINTLEVEL,
                  KX_IPARAM_MIP_PREPRINTLEVEL})
      (void)KXsetModelIntParameter(c.R, p, 0);
    if (c.variant == 1) {
      double nf = 0;
      (void)KXgetModelDouParameter(c.R, KX_DPARAM_NLP_FEASTOL, &nf);
      const double def = c.I->pEnv && c.I->pEnv->nlpOptions ? c.I->pEnv->nlpOptions->dFeasTol : nf;
      // Pass 2 tightens the NLP feasibility tolerance to flttol; the other passes lift it to the
      // environment's default where that is larger, so pass 3 can undo the tightening.
      if (c.pass == 2 && nf >= r.flttol) (void)KXsetModelDouParameter(c.R, KX_DPARAM_NLP_FEASTOL, r.flttol);
      else if (c.pass != 2 && def > nf) (void)KXsetModelDouParameter(c.R, KX_DPARAM_NLP_FEASTOL, def);
    }
    if (c.variant != 2 && c.variant != -2 && (rc = gop_load_box(c.R, box, nullptr, r.n_intvar, 2))) break;
    bool again = true;
    while (again) {
      again = false;
      int status = 0;
      bool fromMip = false;
      // The cut lies slightly on the worse side of the entry objective and is given in the model's
      // own sense. With epsw = 1e-3, an entry value of -100 in a maximisation becomes (-100 + 0.1)
      // * -1 = 99.9.
      const double cut = (entryObj + std::max(r.epsw, r.epsw * std::fabs(entryObj))) * r.objsense;
      if (om_mip && c.variant != 1 && !c.fixedInt) {
        rc = mip_group(c, &status, c.variant == 2);
        fromMip = true;
      } else if (om_mip && c.variant == 1 && omOk && !c.fixedInt) {
        if (std::fabs(cut) < 1e30) (void)KXsetModelDouParameter(c.R, 322, cut);
        rc = mip_group(c, &status, false);
        fromMip = true;
      } else {
        if (om_mip && c.variant == 1) (void)KXsetModelIntParameter(c.R, KX_IPARAM_LP_PRELEVEL, c.savedLpPre);
        rc = lp_group(c, cut, &status, c.variant == 2);
      }
      if (rc) break;
      judge(c, status, fromMip, flg, objval);
      if (*flg && !fromMip && om_mip && (rc = lp_into_mip(c))) break;
      // The rerun happens whether or not the point was accepted, and its verdict replaces the
      // first. The tolerances return to their entry values because a pass may have changed them.
      if (c.variant == 1 && !c.autodevDone && autodev && r.flttol <= c.savedNlpFeas) {
        c.autodevDone = true;
        reset_statuses(c.R);
        (void)KXsetModelDouParameter(c.R, KX_DPARAM_NLP_FEASTOL, c.savedNlpFeas);
        (void)KXsetModelDouParameter(c.R, KX_DPARAM_SOLVER_FEASTOL, c.savedFeas);
        (void)KXsetModelDouParameter(c.R, KX_DPARAM_SOLVER_OPTTOL, c.savedOpt);
        (void)KXsetModelIntParameter(c.R, KX_IPARAM_NLP_AUTODERIV, 1);
        gop_trace(r.fp, "Line %6d*,  Inside Reopt, reopt with autodev\n", 1612);
        again = true;
      }
    }
    if (rc) break;
    // Variant 1 stops at the first acceptance or after five passes. Variant 3 without integers
    // stops likewise, at pass 3 at the latest; with om_mip it goes on even after an acceptance, so
    // that the pass with fixedInt is reached.
    const bool more = (c.variant == 1 && !*flg && !c.thin && c.pass < 4) ||
                      (c.variant == 3 && ((!*flg && c.pass < 3) || (om_mip && c.pass < 5)));
    if (!more) break;
    reset_statuses(c.R);
    c.pass += 1;
    gop_trace(r.fp, "Line %6d*, Inside Reopt, reopt with diff width: flg_load_sol=%d flg_soln_rsolv=%d flg_thin_sol=%d\n",
              1613, c.variant, c.pass, c.thin ? 1 : 0);
  }
  // Errors leave the loops by break and not by return, so the iterations of a failed pass are
  // counted here too.
  r.sim_iter += c.sim;
  r.ipm_iter += c.ipm;
  r.nlp_iter += c.nlp;
  gop_sums_to_gopsol(r);
  switch (rc) {
    case 0: case 11: case KXERR_INTERNAL_ERROR: case KXERR_ITERATION_LIMIT_REACHED:
    case KXERR_TIME_LIMIT_REACHED: case KXERR_NUMERICAL_INSTABILITY: case 2037:
      return 0;
    default:
      return rc;
  }
}

int reopt_nested_run(GopRun &r, KXmodel R, bool mipSide, int optFlag, bool reduced, double brnlim,
                     double timeLimit, double usedIters) {
  (void)KXsetModelDouParameter(R, KX_DPARAM_GOP_TIMLIM, timeLimit);
  double itr = -1;
  (void)KXgetModelDouParameter(R, KX_DPARAM_GOP_ITRLIM, &itr);
  if (itr > -1) (void)KXsetModelDouParameter(R, KX_DPARAM_GOP_ITRLIM, std::max(0.0, itr - usedIters));
  if (!mipSide) {
    (void)KXsetModelDouParameter(R, KX_DPARAM_GOP_BRANCH_LIMIT, brnlim);
    (void)KXsetModelIntParameter(R, KX_IPARAM_GOP_HEU_MODE, 3);
  }
  (void)KXsetModelIntParameter(R, KX_IPARAM_GOP_SUBOUT_MODE, 0);
  // A nonzero optFlag wins over reduced. The reduced prelevel 924 contains the bits 4, 8 and 0x10
  // but neither 2 nor 0x20, so decode_bits sets both propagation modes and leaves pre_search and
  // local_minlp at 0.
  if (optFlag != 0) {
    (void)KXsetModelIntParameter(R, KX_IPARAM_GOP_OPT_MODE, 1);
    if (mipSide || optFlag < 0) {
      (void)KXsetModelIntParameter(R, KX_IPARAM_GOP_SUBOUT_MODE, 1);
      (void)KXsetModelIntParameter(R, KX_IPARAM_GOP_BRANCH_LIMIT, 100);
    }
  } else if (reduced) {
    (void)KXsetModelIntParameter(R, KX_IPARAM_GOP_PRELEVEL, 924);
    (void)KXsetModelIntParameter(R, KX_IPARAM_GOP_CORELEVEL, mipSide ? 38 : 6);
    (void)KXsetModelIntParameter(R, KX_IPARAM_GOP_POSTLEVEL, 0);
    (void)KXsetModelIntParameter(R, KX_IPARAM_GOP_BRANCH_LIMIT, 1);
    (void)KXsetModelIntParameter(R, KX_IPARAM_NLP_USE_KAVOR_CRASH, 0);
  } else {
    (void)KXsetModelIntParameter(R, KX_IPARAM_GOP_OPT_MODE, 0);
  }
  GopOptions *ro = R->pGopOptions, *io = r.Imodel->pGopOptions;
  // Trace file names contain this number, so a nested run needs a new one. With 3 in the Imodel
  // and 1 in the Rmodel, the Rmodel gets 3, gop_run_entry raises it to 4, and the Imodel takes
  // over the 4 afterwards.
  ro->seq_no = std::max(ro->seq_no, io->seq_no);
  gop_trace(r.fp, "Line %6d*, call gopsub_kxsolvegop %d, time = %8.2f, time_limit = %8.2f\n", 1614, ro->seq_no,
            static_cast<double>(gop_elapsed(r)), timeLimit);
  const int rc = gopsub_kxsolvegop(R, nullptr, r.Imodel);
  // gop_run_entry takes a model whose flg_in_gop is 0 for the outermost run, so the mark is set
  // again in case the Rmodel is used for another nested one.
  ro->flg_in_gop = 1;
  io->seq_no = std::max(io->seq_no, ro->seq_no);
  return rc;
}
