// The branch-and-bound main driver: root analysis, the root relaxation, root rounding
// and heuristics, cut rounds, the root improvement loop, the tree start-up, the tree
// search and the final status.  Every way out passes through the clean-up, which puts
// the working model back the way the set-up found it.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/bnb.h"
#include "mip/heur/presolve_round/presolve_round.h"
#include "mip/root_pump.h"
#include "mip/heur/pump/pump.h"
#include "mip/heur/ub_dive.h"
#include "decomp/decomp.h"
#include "mip/prop/propagate.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "mip/tree/mip_counters.h"
#include "mip/tree/node.h"
#include "model/model.h"
#include "model/solution.h"
#include "mip/bnb_driver_run.h"

using namespace bnb_run;

namespace bnb_run {

void set_mip_status(Run &r, int status) {
  if (r.w->pMipSolution) r.w->pMipSolution->nMipStatus = status;
}

void proven_optimal(Run &r) {
  r.ctx->bnb_status = 4;
  set_mip_status(r, KX_STATUS_OPTIMAL);
}

void proven_infeasible(Run &r) {
  r.ctx->bnb_status = 2;
  set_mip_status(r, KX_STATUS_INFEASIBLE);
}

// The optimality tolerance closes the run only around an incumbent.  The gap test also
// holds without one when the bound has reached a host cutoff; "optimal" would then report
// a point that was never found, and the root bound test gives that case its own verdict.
bool incumbent_meets_gap(BnbContext *ctx) {
  return ctx->bnb_status == 3 && bnb_gap_satisfied(ctx) != 0;
}

// The search space is proven empty: the bound closes at the incumbent (or the cutoff).
void close_at_incumbent(Run &r) {
  BnbContext *ctx = r.ctx;
  const double s = ctx->lpdata.objSign;
  if (ctx->bnb_status == 3)
    (void)mip_set_best_bound(ctx, ctx->incumbent_obj * s, nullptr, 0, -1.0, 0, 1, 0);
  else if (ctx->use_cutoff > 0)
    (void)mip_set_best_bound(ctx, std::max(ctx->best_bound, ctx->cutoff_value * s), nullptr, 0,
                             -1.0, 0, 1, 0);
  // The run is over by proof: a stop that arrives now has nothing left to stop.
  (void)bnb_take_stop(ctx);
  ctx->run_state = 0;
}

}  // namespace bnb_run

namespace {

double time_limit_of(const BnbContext *ctx) { return ctx->has_time_limit ? ctx->time_limit : -1.0; }

// Offers a point as an incumbent; a stop or failure it reports becomes the run's error.
void offer(Run &r, const double *x, double obj, int code) {
  int status = 0;
  (void)bnb_new_solution(r.ctx, x, obj, -1, 1, 0, 0, r.ctx->time_limit, &status, code);
  if (status && r.err == 0) r.err = status;
  (void)bnb_take_stop(r.ctx);
}

// The relaxation point is integral only when it lies inside the cones and its rounded
// point keeps them as well as the point itself did; a point outside a cone goes on to
// the tree, whose nodes do not take it either.  A cone test that ran out of memory sets
// the run's error (2001) and *noMemory: the point is then no solution.
bool point_integral(Run &r, const double *x, bool *noMemory) {
  const BnbContext *ctx = r.ctx;
  *noMemory = false;
  if (!(ctx->lpPrimalInfeas < ctx->feas_tol &&
        prop_is_integral(&ctx->ipdata, x, ctx->int_tol, ctx->rel_int_tol) == 0))
    return false;
  const int keeps = bnb_integral_point_keeps_cones(ctx, x);
  if (keeps < 0) {
    r.err = KXERR_NOT_ENOUGH_MEMORY;
    *noMemory = true;
  }
  return keeps > 0;
}

// A root point without integers, or integral: it is the solution.
Flow take_integral_root(Run &r) {
  BnbContext *ctx = r.ctx;
  ctx->run_state = 0;
  offer(r, ctx->node_lp.x, ctx->node_lp.objective, 5);
  if (ctx->bnb_status == 3) {
    proven_optimal(r);
    bnb_publish_bound(ctx, ctx->best_bound * ctx->lpdata.objSign);
  }
  return kEnd;
}

bool root_point_outside_bounds(const BnbContext *ctx) {
  if (!ctx->col_lb) return false;
  for (int j = 0; j < ctx->lpdata.nCols; ++j) {
    const double v = ctx->node_lp.x[j];
    if (v < ctx->col_lb[j] - ctx->feas_tol || v > ctx->col_ub[j] + ctx->feas_tol) return true;
  }
  return false;
}

// The root step moves a column's upper bound out of the way where a variable-bound row
// through a binary holds it; the row holds it only to within the binary's tolerance
// times the row's ratio of coefficients, so a relaxation point may pass the column's
// own bound by far more than the feasibility tolerance.  Such columns get their own
// bound back in the working model; true when one did, and the relaxation has to be
// solved again.
bool restore_passed_bounds(BnbContext *ctx) {
  KXmodel w = ctx->work_model;
  if (!ctx->col_ub || !w || !w->padU) return false;
  bool restored = false;
  for (int j = 0; j < ctx->lpdata.nCols; ++j) {
    const double u = ctx->col_ub[j];
    if (ctx->node_lp.x[j] > u + ctx->feas_tol && w->padU[j] > u &&
        node_modify_upper_bounds(ctx, 1, &j, &u) == 0)
      restored = true;
  }
  return restored;
}

// Step 2: root propagation, variable bounds, column locks, implication priorities and
// node tightening.
Flow root_analysis(Run &r) {
  BnbContext *ctx = r.ctx;
  BbLpData &lp = ctx->lpdata;
  (void)mip_root_propagate(ctx);
  (void)mip_relax_vub_bounds(ctx, 1);
  try {
    lp.downLockCount.assign(static_cast<size_t>(lp.nCols), 0);
    lp.upLockCount.assign(static_cast<size_t>(lp.nCols), 0);
  } catch (const std::bad_alloc &) {
    r.err = KXERR_NOT_ENOUGH_MEMORY;
    return kEnd;
  }
  for (int i = 0; i < lp.nRows && i < static_cast<int>(lp.rowMatrix.size()); ++i) {
    const int sense = lp.rowSense[i];
    const unsigned f = lp.rowFlags[i];
    if (sense != BB_SENSE_L && sense != BB_SENSE_G && !(f & 0x80u) && !(f & 0x100u)) continue;
    const double sg = (sense < 0 || (f & 0x80u)) ? -1.0 : 1.0;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      if (sg * e.value > 0.0) lp.upLockCount[e.index] += 1;
      else lp.downLockCount[e.index] += 1;
    }
  }
  (void)mip_build_implication_priority(ctx);
  const int t = prop_node_tighten(ctx, &r.err, 0);
  if (r.err) return kEnd;
  if (t < 0) {
    proven_infeasible(r);
    return kEnd;
  }
  return kGoOn;
}

// Step 4: presolve rounding, component decomposition, small subproblems, enumeration.
Flow pre_root(Run &r) {
  BnbContext *ctx = r.ctx;
  if (r.linear && !ctx->is_submip && ctx->col_lb) {
    const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
    std::vector<double> point(static_cast<size_t>(n) + 1, 0.0);
    std::vector<double> dwork(static_cast<size_t>(m) + 4 * static_cast<size_t>(n) + 8, 0.0);
    std::vector<int> iwork(static_cast<size_t>(m) + 4 * static_cast<size_t>(n) + 2 * static_cast<size_t>(std::max(n, m)) + 8, 0);
    std::vector<int> colMark(static_cast<size_t>(n) + 1, 0), rowMark(static_cast<size_t>(m) + 1, 0);
    int found = 0;
    double pointObj = 0.0, pointViol = 0.0;
    if (ctx->row_rhs && r.w->padC && r.w->pMipOptions && r.w->pMipOptions->nSolverType != 1)
      r.err = rnd_presolve_rounding(&ctx->lpdata, &ctx->ipdata, ctx->col_lb, ctx->col_ub, ctx->row_rhs, r.w->padC,
                                    r.w->pMipOptions, colMark.data(), rowMark.data(), dwork.data(), iwork.data(),
                                    static_cast<int>(dwork.size()), static_cast<int>(iwork.size()), 0, nullptr,
                                    nullptr, nullptr, time_limit_of(ctx), ctx->start_stamp, 0, point.data(),
                                    &pointObj, &pointViol, &found);
    if (r.err) return kEnd;
    if (found) {
      double obj = 0.0;
      for (int j = 0; j < ctx->lpdata.nCols; ++j) obj += r.w->padC[j] * point[j];
      offer(r, point.data(), obj + r.w->dObjConst, 4);
      if (r.err) return kEnd;
    }
  }
  BbMatrix().swap(ctx->lpdata.colMatrix);
  if (r.linear) {
    int finished = 1;
    r.err = dec_root_components(ctx, &finished, ctx->time_limit);
    if (r.err) return kEnd;
    if (finished == 0) {
      ctx->run_state = 0;
      const double s = ctx->lpdata.objSign;
      if (ctx->bnb_status == 3) {
        proven_optimal(r);
        ctx->best_bound = ctx->incumbent_obj * s;
        bnb_publish_bound(ctx, ctx->incumbent_obj);
      } else {
        proven_infeasible(r);
        if (ctx->use_cutoff > 1 && r.w->pMipSolution) {
          ctx->best_bound = r.w->pMipSolution->dMipObj * s;
          bnb_publish_bound(ctx, ctx->best_bound * s);
        }
      }
      return kEnd;
    }
  }
  if (r.linear && ctx->tree_count == 0) (void)dec_find_hub_binaries(ctx);
  if (ctx->tree_count == 0) dec_find_small_subproblem(ctx);
  if (ctx->solver_type == 2) {
    int found = 0;
    r.err = dec_enumerate_ints(ctx, &found);
    if (r.err) {
      ctx->run_state = 3;
      return kEnd;
    }
    if (found) {
      ctx->run_state = 0;
      if (ctx->bnb_status == 3) {
        proven_optimal(r);
        ctx->best_bound = ctx->incumbent_obj * ctx->lpdata.objSign;
        bnb_publish_bound(ctx, ctx->incumbent_obj);
      } else {
        proven_infeasible(r);
      }
    } else {
      ctx->run_state = 3;
      r.err = KXERR_FEATURE_NOT_YET_SUPPORTED;
    }
    return kEnd;
  }
  return kGoOn;
}

// Step 5: the root relaxation.
Flow root_relaxation(Run &r, bool ipmSolSet) {
  BnbContext *ctx = r.ctx;
  KXmodel w = r.w;
  ctx->lp_solution_valid = 0;
  prop_lpdata_free_matrices(&ctx->lpdata);
  const bool trace = !ctx->is_submip && w->pfLogRelay && ctx->print_level > 2;
  if (trace) {
    (void)KXsetModelIntParameter(w, KX_IPARAM_LP_PRINTLEVEL, 1);
    (void)KXsetModelIntParameter(w, KX_IPARAM_NLP_PRINTLEVEL, 1);
    w->pfLogRelay(w, "\n-------------------------BEGIN ROOT OPTIMIZATION----------------------\n",
                  w->pvLogData);
  }
  int st = 0, violated = 0;
  const double before = ctx->bar_iters;
  bnb_solve_relaxation(ctx, &st, time_limit_of(ctx), -1, 2, ctx->fwork, 0, &violated, 1,
                       mip_best_bound(ctx), 1, 0);
  if (!ctx->is_submip && ipmSolSet && r.linear &&
      (st == RELAX_INFEASIBLE || st == RELAX_UNBOUNDED || st == RELAX_NO_ANSWER) &&
      ctx->bar_iters > before) {
    (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_IPMSOL, 0);
    bnb_solve_relaxation(ctx, &st, time_limit_of(ctx), -1, 2, ctx->fwork, 0, &violated, 1,
                         mip_best_bound(ctx), 1, 0);
  }
  ctx->last_lp_status = st;
  for (KXmodel m : {w, ctx->caller_model}) {
    if (!m || !m->pMipSolution) continue;
    m->pMipSolution->nRootLpStatus = st;
    m->pMipSolution->tsRoot = ctx->root_lp_time;
  }
  if (trace) {
    w->pfLogRelay(w, "\n-------------------------END   ROOT OPTIMIZATION----------------------\n",
                  w->pvLogData);
    (void)KXsetModelIntParameter(w, KX_IPARAM_LP_PRINTLEVEL, 0);
    (void)KXsetModelIntParameter(w, KX_IPARAM_NLP_PRINTLEVEL, 0);
  }
  r.err = mip_rebuild_row_matrix(ctx);
  if (r.err) return kEnd;
  ctx->root_rows = ctx->lpdata.nRows;
  const int res = mip_root_status(ctx, st, 1, &r.err, ctx->log_buffer);
  return res == 1 ? kGoOn : kEnd;
}

// Step 6: root integrality, root rounding and node tightening.
Flow root_integrality(Run &r) {
  BnbContext *ctx = r.ctx;
  const double *x = ctx->node_lp.x;
  bool noMemory = false;
  if (r.nInt == 0 || point_integral(r, x, &noMemory)) {
    if (r.nInt == 0 || !restore_passed_bounds(ctx)) return take_integral_root(r);
    if (bnb_root_rounding(ctx, &r.err, ctx->log_buffer)) return kEnd;
    x = ctx->node_lp.x;
  }
  if (noMemory) return kEnd;
  if (ctx->heu_level > 0 && (ctx->last_lp_status == RELAX_OPTIMAL ||
                             ctx->last_lp_status == RELAX_BASIC_OPTIMAL)) {
    const int nFrac = prop_is_integral(&ctx->ipdata, x, ctx->int_tol, ctx->rel_int_tol);
    if (nFrac > 0) {
      int found = 0;
      r.err = rnd_round_heuristic(ctx, x, ctx->node_lp.objective, nFrac, 100, &found);
      if (r.err) return kEnd;
      if (found && incumbent_meets_gap(ctx)) {
        proven_optimal(r);
        return kEnd;
      }
    }
  }
  const int t = prop_node_tighten(ctx, &r.err, 0);
  if (r.err) return kEnd;
  if (t < 0) {
    // No point beats the incumbent (or the cutoff): the bound closes there.
    close_at_incumbent(r);
    return kEnd;
  }
  if (t > 0 && root_point_outside_bounds(ctx) && bnb_root_rounding(ctx, &r.err, ctx->log_buffer)) return kEnd;
  return kGoOn;
}

// Step 8: the root heuristics.
Flow root_heuristics(Run &r) {
  BnbContext *ctx = r.ctx;
  const TimeStamp keptTime = ctx->root_lp_time;
  const int keptA = ctx->relax_count_a, keptB = ctx->relax_count_b;
  const int vub = mip_relax_vub_bounds(ctx, 0);
  bnb_score_candidates(ctx, ctx->iwork, ctx->fwork, ctx->iwork_size, ctx->fwork_size, 1);
  const bool convexQuad = ctx->lpdata.nQuadTerms > 0 && ctx->lpdata.convex != 0;
  Flow flow = kGoOn;
  if ((r.linear || convexQuad) && ctx->fp_mode > 0 && r.nInt > 5) {
    const double w = std::max(1.0, 200.0 * tim_to_seconds(ctx->root_lp_time));
    int found = 0, flag = 0;
    if (r.linear) {
      // The coefficient scaling first; the upper-bound dive only where the scaling did
      // not apply, the pump only where it did.  Their codes are not acted on but for a
      // memory failure and the host's interrupt.
      const double fpLimit = heu_fp_time_limit(ctx);
      int unused = 0, applied = 0;
      auto watch = [&](int which, int phase) {
        if (heu_root_heuristic_watch) heu_root_heuristic_watch(ctx, which, phase, applied);
      };
      watch(0, 0);
      int rc = heu_vub_scale(ctx, fpLimit, 1, &unused, ctx->iwork, ctx->fwork, ctx->iwork_size,
                             ctx->fwork_size, &flag);
      applied = flag;
      watch(0, 1);
      if (rc != KXERR_NOT_ENOUGH_MEMORY && rc != KXERR_USER_INTERRUPT && !flag) {
        applied = 0;
        watch(1, 0);
        rc = heu_ub_dive(ctx, fpLimit, 1, &unused, ctx->iwork, ctx->fwork, ctx->iwork_size, ctx->fwork_size,
                         &applied);
        watch(1, 1);
      }
      if (rc == KXERR_NOT_ENOUGH_MEMORY || rc == KXERR_USER_INTERRUPT) r.err = rc;
      else if (flag) {
        watch(2, 0);
        r.err = mip_root_pump(ctx, &found);
      }
    } else if (ctx->lpdata.nCones > 0 && r.nInt <= 2 * ctx->vub_rows.count) {
      r.err = mip_root_pump(ctx, &found);
    }
    if (r.err) {
      flow = kEnd;
    } else if (found) {
      if (incumbent_meets_gap(ctx)) {
        proven_optimal(r);
        flow = kEnd;
      } else if (root_point_outside_bounds(ctx) && bnb_root_rounding(ctx, &r.err, ctx->log_buffer)) {
        flow = kEnd;
      } else {
        const unsigned kept = ctx->prelevel_tree;
        ctx->prelevel_tree &= ~0x200u;
        if (mip_root_probe_loop(ctx, 0, 0, vub, &r.err, ctx->log_buffer, 0)) flow = kEnd;
        ctx->prelevel_tree = kept;
      }
    }
    // Further pump rounds.
    int ran = 0;
    if (flow == kGoOn) {
      r.err = mip_root_pump_rounds(ctx, r.nInt, flag, w, &ran);
      if (r.err) {
        flow = kEnd;
      } else if (ran && incumbent_meets_gap(ctx)) {
        proven_optimal(r);
        flow = kEnd;
      } else if (ran && root_point_outside_bounds(ctx) && bnb_root_rounding(ctx, &r.err, ctx->log_buffer)) {
        flow = kEnd;
      }
    }
  }
  if (flow == kGoOn && mip_root_probe_loop(ctx, 3, 1, vub, &r.err, ctx->log_buffer, 0)) flow = kEnd;
  ctx->root_lp_time = keptTime;
  ctx->relax_count_a = keptA;
  ctx->relax_count_b = keptB;
  return flow;
}

// Step 9: the root bound tests.
Flow root_bound_tests(Run &r) {
  BnbContext *ctx = r.ctx;
  const double s = ctx->lpdata.objSign;
  double B = ctx->best_bound;
  if (ctx->submip_mode && ctx->parent_bound > B) B = ctx->parent_bound;
  bool noMemory = false;
  if (r.nInt == 0 || point_integral(r, ctx->node_lp.x, &noMemory)) return take_integral_root(r);
  if (noMemory) return kEnd;
  (void)bnb_check_tree_solution(ctx, ctx->node_lp.x);
  if (ctx->use_cutoff > 0 && ctx->cutoff_value * s < B + (std::fabs(B) + 0.01) * ctx->rel_opt_tol) {
    // The cutoff within the tolerance of the root bound ends the run.  Without an
    // incumbent the verdict is "infeasible", which a coarse tolerance must not give while
    // points beating the cutoff may still exist: that verdict takes the tolerance only up
    // to its default scale.  With an incumbent the run ends only when the gap test holds.
    const double tol = std::min(ctx->rel_opt_tol, 1e-6);
    const bool ends = ctx->bnb_status == 3
                          ? bnb_gap_satisfied(ctx) != 0
                          : ctx->cutoff_value * s < B + (std::fabs(B) + 0.01) * tol;
    if (ends) {
      if (ctx->bnb_status != 3) proven_infeasible(r);
      ctx->run_state = 0;
      return kEnd;
    }
  }
  bnb_init_pseudocosts(ctx);
  if (ctx->use_cutoff == 0 && ctx->bnb_status != 3 && ctx->solver_type == 0 &&
      bnb_try_enumeration(ctx, &r.err) > 0)
    return kEnd;
  // The root snapshot.  The objective target stands for the incumbent while the search
  // has none: 20 times the root bound, kept in the model's own sense (s times the
  // minimisation form; its readers multiply it by s again).
  ctx->heu_obj_target = s * (20.0 * B);
  const NodeLpSolution &nl = ctx->node_lp;
  if (nl.primal_infeasibility < std::min(1e-6, ctx->feas_tol) && nl.dual_bound_flag == 0 &&
      ctx->root_redcost && nl.reduced_costs) {
    std::copy(nl.reduced_costs, nl.reduced_costs + ctx->lpdata.nCols, ctx->root_redcost);
    // The constant of the reduced-cost bound is the row dual bound (the objective less
    // the reduced costs at their bounds), never the objective itself.
    ctx->root_redcost_obj = nl.dual_bound;
    ctx->root_lp_objective = nl.objective;
    ctx->root_redcost_valid = 1;
  }
  const int nBin = ctx->ipdata.nBinFirst;
  if (nBin == r.nInt && r.nInt <= 4) ctx->heu_level = 1;
  if (nBin == r.nInt && r.nInt <= 5) ctx->cut_level_top = ctx->cut_level_tree = 0;
  return kGoOn;
}

}  // namespace

int mip_bnb_driver(BnbContext *ctx, int topLevel) {
  Run r;
  r.ctx = ctx;
  r.w = ctx->work_model;
  r.nInt = ctx->ipdata.nIntCols;
  r.linear = !ctx->is_nonlinear;
  KXmodel w = r.w;
  // 1. The working model's start point is put back at the end (also for linear models:
  // the root loads the relaxation point as start point).
  std::vector<double> savedStart;
  bool hadStart = false;
  if (w->padVarStartPoint && w->nVars > 0) {
    try {
      savedStart.assign(static_cast<size_t>(w->nVars), 0.0);
    } catch (const std::bad_alloc &) {
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    hadStart = KXgetVarStartPoint(w, savedStart.data()) == 0;
  }
  Flow flow = kGoOn;
  bool ipmSolSet = false;
  int removedRows = 0;
  // A failed allocation in any phase ends the run with 2001; the clean-up below runs
  // all the same, since the working model may be the caller's own.
  try {
    if (r.nInt > 0) flow = root_analysis(r);
    if (flow == kGoOn) {
      ctx->run_state = 3;
      if (r.nInt == 0 && ctx->caller_model) {
        (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_IPMSOL, 1);
        ipmSolSet = true;
      } else if (r.nInt > 0 && ctx->solver_type != 1) {
        flow = pre_root(r);
      }
    }
    if (flow == kGoOn) flow = root_relaxation(r, ipmSolSet);
    if (flow == kGoOn) flow = root_integrality(r);
    if (flow == kGoOn && r.nInt > 0) {
      const int c = ctx->small_count;
      const bool top = !ctx->is_submip || ctx->submip_mode > 1;
      if (c > 0 && c < 30 &&
          ((top && (ctx->small_flag || c < 15)) || (!top && c < 10 && (ctx->small_flag || c < 6)))) {
        int finished = 0;
        const double limit = ctx->small_flag ? ctx->time_limit : mip_time_budget(ctx, ctx->time_limit, 600.0);
        r.err = dec_solve_small_subproblem(ctx, limit, &finished);
        if (r.err) flow = kEnd;
        else if (finished) {
          close_at_incumbent(r);
          flow = kEnd;
        }
      }
    }
    if (flow == kGoOn && r.nInt > 0) flow = root_heuristics(r);
    if (flow == kGoOn) flow = root_bound_tests(r);
    if (flow == kGoOn) flow = cut_phase(r, &removedRows);
    // Branch limit 0 ends the run after the root, its cut rounds included.
    if (flow == kGoOn && ctx->branch_limit == 0) {
      r.err = KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND;
      flow = kEnd;
    }
    if (flow == kGoOn) flow = improvement_loop(r);
    if (flow == kGoOn) flow = tree_search(r, topLevel, removedRows);
    ending(r, topLevel);
  } catch (const std::bad_alloc &) {
    r.err = KXERR_NOT_ENOUGH_MEMORY;
  }
  // 14. Clean-up, on every way out.
  ctx->total_time = tim_diff(tim_now(), ctx->start_stamp);
  cut_discard_pool(ctx);
  (void)node_flush_bounds(ctx, ctx->fwork);
  int restored = mip_restore_working_model(ctx);
  // A restore that ran out of memory runs once more: it edits only what still differs
  // from the saved model, and the blocks the failed edit released may be enough now.
  if (restored == KXERR_NOT_ENOUGH_MEMORY) restored = mip_restore_working_model(ctx);
  if (r.err == 0) r.err = restored;
  (void)KXloadVarStartPoint(w, hadStart ? savedStart.data() : nullptr);
  if (MipSolution *ms = w->pMipSolution) {
    ms->nActiveNodes = bnb_open_nodes_at_end(ctx);
    ms->nLpCount = ctx->lp_count;
    ms->nBranchCount = ctx->branch_count;
  }
  return r.err;
}
