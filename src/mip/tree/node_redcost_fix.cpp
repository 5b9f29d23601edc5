// Reduced-cost fixing from a stored reduced-cost vector at a node (or globally at the
// root): a column whose move away from the bound its reduced cost prefers would cost
// more than the gap between the objective limit and the stored relaxation is fixed
// there; binaries switching a column are fixed through their variable-bound records.
// Beside it, the fixing of the other members of set rows after the branching binary
// of a node was fixed.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"

namespace {

constexpr int kUpInf = 2147483645;
constexpr int kLoInf = -2147483646;

bool pool_guard(const BnbContext *ctx) {
  const BnbNodePool &p = ctx->node_pool;
  return p.free_count < 1000 && p.capacity > std::max(10LL * ctx->lpdata.nCols, 500000LL);
}

}  // namespace

int bnb_redcost_fix_node(BnbContext *ctx, double rcConstant, const double *redCost, int nodeIndex,
                         int *upNodes, int *downNodes, int *error) {
  if (error) *error = 0;
  const BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const double fcTree = ctx->redcost_fix_cutoff_tree;
  if (!redCost || !(fcTree > 0.0)) return 0;
  const bool haveLimit = ctx->bnb_status == 3 || ctx->use_cutoff > 0;
  if (haveLimit) {
    if (lp.nonlinearMarked && !lp.convex) return 0;
  } else if (lp.objCount > 0 || lp.nonlinearMarked) {
    return 0;
  }
  const bool global = prop_node_is_root(ctx, nodeIndex) || !node_ptr(&ctx->node_pool, nodeIndex);
  const double s = lp.objSign;
  const int n = lp.nCols;
  // 3. The least value of the reduced-cost objective over the bounds.
  double L = rcConstant;
  const double small = std::min(ctx->feas_tol, 1e-7);
  for (int j = 0; j < n; ++j) {
    const double r = redCost[j];
    if (r == 0.0) continue;
    const int k = ip.colToInt[j];
    const bool low = s * r >= 0.0;
    double b;
    bool finite;
    if (k < 0) {
      b = low ? ctx->col_lb[j] : ctx->col_ub[j];
      finite = low ? b > -1e30 : b < 1e30;
    } else {
      b = low ? ip.intLower[k] : ip.intUpper[k];
      finite = low ? ip.intLower[k] > kLoInf : ip.intUpper[k] < kUpInf;
    }
    if (!finite) {
      if (std::fabs(s * r) > small) return 0;
      continue;
    }
    L += r * b;
  }
  // 4. Reference value and gap.
  double R;
  if (lp.objCount == 0 && !lp.nonlinearMarked) {
    R = lp.objConstant;
  } else if (ctx->bnb_status == 3) {
    double best = ctx->incumbent_val;
    if (ctx->use_cutoff) best = std::min(best, s * ctx->cutoff_value);
    R = s * best;
  } else {
    R = ctx->use_cutoff ? ctx->cutoff_value : 0.0;
  }
  const double G = R - L;
  const double e = std::min(1e-5 * std::sqrt(std::max(ctx->root_lp_obj / (n + 1.0), 1.0)), 0.1);
  const double gapEps = std::fabs(G) + e * std::max(std::fabs(G), 1.0);
  const double q = std::fabs(G) / (std::fabs(R) + 1.0);
  double factor = q < 1e-4 ? 0.85 : q < 1e-3 ? 0.9 : q < 1e-2 ? 0.95 : 0.99;
  if (lp.nonlinearMarked && factor > 0.3) factor -= 0.2;
  const double f = std::min(factor, fcTree);
  int count = 0;
  bool emptied = false;
  // One fixing; false when the search must stop (error set) or the pool is exhausted.
  auto fix = [&](int k, int j, int kind) -> bool {
    const int value = kind == CHG_INT_LB ? ip.intUpper[k] : ip.intLower[k];
    if (global) {
      const bool tightens = kind == CHG_INT_LB ? value > ip.intLower[k] : value < ip.intUpper[k];
      if (tightens) {
        const int rc = prop_node_int_change(ctx, k, j, kind, value, -1, nullptr, nullptr);
        if (rc) {
          if (error) *error = rc;
          return false;
        }
        count += 1;
        if (ip.intUpper[k] < ip.intLower[k]) emptied = true;
      }
      ctx->fixed_int_count += 1;
      ctx->probe_fixed_count += 1;
      return true;
    }
    int *list = kind == CHG_INT_LB ? upNodes : downNodes;
    const int rc = prop_node_int_change(ctx, k, j, kind, value, nodeIndex, list, nullptr);
    if (rc == KXERR_NOT_ENOUGH_MEMORY) return false;
    if (rc) {
      if (error) *error = rc;
      return false;
    }
    count += 1;
    return true;
  };
  // 7. Variable-bound records.
  for (int t = 0; t < ctx->vub_rows.count; ++t) {
    const VubRecord &v = ctx->vub_rows.records[t];
    const int b = v.binary, o = v.column;
    if (b < 0 || o < 0 || b >= n || o >= n || ctx->col_lb[o] != 0.0) continue;
    const int kb = ip.colToInt[b];
    if (kb < 0 || ip.intLower[kb] != 0 || ip.intUpper[kb] != 1) continue;
    const double r = s * redCost[o];
    // Switched off, o loses what the least value L counted for it at its upper bound:
    // for an integer column that is its integer upper bound, not the floating one.
    const int ko = ip.colToInt[o];
    const double uo = ko >= 0 ? (ip.intUpper[ko] < kUpInf ? ip.intUpper[ko] : 1e30) : ctx->col_ub[o];
    if (r < 0 && uo < 1e30 && std::fabs(r) * f * uo > gapEps) {
      if (!fix(kb, b, CHG_INT_LB)) return emptied ? -1 : count;
    } else if (r > 0 && v.value * f * std::fabs(r) > gapEps) {
      if (!fix(kb, b, CHG_INT_UB)) return emptied ? -1 : count;
    }
  }
  // 8. Integer columns.
  bool guard = false;
  const bool blocks = ctx->tree_count > 0 && ctx->col_tree && ctx->cur_tree >= 0;
  for (int k = 0; k < ip.nIntCols && f > 0.0; ++k) {
    const int j = ip.intCols[k];
    if (blocks && ctx->col_tree[j] != ctx->cur_tree + 1) continue;
    const double r = s * redCost[j];
    if (r == 0.0 || ip.intLower[k] == ip.intUpper[k]) continue;
    const double ar = std::fabs(r);
    if (!(gapEps < f * ar || ctx->obj_improve_min + gapEps < fcTree * ar)) continue;
    const int kind = r < 0 ? CHG_INT_LB : CHG_INT_UB;
    // The bound the column is fixed at must be finite.
    if (kind == CHG_INT_LB ? ip.intUpper[k] >= kUpInf : ip.intLower[k] <= kLoInf) continue;
    if (global || !guard || ar <= 0.5 * gapEps)
      if (!fix(k, j, kind)) return emptied ? -1 : count;
    if (!guard && pool_guard(ctx)) guard = true;
  }
  return emptied ? -1 : count;
}

int bnb_fix_set_row_partners(BnbContext *ctx, int column, int nodeIndex, int *count) {
  *count = 0;
  const BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  if (column < 0 || column >= lp.nCols || column >= static_cast<int>(lp.colMatrix.size())) return 0;
  const int kc = ip.colToInt[column];
  if (kc < 0 || ip.intLower[kc] != ip.intUpper[kc]) return 0;
  const int v = ip.intLower[kc];
  const int target = prop_node_is_root(ctx, nodeIndex) ? -1 : nodeIndex;
  for (const BbEntry &ce : lp.colMatrix[column]) {
    const int r = ce.index;
    if (r < 0 || r >= lp.nRows || r >= static_cast<int>(lp.rowMatrix.size())) continue;
    const double a = ce.value;
    const int cls = lp.rowClass[r];
    const bool setRow = (cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP) && std::fabs(a) == 1.0;
    const bool vubRow = (cls == ROWCLASS_BIN_VUB || cls == ROWCLASS_BIN_VUB_COMP) && std::fabs(a) > 1.0;
    if (!setRow && !vubRow) continue;
    if (lp.rowSense[r] == BB_SENSE_N) continue;
    const double sg = lp.rowSense[r] == BB_SENSE_G || cls == ROWCLASS_SETPACK_COMP ||
                              cls == ROWCLASS_BIN_VUB_COMP
                          ? -1.0
                          : 1.0;
    if (!((v == 1 && sg * a > 0) || (v == 0 && sg * a < 0))) continue;
    // The slack of the row read as sum sg*a x <= sg*rhs at the members' least
    // contributions: a member is forced only when its other value would not fit, which
    // for set rows is every member and keeps the step sound for any row of the class.
    double slack = sg * ctx->row_rhs[r];
    bool finite = true;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int z = e.index;
      const double c = sg * e.value;
      const int kz = z >= 0 && z < lp.nCols ? ip.colToInt[z] : -1;
      const double lo = kz >= 0 ? ip.intLower[kz] : ctx->col_lb[z];
      const double up = kz >= 0 ? ip.intUpper[kz] : ctx->col_ub[z];
      const double b = c > 0 ? lo : up;
      if ((c > 0 && lo <= kLoInf) || (c < 0 && up >= kUpInf) || std::fabs(b) >= 1e28) {
        finite = false;
        break;
      }
      slack -= c * b;
    }
    if (!finite) continue;
    const double tol = 1e-9 * (std::fabs(slack) + 1.0);
    if (slack < -std::max(tol, ctx->feas_tol)) {
      *count = -1;
      return 0;
    }
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int z = e.index;
      if (z == column || z < 0 || z >= lp.nCols) continue;
      const int kz = ip.colToInt[z];
      if (kz < 0 || ip.intLower[kz] != 0 || ip.intUpper[kz] != 1) continue;
      const double c = sg * e.value;
      if (!(std::fabs(c) > slack + tol)) continue;
      const int kind = c <= 0 ? CHG_INT_LB : CHG_INT_UB;
      const int rc = prop_node_int_change(ctx, kz, z, kind, kind == CHG_INT_LB ? 1 : 0, target, nullptr, nullptr);
      if (rc) return rc;
      *count += 1;
    }
  }
  return 0;
}
