// Best bound, time budget and objective routines shared by the whole branch and bound:
// the one way to move the best bound (mirrored into the MIP records, with the
// progress callback's chance to stop the run), the bound of the current tree, the
// deadline of a sub-step, the objective bound over the root box and a sort comparator.
#include "mip/bnb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/sep/objcut.h"
#include "mip/tree/mip_counters.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

double bnb_reported_bound(const BnbContext *ctx, double bound) {
  // A relaxation bound past the incumbent (a node or root relaxation that ends above
  // the objective cutoff) only says that no better point is left: what the host reads
  // is then the incumbent's value.  Before the first incumbent its objective is 1e30
  // in minimisation form and caps nothing.  Nodes closed unsearched within the gap
  // tolerances keep their bound: a better point may still lie below the incumbent there.
  const double b = std::fmin(std::fmin(bound, ctx->bound_cap), ctx->lpdata.objSign * ctx->incumbent_obj);
  return std::fmin(b, ctx->gap_drop_bound);
}

double mip_best_bound(const BnbContext *ctx) {
  if (ctx->tree_count > 0 && ctx->cur_tree >= 0 && ctx->tree_bound)
    return ctx->tree_bound[ctx->cur_tree];
  return ctx->best_bound;
}

int mip_set_best_bound(BnbContext *ctx, double bound, const double *point, int, double timeLimit,
                       int objCut, int finalCall, int) {
  const double s = ctx->lpdata.objSign;
  KXmodel w = ctx->work_model;
  // Per-tree bounds of decomposition mode.
  if (point && ctx->tree_count > 0 && ctx->tree_bound && ctx->tree_ends && ctx->tree_cols) {
    for (int t = 0; t < ctx->tree_count; ++t) {
      if (ctx->cur_tree != -1 && t != ctx->cur_tree) continue;
      double v = 0.0;
      for (int p = t == 0 ? 0 : ctx->tree_ends[t - 1]; p < ctx->tree_ends[t]; ++p) {
        const int j = ctx->tree_cols[p];
        v += w->padC[j] * point[j];
      }
      v *= s;
      ctx->tree_bound[t] = std::max(ctx->tree_bound[t], v);
      if (ctx->tree_type && ctx->tree_target) {
        if (ctx->tree_type[t] == 4) ctx->tree_bound[t] = s * ctx->tree_target[t];
        else if (ctx->tree_type[t] == 3)
          ctx->tree_bound[t] = std::min(ctx->tree_bound[t], s * ctx->tree_target[t]);
      }
    }
  }
  if (bound == ctx->best_bound && !finalCall) return 0;
  if (ctx->submip_mode != 0) {
    const double d = ctx->submip_mode == 1 ? ctx->parent_bound : std::max(bound, ctx->parent_bound);
    if (ctx->bnb_status == 3 && ctx->incumbent_obj * s < d) bound = ctx->incumbent_obj * s;
  }
  bound = std::min(bound, ctx->bound_cap);
  ctx->best_bound = bound;

  double gap = 0.0, timeToStop = -1.0;
  (void)bnb_current_gap(ctx, &gap, &timeToStop);
  MipSolution *ws = w ? w->pMipSolution : nullptr;
  if (ws) {
    ws->dTimeToStop = timeToStop;
    bnb_publish_progress(ctx, ws);
    if (ctx->submip_mode == 0) ws->dBestBound = s * bnb_reported_bound(ctx, ctx->best_bound);
    else if (ctx->submip_mode >= 2) ws->dBestBound = ctx->best_bound * s;
  }
  KXmodel c = ctx->caller_model;
  if (ws && c && c->pMipSolution && (!ctx->is_submip || ctx->submip_mode >= 2))
    c->pMipSolution->dBestBound = ws->dBestBound;

  // The host hears of the new bound on the caller's model when there is one.
  KXmodel target = c ? c : w;
  int rc = 0;
  if (target && target->pMipSolution) {
    MipSolution *ts = target->pMipSolution;
    ts->nNewIpSol = finalCall ? 11 : 9;
    if (target == c) {
      ts->dTimeToStop = timeToStop;
      ts->nActiveNodes = ctx->open_nodes + ctx->parent_open_nodes;
    }
    bnb_publish_counters(ctx, ts);
    const int a = env_callback_dispatch(target, ctx->start_stamp, timeLimit, KX_LOC_MIP, 1);
    ts->nNewIpSol = 0;
    if (a < 0) rc = KXERR_USER_INTERRUPT;
    else if (a > 0) rc = KXERR_TIME_LIMIT_REACHED;
  }
  if (objCut) (void)sep_objective_cut_follow(ctx);
  if (rc) bnb_keep_stop(ctx, rc);
  return rc;
}

double mip_time_budget(const BnbContext *ctx, double limit, double cap) {
  double allowance = cap;
  if (limit > -1.0) allowance = std::max(0.1, std::min(limit / 2.0, cap));
  return tim_to_seconds(tim_diff(tim_now(), ctx->start_stamp)) + allowance;
}

double mip_objective_box_bound(const BnbContext *ctx, const double *a, const double *b) {
  const KXmodel w = ctx->work_model;
  const double s = ctx->lpdata.objSign;
  double sum = 0.0;
  for (int j = 0; j < ctx->lpdata.nCols; ++j) {
    const double c = w->padC[j];
    if (a[j] == b[j]) {
      sum += c * a[j];
      continue;
    }
    if (!(std::fabs(c) > ctx->zero_tol)) continue;
    const double l = ctx->col_lb[j], u = ctx->col_ub[j];
    if (s * c < 0.0) sum += c * u;
    else if (l > -1e30) sum += c * l;
  }
  return sum;
}

int mip_cmp_trunc_abs_desc(const void *p, const void *q) {
  double x, y;
  std::memcpy(&x, p, sizeof x);
  std::memcpy(&y, q, sizeof y);
  // Magnitudes beyond the int range saturate, so that they sort first among themselves.
  auto trunc_abs = [](double v) -> long long {
    const double a = std::fabs(v);
    return a >= 2147483647.0 ? 2147483647LL : static_cast<long long>(a);
  };
  const long long a = trunc_abs(x), b = trunc_abs(y);
  return a > b ? -1 : a < b ? 1 : 0;
}
