// The root's probing loops: probing, node tightening and propagation alternate with
// re-solves of the root relaxation until nothing more changes.  A re-solve whose point
// is integral ends the root with that point; a proof that no better point exists
// closes the run at the incumbent.
#include <algorithm>
#include <cmath>

#include "mip/bnb.h"
#include "mip/prop/propagate.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

double deadline(const BnbContext *ctx) { return ctx->has_time_limit ? ctx->time_limit : -1.0; }

bool bounded(const BnbContext *ctx) { return ctx->bnb_status == 3 || ctx->use_cutoff > 0; }

bool solved(int st) { return st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL; }

void set_status(BnbContext *ctx, int status) {
  if (ctx->work_model && ctx->work_model->pMipSolution) ctx->work_model->pMipSolution->nMipStatus = status;
}

// No better point exists: the bound closes at the incumbent (or the cutoff).
void close_at_incumbent(BnbContext *ctx) {
  const double s = ctx->lpdata.objSign;
  if (ctx->bnb_status == 3)
    (void)mip_set_best_bound(ctx, ctx->incumbent_obj * s, nullptr, 0, -1.0, 0, 1, 0);
  else if (ctx->use_cutoff > 0)
    (void)mip_set_best_bound(ctx, std::max(ctx->best_bound, ctx->cutoff_value * s), nullptr, 0, -1.0, 0, 1, 0);
  (void)bnb_take_stop(ctx);
  ctx->run_state = 0;
}

// A re-solve the root status handler ended without an error closes the run at the
// incumbent, except a relaxation refused as not convex: that proves nothing, and the
// handler's state stands so that the run ends with its error.
bool closes_root(int st, int error) { return error == 0 && st != RELAX_NOT_CONVEX; }

// Propagation proved the root empty: optimal with an incumbent, else infeasible.
void root_empty(BnbContext *ctx) {
  if (ctx->bnb_status == 3) {
    close_at_incumbent(ctx);
    ctx->bnb_status = 4;
    set_status(ctx, KX_STATUS_OPTIMAL);
  } else {
    ctx->bnb_status = 2;
    set_status(ctx, KX_STATUS_INFEASIBLE);
  }
  ctx->run_state = 0;
}

void resolve(BnbContext *ctx, int *st) {
  int violated = 0;
  bnb_solve_relaxation(ctx, st, deadline(ctx), -1, 2, ctx->fwork, 0, &violated, 1, mip_best_bound(ctx), 1, 0);
  ctx->last_lp_status = *st;
}

// The re-solved point is integral and improving: it ends the root.  Returns true when
// the point was taken.
bool take_integral(BnbContext *ctx, int *error) {
  const double *x = ctx->node_lp.x;
  if (!x || ctx->lpPrimalInfeas >= ctx->feas_tol ||
      prop_is_integral(&ctx->ipdata, x, ctx->int_tol, ctx->rel_int_tol) != 0)
    return false;
  if (!(ctx->node_lp.objective * ctx->lpdata.objSign < ctx->incumbent_val)) return false;
  ctx->run_state = 0;
  int status = 0;
  (void)bnb_new_solution(ctx, x, ctx->node_lp.objective, -1, 1, 0, 0, deadline(ctx), &status, 5);
  if (status && *error == 0) *error = status;
  (void)bnb_take_stop(ctx);
  if (ctx->bnb_status == 3) {
    ctx->bnb_status = 4;
    set_status(ctx, KX_STATUS_OPTIMAL);
    bnb_publish_bound(ctx, ctx->best_bound * ctx->lpdata.objSign);
  }
  return true;
}

// The rounding heuristic on a fractional re-solved point.
int round_point(BnbContext *ctx) {
  const double *x = ctx->node_lp.x;
  if (!x || ctx->heu_level <= 0) return 0;
  const int nFrac = prop_is_integral(&ctx->ipdata, x, ctx->int_tol, ctx->rel_int_tol);
  if (nFrac <= 0) return 0;
  int found = 0;
  return rnd_round_heuristic(ctx, x, ctx->node_lp.objective, nFrac, 20, &found);
}

// Node tightening and node propagation (the global fixing, fixings only) at the root.
// A refused change of the working model ends the run with its code: the result is then
// 0, run_state 3 and *error set, and *stop tells the caller to return 1.
int tighten(BnbContext *ctx, int *error, bool *stop) {
  int e = 0;
  const int r = prop_node_tighten(ctx, &e, 0);
  *stop = e != 0;
  if (!e) return r;
  ctx->run_state = 3;
  *error = e;
  return 0;
}

int node_propagate(BnbContext *ctx, int *error, bool *stop) {
  int e = 0;
  const int r = bnb_global_redcost_fix(ctx, 0, nullptr, &e);
  *stop = e != 0;
  if (!e) return r;
  ctx->run_state = 3;
  *error = e;
  return 0;
}

void score(BnbContext *ctx) {
  bnb_score_candidates(ctx, ctx->iwork, ctx->fwork, ctx->iwork_size, ctx->fwork_size, 1);
}

int hundredths(TimeStamp t) { return t.seconds * 100 + t.milliseconds / 10; }

bool within_root_bounds(const BnbContext *ctx, double t) {
  const double *x = ctx->node_lp.x;
  if (!x || !ctx->col_lb) return true;
  for (int j = 0; j < ctx->lpdata.nCols; ++j)
    if (x[j] < ctx->col_lb[j] - t || x[j] > ctx->col_ub[j] + t) return false;
  return true;
}

}  // namespace

int mip_root_probe_round(BnbContext *ctx, int *round, int flag, int *error, char *logBuffer) {
  (void)flag;
  int result = 0, lpStatus = -1;
  *error = 0;
  const int v = prop_probe_binaries(ctx, 1, *round, 1, *round == 0, &result, error, &lpStatus);
  if (*error) {
    ctx->run_state = 3;
    return 1;
  }
  if (result < 0) {
    close_at_incumbent(ctx);
    return 1;
  }
  bool force = false;
  int tightened = 0;
  if (v != 0) {
    bool stop = false;
    tightened = tighten(ctx, error, &stop);
    if (stop) return 1;
    if (tightened < 0) {
      close_at_incumbent(ctx);
      return 1;
    }
    force = tightened > 0;
  }
  *round += 1;
  if (v == 0 && tightened == 0 && lpStatus == -1) return 0;
  int st = lpStatus;
  if (force || lpStatus < 0) resolve(ctx, &st);
  const int rs = mip_root_status(ctx, st, 0, error, logBuffer);
  if (rs == -2) return 1;
  if (rs == -1) {
    if (closes_root(st, *error)) close_at_incumbent(ctx);
    return 1;
  }
  if (*error || !solved(st)) return 0;
  if (take_integral(ctx, error)) return 1;
  *error = round_point(ctx);
  if (*error) return 1;
  if (bounded(ctx)) {
    score(ctx);
    bool stop = false;
    const int p = node_propagate(ctx, error, &stop);
    if (stop) return 1;
    if (p < 0) {
      ctx->run_state = 0;
      return 1;
    }
  }
  return 0;
}

int mip_root_probe_loop(BnbContext *ctx, int rounds, int scoring, int force, int *error, char *logBuffer,
                        int unused) {
  (void)unused;
  BbLpData &lp = ctx->lpdata;
  const double t = std::min(1e-6, ctx->feas_tol);
  *error = 0;
  for (int k = 0;; ++k) {
    int tightRow = -1;
    bool changed = false;
    if (k == 0 && scoring) {
      score(ctx);
      if (!bounded(ctx) && ctx->solver_type != 3)
        for (int i = 0; i < lp.nRows && tightRow < 0; ++i)
          if (lp.rowFlags[i] & 0x20u) tightRow = i;
      int p = 0;
      if (bounded(ctx)) {
        bool stop = false;
        p = node_propagate(ctx, error, &stop);
        if (stop) return 1;
        if (p < 0) {
          root_empty(ctx);
          return 1;
        }
      }
      if (ctx->solver_type == 3) {
        int found = 0;
        const int rc = dec_enumerate_ints(ctx, &found);
        if (rc) {
          ctx->run_state = 3;
          *error = rc;
        } else if (!found) {
          ctx->run_state = 3;
          *error = KXERR_TIME_LIMIT_REACHED;
        } else {
          *error = 0;
          root_empty(ctx);
        }
        return 1;
      }
      if (p == 0) {
        bool stop = false;
        const int tt = tighten(ctx, error, &stop);
        if (stop) return 1;
        if (tt < 0) {
          close_at_incumbent(ctx);
          return 1;
        }
        changed = tt > 0;
      } else {
        changed = true;
      }
    }
    int lpStatus = -1;
    bool forced = false;
    if (!ctx->is_submip || ctx->submip_mode > 1) {
      int result = 0;
      const int v = prop_probe_binaries(ctx, 1, k, 1, k == 0, &result, error, &lpStatus);
      if (*error) return 1;
      if (result < 0) {
        close_at_incumbent(ctx);
        return 1;
      }
      if (v != 0) changed = true;
      if (result > 0 && (result > 10 || k == 0)) {
        bool stop = false;
        const int tt = tighten(ctx, error, &stop);
        if (stop) return 1;
        if (tt < 0) {
          close_at_incumbent(ctx);
          return 1;
        }
        if (tt > 0) forced = changed = true;
      }
    }
    if (!changed && tightRow < 0 && ctx->comp_count < 1 && !force) return 0;
    int st = lpStatus;
    bool resolvedForced = false;
    for (int inner = 0;; ++inner) {
      const TimeStamp t0 = tim_now();
      if (forced || st < 0) resolve(ctx, &st);
      const TimeStamp took = tim_diff(tim_now(), t0);
      if (forced) resolvedForced = true;
      forced = false;
      const int rs = mip_root_status(ctx, st, 0, error, logBuffer);
      if (st == RELAX_NO_ANSWER && *error == 0) *error = KXERR_NUMERICAL_INSTABILITY;
      if (rs == -2) return 1;
      if (rs == -1) {
        if (closes_root(st, *error)) close_at_incumbent(ctx);
        return 1;
      }
      if (*error || !solved(st)) break;
      if (take_integral(ctx, error)) return 1;
      *error = round_point(ctx);
      if (*error) return 1;
      score(ctx);
      if (hundredths(ctx->root_lp_time) < 2 * hundredths(took)) return 0;
      if (!bounded(ctx) || inner >= 10 || resolvedForced) break;
      bool stop = false;
      const int p = node_propagate(ctx, error, &stop);
      if (stop) return 1;
      if (p < 0) {
        ctx->run_state = 0;
        return 1;
      }
      if (p == 0 || within_root_bounds(ctx, t)) break;
      forced = true;
      st = -1;
    }
    if (*error || !changed || k >= rounds || !solved(st) || resolvedForced) return 0;
  }
}
