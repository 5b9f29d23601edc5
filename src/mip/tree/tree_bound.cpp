// The best bound of the search and its tests: the best-bound pair and the objective of
// one tree, the tree bound from the open nodes, the optimality-tolerance test and the
// bound published into the MIP records; and the stop that a dispatcher call answered,
// kept until a stop test acts on it.
#include <algorithm>
#include <cmath>

#include "mip/sep/objcut.h"
#include "mip/tree/mip_counters.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

void bnb_keep_stop(BnbContext *ctx, int code) {
  // Zero means that nothing is kept, and codes other than these two are dropped without a trace.
  if (ctx->stop_request == 0 &&
      (code == KXERR_TIME_LIMIT_REACHED || code == KXERR_USER_INTERRUPT))
    ctx->stop_request = code;
}

// Reading clears the request, so a caller that takes a stop and does not act on it loses it.
int bnb_take_stop(BnbContext *ctx) {
  const int c = ctx->stop_request;
  ctx->stop_request = 0;
  return c;
}

// The bound comes back in minimisation form, the objective in user sense, so callers need the sign
// before comparing them.
void bnb_best_pair(const BnbContext *ctx, double *bound, double *objective) {
  const double s = ctx->lpdata.objSign;
  if (ctx->bnb_status == 3) {
    double v = s * ctx->incumbent_obj;
    // Multiplying by the sign lets one min pick the harder target for both senses. Maximising with
    // incumbent 10 and cutoff 12 compares -10 with -12 and returns 12.
    if (ctx->use_cutoff) v = std::min(v, s * ctx->cutoff_value);
    *objective = s * v;
  } else {
    *objective = ctx->use_cutoff ? ctx->cutoff_value : ctx->incumbent_obj;
  }
  *bound = ctx->submip_mode != 0 ? std::max(ctx->best_bound, ctx->parent_bound) : ctx->best_bound;
}

double bnb_block_objective(const BnbContext *ctx, int block, const double *x) {
  if (block < 0 || block >= ctx->tree_count || !ctx->tree_cols || !ctx->tree_ends) return 0.0;
  const double *c = ctx->work_model->padC;
  double v = 0.0;
  // tree_ends holds one past the last position of each block: with ends 3 and 5, block 1 covers
  // positions 3 and 4.
  for (int p = block == 0 ? 0 : ctx->tree_ends[block - 1]; p < ctx->tree_ends[block]; ++p)
    v += c[ctx->tree_cols[p]] * x[ctx->tree_cols[p]];
  return v;
}

double bnb_block_objective_current(const BnbContext *ctx, const double *x) {
  return bnb_block_objective(ctx, ctx->cur_tree < 0 ? 0 : ctx->cur_tree, x);
}

namespace {

// Scans every slot and the waiting entries too, so it does not rely on the heap's order. 1e30
// means no node was found.
double heap_min_bound(BnbNodeHeap *heap, BnbNodePool *pool) {
  double m = 1e30;
  if (!heap) return m;
  for (int k = 0; k < heap->count; ++k)
    if (const BnbNode *nd = node_ptr(pool, heap->slots[k])) m = std::min(m, nd->bound);
  for (int k = 0; k < heap->waitCount; ++k)
    if (const BnbNode *nd = node_ptr(pool, heap->waiting[k].node)) m = std::min(m, nd->bound);
  return m;
}

// Held nodes are listed apart from the heap slots; leaving them out could raise the tree bound
// above a node still to be solved.
double held_min_bound(BnbContext *ctx) {
  double m = 1e30;
  for (int k = 0; k < ctx->heldCount1; ++k)
    if (const BnbNode *nd = node_ptr(&ctx->node_pool, ctx->heldNodes1[k])) m = std::min(m, nd->bound);
  for (int k = 0; k < ctx->heldCount2; ++k)
    if (const BnbNode *nd = node_ptr(&ctx->node_pool, ctx->heldNodes2[k])) m = std::min(m, nd->bound);
  return m;
}

}  // namespace

void bnb_update_tree_bound(BnbContext *ctx) {
  const double s = ctx->lpdata.objSign;
  double m;
  if (ctx->tree_count == 0) {
    m = std::min(held_min_bound(ctx), heap_min_bound(&ctx->open_heap, &ctx->node_pool));
  } else {
    // The trees' bounds add up: a constant part of 2 and trees at 4 and 7 give 13.
    m = (ctx->lpdata.objConstant + ctx->outside_obj) * s;
    for (int b = 0; b < ctx->tree_count; ++b) {
      double mb = ctx->tree_heaps ? heap_min_bound(&ctx->tree_heaps[b], &ctx->node_pool) : 1e30;
      // The held nodes are counted for the current tree alone.
      if (b == ctx->cur_tree) mb = std::min(mb, held_min_bound(ctx));
      // A tree's bound is replaced only by a larger one, and a tree without nodes (1e30) keeps its
      // last bound, which keeps the sum finite.
      if (ctx->tree_bound[b] < mb && mb < 1e30) {
        ctx->tree_bound[b] = mb;
        if (ctx->tree_type[b] == 3 || ctx->tree_type[b] == 4)
          ctx->tree_bound[b] = std::min(ctx->tree_bound[b], ctx->tree_target[b] * s);
      }
      m += ctx->tree_bound[b];
    }
  }
  if (m == 1e30) return;
  double B = std::max(m, ctx->best_bound);
  // Everything below, the callback included, runs only when the bound has risen.
  if (B == ctx->best_bound) return;
  if (ctx->submip_mode != 0) {
    ctx->best_bound = B;
    // With an incumbent, the bound must not pass it: in mode 2 with B 12, parent bound 9 and
    // incumbent 10 (minimising), P is 12 and B becomes 10.
    const double P = ctx->submip_mode == 1 ? ctx->parent_bound : std::max(B, ctx->parent_bound);
    if (ctx->bnb_status == 3 && P > ctx->incumbent_obj * s) B = ctx->incumbent_obj * s;
  }
  ctx->best_bound = std::min(B, ctx->bound_cap);
  double gap = 0.0, timeToStop = -1.0;
  (void)bnb_current_gap(ctx, &gap, &timeToStop);
  KXmodel w = ctx->work_model, c = ctx->caller_model;
  MipSolution *ws = w->pMipSolution;
  // Without a record the raised bound stays in the context, but nothing is published and no
  // callback runs.
  if (!ws) return;
  ws->dTimeToStop = timeToStop;
  bnb_publish_progress(ctx, ws);
  if (ctx->submip_mode == 0) ws->dBestBound = s * bnb_reported_bound(ctx, ctx->best_bound);
  else if (ctx->submip_mode > 1) ws->dBestBound = ctx->best_bound * s;
  if (c && c->pMipSolution && (!ctx->is_submip || ctx->submip_mode > 1))
    c->pMipSolution->dBestBound = ws->dBestBound;
  // The callback gets the caller's model when that has a MIP record, else the working model.
  KXmodel target = w;
  if (c && c->pMipSolution) {
    MipSolution *cs = c->pMipSolution;
    cs->dTimeToStop = timeToStop;
    bnb_publish_progress(ctx, cs);
    target = c;
  }
  MipSolution *ts = target->pMipSolution;
  // The mark stands only while the dispatcher runs and is reset straight after.
  ts->nNewIpSol = 9;
  const int a = env_callback_dispatch(target, ctx->start_stamp, -1.0, KX_LOC_MIP, 1);
  ts->nNewIpSol = 0;
  // The dispatcher has consumed the host's answer: it is kept for the next stop test.
  if (a < 0) bnb_keep_stop(ctx, KXERR_USER_INTERRUPT);
  else if (a > 0) bnb_keep_stop(ctx, KXERR_TIME_LIMIT_REACHED);
  (void)sep_objective_cut_follow(ctx);
}

int bnb_gap_satisfied(BnbContext *ctx) {
  double relTol = ctx->rel_opt_tol, absTol = ctx->abs_opt_tol;
  (void)KXgetModelDouParameter(ctx->work_model, KX_DPARAM_MIP_RELOPTTOL, &relTol);
  (void)KXgetModelDouParameter(ctx->work_model, KX_DPARAM_MIP_ABSOPTTOL, &absTol);
  const double s = ctx->lpdata.objSign;
  // With neither an incumbent nor a cutoff there is nothing to measure a gap against.
  if (ctx->bnb_status != 3 && ctx->use_cutoff == 0) return 0;
  double Bs = ctx->best_bound;
  if (ctx->submip_mode == 1) Bs = ctx->parent_bound;
  else if (ctx->submip_mode > 1) Bs = std::max(ctx->best_bound, ctx->parent_bound);
  const bool value = ctx->bnb_status == 3 || ctx->bnb_status == 4 || ctx->bnb_status == 5;
  relTol = bnb_stop_rel_tolerance(ctx, relTol);
  double E;
  // Without a value the reference is infinitely bad, which puts gapA near 1, so a small tolerance
  // is not met by it.
  if (ctx->parent_gap_ref >= 2) E = ctx->parent_incumbent;
  else E = value ? ctx->incumbent_obj : s * 1e30;
  double I;
  if (value) {
    double v = s * ctx->incumbent_obj;
    if (ctx->use_cutoff) v = std::min(v, s * ctx->cutoff_value);
    I = s * v;
  } else {
    I = ctx->use_cutoff ? ctx->cutoff_value : 0.0;
  }
  // The gap is 0 once the bound reaches the reference. The divisor is at least 1: 198 against 200
  // gives 0.01, but 0.4 against 0.5 gives 0.1.
  const double gapA =
      Bs < s * E ? std::fabs(E - s * Bs) / std::max({1.0, std::fabs(E), std::fabs(Bs)}) : 0.0;
  const double B = ctx->best_bound;
  const double gapB =
      B < s * I ? std::fabs(I - s * B) / std::max({1.0, std::fabs(I), std::fabs(B)}) : 0.0;
  // Equality is enough for gapA but not for gapB, so with a zero tolerance only a closed gapA ends
  // the search.
  if (relTol >= gapA || relTol > gapB) return 1;
  // The absolute test needs a positive tolerance and a real incumbent: bound 9.7 against 10 passes
  // at 0.5.
  return absTol > 0.0 && ctx->bnb_status == 3 && ctx->incumbent_obj < 1e30 &&
                 std::fabs(Bs - s * ctx->incumbent_obj) < absTol
             ? 1
             : 0;
}

void bnb_note_gap_drop(BnbContext *ctx, double b) {
  // In minimisation form the smallest bound is the weakest, so the order of the calls does not
  // matter.
  ctx->gap_drop_bound = std::min(ctx->gap_drop_bound, b);
}

void bnb_publish_bound(BnbContext *ctx, double bound) {
  MipSolution *ws = ctx->work_model ? ctx->work_model->pMipSolution : nullptr;
  if (!ws) return;
  const double s = ctx->lpdata.objSign;
  // The sign is applied twice because the clamp works in minimisation form. Mode 1 leaves the
  // working record as it was.
  if (ctx->submip_mode == 0) ws->dBestBound = s * bnb_reported_bound(ctx, bound * s);
  else if (ctx->submip_mode > 1) ws->dBestBound = bound;
  KXmodel c = ctx->caller_model;
  if (c && c->pMipSolution && (!ctx->is_submip || ctx->submip_mode > 1))
    c->pMipSolution->dBestBound = ws->dBestBound;
}
