// The relaxation solve of the current node: every relaxation solve of the search goes
// through it.  It chooses the method, sets time, iteration and cutoff limits on the
// working model and takes them back, retries with another method when a pass gives no
// usable answer, switches a non-convex root relaxation to the nonlinear solver, checks
// the answer against the caller's bound, and keeps the statistics of the search.
#include <algorithm>
#include <cmath>

#include "env/options/lp_options.h"
#include "mip/bnb.h"
#include "mip/tree/mip_counters.h"
#include "mip/tree/relax_budget.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

double elapsed(const BnbContext *ctx) {
  return tim_to_seconds(tim_diff(tim_now(), ctx->start_stamp));
}

// The relaxation status: the model status when it reads 3 or 4, else the primal status;
// 13 when neither can be read.
int relax_status(KXmodel w) {
  int st = 13;
  if (KXgetInfo(w, KX_IINFO_MODEL_STATUS, &st) == 0 && (st == 3 || st == 4)) return st;
  if (KXgetInfo(w, KX_IINFO_PRIMAL_STATUS, &st) != 0) st = 13;
  return st;
}

// Whether some column of the working model has its lower bound above its upper bound.
bool column_bounds_cross(const BnbContext *ctx) {
  const KXmodel w = ctx->work_model;
  const double tol = std::max(ctx->feas_tol, 1e-9);
  for (int j = 0; j < w->nVars; ++j)
    if (w->padL[j] > w->padU[j] + tol) return true;
  return false;
}

void read_infeasibilities(BnbContext *ctx) {
  if (KXgetSolutionInfo(ctx->work_model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, &ctx->lpPrimalInfeas,
                        &ctx->lpDualInfeas) != 0)
    ctx->lpPrimalInfeas = ctx->lpDualInfeas = 100.0;
}

void publish_entry(BnbContext *ctx, int mode) {
  MipSolution *s = ctx->work_model->pMipSolution;
  if (!s) return;
  bnb_publish_counters(ctx, s);
  s->nNewIpSol = mode;
}

void time_to_stop(BnbContext *ctx, double *a) {
  double gap = 0.0;
  (void)bnb_current_gap(ctx, &gap, a);
  if (MipSolution *s = ctx->work_model->pMipSolution) s->dTimeToStop = *a;
}

// The parameters that the call changed, and their values to put back.
struct CallParams {
  double entryTimeLimit = -1.0;
  double lpIterLimit = -1.0;
  int ipmIterLimit = 1000;
};

void restore_params(KXmodel w, const CallParams &p) {
  if (MipSolution *s = w->pMipSolution) s->nNewIpSol = 0;
  (void)KXsetModelDouParameter(w, KX_DPARAM_SOLVER_TIMLMT, p.entryTimeLimit);
  (void)KXsetModelDouParameter(w, KX_DPARAM_LP_ITRLMT, p.lpIterLimit);
  (void)KXsetModelIntParameter(w, KX_IPARAM_IPM_MAX_ITERATIONS, p.ipmIterLimit);
  (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_RESTART, 0);
  (void)KXsetModelIntParameter(w, KX_IPARAM_LP_PRELEVEL, 0);
}

// A root relaxation that the solver calls infeasible or unbounded (the dual simplex
// cannot tell them apart) is settled by one primal simplex re-solve: an unbounded MIP
// must not be reported infeasible.
int settle_infeasible_or_unbounded(BnbContext *ctx, int *rc, double timeLimit) {
  KXmodel w = ctx->work_model;
  (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_IUSOL, 1);
  const int r = bnb_optimize(ctx, KX_METHOD_PRIMAL_SIMPLEX, timeLimit, 1, 1, 1);
  (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_IUSOL, 0);
  *rc = r;
  return r == 0 ? relax_status(w) : 13;
}

// Marks the working model's solves as the top relaxation's while the call runs, so that
// the optimiser judges their optimum as that of a plain LP.
// The options block is looked up at each end, not kept, in case a solve replaces it;
// the mark found at entry comes back at exit, so that a nested call leaves its caller's.
struct TopRelaxMark {
  KXmodel w;
  int kept = 0;
  TopRelaxMark(KXmodel model, int mode) : w(model) {
    if (!w->pLpOptions) return;
    kept = w->pLpOptions->nTopRelax;
    w->pLpOptions->nTopRelax = mode == 2 ? 1 : 0;
  }
  ~TopRelaxMark() {
    if (w->pLpOptions) w->pLpOptions->nTopRelax = kept;
  }
  TopRelaxMark(const TopRelaxMark &) = delete;
  TopRelaxMark &operator=(const TopRelaxMark &) = delete;
};

}  // namespace

void bnb_solve_relaxation(BnbContext *ctx, int *status, double timeLimit, int lpIterLimit,
                          int mode, double *work, int inexactLevel, int *boundViolated,
                          int checkBound, double refBound, int useCutoff, int) {
  KXmodel w = ctx->work_model;
  const TopRelaxMark topMark(w, mode);
  const BbLpData &lp = ctx->lpdata;
  const double s = lp.objSign;
  *boundViolated = 0;
  ctx->relax_local_infeasible = 0;
  // A stop that an earlier dispatcher call answered ends the search here.
  if (const int kept = bnb_take_stop(ctx)) {
    *status = kept;
    return;
  }
  // 1. Entry.
  (void)KXsetModelIntParameter(w, KX_IPARAM_IPM_CHECK_CONVEXITY, mode == 2 ? 1 : 0);
  (void)node_flush_bounds(ctx, work);
  ctx->lp_count += 1;
  ctx->relax_count_a += 1;
  double a = -1.0;
  time_to_stop(ctx, &a);
  publish_entry(ctx, mode);
  // 2. Exhausted limits.
  if (bnb_iteration_limit_reached(ctx)) {
    if (MipSolution *ms = w->pMipSolution) ms->nNewIpSol = 0;
    *status = KXERR_ITERATION_LIMIT_REACHED;
    return;
  }
  // 3. Call set-up.
  const TimeStamp t0 = tim_now();
  (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_IUSOL, 0);
  CallParams call;
  (void)KXgetModelDouParameter(w, KX_DPARAM_SOLVER_TIMLMT, &call.entryTimeLimit);
  if (ctx->iter_limit < 0.0) {
    (void)KXsetModelIntParameter(w, KX_IPARAM_NLP_ITRLMT, 1000000);
    call.lpIterLimit = -1.0;
    call.ipmIterLimit = 1000;
  } else {
    const double left =
        std::max(ctx->iter_limit - ctx->sim_iters - ctx->bar_iters - ctx->nlp_iters, 0.0);
    const int r = left >= 2147483647.0 ? 2147483647 : static_cast<int>(left);
    (void)KXsetModelIntParameter(w, KX_IPARAM_NLP_ITRLMT, r);
    call.lpIterLimit = r;
    call.ipmIterLimit = std::min(r, 1000);
  }
  (void)KXsetModelDouParameter(w, KX_DPARAM_LP_ITRLMT, call.lpIterLimit);
  (void)KXsetModelIntParameter(w, KX_IPARAM_IPM_MAX_ITERATIONS, call.ipmIterLimit);
  int barrierAllowed = 1;
  // 4. Method.
  int dualFlag = 0, useBarrier = 0, chooserBarrier = 0, unused = 0, m = 1, nlpFlag = 0;
  mip_choose_node_method(ctx, barrierAllowed, 0, 0, &dualFlag, &useBarrier, &chooserBarrier,
                         &unused, &m, &nlpFlag);
  const int T = ctx->top_opt, R = ctx->re_opt;
  const int sm = ctx->lp_solution_valid;
  int result = 0;
  if (m == 4 && T != 0 && T != 4) result = T == 3 ? RELAX_NOT_CONVEX : RELAX_METHOD_UNUSABLE;
  else if (lp.nonlinearMarked && (T == 1 || T == 2)) result = RELAX_METHOD_UNUSABLE;
  else if (lp.nCones != 0 && T != 0 && T != 3) result = RELAX_METHOD_UNUSABLE;
  else if (lp.nonlinearMarked && (R == 1 || R == 2) && sm != 0 && sm != 1 && sm != 5)
    result = RELAX_METHOD_UNUSABLE;
  else if (lp.nCones != 0 && R != 0 && R != 3) result = RELAX_METHOD_UNUSABLE;
  if (result != 0) {
    restore_params(w, call);
    *status = result;
    return;
  }
  const bool firstCall = ctx->firstMethod == -1;
  bool durationPending = true;
  const TimeStamp loopStart = tim_now();
  TimeStamp attemptStart = loopStart;
  int pass = 0, reSolveFlag = 0, dualFixed = 0;
  bool concurrentPass = false;
  const int dualPricing = 1;
  for (;;) {
    // 5. Pass start.
    const int snapshot = reSolveFlag;
    dualFixed = 0;
    int cutsActivated = 0;
    time_to_stop(ctx, &a);
    double D = timeLimit;
    if (a >= 0.0 && (timeLimit < 0.0 || a < timeLimit)) {
      const double t = a + elapsed(ctx);
      if (timeLimit < 0.0 || t < timeLimit) D = t;
    }
    double L = -1.0;
    if (D != -1.0) {
      L = D - elapsed(ctx);
      if (L <= 0.0) {
        (void)KXsetModelDouParameter(w, KX_DPARAM_SOLVER_TIMLMT, call.entryTimeLimit);
        if (MipSolution *ms = w->pMipSolution) ms->nNewIpSol = 0;
        *status = KXERR_TIME_LIMIT_REACHED;
        return;
      }
    }
    (void)KXsetModelDouParameter(w, KX_DPARAM_SOLVER_TIMLMT, L);
    // 6. Solver options.
    int restart = 0;
    if (m == 4) {
      int scratch = 0;
      mip_choose_node_solver(ctx, dualFlag, useBarrier, dualPricing, &scratch, &restart, 0);
    } else {
      mip_choose_node_solver(ctx, dualFlag, useBarrier, dualPricing, &m, &restart, snapshot);
    }
    (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_USECUTOFFVAL, 0);
    // Probing may leave a column with an empty range for this solve to find.  The
    // simplex reports such a model infeasible, but the interior-point and nonlinear
    // solvers reject it as malformed input: the node is settled here for them.
    if ((m == 3 || m == 4 || useBarrier || lp.nonlinearMarked || lp.nCones != 0) && column_bounds_cross(ctx)) {
      result = RELAX_INFEASIBLE;
      break;
    }
    // 7. Cutoff (user sense).
    double c = s * 1e30;
    bool cutoffSet = false;
    if (useCutoff != 0 && (ctx->bnb_status == 3 || ctx->use_cutoff > 0)) {
      c = s * ctx->incumbent_val;
      if (ctx->use_cutoff > 0) c = s * std::min(ctx->incumbent_val, s * ctx->cutoff_value);
      (void)KXsetModelDouParameter(w, KX_DPARAM_SOLVER_CUTOFFVAL, c);
      cutoffSet = true;
    }
    // 8. Solve under the budgets of the pass, with the fallbacks.
    RelaxBudget budget = RelaxBudget();
    budget.pass = pass;
    budget.barrierAllowed = barrierAllowed;
    budget.rowsTotal = mdl_lp_row_count(w);
    budget.passTimeLimit = L;
    budget.lpIterLimit = lpIterLimit;
    budget.callIterLimit = call.lpIterLimit;
    budget.mode = mode;
    budget.timeLimit = timeLimit;
    budget.firstCall = firstCall;
    budget.m = m;
    budget.useBarrier = useBarrier;
    budget.durationPending = durationPending;
    budget.attemptStart = attemptStart;
    int rc = bnb_relax_budget_pass(ctx, &budget);
    m = budget.m;
    useBarrier = budget.useBarrier;
    durationPending = budget.durationPending;
    attemptStart = budget.attemptStart;
    const int itrKind = budget.itrKind;
    concurrentPass = budget.concurrent != 0;
    if (rc == KXERR_USER_INTERRUPT) {
      result = KXERR_USER_INTERRUPT;
      break;
    }
    // 9. Non-convex relaxation.
    if (m == 3 && lp.nonlinearMarked && (rc == KXERR_MODEL_NOT_CONVEX || rc == KXERR_NUMERICAL_INSTABILITY)) {
      const bool firstRelax = ctx->lp_count <= 1;
      const bool doSwitch = (T == 0 && mode == 2) ||
                            (R == 0 && (ctx->lpdata.convex == 0 || rc == KXERR_MODEL_NOT_CONVEX || T == 4));
      // Only the barrier's convexity check marks the model non-convex: numerical trouble
      // of the first relaxation hands it to the nonlinear solver but proves nothing about
      // the curvature.
      if (doSwitch && firstRelax && rc == KXERR_MODEL_NOT_CONVEX) {
        ctx->lpdata.convex = 0;
        if (w->pMipSolution) w->pMipSolution->nNonConvexRoot = 1;
      }
      if (ctx->print_level > 0 && w->pfLogRelay && mode == 2 && rc == KXERR_MODEL_NOT_CONVEX) {
        w->pfLogRelay(w, "\nBarrier method found top/root relaxation not convex.  \n\n\n", w->pvLogData);
        if (doSwitch) w->pfLogRelay(w, "Switching to general NLP method \n\n\n", w->pvLogData);
      }
      if (firstRelax && rc == KXERR_MODEL_NOT_CONVEX && w->pMipSolution)
        w->pMipSolution->nNonConvexRoot = 1;
      // Numerical trouble of the barrier on a node of a convex model (for instance a node
      // whose bounds leave a single point, degenerate for an interior-point method, or an
      // infeasible node that a big-M set row keeps the barrier from proving so): with the
      // node method left to the library or the barrier asked for, the nonlinear solver
      // answers this relaxation instead, as the primal simplex answers an LP node the
      // barrier gives up on.  Left unanswered, the node is deferred again and again and
      // the search ends with every open node deferred.  The local optimum of the
      // nonlinear solver is the optimum as the model stays convex, so the model is not
      // marked non-convex and later relaxations start from the barrier again.
      const bool retryConvex = !doSwitch && mode != 2 && (R == 0 || R == 3) &&
                               ctx->lpdata.convex != 0 && rc == KXERR_NUMERICAL_INSTABILITY;
      if (doSwitch || retryConvex) {
        m = 4;
        (void)KXsetModelIntParameter(w, KX_IPARAM_PROB_TO_SOLVE, 0);
        rc = bnb_optimize(ctx, 4, timeLimit, 1, 1, 1);
        if (rc == KXERR_USER_INTERRUPT) {
          result = KXERR_USER_INTERRUPT;
          break;
        }
      } else if (mode == 2) {
        result = rc == KXERR_MODEL_NOT_CONVEX ? RELAX_NOT_CONVEX : RELAX_NO_ANSWER;
        break;
      }
    }
    // 10. Status.
    if (itrKind != 0) (void)KXsetModelDouParameter(w, KX_DPARAM_LP_ITRLMT, call.lpIterLimit);
    int st = relax_status(w);
    read_infeasibilities(ctx);
    if (st == 2 && m != 1 && m != 2) {
      double z = 0.0;
      (void)KXgetObjective(w, &z);
      if ((z < s * ctx->best_bound - (std::fabs(ctx->best_bound) + 1.0) * 1e-8 || mode == 4) &&
          ctx->lpPrimalInfeas > 1e-6)
        st = 12;
      read_infeasibilities(ctx);
    }
    // The relaxation solved once more by another method, its time limit no error: false
    // when the host stopped the solve.
    auto solve_again_by = [&](int method) {
      rc = bnb_optimize(ctx, method, timeLimit, 1, 1, 1);
      if (rc == KXERR_TIME_LIMIT_REACHED) rc = 0;
      if (rc == KXERR_USER_INTERRUPT) return false;
      st = relax_status(w);
      if (st != 13) read_infeasibilities(ctx);
      m = method;
      return true;
    };
    if (!lp.nonlinearMarked && useBarrier && (st == 12 || rc == KXERR_NUMERICAL_INSTABILITY) &&
        !solve_again_by(KX_METHOD_PRIMAL_SIMPLEX)) {
      result = KXERR_USER_INTERRUPT;
      break;
    }
    // The nonlinear solver can give up on a convex quadratic relaxation that the barrier
    // solves (large objective coefficients sent its point to 1e20): a numerical error
    // says nothing about the node, so the barrier answers it instead, as the nonlinear
    // solver answers a convex relaxation the barrier gives up on.
    if (m == 4 && lp.nonlinearMarked && lp.nQuadTerms != 0 && lp.convex != 0 && lp.nCones == 0 &&
        ((rc == 0 && st == KX_STATUS_NUMERICAL_ERROR) || rc == KXERR_NUMERICAL_INSTABILITY) &&
        !solve_again_by(KX_METHOD_BARRIER)) {
      result = KXERR_USER_INTERRUPT;
      break;
    }
    if (rc == 0 && st == KX_STATUS_INFORUNB && mode == 2) {
      st = settle_infeasible_or_unbounded(ctx, &rc, timeLimit);
      if (rc == KXERR_USER_INTERRUPT) {
        result = KXERR_USER_INTERRUPT;
        break;
      }
      if (st != 13) read_infeasibilities(ctx);
      m = 1;
    }
    if (bnb_check_relaxation_accuracy(ctx, &result, &rc, boundViolated, m, st, inexactLevel,
                                      &dualFixed, timeLimit, loopStart)) {
      break;
    }
    if (rc == KXERR_USER_INTERRUPT) {
      result = KXERR_USER_INTERRUPT;
      break;
    }
    st = relax_status(w);
    // 11. Result.
    double z = 0.0, ref = ctx->best_bound;
    bool accepted = false;
    if (rc != 0) {
      if (rc == KXERR_NOT_ENOUGH_MEMORY || rc == KXERR_TIME_LIMIT_REACHED ||
          rc == KXERR_USER_INTERRUPT)
        result = rc;
      else if (rc == KXERR_ITERATION_LIMIT_REACHED)
        result = itrKind == 3 || bnb_iteration_limit_reached(ctx) ? rc : RELAX_NO_ANSWER;
      else
        result = RELAX_NO_ANSWER;
    } else {
      switch (st) {
        case KX_STATUS_OPTIMAL:
        case KX_STATUS_LOCAL_OPTIMAL: result = RELAX_OPTIMAL; accepted = true; break;
        case KX_STATUS_BASIC_OPTIMAL: result = RELAX_BASIC_OPTIMAL; accepted = true; break;
        case KX_STATUS_INFEASIBLE:
        case KX_STATUS_INFORUNB: result = RELAX_INFEASIBLE; break;
        case KX_STATUS_LOCAL_INFEASIBLE:
        case KX_STATUS_NUMERICAL_ERROR:
          result = RELAX_INFEASIBLE;
          // Numerical trouble of the local solver over a relaxation not known to be
          // convex closes the node no more firmly than its "locally infeasible" does.
          if (st == KX_STATUS_LOCAL_INFEASIBLE || (lp.nonlinearMarked && !lp.convex))
            ctx->relax_local_infeasible = 1;
          if (w->pMipSolution) w->pMipSolution->nUnproven = 1;
          break;
        case KX_STATUS_UNBOUNDED: result = RELAX_UNBOUNDED; break;
        case KX_STATUS_FEASIBLE:
          if (lp.nonlinearMarked && lp.nCones == 0 && !(lp.nQuadTerms != 0 && lp.convex != 0)) {
            result = RELAX_OPTIMAL;
            accepted = true;
          } else {
            result = RELAX_NO_ANSWER;
          }
          break;
        case KX_STATUS_CUTOFF: result = RELAX_CUTOFF; break;
        default: result = RELAX_NO_ANSWER; break;
      }
    }
    if (accepted) {
      if (st == KX_STATUS_LOCAL_OPTIMAL || st == KX_STATUS_FEASIBLE) ctx->local_answer_taken = 1;
      // Without integer columns this relaxation's point is the run's answer.
      if (st == KX_STATUS_FEASIBLE && ctx->ipdata.nIntCols == 0) ctx->feasible_answer_taken = 1;
      if ((st == KX_STATUS_LOCAL_OPTIMAL || st == KX_STATUS_FEASIBLE) && w->pMipSolution) {
        MipSolution *ms = w->pMipSolution;
        int method = -1;
        double p = 0.0, d = 0.0;
        double g = 1e30;
        if (KXgetSolutionInfo(w, &method, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, &p, &d, nullptr, nullptr) == 0 &&
            method == KX_METHOD_BARRIER)
          g = std::fabs(p - d) / std::max(std::fabs(p), 1.0);
        ms->dUnprovenGap = ms->nUnproven ? std::max(g, ms->dUnprovenGap) : g;
        ms->nUnproven = 1;
      }
      (void)KXgetObjective(w, &z);
      const double *x = w->pSolution ? w->pSolution->padX : nullptr;
      if (cutoffSet && s * z >= s * c) {
        result = RELAX_CUTOFF;
      } else if (ctx->tree_count != 0 && ctx->cur_tree >= 0 && ctx->tree_type &&
                 ctx->tree_type[ctx->cur_tree] == 3 && x &&
                 s * bnb_block_objective_current(ctx, x) >= ctx->tree_cutoff[ctx->cur_tree]) {
        result = RELAX_CUTOFF;
      } else {
        ctx->lp_solution_valid = 4;
        (void)KXgetObjective(w, &z);
        if (ctx->tree_count != 0 && ctx->cur_tree >= 0 && x) {
          z = s * bnb_block_objective_current(ctx, x);
          ref = ctx->tree_bound[ctx->cur_tree];
        } else {
          z = node_round_objbound(ctx, s * z);
          ref = ctx->best_bound;
        }
      }
    }
    // 12. Objective against the caller's bound.
    if (!useBarrier && itrKind != 3 && pass == 0 && !lp.nonlinearMarked && checkBound != 0 &&
        (result == RELAX_OPTIMAL || result == RELAX_BASIC_OPTIMAL)) {
      const double tol = std::max(ctx->rel_opt_tol + 1e-16, 1e-6) * std::max(std::fabs(z), 1e-5);
      if (refBound > z + tol) {
        double v = 0.0;
        if (ref > z + tol && w->pSolution) {
          if (bnb_point_violation(ctx, w->pSolution->padX, &v, 0) < 0) {
            result = KXERR_NOT_ENOUGH_MEMORY;
            break;
          }
        }
        bool goOn = true;
        if (v > 10.0 * std::max(ctx->lpPrimalInfeas, ctx->feas_tol)) {
          result = RELAX_NO_ANSWER;
        } else if (work && w->pSolution) {
          int code = 0;
          const double atol = std::min(std::max(1e-7, ctx->feas_tol), 1e-5);
          if (cut_activate_violated(ctx, w->pSolution->padX, &code, work, 2 * lp.nCols, atol) != 0) {
            cutsActivated = 1;
            goOn = false;
          }
        }
        ctx->lpPrimalInfeas = v;
        if (goOn) {
          *boundViolated = 1;
          if (ref > z + tol) {
            if (inexactLevel == 0) {
              reSolveFlag = 1;
              result = RELAX_NO_ANSWER;
            } else if (reSolveFlag == 0) {
              reSolveFlag = 1;
            } else if (result != RELAX_NO_ANSWER) {
              result = RELAX_UNTRUSTED;
            }
          }
        }
      }
    }
    // 13. Continue or end.
    bool toE = false, toF = false;
    if (bnb_iteration_limit_reached(ctx)) {
      result = KXERR_ITERATION_LIMIT_REACHED;
      if (!cutsActivated) break;
      toE = true;
    } else if (result == KXERR_NOT_ENOUGH_MEMORY || result == KXERR_TIME_LIMIT_REACHED) {
      break;
    } else if (result == RELAX_CUTOFF && !cutsActivated) {
      if (lp.nonlinearMarked) break;
      const double scale = std::max(1.0, std::sqrt((lp.objMaxAbs + lp.objLastAbs) / 2.0));
      if (ctx->lpDualInfeas <= 1e-6 && ctx->lpDualInfeas <= scale * ctx->feas_tol) break;
      if (m == 3) break;
      double dualObj = 0.0, dualViol = 0.0;
      bool fixed = false;
      if (ctx->lpDualInfeas > std::max(ctx->feas_tol, ctx->lp_opt_tol) &&
          ctx->lpPrimalInfeas <= ctx->feas_tol) {
        const double d = bnb_dual_infeas_recheck(ctx);
        if (d <= ctx->lp_opt_tol) {
          ctx->lpDualInfeas = d;
          dualFixed = 1;
          fixed = true;
        }
      }
      if (!fixed && bnb_dual_bound_check(ctx, &dualObj, &dualViol, cutoffSet ? 1 : 0, c) == 1) {
        dualFixed = 1;
        fixed = true;
      }
      if (!fixed) {
        if (m != 2) {
          result = RELAX_UNTRUSTED;
          break;
        }
        (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_USECUTOFFVAL, 0);
        result = RELAX_NO_ANSWER;
      }
      toE = true;
    } else {
      bool unboundedRule = false;
      if (cutsActivated) {
        if (result == RELAX_UNBOUNDED) unboundedRule = true;
        else toE = true;
      } else if (result == RELAX_NO_ANSWER) {
        toE = true;
      } else if (result == RELAX_UNBOUNDED) {
        if (useBarrier) break;
        unboundedRule = true;
      } else if (result != RELAX_CUTOFF) {
        break;
      } else {
        toE = true;
      }
      if (unboundedRule) {
        if (ctx->best_bound == -1e30 || inexactLevel > 1) break;
        toF = true;
      }
    }
    if (toE && !toF && inexactLevel > 2 && result == RELAX_NO_ANSWER) {
      read_infeasibilities(ctx);
      if (ctx->lpPrimalInfeas < std::max(1e-6, ctx->feas_tol)) {
        result = RELAX_UNTRUSTED;
        break;
      }
    }
    // f. Pass logic; a concurrent pass ends the call.
    if (concurrentPass) break;
    if (useBarrier) barrierAllowed = 0;
    if (cutsActivated) continue;
    if (reSolveFlag != 0 && reSolveFlag != snapshot) {
      if (lp.nonlinearMarked) break;
      continue;
    }
    ++pass;
    if (barrierAllowed && chooserBarrier == 0 &&
        ((pass == 1 && ctx->firstMethod == 3) || (pass == 2 && ctx->firstMethod != 3))) {
      useBarrier = 1;
      if (lp.nonlinearMarked) break;
      continue;
    }
    dualFlag = 1 - dualFlag;
    if (!useBarrier) ctx->lp_solution_valid = 0;
    else useBarrier = 0;
    if (lp.nonlinearMarked || pass >= 3) break;
  }
  // 14. End of the call.
  (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_USECUTOFFVAL, 0);
  const TimeStamp spent = tim_diff(tim_now(), t0);
  ctx->relax_stamp = tim_add(ctx->relax_stamp, spent);
  if (MipSolution *ms = w->pMipSolution) ms->tsOptTime = tim_add(ms->tsOptTime, spent);
  if (bnb_iteration_limit_reached(ctx)) result = KXERR_ITERATION_LIMIT_REACHED;
  if (*boundViolated) ctx->boundViolCount += 1;
  ctx->relaxCallCount += 1;
  if (KXgetSolutionInfo(w, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        &ctx->lpPrimalObj, &ctx->lpDualObj, &ctx->lpPrimalInfeas,
                        &ctx->lpDualInfeas) != 0)
    ctx->lpPrimalInfeas = ctx->lpDualInfeas = 100.0;
  if (dualFixed) ctx->lpDualInfeas = 1e-8;
  if (result == RELAX_OPTIMAL || result == RELAX_BASIC_OPTIMAL || result == RELAX_CUTOFF ||
      result == RELAX_UNTRUSTED || (result != RELAX_INFEASIBLE && ctx->lpDualInfeas < 1e-4))
    ctx->rowDualBound = bnb_row_dual_bound(ctx, &ctx->rowDualBoundLocal, result);
  if (firstCall && durationPending) {
    ctx->root_lp_time = tim_diff(tim_now(), attemptStart);
    durationPending = false;
  }
  // 15. Parameters back.
  restore_params(w, call);
  *status = result;
}
