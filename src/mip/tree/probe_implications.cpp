// What a root probe of a 0/1 column teaches beyond its own child: every other 0/1
// column that the child's propagation fixed is implied by the probed value, and the
// pair (probed value, opposite of the implied value) becomes a conflict-graph edge, so
// that later propagation and clique cuts know it everywhere.  With an incumbent the
// child's reduced costs fix further columns first: a column whose move off its bound
// costs more than the child's room below the cutoff stays at that bound in every
// improving solution of the child.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/prop/bb_lpdata.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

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

int node_probe_rc_fix(BnbContext *ctx, int col, int status, const double *x) {
  BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols;
  const double s = ctx->lpdata.objSign, tol = 1e-7;
  if (!x || col < 0 || col >= n) return 0;
  if (!(ctx->bnb_status == 3 || ctx->use_cutoff) || ctx->is_nonlinear) return 0;
  if (status != RELAX_OPTIMAL && status != RELAX_BASIC_OPTIMAL) return 0;
  if (ctx->lpDualInfeas > 10.0 * tol || ctx->lpPrimalInfeas > 10.0 * tol) return 0;
  double o = 0.0;
  if (KXgetObjective(w, &o) != 0) return 0;
  // The limit the child's solutions must beat and the room the child leaves below it.
  double z = ctx->bnb_status == 3 ? ctx->incumbent_val : s * ctx->cutoff_value;
  if (ctx->bnb_status == 3 && ctx->use_cutoff) z = std::min(z, s * ctx->cutoff_value);
  if (!(z < 1e30)) return 0;
  const double gap = std::fabs(z - s * o), rho = gap / (std::fabs(z) + 1.0);
  const double factor = rho < 1e-4 ? 0.85 : rho < 1e-3 ? 0.9 : rho < 0.01 ? 0.95 : 0.99;
  const double f = std::min(factor, ctx->redcost_fix_cutoff);
  if (!(f > 0.0)) return 0;
  const double tau = std::min(0.1, 1e-5 * std::sqrt(std::max(1.0, ctx->root_lp_obj / (n + 1.0))));
  const double theta = gap + tau * std::max(1.0, gap);
  std::vector<double> d;
  try {
    d.assign(static_cast<size_t>(w->nVars) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  if (KXgetReducedCosts(w, d.data()) != 0) return 0;
  int fixed = 0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int c = ip.intCols[k];
    if (c == col || c >= n || ctx->col_lb[c] == ctx->col_ub[c] || ip.intLower[k] >= ip.intUpper[k]) continue;
    const double dm = s * d[c];  // the cost of raising c, in the search's minimising sense
    if (!(f * std::fabs(dm) > theta)) continue;
    const int lo = ip.intLower[k], up = ip.intUpper[k];
    // A column at a bound whose move away from it costs more than the room stays there.
    if (std::fabs(x[c] - up) < 10.0 * tol && dm < 0.0) {
      prop_int_lb_changed(&ctx->lpdata, c, lo, up);
      ip.intLower[k] = up;
      ++fixed;
    } else if (std::fabs(x[c] - lo) < 10.0 * tol && dm > 0.0) {
      prop_int_ub_changed(&ctx->lpdata, c, up, lo);
      ip.intUpper[k] = lo;
      ++fixed;
    }
  }
  return fixed;
}
