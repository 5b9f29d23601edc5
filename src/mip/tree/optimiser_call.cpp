// One optimiser call on the working model with the MIP's time and iteration limits,
// the accuracy checks of a simplex answer and of a barrier point of a quadratic model,
// the two dual-infeasibility measures and the row part of the objective after an
// accepted relaxation.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bnb.h"
#include "mip/tree/mip_counters.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "runtime/util.h"
#include "model/queries.h"
#include "model/solution.h"

namespace {

double elapsed(const BnbContext *ctx) {
  return tim_to_seconds(tim_diff(tim_now(), ctx->start_stamp));
}

// Deadline of a re-solve inside a pass loop that started at loopStart: the caller's own
// deadline (none without one); the re-solve is not given more time than the call has.
double resolve_deadline(double timeLimit, TimeStamp) { return timeLimit < 0.0 ? -1.0 : timeLimit; }

// Remaining iterations of one kind: r := limit - used for its own limit, capped by the
// remaining total; -1 when neither limit is set.
double remaining(double limit, double used, double tot, bool totSet) {
  if (limit > -1.0) {
    double r = std::max(limit - used, 0.0);
    return totSet ? std::min(r, tot) : r;
  }
  return totSet ? tot : -1.0;
}

// The reduced-cost violation measure of the relaxation solution.
struct DualMeasure {
  double tol;
  double measure = 0.0;
  void column(double v, double c, int n) {
    if (v == 0.0) return;
    const double ac = std::fabs(c);
    if (ac >= 1.0) {
      if (!(v > ac * 1e-11)) return;
      v /= std::max(1.0, std::sqrt(ac / std::max(n, 1)));
    }
    measure = std::max(measure, v);
  }
};

// The wrong-signed part of a row dual yp (the objective's sign applied): all of it on
// a free row, its negative part on a G row, its positive part on an L row.
double wrong_signed_dual(char type, double yp) {
  switch (type) {
    case 'N': return std::fabs(yp);
    case 'G': return std::max(-yp, 0.0);
    case 'L': return std::max(yp, 0.0);
    default: return 0.0;
  }
}

void row_rule(const BnbContext *ctx, const KXmodel w, const double *y, double tol, double *viol) {
  const double s = ctx->lpdata.objSign;
  const int m = std::min(w->nCons, ctx->lpdata.nRows);
  for (int i = 0; i < m; ++i) {
    const double v = wrong_signed_dual(w->pachConTypes[i], s * y[i]);
    if (v > tol) *viol = std::max(*viol, v);
  }
}

// Rows whose largest coefficient is this many times their smallest are big-M rows.
constexpr double kBigMRowRatio = 1e6;

// The wrong-signed part of each row dual, by the rule above, times the row's largest
// coefficient, over the big-M rows: the amount by which it misprices the column of that
// coefficient.  A dual of 2.25e-8, inside every tolerance, misprices the binary of a 6.7e7
// big-M row by 1.5.
double weighted_row_dual_violation(const BnbContext *ctx, const KXmodel w, const double *y, double tol) {
  const double s = ctx->lpdata.objSign;
  const int m = std::min(w->nCons, ctx->lpdata.nRows);
  std::vector<double> wrong(static_cast<size_t>(std::max(m, 0)), 0.0);
  bool any = false;
  for (int i = 0; i < m; ++i) {
    const double v = wrong_signed_dual(w->pachConTypes[i], s * y[i]);
    // Only a violation that the tolerance lets pass can hide behind a large coefficient.
    if (v > 0.0 && v <= tol) {
      wrong[static_cast<size_t>(i)] = v;
      any = true;
    }
  }
  if (!any || !w->paiAcols || !w->paiArows || !w->padAcoef) return 0.0;
  std::vector<double> amin(wrong.size(), HUGE_VAL), amax(wrong.size(), 0.0);
  for (int j = 0; j < w->nVars; ++j) {
    const int b = w->paiAcols[j], len = mdl_col_length(w, j);
    for (int q = b; q < b + len; ++q) {
      const int i = w->paiArows[q];
      const double a = std::fabs(w->padAcoef[q]);
      if (i < 0 || i >= m || !(wrong[static_cast<size_t>(i)] > 0.0) || a == 0.0) continue;
      amin[static_cast<size_t>(i)] = std::min(amin[static_cast<size_t>(i)], a);
      amax[static_cast<size_t>(i)] = std::max(amax[static_cast<size_t>(i)], a);
    }
  }
  double worst = 0.0;
  for (size_t i = 0; i < wrong.size(); ++i)
    if (wrong[i] > 0.0 && amax[i] >= kBigMRowRatio * amin[i]) worst = std::max(worst, wrong[i] * amax[i]);
  return worst;
}

}  // namespace

int bnb_iteration_limit_reached(const BnbContext *ctx) {
  const double tot = ctx->sim_iters + ctx->bar_iters + ctx->nlp_iters;
  return (ctx->iter_limit >= 0.0 && tot >= ctx->iter_limit) ||
         (ctx->iter_limit_nlp >= 0.0 && ctx->nlp_iters >= ctx->iter_limit_nlp) ||
         (ctx->iter_limit_ipm >= 0.0 && ctx->bar_iters >= ctx->iter_limit_ipm) ||
         (ctx->iter_limit_sim >= 0.0 && ctx->sim_iters >= ctx->iter_limit_sim);
}

int bnb_optimize(BnbContext *ctx, int method, double timeLimit, int useTime, int useIterLimits,
                 int setOrientation) {
  KXmodel w = ctx->work_model;
  if (setOrientation)
    (void)KXsetModelIntParameter(w, KX_IPARAM_PROB_TO_SOLVE, method == 1 || method == 2 ? 1 : 0);
  int lpPrint = 0;
  if (w->pfLogRelay && KXgetModelIntParameter(w, KX_IPARAM_LP_PRINTLEVEL, &lpPrint) == 0 &&
      lpPrint != 0 && !ctx->is_submip)
    w->pfLogRelay(w, "\n", w->pvLogData);
  if (useTime) {
    double rem = -1.0;
    if (timeLimit != -1.0) {
      rem = timeLimit - elapsed(ctx);
      if (rem <= 0.0) return KXERR_TIME_LIMIT_REACHED;
    }
    (void)KXsetModelDouParameter(w, KX_DPARAM_SOLVER_TIMLMT, rem);
  }
  if (useIterLimits && (ctx->iter_limit > -1.0 || ctx->iter_limit_nlp > -1.0 ||
                        ctx->iter_limit_sim > -1.0 || ctx->iter_limit_ipm > -1.0)) {
    double a = -1.0, n = -1.0;
    int bi = -1;
    (void)KXgetModelDouParameter(w, KX_DPARAM_LP_ITRLMT, &a);
    (void)KXgetModelIntParameter(w, KX_IPARAM_IPM_MAX_ITERATIONS, &bi);
    (void)KXgetModelDouParameter(w, KX_DPARAM_NLP_ITRLMT, &n);
    const double b = bi;
    const bool totSet = ctx->iter_limit > -1.0;
    const double tot =
        totSet ? std::max(ctx->iter_limit - ctx->sim_iters - ctx->bar_iters - ctx->nlp_iters, 0.0)
               : 0.0;
    const double rn = remaining(ctx->iter_limit_nlp, ctx->nlp_iters, tot, totSet);
    const double rs = remaining(ctx->iter_limit_sim, ctx->sim_iters, tot, totSet);
    const double rb = remaining(ctx->iter_limit_ipm, ctx->bar_iters, tot, totSet);
    if (rn >= 0.0 && (n < 0.0 || n > rn)) (void)KXsetModelDouParameter(w, KX_DPARAM_NLP_ITRLMT, rn);
    if (rs >= 0.0 && (a < 0.0 || a > rs)) (void)KXsetModelDouParameter(w, KX_DPARAM_LP_ITRLMT, rs);
    if (rb >= 0.0 && (b < 0.0 || b > rb))
      (void)KXsetModelIntParameter(w, KX_IPARAM_IPM_MAX_ITERATIONS,
                                   static_cast<int>(std::min(rb, 2147483647.0)));
  }
  const int rc = KXoptimize(w, method, nullptr);
  (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_RESTART, 0);
  ctx->lastMethod = method;
  if (rc == 0) ctx->rowChangeCountA = ctx->rowChangeCountB = 0;
  if (LpNlpSolution *s = w->pSolution) {
    ctx->sim_iters = std::max(ctx->sim_iters + s->dSimIter, 0.0);
    ctx->bar_iters += s->dBarIter;
    ctx->nlp_iters = std::max(ctx->nlp_iters + s->dNlpIter, 0.0);
    ctx->stat_a = util_add_saturated(ctx->stat_a, s->anSpxCount[0]);
    ctx->stat_b = util_add_saturated(ctx->stat_b, s->anSpxCount[1]);
    ctx->stat_c = util_add_saturated(ctx->stat_c, s->anSpxCount[2]);
    for (KXmodel m : {w, ctx->caller_model}) {
      if (!m || !m->pMipSolution) continue;
      bnb_publish_iterations(ctx, m->pMipSolution);
    }
    s->dSimIterSum = s->dBarIterSum = s->dNlpIterSum = 0.0;
    s->anSpxCountSum[0] = s->anSpxCountSum[1] = s->anSpxCountSum[2] = 0;
  }
  return rc;
}

double bnb_dual_infeas_recheck(BnbContext *ctx) {
  if (ctx->is_nonlinear) return ctx->lpDualInfeas;
  const KXmodel w = ctx->work_model;
  const LpNlpSolution *sol = w->pSolution;
  if (!sol || !sol->padDj || !sol->panCstatus) return ctx->lpDualInfeas;
  const double s = ctx->lpdata.objSign;
  DualMeasure dm;
  dm.tol = std::min(ctx->feas_tol, 1e-7);
  const int n = ctx->lpdata.nCols;
  double big = 0.0;
  for (int j = 0; j < n; ++j) {
    const double d = sol->padDj[j];
    if (!(std::fabs(d) > dm.tol)) continue;
    const double dp = s * d, l = w->padL[j], u = w->padU[j];
    const int b = sol->panCstatus[j];
    const bool fl = l > -1e30, fu = u < 1e30;
    double v = 0.0;
    auto lowerSide = [&]() {
      if (dp < 0.0) {
        v = std::fabs(dp);
        if (b < 0) big += std::fabs(dp * l);
      }
    };
    if (fl && fu) {
      if (b == KX_BASTYPE_ATLO) lowerSide();
      else if (b == KX_BASTYPE_ATUP && dp > 0.0) {
        v = dp;
        big += std::fabs(dp * u);
      }
    } else if (fl) {
      lowerSide();
    } else if (fu) {
      if (b == KX_BASTYPE_ATLO) lowerSide();
      else if (dp > 0.0) {
        v = dp;
        if (b < 0) big += std::fabs(dp * u);
      }
    } else {
      v = std::fabs(dp);
    }
    dm.column(v, w->padC[j], n);
  }
  if (dm.measure <= dm.tol && sol->padY) row_rule(ctx, w, sol->padY, dm.tol, &dm.measure);
  double z = 0.0;
  if (KXgetObjective(w, &z) != 0) return ctx->lpDualInfeas;
  if (big < std::fabs(z) * 1e-8) return std::max(ctx->lp_opt_tol, dm.measure);
  return ctx->lpDualInfeas;
}

int bnb_dual_bound_check(BnbContext *ctx, double *dualObj, double *dualViol, int cutoffSet,
                         double cutoff) {
  if (ctx->is_nonlinear) return 0;
  *dualObj = 0.0;
  *dualViol = 0.0;
  const KXmodel w = ctx->work_model;
  const LpNlpSolution *sol = w->pSolution;
  if (!sol || !sol->padDj) return 0;
  const double s = ctx->lpdata.objSign;
  DualMeasure dm;
  dm.tol = std::min(ctx->feas_tol, 1e-7);
  const int n = ctx->lpdata.nCols;
  double sum = 0.0, big = 0.0, raw = 0.0;
  for (int j = 0; j < n; ++j) {
    const double d = sol->padDj[j];
    if (!(std::fabs(d) > dm.tol)) continue;
    const double dp = s * d, l = w->padL[j], u = w->padU[j];
    const bool fl = l > -1e30, fu = u < 1e30;
    double v = 0.0;
    if (fl && fu) {
      sum += dp < 0.0 ? dp * u : dp * l;
    } else if (fl) {
      if (dp < 0.0) {
        v = -dp;
        big += std::fabs(l * dp);
        raw = std::max(raw, std::fabs(dp));
      } else {
        sum += dp * l;
      }
    } else if (fu) {
      if (dp > 0.0) {
        v = dp;
        big += std::fabs(dp * u);
        raw = std::max(raw, dp);
      } else {
        sum += dp * u;
      }
    } else {
      raw = std::max(raw, std::fabs(dp));
    }
    dm.column(v, w->padC[j], n);
  }
  double z = 0.0;
  if (KXgetObjective(w, &z) != 0) return 0;
  double viol = dm.measure <= dm.tol && big <= std::fabs(z) * 1e-8 ? dm.measure : raw;
  if (viol <= dm.tol && sol->padY) {
    const int m = std::min(w->nCons, ctx->lpdata.nRows);
    for (int i = 0; i < m; ++i) sum += w->padB[i] * s * sol->padY[i];
    row_rule(ctx, w, sol->padY, dm.tol, &viol);
  }
  *dualViol = viol;
  *dualObj = s * sum + ctx->lpdata.objConstant;
  return viol < dm.tol && (std::fabs(*dualObj - z) <= (std::fabs(z) + 1.0) * ctx->rel_opt_tol ||
                           (cutoffSet && s * *dualObj >= s * cutoff))
             ? 1
             : 0;
}

namespace {

// The barrier method solves a convex quadratic relaxation in a conic form and measures
// its answer there; mapped back, the point can miss a row of large coefficients by far
// more than the MIP feasibility tolerance (0.04 on a row of right-hand side -24000, 1.4
// on one of 121000), and the incumbent routine takes an integral point as feasible (so
// does the MIP driver the point of a model that presolve left without integer columns).
// Such an integral point is solved once more by the nonlinear solver, which works on
// the rows themselves (over a convex relaxation its local optimum is the optimum); its
// answer stands when it misses the rows by less, else the barrier solves the node again
// and its answer stands as before.
void recheck_quadratic_barrier_point(BnbContext *ctx, int *rc, double timeLimit, TimeStamp loopStart) {
  const BbLpData &lp = ctx->lpdata;
  KXmodel w = ctx->work_model;
  const LpNlpSolution *sol = w->pSolution;
  if (!lp.nonlinearMarked || lp.nQuadTerms == 0 || !lp.convex || lp.nCones != 0 ||
      !(ctx->lpPrimalInfeas > ctx->feas_tol) || !sol || !sol->padX ||
      prop_is_integral(&ctx->ipdata, sol->padX, ctx->int_tol, ctx->rel_int_tol) != 0)
    return;
  const double barrierInfeas = ctx->lpPrimalInfeas;
  const double deadline = resolve_deadline(timeLimit, loopStart);
  int r = bnb_optimize(ctx, KX_METHOD_NLP, deadline, 1, 1, 1);
  int st = 13;
  double pinf = 1e30;
  if (r == 0 && KXgetInfo(w, KX_IINFO_MODEL_STATUS, &st) == 0 &&
      (st == KX_STATUS_OPTIMAL || st == KX_STATUS_BASIC_OPTIMAL || st == KX_STATUS_LOCAL_OPTIMAL) &&
      KXgetSolutionInfo(w, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, &pinf, nullptr) == 0 &&
      pinf < barrierInfeas) {
    ctx->lpPrimalInfeas = pinf;
    *rc = 0;
    return;
  }
  // A stop, a deadline or a lack of memory ends the node as the barrier solve would.
  if (r == KXERR_USER_INTERRUPT || r == KXERR_TIME_LIMIT_REACHED || r == KXERR_NOT_ENOUGH_MEMORY) {
    *rc = r;
    return;
  }
  *rc = bnb_optimize(ctx, KX_METHOD_BARRIER, deadline, 1, 1, 1);
}

}  // namespace

int bnb_check_relaxation_accuracy(BnbContext *ctx, int *result, int *rc, int *boundViolated,
                                  int method, int st, int inexactLevel, int *dualFixed,
                                  double timeLimit, TimeStamp loopStart) {
  const double dtol = std::max(ctx->feas_tol, ctx->lp_opt_tol);
  *dualFixed = 0;
  if (st != 1 && st != 2) return 0;
  if (method == KX_METHOD_BARRIER) {
    recheck_quadratic_barrier_point(ctx, rc, timeLimit, loopStart);
    return 0;
  }
  double dualObj = 0.0, dualViol = 0.0;
  const bool simplex = method == 1 || method == 2;
  if (simplex && ctx->node_solver_state < 2) {
    if (ctx->lpDualInfeas > dtol && ctx->lpPrimalInfeas <= ctx->feas_tol) {
      const double d = bnb_dual_infeas_recheck(ctx);
      if (d <= ctx->lp_opt_tol) {
        ctx->lpDualInfeas = d;
        *dualFixed = 1;
        return 0;
      }
      if (bnb_dual_bound_check(ctx, &dualObj, &dualViol, 0, 0.0) == 1) {
        *dualFixed = 1;
        return 0;
      }
    }
    const bool inaccurate = ctx->lpDualInfeas > 10.0 * dtol || ctx->lpPrimalInfeas > 10.0 * ctx->feas_tol;
    // An integral point goes to the incumbent routine, which takes it as feasible: one
    // that violates the MIP feasibility tolerance in the model's own (unscaled) terms is
    // solved again without scaling first.
    const LpNlpSolution *sol = ctx->work_model->pSolution;
    const bool integralViolated = !inaccurate && ctx->lpPrimalInfeas > ctx->feas_tol && ctx->ipdata.nIntCols > 0 &&
                                  sol && sol->padX &&
                                  prop_is_integral(&ctx->ipdata, sol->padX, ctx->int_tol, ctx->rel_int_tol) == 0;
    KXmodel w = ctx->work_model;
    int scale = 0;
    (void)KXgetModelIntParameter(w, KX_IPARAM_LP_SCALE, &scale);
    // Scaling shrinks the dual of a row with a huge coefficient below the optimality
    // tolerance while that coefficient's column still gains in the model's own terms:
    // the simplex stops short of the optimum.  Such an answer is solved again without
    // scaling too.
    const bool mispriced = !inaccurate && !integralViolated && scale != 0 && sol && sol->padY &&
                           weighted_row_dual_violation(ctx, w, sol->padY, dtol) > 10.0 * dtol;
    if (!inaccurate && !integralViolated && !mispriced) return 0;
    if (inaccurate) {
      *boundViolated = 1;
      if (ctx->best_bound > -1e30 && inexactLevel != 0) {
        *result = RELAX_UNTRUSTED;
        return 1;
      }
    }
    // Re-solved from a fresh factorisation without scaling.
    (void)KXsetModelIntParameter(w, KX_IPARAM_LP_SCALE, 0);
    KXfreeSolverMemory(w);
    const int r = bnb_optimize(ctx, method, resolve_deadline(timeLimit, loopStart), 1, 1, 1);
    *rc = r == KXERR_TIME_LIMIT_REACHED ? 0 : r;
    (void)KXsetModelIntParameter(w, KX_IPARAM_LP_SCALE, scale);
    return 0;
  }
  if (simplex && ctx->lpDualInfeas > dtol && ctx->lpPrimalInfeas <= ctx->feas_tol &&
      bnb_dual_bound_check(ctx, &dualObj, &dualViol, 0, 0.0) == 1)
    *dualFixed = 1;
  return 0;
}

double bnb_row_dual_bound(BnbContext *ctx, int *local, int result) {
  const KXmodel w = ctx->work_model;
  const LpNlpSolution *sol = w->pSolution;
  *local = 0;
  if (!sol) return 0.0;
  double v = sol->dPobj;
  const double s = ctx->lpdata.objSign;
  if (sol->padDj)
    for (int j = 0; j < ctx->lpdata.nCols; ++j) {
      const double d = sol->padDj[j], t = s * d;
      if (t < 0.0 && w->padU[j] < 1e30) v -= d * w->padU[j];
      else if (t >= 0.0 && w->padL[j] > -1e30) v -= d * w->padL[j];
    }
  if (!((!ctx->is_nonlinear && result == RELAX_CUTOFF) || ctx->glbCutCount >= 1 ||
        ctx->vubTightenCount != 0))
    return v;
  // Pool cuts hold no state yet; node-local rows come only from tightened rows.
  if (ctx->vubTightenCount != 0 && sol->padY)
    for (int i = 0; i < ctx->lpdata.nRows && i < static_cast<int>(ctx->lpdata.rowFlags.size()); ++i)
      if ((ctx->lpdata.rowFlags[i] & 0x80000u) && std::fabs(sol->padY[i]) > ctx->zero_tol) {
        *local = 1;
        break;
      }
  return v;
}
