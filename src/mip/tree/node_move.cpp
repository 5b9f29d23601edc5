// Moving the working model between two nodes through their lowest common ancestor:
// the changes of the nodes left behind are undone, those of the nodes on the way down
// applied, and the integer bounds collected on the way sent in one pass at the end.
// Also the recording of tighter integer bounds found for a node in the tree.
#include <algorithm>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/tree/node.h"

namespace {

// The node and its ancestors of the same depth, lowest first.
void depth_run(const BnbNodePool *pool, int node, std::vector<int> *run) {
  run->clear();
  const int d = pool->nodes[node].depth;
  for (int k = node; k >= 0 && pool->nodes[k].depth == d; k = pool->nodes[k].parent)
    run->push_back(k);
}

// The two paths from `from` and `to` up to their lowest common ancestor (exclusive).
// 0, 2015 when the nodes have no common ancestor.
int paths(const BnbNodePool *pool, int from, int to, std::vector<int> *up, std::vector<int> *down) {
  int a = from, b = to;
  std::vector<int> runA, runB;
  while (a != b) {
    if (a < 0 || b < 0) return KXERR_INTERNAL_ERROR;
    const int da = pool->nodes[a].depth, db = pool->nodes[b].depth;
    if (da > db) {
      up->push_back(a);
      a = pool->nodes[a].parent;
      continue;
    }
    if (db > da) {
      down->push_back(b);
      b = pool->nodes[b].parent;
      continue;
    }
    // Equal depth: the two runs of equal-depth ancestors may meet.
    depth_run(pool, a, &runA);
    depth_run(pool, b, &runB);
    int meet = -1, ia = 0, ib = 0;
    for (ia = 0; ia < static_cast<int>(runA.size()) && meet < 0; ++ia)
      for (ib = 0; ib < static_cast<int>(runB.size()); ++ib)
        if (runA[ia] == runB[ib]) {
          meet = runA[ia];
          break;
        }
    if (meet >= 0) {
      for (int k : runA) {
        if (k == meet) break;
        up->push_back(k);
      }
      for (int k : runB) {
        if (k == meet) break;
        down->push_back(k);
      }
      return 0;
    }
    for (int k : runA) up->push_back(k);
    for (int k : runB) down->push_back(k);
    a = pool->nodes[runA.back()].parent;
    b = pool->nodes[runB.back()].parent;
  }
  return 0;
}

// The node's own integer bound change leaves its column's range empty.
bool crosses(const BnbContext *ctx, const BnbNode *nd) {
  if (nd->parent < 0 || (nd->chg.kind != CHG_INT_UB && nd->chg.kind != CHG_INT_LB)) return false;
  const int j = nd->chg.index;
  if (j < 0 || j >= ctx->lpdata.nCols) return false;
  const int k = ctx->ipdata.colToInt[j];
  return k >= 0 && ctx->ipdata.intUpper[k] < ctx->ipdata.intLower[k];
}

}  // namespace

int node_common_ancestor(int from, int to, BnbContext *ctx, int *infeasibleNode) {
  if (infeasibleNode) *infeasibleNode = -1;
  BnbNodePool *pool = &ctx->node_pool;
  if (from < 0 || to < 0 || from == to || !node_ptr(pool, from) || !node_ptr(pool, to))
    return node_flush_bounds(ctx, ctx->fwork);
  std::vector<int> up, down;
  try {
    const int r = paths(pool, from, to, &up, &down);
    if (r) return r;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  for (int k : up) {
    const int err = node_undo_change(k, ctx, 1, 1, 1);
    if (err) return err;
  }
  for (auto it = down.rbegin(); it != down.rend(); ++it) {
    int inf = 0;
    const int err = node_apply_changes(*it, ctx, 1, 1, 1, &inf);
    if (err) return err;
    if (infeasibleNode && *infeasibleNode < 0 && (inf > 0 || crosses(ctx, &pool->nodes[*it])))
      *infeasibleNode = *it;
  }
  return node_flush_bounds(ctx, ctx->fwork);
}

int node_record_bounds(BnbContext *ctx, int node, const int *curLo, const int *curUp,
                       const int *newLo, const int *newUp) {
  BnbNodePool *pool = &ctx->node_pool;
  BbIpData &ip = ctx->ipdata;
  int count = 0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    for (int side = 0; side < 2; ++side) {
      const bool lower = side == 0;
      if (lower ? !(newLo[k] > curLo[k]) : !(newUp[k] < curUp[k])) continue;
      const int nv = lower ? std::min(newLo[k], ip.intUpper[k]) : std::max(newUp[k], ip.intLower[k]);
      const int o = lower ? ip.intLower[k] : ip.intUpper[k];
      if (nv == o) continue;
      const unsigned char kind = lower ? CHG_INT_LB : CHG_INT_UB;
      int inf = 0;
      if (ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0) {
        int e = -1;
        if (node_binpool_alloc(pool, &e) != 0) return -2;
        pool->bins[e].value = lower ? j : -1 - j;
        pool->bins[e].next = pool->nodes[node].bin_head;
        pool->nodes[node].bin_head = e;
        int unchanged = 0;
        if (node_fix_binary(e, ctx, 1, 1, &inf, &unchanged) != 0) return -2;
      } else if (pool->nodes[node].chg.kind == kind && pool->nodes[node].chg.index == j) {
        BnbChange &c = pool->nodes[node].chg;
        const int former = c.old;
        c.old = o;
        c.new_ = nv;
        c.aux = 0;
        if (pool->nodes[node].parent >= 0 && node_apply_record(&c, ctx, 1, 1, &inf) != 0) return -2;
        c.old = former;
      } else {
        int t = -1;
        if (node_pool_alloc(pool, &t) != 0) return -2;
        BnbNode *nd = &pool->nodes[node], *ins = &pool->nodes[t];
        ins->depth = nd->depth;
        ins->parent = nd->parent;
        ins->bound = nd->bound;
        ins->frac_count = nd->frac_count;
        ins->estimate_inc = nd->estimate_inc;
        ins->basis_slot = -1;
        ins->branch_dist = 0.0f;
        ins->outcome = 0;
        ins->flags = NODE_SETTLED | NODE_CHILD1;
        ins->child1 = node;
        ins->child2 = -1;
        ins->chg = BnbChange();
        ins->chg.kind = kind;
        ins->chg.index = j;
        ins->chg.old = o;
        ins->chg.new_ = nv;
        if (BnbNode *p = node_ptr(pool, ins->parent)) {
          if ((p->flags & NODE_CHILD1) && p->child1 == node) p->child1 = t;
          else if ((p->flags & NODE_CHILD2) && p->child2 == node) p->child2 = t;
        }
        pool->nodes[node].parent = t;
        ctx->last_node = t;
        if (node_apply_changes(t, ctx, 1, 1, 1, &inf) != 0) return -2;
      }
      ++count;
    }
  }
  return count;
}
