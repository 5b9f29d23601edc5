// Fixings implied by a fixed binary: the conflict graph says which literals cannot
// hold beside it, so their columns take the opposite value; the walk goes on from each
// column it fixes.  One form changes the context's integer bounds only (propagation
// rounds and tentative probes), the other records the fixings for a node's subtree or
// makes them global at the root.
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/cgraph.h"
#include "mip/prop/propagate.h"
#include "mip/tree/node.h"

namespace {

bool in_block(const BnbContext *ctx, int j) {
  return !(ctx->tree_count > 0 && ctx->col_tree && ctx->cur_tree >= 0 && ctx->col_tree[j] != ctx->cur_tree + 1);
}

// The pending fixings implied by column c at its fixed value: j (must become 0) or
// -1-j (must become 1).  false on a contradiction with a column already fixed.
bool implied_by(const BnbContext *ctx, int c, std::vector<int> *pending, std::vector<int> *nb) {
  pending->clear();
  const ConflictGraph *g = ctx->conflict_graph;
  const BbIpData &ip = ctx->ipdata;
  const int kc = ip.colToInt[c];
  if (!g || kc < 0 || c >= g->n) return true;
  const int v = ip.intLower[kc];
  if (v != 0 && v != 1) return true;
  const int n = g->n;
  const int lit = v == 1 ? c : c + n;
  int cnt = 0;
  // Count first to size the neighbour list.
  int first = -1;
  const int *next = nullptr, *target = nullptr;
  cgraph_raw_access(g, lit, &first, &next, &target);
  for (int s = first; s >= 0; s = next[s]) ++cnt;
  nb->resize(static_cast<size_t>(cnt) + 1);
  cnt = 0;
  for (int s = first; s >= 0; s = next[s]) (*nb)[static_cast<size_t>(cnt++)] = target[s];
  for (int q = 0; q < cnt; ++q) {
    const int L = (*nb)[static_cast<size_t>(q)];
    if (L < 0 || L >= 2 * n) continue;
    const int j = L < n ? L : L - n;
    const int k = j < ctx->lpdata.nCols ? ip.colToInt[j] : -1;
    if (k < 0) continue;
    const bool toZero = L == j;
    if (ip.intLower[k] == ip.intUpper[k]) {
      // Already fixed: the opposite value is a contradiction.
      if (toZero && ip.intLower[k] >= 1) return false;
      if (!toZero && ip.intUpper[k] <= 0) return false;
      continue;
    }
    if (ip.intLower[k] == 0 && ip.intUpper[k] == 1) pending->push_back(toZero ? j : -1 - j);
  }
  return true;
}

}  // namespace

int prop_implied_fixings(BnbContext *ctx, int column, int *queue) {
  BbIpData &ip = ctx->ipdata;
  const int n = ctx->lpdata.nCols;
  if (column < 0 || column >= n || !ctx->conflict_graph) return 0;
  const int kc = ip.colToInt[column];
  if (kc < 0 || ip.intLower[kc] != ip.intUpper[kc]) return 0;
  std::vector<int> local;
  if (!queue) {
    local.resize(static_cast<size_t>(ip.nIntCols));
    queue = local.data();
  }
  std::vector<int> pending, nb;
  int count = 0, head = 0, tail = 1;
  queue[0] = column;
  while (head < tail) {
    const int c = queue[head++];
    if (!implied_by(ctx, c, &pending, &nb)) return -1;
    for (int p : pending) {
      const int j = p >= 0 ? p : -1 - p;
      const int k = ip.colToInt[j];
      const bool toOne = p < 0;
      if (ip.intLower[k] == ip.intUpper[k]) {
        // Fixed by an earlier entry of this list: only the opposite value conflicts.
        if ((ip.intLower[k] == 1) != toOne) return -1;
        continue;
      }
      ++count;
      if (!in_block(ctx, j)) continue;
      if (toOne) {
        prop_int_lb_changed(&ctx->lpdata, j, ip.intLower[k], ip.intUpper[k]);
        ip.intLower[k] = ip.intUpper[k];
      } else {
        prop_int_ub_changed(&ctx->lpdata, j, ip.intUpper[k], ip.intLower[k]);
        ip.intUpper[k] = ip.intLower[k];
      }
      if (tail < ip.nIntCols) queue[tail++] = j;
    }
  }
  return count;
}

int prop_fix_implications(BnbContext *ctx, int column, int *queue, int nodeIndex, int *count,
                          double *lbOut, double *ubOut, int *loOut, int *upOut, int *nList,
                          int *list) {
  *count = 0;
  if (nList) *nList = 0;
  BbIpData &ip = ctx->ipdata;
  const int n = ctx->lpdata.nCols;
  if (column < 0 || column >= n || !ctx->conflict_graph) return 0;
  const int kc = ip.colToInt[column];
  if (kc < 0 || ip.intLower[kc] != ip.intUpper[kc]) return 0;
  const bool now = prop_node_is_root(ctx, nodeIndex) || !node_ptr(&ctx->node_pool, nodeIndex);
  std::vector<int> local;
  if (!queue) {
    local.resize(static_cast<size_t>(ip.nIntCols));
    queue = local.data();
  }
  std::vector<int> pending, nb;
  int head = 0, tail = 1;
  queue[0] = column;
  while (head < tail) {
    const int c = queue[head++];
    if (!implied_by(ctx, c, &pending, &nb)) {
      *count = -1;
      return 0;
    }
    for (int p : pending) {
      const int j = p >= 0 ? p : -1 - p;
      const int k = ip.colToInt[j];
      const bool toOne = p < 0;
      if (ip.intLower[k] == ip.intUpper[k]) {
        if ((ip.intLower[k] == 1) != toOne) {
          *count = -1;
          return 0;
        }
        continue;
      }
      if (!in_block(ctx, j)) continue;
      *count += 1;
      if (ip.intColMarks) ip.intColMarks[k] |= 16;
      const int kind = toOne ? CHG_INT_LB : CHG_INT_UB;
      const int value = toOne ? ip.intUpper[k] : ip.intLower[k];
      // A refused change leaves the integer bounds and the working model apart, so it
      // ends the walk with its code.
      const int rc = prop_node_int_change(ctx, k, j, kind, value, now ? -1 : nodeIndex, nullptr, nullptr);
      if (rc) return rc;
      if (now) {
        ctx->fixed_int_count += 1;
        if (lbOut) lbOut[j] = ip.intLower[k];
        if (ubOut) ubOut[j] = ip.intUpper[k];
        if (list && nList) list[(*nList)++] = j;
        if (loOut) loOut[k] = ip.intLower[k];
        if (upOut) upOut[k] = ip.intUpper[k];
      }
      if (tail < ip.nIntCols) queue[tail++] = j;
    }
  }
  return 0;
}
