// Column branching: the down and up children of a node split on an integer column
// (one child for a fixed column), the implication nodes put above a child, the
// insertion of a node between a node and its parent (or the merge of a change into the
// node's own), and the split of a deferred node.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/tree/node.h"
#include "model/model.h"

namespace {

// Cuts the count of fractional columns to the i16 field.
short frac_of(int count) { return static_cast<short>(std::min(std::max(count, 0), 32767)); }

// An implication node for the subtree of child: kind, column and old/new values.
int implication_node(BnbContext *ctx, int child, unsigned char kind, int index, int oldv, int newv) {
  BnbNodePool *pool = &ctx->node_pool;
  int t = -1;
  if (node_pool_alloc(pool, &t) != 0) return -1;
  BnbNode *nd = &pool->nodes[t];
  nd->parent = -1;
  nd->basis_slot = -1;
  nd->estimate_inc = 0.0f;
  nd->frac_count = 1;
  nd->depth = pool->nodes[child].depth;
  nd->child1 = nd->child2 = -1;
  nd->branch_dist = 0.0f;
  nd->flags = NODE_SETTLED;
  nd->outcome = 0;
  nd->chg = BnbChange();
  nd->chg.kind = kind;
  nd->chg.index = index;
  nd->chg.old = oldv;
  nd->chg.new_ = newv;
  node_merge_branch(child, t, ctx, 0);
  return 1;
}

// Column entries (row, coefficient) of column j: the record's matrix, or the model's.
template <typename F> void for_column(const BnbContext *ctx, int j, F f) {
  const BbLpData &lp = ctx->lpdata;
  if (!lp.colMatrix.empty()) {
    for (const BbEntry &e : lp.colMatrix[j])
      if (!f(e.index, e.value)) return;
    return;
  }
  const KXmodel w = ctx->work_model;
  const int b = w->paiAcols[j], len = w->panAcols ? w->panAcols[j] : w->paiAcols[j + 1] - b;
  for (int p = b; p < b + len; ++p)
    if (w->paiArows[p] < lp.nRows && !f(w->paiArows[p], w->padAcoef[p])) return;
}

// The finite-bound node of the implications: an upper or lower f64 bound on column k.
int bound_node(BnbContext *ctx, int child, int k, double q, bool upperNode, bool caseB) {
  KXmodel w = ctx->work_model;
  if (upperNode) {
    if (w->padU[k] < 1e30) return 0;
    const double t = std::max(q + ctx->col_lb[k], 0.0);
    if (t >= 1e8) return 0;
    float f = static_cast<float>(t);
    if (!(f >= t)) f = static_cast<float>(f + 1e-6);
    return implication_node(ctx, child, CHG_F64_UB, k, chg_bits(1e30f), chg_bits(f));
  }
  if (w->padL[k] > -1e30) return 0;
  const double t = std::min(ctx->col_ub[k] - q, 0.0);
  if (t <= -1e8) return 0;
  float f = static_cast<float>(t);
  const bool ok = caseB ? !(f > t + ctx->int_tol) : !(f > t);
  if (!ok) f = static_cast<float>(f - 1e-6);
  return implication_node(ctx, child, CHG_F64_LB, k, chg_bits(-1e30f), chg_bits(f));
}

}  // namespace

int node_select_append(BnbContext *ctx, int node) {
  BnbNodePool *pool = &ctx->node_pool;
  if (ctx->heldCount1 < 4) {
    pool->nodes[node].flags |= NODE_SELECTED;
    ctx->heldNodes1[ctx->heldCount1++] = node;
    return 0;
  }
  // The list is full: the node waits in the open-node heap instead.
  pool->nodes[node].flags &= ~NODE_SELECTED;
  return node_heap_push(node_current_heap(ctx), node, pool) ? KXERR_NOT_ENOUGH_MEMORY : 0;
}

int node_insert_settled_change(BnbContext *ctx, int nodeIndex, const BnbChange &chg, int *created) {
  BnbNodePool *pool = &ctx->node_pool;
  int c = -1;
  if (node_pool_alloc(pool, &c) != 0) return -1;
  const BnbNode *host = &pool->nodes[nodeIndex];
  node_init(pool, c, host->parent, host->depth);
  BnbNode *cn = &pool->nodes[c];
  cn->bin_head = -1;
  cn->basis_slot = -1;
  cn->chg = chg;
  cn->flags = NODE_SETTLED;
  node_merge_branch(nodeIndex, c, ctx, 0);
  *created = c;
  return 0;
}

int node_merge_own_change(BnbContext *ctx, int node, const BnbChange &chg, int *merged) {
  *merged = 0;
  BnbNodePool *pool = &ctx->node_pool;
  BnbNode *nd = node_ptr(pool, node);
  // A node without a parent has its change out of force: there is nothing to merge into.
  if (!nd || nd->parent < 0) return 0;
  BnbChange &own = nd->chg;
  if (own.kind != chg.kind || own.index != chg.index) return 0;
  const double held = chg_f32(own.new_), value = chg_f32(chg.new_);
  bool stronger = false;
  switch (chg.kind) {
    case CHG_F64_UB: stronger = value < held; break;
    case CHG_F64_LB: stronger = value > held; break;
    case CHG_COEF_UP:
    case CHG_COEF_DOWN: {
      const int r = own.aux >= 0 ? own.aux : -1 - own.aux, q = chg.aux >= 0 ? chg.aux : -1 - chg.aux;
      if (r != q) return 0;
      stronger = chg.kind == CHG_COEF_UP ? value > held : value < held;
      break;
    }
    default: return 0;
  }
  *merged = 1;
  if (stronger) own.new_ = chg.new_;
  // Applied without saving: the record keeps the value from before its own change.
  int inf = 0;
  return node_apply_changes(node, ctx, 1, 0, 0, &inf);
}

void node_merge_branch(int existing, int newNode, BnbContext *ctx, int merge) {
  BnbNodePool *pool = &ctx->node_pool;
  BnbNode *E = &pool->nodes[existing], *N = &pool->nodes[newNode];
  const int p = E->parent;
  N->parent = p;
  E->parent = newNode;
  if (merge >= 1 && E->chg.index == N->chg.index && E->chg.kind == N->chg.kind &&
      (E->chg.kind == CHG_INT_UB || E->chg.kind == CHG_INT_LB)) {
    const bool ub = E->chg.kind == CHG_INT_UB;
    const int m = ub ? std::min(E->chg.new_, N->chg.new_) : std::max(E->chg.new_, N->chg.new_);
    N->chg.old = ub ? std::max(E->chg.old, N->chg.old) : std::min(E->chg.old, N->chg.old);
    E->chg.old = E->chg.new_ = m;
    N->chg.new_ = m;
  }
  if (BnbNode *pn = node_ptr(pool, p)) {
    if ((pn->flags & NODE_CHILD1) && pn->child1 == existing) pn->child1 = newNode;
    else if ((pn->flags & NODE_CHILD2) && pn->child2 == existing) pn->child2 = newNode;
  }
  N->flags |= NODE_CHILD1;
  N->child1 = existing;
  N->bound = E->bound;
  // In decomposition mode a node put above a tree's root becomes that tree's root:
  // moves to the root must undo the new node's change as well.
  if (p < 0 && ctx->tree_count > 0 && ctx->tree_roots) {
    for (int t = 0; t < ctx->tree_count; ++t)
      if (ctx->tree_roots[t] == existing) ctx->tree_roots[t] = newNode;
    if (ctx->root_node == existing) ctx->root_node = newNode;
  }
}

int node_branch_implied(BnbContext *ctx, int col, int upChild, int downChild) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols;
  const double c = ctx->work_model->padC[col], s = lp.objSign;
  // 1. A linked binary.
  if (ctx->bin_link && ctx->ipdata.colToInt[col] >= 0) {
    const int L = ctx->bin_link[col];
    if (std::abs(L) > 2 * n) {
      const int k = std::abs(L) - 2 * n - 1;
      const int ki = k < n ? ctx->ipdata.colToInt[k] : -1;
      if (ki >= 0 && ctx->ipdata.intLower[ki] == 0)
        return implication_node(ctx, L > 0 ? upChild : downChild, CHG_INT_LB, k, 0, 1);
    }
  }
  // 2. A column with an objective term in a controlling row.
  const unsigned f = lp.colFlags[col];
  if (!(f & 0x100u) || !(ctx->col_lb[col] > -2147483646.0) || !(ctx->col_ub[col] < 2147483645.0) ||
      (f & 0x10u))
    return 0;
  int negRow = -1, posRow = -1;
  bool negAmb = false, posAmb = false, stopped = false;
  double negA = 0.0, posA = 0.0;
  for_column(ctx, col, [&](int r, double a) {
    if (a == 0.0) return true;
    const int e = lp.rowSense[r];
    const unsigned g = lp.rowFlags[r];
    if (e == BB_SENSE_E) {
      if (!((g & 0x80u) || (g & 0x100u)) || (g & 0x20u)) {
        stopped = true;
        return false;
      }
    } else {
      if (g & 0x20u) {
        stopped = true;
        return false;
      }
      if (e == BB_SENSE_N) return true;
    }
    const int o = (g & 0x80u) ? -1 : (g & 0x100u) ? 1 : e;
    if (a * o <= 0.0) {
      negAmb = negAmb || negRow >= 0;
      negRow = r;
      negA = a;
    } else {
      posAmb = posAmb || posRow >= 0;
      posRow = r;
      posA = a;
    }
    return true;
  });
  if (stopped) return 0;
  auto controlled = [&](int r, int *k, double *ak) {
    if (r >= static_cast<int>(lp.rowMatrix.size())) return false;
    for (const BbEntry &e : lp.rowMatrix[r])
      if (lp.colFlags[e.index] & 0x80u) {
        *k = e.index;
        *ak = e.value;
        return true;
      }
    return false;
  };
  auto finite_both = [&](int k) { return ctx->col_lb[k] > -1e30 && ctx->col_ub[k] < 1e30; };
  auto build = [&](int r, double a, int child, bool caseB) {
    int k = -1;
    double ak = 0.0;
    if (!controlled(r, &k, &ak) || finite_both(k)) return -2;
    const unsigned g = lp.rowFlags[r];
    const double q = std::fabs(a / ak);
    const bool upperNode = (ak < 0.0 && (g & 0x80u)) || (ak > 0.0 && (g & 0x100u));
    const int made = bound_node(ctx, child, k, q, upperNode, caseB);
    return made < 0 ? -1 : 1;
  };
  // 4. Case (a): a single negative row with a positive cost.
  if (negRow >= 0 && !negAmb && s * c > 1e-6 && (lp.rowFlags[negRow] & (0x80u | 0x100u))) {
    const int r = build(negRow, negA, upChild, false);
    if (r != -2) return r;
  }
  // 5. Case (b): a single positive row with a negative cost.
  if (posRow >= 0 && !posAmb && s * c <= -1e-6 && (lp.rowFlags[posRow] & (0x80u | 0x100u))) {
    const int r = build(posRow, posA, downChild, true);
    return r == -2 ? 0 : r;
  }
  return 0;
}

int node_branch_int(BnbContext *ctx, int node, int count, int col, int value, double frac,
                    const SbChildResult *sb, int *implied) {
  BnbNodePool *pool = &ctx->node_pool;
  BbIpData &ip = ctx->ipdata;
  if (implied) *implied = 0;
  const int k = ip.colToInt[col];
  if (k < 0) return 0;
  int U = -1;
  if (node_pool_alloc(pool, &U) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  const float upPc = ip.costScoreA ? ip.costScoreA[k] : 0.0f;
  const float downPc = ip.costScoreB ? ip.costScoreB[k] : 0.0f;
  // 2. A fixed column: one selected child with a void change.
  if (ip.intLower[k] == ip.intUpper[k]) {
    node_init(pool, U, node, pool->nodes[node].depth + 1);
    BnbNode *c = &pool->nodes[U];
    c->estimate_inc = static_cast<float>(std::fabs(1.0 - frac)) * upPc;
    c->frac_count = frac_of(count);
    c->chg = BnbChange();
    c->chg.kind = CHG_INT_LB;
    c->chg.index = col;
    c->chg.old = ip.intLower[k];
    c->chg.new_ = ip.intUpper[k];
    ctx->open_nodes += 1;
    if (!ctx->no_basis_store) node_basis_ref_inc(&ctx->basis_store, c->basis_slot);
    BnbNode *nd = &pool->nodes[node];
    nd->child1 = U;
    nd->flags |= NODE_CHILD1;
    if (ip.intColMarks) ip.intColMarks[k] |= 0x10;
    return node_select_append(ctx, U);
  }
  int D = -1;
  if (node_pool_alloc(pool, &D) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  const int depth = pool->nodes[node].depth + 1;
  node_init(pool, U, node, depth);
  node_init(pool, D, node, depth);
  ctx->open_nodes += 2;
  {
    BnbNode *nd = &pool->nodes[node];
    nd->child1 = U;
    nd->child2 = D;
    nd->flags |= NODE_CHILD1 | NODE_CHILD2;
  }
  BnbNode *up = &pool->nodes[U], *down = &pool->nodes[D];
  // 5. Both children start from the node's basis.
  if (!ctx->no_basis_store) {
    node_basis_ref_inc(&ctx->basis_store, down->basis_slot);
    node_basis_ref_inc(&ctx->basis_store, up->basis_slot);
  }
  // 4. Strong-branching bounds, only against an incumbent.
  const double cut = ctx->incumbent_val;
  if (sb && cut < 1e30 && ctx->tree_count == 0) {
    if (sb[1].valid && sb[1].objective - up->bound > (std::fabs(up->bound - cut) + 1.0) * 0.001)
      up->bound = sb[1].objective;
    if (sb[0].valid && sb[0].objective - down->bound > (std::fabs(down->bound - cut) + 1.0) * 0.001)
      down->bound = sb[0].objective;
  }
  // 6. Fractional counts.
  up->frac_count = down->frac_count = frac_of(count);
  if (sb) {
    if (sb[0].valid) down->frac_count = frac_of(sb[0].frac_count);
    if (sb[1].valid) up->frac_count = frac_of(sb[1].frac_count);
  }
  // 7. Estimates, changes and distances.
  up->estimate_inc = static_cast<float>(std::fabs(1.0 - frac)) * upPc;
  down->estimate_inc = downPc * static_cast<float>(std::fabs(frac));
  up->chg = BnbChange();
  down->chg = BnbChange();
  up->chg.kind = CHG_INT_LB;
  down->chg.kind = CHG_INT_UB;
  up->chg.index = down->chg.index = col;
  up->chg.old = ip.intLower[k];
  down->chg.old = ip.intUpper[k];
  if (ip.intColMarks) ip.intColMarks[k] |= 0x10;
  if (frac < 0.0 && value > ip.intLower[k]) {
    down->branch_dist = static_cast<float>(std::fabs(frac));
    up->branch_dist = static_cast<float>(1.0 - std::fabs(frac));
    up->chg.new_ = value;
    down->chg.new_ = value - 1;
  } else {
    up->branch_dist = static_cast<float>(frac);
    down->branch_dist = static_cast<float>(1.0 - frac);
    up->chg.new_ = value + 1;
    down->chg.new_ = value;
  }
  // 8. Dive into the children, or queue them.
  const double s = ctx->lpdata.objSign;
  double v = ctx->score_ref;
  if (ctx->use_cutoff) v = std::max(v, ctx->cutoff_value * s);
  const double B = pool->nodes[node].bound;
  // Children above the estimated optimum wait in the heap only while the heuristics can
  // supply incumbents; without them the search dives to find its first one.
  if (B <= v || v <= ctx->best_bound || ctx->bnb_status == 3 || !heu_primal_available(ctx)) {
    if (node_select_append(ctx, U) || node_select_append(ctx, D)) return KXERR_NOT_ENOUGH_MEMORY;
  } else {
    BnbNodeHeap *heap = node_current_heap(ctx);
    if (node_heap_push(heap, U, pool) || node_heap_push(heap, D, pool))
      return KXERR_NOT_ENOUGH_MEMORY;
  }
  // 9. Implication nodes above a child.
  if (implied && ctx->col_lb[col] > -2147483646.0 && ctx->col_ub[col] < 2147483645.0 &&
      !ctx->lpdata.colFlags.empty() && !(ctx->lpdata.colFlags[col] & 0x10u) &&
      (((ctx->lpdata.colFlags[col] & 0x100u) && std::fabs(ctx->work_model->padC[col]) > 1e-5) ||
       (ctx->bin_link && ctx->bin_link[col] > 2 * ctx->lpdata.nCols))) {
    const int r = node_branch_implied(ctx, col, U, D);
    if (r < 0) return KXERR_NOT_ENOUGH_MEMORY;
    if (r != 0) *implied = 1;
  }
  return 0;
}

int node_split_deferred(int node, BnbContext *ctx) {
  BbIpData &ip = ctx->ipdata;
  int best = -1;
  float bestScore = 0.0f;
  for (int k = 0; k < ip.nIntCols; ++k) {
    if (ip.intLower[k] == ip.intUpper[k]) continue;
    const int j = ip.intCols[k];
    if (ctx->tree_count > 0 && ctx->col_tree && ctx->col_tree[j] != ctx->cur_tree + 1) continue;
    const float sc = std::min(ip.costScoreB ? ip.costScoreB[k] : 0.0f,
                              ip.costScoreA ? ip.costScoreA[k] : 0.0f);
    if (best < 0 || sc > bestScore) {
      best = k;
      bestScore = sc;
    }
  }
  if (best < 0) return 0;
  ctx->node_pool.nodes[node].flags |= NODE_SETTLED;
  const long long l = ip.intLower[best], u = ip.intUpper[best];
  long long v;
  if (u > 1000000 && l <= -1000000) v = 0;
  else if (u > 1000000 && l >= 0) v = std::min(l + 1, u - 1);
  else if (l <= -1000000) v = std::min(u - 1, 0LL);
  else v = std::min(l + (u - l) / 2, u - 1);
  if (node_branch_int(ctx, node, ip.nIntCols, ip.intCols[best], static_cast<int>(v), 0.5,
                      nullptr, nullptr) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  if (node != ctx->root_node) ctx->node_pool.nodes[node].basis_slot = -1;
  return 0;
}
