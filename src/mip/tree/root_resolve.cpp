// The root re-solve loop: during the tree search the root relaxation is solved again
// with what the search has learnt since (cuts, fixings, a better cutoff), and the
// bound update, incumbent test, rounding, branching scores, propagation, probing and
// one cut round are repeated for as long as they change the root.  The working
// model's basis and position are put back at the end.  Also the node loop's
// objective-lattice re-solve, which calls it.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/heur/heur.h"
#include "mip/tree/basis_store.h"
#include "mip/tree/node_loop_state.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/solution.h"

namespace {

void log_line(BnbContext *ctx, const char *text) {
  KXmodel w = ctx->work_model;
  if (w && w->pfLogRelay) w->pfLogRelay(w, text, w->pvLogData);
}

// Step 3 of the loop: the root's stored basis becomes the basis just found.
void refresh_root_basis(BnbContext *ctx, int root) {
  BnbNode *rn = node_ptr(&ctx->node_pool, root);
  if (!rn) return;
  if (!ctx->no_basis_store && rn->basis_slot >= 0) {
    BnbBasisStore *store = &ctx->basis_store;
    node_basis_ref_dec(store, rn->basis_slot);
    if (node_basis_ref_get(store, rn->basis_slot) <= 0) node_basis_slot_free(store, rn->basis_slot);
  }
  rn->basis_slot = -1;
  if (ctx->no_basis_store) return;
  const int slot = bnb_store_node_basis(ctx, root, ctx->iwork);
  rn = node_ptr(&ctx->node_pool, root);
  rn->basis_slot = slot;
  if (slot >= 0) node_basis_ref_inc(&ctx->basis_store, slot);
}

}  // namespace

int bnb_root_resolve(BnbContext *ctx, int *out) {
  // 1.
  if (ctx->tree_count > 0 || ctx->is_nonlinear) return 0;
  // 2.
  bnb_subtree_cleanup(ctx);
  *out = 0;
  KXmodel w = ctx->work_model;
  const BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const double s = lp.objSign;
  const int root = ctx->root_node;
  // 3. The working model to the root.
  const int prev = ctx->cur_node;
  if (prev >= 0 && root >= 0 && prev != root) {
    if (const int r = node_common_ancestor(prev, root, ctx, nullptr)) return r;
    ctx->last_node = prev;
    ctx->cur_node = root;
  }
  int result = 0;
  // 4. The entry basis.
  std::vector<int> saved;
  bool basisRead = false;
  const int nc = w->nVars, R = mdl_lp_row_count(w);
  try {
    int cuts = 0;
    pool_get_count(w, &cuts, nullptr);
    saved.assign(static_cast<size_t>(cuts) + nc + lp.nRows + 100 + R, 0);
  } catch (const std::bad_alloc &) {
    saved.clear();
  }
  if (!saved.empty()) {
    basisRead = KXgetBasis(w, saved.data(), saved.data() + nc) == 0;
    // 5.
    result = node_flush_bounds(ctx, ctx->fwork);
    // 6. The root's stored basis.
    const BnbNode *rn = node_ptr(&ctx->node_pool, root);
    if (!result && rn) {
      if (rn->basis_slot < 0) {
        if (ctx->print_level > 3 && !ctx->no_basis_store && rn->parent >= 0) log_line(ctx, "\n no basic on this node \n");
      } else {
        // The warm-start code: 2 once the stored basis is loaded, 0 when it is not.
        ctx->lp_solution_valid = 0;
        (void)bnb_load_node_basis(ctx, root, ctx->iwork, nullptr, nullptr, 1);
      }
    }
    // The loop.
    int status = 0, pass = 0, iter = 0;
    bool resolve = true;
    const double limit = ctx->has_time_limit ? ctx->time_limit : -1.0;
    // Every pass re-solves only after something changed the root; the cap keeps a count
    // that does not settle from turning the loop forever.
    while (!result && iter < 1000) {
      // 1.
      if (resolve) {
        int viol = 0;
        bnb_solve_relaxation(ctx, &status, limit, -1, 4, ctx->fwork, 1, &viol, 1, ctx->best_bound, 1, 0);
      }
      resolve = true;
      // 2.
      if (status == KXERR_USER_INTERRUPT || status == KXERR_ITERATION_LIMIT_REACHED ||
          status == KXERR_TIME_LIMIT_REACHED || status == KXERR_NOT_ENOUGH_MEMORY) {
        result = status;
        break;
      }
      if (status == RELAX_INFEASIBLE || status == RELAX_CUTOFF) {
        *out = 1;
        break;
      }
      if (status != RELAX_OPTIMAL && status != RELAX_BASIC_OPTIMAL) break;
      // 3.
      refresh_root_basis(ctx, root);
      // 4.
      if (const int r = cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr)) {
        result = r;
        break;
      }
      ctx->lp_solution_valid = 1;
      const double z = ctx->node_lp.objective;
      // 5. Best bound.
      const double b = std::max(s * z, ctx->best_bound);
      if (b > ctx->best_bound) {
        if (const int r = mip_set_best_bound(ctx, b, nullptr, 0, limit, 0, 0, 9)) {
          result = r;
          break;
        }
      }
      // 6. The point: an incumbent, or rounded.
      int marginal = 0, fixedFrac = 0;
      const int q = prop_int_infeas_count(&ip, ctx->node_lp.x, ip.fracCols, &marginal, &fixedFrac, ctx->int_tol,
                                          ctx->rel_int_tol);
      ip.fracCount = q;
      if (q == 0) {
        int st = 0;
        (void)bnb_new_solution(ctx, ctx->node_lp.x, z, -1, 1, 1, 1, -1.0, &st, 5);
        *out = 1;
        if (st) {
          result = st;
          break;
        }
      } else if (ctx->heu_level > 0) {
        int found = 0;
        const int r = rnd_round_heuristic(ctx, ctx->node_lp.x, z, q, 20, &found);
        if (r) {
          result = r;
          break;
        }
      }
      // 7. Branching scores.
      if (s * z >= s * ctx->score_ref_obj)
        bnb_score_candidates(ctx, ctx->iwork, ctx->fwork, ctx->iwork_size, ctx->fwork_size, 0);
      // 8. Propagation and rows turned into equalities.
      int e = 0;
      const int p = bnb_global_redcost_fix(ctx, 1, nullptr, &e);
      if (e) {
        result = e;
        break;
      }
      if (p < 0) {
        *out = 1;
        break;
      }
      int eq = 0;
      if (const int r = bnb_rows_to_equalities(ctx, ctx->node_lp.slacks, &eq)) {
        result = r;
        break;
      }
      const int c = p + eq;
      // 9. Probing; its own re-solve is used as it is.
      int changed = 0, perr = 0, lpStatus = -1;
      const int pr = prop_probe_binaries(ctx, 1, iter, iter == 0 ? 1 : 0, 1, &changed, &perr, &lpStatus);
      if (perr) {
        result = perr;
        break;
      }
      if (changed < 0) {
        *out = 1;
        break;
      }
      if (lpStatus != -1) {
        ++iter;
        status = lpStatus;
        resolve = false;
        continue;
      }
      // 10.
      if (pass > 0) {
        ++iter;
        if (c > 100 || pr != 0 || changed > 0) continue;
        break;
      }
      if (pr != 0) {
        ++iter;
        continue;
      }
      // One cut round.
      bool gained = false, driverSolved = false;
      if (ctx->cut_level_top == 0) {
        std::vector<double> list;
        try {
          list.assign(static_cast<size_t>(lp.nCols) + lp.nRows + 1, 0.0);
        } catch (const std::bad_alloc &) {
          result = KXERR_NOT_ENOUGH_MEMORY;
          break;
        }
        int code = 0;
        gained = cut_activate_violated(ctx, ctx->node_lp.x, &code, list.data(), static_cast<int>(list.size()),
                                       0.00055625) != 0;
        if (code) {
          result = code;
          break;
        }
      } else {
        int nCuts = 0, nSec = 0, err = 0, st = status;
        const int budget = std::min(100, std::max(20, ctx->cut_limit_a - ctx->cut_used_a));
        const int r = cut_node_cut_driver(ctx, &nCuts, &nSec, budget, std::max(0, ctx->cut_limit_b - ctx->cut_used_b),
                                          std::min(ctx->max_cut_pass_top, 2), ctx->cut_level_top, &err, &st, 1);
        if (err) {
          result = err;
          break;
        }
        if (r != 0) {
          // The driver solved the root again: its status is used.
          gained = driverSolved = true;
          status = st;
        }
      }
      ++pass;
      ++iter;
      if (c > 100 || changed > 0 || gained) {
        if (driverSolved) resolve = false;
        continue;
      }
      break;
    }
    // Exit: the entry basis back; rows added since (cuts of the round) are basic.
    if (basisRead) {
      const int R1 = mdl_lp_row_count(w);
      if (static_cast<size_t>(nc) + R1 <= saved.size()) {
        for (int i = R; i < R1; ++i) saved[static_cast<size_t>(nc) + i] = i;
        (void)KXloadBasis(w, saved.data(), saved.data() + nc);
      }
    }
  }
  // The working model back at the node it held.
  if (prev >= 0 && root >= 0 && prev != root) {
    int bad = -1;
    const int r = node_common_ancestor(root, prev, ctx, &bad);
    ctx->cur_node = prev;
    if (r && !result) result = r;
    if (bad >= 0 && result == 0) {
      (void)node_release(bad, ctx);
      (void)node_flush_bounds(ctx, ctx->fwork);
    }
  }
  return result;
}

namespace bnb_loop {

Flow lattice_resolve(Loop &L) {
  BnbContext *ctx = L.ctx;
  const double s = ctx->lpdata.objSign, p = ctx->obj_step;
  if (L.latticeDone || !(p > 0.0) || ctx->tree_count != 0 || !(ctx->cut_level_tree & 2048) || ctx->is_nonlinear ||
      L.topLevel != 1)
    return kNext;
  const double r = node_round_objbound(ctx, ctx->best_bound);
  const bool byIncumbent = ctx->bnb_status == 3 && (s * ctx->incumbent_obj - r) / p <= -1.0;
  const bool byCutoff = ctx->use_cutoff > 1 && (s * ctx->cutoff_value - r) / p <= -1.0;
  if (!byIncumbent && !byCutoff) return kNext;
  // 1. The root re-solved.
  if (const int rr = bnb_root_resolve(ctx, &L.resolveState)) {
    L.result = rr;
    return kLeave;
  }
  // 2. The objective-level search at the root.
  const int node = ctx->cur_node, root = current_root(ctx);
  const bool moved = node >= 0 && root >= 0 && node != root;
  if (moved) {
    if (const int rr = node_common_ancestor(node, root, ctx, nullptr)) {
      L.result = rr;
      return kLeave;
    }
  }
  int settled = 0;
  const int rc = heu_objlevel_search(ctx, L.timeLimit, -1, &settled);
  if (moved) {
    if (const int rr = node_common_ancestor(root, node, ctx, nullptr)) {
      L.result = rr;
      return kLeave;
    }
  }
  // 3.
  L.latticeDone = 1;
  if (rc == KXERR_USER_INTERRUPT) {
    L.result = rc;
    return kEpilogue;
  }
  if (settled) {
    L.result = rc;
    return kLeave;
  }
  return kNext;
}

}  // namespace bnb_loop
