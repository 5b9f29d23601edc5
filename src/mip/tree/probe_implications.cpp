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
#include "mip/prop/col_access.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/prop/vub_records.h"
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
  // Rows of the probed column that already carry its implications: a set row (and a
  // variable-bound row through a large coefficient) fixes its other binaries when the
  // column takes the value that fills it (+1: at 1, -1: at 0; 2 and -2 when only
  // entries above 1.5 are forced).
  std::vector<signed char> mark;
  const BbLpData &lp = ctx->lpdata;
  try {
    mark.assign(static_cast<size_t>(lp.nRows), 0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  prop_for_column(&lp, col, [&](int r, double a) {
    const int cls = lp.rowClass[static_cast<size_t>(r)];
    const double s = (lp.rowSense[static_cast<size_t>(r)] == BB_SENSE_G || cls == ROWCLASS_BIN_VUB_COMP) ? -1.0 : 1.0;
    if (cls == ROWCLASS_SETPACK_COMP) {
      mark[static_cast<size_t>(r)] = -a > 0.0 ? 1 : -1;
    } else if (cls == ROWCLASS_SETPACK ||
               ((cls == ROWCLASS_BIN_VUB || cls == ROWCLASS_BIN_VUB_COMP || cls == ROWCLASS_BIN_ONE_BIG) &&
                std::fabs(a) > 1.5)) {
      mark[static_cast<size_t>(r)] = s * a > 0.0 ? 1 : -1;
    } else if (cls == ROWCLASS_BIN_VUB || cls == ROWCLASS_BIN_VUB_COMP) {
      mark[static_cast<size_t>(r)] = s * a > 0.0 ? 2 : -2;
    }
  });
  const int one = value ? 1 : -1;
  auto held_by_row = [&](int c) {
    bool held = false;
    prop_for_column(&lp, c, [&](int r, double a) {
      const int mk = mark[static_cast<size_t>(r)];
      if (mk == one || (mk == 2 * one && std::fabs(a) > 1.5)) held = true;
    });
    return held;
  };
  int edges = 0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int c = ip.intCols[k];
    if (c == col || known[c] || ctx->col_lb[c] != 0.0 || ctx->col_ub[c] != 1.0) continue;
    if (childLo[k] == childUp[k] || ip.intLower[k] != ip.intUpper[k]) continue;
    // Implications the rows of the probed column already state add no edge.
    if (held_by_row(c)) continue;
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
  // Switching binaries: a record's rows say that b = 1 forces o >= value and b = 0
  // forces o <= 0.  The child's reduced cost of o bounds what moving o away from its
  // value in the child's point costs in the child's relaxation, so a switch of b that
  // costs more than the room leaves the child no improving solution.
  VubList &V = ctx->vub_rows;
  for (int t = 0; t < V.count && V.records; ++t) {
    const int b = V.records[t].binary, o = V.records[t].column;
    if (b < 0 || b >= n || o < 0 || o >= n || b == col || o == col) continue;
    const int kb = ip.colToInt[b];
    if (kb < 0 || ctx->col_lb[b] != 0.0 || ctx->col_ub[b] != 1.0 || ctx->col_lb[o] != 0.0) continue;
    if (ctx->col_ub[o] == ctx->col_lb[o] || ip.intLower[kb] >= ip.intUpper[kb]) continue;
    // The rows must still state the pair (this also refreshes the implied value).
    if (!prop_is_vub_pair(t, &ctx->lpdata, &ctx->ipdata, ctx->col_lb, ctx->col_ub, ctx->row_rhs, &V, nullptr))
      continue;
    const double dm = s * d[o], value = V.records[t].value;
    if (dm > 0.0 && value > x[o] && f * dm * (value - x[o]) > theta) {
      prop_int_ub_changed(&ctx->lpdata, b, ip.intUpper[kb], ip.intLower[kb]);
      ip.intUpper[kb] = ip.intLower[kb];
      ++fixed;
    } else if (dm < 0.0 && x[o] > 0.0 && f * -dm * x[o] > theta) {
      prop_int_lb_changed(&ctx->lpdata, b, ip.intLower[kb], ip.intUpper[kb]);
      ip.intLower[kb] = ip.intUpper[kb];
      ++fixed;
    }
  }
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

namespace {

// One side of row i under the child's bounds (integer columns by their integer bounds,
// the others by the global bounds, which the child only narrows): the right-hand side
// minus the sum of the terms' largest (maxSide) or smallest contributions, or false
// when a term's contribution on that side is infinite.
bool row_side_residual(const BnbContext *ctx, int i, bool maxSide, double rhs, double *residual) {
  const BbIpData &ip = ctx->ipdata;
  double sum = 0.0;
  for (const BbEntry &e : ctx->lpdata.rowMatrix[static_cast<size_t>(i)]) {
    const int j = e.index;
    if (e.value == 0.0) continue;
    double l = ctx->col_lb[j], u = ctx->col_ub[j];
    const int k = ip.colToInt ? ip.colToInt[j] : -1;
    if (k >= 0) {
      l = std::max(l, static_cast<double>(ip.intLower[k]));
      u = std::min(u, static_cast<double>(ip.intUpper[k]));
    }
    double v = 0.0;
    if (!(maxSide ? prop_max_contrib(e.value, l, u, &v) : prop_min_contrib(e.value, l, u, &v))) return false;
    sum += v;
  }
  *residual = rhs - sum;
  return true;
}

}  // namespace

int node_probe_row_list(BnbContext *ctx, int *countOut, ChangeRecord *records, int capacity, int raised, int col,
                        const double *x, double *measure) {
  const BbLpData &lp = ctx->lpdata;
  const int m = lp.nRows;
  const double eps = std::max(1e-4, 100.0 * 1e-7);
  int count = 0;
  *countOut = 0;
  if (static_cast<int>(lp.rowMatrix.size()) < m || !ctx->row_rhs) return 0;
  for (int i = 0; i < m && count < capacity; ++i) {
    const int sense = lp.rowSense[static_cast<size_t>(i)];
    if (sense != BB_SENSE_L && sense != BB_SENSE_G) continue;
    const unsigned flags = lp.rowFlags[static_cast<size_t>(i)];
    if (flags & (ROWF_TIGHT | ROWF_INTEGRAL | ROWF_REMOVED | ROWF_NONLINEAR)) continue;
    if (lp.rowClass[static_cast<size_t>(i)] == ROWCLASS_REDUNDANT) continue;
    const double rhs = ctx->row_rhs[i];
    // An 'L' row whose largest activity under the child stays below its right-hand side
    // by S, or a 'G' row whose smallest activity stays above it: the probed column's
    // coefficient (and with the column lowered the right-hand side) take up the room.
    double S = 0.0;
    if (!row_side_residual(ctx, i, sense == BB_SENSE_L, rhs, &S)) continue;
    if (sense == BB_SENSE_L ? !(S > eps) : !(S < -eps)) continue;
    double p = 0.0, q = 0.0;
    if (raised) {
      p = S;
    } else {
      if (std::fabs(S) < (std::fabs(rhs) + 1.0) * 1e-4) continue;
      p = q = -S;
    }
    const double xc = x ? x[col] : 0.0;
    const double d = (p * xc - q) / std::max(1.0, std::fabs(rhs));
    *measure += sense == BB_SENSE_L ? d : -d;
    records[count++] = ChangeRecord{col, i, p, q};
  }
  *countOut = count;
  return count;
}

int node_probe_strengthen_rows(BnbContext *ctx, int col, int value, const double *x, int *err) {
  *err = 0;
  const BbLpData &lp = ctx->lpdata;
  const bool full = !ctx->is_submip || ctx->submip_mode > 1;
  const bool haveModel = ctx->caller_model || !lp.fullColMatrix.empty();
  if (!haveModel || !full || ctx->tree_count != 0 || !(ctx->prelevel_tree & 0x200u) || lp.nonlinearMarked)
    return 0;
  std::vector<ChangeRecord> records(1000);
  double measure = 0.0;
  int count = 0;
  (void)node_probe_row_list(ctx, &count, records.data(), static_cast<int>(records.size()), value, col, x, &measure);
  if (count == 0) return 0;
  std::vector<int> rowWork(static_cast<size_t>(lp.nRows) + 1, 0), colWork(static_cast<size_t>(lp.nCols) + 1, 0);
  // The integer bounds in force are the probe child's, which the probe restores
  // afterwards; the rewritten rows stay.  Their classes are therefore taken from the
  // global column bounds: a row classified under the child's bounds could be marked
  // redundant for good although it binds outside the child.
  const int a = prop_apply_row_changes(ctx, count, records.data(), rowWork.data(), colWork.data(), 0, nullptr);
  if (a > 1) {  // 2001 or 2015
    *err = a;
    return 0;
  }
  return a > 0 && measure > 0.5 ? 1 : 0;
}
