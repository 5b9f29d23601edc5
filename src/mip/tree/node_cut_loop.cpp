// The node cut loop: after the node's relaxation is solved it strengthens the working
// model locally, reads the node solution, prunes the node by its bound, counts the free
// columns, tests the point for integrality and builds the fractional candidate list,
// runs the rounding heuristic, activates violated pool cuts, runs the root or tree cut
// rounds and the enumeration heuristic, and re-solves after every change; an answer it
// cannot trust is re-solved before the node is given up.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

bool has_point(int st) {
  return st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL || st == RELAX_UNTRUSTED;
}

int column_length(const BnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  if (!lp.colMatrix.empty()) return static_cast<int>(lp.colMatrix[j].size());
  const KXmodel w = ctx->work_model;
  return w->panAcols ? w->panAcols[j] : w->paiAcols[j + 1] - w->paiAcols[j];
}

int first_row(const BnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  if (!lp.colMatrix.empty()) return lp.colMatrix[j].empty() ? -1 : lp.colMatrix[j][0].index;
  const KXmodel w = ctx->work_model;
  return w->paiArows[w->paiAcols[j]];
}

struct Counts {
  int freeBinaries = 0, generalInts = 0, freeContinuous = 0, fixedBinaries = 0;
  bool singletonsShareRow = false;
};

// Step 6: the column scan.
int scan_columns(BnbContext *ctx, Counts *c) {
  const BbIpData &ip = ctx->ipdata;
  std::vector<int> rowSingletons;
  try {
    rowSingletons.assign(static_cast<size_t>(ctx->lpdata.nRows) + 1, 0);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  for (int j = 0; j < ctx->lpdata.nCols; ++j) {
    const int k = ip.colToInt[j];
    bool open;
    if (k >= 0) {
      const long long range = static_cast<long long>(ip.intUpper[k]) - ip.intLower[k];
      if (range == 0) {
        if (ctx->col_lb[j] == ctx->col_ub[j] - 1.0) c->fixedBinaries += 1;
        continue;
      }
      if (range == 1) {
        c->freeBinaries += 1;
        continue;
      }
      open = true;
    } else {
      open = ctx->col_lb[j] != ctx->col_ub[j];
    }
    if (!open) continue;
    if (column_length(ctx, j) == 1) {
      const int r = first_row(ctx, j);
      if (r >= 0 && r < ctx->lpdata.nRows && ++rowSingletons[r] > 1) c->singletonsShareRow = true;
    } else if (k >= 0) {
      c->generalInts += 1;
    } else {
      c->freeContinuous += 1;
    }
  }
  return 0;
}

// A convex quadratic model without cones: its relaxations go to the barrier, and the
// nonlinear solver can answer one as well.
bool barrier_only_relaxation(const BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  return ctx->is_nonlinear && lp.nQuadTerms > 0 && lp.nCones == 0 && lp.convex != 0;
}

}  // namespace

int bnb_node_cut_loop(BnbContext *ctx, double timeLimit, int, int rootPass, int *status, int *fetchFailed,
                      int *freeBinaries, int *generalInts, int *freeContinuous, int *fixedBinaries,
                      int *simpleStructure, int *integralCount, int *marginalCount, int *stop,
                      double objStep, double objOrigin, int cutFlag) {
  KXmodel w = ctx->work_model;
  BbIpData &ip = ctx->ipdata;
  const double s = ctx->lpdata.objSign;
  *stop = 0;
  int p = 0;
  bool fetch = true, firstFailure = false;
  double bound = 0.0, omega = 0.0;
  bnb_best_pair(ctx, &bound, &omega);
  int err = 0;
  const int cur = ctx->cur_node;
  const bool atRoot = ctx->tree_count > 0 && ctx->cur_tree >= 0 ? false : cur == ctx->root_node;
  const BnbNode *rec = node_ptr(&ctx->node_pool, cur);
  const int depth = rec ? rec->depth : 0;
  const double nodeBound = rec ? rec->bound : -1e30;
  int nPool = 0;
  pool_get_count(w, &nPool, nullptr);
  double zPrev = *status == RELAX_OPTIMAL || *status == RELAX_BASIC_OPTIMAL ? ctx->node_lp.objective : 0.0;
  double dInc = 1e30;
  auto resolve = [&](int site, int inexact) {
    int violated = 0;
    bnb_solve_relaxation(ctx, status, timeLimit, -1, 4, ctx->fwork, inexact, &violated, 1,
                         mip_best_bound(ctx), 1, site);
    fetch = true;
  };
  for (;;) {
    // 1. Only a node with a point is worked on.
    if (!has_point(*status)) break;
    // 2. Rows that hold with equality become equalities.
    int eqRows = 0;
    err = bnb_rows_to_equalities(ctx, ctx->node_lp.slacks, &eqRows);
    if (err) return err;
    if (eqRows > 0) {
      resolve(12, 1);
      if (!has_point(*status)) break;
    }
    // 3. Probing of the binaries at the root.
    if (ctx->tree_count == 0 && atRoot && (ctx->prelevel_tree & 4u)) {
      if (fetch) {
        err = cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, ctx->iwork);
        if (err) {
          *fetchFailed = 1;
          return err;
        }
        fetch = false;
      }
      int perr = 0, probeResult = 0;
      const int r = prop_probe_binaries(ctx, 1, 1, 0, 1, &probeResult, &perr, nullptr);
      if (perr) return perr;
      if (r != 0) {
        resolve(13, 1);
        if (!has_point(*status)) break;
      }
    }
    // 4. Pool cuts age by the row statuses; the node solution.
    if (!ctx->is_nonlinear && *status != RELAX_UNTRUSTED) pool_age_cuts(w, nullptr);
    if (fetch) {
      err = cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, ctx->iwork);
      if (err) {
        *fetchFailed = 1;
        return err;
      }
      fetch = false;
    }
    err = bnb_rows_to_equalities(ctx, ctx->node_lp.slacks, &eqRows);
    if (err) return err;
    const double z = ctx->node_lp.objective;
    // 5. Pruning by bound (the best objective is in the model's sense).
    if (*status != RELAX_UNTRUSTED &&
        (s * z > s * omega ||
         (objStep != 0.0 && node_round_to_step(ctx, s * z, objStep, objOrigin) >= s * ctx->incumbent_obj))) {
      *status = RELAX_INFEASIBLE;
      break;
    }
    // 6. The column scan.
    Counts c;
    err = scan_columns(ctx, &c);
    if (err) return err;
    *freeBinaries = c.freeBinaries;
    *generalInts = c.generalInts;
    *freeContinuous = c.freeContinuous;
    *fixedBinaries = c.fixedBinaries;
    if (ctx->enumSuitable) *simpleStructure = 1;
    else *simpleStructure = c.generalInts == 0 && c.freeContinuous == 0 && !c.singletonsShareRow;
    if (ctx->bnb_status == 3) dInc = std::fabs(z - ctx->incumbent_obj);
    // 7. The integrality test.
    *integralCount = 0;
    *marginalCount = 0;
    int fixedFrac = 0, f;
    if (ctx->is_nonlinear) {
      f = prop_int_infeas_count(&ip, ctx->node_lp.x, ip.fracCols, marginalCount, &fixedFrac,
                                ctx->int_tol, ctx->rel_int_tol);
    } else {
      const bool basis = KXgetBasis(w, ctx->iwork, nullptr) == 0;
      f = prop_int_infeas_split(&ip, basis ? ctx->iwork : nullptr, ctx->node_lp.x, ip.fracCols,
                                marginalCount, integralCount, &fixedFrac, ctx->int_tol,
                                ctx->rel_int_tol);
    }
    if (f < 0) return KXERR_NOT_ENOUGH_MEMORY;
    bool resolveWanted = false, blockFrac = true;
    auto rounding = [&](int nFrac) {
      int found = 0;
      err = rnd_round_heuristic(ctx, ctx->node_lp.x, z, nFrac, 20, &found);
      return found != 0;
    };
    auto after_solution = [&]() {
      int e = 0;
      const int r = bnb_global_redcost_fix(ctx, 1, nullptr, &e);
      if (e) {
        err = e;
        *stop = 1;
      }
      if (r < 0) *stop = 1;
      resolveWanted = r != 0;
      const int before = ctx->cur_node;
      bnb_prune_by_cutoff(ctx);
      ctx->heur_sol_flag = 0;
      return ctx->cur_node != before || *stop;
    };
    if (f == 0 && *status == RELAX_UNTRUSTED) {
      f = *integralCount;
      *integralCount = 0;
      ip.fracCount = f;
    }
    if (f == 0) {
      ip.fracCount = 0;
      if (fixedFrac > 0) {
        const bool found = rounding(0);
        if (err) return err;
        if (found) {
          if (after_solution()) {
            *stop = 1;
            return err;
          }
        } else if (!firstFailure && !ctx->lpdata.nonlinearMarked) {
          firstFailure = true;
          ctx->lp_solution_valid = 0;
          resolveWanted = true;
        }
        ip.fracCount = -1;
      }
    } else {
      // 9. A fractional point.
      ip.fracCount = f;
      if (ctx->heu_level > 0) {
        const bool found = rounding(f);
        if (err) return err;
        if (found && after_solution()) {
          *stop = 1;
          return err;
        }
      }
    }
    const double zB = ctx->tree_count > 0 && ctx->cur_tree >= 0
                          ? bnb_block_objective(ctx, ctx->cur_tree, ctx->node_lp.x)
                          : z;
    // 10. Bounds from the row duals against the incumbent.
    if (ctx->incumbent_val < 1e30) {
      err = bnb_dual_bound_tightening(ctx, ctx->node_lp.duals, std::fabs(z - s * ctx->incumbent_val), cur);
      if (err) return err;
    }
    // 11. A re-solve after a heuristic solution or a failed rounding.
    if (resolveWanted) {
      resolve(14, 1);
      continue;
    }
    // 12. The extra re-solves of an answer without a usable integral point.  They run in
    // the top search mode (a cold start with the top method), the first at the next
    // scaling state, the second by the barrier with scaling off: a warm re-solve repeats
    // the point, e.g. a fixed big-M binary that the simplex left a few 1e-8 off its bound.
    if (ip.fracCount < 0 || (*status == RELAX_UNTRUSTED && (ip.fracCount == 0 || !blockFrac))) {
      if (p == 0) {
        ctx->lp_solution_valid = 0;
        if (ctx->node_solver_state == 0) ctx->node_solver_state = 1;
        resolve(15, 0);
      } else if (p == 1) {
        ctx->node_solver_state = 2;
        ctx->lp_solution_valid = 0;
        const int kept = ctx->top_opt;
        ctx->top_opt = 3;
        resolve(16, 1);
        ctx->top_opt = kept;
      } else if (p == 2 && ip.fracCount < 0 && barrier_only_relaxation(ctx)) {
        // Both re-solves of a convex quadratic node went to the barrier, which leaves a
        // fixed column a little off its value: a fixed big-M binary at 1e-9 lets its
        // member take 0.1 through a 1e8 coefficient.  The nonlinear solver keeps fixed
        // columns at their values and answers the node as it stands.
        ctx->lp_solution_valid = 0;
        const int kept = ctx->top_opt;
        ctx->top_opt = 4;
        resolve(16, 1);
        ctx->top_opt = kept;
      } else {
        *status = RELAX_NO_ANSWER;
        break;
      }
      p += 1;
      continue;
    }
    if (*status == RELAX_UNTRUSTED) break;
    // 13. Violated pool cuts, then the variable-bound rows.
    {
      int code = 0;
      if (cut_activate_violated(ctx, ctx->node_lp.x, &code, ctx->fwork, ctx->lpdata.nRows + ctx->lpdata.nCols,
                                0.0055625) != 0) {
        if (code) return code;
        resolve(17, 1);
        continue;
      }
      const int r = bnb_tighten_vub_rows(ctx, ctx->node_lp.x, 0.155625, cur);
      if (r != 0) {
        if (r < 0) return KXERR_NOT_ENOUGH_MEMORY;
        resolve(17, 1);
        continue;
      }
    }
    // 14. Cut rounds: at the root while they pay, in the tree one round per node.
    const double sb = s * ctx->best_bound;
    const int budgetA = std::max(20, ctx->cut_limit_a - ctx->cut_used_a);
    const int budgetB = ctx->cut_limit_b - ctx->cut_used_b;
    int countA = 0, countB = 0, cutErr = 0;
    if (ip.fracCount >= 1 && ctx->cut_level_top != 0 && atRoot && rootPass < 5) {
      const double delta = std::fabs(z - zPrev);
      if (p > 0 && delta <= (std::fabs(zPrev) + 1.0) * 0.01 &&
          (ctx->is_submip || dInc >= 1e30 || delta <= 0.05 * dInc))
        break;
      const int r = cut_node_cut_driver(ctx, &countA, &countB, budgetA, budgetB, std::min(ctx->max_cut_pass_top, 10),
                                        ctx->cut_level_top, &cutErr, status, 1);
      if (cutErr) return cutErr;
      if (r == 0) break;
      zPrev = z;
      fetch = false;
      p += 1;
      continue;
    }
    if (p > 0) break;
    bool quick = ip.fracCount < 6 && depth >= ctx->cut_depth;
    if (!quick) {
      if (atRoot) break;
      const double om = std::fabs(omega - z), zs = std::fabs(sb - z), za = std::fabs(z) + 1.0;
      const bool run =
          ctx->cut_level_tree != 0 && ctx->max_cut_pass_tree >= 1 &&
          nPool - ctx->root_cut_count <
              std::max(10, static_cast<int>((ctx->root_cut_count + ctx->lpdata.nRows) * ctx->add_cut_per_tree)) &&
          (*freeBinaries > 13 || *simpleStructure == 0) && (om > (std::fabs(omega) + 1.0) * 1e-5 || depth < 3) &&
          ((depth < ctx->cut_depth && ctx->relax_count_a < 100000) ||
           (ctx->cut_freq != 0 && depth % ctx->cut_freq == 0 && zs < za * 0.001) ||
           (2 * depth < 3 * ctx->cut_depth && zs < za * 1e-6)) &&
          (!ctx->is_submip || ctx->submip_mode > 1) && std::fabs(s * nodeBound - zB) < za * 1e-4 &&
          (om > (std::fabs(omega) + 1.0) * 0.001 || zs < za * 0.1);
      if (run) {
        ctx->lastCutDepth = depth;
        const int r = cut_tree_cut_driver(ctx, &countA, &countB, budgetA, budgetB, ctx->max_cut_pass_tree,
                                          ctx->cut_level_tree, &cutErr, status);
        if (cutErr) return cutErr;
        if (r == 0) break;
        fetch = false;
        p += 1;
        continue;
      }
    }
    // e. The quick tree pass.
    if (atRoot) break;
    ctx->lastCutDepth = depth;
    if (cut_node_quick_pass(ctx, &countA, &countB, 1000, 1000, 1, ctx->cut_level_tree, &cutErr, status, cutFlag) !=
        0) {
      if (cutErr) return cutErr;
      fetch = true;
      p += 1;
      continue;
    }
    if (cutErr) return cutErr;
    // f. The enumeration heuristic on small nodes.
    const int em = ctx->enum_heu_mode;
    if (!((em == 2 || em == 4) && ip.fracCount <= 19 && *freeBinaries >= 11 && ctx->enumSuitable &&
          !(ip.fracCount > 9 && ip.fracCount >= ctx->lpdata.nRows / 10)))
      break;
    if (depth >= ctx->cut_depth && !(ctx->cut_freq != 0 && depth % std::max(ctx->cut_freq, 100) == 0)) break;
    if (em == 4) {
      err = node_common_ancestor(cur, ctx->root_node, ctx, nullptr);
      if (err) return err;
    }
    int enumCuts = 0, verdict = 0, enumErr = 0;
    const int changed = heu_enum(ctx, em == 4 ? 1 : 0, &enumCuts, &enumErr, &verdict);
    if (em == 4) {
      err = node_common_ancestor(ctx->root_node, cur, ctx, nullptr);
      if (err) return err;
    }
    if (changed == 0) {
      if (enumErr) return enumErr;
      break;
    }
    int local = 0, violated = 0;
    bnb_solve_relaxation(ctx, &local, ctx->has_time_limit ? ctx->time_limit : -1.0, -1, 4, ctx->fwork, 1,
                         &violated, 1, mip_best_bound(ctx), 1, 8);
    if (local == RELAX_UNTRUSTED || local == RELAX_NO_ANSWER || local == RELAX_UNBOUNDED) {
      verdict = -1;
      *status = RELAX_NO_ANSWER;
    } else if (local == RELAX_INFEASIBLE || local == RELAX_CUTOFF) {
      verdict = 1;
      *status = RELAX_INFEASIBLE;
    } else if (local == KXERR_ITERATION_LIMIT_REACHED || local == KXERR_USER_INTERRUPT ||
               local == KXERR_TIME_LIMIT_REACHED || local == KXERR_NOT_ENOUGH_MEMORY) {
      enumErr = local;
    } else if (verdict < 0) {
      *status = RELAX_NO_ANSWER;
    } else if (verdict > 0) {
      *status = RELAX_INFEASIBLE;
    }
    if (enumErr) return enumErr;
    fetch = true;
    p += 1;
  }
  // 15. The end stage.
  if (!ctx->lpdata.nonlinearMarked && depth > ctx->strong_branch_level &&
      (!ctx->is_submip || ctx->submip_mode > 1)) {
    if (*status != RELAX_OPTIMAL && *status != RELAX_BASIC_OPTIMAL) return 0;
    // Long active cuts that are slack at the node point leave the relaxation (they stay
    // in the pool and come back when violated); no counter of a cut phase moves.
    {
      int poolCount = 0;
      pool_get_count(w, &poolCount, nullptr);
      std::vector<int> list;
      std::vector<CutSlackPair> pairs;
      try {
        const size_t len = static_cast<size_t>(ctx->lpdata.nCols) + ctx->lpdata.nRows + poolCount + 1;
        list.resize(len);
        pairs.resize(len);
      } catch (const std::bad_alloc &) {
        return KXERR_NOT_ENOUGH_MEMORY;
      }
      (void)cut_deactivate_slack_cuts(ctx, list.data(), pairs.data(), nullptr, ctx->node_lp.x,
                                      std::max(1000.0 * ctx->feas_tol, 0.1), -1, nullptr, 30);
    }
  }
  if (*status == RELAX_BASIC_OPTIMAL && !ctx->lpdata.nonlinearMarked && !mdl_simplex_basis_available(w)) {
    resolve(12, 1);
    if (*status == RELAX_BASIC_OPTIMAL) {
      err = cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, ctx->iwork);
      if (err) *fetchFailed = 1;
    }
  }
  return err;
}
