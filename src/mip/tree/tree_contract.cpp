// Tree contraction: the chain of single-child nodes above a node is contracted (nodes
// whose change is void are dropped, binary branchings become bin-node fixings of the
// child below, repeated branchings on one integer column merge into one node), and on
// request what both subtrees of the nearest branching node share is hoisted to it, so
// that moves between nodes undo and apply fewer changes.
#include <algorithm>

#include "mip/bb_context.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"
#include "mip/tree/tree_links.h"
#include "model/model.h"

namespace {

// Takes n out of the tree: its children take its place below its parent and its bin
// chain goes to heir.  -1 (nothing changed) when the parent lists n in neither slot;
// otherwise the result of removing n from the open nodes.
int splice_out(BnbContext *ctx, int n, int heir) {
  if (!node_unlink_child(n, ctx)) return -1;
  node_move_binchain(n, heir, ctx);
  if (ctx->last_node == n) ctx->last_node = heir;
  return node_remove_open(n, ctx);
}

}  // namespace

int bnb_branching_ancestor(BnbContext *ctx, int k) {
  BnbNodePool *pool = &ctx->node_pool;
  const BnbNode *nd = node_ptr(pool, k);
  if (!nd || nd->parent < 0) return k;
  int a = nd->parent;
  for (;;) {
    const BnbNode &x = pool->nodes[a];
    if (both_children(x) || x.parent < 0) return a;
    a = x.parent;
  }
}

int bnb_compact_path(BnbContext *ctx, int s, int *U, int *D, int *buffer, int bufferLen, int renumber,
                     int hoist) {
  BnbNodePool *pool = &ctx->node_pool;
  BbIpData &ip = ctx->ipdata;
  if (!node_ptr(pool, s)) return 0;
  const bool marks = U && D;
  if (marks) {
    std::fill(U, U + ip.nIntCols, 0);
    std::fill(D, D + ip.nIntCols, 0);
    const BnbChange &c = pool->nodes[s].chg;
    if (int_change(c) && c.index >= 0 && c.index < ctx->lpdata.nCols && ip.colToInt[c.index] >= 0)
      (c.kind == CHG_INT_LB ? U : D)[ip.colToInt[c.index]] = s + 1;
  }
  int n = pool->nodes[s].parent;
  while (node_ptr(pool, n)) {
    BnbNode *N = &pool->nodes[n];
    // 1. A branching node with a void change gives its children to its parent.
    if (both_children(*N)) {
      if (!void_change(N->chg) || N->parent < 0 || both_children(pool->nodes[N->parent])) break;
      const int P = N->parent;
      const int r = splice_out(ctx, n, P);
      if (r < 0) break;
      if (r) return 0;
      n = P;
      continue;
    }
    // 3. The walk ends at the root.
    if (!one_child(*N) || N->parent < 0) break;
    const int c = only_child(*N), P = N->parent;
    const BnbChange chg = N->chg;
    const int j = chg.index;
    const int k = int_change(chg) && j >= 0 && j < ctx->lpdata.nCols ? ip.colToInt[j] : -1;
    // 2. A single-child node on the path.
    if (int_change(chg) && j >= 0 && j < ctx->lpdata.nCols && k < 0) {
      // The column was fixed globally and dropped from the integer list.
      if ((chg.kind == CHG_INT_UB && chg.new_ < ctx->col_lb[j] - 0.1) ||
          (chg.kind == CHG_INT_LB && chg.new_ > ctx->col_ub[j] + 0.1))
        return -1;
      if (splice_out(ctx, n, c)) return 0;
    } else if (void_change(chg)) {
      if (splice_out(ctx, n, c)) return 0;
    } else if (k >= 0) {
      const bool binary = ((chg.kind == CHG_INT_UB && chg.new_ == 0) || (chg.kind == CHG_INT_LB && chg.new_ == 1)) &&
                          ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0;
      int e = -1;
      if (binary && node_binpool_alloc(pool, &e) == 0) {
        N = &pool->nodes[n];
        pool->bins[e].value = chg.kind == CHG_INT_UB ? ~j : j;
        pool->bins[e].next = N->bin_head;
        N->bin_head = e;
        if (splice_out(ctx, n, c)) return 0;
      } else if (marks) {
        int *mark = chg.kind == CHG_INT_LB ? U : D;
        const int m = mark[k] - 1;
        if (m < 0) {
          mark[k] = n + 1;
        } else if (m != n && node_ptr(pool, m)) {
          BnbChange &mc = pool->nodes[m].chg;
          mc.old = chg.old;
          mc.new_ = chg.kind == CHG_INT_UB ? std::min(mc.new_, chg.new_) : std::max(mc.new_, chg.new_);
          if (splice_out(ctx, n, c)) return 0;
        }
      }
    }
    n = P;
  }
  // Depth renumbering: s and its single-child ancestors up to where the walk stopped.
  if (renumber && node_ptr(pool, n)) {
    const int base = pool->nodes[n].depth;
    if (base < pool->nodes[s].depth - 1)
      for (int k = s; k >= 0 && k != n; k = pool->nodes[k].parent) pool->nodes[k].depth = base + 1;
  }
  if (!hoist) return 0;
  // The branching ancestor A of s, the child of A on s's path and A's other child B.
  int A = -1, onPath = s;
  for (int a = pool->nodes[s].parent; node_ptr(pool, a); onPath = a, a = pool->nodes[a].parent)
    if (both_children(pool->nodes[a])) {
      A = a;
      break;
    }
  if (A < 0) return 0;
  const int B = pool->nodes[A].child1 == onPath ? pool->nodes[A].child2 : pool->nodes[A].child1;
  const int t = bnb_branching_ancestor(ctx, s);
  if (!node_ptr(pool, B)) return 0;
  // The bin-chain fixings of the path from s up to A, each recorded once.
  int *bu = nullptr, *bd = nullptr;
  const int ni = ip.nIntCols;
  const BnbNode &Bn = pool->nodes[B];
  if (buffer && ni > 0 && bufferLen / 2 >= ni && (!no_child(Bn) || Bn.bin_head >= 0)) {
    bu = buffer;
    bd = buffer + ni;
    std::fill(bu, bu + 2 * ni, 0);
    bnb_mark_fixings(ctx, s, bu, bd);
    for (int a = pool->nodes[s].parent; a >= 0 && a != A; a = pool->nodes[a].parent) bnb_mark_fixings(ctx, a, bu, bd);
  }
  (void)bnb_hoist_other_side(ctx, s, B, t, marks ? U : nullptr, marks ? D : nullptr, bu, bd);
  return 0;
}
