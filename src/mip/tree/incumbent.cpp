// Candidate solutions: every integer point found anywhere in the MIP solver is offered
// here.  An improving point becomes the incumbent: its objective and point, the
// objective cutoff that prunes the tree from now on, the MIP records of the working and
// the caller's model, the solution store, the host's MIP callback and the dispatcher.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mip/tree/mip_counters.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/nlp_eval.h"
#include "presolve/mip/solution_checks.h"
#include "runtime/callback.h"
#include "runtime/guard.h"
#include "runtime/mem.h"

namespace {

// Adds the main heap's count to those of the separate tree heaps, which are read only when
// tree_count is positive and the array exists.
int open_node_count(const BnbContext *ctx) {
  int n = ctx->open_heap.count;
  if (ctx->tree_count > 0 && ctx->tree_heaps)
    for (int t = 0; t < ctx->tree_count; ++t) n += ctx->tree_heaps[t].count;
  return n;
}

// bnb_new_solution runs this on both its rejecting and its accepting path, so the two values
// describe the latest offer, whether or not it improved the incumbent.
void snapshots(BnbContext *ctx) {
  ctx->lpCountAtIncumbent = ctx->lp_count;
  ctx->openAtIncumbent = open_node_count(ctx);
}

// The objective cutoff after an incumbent of objective obj (user sense).
void update_cutoff(BnbContext *ctx, double obj, double reported) {
  // s turns a user-sense value into one to minimise. incumbent_val is kept in that internal sense,
  // while obj, cutoff_value and incumbent_obj stay in the user's sense.
  const double s = ctx->lpdata.objSign;
  double v = obj;
  if (ctx->use_cutoff) v = s * std::min(s * obj, s * ctx->cutoff_value);
  const double w = s * v, a = std::fabs(v), step = ctx->obj_improve_min;
  double &cut = ctx->incumbent_val;
  // For huge objectives the cutoff is just the value itself; no improvement step or tolerance is
  // subtracted.
  if (a >= 1e8) {
    cut = std::min(cut, w);
    return;
  }
  // The cutoff drops by the improvement step, with a slack of 1e-5 of the objective, and by at
  // least a tiny relative margin. For w = 1000 and step 1 the first term gives 1000.01 - 1 =
  // 999.01, so a point worth 999 still passes. With step 0 that term is 1000.01 and the relative
  // margin decides.
  cut = std::min({cut, (a * 1e-5 + w) - step,
                  w - (std::min(a, std::fabs(reported)) + 1.0) * std::min(ctx->rel_opt_tol, 1e-10)});
  if (step < ctx->min_abs_obj_step) cut = std::max(cut, w - ctx->min_abs_obj_step * 0.9999);
  if (step > 0.0 && ctx->obj_step > 0.0) {
    // Objective values lie on base + obj_step * Z, the base holding the share of the
    // columns fixed when the step was found.  An incumbent off that lattice (found
    // outside the fixings) keeps every lattice value better than it: the cutoff is the
    // best lattice value strictly better than the incumbent (internal sense).
    const double base = s * (ctx->lpdata.objConstant + ctx->obj_step_base);
    // This assigns the cutoff instead of taking a minimum, because the full step subtracted above
    // would be too much here. With base 0, obj_step and obj_improve_min both 5 and w = 12, the
    // value above is 7.00012, which would cut off a point worth 10. Here u = 2.4, m = 2 and the
    // cutoff becomes 10.00012.
    const double u = (w - base) / ctx->obj_step;
    const double near = std::nearbyint(u);
    if (std::fabs(u - near) > 1e-6 * (std::fabs(u) + 1.0)) {
      const double m = std::floor(u);
      cut = std::min((a * 1e-5) + base + ctx->obj_step * m, w - (a + 1.0) * ctx->rel_opt_tol);
    }
  }
}

// Steps shared by an accepted point and a merged decomposition point: the lattice
// cutoff and the new-incumbent line.
void after_offer(BnbContext *ctx, int logFlag, int *status, int code) {
  const double s = ctx->lpdata.objSign;
  // The lattice holds for the objective without its constant and offset, so both are taken off
  // here and added back in v. Objectives of 1e8 or more skip the step.
  if (ctx->objLatticeFlag && ctx->ipdata.nIntCols > 0 && std::fabs(ctx->incumbent_obj) < 1e8) {
    const double r = ctx->incumbent_obj - ctx->lpdata.objConstant - ctx->objLatticeOffset;
    const double t = ctx->obj_improve_min > 0.0
                         ? ctx->obj_improve_min * s
                         : (std::fabs(r) + 1.0) * s *
                               std::min(ctx->rel_opt_tol, std::min(1e-6, ctx->feas_tol));
    // A better point lies on the lattice a full step below an incumbent on it.  An
    // incumbent off the lattice (its continuous columns not at their best for its
    // integer part) keeps every lattice value below it: the limit is then the best
    // lattice value strictly better than the incumbent, not a step below that.
    const double R = r * s, eps = (std::fabs(r) + 1.0) * 1e-6;
    // The incumbent counts as on the lattice when the lattice value at or below R + eps lies
    // within 2 eps of R. Adding eps first keeps a value that rounding left just under a lattice
    // point from dropping to the one below.
    const bool onLattice = R - cut_lattice_floor2(ctx->objLatticeA, ctx->objLatticeB, R + eps) <= 2.0 * eps;
    const double L = onLattice ? cut_lattice_floor2(ctx->objLatticeA, ctx->objLatticeB, (r - t) * s)
                               : cut_lattice_floor2(ctx->objLatticeA, ctx->objLatticeB, R - eps);
    const double v = (ctx->lpdata.objConstant + ctx->objLatticeOffset) * s + L;
    // The slack above v lets a point exactly on that lattice value pass despite rounding. For v =
    // 100 and obj_improve_min 0 it is max(0.0001, 0.001), giving 100.001. The minimum keeps a
    // tighter cutoff that is already set.
    ctx->incumbent_val = std::min(
        ctx->incumbent_val, v + std::max(std::fabs(v) * 1e-6, std::max(1.0, ctx->obj_improve_min) * 0.001));
  }
  // accept may have negated the code for submip_mode 1, hence the absolute value. Nothing is
  // logged once an error or stop is pending.
  if (logFlag && *status == 0) *status = bnb_log_progress(ctx, 1, -1.0, std::abs(code));
}

// Records an accepted point and tells the host (step 4 to 11 of an offer).
void accept(BnbContext *ctx, const double *x, double obj, int *status, int *code,
            double timeLimit) {
  const double s = ctx->lpdata.objSign;
  KXmodel w = ctx->work_model, c = ctx->caller_model;
  MipSolution *ws = w->pMipSolution;
  const int n = ctx->lpdata.nCols;
  const bool mainSearch = ctx->parent_gap_ref == 0;
  double pfeas = 0.0, intfeas = 0.0;
  if (mainSearch) {
    // Measured on x in the working model's space, before any postsolve. Running out of memory sets
    // the status, but the point is still recorded.
    const int mr = bnb_solution_violations(ctx, x, &pfeas, &intfeas, nullptr);
    if (mr < 0) *status = KXERR_NOT_ENOUGH_MEMORY;
  }
  ctx->incumbentTimeSet = 1;
  ctx->lastIncumbentTime = tim_now();
  double reported = ctx->best_bound;
  if (ctx->submip_mode == 1) reported = ctx->parent_bound;
  else if (ctx->submip_mode >= 2) reported = std::max(ctx->best_bound, ctx->parent_bound);
  // Must be read before bnb_status is set to 3 below, or the first incumbent would look like a
  // replacement.
  const bool hadIncumbent = ctx->bnb_status == 3;
  ctx->incumbent_obj = obj;
  ctx->solution_count += 1;
  update_cutoff(ctx, obj, reported);
  ws->dMipObj = obj;
  if (ctx->bnb_status == 0) ctx->bnb_status = 3;
  ws->nMipStatus = KX_STATUS_FEASIBLE;
  // Sums how far the integer columns moved from the previous incumbent, each distance rounded to
  // the nearest integer: a move from 2 to 5 adds 3. It has to run before the copy below, while
  // ws->padX still holds the old point.
  if (ctx->tree_count == 0 && ctx->open_heap.waitCount > 0 && hadIncumbent && ctx->ipdata.intCols)
    for (int k = 0; k < ctx->ipdata.nIntCols; ++k) {
      const int j = ctx->ipdata.intCols[k];
      ctx->incumbentShift += static_cast<int>(std::fabs(ws->padX[j] - x[j]) + 0.5);
    }
  std::memcpy(ws->padX, x, sizeof(double) * static_cast<size_t>(n));
  if (mainSearch) {
    ws->dPfeas = pfeas;
    ws->dIntPfeas = intfeas;
  }
  // The sign flip reaches bnb_new_solution through the pointer, so after_offer sees the negated
  // code too.
  if (ctx->submip_mode == 1) *code = -*code;
  // The store's result is dropped: failing to allocate it does not stop the point from becoming
  // the incumbent.
  if (ctx->max_sol_storage > 1) (void)bnb_solution_store_add(ctx, x, ctx->incumbent_obj);

  double gap = 0.0, timeToStop = -1.0;
  (void)bnb_current_gap(ctx, &gap, &timeToStop);
  ws->dTimeToStop = timeToStop;
  bnb_publish_progress(ctx, ws);
  if (ctx->submip_mode == 0) ws->dBestBound = s * bnb_reported_bound(ctx, reported);
  else if (ctx->submip_mode >= 2) ws->dBestBound = s * reported;
  if (c && c->pMipSolution && (!ctx->is_submip || ctx->submip_mode >= 2))
    c->pMipSolution->dBestBound = ws->dBestBound;
  if (mainSearch) ws->nLType = *code;
  void *cbData = nullptr;
  const BnbMipCallback cb = bnb_mip_callback_now(ctx, &cbData);
  int cbResult = 0, a = 0;
  // Without a caller model, the working model's own record is postsolved and shown to the host.
  // With one, the host gets the caller's model and cs->padX, so the postsolve must come before the
  // callback.
  if (!c) {
    if (mainSearch) {
      int perr = 0;
      mpre_postsolve_mip(&ctx->presolve_record, w, ws->padX, nullptr, &perr);
      if (perr && *status == 0) *status = perr;
      if (cb) {
        HostCallScope host(w);
        cbResult = cb(w, cbData, ctx->incumbent_obj, ws->padX);
      }
    }
    // The new-solution flag is raised just for the dispatch and cleared right after it, so later
    // dispatches don't report this point again.
    ws->nNewIpSol = 1;
    a = env_callback_dispatch(w, ctx->start_stamp, timeLimit, KX_LOC_MIP, 1);
    ws->nNewIpSol = 0;
  } else if (MipSolution *cs = c->pMipSolution) {
    if (mainSearch && cb) {
      int perr = 0;
      mpre_postsolve_mip(&ctx->presolve_record, c, cs->padX, ws->padX, &perr);
      if (perr && *status == 0) *status = perr;
      cs->dMipObj = ctx->incumbent_obj;
      cs->nMipStatus = KX_STATUS_FEASIBLE;
      cs->nLType = *code;
    }
    cs->dTimeToStop = timeToStop;
    bnb_publish_progress(ctx, cs);
    if (mainSearch && cb) {
      HostCallScope host(c);
      cbResult = cb(c, cbData, ctx->incumbent_obj, cs->padX);
    }
    if (mainSearch) cs->nNewIpSol = 1;
    a = env_callback_dispatch(c, ctx->start_stamp, timeLimit, KX_LOC_MIP, 1);
    cs->nNewIpSol = 0;
  }
  // A nonzero callback result or a negative dispatch result means a user interrupt, and it
  // outranks a time limit. An error already in *status is kept.
  if (a < 0 || cbResult != 0) {
    if (*status == 0) *status = KXERR_USER_INTERRUPT;
  } else if (a > 0 && *status == 0) {
    *status = KXERR_TIME_LIMIT_REACHED;
  }
}

}  // namespace

// Offers a point: it is first split over the decomposition trees, then compared with the
// incumbent. Returns 0 for a rejected point, otherwise the result of the reduced-cost fixing, or 0
// if that did not run. node is the tree node to release, or negative if there is none.
int bnb_new_solution(BnbContext *ctx, const double *x, double obj, int node, int logFlag,
                     int propagate, int propArg, double timeLimit, int *status, int code) {
  *status = 0;
  const double s = ctx->lpdata.objSign;
  int merge = 0;
  // A code of magnitude 100 or more marks a point already combined from the trees, which ends the
  // recursion with bnb_store_incumbent. Code 7 comes back as 107 and is restored to 7 below; -3
  // comes back as -103.
  if (std::abs(code) < 100) {
    merge = bnb_store_incumbent(ctx, x, 0.0, code, 1, status, timeLimit, logFlag);
  }
  if (code >= 100) code -= 100;
  else if (code <= -101) code += 100;
  // Tested after the merge because the nested call may have installed a better incumbent. The
  // comparison is strict, so a point of equal objective is rejected once an incumbent exists.
  bool accepted = ctx->bnb_status == 0 || obj * s < s * ctx->incumbent_obj;
  if (accepted && ctx->use_cutoff && obj * s > std::min(ctx->incumbent_val, s * ctx->cutoff_value))
    accepted = false;
  int result = 0;
  // A nonzero merge result carries on even if the point itself was not accepted, so the cutoff and
  // pruning steps below still run.
  if (!accepted && merge == 0) {
    if (node >= 0) {
      node_release_chain(node, ctx);
      bnb_prune_by_cutoff(ctx);
    }
    snapshots(ctx);
    return 0;
  }
  if (accepted) accept(ctx, x, obj, status, &code, timeLimit);
  after_offer(ctx, logFlag, status, code);
  if (node >= 0) {
    node_release_chain(node, ctx);
    bnb_prune_by_cutoff(ctx);
  } else {
    ctx->newIncumbentCount += 1;
  }
  if (propagate && ctx->ipdata.nIntCols > 0) {
    int e = 0;
    result = bnb_global_redcost_fix(ctx, propArg, nullptr, &e);
    if (e && !*status) *status = e;
  }
  snapshots(ctx);
  if (*status) bnb_keep_stop(ctx, *status);
  return result;
}

// Splits x into the parts owned by the trees, keeps each part that improves its tree, and offers
// the combined point once the needed trees have one. Returns 1 if a combined point was offered, 2
// if the current tree's part does not beat its cutoff, and 0 otherwise.
int bnb_store_incumbent(BnbContext *ctx, const double *x, double, int code, int storeFlag, int *status,
                        double timeLimit, int logFlag) {
  if (!ctx->ipdata.colToInt || ctx->tree_count == 0 || !ctx->tree_type || !ctx->tree_target ||
      !ctx->tree_cutoff || !ctx->tree_fixed_val || !ctx->tree_cols || !ctx->tree_ends)
    return 0;
  const double s = ctx->lpdata.objSign;
  const BbIpData &ip = ctx->ipdata;
  const std::vector<unsigned> &flags = ctx->lpdata.colFlags;
  const double *c = ctx->work_model->padC;
  // Columns flagged 0x800 get a much stricter tolerance: an int_tol of 1e-6 gives 1e-12. The
  // bounds keep it between 1e-16 and 1e-10.
  const double tol = ctx->int_tol, exact = std::max(std::min(tol * tol, 1e-10), 1e-16);
  int result = 0;
  bool stored = false;
  for (int t = 0; t < ctx->tree_count; ++t) {
    if (ctx->tree_type[t] == 4) continue;
    // tree_ends holds exclusive ends, so tree t owns the entries of tree_cols from tree_ends[t -
    // 1] up to, but not including, tree_ends[t].
    const int begin = t == 0 ? 0 : ctx->tree_ends[t - 1], end = ctx->tree_ends[t];
    double partial = 0.0;
    int fractional = 0;
    for (int p = begin; p < end; ++p) {
      const int j = ctx->tree_cols[p];
      partial += c[j] * x[j];
      const int k = ip.colToInt[j];
      if (k < 0) continue;
      const double v = x[j];
      double f = std::fabs(v) > 2147483646.0 ? 0.0 : std::fabs(v - std::trunc(v));
      // A value outside the column's integer bounds is given fraction 0.5, so it fails the test
      // below even if it is integral.
      if (v < ip.intLower[k] - tol || v > ip.intUpper[k] + tol) f = 0.5;
      const double d = std::min(f, 1.0 - f);
      const bool exactInt = j < static_cast<int>(flags.size()) && (flags[static_cast<size_t>(j)] & 0x800u);
      // A deviation above int_tol is forgiven if it is small relative to the value, but not beyond
      // 100 times int_tol. With int_tol 1e-6, v = 1000 and d = 5e-6, the relative deviation is
      // about 5e-9 and is compared with rel_int_tol.
      if ((d > tol && d / (std::fabs(v) + 1.0) > ctx->rel_int_tol) || d > 100.0 * tol || (exactInt && d > exact))
        ++fractional;
    }
    bool store = false;
    if (ctx->tree_type[t] == 0) {
      if (fractional == 0) {
        ctx->tree_first_solutions += 1;
        store = true;
      }
    } else {
      if (s * partial >= ctx->tree_cutoff[t] && t == ctx->cur_tree) result = 2;
      if (fractional == 0 && s * partial < s * ctx->tree_target[t]) store = true;
    }
    if (!store) continue;
    // The tree's part of the combined point, and the cutoff its next part must beat.
    ctx->tree_type[t] = 3;
    // tree_target is in the user's sense and tree_cutoff in the internal one, so the comparisons
    // above multiply only the former by s.
    ctx->tree_target[t] = partial;
    const double a = std::fabs(partial) + 1.0;
    // Outside a current tree the cutoff lies slightly above the part's value, so an equal part
    // still passes. Inside one it lies below: a value of 100 with step 1 gives 99.
    if (ctx->cur_tree < 0)
      ctx->tree_cutoff[t] = s * partial + a * std::max(ctx->rel_opt_tol, 1e-6);
    else
      ctx->tree_cutoff[t] = std::min(s * partial - ctx->obj_improve_min, s * partial - a * std::min(ctx->rel_opt_tol, 1e-10));
    for (int p = begin; p < end; ++p) ctx->tree_fixed_val[ctx->tree_cols[p]] = x[ctx->tree_cols[p]];
    stored = true;
  }
  if (!stored) return result;
  const int need = ctx->tree_count_a > 0 ? std::min(ctx->tree_count_a - ctx->tree_count_b, ctx->tree_count) : ctx->tree_count;
  // The combined point is complete only when each needed tree has a stored part (type 3) or is of
  // type 4, which the loop above skips.
  for (int t = 0; t < need; ++t)
    if (ctx->tree_type[t] != 3 && ctx->tree_type[t] != 4) return result;
  double obj = 0.0;
  (void)KXcalcObjFunc(ctx->work_model, ctx->tree_fixed_val, &obj);
  ctx->tree_point_obj = obj;
  if (!storeFlag) return result;
  // The combined point is offered as a merged point: it is not split again.
  int st = 0;
  (void)bnb_new_solution(ctx, ctx->tree_fixed_val, obj, -1, logFlag, 0, 0, timeLimit, &st, code >= 0 ? code + 100 : code - 100);
  if (st && status && *status == 0) *status = st;
  return 1;
}

// Returns 1 when both violations were computed, 0 when the rows could not be evaluated and -1 when
// memory ran out. *integer is already set in the 0 case.
int bnb_solution_violations(BnbContext *ctx, const double *x, double *primal, double *integer,
                            int *nErrors) {
  *primal = *integer = 0.0;
  if (nErrors) *nErrors = 0;
  const BbLpData &lp = ctx->lpdata;
  KXmodel w = ctx->work_model;
  // The working LP and the model can differ in row count, so the residual array is sized for the
  // larger.
  const int nr = std::max(lp.nRows, w->nCons);
  std::vector<double> r;
  try {
    r.assign(static_cast<size_t>(nr) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    return -1;
  }
  double bv = 0.0;
  if (!lp.lower.empty())
    for (int j = 0; j < lp.nCols; ++j)
      bv = std::max({bv, lp.lower[j] - x[j], x[j] - lp.upper[j]});
  double iv = 0.0;
  const char *types = w->pachVarTypes;
  for (int j = 0; j < lp.nCols && types; ++j) {
    if ((types[j] != 'B' && types[j] != 'I') || !ctx->ipdata.colToInt ||
        ctx->ipdata.colToInt[j] < 0 || !(std::fabs(x[j]) < 1e8))
      continue;
    // x - trunc(x) keeps the sign of x, so both ends are folded to the distance from the nearest
    // integer: 2.75 gives 0.25 and -0.7 gives 0.3.
    const double e = x[j] - std::trunc(x[j]);
    double d;
    if (e >= 0.5) d = 1.0 - e;
    else if (e < -0.5) d = 1.0 + e;
    else d = std::fabs(e);
    iv = std::max(iv, d);
  }
  *integer = iv;
  // For linear rows the residual is the current right-hand side minus the activity, built column
  // by column from the LP matrix. Otherwise the model's evaluator supplies it.
  if (ctx->lastCutDepth != 0 && ctx->row_rhs && !lp.colMatrix.empty() && !lp.nonlinearMarked) {
    for (int i = 0; i < lp.nRows; ++i) r[i] = ctx->row_rhs[i];
    for (int j = 0; j < lp.nCols; ++j) {
      if (x[j] == 0.0) continue;
      for (const BbEntry &e : lp.colMatrix[j])
        if (e.index < lp.nRows) r[e.index] -= e.value * x[j];
    }
  } else {
    int failures = 0;
    if (nlp_constraint_values(w, x, r.data(), &failures, 0, 0) != 0) failures = std::max(failures, 1);
    if (nErrors) *nErrors = failures;
    if (failures > 0) {
      // A point whose rows cannot be evaluated counts as violated.
      *primal = 1e30;
      return 0;
    }
    // The evaluator works with the model's right-hand sides, so residuals are shifted where the
    // LP's current ones differ: a side raised from 10 to 12 adds 2.
    if (ctx->lastCutDepth != 0 && ctx->row_rhs)
      for (int i = 0; i < lp.nRows && i < w->nCons; ++i)
        if (ctx->row_rhs[i] != w->padB[i]) r[i] += ctx->row_rhs[i] - w->padB[i];
  }
  *primal = std::max(bv, mpre_max_row_violation(r.data(), &lp, 1));
  // A point outside a cone is as violated as one outside a row.
  if (w->nCones > 0) *primal = std::max(*primal, mpre_cone_distance_violation(w, x));
  return 1;
}

// Keeps rounded integer parts with their objectives; continuous values are not stored, so points
// that differ only there share a slot. Returns 0, or an out-of-memory code.
int bnb_solution_store_add(BnbContext *ctx, const double *x, double obj) {
  const int ni = ctx->ipdata.nIntCols;
  if (ni == 0) return 0;
  // The buffers are allocated on first use, with the capacity fixed then. The scratch pointer
  // stands for all three, so a partial failure releases them together.
  if (!ctx->solStoreScratch) {
    const int cap = std::max(ctx->max_sol_storage, 1);
    if (mem_calloc_ints(&ctx->solStoreScratch, static_cast<mem_count_t>(ni), MEM_HERE) != 0 ||
        mem_calloc_ints(&ctx->solStoreValues, static_cast<mem_count_t>(cap) * ni, MEM_HERE) != 0 ||
        mem_calloc_doubles(&ctx->solStoreObj, static_cast<mem_count_t>(cap), MEM_HERE) != 0) {
      mem_free(&ctx->solStoreScratch);
      mem_free(&ctx->solStoreValues);
      mem_free(&ctx->solStoreObj);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    ctx->solStoreCap = cap;
    ctx->solStoreCount = 0;
  }
  int *v = ctx->solStoreScratch;
  for (int k = 0; k < ni; ++k) {
    const double xv = x[ctx->ipdata.intCols[k]];
    const double u = std::fabs(xv);
    int r = static_cast<int>(std::min(u, 2147483647.0));
    // Rounds to the nearest integer, with halves going towards zero: 2.7 truncates to 2, which is
    // below 2.2, and becomes 3, while 2.5 stays 2.
    if (r < u - 0.5) ++r;
    v[k] = xv < -0.5 ? -r : r;
  }
  const double s = ctx->lpdata.objSign;
  int worst = -1;
  for (int t = 0; t < ctx->solStoreCount; ++t) {
    if (std::memcmp(ctx->solStoreValues + static_cast<size_t>(t) * ni, v,
                    sizeof(int) * static_cast<size_t>(ni)) == 0) {
      // The same integer part takes the latest objective, even if it is worse than the stored one.
      ctx->solStoreObj[t] = obj;
      return 0;
    }
    if (worst < 0 || s * ctx->solStoreObj[t] > s * ctx->solStoreObj[worst]) worst = t;
  }
  int slot = ctx->solStoreCount;
  // A full store overwrites its worst entry, the one with the largest internal-sense objective,
  // without comparing it with the new point.
  if (slot >= ctx->solStoreCap) slot = worst;
  else ctx->solStoreCount += 1;
  std::memcpy(ctx->solStoreValues + static_cast<size_t>(slot) * ni, v,
              sizeof(int) * static_cast<size_t>(ni));
  ctx->solStoreObj[slot] = obj;
  return 0;
}
