// Tree switching in decomposition mode: the search keeps one open-node heap per
// independent block and works on one tree at a time.  At the head of each node-loop
// iteration this decides whether to stay, to move to another tree (bringing the column
// bounds and the active pool cuts into that tree's state) or to end the search.
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/prop/bb_lpdata.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"

namespace {

constexpr int kIntMinus = -2147483647 - 1;
constexpr int kIntPlus = 2147483647;

bool lower_finite(int v) { return v > -2147483646; }
bool upper_finite(int v) { return v < 2147483645; }

bool solved(const BnbContext *ctx, int t) {
  const int s = ctx->tree_type ? ctx->tree_type[t] : 0;
  return s == 3 || s == 4;
}

int chain_top(const BnbContext *ctx, int node) {
  const BnbNodePool *pool = &ctx->node_pool;
  while (pool->nodes[node].parent >= 0) node = pool->nodes[node].parent;
  return node;
}

bool open(const BnbContext *ctx, int t) { return !node_heap_is_empty(&ctx->tree_heaps[t]); }

int tree_begin(const BnbContext *ctx, int t) { return t == 0 ? 0 : ctx->tree_ends[t - 1]; }

// Chooses the tree to move to from t0: an open unsolved tree before t0, else the first
// open tree after t0, else the last open tree before it.
int choose_tree(const BnbContext *ctx, int t0) {
  for (int t = 0; t < ctx->tree_count; ++t) {
    if (t == t0 || !open(ctx, t) || solved(ctx, t)) continue;
    if (t < t0) return t;
    break;
  }
  for (int t = t0 + 1; t < ctx->tree_count; ++t)
    if (open(ctx, t)) return t;
  for (int t = t0 - 1; t >= 0; --t)
    if (open(ctx, t)) return t;
  return -1;
}

struct Changes {
  std::vector<int> loCols, upCols;
  std::vector<double> loVals, upVals;
};

// The column bounds that the row activities describe are the context's published
// bounds (col_lb/col_ub): node tightening rebuilds the activities from them and
// publishes every change there.  The activity updates below start from those bounds;
// the activity data's own bound copies may still hold the bounds of the set-up, and an
// update from them would count a bound change the activities already hold a second
// time (a continuous column tightened at the root moved again by its full amount).
double &published_lower(BnbContext *ctx, int j) {
  return ctx->col_lb ? ctx->col_lb[j] : ctx->lpdata.lower[static_cast<size_t>(j)];
}
double &published_upper(BnbContext *ctx, int j) {
  return ctx->col_ub ? ctx->col_ub[j] : ctx->lpdata.upper[static_cast<size_t>(j)];
}

void restore_column(BnbContext *ctx, int j, double rl, double ru, Changes &c) {
  BbIpData &ip = ctx->ipdata;
  BbLpData &lp = ctx->lpdata;
  const int k = ip.colToInt ? ip.colToInt[j] : -1;
  double &lo = published_lower(ctx, j);
  double &up = published_upper(ctx, j);
  const bool integer = k >= 0;
  if (rl != lo || (integer && lower_finite(ip.intLower[k]) && ip.intLower[k] != rl)) {
    if (integer) {
      const int v = rl <= -2147483646.0 ? kIntMinus : static_cast<int>(rl);
      prop_int_lb_changed(&lp, j, ip.intLower[k], v);
      ip.intLower[k] = v;
    } else {
      prop_lb_changed(&lp, j, lo, rl);
    }
    lo = rl;
    lp.lower[static_cast<size_t>(j)] = rl;
    c.loCols.push_back(j);
    c.loVals.push_back(rl);
  }
  if (ru != up || (integer && upper_finite(ip.intUpper[k]) && ip.intUpper[k] != ru)) {
    if (integer) {
      const int v = ru >= 2147483645.0 ? kIntPlus : static_cast<int>(ru);
      prop_int_ub_changed(&lp, j, ip.intUpper[k], v);
      ip.intUpper[k] = v;
    } else {
      prop_ub_changed(&lp, j, up, ru);
    }
    up = ru;
    lp.upper[static_cast<size_t>(j)] = ru;
    c.upCols.push_back(j);
    c.upVals.push_back(ru);
  }
}

void save_column(BnbContext *ctx, int j, double *savedLo, double *savedUp) {
  BbIpData &ip = ctx->ipdata;
  BbLpData &lp = ctx->lpdata;
  const int k = ip.colToInt ? ip.colToInt[j] : -1;
  double &lo = published_lower(ctx, j);
  double &up = published_upper(ctx, j);
  if (k >= 0) {
    if (lower_finite(ip.intLower[k])) lo = ip.intLower[k];
    if (upper_finite(ip.intUpper[k])) up = ip.intUpper[k];
    lp.lower[static_cast<size_t>(j)] = lo;
    lp.upper[static_cast<size_t>(j)] = up;
    savedLo[j] = lower_finite(ip.intLower[k]) ? ip.intLower[k] : lo;
    savedUp[j] = upper_finite(ip.intUpper[k]) ? ip.intUpper[k] : up;
  } else {
    savedLo[j] = lo;
    savedUp[j] = up;
  }
}

// Column bounds of every tree: t0's saved, the new tree's restored from the saved
// bounds, every other tree's reset to the start bounds.
int change_bounds(BnbContext *ctx, int t0, int nt, const double *startLo, const double *startUp, double *savedLo,
                  double *savedUp) {
  Changes c;
  for (int t = 0; t < ctx->tree_count; ++t) {
    for (int p = tree_begin(ctx, t); p < ctx->tree_ends[t]; ++p) {
      const int j = ctx->tree_cols[p];
      if (t == t0) save_column(ctx, j, savedLo, savedUp);
      else if (t == nt) restore_column(ctx, j, savedLo[j], savedUp[j], c);
      else restore_column(ctx, j, startLo[j], startUp[j], c);
    }
  }
  int rc = 0;
  if (!c.loCols.empty())
    rc = node_modify_lower_bounds(ctx, static_cast<int>(c.loCols.size()), c.loCols.data(), c.loVals.data());
  if (!rc && !c.upCols.empty())
    rc = node_modify_upper_bounds(ctx, static_cast<int>(c.upCols.size()), c.upCols.data(), c.upVals.data());
  return rc;
}

// Pool cuts of the tree search are active in their own tree only; a cut outside every
// tree is active everywhere, and a cut over two trees nowhere (root cuts included).
void change_cuts(BnbContext *ctx, int nt) {
  KXmodel w = ctx->work_model;
  int count = 0;
  pool_get_count(w, &count, nullptr);
  for (int k = 0; k < count; ++k) {
    int state = 0, nnz = 0;
    const int *idx = nullptr;
    pool_peek_cut(w, k, &state, nullptr, nullptr, &nnz, &idx, nullptr, nullptr);
    const int t = bnb_row_tree(ctx, nnz, idx);
    if (k < ctx->root_cut_count && t != -2) continue;
    const bool mine = t == -1 || t == nt;
    if (mine && state == 0) (void)pool_activate_cuts(w, 1, &k);
    else if (!mine && state != 0) (void)pool_deactivate_cuts(w, 1, &k);
  }
}

}  // namespace

int bnb_row_tree(const BnbContext *ctx, int nnz, const int *idx) {
  if (ctx->tree_count <= 0 || !ctx->col_tree || !idx) return -1;
  int tree = 0;
  for (int q = 0; q < nnz; ++q) {
    const int t = ctx->col_tree[idx[q]];
    if (t <= 0) continue;
    if (tree == 0) tree = t;
    else if (t != tree) return -2;
  }
  return tree - 1;
}

void bnb_drop_spanning_cuts(BnbContext *ctx) {
  KXmodel w = ctx->work_model;
  if (ctx->tree_count <= 0 || !w) return;
  int count = 0;
  pool_get_count(w, &count, nullptr);
  for (int k = 0; k < count; ++k) {
    int state = 0, nnz = 0;
    const int *idx = nullptr;
    pool_peek_cut(w, k, &state, nullptr, nullptr, &nnz, &idx, nullptr, nullptr);
    if (state != 0 && bnb_row_tree(ctx, nnz, idx) == -2) (void)pool_deactivate_cuts(w, 1, &k);
  }
}

int bnb_switch_tree(BnbContext *ctx, const double *startLo, const double *startUp, double *savedLo,
                    double *savedUp, int *branchMark) {
  const int t0 = ctx->cur_tree;
  (void)node_flush_bounds(ctx, ctx->fwork);
  if (ctx->heldCount1 != 0 || ctx->heldCount2 != 0) return 1;
  const bool open0 = open(ctx, t0);
  if (!solved(ctx, t0)) return open0 ? 1 : 0;
  bool otherOpen = false, openUnsolved = false;
  for (int t = 0; t < ctx->tree_count; ++t) {
    if (t == t0 || !open(ctx, t)) continue;
    otherOpen = true;
    if (!solved(ctx, t)) openUnsolved = true;
  }
  if (!otherOpen) return open0 ? 1 : 0;
  if (open0 && !openUnsolved && ctx->branch_count <= *branchMark + 400) return 1;
  // A tree's root node can be released or replaced while its tree is searched: the
  // root is the top of the chain of the tree's nodes.
  if (node_ptr(&ctx->node_pool, ctx->cur_node)) {
    const int top = chain_top(ctx, ctx->cur_node);
    (void)node_common_ancestor(ctx->cur_node, top, ctx, nullptr);
    if (ctx->tree_roots) ctx->tree_roots[t0] = top;
  }
  ctx->cur_node = ctx->last_node = -1;
  const int nt = choose_tree(ctx, t0);
  if (nt < 0) return open0 ? 1 : 0;
  *branchMark = ctx->branch_count;
  ctx->cur_tree = nt;
  if (ctx->tree_roots) {
    const BnbNodeHeap &h = ctx->tree_heaps[nt];
    const int any = h.count > 0 && h.slots ? h.slots[0] : h.waitCount > 0 && h.waiting ? h.waiting[0].node : -1;
    if (node_ptr(&ctx->node_pool, any)) ctx->tree_roots[nt] = chain_top(ctx, any);
  }
  ctx->last_node = ctx->cur_node = ctx->tree_roots ? ctx->tree_roots[nt] : -1;
  if (ctx->tree_bound) ctx->cur_tree_bound = ctx->tree_bound[nt];
  (void)change_bounds(ctx, t0, nt, startLo, startUp, savedLo, savedUp);
  change_cuts(ctx, nt);
  return 1;
}
