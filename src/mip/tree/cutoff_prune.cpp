// Cutoff pruning: after a better incumbent (or cutoff) every open node whose bound can
// no longer beat it is released, and the tree's best bound rises to the least bound
// among the nodes that remain.  In decomposition mode the current tree is pruned
// against its own cutoff and the global bound is the sum of the tree bounds.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/sep/objcut.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

namespace {

struct PruneTest {
  const BnbContext *ctx;
  double cutoff;  // internal
  double offset;  // objective of the other trees and the rest of the model (internal)
  bool operator()(double bound) const {
    if (bound >= cutoff) return true;
    return ctx->use_cutoff && ctx->lpdata.objSign * ctx->cutoff_value < offset + bound;
  }
};

// Releases the open nodes that fail the test, in batches of the int work area; the
// least bound of the nodes kept (1e30 when none).
double prune_open(BnbContext *ctx, BnbNodeHeap *heap, const PruneTest &test) {
  BnbNodePool *pool = &ctx->node_pool;
  int *batch = ctx->iwork;
  const int cap = std::max(ctx->iwork_size, 1);
  double m = 1e30;
  int count = 0;
  auto consider = [&](int node) {
    const double b = pool->nodes[node].bound;
    if (!test(b)) {
      m = std::min(m, b);
      return true;
    }
    if (count >= cap || !batch) return false;
    if (b < test.cutoff) ctx->cutoffPruneCount += 1;
    batch[count++] = node;
    return true;
  };
  auto release = [&]() {
    for (int k = 0; k < count; ++k)
      if (node_ptr(pool, batch[k])) (void)node_release_chain(batch[k], ctx);
    count = 0;
  };
  for (int *list : {ctx->heldNodes1, ctx->heldNodes2}) {
    const int n = list == ctx->heldNodes1 ? ctx->heldCount1 : ctx->heldCount2;
    for (int k = 0; k < n; ++k) (void)consider(list[k]);
  }
  release();
  if (!batch) return m;
  for (bool again = true; again && heap;) {
    again = false;
    for (int k = 0; k < heap->count && !again; ++k) again = !consider(heap->slots[k]);
    for (int k = 0; k < heap->waitCount && !again; ++k) again = !consider(heap->waiting[k].node);
    if (count == 0) break;
    release();
  }
  return m;
}

double heap_least_bound(const BnbContext *ctx, const BnbNodeHeap *heap) {
  double m = 1e30;
  const BnbNodePool *pool = &ctx->node_pool;
  if (!heap) return m;
  for (int k = 0; k < heap->count; ++k) m = std::min(m, pool->nodes[heap->slots[k]].bound);
  for (int k = 0; k < heap->waitCount; ++k) m = std::min(m, pool->nodes[heap->waiting[k].node].bound);
  return m;
}

double capped_tree_bound(const BnbContext *ctx, int t, double v) {
  if (ctx->tree_type && ctx->tree_target && (ctx->tree_type[t] == 3 || ctx->tree_type[t] == 4))
    v = std::min(v, ctx->lpdata.objSign * ctx->tree_target[t]);
  return v;
}

}  // namespace

void bnb_prune_by_cutoff(BnbContext *ctx) {
  if (ctx->tree_count > 0) {
    bnb_prune_by_cutoff_blocks(ctx, ctx->cur_tree);
    return;
  }
  if (!ctx->node_pool.nodes) return;
  const PruneTest test{ctx, ctx->incumbent_val, 0.0};
  double m = prune_open(ctx, &ctx->open_heap, test);
  m = std::min(m, ctx->tree_aux_bound);
  if (m == 1e30) return;
  double b = std::max(ctx->best_bound, m);
  if (ctx->lpdata.nonlinearMarked) b = ctx->best_bound = m;
  (void)mip_set_best_bound(ctx, b, nullptr, 0, -1.0, 0, 0, 5);
}

void bnb_prune_by_cutoff_blocks(BnbContext *ctx, int block) {
  if (block < 0 || block >= ctx->tree_count || !ctx->tree_heaps || !ctx->tree_bound || !ctx->node_pool.nodes)
    return;
  const double s = ctx->lpdata.objSign;
  KXmodel w = ctx->work_model;
  const double rest = s * (w->dObjConst + ctx->outside_obj);
  double O = rest;
  for (int t = 0; t < ctx->tree_count; ++t)
    if (t != block) O += ctx->tree_bound[t];
  const double K = ctx->tree_cutoff ? ctx->tree_cutoff[block] : ctx->incumbent_val;
  double m = prune_open(ctx, &ctx->tree_heaps[block], PruneTest{ctx, K, O});
  m = std::min(m, ctx->tree_aux_bound);
  if (m != 1e30) ctx->tree_bound[block] = capped_tree_bound(ctx, block, std::max(ctx->tree_bound[block], m));
  // The global bound from the refreshed tree bounds.
  double G = rest;
  for (int t = 0; t < ctx->tree_count; ++t) {
    double least = heap_least_bound(ctx, &ctx->tree_heaps[t]);
    if (t == block) {
      for (int k = 0; k < ctx->heldCount1; ++k) least = std::min(least, ctx->node_pool.nodes[ctx->heldNodes1[k]].bound);
      for (int k = 0; k < ctx->heldCount2; ++k) least = std::min(least, ctx->node_pool.nodes[ctx->heldNodes2[k]].bound);
    }
    if (least > ctx->tree_bound[t] && least < 1e30) ctx->tree_bound[t] = capped_tree_bound(ctx, t, least);
    G += ctx->tree_bound[t];
  }
  if (!(G != 1e30 && G > ctx->best_bound)) return;
  if (ctx->submip_mode != 0) {
    const double c = ctx->submip_mode == 1 ? ctx->parent_bound : std::max(G, ctx->parent_bound);
    if (ctx->bnb_status == 3 && c > s * ctx->incumbent_obj) G = s * ctx->incumbent_obj;
  }
  ctx->best_bound = std::min(G, ctx->bound_cap);
  // Publish as the progress log does, then let the host hear of it.
  double gap = 0.0, timeToStop = -1.0;
  (void)bnb_current_gap(ctx, &gap, &timeToStop);
  KXmodel c = ctx->caller_model;
  for (KXmodel mdl : {w, c}) {
    MipSolution *ms = mdl ? mdl->pMipSolution : nullptr;
    if (!ms) continue;
    ms->dTimeToStop = timeToStop;
    ms->nLpCount = ctx->lp_count;
    ms->nBranchCount = ctx->branch_count;
    ms->dSimIter = ctx->sim_iters;
    ms->dBarIter = ctx->bar_iters;
    ms->dNlpIter = ctx->nlp_iters;
    ms->nActiveNodes = ctx->open_nodes + ctx->parent_open_nodes;
    if (mdl == w || !ctx->is_submip || ctx->submip_mode > 1)
      ms->dBestBound = s * (ctx->submip_mode == 1 ? ctx->parent_bound : ctx->best_bound);
  }
  KXmodel target = c ? c : w;
  if (target && target->pMipSolution) {
    target->pMipSolution->nNewIpSol = 9;
    const int a = env_callback_dispatch(target, ctx->start_stamp, -1.0, KX_LOC_MIP, 1);
    target->pMipSolution->nNewIpSol = 0;
    if (a > 0) bnb_keep_stop(ctx, KXERR_TIME_LIMIT_REACHED);
    else if (a < 0) bnb_keep_stop(ctx, KXERR_USER_INTERRUPT);
  }
  (void)sep_objective_cut_follow(ctx);
}
