// What a globally valid tableau row of a candidate says everywhere in the tree.  The
// row x_j + sum alpha_k x_k + (slack terms) = b, with the other columns and the slacks
// at the global bounds that maximise (minimise) their terms, bounds x_j from below
// (above).  A bound that moves the column's global bound is recorded, at the root and
// below it.  For
// a 0/1 candidate whose bound is not moved the row still excludes pairs of values: when
// x_k at one of its values pushes the implied lower bound of x_j above 0, x_j = 0 and
// that value of x_k cannot meet; likewise for the upper side and x_j = 1.  Such pairs
// become conflict-graph edges.
#include <algorithm>
#include <cmath>

#include <new>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "mip/prop/row_class.h"
#include "mip/tree/search.h"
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

// Records the global bound v of integer column k when it moves the global bound; a bound
// beyond the node's opposite integer bound is left to the node's own tests.  1 recorded,
// 0 not, -2 refused.
int record_global(BnbContext *ctx, int k, int upper, int v) {
  const int q = ctx->ipdata.colToInt[k];
  if (q < 0 || (upper ? !(v < ctx->col_ub[k]) : !(v > ctx->col_lb[k]))) return 0;
  if (upper ? v < ctx->ipdata.intLower[q] : v > ctx->ipdata.intUpper[q]) return 0;
  return bnb_global_int_bound(ctx, k, upper, v) != 0 ? -2 : 1;
}

}  // namespace

void branch_mark_binary_relations(int j, BnbContext *ctx, int *rowMarks, int *colMarks) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols;
  if (j < 0 || j >= n || !global_binary(ctx, j) || j >= static_cast<int>(lp.colMatrix.size())) return;
  for (const BbEntry &e : lp.colMatrix[j]) {
    const int r = e.index;
    if (r < 0 || r >= lp.nRows || r >= static_cast<int>(lp.rowMatrix.size())) continue;
    const int cls = lp.rowClass[r];
    if (cls != ROWCLASS_SETPACK && cls != ROWCLASS_BIN_VUB && cls != ROWCLASS_SETPACK_COMP) continue;
    const double sg = cls == ROWCLASS_SETPACK_COMP || lp.rowSense[r] < 0 ? -1.0 : 1.0;
    const bool down = sg * e.value <= 0.0;
    const bool unitInVub = cls == ROWCLASS_BIN_VUB && std::fabs(e.value) == 1.0;
    for (const BbEntry &f : lp.rowMatrix[r]) {
      const int k = f.index;
      if (k == j || k < 0 || k >= n || (unitInVub && !(std::fabs(f.value) > 1.5))) continue;
      const int mark = sg * f.value >= 0.0 ? 1 : -1;
      colMarks[k] = down ? 2 * mark : mark;
    }
    if (rowMarks && !unitInVub) rowMarks[r] = down ? 2 : 1;
  }
  if (const ConflictGraph *g = ctx->conflict_graph) {
    for (int side = 0; side < 2; ++side) {
      int slot = -1;
      const int *next = nullptr, *target = nullptr;
      cgraph_raw_access(g, side == 0 ? j : j + n, &slot, &next, &target);
      for (; slot >= 0; slot = next[slot]) {
        const int l = target[slot], k = l % n;
        if (k == j || !global_binary(ctx, k)) continue;
        const int mark = l < n ? 1 : -1;
        colMarks[k] = side == 0 ? mark : 2 * mark;
      }
    }
  }
}

void branch_clear_relation_marks(BnbContext *ctx, int n, const int *columns, int m, const int *rows, int *rowMarks,
                                 int *colMarks) {
  (void)ctx;
  for (int p = 0; p < n; ++p) colMarks[columns[p]] = 0;
  if (rowMarks)
    for (int p = 0; p < m; ++p) rowMarks[rows[p]] = 0;
}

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
  // For a 0/1 candidate the columns that its value forces: D0 is how far the maximum
  // falls when x_j = 0 forces them, U1 how far the minimum rises when x_j = 1 does.
  std::vector<int> marks, touched;
  double D0 = 0.0, U1 = 0.0;
  if (binary) {
    try {
      marks.assign(static_cast<size_t>(nc), 0);
      branch_mark_binary_relations(j, ctx, nullptr, marks.data());
      for (int k = 0; k < n; ++k) {
        const double a = alpha[k];
        if (k == j || a == 0.0 || !marks[k] || !global_binary(ctx, k)) continue;
        touched.push_back(k);
        if ((marks[k] == 2 && a > 0.0) || (marks[k] == -2 && a < 0.0)) D0 += std::fabs(a);
        if ((marks[k] == -1 && a > 0.0) || (marks[k] == 1 && a < 0.0)) U1 += std::fabs(a);
      }
    } catch (const std::bad_alloc &) {
      marks.clear();
    }
  }
  auto mark = [&](int k) { return marks.empty() ? 0 : marks[k]; };
  int recorded = 0;
  // The row also bounds the other integer columns everywhere: with x_j within its
  // global bounds the remaining terms must still reach (not exceed) what the row asks,
  // which rounds onto integers.  The bounds the sums were taken at are kept aside, since
  // the recorded bounds change the live arrays.
  (void)node;
  std::vector<double> lo0, hi0;
  try {
    lo0.assign(glb, glb + n);
    hi0.assign(gub, gub + n);
  } catch (const std::bad_alloc &) {
    lo0.clear();
  }
  // lowerSide: the row's maximum must reach b - ub_j (residual R <= 0); otherwise its
  // minimum must stay within b - lb_j (R >= 0).
  auto consequences = [&](bool lowerSide, double R) {
    if (lo0.empty()) return 0;
    for (int k = 0; k < n; ++k) {
      const double a = alpha[k];
      const int kk = k == j ? -1 : ip.colToInt[k];
      if (kk < 0 || !(std::fabs(a) > 0.1) || lo0[k] == hi0[k]) continue;
      // The column's bound on the side the sum used, moved by R / a.
      const bool raise = lowerSide == (a > 0.0);
      const double base = lowerSide ? (a > 0.0 ? hi0[k] : lo0[k]) : (a > 0.0 ? lo0[k] : hi0[k]);
      if (std::fabs(base) >= 1e6) continue;
      const double t = base + R / a;
      if (raise) {
        const double v = std::ceil(t - tInt);
        if (v > glb[k] + 0.5 && v <= gub[k] && v > -2147483644.0 && v < 2147483644.0) {
          const int q = record_global(ctx, k, 0, static_cast<int>(v));
          if (q < 0) return -2;
          recorded += q;
        }
      } else {
        const double v = std::floor(t + tInt);
        if (v < gub[k] - 0.5 && v >= glb[k] && v > -2147483644.0 && v < 2147483644.0) {
          const int q = record_global(ctx, k, 1, static_cast<int>(v));
          if (q < 0) return -2;
          recorded += q;
        }
      }
    }
    return 0;
  };
  if (maxFinite && std::fabs(gub[j]) < 1e6 && consequences(true, (b - maxG) - gub[j]) < 0) return -2;
  if (minFinite && std::fabs(glb[j]) < 1e6 && consequences(false, (b - minG) - glb[j]) < 0) return -2;
  if (maxFinite) {
    // Under x_j = 0 the forced columns leave the maximum; a bound above 0 then rules
    // x_j = 0 out, which is all the correction may say.
    double LG = b - maxG;
    if (D0 > 0.0 && LG + D0 > glb[j] + tol) LG = std::min(LG + D0, 1.0);
    if (LG > glb[j] + tol) {
      const double v = std::ceil(LG - tInt);
      if (v > glb[j] + 0.5 && v <= gub[j] && v > -2147483644.0 && v < 2147483644.0) {
        const int q = record_global(ctx, j, 0, static_cast<int>(v));
        if (q < 0) return -2;
        recorded += q;
      }
    } else if (binary && 0.001 < M + LG + D0) {
      // x_j = 0 with x_k at the value that lowers the maximum.
      for (int k = 0; k < n; ++k) {
        const double a = alpha[k];
        if (k == j || a == 0.0 || ip.colToInt[k] < 0 || !global_binary(ctx, k) || std::abs(mark(k)) == 2) continue;
        if (a >= 0.0 ? LG + D0 + a > 1e-4 : LG + D0 - a > 1e-4) {
          if (!add_edge(ctx, j + nc, a >= 0.0 ? k + nc : k, edges)) return recorded;
        }
      }
    }
  }
  if (minFinite) {
    double UG = b - minG;
    if (U1 > 0.0 && UG - U1 < gub[j] - tol) UG = std::max(UG - U1, 0.0);
    if (UG < gub[j] - tol) {
      const double v = std::floor(UG + tInt);
      if (v < gub[j] - 0.5 && v >= glb[j] && v > -2147483644.0 && v < 2147483644.0) {
        const int q = record_global(ctx, j, 1, static_cast<int>(v));
        if (q < 0) return -2;
        recorded += q;
      }
    } else if (binary && UG - U1 - M < 0.9999) {
      // x_j = 1 with x_k at the value that raises the minimum.
      for (int k = 0; k < n; ++k) {
        const double a = alpha[k];
        if (k == j || a == 0.0 || ip.colToInt[k] < 0 || !global_binary(ctx, k) || std::abs(mark(k)) == 1) continue;
        if (a >= 0.0 ? UG - U1 - a < 0.9999 : UG - U1 + a < 0.9999) {
          if (!add_edge(ctx, j, a >= 0.0 ? k : k + nc, edges)) return recorded;
        }
      }
    }
  }
  return recorded;
}
