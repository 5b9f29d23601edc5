// The tree start-up after the root: the node pool, the work arrays sized for the rows
// the cut rounds added, the first best bound, the root node as the one entry of the
// first selected-node list, and the open-node heap under the comparator of the
// node-selection rule.
#include <algorithm>
#include <climits>

#include "mip/bnb.h"
#include "mip/tree/search.h"
#include "runtime/mem.h"

namespace {

// Grows a work array to need + 1 entries when it is shorter than need.
template <typename T> int fit(T **array, int *size, long long need);
template <> int fit(int **array, int *size, long long need) {
  if (need <= *size) return 0;
  if (need + 1 > INT_MAX) return KXERR_NOT_ENOUGH_MEMORY;
  if (mem_realloc_ints(array, static_cast<mem_count_t>(need + 1), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  *size = static_cast<int>(need);
  return 0;
}
template <> int fit(double **array, int *size, long long need) {
  if (need <= *size) return 0;
  if (need + 1 > INT_MAX) return KXERR_NOT_ENOUGH_MEMORY;
  if (mem_realloc_doubles(array, static_cast<mem_count_t>(need + 1), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  *size = static_cast<int>(need);
  return 0;
}

// Decomposition mode: a root node and an open-node heap per tree.  Tree 0's root is
// selected and current; every other root waits in its tree's heap.
int tree_roots(BnbContext *ctx, BnbNodeCompare cmp) {
  BnbNodePool *pool = &ctx->node_pool;
  const int T = ctx->tree_count;
  if (!ctx->tree_roots && mem_calloc_ints(&ctx->tree_roots, static_cast<mem_count_t>(T), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  if (!ctx->tree_heaps) {
    char *block = nullptr;
    if (mem_calloc_chars(&block, static_cast<mem_count_t>(sizeof(BnbNodeHeap)) * T, MEM_HERE) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
    ctx->tree_heaps = reinterpret_cast<BnbNodeHeap *>(block);
  }
  for (int t = 0; t < T; ++t) {
    int root = -1;
    if (node_pool_alloc(pool, &root) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    node_init(pool, root, -1, 0);
    BnbNode *r = &pool->nodes[root];
    r->chg = BnbChange();
    r->bound = -1e30;
    ctx->tree_roots[t] = root;
    if (node_heap_init(&ctx->tree_heaps[t], cmp, node_distance_excess, ctx->local_branch_num) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
    if (t == 0) {
      r->flags = NODE_SELECTED;
      ctx->heldNodes1[0] = root;
      ctx->heldCount1 = 1;
    } else {
      if (node_heap_push(&ctx->tree_heaps[t], root, pool) != 0) return KXERR_NOT_ENOUGH_MEMORY;
      pool->nodes[root].flags = NODE_OPEN;
    }
  }
  ctx->cur_node = ctx->root_node = ctx->tree_roots[0];
  ctx->cur_tree = 0;
  ctx->open_nodes = T;
  if (ctx->tree_bound) pool->reference_bound = ctx->tree_bound[0];
  return 0;
}

}  // namespace

int bnb_tree_start(BnbContext *ctx, int publish) {
  BnbNodePool *pool = &ctx->node_pool;
  // 1. The node pool.
  if (node_pool_init(pool, ctx->node_pool_cap, ctx->print_level, ctx->branch_dir,
                     ctx->ipdata.nBinFirst, ctx->work_model) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  pool->int_index = ctx->ipdata.colToInt;
  pool->col_class = ctx->lpdata.colClass.empty() ? nullptr : ctx->lpdata.colClass.data();
  pool->row_data = ctx->lpdata.rowSense.empty() ? nullptr : ctx->lpdata.rowSense.data();
  // 2. Work arrays for the rows the cut rounds added.
  int k = 0;
  pool_get_count(ctx->work_model, &k, nullptr);
  const long long n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, ni = ctx->ipdata.nIntCols;
  const long long c = ctx->ipdata.nRemovedInts;
  if (k > 0) {
    const long long mk = m + k;
    const long long ineed = std::max(ni, m) + 8 + std::max(mk, n) + 2 * (mk + ni + c + n);
    const long long fneed = c + 2 * ni + 3 * std::max(mk, n) + n + 10 + std::max(m, n);
    if (fit(&ctx->iwork, &ctx->iwork_size, ineed) || fit(&ctx->fwork, &ctx->fwork_size, fneed))
      return KXERR_NOT_ENOUGH_MEMORY;
  }
  // 3. The first best bound.
  int result = 0;
  if (publish)
    result = mip_set_best_bound(ctx, ctx->node_lp.objective * ctx->lpdata.objSign, ctx->node_lp.x,
                                0, ctx->time_limit, 1, 0, 3);
  // 4. The pool's reference bound.
  pool->reference_bound = ctx->best_bound;
  pool->ctx = ctx;
  // 5. The basis store (nonlinear models keep no node bases).  Sizes in 64 bits.
  if (ctx->basis_store.mode < 0) {
    if (ctx->is_nonlinear) {
      ctx->no_basis_store = 1;
    } else {
      const long long nnz = ctx->lpdata.nNonzeros;
      const long long den = std::max((m / 8 + n / 4 + 4) / 4, 1LL);
      const long long slots = std::max(100LL, 5 * (5 * (n + m) + nnz) / den);
      const long long k2 = k, t = m + k2, e = ctx->extra_nnz, q = e / 10;
      long long d = std::max({t / 1000, k2, 16LL, 400LL});
      if (e <= 1000) d = std::max(k2 + q, d);
      else d += std::min(q, 1000LL);
      if (100 * d < ctx->cut_row_cap && d < 100000) d *= 100;
      if (slots > INT_MAX || m + k2 > INT_MAX || d > INT_MAX ||
          node_basis_store_init(&ctx->basis_store, static_cast<int>(slots), static_cast<int>(n),
                                static_cast<int>(m + k2), static_cast<int>(d)) != 0)
        return KXERR_NOT_ENOUGH_MEMORY;
      ctx->no_basis_store = 0;
    }
  }
  // 6. The root node, selected, and the open-node heap; one root and heap per tree in
  // decomposition mode.
  const BnbNodeCompare cmp = node_cmp_for_rule(ctx->node_sel_rule);
  ctx->nodeCompare = cmp;
  ctx->heldCount2 = 0;
  if (ctx->tree_count > 0) {
    const int r = tree_roots(ctx, cmp);
    if (r) return r;
  } else {
    int root = -1;
    if (node_pool_alloc(pool, &root) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    node_init(pool, root, -1, 0);
    BnbNode *r = &pool->nodes[root];
    r->chg = BnbChange();
    r->bound = -1e30;
    if (node_heap_init(&ctx->open_heap, cmp, node_distance_excess, ctx->local_branch_num) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
    r->flags = NODE_SELECTED;
    ctx->heldNodes1[0] = root;
    ctx->heldCount1 = 1;
    ctx->cur_node = ctx->root_node = root;
    ctx->open_nodes = 1;
  }
  // 7. Marks of the cut pool and the enumeration flag.
  pool_clear_changed_rows(ctx->work_model);
  ctx->enumSuitable = static_cast<unsigned char>(dec_enum_collect_free(ctx) != 0);
  return result;
}
