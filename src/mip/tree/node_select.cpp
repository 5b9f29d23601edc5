// Node selection: the search dives through the children of the last branching, kept in
// the first selected-node list; children not taken are parked in the second list or
// go back to the open-node heap; when a dive ends the next node comes from the second
// list or the heap.  The selection also tells whether the node's basis must be loaded.
#include <cmath>

#include "mip/bb_context.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"

namespace {

int to_heap(BnbContext *ctx, BnbNodeHeap *heap, int node) {
  BnbNodePool *pool = &ctx->node_pool;
  pool->nodes[node].flags &= ~NODE_SELECTED;
  return node_heap_push(heap, node, pool) ? KXERR_NOT_ENOUGH_MEMORY : 0;
}

// Puts x (and y when given) aside in the second list, sending older parked nodes to
// the heap.
int park(BnbContext *ctx, BnbNodeHeap *heap, double bestBound, int x, int y) {
  BnbNodePool *pool = &ctx->node_pool;
  if (pool->used >= 100000) {
    if (to_heap(ctx, heap, x)) return KXERR_NOT_ENOUGH_MEMORY;
    return y >= 0 ? to_heap(ctx, heap, y) : 0;
  }
  int *L = ctx->heldNodes2;
  const int n = ctx->heldCount2;
  const int k = n > 0 && std::fabs(pool->nodes[L[0]].bound - bestBound) < 1e-7 ? 1 : 0;
  // The one-node form keeps the list's last node, the two-node form pushes it too.
  const int end = y >= 0 ? n : n - 1;
  int kept = k;
  for (int p = k; p < n; ++p) {
    if (p < end) {
      if (to_heap(ctx, heap, L[p])) return KXERR_NOT_ENOUGH_MEMORY;
    } else {
      L[kept++] = L[p];
    }
  }
  ctx->heldCount2 = kept;
  for (int z : {x, y}) {
    if (z < 0) continue;
    if (ctx->heldCount2 >= 4) {
      if (to_heap(ctx, heap, L[ctx->heldCount2 - 1])) return KXERR_NOT_ENOUGH_MEMORY;
      ctx->heldCount2 -= 1;
    }
    pool->nodes[z].flags |= NODE_SELECTED;
    L[ctx->heldCount2++] = z;
  }
  return 0;
}

// The selection for one heap: the context's own (tree -1) or, in decomposition mode,
// the heap of a tree, whose best bound and partial objective then take the place of
// the search's best bound and incumbent objective.
int select(BnbContext *ctx, int endDive, int tree, int w0, int *reload) {
  BnbNodePool *pool = &ctx->node_pool;
  const bool blocks = tree >= 0;
  BnbNodeHeap *heap = blocks ? &ctx->tree_heaps[tree] : &ctx->open_heap;
  const BnbNodeCompare cmp = ctx->nodeCompare ? ctx->nodeCompare : node_cmp_default;
  *reload = 0;
  ctx->lp_solution_valid = 0;
  ctx->last_node = ctx->cur_node;
  const double s = ctx->lpdata.objSign;
  const double bb = blocks && ctx->tree_bound ? ctx->tree_bound[tree] : ctx->best_bound;
  const double incumbent = blocks && ctx->tree_target ? ctx->tree_target[tree] : ctx->incumbent_obj;
  bool fresh = false;
  int selected = -1;
  auto nd = [pool](int k) { return &pool->nodes[k]; };
  if (endDive) {
    for (int p = 0; p < ctx->heldCount1; ++p)
      if (to_heap(ctx, heap, ctx->heldNodes1[p])) return KXERR_NOT_ENOUGH_MEMORY;
    ctx->heldCount1 = 0;
    const double m = 0.99 * bb + 0.01 * s * incumbent;
    int kept = 0;
    for (int p = 0; p < ctx->heldCount2; ++p) {
      const int k = ctx->heldNodes2[p];
      if (nd(k)->bound >= m) {
        if (to_heap(ctx, heap, k)) return KXERR_NOT_ENOUGH_MEMORY;
      } else {
        ctx->heldNodes2[kept++] = k;
      }
    }
    ctx->heldCount2 = kept;
  } else if (ctx->heldCount1 > 0) {
    int *E = ctx->heldNodes1;
    int n = ctx->heldCount1;
    if (n == 4) {
      if (!cmp(nd(E[0]), nd(E[1]), pool) || !cmp(nd(E[0]), nd(E[2]), pool) ||
          !cmp(nd(E[0]), nd(E[3]), pool) ||
          std::fabs(nd(E[0])->bound - nd(E[1])->bound) <= 0.001 * std::fabs(nd(E[0])->bound)) {
        const int e1 = E[0];
        E[0] = E[1];
        E[1] = E[2];
        E[2] = E[3];
        ctx->heldCount1 = n = 3;
        if (park(ctx, heap, bb, e1, -1)) return KXERR_NOT_ENOUGH_MEMORY;
      } else {
        const int victim = !cmp(nd(E[2]), nd(E[3]), pool) ? 2 : 3;
        const int v = E[victim];
        if (victim == 2) E[2] = E[3];
        ctx->heldCount1 = n = 3;
        if (park(ctx, heap, bb, v, -1)) return KXERR_NOT_ENOUGH_MEMORY;
      }
    }
    int a = -1, b = -1;
    if (n == 3) {
      const BnbNode *e1 = nd(E[0]), *e2 = nd(E[1]);
      const double diff = std::fabs(e1->bound - e2->bound);
      const double cut = ctx->incumbent_val;
      bool take = cmp(e1, e2, pool) && cmp(e1, nd(E[2]), pool);
      if (take && blocks) {
        take = diff > 0.001 * std::fabs(e1->bound);
      } else if (take) {
        if (cut >= 1e30)
          take = diff > 0.001 * std::fabs(e1->bound) && e1->frac_count <= e2->frac_count + 5;
        else
          take = ((std::fabs(e1->bound - cut) + 1.0) * 0.5 < diff ||
                  0.001 * std::fabs(e1->bound) < diff) &&
                 e1->frac_count <= e2->frac_count + 100;
      }
      if (take) {
        selected = E[0];
        fresh = nd(selected)->basis_slot != -1;
        const int x = E[1], y = E[2];
        ctx->heldCount1 = 0;
        if (pool->used < 100000) {
          if (park(ctx, heap, bb, x, y)) return KXERR_NOT_ENOUGH_MEMORY;
        } else if (to_heap(ctx, heap, x) || to_heap(ctx, heap, y)) {
          return KXERR_NOT_ENOUGH_MEMORY;
        }
      } else {
        const int e0 = E[0];
        a = E[1];
        b = E[2];
        ctx->heldCount1 = 1;
        if (park(ctx, heap, bb, e0, -1)) return KXERR_NOT_ENOUGH_MEMORY;
      }
    } else if (n == 2) {
      a = E[0];
      b = E[1];
      ctx->heldCount1 = 1;
    } else {
      selected = E[0];
      ctx->heldCount1 = 0;
    }
    if (selected < 0) {
      // The choice between two children.
      const BnbNode *na = nd(a), *nb = nd(b);
      int choice = -1;
      if ((na->chg.kind == CHG_INT_UB || na->chg.kind == CHG_INT_LB) &&
          (nb->chg.kind == CHG_INT_UB || nb->chg.kind == CHG_INT_LB) &&
          na->chg.index == nb->chg.index && na->chg.index >= 0 && ctx->col_set_row &&
          ctx->branch_rule != 2 && !blocks) {
        const int v = ctx->col_set_row[na->chg.index];
        if (v != 0 && std::abs(v) <= ctx->lpdata.nRows) {
          const unsigned char want = v < 0 ? CHG_INT_LB : CHG_INT_UB;
          choice = na->chg.kind == want ? a : b;
        }
      }
      if (choice < 0) choice = cmp(na, nb, pool) ? a : b;
      selected = choice;
      ctx->heldNodes1[0] = choice == a ? b : a;
    }
    nd(selected)->flags &= ~NODE_SELECTED;
    ctx->dive_length += 1;
  }
  if (selected < 0) {
    // From the second list or the heap.
    ctx->dive_length = 1;
    fresh = true;
    if (ctx->heldCount2 == 0) {
      if (node_heap_pop(heap, &selected, pool) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    } else {
      selected = ctx->heldNodes2[--ctx->heldCount2];
      nd(selected)->flags &= ~NODE_SELECTED;
    }
  }
  ctx->cur_node = selected;
  if ((fresh || w0 != 4) && (nd(selected)->parent >= 0 || (w0 != 1 && w0 != 2 && w0 != 4)))
    *reload = 1;
  else
    ctx->lp_solution_valid = 2;
  return 0;
}

}  // namespace

int bnb_select_node(BnbContext *ctx, int endDive, int *unused, int *reload) {
  const int w0 = ctx->lp_solution_valid;
  *reload = 0;
  if (ctx->tree_count > 0 && ctx->tree_heaps && ctx->cur_tree >= 0 && ctx->cur_tree < ctx->tree_count)
    return bnb_select_node_tree(ctx, endDive, unused, ctx->cur_tree, reload);
  return select(ctx, endDive, -1, w0, reload);
}

int bnb_select_node_tree(BnbContext *ctx, int endDive, int *, int tree, int *reload) {
  const int w0 = ctx->lp_solution_valid;
  *reload = 0;
  if (tree < 0 || tree >= ctx->tree_count || !ctx->tree_heaps) return KXERR_INTERNAL_ERROR;
  return select(ctx, endDive, tree, w0, reload);
}
