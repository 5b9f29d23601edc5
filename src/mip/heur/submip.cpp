// The sub-MIP solve of a neighbourhood: the working model, as a heuristic restricted
// it, solved as a nested MIP under a time budget and a set of parameter overrides; an
// improving point is offered to the running search.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/heur/heur.h"
#include "mip/heur/submip_run.h"
#include "mip/tree/node.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/nlp_eval.h"

namespace {

bool holds_point(const MipSolution *ms) {
  return ms && (ms->nMipStatus == KX_STATUS_OPTIMAL || ms->nMipStatus == KX_STATUS_FEASIBLE ||
                ms->nMipStatus == 8);
}

// The record back at objective z0 with status unknown, and with the point it held
// before the nested search when it held one.
void back_to(MipSolution *ms, double z0, const std::vector<double> &heldPoint) {
  ms->dMipObj = z0;
  ms->nMipStatus = KX_STATUS_UNKNOWN;
  if (!heldPoint.empty() && ms->padX)
    std::memcpy(ms->padX, heldPoint.data(), sizeof(double) * heldPoint.size());
}

// The gap target of a long neighbourhood solve from the search's relative tolerance.
double ladder_gap(double r) {
  if (r >= 0.4) return r - 0.2;
  if (r > 0.04 && r < 0.1) return r - 0.02;
  if (r > 0.004 && r < 0.01) return r - 0.002;
  if (r > 0.0004 && r < 0.001) return r - 0.0002;
  return 2.0 * r;
}

// Whether the point meets the working model's rows and bounds within the tolerance the
// other heuristics offer their points under: 1 when it does, 0 when not, -1 when there
// was no memory to measure it.
int meets_rows(BnbContext *ctx, const double *x) {
  double primal = 0.0, integer = 0.0;
  int nerr = 0;
  const int measured = bnb_solution_violations(ctx, x, &primal, &integer, &nerr);
  if (measured < 0) return -1;
  return measured == 1 && !nerr && primal <= std::max(10.0 * ctx->feas_tol, 1e-6) ? 1 : 0;
}

// The objective of the point the nested search left in the record.  A search that
// finds nothing better than its cutoff reports the cutoff as its objective beside the
// point it started from, so the record's objective is taken only when it is the
// point's own.
double point_objective(KXmodel w, const double *x, double recorded) {
  int err = 0;
  const double z = nlp_objective_value(w, x, &err);
  if (err || !std::isfinite(z)) return recorded;
  return std::fabs(z - recorded) <= 1e-9 * (std::fabs(z) + 1.0) ? recorded : z;
}

struct CutoffPair {
  int code = 0;
  double value = 0.0;
};

// Implied-integer retyping: with an objective on a lattice, the continuous objective
// columns that take integral values at every integer point are solved as integers.
// Answers the retyped columns.
std::vector<int> retype_implied_integers(BnbContext *ctx) {
  std::vector<int> done;
  KXmodel w = ctx->work_model;
  if (!(ctx->obj_step > 0.0) || ctx->root.impliedIntCost == 0 || ctx->lpdata.objIndex.empty() ||
      !w->pachVarTypes)
    return done;
  const char I = 'I';
  for (int j : ctx->lpdata.objIndex) {
    if (j < 0 || j >= w->nVars || w->pachVarTypes[j] != 'C' || w->padL[j] == w->padU[j]) continue;
    if (KXmodifyVariableType(w, 1, &j, &I) == 0) done.push_back(j);
  }
  return done;
}

// The main variant: the neighbourhood solved as one nested MIP.
int solve_whole(BnbContext *ctx, SubMipSettings *set, double *bound, double maxTime,
                int *incomplete, int *progress) {
  std::vector<int> retyped = retype_implied_integers(ctx);
  set->limits_mode = ctx->heu_mode == 2 ? 2 : 0;
  int parentLimit = -1;
  if (set->limits_mode == 2) {
    heu_submip_work_limits(ctx, set, &parentLimit);
    set->time_limit = maxTime;
  }
  const int branchesBefore = ctx->branch_count;
  int inc = 0;
  int R = heu_call_submip(ctx, set, bound, &inc, progress, nullptr);
  if (inc) *incomplete = 1;
  // The branches of the nested search count against a limit the sub-search has.
  if (ctx->is_submip && ctx->submip_mode < 2 && ctx->branch_limit >= 0) {
    const int b = ctx->branch_limit - branchesBefore + ctx->branch_count;
    if (parentLimit < 0) ctx->branch_limit = b;
    else if (parentLimit > 10 * ctx->branch_limit) ctx->branch_limit = std::min(b, parentLimit);
  }
  if ((R == KXERR_ITERATION_LIMIT_REACHED || R == KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND) &&
      set->iter_limit >= 0.0)
    R = KXERR_TIME_LIMIT_REACHED;
  const char C = 'C';
  for (int j : retyped) (void)KXmodifyVariableType(ctx->work_model, 1, &j, &C);
  return R;
}

}  // namespace

// Iteration and branch limits of a nested search bounded by work instead of time.
// A root relaxation with quadratic or conic parts counts its third work figure (the
// barrier's), however the iterations of that solve were split.
void heu_submip_work_limits(BnbContext *ctx, SubMipSettings *set, int *parentLimit) {
  const double s = ctx->firstSimplexIters, q = ctx->firstNlpIters, w = ctx->firstBarrierIters;
  double base;
  if (q != 0.0) base = 200.0 * (s + q);
  else if (ctx->lpdata.nQuadTerms > 0 || ctx->lpdata.nCones > 0) base = 200.0 * w;
  else {
    base = s + w;
    if (s < 0) base *= std::sqrt(static_cast<double>(std::max(ctx->lpdata.nRows, 1)));
    base = std::max(base, 100.0) * 50.0;
  }
  base += ctx->sim_iters + ctx->bar_iters + ctx->nlp_iters;
  set->iter_limit = ctx->iter_limit >= 0.0 ? std::min(ctx->iter_limit, base) : base;
  set->iter_limit_sim = ctx->iter_limit_sim >= 0.0 ? ctx->iter_limit_sim : -1.0;
  set->iter_limit_nlp = ctx->iter_limit_nlp >= 0.0 ? ctx->iter_limit_nlp : -1.0;
  set->iter_limit_ipm = ctx->iter_limit_ipm >= 0.0 ? ctx->iter_limit_ipm : -1.0;
  const MipSolution *ms = ctx->work_model->pMipSolution;
  const int cap = (ms ? ms->nBranchCount : 0) + 2000;
  set->branch_limit = cap;
  *parentLimit = -1;
  if (ctx->branch_limit > 0) {
    if (!ctx->is_submip || ctx->submip_mode > 1) {
      set->branch_limit = std::min(ctx->branch_limit, cap);
      *parentLimit = ctx->branch_limit;
    } else {
      KXmodel parent = ctx->caller_model ? ctx->caller_model : ctx->work_model;
      int b = -1;
      (void)KXgetModelIntParameter(parent, KX_IPARAM_MIP_BRANCH_LIMIT, &b);
      if (b >= 0) {
        set->branch_limit = std::min(b, cap);
        *parentLimit = b;
      }
    }
  }
}

void heu_solve_submip(BnbContext *ctx, double *point, double minTime, double maxTime,
                      double timeLeft, int fixedCount, int *status, int *finish,
                      int *optimal, int *incomplete, int *empty, int *improved, int *progress,
                      const int *savedLower, const int *savedUpper, const double *refPoint,
                      int mode, int *cutList) {
  KXmodel w = ctx->work_model;
  MipSolution *ms = w->pMipSolution;
  const double s = ctx->lpdata.objSign;
  const int n = ctx->lpdata.nCols, nInt = ctx->ipdata.nIntCols;
  *finish = *empty = *progress = *optimal = *incomplete = 0;

  // The bound handed down.
  double bound = heu_bound_for_child(ctx);
  HeuParamGuard params(w);
  const double h = params.saveDou(KX_DPARAM_MIP_HEUMINTIMLIM);
  KXfreeSolverMemory(w);
  KXfreeHashMemory(w);
  prop_lpdata_free_rowmat(&ctx->lpdata);
  const double T = std::min(std::max(h - 2.0, minTime), 0.75 * maxTime);

  // Parameter overrides of the nested search.
  (void)params.setDou(KX_DPARAM_MIP_HEUMINTIMLIM, h * 0.5);
  (void)params.setInt(KX_IPARAM_MIP_MAXNONIMP_CUTPASS, 0);
  (void)params.setDou(KX_DPARAM_MIP_CUTTIMLIM, T / 10.0);
  const int lbn = params.saveInt(KX_IPARAM_MIP_LOCALBRANCHNUM);
  if (lbn >= 1 && lbn <= 20) (void)params.setInt(KX_IPARAM_MIP_LOCALBRANCHNUM, 5);
  (void)params.saveInt(KX_IPARAM_MIP_TREEREORDERLEVEL);
  if (ctx->root_structure_flag) (void)params.setInt(KX_IPARAM_MIP_TREEREORDERLEVEL, 0);
  const int cutTree = params.saveInt(KX_IPARAM_MIP_CUTLEVEL_TREE);
  (void)params.setInt(KX_IPARAM_MIP_CUTLEVEL_TREE, cutTree & ~0x7CB0);
  (void)params.saveInt(KX_IPARAM_MIP_CUTLEVEL_TOP);
  bool topoptSet = false;
  int topopt0 = 0;
  if (ctx->firstMethod == 3 && ctx->top_opt == 0) {
    (void)KXgetModelIntParameter(w, KX_IPARAM_MIP_TOPOPT, &topopt0);
    (void)KXsetModelIntParameter(w, KX_IPARAM_MIP_TOPOPT, 3);
    topoptSet = true;
  }

  // Cut pool: the objective cut and the tree's cuts leave the LP, the pool becomes
  // plain rows for the nested search.
  int nList = 0;
  if (ctx->obj_cut_ref != 0) {
    const int k = std::abs(ctx->obj_cut_ref) - 1;
    int state = 0;
    pool_peek_cut(w, k, &state, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (state != 0) {
      (void)pool_deactivate_cuts(w, 1, &k);
      cutList[nList++] = k;
    }
  }
  int m = 0;
  pool_get_count(w, &m, nullptr);
  if (ctx->cut_node_depth != 0 && m > 0) {
    std::vector<signed char> states(static_cast<size_t>(m));
    pool_get_count(w, nullptr, states.data());
    for (int k = std::max(ctx->root_cut_count, 0); k < m; ++k) {
      if (states[static_cast<size_t>(k)] != 1) continue;
      (void)pool_deactivate_cuts(w, 1, &k);
      cutList[nList++] = k;
    }
  }
  HeuPoolDetach pool;
  const int mergeRc = heu_pool_detach(w, &pool);
  const bool skip = mergeRc != 0 || timeLeft <= 0.0;

  int R = 0;
  double z0 = ms->dMipObj;
  bool components = false;
  bool hasInc = false;
  CutoffPair cut;
  bool relaxed = false;
  std::vector<double> heldPoint;
  if (!skip) {
    // Incumbent and cutoff.
    if (ms->nMipStatus == KX_STATUS_FEASIBLE) {
      std::memcpy(point, ms->padX, sizeof(double) * static_cast<size_t>(n));
      hasInc = true;
      cut.code = 2;
      cut.value = z0;
    }
    if (ctx->use_cutoff && (cut.code == 0 || s * ctx->cutoff_value < s * z0)) {
      cut.code = ctx->use_cutoff;
      cut.value = ctx->cutoff_value;
    }
    // A point the record holds without being the incumbent here (an optimal one found
    // before the search) is kept: the nested search writes its own points into the
    // record, and the record goes back to z0 with the point of z0.
    if (!hasInc && holds_point(ms) && ms->padX) heldPoint.assign(ms->padX, ms->padX + n);
    (void)heu_refresh_gap(ctx);
    double a = -1.0, p = 0.0;
    (void)KXgetModelDouParameter(w, KX_DPARAM_MIP_AOPTTIMLIM, &a);
    (void)KXgetModelDouParameter(w, KX_DPARAM_MIP_PEROPTTOL, &p);
    const double longest = tim_to_seconds(ctx->root_lp_time);
    double A = std::min(T, std::max(5.0, 3.0 * longest));
    if (ctx->is_submip && ctx->submip_mode <= 1 && ctx->gap_time_limit >= 0.0)
      A = std::max(A, ctx->gap_time_limit);
    // Gap target.
    double G0;
    if (ctx->incumbent_val < 1e30) {
      G0 = ctx->gap_time_limit > -1.0
               ? ctx->aopt_aux
               : std::min(0.05, (ctx->incumbent_val - ctx->best_bound) /
                                    (10.0 * (std::fabs(ctx->incumbent_val) + 1.0)));
    } else {
      G0 = ctx->comp_count != 0 ? 0.005 : 0.05;
    }
    double G = G0;
    int ladder = 0;
    if (ctx->comp_count != 0 || ctx->parent_gap_ref != 0) {
      G = G0;
    } else if (T > 600.0) {
      G = ctx->gap_time_limit >= 0.0 ? ctx->aopt_aux
                                     : std::min(std::min(ladder_gap(ctx->rel_opt_tol), 0.5), G0);
      ladder = 1;
    } else if (ctx->gap_time_limit >= 0.0) {
      G = ctx->aopt_aux;
      ladder = 1;
    }
    double pairTime = -1.0, pairGap = p;
    if (!(a >= 0.0 && a <= A && G <= p) &&
        (ctx->comp_count != 0 || ctx->parent_gap_ref != 0 || ladder == 1) && mode < 2) {
      pairTime = std::max(A, 0.1);
      pairGap = G;
    }
    const double before = tim_to_seconds(ctx->parent_stamp);
    const int L = (before > 10.0 * std::max(10.0, longest) && 2 * fixedCount < nInt) ? 762 : 766;
    relaxed = node_relax_equalities(ctx) != 0;

    // The nested search on the working model as it stands.
    SubMipSettings set = heu_nested_settings(ctx, cut.code, cut.value);
    set.time_limit = T + 2.0;
    set.time_limit_orig = maxTime;
    set.aopt_time_limit = ms->dTimeToStop;
    set.gap_time_limit = pairTime;
    set.aopt_aux = pairGap;
    set.presolve_level = L;
    bool componentsRan = false;
    if (ctx->tree_count > 1 && ctx->parent_gap_ref == 0 && savedLower && ctx->col_tree &&
        ctx->tree_type && ctx->tree_target) {
      HeuComponentRun run;
      run.base = set;
      run.T = T;
      run.mode = mode;
      run.savedLower = savedLower;
      run.savedUpper = savedUpper;
      run.refPoint = refPoint;
      run.point = point;
      run.progress = progress;
      run.improved = improved;
      run.bound = bound;
      run.cutoffCode = cut.code;
      run.cutoffValue = cut.value;
      run.z0 = z0;
      run.hasIncumbent = hasInc;
      componentsRan = heu_submip_components(ctx, &run, &R);
      if (componentsRan) {
        bound = run.bound;
        z0 = run.z0;
        hasInc = run.hasIncumbent;
        cut.code = run.cutoffCode;
        cut.value = run.cutoffValue;
        components = true;
      }
    }
    if (!componentsRan) {
      R = solve_whole(ctx, &set, &bound, maxTime, incomplete, progress);
    }
  }
  if (topoptSet) (void)KXsetModelIntParameter(w, KX_IPARAM_MIP_TOPOPT, topopt0);

  // Pool back, parameters back, rows back.
  heu_pool_attach(w, &pool, 0);
  if (nList > 0) (void)pool_activate_cuts(w, nList, cutList);
  int restoreRc = 0;
  for (int id : {KX_IPARAM_MIP_MAXNONIMP_CUTPASS, KX_DPARAM_MIP_CUTTIMLIM, KX_IPARAM_MIP_CUTLEVEL_TOP,
                 KX_IPARAM_MIP_CUTLEVEL_TREE, KX_IPARAM_MIP_LOCALBRANCHNUM,
                 KX_IPARAM_MIP_TREEREORDERLEVEL}) {
    const int rc = params.restoreOne(id);
    if (rc && !restoreRc) restoreRc = rc;
  }
  if (relaxed) node_restore_equalities(ctx);
  {
    const int rc = params.restoreAll();
    if (rc && !restoreRc) restoreRc = rc;
  }
  if (!prop_lpdata_ensure_rowmat(&ctx->lpdata)) {
    *status = KXERR_NOT_ENOUGH_MEMORY;
    return;
  }
  if (R == KXERR_ITERATION_LIMIT_REACHED || R == KXERR_USER_INTERRUPT ||
      R == KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND)
    *status = R;
  if (skip) {
    // A failed merge is reported: the neighbourhood was not searched.
    if (mergeRc) *status = mergeRc;
    else if (restoreRc) *status = restoreRc;
    return;
  }
  if (restoreRc && *status == 0) *status = restoreRc;

  if (!components && holds_point(ms)) {
    if (*incomplete) *incomplete = 1;
    if (ms->nMipStatus == KX_STATUS_OPTIMAL) {
      *optimal = 1;
      if (!*incomplete) *finish = 1;
    }
    ms->nMipStatus = KX_STATUS_FEASIBLE;
    const double znew = point_objective(w, ms->padX, ms->dMipObj);
    if (hasInc) {
      if (!(s * znew < s * z0)) {
        heu_put_back(ctx, z0, point);
        return;
      }
    } else if (ctx->use_cutoff && s * ctx->cutoff_value <= s * znew) {
      // Any cutoff in force, the host's included: the incumbent routine turns such a
      // point down, and a record left holding it would pass for an incumbent that the
      // next nested search starts from.
      back_to(ms, z0, heldPoint);
      return;
    }
    // The incumbent routine takes what it is offered: a point the nested solve left
    // outside the rows (a reduction of its own presolve, or a tolerance of its own)
    // goes no further.
    const int meets = meets_rows(ctx, ms->padX);
    if (meets <= 0) {
      if (hasInc) heu_put_back(ctx, z0, point);
      else back_to(ms, z0, heldPoint);
      // A point that could not be measured for want of memory ends the search with
      // 2001: what the nested search covered is not known to hold no point.
      if (meets < 0) *status = KXERR_NOT_ENOUGH_MEMORY;
      return;
    }
    std::memcpy(point, ms->padX, sizeof(double) * static_cast<size_t>(n));
    int st = 0;
    (void)bnb_new_solution(ctx, point, znew, -1, *progress ? 1 : 0, 0, 0, -1.0, &st, 7);
    if (st == KXERR_USER_INTERRUPT) *status = st;
    if (cut.code == 0 || s * cut.value > s * znew) *improved = 1;
    return;
  }
  back_to(ms, z0, heldPoint);
  if (R == 0 && !components) {
    *finish = 2;
    *empty = 1;
  }
  if (hasInc) heu_put_back(ctx, z0, point);
}
