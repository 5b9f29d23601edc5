// The node cut loop: after the node's relaxation is solved it reads the node solution,
// prunes the node by its bound, counts the free columns, tests the point for
// integrality and builds the fractional candidate list, runs the rounding heuristic,
// and re-solves an answer it cannot trust before giving the node up.  The local
// strengthening, pool cuts and cut rounds of the loop are not made yet.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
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

}  // namespace

int bnb_node_cut_loop(BnbContext *ctx, double timeLimit, int, int, int *status, int *fetchFailed,
                      int *freeBinaries, int *generalInts, int *freeContinuous, int *fixedBinaries,
                      int *simpleStructure, int *integralCount, int *marginalCount, int *stop,
                      double objStep, int) {
  KXmodel w = ctx->work_model;
  BbIpData &ip = ctx->ipdata;
  const double s = ctx->lpdata.objSign;
  *stop = 0;
  int p = 0;
  bool fetch = true, firstFailure = false;
  double bound = 0.0, omega = 0.0;
  bnb_best_pair(ctx, &bound, &omega);
  int err = 0;
  auto resolve = [&](int site, int inexact) {
    int violated = 0;
    bnb_solve_relaxation(ctx, status, timeLimit, -1, 4, ctx->fwork, inexact, &violated, 1,
                         mip_best_bound(ctx), 1, site);
    fetch = true;
  };
  for (;;) {
    // 1. Only a node with a point is worked on.
    if (!has_point(*status)) break;
    // 4. The node solution.
    if (fetch) {
      err = cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, ctx->iwork);
      if (err) {
        *fetchFailed = 1;
        return err;
      }
      fetch = false;
    }
    const double z = ctx->node_lp.objective;
    // 5. Pruning by bound (the best objective is in the model's sense).
    if (*status != RELAX_UNTRUSTED &&
        (s * z > s * omega ||
         (objStep != 0.0 && node_round_to_step(ctx, s * z, objStep) >= s * ctx->incumbent_obj))) {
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
      err = rnd_round_heuristic(ctx, ctx->node_lp.x, z, nFrac, 1, &found);
      return found != 0;
    };
    auto after_solution = [&]() {
      const int r = bnb_global_redcost_fix(ctx, 1);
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
          ctx->search_mode_flag = 0;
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
    // 11. A re-solve after a heuristic solution or a failed rounding.
    if (resolveWanted) {
      resolve(14, 1);
      continue;
    }
    // 12. The extra re-solves of an answer without a usable integral point.
    if (ip.fracCount < 0 || (*status == RELAX_UNTRUSTED && (ip.fracCount == 0 || !blockFrac))) {
      if (p == 0) {
        ctx->search_mode_flag = 0;
        if (ctx->extra_resolve_state == 0) ctx->extra_resolve_state = 1;
        resolve(15, 0);
      } else if (p == 1) {
        ctx->extra_resolve_state = 2;
        ctx->search_mode_flag = 0;
        const int kept = ctx->top_opt;
        ctx->top_opt = 3;
        resolve(16, 1);
        ctx->top_opt = kept;
      } else {
        *status = RELAX_NO_ANSWER;
        break;
      }
      p += 1;
      continue;
    }
    // 13. and 14. Pool cuts, local strengthening and cut rounds are not made yet.
    break;
  }
  // 15. The end stage.
  if (*status == RELAX_BASIC_OPTIMAL && !ctx->lpdata.nonlinearMarked && !mdl_simplex_basis_available(w)) {
    resolve(12, 1);
    if (*status == RELAX_BASIC_OPTIMAL) {
      err = cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, ctx->iwork);
      if (err) *fetchFailed = 1;
    }
  }
  return err;
}
