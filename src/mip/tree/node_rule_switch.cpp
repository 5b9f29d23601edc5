// Node-order switching between nodes: the held-node lists handed back to the heap after
// a long run from them, the active-node switch to best-bound order while too many nodes
// are open, the alternation between the two search phases of node-selection rules 4
// and 6, and the enumeration heuristic run on the root's bounds.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/tree/node_rule_switch.h"
#include "mip/tree/tree.h"

namespace {

// Nodes waiting in the two held lists are in no heap, so this count leaves them out.
int heap_entries(const BnbContext *ctx) {
  int c = ctx->open_heap.count;
  if (ctx->tree_count > 0 && ctx->tree_heaps)
    for (int t = 0; t < ctx->tree_count; ++t) c += ctx->tree_heaps[t].count;
  return c;
}

// Every heap in the order of cmp.  When one cannot be rebuilt, the heaps already
// rebuilt go back to the old order and nothing changes: 0 when the switch took.
int rebuild_heaps(BnbContext *ctx, BnbNodeCompare cmp) {
  std::vector<BnbNodeHeap *> heaps;
  if (ctx->tree_count > 0) {
    if (ctx->tree_heaps)
      for (int t = 0; t < ctx->tree_count; ++t) heaps.push_back(&ctx->tree_heaps[t]);
  } else {
    heaps.push_back(&ctx->open_heap);
  }
  // Taken before the first reorder, so that the rollback can give each heap back its own
  // comparator.
  std::vector<BnbNodeCompare> before;
  for (BnbNodeHeap *h : heaps) before.push_back(h->compare);
  for (size_t i = 0; i < heaps.size(); ++i) {
    BnbNodeHeap *h = heaps[i];
    // An empty heap is in every order; it takes the new comparator for its next push.
    if (h->count == 0) {
      h->compare = cmp;
      continue;
    }
    if (node_heap_reorder(h, cmp, &ctx->node_pool) != 0) {
      for (size_t q = 0; q < i; ++q) {
        if (heaps[q]->count == 0) heaps[q]->compare = before[q];
        else (void)node_heap_reorder(heaps[q], before[q], &ctx->node_pool);
      }
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  // Set only once every heap has taken the new order, because node selection compares the children
  // of a dive with this same comparator.
  ctx->nodeCompare = cmp;
  return 0;
}

BnbNodeCompare restored_compare(int rule) {
  switch (rule) {
    case 2: return node_cmp_bound;
    case 5:
    case 6: return node_cmp_rule5;
    case 7: return node_cmp_rule7;
    default: return node_cmp_default;
  }
}

}  // namespace

// A run of 101 to 1000 nodes is ended only with an incumbent and more than 100 relaxations since
// it was found; above 1000 the lists are flushed regardless.
int bnb_flush_held_nodes(BnbContext *ctx, int limit) {
  (void)limit;
  const int streak = ctx->dive_length;
  if (!(streak > 100 && ((ctx->bnb_status == 3 && ctx->lp_count - ctx->lpCountAtIncumbent > 100) || streak > 1000)))
    return 0;
  BnbNodeHeap *heap = node_current_heap(ctx);
  BnbNodePool *pool = &ctx->node_pool;
  for (int list = 0; list < 2; ++list) {
    const int *L = list == 0 ? ctx->heldNodes1 : ctx->heldNodes2;
    const int cnt = list == 0 ? ctx->heldCount1 : ctx->heldCount2;
    for (int p = 0; p < cnt; ++p) {
      BnbNode *nd = node_ptr(pool, L[p]);
      if (!nd) continue;
      nd->flags &= static_cast<unsigned char>(~NODE_SELECTED);
      if (node_heap_push(heap, L[p], pool) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  ctx->heldCount1 = 0;
  ctx->heldCount2 = 0;
  return 0;
}

// The active-node switch is tried first and returns 0 even when it takes, since 1 is kept for a
// change between phases 3 and 5. While it holds the mode at 1, the phase rules are not reached.
int bnb_switch_node_rule(BnbContext *ctx, int *mode, int minOpen, int callsSinceSwitch,
                         int lpAtBoundMove, int lpAtSwitch, int branchAtSwitch, int openTarget,
                         int switchCount, int toggle, double gapAtSwitch) {
  (void)openTarget;
  // 1. Preparation.
  ctx->node_pool.reference_bound = ctx->best_bound;
  const int heapCount = heap_entries(ctx);
  const double s = ctx->lpdata.objSign;
  double G = 0.0;
  // Relative gap in the objective's own sense, hence the sign on the bound: incumbent 100 and
  // bound 90 give 10 / 101, about 0.099. Without a reference value G stays 0.
  if (ctx->bnb_status == 3)
    G = std::fabs(ctx->incumbent_obj - ctx->best_bound * s) / (std::fabs(ctx->incumbent_obj) + 1.0);
  else if (ctx->use_cutoff > 1)
    G = std::fabs(ctx->cutoff_value - ctx->best_bound * s) / (std::fabs(ctx->cutoff_value) + 1.0);
  // 2. Active-node switch.
  const int T = ctx->anodes_switch_df;
  const int open = ctx->open_nodes;
  if (ctx->saved_node_rule == -1 && ctx->nodeCompare != node_cmp_bound && T >= 0 && T < open) {
    if (rebuild_heaps(ctx, node_cmp_bound) == 0) {
      // The saved mode doubles as the flag that the switch is on; -1 means off.
      ctx->saved_node_rule = *mode;
      *mode = 1;
    }
    return 0;
  }
  if (ctx->saved_node_rule != -1 && *mode == 1 && T >= 0) {
    // The way back needs fewer than 90% of the limit, so the order does not flip on each node:
    // with T = 1000 it switches at 1001 open nodes and returns at 899.
    if (10LL * open >= 9LL * T) return 0;
    if (rebuild_heaps(ctx, restored_compare(ctx->saved_node_rule)) == 0) {
      *mode = ctx->saved_node_rule;
      ctx->saved_node_rule = -1;
    }
    return 0;
  }
  // 3. Phase switching.
  const int rule = ctx->node_sel_rule;
  if (rule != 4 && rule != 6) return 0;
  const int lp = ctx->lp_count;
  // Both counters start again at a phase switch, so a new phase is not ended by a stall that began
  // before it.
  const long long dInc = lp - std::max(ctx->lpCountAtIncumbent, lpAtSwitch);
  const long long dMove = lp - std::max(lpAtBoundMove, lpAtSwitch);
  const int nint = ctx->ipdata.nIntCols;
  const long long N1 = std::max(nint, 1000), N2 = std::max(nint, 10000);
  const int used = ctx->node_pool.used;
  const bool ref = ctx->bnb_status == 3 || ctx->use_cutoff > 1;
  if (*mode == 5) {
    if (!ref) return 0;
    bool go = ctx->branch_count - branchAtSwitch > 5000;
    if (!go) {
      bool S = heapCount >= 2LL * ctx->openAtIncumbent;
      if (!S)
        S = (dInc >= 4 * N1 && G < gapAtSwitch) || (open < 100 && dInc >= N1 && minOpen < open) ||
            ((open < 100 || open > std::max(10 * minOpen, 1000)) && dInc >= N2) ||
            (callsSinceSwitch > 100 && dInc >= 10000);
      // A stall alone is not enough: the open nodes must also have grown past their minimum, as
      // with minOpen 200 and open 260. The first switch cannot come this way.
      if (S && switchCount != 0 &&
          ((minOpen < open - 10 && open < 10000) || (minOpen < open - 50 && open > 10000)))
        go = true;
    }
    // About 50 relaxations are allowed per node the heaps gained since the incumbent: from 100 to
    // 400 entries, dMove must exceed 15000. If the heaps shrank, the fixed limits decide.
    if (!go && dMove > 10000 && dInc > 10000 && dMove > 50LL * (heapCount - ctx->openAtIncumbent)) go = true;
    if (!go && switchCount == 0 && dInc >= N2) go = true;
    if (!go) return 0;
    if (rebuild_heaps(ctx, toggle != 0 ? node_cmp_default : node_cmp_switch) != 0) return 0;
    *mode = 3;
    return 1;
  }
  if (*mode == 3) {
    if (ctx->branch_count - branchAtSwitch <= 2000) return 0;
    if (G > 0.0 && G <= 0.005 && used <= 200000 && open <= 20000) return 0;
    if (!ref) return 0;
    BnbNodeCompare cmp = nullptr;
    // A pool this large goes to best-bound order at once, without the waiting times below.
    if (used > 500000 && open > 7500) {
      cmp = node_cmp_bound;
    } else {
      if (G > 1e-4 ? (open <= 5000 && used <= 100000) : open <= 20000) return 0;
      if (lp < lpAtSwitch + 1000) return 0;
      // With M = 12000, phase 3 lasts until relaxation 16000 unless the tree is already large;
      // from there the size of the tree picks the comparator.
      const int M = std::max(lpAtBoundMove, lpAtSwitch);
      if (lp < M + 10000) {
        if (used > 300000 && open > 10000) cmp = node_cmp_bound;
        else if (lp < M + 4000) return 0;
      }
      if (!cmp) cmp = open <= 5000 && ctx->node_pool.capacity <= 100000 ? node_cmp_rule5 : node_cmp_bound;
    }
    if (rebuild_heaps(ctx, cmp) != 0) return 0;
    *mode = 5;
    return 1;
  }
  return 0;
}

int bnb_root_enumeration(BnbContext *ctx, int *errOut, int *resultOut, int cutLimit, int *cutCount) {
  *errOut = 0;
  *resultOut = 0;
  const int root = ctx->root_node;
  if (cutLimit > 0) {
    const int e = node_common_ancestor(ctx->cur_node, root, ctx, nullptr);
    if (e) {
      *errOut = e;
      return 0;
    }
  }
  int verdict = 0;
  const int r = heu_enum(ctx, cutLimit, cutCount, errOut, &verdict);
  *resultOut = verdict;
  // Runs whatever the heuristic returned, since the current node must be in place again before its
  // relaxation is solved. An error of the heuristic takes precedence over one from this step.
  if (cutLimit > 0) {
    const int e = node_common_ancestor(root, ctx->cur_node, ctx, nullptr);
    if (e && *errOut == 0) *errOut = e;
  }
  if (r != 0) {
    int st = 0, violated = 0;
    const double ref = ctx->tree_count > 0 && ctx->cur_tree >= 0 && ctx->tree_bound
                           ? ctx->tree_bound[ctx->cur_tree]
                           : ctx->best_bound;
    bnb_solve_relaxation(ctx, &st, ctx->time_limit, -1, 4, ctx->fwork, 1, &violated, 1, ref, 1, 8);
    // Any status not named here leaves the heuristic's own verdict standing.
    if (st == RELAX_UNTRUSTED || st == RELAX_NO_ANSWER || st == RELAX_UNBOUNDED) *resultOut = -1;
    else if (st == RELAX_INFEASIBLE || st == RELAX_CUTOFF) *resultOut = 1;
    else if (st == KXERR_ITERATION_LIMIT_REACHED || st == KXERR_USER_INTERRUPT ||
             st == KXERR_TIME_LIMIT_REACHED || st == KXERR_NOT_ENOUGH_MEMORY)
      *errOut = st;
  }
  // This is the heuristic's result even when *errOut is set, so a caller has to test the error
  // separately.
  return r;
}
