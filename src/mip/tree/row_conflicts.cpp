// What a globally valid tableau row of a candidate says everywhere in the tree.  The
// row x_j + sum alpha_k x_k + (slack terms) = b, with the other columns and the slacks
// at the global bounds that maximise (minimise) their terms, bounds x_j from below
// (above).  At the root a bound that moves the column's global bound is recorded.  For
// a 0/1 candidate whose bound is not moved the row still excludes pairs of values: when
// x_k at one of its values pushes the implied lower bound of x_j above 0, x_j = 0 and
// that value of x_k cannot meet; likewise for the upper side and x_j = 1.  Such pairs
// become conflict-graph edges.
#include <algorithm>
#include <cmath>

#include "mip/cuts/cgraph.h"
#include "mip/tree/strong_branch.h"

namespace {

bool global_binary(const BnbContext *ctx, int k) { return ctx->col_lb[k] == 0.0 && ctx->col_ub[k] == 1.0; }

// Adds the edge {u, v}; false when the graph cannot be made.
bool add_edge(BnbContext *ctx, int u, int v, int *edges) {
  const int n = ctx->lpdata.nCols;
  if (!ctx->conflict_graph) ctx->conflict_graph = cgraph_create(n, n + 1000);
  if (!ctx->conflict_graph) return false;
  if (cgraph_add_edge(ctx->conflict_graph, u, v, 1, 0) == 1) *edges += 1;
  return true;
}

}  // namespace

int branch_row_conflicts(BnbContext *ctx, int j, int node, double b, int n, const double *alpha,
                         double slackMax, double slackMin, int *edges) {
  *edges = 0;
  const int nc = ctx->lpdata.nCols;
  const BbIpData &ip = ctx->ipdata;
  if (j < 0 || j >= nc || n > nc || ip.colToInt[j] < 0) return 0;
  const double *glb = ctx->col_lb, *gub = ctx->col_ub;
  const double tol = std::max(1e-6, ctx->feas_tol);
  const double tInt = std::max(1e-4, 10.0 * ctx->int_tol);
  // Global activity range of the other terms, and the largest |alpha| of a 0/1 column.
  bool maxFinite = std::fabs(slackMax) < 1e29, minFinite = std::fabs(slackMin) < 1e29;
  double maxG = maxFinite ? slackMax : 0.0, minG = minFinite ? slackMin : 0.0, M = 0.0;
  for (int k = 0; k < n; ++k) {
    const double a = alpha[k];
    if (k == j || a == 0.0) continue;
    const double hi = a > 0.0 ? gub[k] : glb[k], lo = a > 0.0 ? glb[k] : gub[k];
    if (std::fabs(hi) >= 1e6) maxFinite = false;
    else maxG += a * hi;
    if (std::fabs(lo) >= 1e6) minFinite = false;
    else minG += a * lo;
    if (ip.colToInt[k] >= 0 && global_binary(ctx, k)) M = std::max(M, std::fabs(a));
  }
  if (!maxFinite && !minFinite) return 0;
  const bool binary = global_binary(ctx, j);
  int recorded = 0;
  if (maxFinite) {
    const double LG = b - maxG;
    if (LG > glb[j] + tol) {
      const double v = std::ceil(LG - tInt);
      if (node == -1 && v > glb[j] + 0.5 && v <= gub[j] && v < 2147483644.0) {
        const int q = node_record_bound(ctx, -1, j, 0, static_cast<int>(v));
        if (q < 0) return -2;
        recorded += q;
      }
    } else if (binary && 0.001 < M + LG) {
      // x_j = 0 with x_k at the value that lowers the maximum.
      for (int k = 0; k < n; ++k) {
        const double a = alpha[k];
        if (k == j || a == 0.0 || ip.colToInt[k] < 0 || !global_binary(ctx, k)) continue;
        if (a >= 0.0 ? LG + a > 1e-4 : LG - a > 1e-4) {
          if (!add_edge(ctx, j + nc, a >= 0.0 ? k + nc : k, edges)) return recorded;
        }
      }
    }
  }
  if (minFinite) {
    const double UG = b - minG;
    if (UG < gub[j] - tol) {
      const double v = std::floor(UG + tInt);
      if (node == -1 && v < gub[j] - 0.5 && v >= glb[j] && v > -2147483644.0) {
        const int q = node_record_bound(ctx, -1, j, 1, static_cast<int>(v));
        if (q < 0) return -2;
        recorded += q;
      }
    } else if (binary && UG - M < 0.9999) {
      // x_j = 1 with x_k at the value that raises the minimum.
      for (int k = 0; k < n; ++k) {
        const double a = alpha[k];
        if (k == j || a == 0.0 || ip.colToInt[k] < 0 || !global_binary(ctx, k)) continue;
        if (a >= 0.0 ? UG - a < 0.9999 : UG + a < 0.9999) {
          if (!add_edge(ctx, j, a >= 0.0 ? k : k + nc, edges)) return recorded;
        }
      }
    }
  }
  return recorded;
}
