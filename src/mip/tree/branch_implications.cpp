// The implication pass over the branching candidates: the row bound tightening of each
// candidate column, every implied bound recorded for the node's subtree (globally at
// the root of the search), and the candidates that became fixed or whose value
// left their new range removed from the lists.
#include <algorithm>
#include <new>
#include <vector>

#include "mip/tree/search.h"
#include "mip/tree/strong_branch.h"

namespace {

void remove_at(int *column, double *fraction, int *floor, int &len, int i) {
  --len;
  column[i] = column[len];
  fraction[i] = fraction[len];
  floor[i] = floor[len];
}

// The stored floor of a candidate whose value lies above integer d.
int stored_floor(int d, double fraction) { return fraction < 0.0 ? d + 1 : d; }

// Records bound v of column j for the pass node's subtree.  A chain node named by the
// marker of that side whose own change already moves this bound of j takes the
// tighter value in place; otherwise the bound is recorded at the node (global at the
// root).  1 when recorded, 0 nothing to do, -2 a pool cannot grow.
int record_implied(BnbContext *ctx, int node, int j, int upper, int v, const int *upMarks,
                   const int *downMarks) {
  BbIpData &ip = ctx->ipdata;
  BnbNodePool *pool = &ctx->node_pool;
  const int k = ip.colToInt[j];
  const int *marks = upper ? downMarks : upMarks;
  const int m = marks && node >= 0 ? marks[k] - 1 : -1;
  const unsigned char kind = upper ? CHG_INT_UB : CHG_INT_LB;
  if (node_ptr(pool, m) && pool->nodes[m].chg.kind == kind && pool->nodes[m].chg.index == j) {
    pool->nodes[m].chg.new_ = v;
    if (ip.intColMarks) ip.intColMarks[k] |= 0x10;
    if (pool->nodes[m].parent >= 0) {
      BnbChange c = pool->nodes[m].chg;
      c.old = upper ? ip.intUpper[k] : ip.intLower[k];
      int inf = 0;
      const int r = upper ? node_int_ub_set(&c, ctx, 1, 0, &inf) : node_int_lb_set(&c, ctx, 1, 0, &inf);
      if (r != 0) return -2;
    }
    return 1;
  }
  return node_record_bound(ctx, node, j, upper, v);
}

// One pass over a list; the number removed, -1 infeasible, -2 a pool cannot grow.
int branch_implication_pass(BnbContext *ctx, int node, int *count, int *column, double *fraction,
                            int *floor, const int *upMarks, const int *downMarks) {
  BbIpData &ip = ctx->ipdata;
  const int m0 = *count;
  if (m0 <= 0) return 0;
  int len = m0, implications = 0;
  for (int i = 0; i < len;) {
    const int j = column[i], k = ip.colToInt[j];
    if (k < 0 || ip.intLower[k] == ip.intUpper[k]) {
      remove_at(column, fraction, floor, len, i);
      continue;
    }
    int lo = ip.intLower[k], up = ip.intUpper[k], setRow = 0;
    const int r = bnb_rows_tighten(ctx, j, 0, &lo, &up, &setRow);
    if (r == -1) return -1;
    if (r == 0 || r > 3) {
      ++i;
      continue;
    }
    bool removed = false;
    const int d = prop_candidate_floor(floor[i], fraction[i], ip.intLower[k]);
    if (r == 1 || r == 2) {
      removed = true;
    } else if (len >= 2) {
      removed = d < lo || d >= up;
    } else {
      // The last candidate stays; its floor moves into the new range.
      if (d < lo && lo < up) floor[i] = stored_floor(lo, fraction[i]);
      else if (d >= up && up > lo) floor[i] = stored_floor(up - 1, fraction[i]);
      else if (up <= lo) {
        lo = ip.intLower[k];
        up = ip.intUpper[k];
      }
    }
    if (removed) remove_at(column, fraction, floor, len, i);
    if (lo > up) return -1;
    if (lo != ip.intLower[k]) {
      const int q = record_implied(ctx, node, j, 0, lo, upMarks, downMarks);
      if (q < 0) return -2;
      implications += q;
    }
    if (up != ip.intUpper[k]) {
      const int q = record_implied(ctx, node, j, 1, up, upMarks, downMarks);
      if (q < 0) return -2;
      implications += q;
    }
    if (!removed) ++i;
  }
  if (implications > 0)
    for (int i = 0; i < len;) {
      const int k = ip.colToInt[column[i]];
      if (k < 0 || ip.intLower[k] == ip.intUpper[k]) remove_at(column, fraction, floor, len, i);
      else ++i;
    }
  *count = len;
  return m0 - len;
}

void purge(BnbContext *ctx, int *column, double *fraction, int *floor, int &len) {
  const BbIpData &ip = ctx->ipdata;
  for (int i = 0; i < len;) {
    const int k = ip.colToInt[column[i]];
    if (k < 0) {
      remove_at(column, fraction, floor, len, i);
      continue;
    }
    const int d = prop_candidate_floor(floor[i], fraction[i], ip.intLower[k]);
    const bool gone = ip.intLower[k] == ip.intUpper[k] ||
                      (floor[i] >= 0 && (d < ip.intLower[k] || d >= ip.intUpper[k]));
    if (gone) remove_at(column, fraction, floor, len, i);
    else ++i;
  }
}

}  // namespace

int branch_implications(BnbContext *ctx, int *count, int *secondaryCount, int *column,
                        double *fraction, int *floor, int *allowFlag, int node, int *found) {
  *found = 0;
  // In decomposition mode a tree's root is no root of the search: its implications are
  // recorded for that tree.
  const bool treeRoot = ctx->tree_count > 0 && ctx->cur_tree >= 0;
  const int passNode = node == ctx->root_node && !treeRoot ? -1 : node;
  const int n = ctx->ipdata.fracCount;
  // Below the root, with general integer columns, the chain above the node is
  // contracted and marks which chain node last moved each integer bound.
  std::vector<int> up, down;
  const int *U = nullptr, *D = nullptr;
  if (passNode != -1) {
    const BbIpData &ip = ctx->ipdata;
    int binaries = 0;
    for (int k = 0; k < ip.nIntCols; ++k)
      if (ctx->col_lb[ip.intCols[k]] == 0.0 && ctx->col_ub[ip.intCols[k]] == 1.0) ++binaries;
    if (ip.nIntCols > binaries) {
      try {
        up.assign(static_cast<size_t>(ip.nIntCols) + 1, 0);
        down.assign(static_cast<size_t>(ip.nIntCols) + 1, 0);
        (void)bnb_compact_path(ctx, node, up.data(), down.data(), nullptr, 0, 1, 0);
        U = up.data();
        D = down.data();
      } catch (const std::bad_alloc &) {
        U = D = nullptr;
      }
    }
  }
  int total = 0, d = 0;
  do {
    const int r1 = branch_implication_pass(ctx, passNode, count, column, fraction, floor, U, D);
    if (r1 == -2) return -2;
    if (r1 != 0) *found = 1;
    if (r1 > 0) total += r1;
    if (r1 >= 0 && secondaryCount) {
      const int r2 = branch_implication_pass(ctx, passNode, secondaryCount, column + n, fraction + n, floor + n,
                                             U, D);
      if (r2 == -2) return -2;
      if (r2 >= 0) {
        *allowFlag = 0;
        total += r2;
        d = r1 + r2;
      } else {
        d = r2;
      }
    } else {
      d = r1;
    }
  } while (d > 0);
  if (d < 0) return -1;
  if (total == 0) return 0;
  if (std::min(ctx->feas_tol, 1e-6) > ctx->lpDualInfeas) {
    int fixed = 0;
    if (bnb_node_rc_fixing(ctx, &fixed, node, nullptr, nullptr) != 0) return -2;
    if (fixed > 0) {
      purge(ctx, column, fraction, floor, *count);
      if (secondaryCount && *secondaryCount != 0)
        purge(ctx, column + n, fraction + n, floor + n, *secondaryCount);
    }
  }
  return total;
}
