// Moving a strong-branching fixing up the tree.  The pruned child's bound change R is
// kept on the working model while the changes of the nodes above the origin come off
// one branching level at a time; at each level row feasibility, propagation and a short
// relaxation probe ask whether R stays hopeless.  The fixing F then goes above the
// highest level accepted by a probe, so that its whole subtree inherits it, or becomes
// global right below the root; a probe that only bounds R's side may keep R as a new
// open sibling with that bound.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bnb.h"
#include "mip/prop/propagate.h"
#include "mip/tree/basis_store.h"
#include "mip/tree/sb_probe_ancestors.h"
#include "mip/tree/search.h"
#include "mip/tree/strong_branch.h"
#include "mip/tree/tree.h"
#include "mip/tree/tree_links.h"
#include "mip/tree/tree_reorder.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

int entry_node(int e) { return e >= 0 ? e : -1 - e; }

bool concerns(const BnbNodePool *pool, int node, const BnbChange &d) {
  const BnbNode &nd = pool->nodes[node];
  if (nd.chg.kind == d.kind && nd.chg.index == d.index) return true;
  for (int e = nd.bin_head; e >= 0; e = pool->bins[e].next) {
    const int v = pool->bins[e].value;
    if (d.kind == CHG_INT_LB ? v == d.index : (v < 0 && ~v == d.index)) return true;
  }
  return false;
}

int current_bound(const BnbContext *ctx, const BnbChange &c) {
  const int k = ctx->ipdata.colToInt[c.index];
  return c.kind == CHG_INT_LB ? ctx->ipdata.intLower[k] : ctx->ipdata.intUpper[k];
}

// Applies c when it tightens the column's current bound; its old value is taken now.
int tighten(BnbContext *ctx, BnbChange *c, bool *applied) {
  *applied = false;
  const int b = current_bound(ctx, *c);
  if (c->kind == CHG_INT_LB ? c->new_ <= b : c->new_ >= b) return 0;
  c->old = b;
  int inf = 0;
  *applied = true;
  return node_apply_record(c, ctx, 1, 0, &inf);
}

}  // namespace

int branch_sb_probe_fixing(BnbContext *ctx, int fixing, int origin, int solved, int *err) {
  BnbNodePool *pool = &ctx->node_pool;
  BbIpData &ip = ctx->ipdata;
  const int trl = ctx->tree_reorder_level;
  if (trl <= 0 || ctx->root_structure_flag || ctx->tree_count > 0 || !node_ptr(pool, fixing) ||
      !node_ptr(pool, origin) || !ip.colToInt)
    return 0;
  const BnbChange F = pool->nodes[fixing].chg;
  if (F.kind != CHG_INT_UB && F.kind != CHG_INT_LB) return 0;
  const int j = F.index, k = ip.colToInt[j];
  if (k < 0) return 0;
  // R: the pruned side.
  BnbChange R = BnbChange();
  R.kind = F.kind == CHG_INT_UB ? CHG_INT_LB : CHG_INT_UB;
  R.index = j;
  R.new_ = F.kind == CHG_INT_UB ? F.new_ + 1 : F.new_ - 1;
  if (R.kind == CHG_INT_LB ? R.new_ > ip.intUpper[k] : R.new_ < ip.intLower[k]) return 0;
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols, nint = ip.nIntCols;
  const bool basis = !ctx->no_basis_store;
  std::vector<int> path, lo, up, pwork, idx, cs, rs;
  std::vector<double> val;
  try {
    lo.assign(nint, 0);
    up.assign(nint, 0);
    pwork.assign(static_cast<size_t>(n + ctx->lpdata.nRows + 2 * nint + 2), 0);
    idx.assign(static_cast<size_t>(nint) + 1, 0);
    val.assign(static_cast<size_t>(nint) + 1, 0.0);
    path.reserve(64);
    if (basis) {
      cs.assign(static_cast<size_t>(n) + 1, 0);
      rs.assign(static_cast<size_t>(mdl_lp_row_count(w)) + 1, 0);
    }
  } catch (const std::bad_alloc &) {
    return 0;
  }
  // A column the basis holds at the very bound R imposes is not tried.
  if (basis && KXgetBasis(w, cs.data(), rs.data()) == 0) {
    if (R.kind == CHG_INT_UB && cs[j] == KX_BASTYPE_ATLO) return 0;
    if (R.kind == CHG_INT_LB && cs[j] == KX_BASTYPE_ATUP) return 0;
  }
  const short cls = static_cast<size_t>(j) < ctx->lpdata.colClass.size() ? ctx->lpdata.colClass[j] : 0;
  bool extra = !((cls == 4 && R.kind == CHG_INT_LB) || (cls == 3 && R.kind == CHG_INT_UB));
  if ((*err = node_flush_bounds(ctx, nullptr)) != 0) return 0;
  bool rOn = false;
  if ((*err = tighten(ctx, &R, &rOn)) != 0) return 0;
  const double sign = ctx->lpdata.objSign;
  const double r = pool->nodes[origin].bound + bnb_other_trees_objective(ctx, ctx->cur_tree);
  const bool incumbent = ctx->incumbent_val < 1e30;
  const double gap = incumbent ? ctx->incumbent_val - r : 1e30;
  // accepted: the highest level taken; refuted: the highest level where a probe refuted
  // R outright (an accepted level above it only bounds R's side).
  int cur = origin, passes = 0, lpTests = 0, visited = 0, accepted = -1, refuted = -1;
  bool adopt = false;
  double adoptBound = 0.0;
  // The walk.
  while (node_ptr(pool, pool->nodes[cur].parent) && *err == 0) {
    const size_t start = path.size();
    int c = cur;
    try {
      path.push_back(c);
      while (!both_children(pool->nodes[c])) {
        const int pc = pool->nodes[c].parent;
        if (!node_ptr(pool, pc) || !node_ptr(pool, pool->nodes[pc].parent)) break;
        c = pc;
        path.push_back(c);
      }
    } catch (const std::bad_alloc &) {
      path.resize(start);
      break;
    }
    bool marked = false;
    for (size_t t = start; t < path.size() && *err == 0; ++t) {
      const int q = path[t];
      const bool mk = concerns(pool, q, R);
      *err = node_undo_change(q, ctx, 1, 0, 1);
      if (mk) {
        path[t] = -1 - q;
        marked = true;
      }
    }
    if (*err) {
      path.resize(start);
      break;
    }
    if (marked) {
      bool on = false;
      if ((*err = tighten(ctx, &R, &on)) != 0) break;
      if (on) rOn = true;
    }
    const BnbNode &A = pool->nodes[c];
    const int ad = A.depth, af = A.frac_count;
    // Row feasibility, then the node relaxation's reduced costs.
    int p = prop_rows_pass(ctx, &ctx->lpdata, 1e-7, 1e-10, nullptr, ctx->col_lb, ctx->col_ub) < 0 ? -1 : 0;
    if (p >= 0 && incumbent && ctx->node_lp.reduced_costs && ctx->node_lp.dual_bound_flag == 0 &&
        ctx->node_lp.dual_infeasibility < std::min(1e-6, ctx->feas_tol)) {
      int nInf = 0;
      const double z = prop_row_min_activity(ctx, ctx->node_lp.reduced_costs, ctx->node_lp.dual_bound, ip.intLower,
                                             ip.intUpper, ctx->col_lb, ctx->col_ub, &nInf);
      if (nInf == 0 && z * sign >= ctx->incumbent_val) p = -1;
    }
    // Extra propagation near the top or on nearly integral nodes.
    bool changed = false;
    if (p >= 0 && extra && ((passes < 5 && ad <= 2 * trl) || ad <= trl || af < 3)) {
      std::copy(ip.intLower, ip.intLower + nint, lo.begin());
      std::copy(ip.intUpper, ip.intUpper + nint, up.begin());
      int nImpl = 0;
      const int q = prop_propagate_bounds(ctx, &nImpl, pwork.data(), static_cast<int>(pwork.size()), j, lo.data(),
                                          up.data(), ctx->col_lb, ctx->col_ub);
      int o = 0;
      if (q >= 0 && ctx->root_redcost_valid && ctx->root_redcost)
        o = prop_objective_bound(ctx, ctx->root_redcost_obj, ctx->root_redcost, ip.intLower, ip.intUpper,
                                 ctx->col_lb, ctx->col_ub);
      changed = q < 0 || o < 0;
      for (int t = 0; !changed && t < nint; ++t) changed = ip.intLower[t] != lo[t] || ip.intUpper[t] != up[t];
      if (!changed) extra = false;
      ++passes;
    }
    // The relaxation probe.
    int t = 0;
    bool tested = false, stop = false;
    if (p < 0 || (!solved && (!ctx->no_basis_store || ad > 5)) || lpTests >= 10 || trl < 2 || !basis ||
        (ad > trl && af >= 3)) {
      stop = true;
    } else if (ad > 5 && visited == 0) {
      ++lpTests;
    } else {
      if (changed) {
        for (int q = 0; q < nint; ++q) {
          const int jj = ip.intCols[q];
          if (ip.intLower[q] != lo[q]) {
            const double v = std::max(static_cast<double>(ip.intLower[q]), ctx->col_lb[jj]);
            (void)node_modify_lower_bounds(ctx, 1, &jj, &v);
          }
          if (ip.intUpper[q] != up[q]) {
            const double v = std::min(static_cast<double>(ip.intUpper[q]), ctx->col_ub[jj]);
            (void)node_modify_upper_bounds(ctx, 1, &jj, &v);
          }
        }
      }
      // The probe reads no point: the node's own relaxation record stays for the
      // strong branching that goes on.
      const int lsv = ctx->lp_solution_valid;
      double zo = 0.0, zb = 0.0;
      int e = 0;
      bnb_probe_solve(ctx, nullptr, nullptr, r, 0, &t, &e, &zo, &zb);
      ctx->lp_solution_valid = lsv;
      if (e) {
        if (e == KXERR_NOT_ENOUGH_MEMORY || e == KXERR_ITERATION_LIMIT_REACHED || e == KXERR_USER_INTERRUPT)
          *err = e;
        t = 0;
      }
      ++lpTests;
      tested = true;
      adoptBound = zo * sign;
    }
    if (changed) (void)prop_apply_int_bounds(ctx, lo.data(), up.data(), idx.data(), val.data(), tested ? 1 : 0);
    ++visited;
    if (stop || *err) break;
    if (tested) {
      if (t < 0) {
        accepted = refuted = static_cast<int>(path.size()) - 1;
      } else if (t == 1) {
        const double zq = adoptBound, bs = ctx->best_bound;
        if (node_ptr(pool, A.parent) && incumbent && std::fabs(zq - ctx->incumbent_val) < 0.5 * gap &&
            std::fabs(zq - r) > (std::fabs(r) + 1.0) * 1e-3 && zq > bs + (std::fabs(bs) + 1.0) * 1e-3 &&
            ctx->lpPrimalInfeas <= ctx->feas_tol && ctx->lpDualInfeas <= ctx->feas_tol) {
          accepted = static_cast<int>(path.size()) - 1;
          adopt = true;
        }
        break;
      } else {
        break;
      }
    }
    cur = pool->nodes[c].parent;
  }
  if (rOn && *err == 0) *err = node_undo_record(&R, ctx, 1, 0);
  // Back down to the origin, the fixing placed on the way.
  int result = 0;
  size_t downTo = 0;
  // R only joins the tree beside F under a parent that keeps no other child.  Where it
  // cannot, the level that merely bounds R's side is not taken: the fixing there would
  // drop R's side, solutions that beat the incumbent included.  It goes to the highest
  // refuting level instead.
  if (accepted >= 0 && adopt) {
    const int G = pool->nodes[entry_node(path[accepted])].parent;
    if (!node_ptr(pool, G) || both_children(pool->nodes[G])) {
      adopt = false;
      accepted = refuted;
    }
  }
  if (accepted >= 0 && *err == 0) {
    const int P = entry_node(path[accepted]);
    const int G = pool->nodes[P].parent;
    // Above P the model goes back to G's state.
    for (size_t t = path.size(); t-- > static_cast<size_t>(accepted) + 1 && *err == 0;) {
      int inf = 0;
      *err = node_apply_changes(entry_node(path[t]), ctx, 1, 0, 1, &inf);
    }
    downTo = static_cast<size_t>(accepted) + 1;
    if (*err == 0 && !adopt && !node_ptr(pool, pool->nodes[G].parent)) {
      // Right below the root the fixing holds everywhere.
      *err = bnb_global_int_bound(ctx, j, F.kind == CHG_INT_UB ? 1 : 0, F.new_);
      node_free(pool, fixing);
      result = 1;
    } else if (*err == 0) {
      BnbNode &Fn = pool->nodes[fixing];
      Fn.chg.old = current_bound(ctx, Fn.chg);
      Fn.depth = pool->nodes[G].depth;
      Fn.bound = pool->nodes[G].bound;
      Fn.parent = G;
      Fn.child1 = P;
      Fn.child2 = -1;
      Fn.flags = static_cast<unsigned char>(NODE_SETTLED | NODE_CHILD1);
      BnbNode &Gn = pool->nodes[G];
      if ((Gn.flags & NODE_CHILD1) && Gn.child1 == P) Gn.child1 = fixing;
      else if ((Gn.flags & NODE_CHILD2) && Gn.child2 == P) Gn.child2 = fixing;
      pool->nodes[P].parent = fixing;
      if (adopt) {
        // The pruned side comes back as G's second child with the probe's bound.
        int rn = -1;
        if (node_make_sibling(fixing, ctx, &rn, pool->nodes[G].depth + 1) == 0) {
          BnbNode &Rn = pool->nodes[rn];
          BnbNode &G2 = pool->nodes[G];
          Rn.parent = G;
          Rn.flags = 0;
          Rn.bound = adoptBound;
          if (!(G2.flags & NODE_CHILD1)) {
            G2.child1 = rn;
            G2.flags |= NODE_CHILD1;
          } else {
            G2.child2 = rn;
            G2.flags |= NODE_CHILD2;
          }
          ctx->open_nodes += 1;
          if (solved && basis) {
            // Own scratch: the branching candidates of the caller live in ctx->iwork.
            std::vector<int> bw;
            try {
              bw.assign(static_cast<size_t>(w->nVars) + mdl_lp_row_count(w) + 1, 0);
            } catch (const std::bad_alloc &) {
              bw.clear();
            }
            if (!bw.empty()) (void)bnb_store_node_basis(ctx, rn, bw.data());
          }
          if (node_heap_push(node_current_heap(ctx), rn, pool) != 0) *err = KXERR_NOT_ENOUGH_MEMORY;
        }
      }
      int inf = 0;
      if (*err == 0) *err = node_apply_changes(fixing, ctx, 1, 0, 1, &inf);
      result = 1;
    }
  }
  // Below a placed fixing the path's records are applied with their values clipped to
  // it: a record made before the fixing existed would otherwise keep the bound it had
  // then as the one to restore, and undoing it later (a move up the tree, the next walk
  // of this routine) would drop the fixing again.
  const int clip = result == 1 ? 1 : 0;
  for (size_t t = accepted >= 0 ? downTo : path.size(); t-- > 0 && *err == 0;) {
    int inf = 0;
    *err = node_apply_changes(entry_node(path[t]), ctx, 1, clip, 1, &inf);
  }
  if (result == 1 && *err == 0) {
    // Records made before the fixing existed may have loosened it on the way down.
    BnbChange again = F;
    bool on = false;
    *err = tighten(ctx, &again, &on);
  }
  if (*err == 0) *err = node_flush_bounds(ctx, nullptr);
  return result;
}
