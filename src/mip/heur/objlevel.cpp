// The objective-level search: when the objective values of integer points lie on a
// lattice, the objective is fixed at the lowest value the best bound allows by an
// "OBJ" equality row, a bounded sub-MIP tells whether a point reaches it, and the bound
// rises by one step until a point is found or the gap closes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/bnb.h"
#include "mip/heur/heur.h"
#include "mip/heur/submip_run.h"
#include "mip/tree/node.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

void raise_bound(BnbContext *ctx, double b) { (void)mip_set_best_bound(ctx, b, nullptr, 0, -1.0, 0, 0, 0); }

// Installs the "OBJ" row sum (s c_j) x_j >= rhs when the context has none.  1 when the
// search can go on, 0 when it is skipped; *rc receives a work-area failure.
int install_obj_cut(BnbContext *ctx, double c0, int *rc) {
  KXmodel w = ctx->work_model;
  const BbLpData &lp = ctx->lpdata;
  const double s = lp.objSign;
  const double r = node_round_objbound(ctx, ctx->best_bound) - s * c0;
  if (10.0 * std::fabs(r) > 1e8) return 0;
  const double step = ctx->obj_step;
  const double rhs = step * std::ceil(r / step - ctx->int_tol);
  const int cnt = lp.objCount;
  int fixed = 0;
  std::vector<double> coef(static_cast<size_t>(cnt) + 1, 0.0);
  for (int k = 0; k < cnt; ++k) {
    const int j = lp.objIndex[static_cast<size_t>(k)];
    if (w->padL[j] == w->padU[j]) ++fixed;
    coef[static_cast<size_t>(k)] = s * lp.objValue[static_cast<size_t>(k)];
  }
  if (fixed == cnt) {
    ctx->branch_rule = 2;
    return 0;
  }
  int added = 0;
  const int res = cut_add_cut(ctx, std::max(ctx->cut_row_cap, 1), -1, 1e-10, rhs, cnt, lp.objIndex.data(),
                              coef.data(), &added, 0, nullptr, 0, "OBJ");
  if (res != 1) return 0;
  *rc = prop_work_grow(ctx);
  ctx->obj_cut_rhs = s * c0 + rhs;
  ctx->obj_cut_flags |= 2u;
  int count = 0;
  pool_get_count(w, &count, nullptr);
  ctx->obj_cut_ref = count;
  return 1;
}

int map_failure(BnbContext *ctx, int rc) {
  switch (rc) {
    case KXERR_NOT_ENOUGH_MEMORY:
    case KXERR_INTERNAL_ERROR:
    case KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND: ctx->run_state = 3; return rc;
    case KXERR_ITERATION_LIMIT_REACHED: ctx->run_state = 7; return rc;
    case KXERR_TIME_LIMIT_REACHED: ctx->run_state = 1; return rc;
    case KXERR_USER_INTERRUPT: ctx->run_state = 2; return rc;
    default: return 0;
  }
}

int objlevel(BnbContext *ctx, double T, int *optimal) {
  KXmodel w = ctx->work_model;
  MipSolution *ms = w->pMipSolution;
  const BbLpData &lp = ctx->lpdata;
  const double s = lp.objSign;
  const int n = lp.nCols;
  if (!ms) return 0;
  if (ctx->obj_step <= 0.0 || 10.0 * std::fabs(ctx->best_bound) > 1e8) return 0;
  const double c0 = w->dObjConst;
  int result = 0;
  if (!(ctx->obj_cut_flags & 2u) || ctx->obj_cut_ref == 0) {
    if (!install_obj_cut(ctx, c0, &result)) return 0;
  }
  const int k = std::abs(ctx->obj_cut_ref) - 1;
  const char eq = 'E', ge = 'G';
  HeuParamGuard params(w);
  (void)params.saveInt(KX_IPARAM_MIP_HEULEVEL);
  (void)params.saveInt(KX_IPARAM_MIP_BRANCHRULE);
  (void)params.saveInt(KX_IPARAM_MIP_NODESELRULE);
  (void)params.saveInt(KX_IPARAM_MIP_STRONGBRANCHLEVEL);
  (void)pool_set_senses(w, 1, &k, &eq);
  (void)params.setInt(KX_IPARAM_MIP_HEULEVEL, 1);
  (void)params.setInt(KX_IPARAM_MIP_BRANCHRULE, 2);
  (void)params.setInt(KX_IPARAM_MIP_NODESELRULE, 1);
  if (ctx->fwork) std::fill(ctx->fwork, ctx->fwork + std::min(n, ctx->fwork_size), 0.0);
  if (ctx->iwork)
    for (int j = 0; j < std::min(n, ctx->iwork_size); ++j) ctx->iwork[j] = j;
  (void)pool_activate_cuts(w, 1, &k);

  std::vector<double> keep(static_cast<size_t>(n) + 1, 0.0);
  HeuKnown known;
  for (int guard = 0; result == 0; ++guard) {
    const double level = node_round_objbound(ctx, ctx->best_bound) - s * c0;
    (void)pool_set_rhs(w, 1, &k, &level);
    heu_known_point(ctx, &known, keep.data());
    const double bound0 = heu_bound_for_child(ctx);
    // Closed: the gap is met or the bound reached the known value.  Without a known
    // value (best 0.0) the bound alone proves nothing.
    if (bnb_gap_satisfied(ctx) || (known.cutoffCode != 0 && ctx->best_bound >= s * known.best)) {
      if (ctx->bnb_status == 3 && ms->nMipStatus == KX_STATUS_FEASIBLE) {
        ms->nMipStatus = KX_STATUS_OPTIMAL;
        *optimal = 1;
        ctx->run_state = 0;
      }
      break;
    }
    HeuPoolDetach pool;
    const int mergeRc = heu_pool_detach(w, &pool);
    const double tts = heu_refresh_gap(ctx);
    const bool relaxed = node_relax_equalities(ctx) != 0;
    SubMipSettings set = heu_nested_settings(ctx, known.cutoffCode, known.best);
    set.time_limit = T + 2.0;
    set.time_limit_orig = T;
    set.aopt_time_limit = tts;
    set.gap_time_limit = -1.0;
    set.presolve_level = 250;
    double bound = bound0;
    int rc = mergeRc;
    if (!rc) rc = heu_call_submip(ctx, &set, &bound, nullptr, nullptr, nullptr);
    if (relaxed) node_restore_equalities(ctx);
    heu_pool_attach(w, &pool, 0);
    if (!ctx->is_submip && rc == 0) raise_bound(ctx, std::max(bound, ctx->best_bound));
    int newRc = 0;
    bool raise = false;
    if (ms->nMipStatus == KX_STATUS_OPTIMAL || ms->nMipStatus == KX_STATUS_FEASIBLE ||
        ms->nMipStatus == 8) {
      ms->nMipStatus = KX_STATUS_FEASIBLE;
      const double znew = ms->dMipObj;
      if (known.hasPoint && s * known.saved <= s * znew) {
        // The nested search had the held point as its cutoff: put it back.  (The
        // search state stays 3: the node loop goes on and reads 3 as "incumbent".)
        heu_put_back(ctx, known.saved, keep.data());
      } else {
        std::memcpy(keep.data(), ms->padX, sizeof(double) * static_cast<size_t>(n));
        (void)bnb_new_solution(ctx, keep.data(), znew, -1, 0, 0, 0, -1.0, &newRc, 7);
        raise = true;
      }
    } else {
      if (known.hasPoint) heu_put_back(ctx, known.saved, keep.data());
      raise = rc == 0;
    }
    if (raise) {
      raise_bound(ctx, ctx->best_bound + ctx->obj_improve_min);
      if (bnb_gap_satisfied(ctx) || node_round_objbound(ctx, ctx->best_bound) > ctx->incumbent_val) {
        if (ctx->bnb_status == 3 && ms->nMipStatus == KX_STATUS_FEASIBLE) {
          ms->nMipStatus = KX_STATUS_OPTIMAL;
          *optimal = 1;
          ctx->run_state = 0;
        }
        break;
      }
    }
    if (newRc == KXERR_USER_INTERRUPT) ctx->run_state = 2;
    if (rc != 0 && newRc != KXERR_USER_INTERRUPT) {
      result = map_failure(ctx, rc);
      break;
    }
    // A held point no worse than the nested search's: the same level would be tried
    // again with the same outcome, so the search ends here.
    if (!raise && rc == 0) break;
    if (guard > 100000) break;
  }

  // The objective, the "OBJ" row as a bound row at the final level, the parameters.
  if (lp.objCount > 0)
    (void)KXmodifyObjective(w, lp.objCount, lp.objIndex.data(), lp.objValue.data());
  (void)KXmodifyObjConstant(w, c0);
  const double last = node_round_objbound(ctx, ctx->best_bound) - s * c0;
  (void)pool_set_rhs(w, 1, &k, &last);
  (void)pool_set_senses(w, 1, &k, &ge);
  const int prc = params.restoreAll();
  return result ? result : prc;
}

}  // namespace

int heu_objlevel_search(BnbContext *ctx, double timeValue, int mode, int *optimal) {
  (void)mode;
  *optimal = 0;
  try {
    return objlevel(ctx, timeValue < 0.0 ? -1.0 : timeValue, optimal);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
