// Helpers that the branching driver and its passes share: node creation and queueing,
// basis references, the deadline of a trial solve and the set-row tests.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bnb.h"
#include "mip/tree/basis_store.h"
#include "mip/tree/branch_driver.h"
#include "model/solution.h"

namespace branchx {

// Makes tree nodes, links and queues them, and answers small questions about bounds, rows and
// deadlines. Nodes, bins and basis slots are integer indices, with -1 for none, and the functions
// that allocate return 0 or KXERR_NOT_ENOUGH_MEMORY. All of them work on the state held in
// BnbContext, so their answers follow its current bounds and current tree. BasisKeeper copies the
// relaxation's state when constructed, and restore writes it back after other solves have changed
// it.
int new_child(BnbContext *ctx, int parent, int *out) {
  *out = -1;
  BnbNodePool *pool = &ctx->node_pool;
  int c = -1;
  if (node_pool_alloc(pool, &c) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  node_init(pool, c, parent, pool->nodes[parent].depth + 1);
  BnbNode *nd = &pool->nodes[c];
  nd->bin_head = -1;
  nd->chg = BnbChange();
  *out = c;
  return 0;
}

int push_bin(BnbContext *ctx, int node, int value) {
  BnbNodePool *pool = &ctx->node_pool;
  int e = -1;
  if (node_binpool_alloc(pool, &e) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  pool->bins[e].value = value;
  // New entries go to the front, so the list reads back in reverse: pushing 3 and then 5 gives 5,
  // 3.
  pool->bins[e].next = pool->nodes[node].bin_head;
  pool->nodes[node].bin_head = e;
  return 0;
}

// Describes fixing a column at one end of its current range without applying it. With bounds 2 and
// 5, raise moves the lower bound from 2 to 5; otherwise the upper bound goes from 5 to 2. The
// caller must pass a matching pair, j as the column and k as its integer index.
BnbChange fixing_change(const BnbContext *ctx, int j, int k, bool raise) {
  const BbIpData &ip = ctx->ipdata;
  BnbChange chg = BnbChange();
  chg.index = j;
  if (raise) {
    chg.kind = CHG_INT_LB;
    chg.old = ip.intLower[k];
    chg.new_ = ip.intUpper[k];
  } else {
    chg.kind = CHG_INT_UB;
    chg.old = ip.intUpper[k];
    chg.new_ = ip.intLower[k];
  }
  return chg;
}

// Splices a node carrying chg between node and its first child, which must already exist. The
// second child keeps its place.
int insert_above_first_child(BnbContext *ctx, int node, const BnbChange &chg) {
  BnbNodePool *pool = &ctx->node_pool;
  int N = -1;
  if (node_pool_alloc(pool, &N) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  // Read before child1 is overwritten below, as this is the only hold on the old subtree.
  const int first = pool->nodes[node].child1;
  node_init(pool, N, node, pool->nodes[node].depth + 1);
  BnbNode *nn = &pool->nodes[N];
  nn->bin_head = -1;
  nn->basis_slot = -1;
  nn->flags = NODE_SETTLED | NODE_CHILD1;
  nn->branch_dist = 0.5f;
  nn->child1 = first;
  nn->child2 = -1;
  nn->chg = chg;
  pool->nodes[first].parent = N;
  pool->nodes[node].child1 = N;
  return 0;
}

int heap_push(BnbContext *ctx, int node) {
  return node_heap_push(node_current_heap(ctx), node, &ctx->node_pool) ? KXERR_NOT_ENOUGH_MEMORY : 0;
}

void basis_ref_inc(BnbContext *ctx, int slot) {
  if (!ctx->no_basis_store && slot >= 0) node_basis_ref_inc(&ctx->basis_store, slot);
}

void basis_ref_dec(BnbContext *ctx, int slot) {
  if (!ctx->no_basis_store && slot >= 0) node_basis_ref_dec(&ctx->basis_store, slot);
}

int search_root(const BnbContext *ctx) {
  if (ctx->tree_count > 0 && ctx->tree_roots && ctx->cur_tree >= 0 && ctx->cur_tree < ctx->tree_count)
    return ctx->tree_roots[ctx->cur_tree];
  return ctx->root_node;
}

// Forgets the slot number only; the reference count is left to basis_ref_dec. Both roots keep
// their slot.
void basis_reset(BnbContext *ctx, int node) {
  if (node == ctx->root_node || node == search_root(ctx)) return;
  if (BnbNode *nd = node_ptr(&ctx->node_pool, node)) nd->basis_slot = -1;
}

BasisKeeper::BasisKeeper(BnbContext *c)
    : ctx(c), warmStart(c->lp_solution_valid), primalInf(c->lpPrimalInfeas), dualInf(c->lpDualInfeas),
      primalObj(c->lpPrimalObj), dualObj(c->lpDualObj) {
  KXmodel w = ctx->work_model;
  const int nc = w->nVars, R = mdl_lp_row_count(w);
  try {
    cols.assign(static_cast<size_t>(nc) + 1, 0);
    rows.assign(static_cast<size_t>(R) + 1, 0);
  } catch (const std::bad_alloc &) {
    return;
  }
  saved = KXgetBasis(w, cols.data(), rows.data()) == 0;
  // The spare entry is dropped so that rows.size() is the row count at capture, which restore
  // relies on.
  if (saved) rows.resize(static_cast<size_t>(R));
}

void BasisKeeper::restore(int node) const {
  ctx->lpPrimalInfeas = primalInf;
  ctx->lpDualInfeas = dualInf;
  ctx->lpPrimalObj = primalObj;
  ctx->lpDualObj = dualObj;
  // A negative node stands for the root of the current search.
  const int k = node >= 0 ? node : search_root(ctx);
  const BnbNode *nd = node_ptr(&ctx->node_pool, k);
  // The basis the node's relaxation ended with is back, and with it the warm-start code
  // the node's solve left, as after the probes of strong branching.
  if (!ctx->no_basis_store && nd && nd->basis_slot >= 0) {
    (void)bnb_load_node_basis(ctx, k, ctx->iwork, ctx->fwork, nullptr, 0);
    // Set after the load, so the saved code stands whatever the load left there.
    ctx->lp_solution_valid = warmStart;
    return;
  }
  ctx->lp_solution_valid = warmStart;
  if (!saved) return;
  KXmodel w = ctx->work_model;
  const int R = mdl_lp_row_count(w);
  if (R < static_cast<int>(rows.size())) return;
  std::vector<int> c(cols), r(rows);
  r.resize(static_cast<size_t>(R) + 1, KX_BASTYPE_BAS);
  // Rows added since the capture become basic, one per row, which keeps the basis at R entries:
  // with 4 saved rows and R = 6, r[4] = 4 and r[5] = 5.
  for (int i = static_cast<int>(rows.size()); i < R; ++i) r[i] = i;
  std::vector<double> work(static_cast<size_t>(2 * ctx->lpdata.nCols) + 2);
  (void)node_flush_bounds(ctx, work.data());
  for (int j = 0; j < w->nVars; ++j) {
    const bool loInf = w->padL[j] <= -1e30, upInf = w->padU[j] >= 1e30;
    // A nonbasic column cannot rest at an infinite bound. One saved at its upper bound, now with
    // range 0 to infinity, moves to its lower bound; with both ends infinite it becomes free.
    if (c[j] == KX_BASTYPE_ATUP && upInf) c[j] = loInf ? KX_BASTYPE_FNUL : KX_BASTYPE_ATLO;
    else if (c[j] == KX_BASTYPE_ATLO && loInf) c[j] = upInf ? KX_BASTYPE_FNUL : KX_BASTYPE_ATUP;
  }
  (void)KXloadBasis(w, c.data(), r.data());
}

double probe_deadline(const BnbContext *ctx, bool *shortDeadline) {
  const double limit = ctx->has_time_limit ? ctx->time_limit : -1.0;
  // A multiple of the root relaxation's solve time, counted as at least one second so
  // that the deadline of a small model does not pass before its solve has begun.
  const double t = tim_to_seconds(ctx->root_lp_time);
  // A linear model with a 0.2 second root asks for 2 seconds, a nonlinear one with a 4 second root
  // for 12.
  double d = mip_time_budget(ctx, limit, (ctx->is_nonlinear ? 3.0 : 2.0) * std::max(t, 1.0));
  const int m = ctx->lpdata.nRows;
  const int cuts = mdl_lp_row_count(ctx->work_model) - m;
  if (!ctx->is_nonlinear && t < 5.0 && m > 0 && cuts > m) {
    if (d > 10.0) d *= 2.0;
    else d *= std::min(4.0, static_cast<double>(m) * (cuts + m));
  }
  *shortDeadline = limit < 0.0 || d < limit;
  return d;
}

// Tests the current bounds, so a fixed binary fails while a general integer narrowed to 0 and 1
// passes.
bool free_binary(const BnbContext *ctx, int j) {
  const BbIpData &ip = ctx->ipdata;
  if (j < 0 || j >= ctx->lpdata.nCols || !ip.colToInt) return false;
  const int k = ip.colToInt[j];
  return k >= 0 && ip.intLower[k] == 0 && ip.intUpper[k] == 1;
}

bool children_to_heap(const BnbContext *ctx, double bound) {
  const double s = ctx->lpdata.objSign;
  double E = ctx->score_ref;
  // objSign brings the cutoff to internal form: with sign -1, cutoff 50 and score_ref -60, E
  // becomes -50, and a bound of -45 exceeds it.
  if (ctx->use_cutoff && s * ctx->cutoff_value > E) E = s * ctx->cutoff_value;
  return bound > E && E > ctx->best_bound && ctx->bnb_status != 3;
}

// Scans the row linearly; an absent column or a row out of range gives 0.0.
double row_coef(const BnbContext *ctx, int r, int j) {
  const BbLpData &lp = ctx->lpdata;
  if (r < 0 || r >= static_cast<int>(lp.rowMatrix.size())) return 0.0;
  for (const BbEntry &e : lp.rowMatrix[r])
    if (e.index == j) return e.value;
  return 0.0;
}

}  // namespace branchx

int bnb_basis_row_capacity(const BnbContext *ctx) {
  // Only the dense store has a row limit: a list-form basis holds any number of rows.
  if (ctx->no_basis_store || ctx->basis_store.mode != 1) return -1;
  return ctx->basis_store.row_capacity;
}
