// The node LP solution record: allocation, release and the refresh from the working
// model after a relaxation solve.
#include "mip/node_lp_solution.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "mip/bb_context.h"
#include "mip/mip_pending.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/mem.h"

// Carries one relaxation's solution from the working model into a record that owns its memory.
// cut_alloc_node_lp_solution comes first, because cut_fetch_lp_solution refuses a record without
// x; the same record can then be refreshed after each solve until cut_free_node_lp_solution
// releases it. A refresh reads the objective, primal values and slacks, then on request the duals
// and reduced costs with tiny wrong-signed values cleared. It ends with the interior-point copy,
// which is measured against the primal values just read.
int cut_alloc_node_lp_solution(NodeLpSolution *sol, int n, int m, int ipmWanted) {
  std::memset(static_cast<void *>(sol), 0, sizeof *sol);
  sol->n = n;
  sol->m = m;
  sol->ipm_wanted = ipmWanted;
  // One block holds four arrays end to end: x, slacks, reduced costs and duals. With n = 3 and m =
  // 2 it has 10 doubles, and the later arrays start at offsets 3, 5 and 8. The cast comes before
  // the sum so that large dimensions do not overflow int.
  const mem_count_t total = 2 * (static_cast<mem_count_t>(n) + static_cast<mem_count_t>(m));
  if (total == 0) return 0;
  if (mem_calloc_doubles(&sol->x, total, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  sol->slacks = sol->x + n;
  sol->reduced_costs = sol->slacks + m;
  sol->duals = sol->reduced_costs + n;
  return 0;
}

// Three blocks are owned: x, ipm_duals and ipm_x. The other pointers are views into them and are
// nulled so that none is left dangling. The record itself stays with the caller.
void cut_free_node_lp_solution(NodeLpSolution *sol) {
  if (!sol) return;
  mem_free(&sol->x);
  mem_free(&sol->ipm_duals);
  mem_free(&sol->ipm_x);
  sol->slacks = sol->reduced_costs = sol->duals = nullptr;
  sol->ipm_slacks = sol->ipm_reduced_costs = nullptr;
  sol->ipm_valid = 0;
}

namespace {

// A failed query counts as not linear, which sends the caller to the cleanup that needs no basis.
bool model_is_linear(KXmodel m) {
  int nq = 0, ncone = 0, nnl = 0, nobj = 0;
  if (KXgetDimensions(m, nullptr, nullptr, nullptr, nullptr, &nq, &ncone, &nnl, &nobj, nullptr,
                      nullptr, nullptr) != 0)
    return false;
  return nq == 0 && ncone == 0 && nnl == 0 && nobj == 0;
}

// The interior-point part: kept beside the final solution for linear models.
void fetch_ipm(NodeLpSolution *sol, BnbContext *ctx, KXmodel model) {
  if (!sol->ipm_wanted) {
    sol->ipm_valid = 0;
    return;
  }
  int st = 13;
  // Without an interior-point result, ipm_valid is cleared but buffers from an earlier refresh
  // stay allocated for the next one.
  if (KXgetInfo(model, KX_IINFO_IPM_STATUS, &st) != 0 || st == KX_STATUS_UNLOADED ||
      st == KX_STATUS_LOADED) {
    sol->ipm_valid = 0;
    return;
  }
  const int n = sol->n, m = sol->m;
  // The buffers are made at the first available result and reused afterwards, so ipm_pool_count
  // stays the pool size at that moment, not the current one.
  if (!sol->ipm_x) {
    int cuts = 0;
    pool_get_count(model, &cuts, nullptr);
    sol->ipm_pool_count = cuts;
    if (mem_calloc_doubles(&sol->ipm_x, 2 * static_cast<mem_count_t>(n) + m + 1, MEM_HERE) != 0 ||
        mem_calloc_doubles(&sol->ipm_duals, static_cast<mem_count_t>(m) + cuts + 1, MEM_HERE) != 0) {
      // Clearing ipm_wanted makes later refreshes stop at the first test instead of trying the
      // allocation again; the rest of the solution remains usable.
      mem_free(&sol->ipm_x);
      mem_free(&sol->ipm_duals);
      sol->ipm_wanted = sol->ipm_valid = 0;
      return;
    }
    sol->ipm_slacks = sol->ipm_x + n;
    sol->ipm_reduced_costs = sol->ipm_slacks + m;
  }
  sol->ipm_status = st;
  (void)KXgetInfo(model, KX_DINFO_IPM_POBJ, &sol->ipm_primal_objective);
  (void)KXgetInfo(model, KX_DINFO_IPM_DOBJ, &sol->ipm_dual_objective);
  (void)KXgetInfo(model, KX_DINFO_IPM_PINFEAS, &sol->ipm_primal_infeasibility);
  (void)KXgetInfo(model, KX_DINFO_IPM_DINFEAS, &sol->ipm_dual_infeasibility);
  (void)KXgetSolution(model, KX_SOLUTION_PRIMAL_IPM, sol->ipm_x);
  (void)KXgetSolution(model, KX_SOLUTION_REDCOST_IPM, sol->ipm_reduced_costs);
  const double s = ctx->lpdata.objSign;
  // Takes the column bound terms out of the dual objective. A reduced cost is paired with the
  // lower bound when s * r is nonnegative, otherwise with the upper bound, and bounds at or beyond
  // 1e30 in size are skipped. With s = 1, r = 2 and lower bound 3 the value falls by 6; with r =
  // -1 and upper bound 4 it rises by 4.
  for (int j = 0; j < n && j < model->nVars; ++j) {
    const double r = sol->ipm_reduced_costs[j];
    if (s * r >= 0.0 && model->padL[j] > -1e30) sol->ipm_dual_objective -= r * model->padL[j];
    else if (s * r < 0.0 && model->padU[j] < 1e30) sol->ipm_dual_objective -= r * model->padU[j];
  }
  double d2 = 0.0;
  // Euclidean distance between the interior-point and final primal points: differences of 3 and 4
  // give 5. It needs sol->x from the same refresh.
  for (int j = 0; j < n; ++j) {
    const double d = sol->ipm_x[j] - sol->x[j];
    d2 += d * d;
  }
  sol->ipm_distance = std::sqrt(d2);
  const LpNlpSolution *lps = model->pSolution;
  if (lps && lps->padIpmS && lps->padIpmY)
    for (int i = 0; i < m && i < lps->nConsCap; ++i) {
      sol->ipm_slacks[i] = lps->padIpmS[i];
      sol->ipm_duals[i] = lps->padIpmY[i];
    }
  sol->ipm_valid = 1;
}

}  // namespace

int cut_fetch_lp_solution(NodeLpSolution *sol, BnbContext *ctx, int wantDuals, int *colBasis) {
  KXmodel model = ctx->work_model;
  if (!model || !sol->x) return KXERR_INTERNAL_ERROR;
  const int n = sol->n, m = sol->m;
  if (KXgetObjective(model, &sol->objective) != 0) return KXERR_INTERNAL_ERROR;
  if (KXgetPrimalSolution(model, sol->x) != 0) return KXERR_INTERNAL_ERROR;
  const LpNlpSolution *lps = model->pSolution;
  if (sol->slacks && m >= 1 && lps && lps->padS)
    for (int i = 0; i < m && i < lps->nConsCap; ++i) sol->slacks[i] = lps->padS[i];
  (void)KXgetSolutionInfo(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, &sol->primal_infeasibility,
                          &sol->dual_infeasibility);
  int result = 0;
  if (wantDuals && sol->reduced_costs) {
    int objSense = 1;
    if (KXgetModelIntParameter(model, KX_IPARAM_OBJSENSE, &objSense) != 0) objSense = 1;
    // Multiplying by sense puts reduced costs in minimization form, so the sign tests below serve
    // both objective directions.
    const double sense = objSense == -1 ? -1.0 : 1.0;
    if (KXgetReducedCosts(model, sol->reduced_costs) != 0) return KXERR_INTERNAL_ERROR;
    // The row dual bound is taken from the solution read here.  The one kept by the last
    // relaxation call is stale after a re-solve that went past it (a cut round's), and
    // paired with these reduced costs it would bound the objective below the optimum.
    ctx->rowDualBound = bnb_row_dual_bound(ctx, &ctx->rowDualBoundLocal, RELAX_OPTIMAL);
    sol->dual_bound = ctx->rowDualBound;
    sol->dual_bound_flag = ctx->rowDualBoundLocal;
    double *d = sol->reduced_costs;
    const double *lb = model->padL, *ub = model->padU;
    bool basisKnown = false;
    if (colBasis && model_is_linear(model)) {
      const int rb = KXgetBasis(model, colBasis, nullptr);
      if (rb == 0) {
        basisKnown = true;
        for (int j = 0; j < n; ++j) {
          // Fixed columns are left alone, since either sign is valid for them, and so are values
          // of 1e-8 or more, which are not treated as noise.
          if (lb[j] == ub[j] || !(std::fabs(sense * d[j]) < 1e-8)) continue;
          const int b = colBasis[j];
          const double sd = sense * d[j];
          // Clears what the basis contradicts: a basic column, one at its lower bound with
          // negative sd, or one at its upper bound with positive sd. When minimizing, -3e-9 at the
          // lower bound becomes 0 while +3e-9 stays.
          if (b >= 0 || (b == KX_BASTYPE_ATLO && sd < 0.0) || (b == KX_BASTYPE_ATUP && sd > 0.0) ||
              (b < 0 && b != KX_BASTYPE_ATLO && b != KX_BASTYPE_ATUP))
            d[j] = 0.0;
        }
      } else {
        // The basis error is returned at the end, but the refresh goes on with the test on primal
        // values below.
        result = rb;
      }
    }
    if (colBasis && !basisKnown) {
      double tol = 1e-7;
      (void)KXgetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, &tol);
      // Without a basis, the position of x decides. With bounds 0 and 1, x = 0.4 lies strictly
      // inside and loses its tiny reduced cost; x = 0 loses it only if sd is negative.
      for (int j = 0; j < n; ++j) {
        const double sd = sense * d[j];
        if (!(std::fabs(sd) < 1e-8)) continue;
        const double lo = lb[j] + tol, hi = ub[j] - tol, xj = sol->x[j];
        if ((lo < xj && xj < hi) || (xj >= hi && sd > 0.0) || (xj <= lo && sd < 0.0)) d[j] = 0.0;
      }
    }
    // Duals of the model's rows; a basic row's dual is noise.
    std::vector<int> rowBasis;
    if (basisKnown && m > 0) {
      // Sized by the LP's row count rather than m, because the basis call fills a status for each
      // LP row. If that call fails, the vector is emptied and the duals are copied unfiltered.
      rowBasis.assign(static_cast<size_t>(mdl_lp_row_count(model)) + 1, -1);
      if (KXgetBasis(model, nullptr, rowBasis.data()) != 0) rowBasis.clear();
    }
    if (lps && lps->padY)
      for (int i = 0; i < m && i < lps->nConsCap; ++i)
        sol->duals[i] = (!rowBasis.empty() && rowBasis[i] >= 0) ? 0.0 : lps->padY[i];
  }
  fetch_ipm(sol, ctx, model);
  return result;
}
