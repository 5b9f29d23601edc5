// What a root probe of a 0/1 column teaches beyond its own child: every other 0/1
// column that the child's propagation fixed is implied by the probed value, and the
// pair (probed value, opposite of the implied value) becomes a conflict-graph edge, so
// that later propagation and clique cuts know it everywhere.
#include <vector>

#include "mip/cuts/cgraph.h"
#include "mip/tree/strong_branch.h"

int node_probe_implications(BnbContext *ctx, int col, int value, const int *childLo, const int *childUp) {
  const BbIpData &ip = ctx->ipdata;
  const int n = ctx->lpdata.nCols;
  if (col < 0 || col >= n || ctx->col_lb[col] != 0.0 || ctx->col_ub[col] != 1.0) return 0;
  const int probed = value ? col : col + n;
  // Literals the graph already ties to the probed one are left alone.
  std::vector<char> known;
  try {
    known.assign(static_cast<size_t>(n), 0);
    if (ctx->conflict_graph) {
      std::vector<int> list(static_cast<size_t>(2 * n) + 1);
      int count = 0;
      cgraph_neighbours(ctx->conflict_graph, probed, &count, list.data());
      for (int q = 0; q < count; ++q) known[list[q] % n] = 1;
    }
  } catch (const std::bad_alloc &) {
    return 0;
  }
  int edges = 0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int c = ip.intCols[k];
    if (c == col || known[c] || ctx->col_lb[c] != 0.0 || ctx->col_ub[c] != 1.0) continue;
    if (childLo[k] == childUp[k] || ip.intLower[k] != ip.intUpper[k]) continue;
    // c is fixed at v whenever the probed value holds: the probed literal and c at 1 - v
    // cannot meet.
    const int v = ip.intLower[k];
    if (!ctx->conflict_graph) ctx->conflict_graph = cgraph_create(n, n + 1000);
    if (!ctx->conflict_graph) return edges;
    if (cgraph_add_edge(ctx->conflict_graph, probed, v ? c + n : c, 1, 0) == 1) ++edges;
  }
  return edges;
}
