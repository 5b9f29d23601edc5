// Shared pieces of the heuristics that solve the working model as a nested MIP.
#include "mip/heur/submip_run.h"

#include <algorithm>
#include <cstring>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

// Reads the current value and records it only if the list holds no entry for this id yet. The
// record therefore keeps the value from before the guard's first change: with 5 in the model,
// setInt to 3 and then to 2 still leaves 5 to restore. The return value is the current setting,
// not the recorded one.
int HeuParamGuard::saveInt(int id) {
  int v = 0;
  (void)KXgetModelIntParameter(model_, id, &v);
  for (const Saved &s : saved_)
    if (s.id == id) return v;
  saved_.push_back({id, true, v, 0.0});
  return v;
}

// Doubles share one list with the integers; the isInt flag in the record later picks the matching
// setter.
double HeuParamGuard::saveDou(int id) {
  double v = 0.0;
  (void)KXgetModelDouParameter(model_, id, &v);
  for (const Saved &s : saved_)
    if (s.id == id) return v;
  saved_.push_back({id, false, 0, v});
  return v;
}

// Saving comes before the change, so a caller need not call saveInt first. The record stays even
// when the set fails.
int HeuParamGuard::setInt(int id, int value) {
  (void)saveInt(id);
  return KXsetModelIntParameter(model_, id, value);
}

int HeuParamGuard::setDou(int id, double value) {
  (void)saveDou(id);
  return KXsetModelDouParameter(model_, id, value);
}

// Drops the record along with restoring it, so restoreAll leaves this id alone and a later setInt
// records a fresh starting value. An id with no record returns 0 and changes nothing.
int HeuParamGuard::restoreOne(int id) {
  for (size_t k = 0; k < saved_.size(); ++k) {
    if (saved_[k].id != id) continue;
    // A copy, because the erase below invalidates references into the vector.
    const Saved s = saved_[k];
    saved_.erase(saved_.begin() + static_cast<long>(k));
    return s.isInt ? KXsetModelIntParameter(model_, id, s.i) : KXsetModelDouParameter(model_, id, s.d);
  }
  return 0;
}

// Works from the newest record to the oldest and carries on past a failed set, returning the first
// nonzero code. The list ends empty, so a second call does nothing.
int HeuParamGuard::restoreAll() {
  int first = 0;
  while (!saved_.empty()) {
    const Saved s = saved_.back();
    saved_.pop_back();
    const int rc = s.isInt ? KXsetModelIntParameter(model_, s.id, s.i)
                           : KXsetModelDouParameter(model_, s.id, s.d);
    if (rc && !first) first = rc;
  }
  return first;
}

// The merge has to run while the pool still hangs on the model; afterwards pointer and merge state
// move into d. The pool is detached even when the merge returns an error, so heu_pool_attach must
// follow in either case.
int heu_pool_detach(KXmodel w, HeuPoolDetach *d) {
  const int rc = pool_merge_into_model(w);
  d->pool = w->pCutPool;
  d->merged = w->nCutPoolMerged;
  d->detached = true;
  w->pCutPool = nullptr;
  w->nCutPoolMerged = 0;
  return rc;
}

// Does nothing unless d is marked detached, so a repeated call is harmless.
void heu_pool_attach(KXmodel w, HeuPoolDetach *d, int mergeCurrent) {
  if (!d->detached) return;
  if (w->pCutPool && w->pCutPool != d->pool) {
    // A pool the nested search built on this model: its rows go with it.
    pool_unmerge_from_model(w);
    CutPool *keep = d->pool;
    KXfreeCutpool(w);
    d->pool = keep;
  }
  // Pool and merge state go back before the final unmerge, so that it works on the original pool
  // and not on the nested one.
  w->pCutPool = d->pool;
  w->nCutPoolMerged = d->merged;
  // This request yields to the reset further down: if nothing was merged at detach time, the flag
  // ends at 0 whatever mergeCurrent says.
  if (mergeCurrent && w->pCutPool) w->nCutPoolMergeCurrent = 1;
  pool_unmerge_from_model(w);
  // Pool rows that were not merged during the nested search lay outside the model's
  // counts, where a compression of the model may have dropped them: the next merge
  // writes them afresh from the pool.
  if (!d->merged && w->pCutPool) w->nCutPoolMergeCurrent = 0;
  d->detached = false;
}

// The caller must initialise cutoffCode, since without a feasible point it is read before being
// written here. The slot is optional and needs room for nCols values.
void heu_known_point(BnbContext *ctx, HeuKnown *k, double *slot) {
  const double s = ctx->lpdata.objSign;
  const MipSolution *ms = ctx->work_model->pMipSolution;
  const int n = ctx->lpdata.nCols;
  if (ms && ms->nMipStatus == KX_STATUS_FEASIBLE && ms->padX) {
    k->hasPoint = true;
    k->saved = k->best = ms->dMipObj;
    k->cutoffCode = 2;
    if (slot) std::memcpy(slot, ms->padX, sizeof(double) * static_cast<size_t>(n));
  } else {
    k->hasPoint = false;
  }
  if (ctx->use_cutoff) {
    if (!k->hasPoint && k->cutoffCode == 0) {
      k->cutoffCode = ctx->use_cutoff;
      k->best = ctx->cutoff_value;
    } else if (k->hasPoint && s * k->best > s * ctx->cutoff_value) {
      // Multiplying by objSign lets one comparison serve both senses. With sign 1, a point at 120
      // and a cutoff of 100, best drops to 100 while saved stays 120; with sign -1 the point's 120
      // is kept.
      k->cutoffCode = 2;
      k->best = ctx->cutoff_value;
    }
  }
}

// With an own bound of 10 and a parent bound of 12, modes 1 and 2 both give 12 and mode 0 gives
// 10. They differ when the own bound is the larger: mode 1 ignores it.
double heu_bound_for_child(const BnbContext *ctx) {
  if (ctx->submip_mode == 1) return ctx->parent_bound;
  if (ctx->submip_mode >= 2) return std::max(ctx->best_bound, ctx->parent_bound);
  return ctx->best_bound;
}

double heu_refresh_gap(BnbContext *ctx) {
  double gap = 0.0, tts = -1.0;
  (void)bnb_current_gap(ctx, &gap, &tts);
  // The value is returned even when there is no solution record to store it in.
  if (MipSolution *ms = ctx->work_model->pMipSolution) ms->dTimeToStop = tts;
  return tts;
}

// At depth 0 the configured mode passes unchanged; deeper down only 4 and 5 survive, so mode 2 at
// depth 1 becomes 0.
int heu_pump_mode(const BnbContext *ctx) {
  const int fp = ctx->fp_heu_mode;
  return (ctx->cut_node_depth == 0 || fp == 4 || fp == 5) ? fp : 0;
}

SubMipSettings heu_nested_settings(const BnbContext *ctx, int cutoffCode, double cutoffValue) {
  // Value initialisation zeroes every field not assigned below.
  SubMipSettings set{};
  set.heuristic_kind = heu_pump_mode(ctx);
  set.iter_limit = set.iter_limit_sim = set.iter_limit_nlp = set.iter_limit_ipm = -1.0;
  set.branch_limit = -1;
  // Any positive level is cut to 1 for the nested solve, while zero and negative levels pass
  // through: 3 gives 1, 0 gives 0.
  set.print_level = ctx->print_level > 0 ? 1 : ctx->print_level;
  set.use_cutoff = cutoffCode;
  set.cutoff_value = cutoffValue;
  set.incumbent_cap = ctx->incumbent_val;
  // Adds the count inherited from above, so the sum grows through the nesting levels.
  set.parent_open_nodes = ctx->open_nodes + ctx->parent_open_nodes;
  set.submip_mode = 1;
  set.nodesel_switch = 1;
  set.mip_callback = nullptr;
  set.submip_limit = 10000;
  set.submip_tag = ctx->submip_tag;
  set.incumbent_mode = ctx->parent_gap_ref;
  set.parent_incumbent = ctx->parent_incumbent;
  return set;
}

int heu_call_submip(BnbContext *ctx, SubMipSettings *set, double *bound, int *incomplete,
                    int *presolved, void *cbData, bool withGraph) {
  // These two fields travel through an array and are copied back after the call, whatever its
  // return code.
  int aux[2] = {ctx->incumbentTimeSet, ctx->incumbentShift};
  int optTol = 0, pre = 0;
  const int rc = mip_solve_submip(ctx->work_model, set, &ctx->lp_count, &ctx->branch_count,
                                  &ctx->sim_iters, &ctx->bar_iters, &ctx->nlp_iters, &ctx->stat_a,
                                  &ctx->stat_b, &ctx->stat_c, bound, &optTol, &pre,
                                  &ctx->trace_index, aux, withGraph ? ctx->conflict_graph : nullptr, cbData,
                                  ctx->log_buffer);
  ctx->incumbentTimeSet = aux[0];
  ctx->incumbentShift = aux[1];
  // Nodes the nested search left unsearched within the tolerances bound this search too
  // when it takes the nested verdict as its own.
  bnb_note_gap_drop(ctx, set->gap_drop_bound);
  if (incomplete) *incomplete = optTol;
  if (presolved) *presolved = pre;
  return rc;
}

// Overwrites what a nested solve left in the model's solution record and marks it feasible again.
// A null x resets status and objective but leaves the stored vector as it is.
void heu_put_back(BnbContext *ctx, double obj, const double *x) {
  MipSolution *ms = ctx->work_model->pMipSolution;
  if (!ms) return;
  ms->nMipStatus = KX_STATUS_FEASIBLE;
  ms->dMipObj = obj;
  if (ms->padX && x)
    std::memcpy(ms->padX, x, sizeof(double) * static_cast<size_t>(ctx->lpdata.nCols));
}
