// The exclusion row of the root improvement search: a row proved valid by a settled
// neighbourhood goes into the working model (a one-column row on an integer column as a
// bound change, any other row as a "HEU" pool row), and the root relaxation is re-solved
// up to four times with propagation and probing in between, raising the best bound.
#include "mip/heur/root_improve.h"

#include <cmath>

#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/mip_pending.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "runtime/callback.h"

namespace {

double time_limit_of(const BnbContext *ctx) { return ctx->has_time_limit ? ctx->time_limit : -1.0; }

// One-column row a x_j >= rhs on an integer column: the bound it implies, when tighter.
// 1 when the bound moved, else 0.
int tighten_one_column(BnbContext *ctx, int j, double a, double rhs) {
  BbIpData &ip = ctx->ipdata;
  const int k = ip.colToInt ? ip.colToInt[j] : -1;
  if (k < 0 || a == 0.0) return 0;
  double v = rhs / a;
  v = std::trunc(v > 0 ? v + kHeuIntValueTol : v - kHeuIntValueTol);
  if (!(std::fabs(v) < 2e9)) return 0;
  const int iv = static_cast<int>(v);
  BnbChange chg = BnbChange();
  chg.index = j;
  chg.new_ = iv;
  int inf = 0;
  if (a > 0) {
    if (iv <= ip.intLower[k]) return 0;
    chg.old = ip.intLower[k];
    chg.kind = CHG_INT_LB;
    (void)node_int_lb_set(&chg, ctx, 0, 0, &inf);
    ctx->col_lb[j] = v;
  } else {
    if (iv >= ip.intUpper[k]) return 0;
    chg.old = ip.intUpper[k];
    chg.kind = CHG_INT_UB;
    (void)node_int_ub_set(&chg, ctx, 0, 0, &inf);
    ctx->col_ub[j] = v;
  }
  if (ctx->col_lb[j] == ctx->col_ub[j]) ctx->cut_fix_count += 1;
  return 1;
}

enum class Solved { kOptimal, kStop };

// The status of a root re-solve: optimal ones refresh the node record, the best bound and
// the branching scores.
Solved after_solve(BnbContext *ctx, int st, int nnz, int *errorCode, int *finished) {
  if (st == KXERR_USER_INTERRUPT || st == KXERR_TIME_LIMIT_REACHED) *errorCode = st;
  if ((st == RELAX_INFEASIBLE || st == RELAX_CUTOFF) && nnz != 0) *finished = 1;
  if (st != RELAX_OPTIMAL && st != RELAX_BASIC_OPTIMAL) return Solved::kStop;
  if (const int e = cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr)) {
    *errorCode = e;
    return Solved::kStop;
  }
  const double z = ctx->lpdata.objSign * ctx->node_lp.objective;
  if (z > mip_best_bound(ctx)) {
    if (const int e = mip_set_best_bound(ctx, z, nullptr, 0, time_limit_of(ctx), 0, 0, 9)) {
      *errorCode = e;
      return Solved::kStop;
    }
  }
  bnb_score_candidates(ctx, ctx->iwork, ctx->fwork, ctx->iwork_size, ctx->fwork_size, 0);
  return Solved::kOptimal;
}

}  // namespace

int heu_root_propagate(BnbContext *ctx, int *error) {
  int e = 0;
  const int r = bnb_global_redcost_fix(ctx, 1, nullptr, &e);
  if (e && !*error) *error = e;
  return e ? 0 : r;
}

int heu_add_exclusion_row(BnbContext *ctx, int cutRoom, int *cutsAdded, int nnz, const int *idx, const double *coef,
                          double rhs, int *errorCode, int *finished, int resolve, int propagate, int *fixCount,
                          int *rowIndex, int improved, int noRow) {
  const double savedObjective = ctx->node_lp.objective;
  *rowIndex = -1;
  int result = 0;
  bool resolveNow = true;
  if (!noRow) {
    if (*cutsAdded >= cutRoom || nnz <= 0 || cutRoom == 0 || *errorCode) {
      resolveNow = false;
    } else if (nnz == 1 && ctx->cut_node_depth == 0) {
      result = tighten_one_column(ctx, idx[0], coef[0], rhs);
      resolveNow = result > 0;
    } else {
      if (cut_add_cut(ctx, cutRoom, -1, 1e-10, rhs, nnz, idx, coef, cutsAdded, 0, nullptr, 0, "HEU") != 1) {
        resolveNow = false;
      } else {
        int pool = 0;
        pool_get_count(ctx->work_model, &pool, nullptr);
        *rowIndex = pool - 1;
        if (const int e = prop_work_grow(ctx)) *errorCode = e;
        result = 2;
      }
    }
  }
  if (resolveNow && !*errorCode && !*finished && resolve) {
    if (propagate) {
      const int p = heu_root_propagate(ctx, errorCode);
      if (p > 0) *fixCount += p;
      else if (p < 0) *finished = 1;
    }
    bool firstProbe = true;
    for (int pass = 0; pass < 4 && !*errorCode; ++pass) {
      int st = 0, viol = 0;
      bnb_solve_relaxation(ctx, &st, time_limit_of(ctx), -1, 4, ctx->fwork, 0, &viol, 0, mip_best_bound(ctx), 0, 4);
      bool stop = false, next = false;
      // Probing that re-solves the relaxation hands its status back without a new pass
      // (a bounded number of times).
      for (int again = 0; !stop && !next; ++again) {
        if (again == 16) {
          stop = true;
          break;
        }
        if (after_solve(ctx, st, nnz, errorCode, finished) == Solved::kStop) {
          result = 0;
          stop = true;
          break;
        }
        if (!propagate) {
          stop = true;
          break;
        }
        int r = heu_root_propagate(ctx, errorCode);
        if (r == 0) {
          stop = true;
          break;
        }
        r = heu_root_propagate(ctx, errorCode);
        if (r < 0) {
          *finished = 1;
          stop = true;
          break;
        }
        int changed = 0, perr = 0, lpStatus = -1;
        (void)prop_probe_binaries(ctx, 1, pass, firstProbe ? improved : 0, 1, &changed, &perr, &lpStatus);
        firstProbe = false;
        if (changed > 0) *fixCount += changed;
        else if (changed < 0) r = -1;
        if (perr) {
          *errorCode = perr;
          stop = true;
          break;
        }
        if (lpStatus != -1 && r >= 0) {
          st = lpStatus;
          continue;
        }
        if (r == 0) stop = true;
        else if (r < 0) *finished = 1, stop = true;
        else *fixCount += r, next = true;
      }
      if (stop) break;
    }
  }
  if (result > 0 && !noRow && !*errorCode) {
    if (const int e = prop_work_grow(ctx)) {
      *errorCode = e;
      ctx->node_lp.objective = savedObjective;
      return result;
    }
  }
  if (*errorCode) {
    ctx->node_lp.objective = savedObjective;
  } else {
    if (*finished) ctx->node_lp.objective = savedObjective;
    const int a = env_callback_dispatch(ctx->work_model, ctx->start_stamp, time_limit_of(ctx), KX_LOC_MIP, 0);
    if (a > 0) *errorCode = KXERR_TIME_LIMIT_REACHED;
    else if (a < 0) *errorCode = KXERR_USER_INTERRUPT;
  }
  return result;
}
