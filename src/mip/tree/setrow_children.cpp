// The children of a set-row split made from the probe's list.  With two listed members:
// one child with both off and one leaf per member switched on (members whose on side
// is impossible get none).  With more: the listed part and the rest of the row's free
// members, each switched off in one child.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/tree/branch_driver.h"

namespace {

short frac_of(int count) { return static_cast<short>(std::min(std::max(count, 0), 32767)); }

// The bin entry that holds literal e (a member's off value): the literal j (column j
// at 0) is the entry ~j that fixes j down, the literal ~j the entry j that fixes it up.
int off_entry(int e) { return -1 - e; }

// A change record setting literal e's column to its on value.
BnbChange on_change(int e) {
  BnbChange c = BnbChange();
  if (e >= 0) {
    c.kind = CHG_INT_LB;
    c.index = e;
    c.old = 0;
    c.new_ = 1;
  } else {
    c.kind = CHG_INT_UB;
    c.index = -1 - e;
    c.old = 1;
    c.new_ = 0;
  }
  return c;
}

// The dive test of the children of node: true when they go to the first selected list.
bool dive_into(const BnbContext *ctx, int node) {
  return !branchx::children_to_heap(ctx, ctx->node_pool.nodes[node].bound) && ctx->heldCount1 <= 2;
}
int queue_child(BnbContext *ctx, bool dive, int child) {
  return dive ? node_select_append(ctx, child) : branchx::heap_push(ctx, child);
}

// Two fresh children A and B of P, filled from P; P hands its basis reference on.
int two_children(BnbContext *ctx, int P, int count, int *A, int *B) {
  if (branchx::new_child(ctx, P, A) != 0 || branchx::new_child(ctx, P, B) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  BnbNodePool *pool = &ctx->node_pool;
  for (int c : {*A, *B}) {
    BnbNode *nd = &pool->nodes[c];
    nd->branch_dist = 0.5f;
    nd->frac_count = frac_of(count);
    nd->child1 = nd->child2 = -1;
  }
  BnbNode *p = &pool->nodes[P];
  p->child1 = *A;
  p->child2 = *B;
  p->flags |= NODE_CHILD1 | NODE_CHILD2;
  branchx::basis_reset(ctx, P);
  return 0;
}

}  // namespace

int node_setrow_literal_children(BnbContext *ctx, int node, int count, int k, int *lits, double *fvals,
                                 double objAll, double z) {
  BnbNodePool *pool = &ctx->node_pool;
  const double s = ctx->lpdata.objSign;
  auto e_of = [&](double v) { return static_cast<float>(std::fabs(v - z)); };
  // 1. A (every listed member off) and the intermediate B.
  int A = -1, B = -1;
  if (two_children(ctx, node, count, &A, &B) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  pool->nodes[B].flags |= NODE_SETTLED;
  ctx->open_nodes += 1;
  const double P = pool->nodes[node].bound;
  // 3. A's bound, estimate and fixings (set before it is queued).
  {
    BnbNode *a = &pool->nodes[A];
    a->bound = std::max(P, s * objAll);
    a->estimate_inc = e_of(objAll);
    a->chg = BnbChange();
    const int e = lits[0];
    a->chg.index = e >= 0 ? e : -1 - e;
    if (e >= 0) {
      a->chg.kind = CHG_INT_UB;
      a->chg.old = 1;
      a->chg.new_ = 0;
    } else {
      a->chg.kind = CHG_INT_LB;
      a->chg.old = 0;
      a->chg.new_ = 1;
    }
  }
  for (int i = 1; i < k; ++i)
    if (branchx::push_bin(ctx, A, off_entry(lits[i])) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  // 2. A is queued by the dive test.
  if (queue_child(ctx, dive_into(ctx, node), A) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  branchx::basis_ref_inc(ctx, pool->nodes[A].basis_slot);
  // 4. Members whose on side is impossible go behind the others.
  int L = k;
  for (int i = 0; i < L;) {
    if (std::fabs(fvals[i]) >= 1e30) {
      --L;
      std::swap(lits[i], lits[L]);
      std::swap(fvals[i], fvals[L]);
    } else {
      ++i;
    }
  }
  // 5.
  if (L <= 0) return 0;
  auto make_leaf = [&](int c, int i) {
    BnbNode *nd = &pool->nodes[c];
    nd->chg = on_change(lits[i]);
    nd->bound = std::max(nd->bound, s * fvals[i]);
    nd->estimate_inc = e_of(fvals[i]);
    nd->flags &= ~NODE_SETTLED;
    ctx->open_nodes += 1;
    if (branchx::heap_push(ctx, c) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    branchx::basis_ref_inc(ctx, nd->basis_slot);
    return 0;
  };
  // 6. One usable member: B is its leaf.
  if (L == 1) return make_leaf(B, 0);
  // 7. A chain of intermediate nodes with one leaf per usable member.
  int Q = B;
  for (int i = 0; i <= L - 2; ++i) {
    int C = -1, D = -1;
    if (branchx::new_child(ctx, Q, &C) != 0 || branchx::new_child(ctx, Q, &D) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    for (int c : {C, D}) {
      BnbNode *nd = &pool->nodes[c];
      nd->branch_dist = 0.5f;
      nd->frac_count = frac_of(count);
    }
    BnbNode *q = &pool->nodes[Q];
    q->basis_slot = -1;
    q->child1 = C;
    q->child2 = D;
    q->flags |= NODE_CHILD1 | NODE_CHILD2;
    if (make_leaf(C, i) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    if (i == L - 2) {
      if (make_leaf(D, L - 1) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    } else {
      BnbNode *d = &pool->nodes[D];
      d->flags |= NODE_SETTLED;
      d->estimate_inc = 0.0f;
      d->chg = BnbChange();
    }
    Q = D;
  }
  return 0;
}

int node_setrow_part_children(BnbContext *ctx, int node, int count, int k, int e, const int *lits,
                              const int *extras, double z, int row) {
  BnbNodePool *pool = &ctx->node_pool;
  const BbLpData &lp = ctx->lpdata;
  const double s = lp.objSign;
  const int n = lp.nCols, m = lp.nRows;
  // 1.
  int A = -1, B = -1;
  if (two_children(ctx, node, count, &A, &B) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  ctx->open_nodes += 2;
  // 3. Bounds and changes.
  BnbNode *a = &pool->nodes[A];
  a->bound = std::max(a->bound, s * z);
  for (int c : {A, B}) {
    BnbNode *nd = &pool->nodes[c];
    nd->chg = BnbChange();
    nd->chg.kind = CHG_ROW_BRANCH;
    nd->chg.index = c == A ? -1 - row : -1 - row - m;
    nd->estimate_inc = 0.0f;
  }
  // 4./5. The chains: A switches the other members off (and may hold the row as an
  // equality), B the listed ones.
  const int sense = lp.rowSense[row];
  const bool slackOk = (sense == 1 || sense == -1) && !(lp.rowFlags[row] & 0x20u) &&
                       ctx->work_model->pachConTypes[row] != 'E';
  auto chain = [&](int child, int cnt, const int *list) {
    for (int i = 0; i < cnt; ++i) {
      const int lit = list[i];
      if (lit >= n) {
        if (slackOk && branchx::push_bin(ctx, child, n + row) != 0) return KXERR_NOT_ENOUGH_MEMORY;
        continue;
      }
      const int j = lit >= 0 ? lit : -1 - lit;
      if (!branchx::free_binary(ctx, j)) continue;
      if (branchx::push_bin(ctx, child, off_entry(lit)) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    }
    return 0;
  };
  if (chain(A, e, extras) != 0 || chain(B, k, lits) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  // 2. Both queued by the dive test, A first.
  const bool dive = dive_into(ctx, node);
  if (queue_child(ctx, dive, A) != 0 || queue_child(ctx, dive, B) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  branchx::basis_ref_inc(ctx, pool->nodes[B].basis_slot);
  branchx::basis_ref_inc(ctx, pool->nodes[A].basis_slot);
  return 0;
}
