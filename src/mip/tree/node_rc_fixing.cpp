// Node reduced-cost fixing: before a node is branched, the reduced costs of its
// relaxation shrink the ranges of columns whose move away from their bound would push
// the objective past the incumbent (or the user cutoff value).  At the root the
// changes are global; below it each is recorded for the node's subtree: on the path
// node that last changed the same bound, merged into the node's own change, or on a
// new node inserted above the node.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"
#include "model/model.h"

namespace {

constexpr int kIntUpInf = 2147483645;
constexpr int kIntLoInf = -2147483646;

bool at_root(const BnbContext *ctx, int node) {
  if (ctx->tree_count > 0 && ctx->cur_tree >= 0) return false;
  return node < 0 || node == ctx->root_node;
}

// The fixing factor by the relative gap.
double fixing_factor(const BnbContext *ctx, double g) {
  const double Fc = ctx->redcost_fix_cutoff_tree;
  double F;
  const int col = g < 1e-6 ? 0 : g < 1e-5 ? 1 : g < 1e-4 ? 2 : g < 1e-3 ? 3 : g < 0.01 ? 4 : 5;
  if (ctx->lpDualInfeas > 1e-7) {
    const double t[] = {0.01, 0.05, 0.85, 0.9, 0.95, Fc};
    F = t[col];
  } else if (ctx->obj_improve_min <= 0.0) {
    const double t[] = {0.1, 0.5, std::min(Fc, 0.9), std::min(Fc, 0.95), std::min(Fc, 0.99), std::min(Fc, 0.99)};
    F = t[col];
  } else {
    const double t[] = {0.5, 0.9, std::min(Fc, 0.99), std::min(Fc, 0.999), std::min(Fc, 0.9999), Fc};
    F = t[col];
  }
  if (ctx->is_nonlinear && F >= 0.3) F -= 0.2;
  return std::min({F, Fc, 0.99999});
}

bool pool_full(const BnbContext *ctx) {
  const BnbNodePool &p = ctx->node_pool;
  return p.free_count < 1000 && p.capacity > std::max(10LL * ctx->lpdata.nCols, 500000LL);
}

// A settled node holding chg, put above node so that it holds for node's subtree, and
// its change applied to the working model; *record (when given) names node afterwards.
int insert_record(BnbContext *ctx, int node, const BnbChange &chg, BnbNode **record) {
  BnbNodePool *pool = &ctx->node_pool;
  int t = -1;
  if (node_pool_alloc(pool, &t) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  node_init(pool, t, -1, pool->nodes[node].depth);
  BnbNode *nd = &pool->nodes[t];
  nd->flags = NODE_SETTLED;
  nd->chg = chg;
  node_merge_branch(node, t, ctx, 1);
  ctx->last_node = t;
  if (record) *record = &pool->nodes[node];
  int inf = 0;
  return node_apply_changes(t, ctx, 1, 0, 0, &inf);
}

// A change of a continuous column's f64 bound for the subtree of node (kinds 8 and 9).
int record_f64_bound(BnbContext *ctx, int j, bool upper, double value, int node) {
  KXmodel w = ctx->work_model;
  if (at_root(ctx, node)) {
    const int r = upper ? KXmodifyUpperBounds(w, 1, &j, &value) : KXmodifyLowerBounds(w, 1, &j, &value);
    if (r) return KXERR_INTERNAL_ERROR;
    double &b = upper ? ctx->col_ub[j] : ctx->col_lb[j];
    const double old = b;
    b = value;
    if (!ctx->lpdata.maxResidual.empty()) {
      if (upper) prop_ub_changed(&ctx->lpdata, j, old, value);
      else prop_lb_changed(&ctx->lpdata, j, old, value);
    }
    return 0;
  }
  BnbChange chg = BnbChange();
  chg.kind = upper ? CHG_F64_UB : CHG_F64_LB;
  chg.index = j;
  chg.old = chg_bits(static_cast<float>(upper ? w->padU[j] : w->padL[j]));
  chg.new_ = chg_bits(static_cast<float>(value));
  // When the node's own change already bounds this column the same way, the tighter
  // bound goes into it.
  int merged = 0;
  const int err = node_merge_own_change(ctx, node, chg, &merged);
  if (err || merged) return err;
  return insert_record(ctx, node, chg, nullptr);
}

}  // namespace

int bnb_record_int_bound(BnbContext *ctx, int k, int j, int upper, int value, int node, const int *lowerMarks,
                         const int *upperMarks, BnbNode **record) {
  BbIpData &ip = ctx->ipdata;
  if (ip.intColMarks) ip.intColMarks[k] |= 0x10;
  BnbChange chg = BnbChange();
  chg.old = upper ? ip.intUpper[k] : ip.intLower[k];
  chg.new_ = value;
  chg.index = j;
  chg.kind = upper ? CHG_INT_UB : CHG_INT_LB;
  int inf = 0;
  BnbNodePool *pool = &ctx->node_pool;
  if (!record || !*record || at_root(ctx, node)) {
    const int r = upper ? node_int_ub_set(&chg, ctx, 1, 0, &inf) : node_int_lb_set(&chg, ctx, 1, 0, &inf);
    (upper ? ctx->col_ub[j] : ctx->col_lb[j]) = value;
    return r;
  }
  const int *marks = upper ? upperMarks : lowerMarks;
  const int p = marks ? marks[k] - 1 : -1;
  if (node_ptr(pool, p)) {
    pool->nodes[p].chg.new_ = value;
    return node_apply_changes(p, ctx, 1, 0, 0, &inf);
  }
  BnbChange &own = pool->nodes[node].chg;
  if (own.index == j && own.kind == chg.kind) {
    if (upper) {
      own.old = std::max(own.old, chg.old);
      own.new_ = std::min(own.new_, value);
    } else {
      own.old = std::min(own.old, chg.old);
      own.new_ = std::max(own.new_, value);
    }
    return node_apply_changes(node, ctx, 1, 0, 0, &inf);
  }
  return insert_record(ctx, node, chg, record);
}

int bnb_node_rc_fixing(BnbContext *ctx, int *count, int node, int *iwork, double *fwork) {
  (void)fwork;
  KXmodel w = ctx->work_model;
  const BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const double s = lp.objSign;
  // 1. Applicability.
  const bool haveRef = ctx->bnb_status == 3 || ctx->use_cutoff > 0;
  const bool linear = !ctx->is_nonlinear;
  if (!haveRef ? !(lp.objCount == 0 && linear) : (!linear && !lp.convex)) return 0;
  if (!(ctx->redcost_fix_cutoff_tree > 0.0)) return 0;
  const double *rc = ctx->node_lp.reduced_costs;
  if (!rc || !w) return 0;
  const bool root = at_root(ctx, node);
  const int ni = ip.nIntCols, n = lp.nCols;
  // 2. Below the root, with general integers, the single-child chain above the node is
  // contracted; its markers tell which node last moved each bound.
  int *lowerMarks = nullptr, *upperMarks = nullptr;
  if (!root && ni > ip.nBinFirst && iwork && 2LL * ni <= ctx->iwork_size) {
    lowerMarks = iwork;
    upperMarks = iwork + ni;
    if (bnb_compact_path(ctx, node, lowerMarks, upperMarks, nullptr, 0, 0, 0) < 0) return 0;
  }
  // 3. Reference, gap, factor and margins.
  *count = 0;
  const double z = ctx->node_lp.objective;
  double ref;
  if (ctx->bnb_status == 3 && ctx->tree_count == 0 && linear && lp.objCount == 0) ref = w->dObjConst;
  else if (ctx->bnb_status == 3) ref = ctx->incumbent_obj;
  else ref = ctx->cutoff_value;
  const double gap = std::fabs(z - ref), g = gap / (std::fabs(ref) + 1.0);
  const double e = std::min(0.1, 1e-4 * std::sqrt(std::max(1.0, ctx->root_lp_obj / (n + 1.0))));
  const double m = e * std::max(1.0, gap), gapB = gap + m;
  const double F = fixing_factor(ctx, g);
  BnbNode *rec = root ? nullptr : node_ptr(&ctx->node_pool, node);
  bool full = pool_full(ctx);
  // 4. Integer columns.
  for (int i = 0; i < ni; ++i) {
    const int j = ip.intCols[i];
    const int lb = ip.intLower[i], ub = ip.intUpper[i];
    const double d = s * rc[j];
    if (lb >= ub || !(std::fabs(d) > 1e-6)) continue;
    if (ctx->tree_count > 0 && ctx->col_tree && ctx->cur_tree >= 0 && ctx->col_tree[j] != ctx->cur_tree + 1) continue;
    const bool upperSide = d < 0.0;
    if (upperSide ? ub >= kIntUpInf : lb <= kIntLoInf) continue;
    const double ad = std::fabs(d);
    if (ad * (static_cast<double>(ub) - lb) <= gap) continue;
    int nl = lb, nu = ub, impLo = lb, impUp = ub, setRow = 0;
    bool fixing = false;
    const int t = bnb_rows_tighten(ctx, j, upperSide ? 1 : 0, &impLo, &impUp, &setRow);
    if (!setRow && t == 1) {
      (upperSide ? nl : nu) = upperSide ? ub : lb;
      fixing = true;
    } else if (!setRow && t == 2) {
      // Fixed away from the bound the reduced cost points to: at the value the rows
      // imply, which need not be the other bound (x = 3 on [1, 4]).
      nl = impLo;
      nu = impUp;
      fixing = true;
    } else if (!setRow && t == 3) {
      nl = std::max(nl, impLo);
      nu = std::min(nu, impUp);
    }
    if (t == 0 || setRow) {
      if (F > 0.0 && F * ad > gapB + m && linear) {
        if (upperSide) nl = ub;
        else nu = lb;
        fixing = true;
      } else if ((static_cast<double>(ub) - lb) * F * ad > gapB) {
        const double k = gap / (F * ad);
        const double fk = std::floor(k);
        const double a = fk + (fk > k - (std::fabs(k) + 1.0) * 1e-5 ? 1.0 : 0.0);
        if (a < static_cast<double>(ub) - lb) {
          if (upperSide) nl = static_cast<int>(ub - a);
          else nu = static_cast<int>(lb + a);
        }
      }
    }
    if (nl == lb && nu == ub) continue;
    // In the pool-full state only fixings are recorded below the root.
    if (!root && full && !(fixing && ad <= gapB / 2.0)) continue;
    for (int side = 0; side < 2; ++side) {
      const bool up = side == 1;
      const int v = up ? nu : nl;
      if (v == (up ? ub : lb)) continue;
      const int r = bnb_record_int_bound(ctx, i, j, up ? 1 : 0, v, node, lowerMarks, upperMarks, &rec);
      if (r) return r;
      *count += 1;
      if (root) ctx->root_fix_count += 1;
    }
    full = pool_full(ctx);
  }
  // 5. Continuous columns with a range rule.
  for (int j = 0; j < n; ++j) {
    if (ip.colToInt[j] >= 0 || lp.colFlags.empty() || !(lp.colFlags[j] & 8u)) continue;
    const double l = w->padL[j], u = w->padU[j];
    const double d = s * rc[j], ad = std::fabs(d);
    if (l == u || !(ad > 0.0) || !((u - l) * F * ad > gap)) continue;
    const double delta = gap / (F * ad);
    if (!(delta < u - 0.001 - l && delta < 1e6)) continue;
    const double a = std::floor(delta + 0.001);
    int r = 0;
    if (d >= 0.0 && l > -1e30 && l + a < u - 0.5) r = record_f64_bound(ctx, j, true, l + a, node), *count += !r;
    else if (d < 0.0 && u < 1e30 && u - a > l + 0.5) r = record_f64_bound(ctx, j, false, u - a, node), *count += !r;
    if (r) return r;
  }
  return 0;
}
