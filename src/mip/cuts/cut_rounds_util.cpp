// Small routines shared by the cut drivers: the pool count, the cut-loop log lines, the
// node relaxation solve as the cut code calls it, and the integrality test of a point.
#include <cmath>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/tree/tree.h"
#include "model/model.h"

int cut_pool_count(const BnbContext *ctx) {
  int c = 0;
  if (ctx && ctx->work_model) pool_get_count(ctx->work_model, &c, nullptr);
  return c;
}

int cut_output_allowed(const BnbContext *ctx) { return !ctx->is_submip || ctx->submip_mode > 1; }

void cut_log(BnbContext *ctx, const char *text) {
  KXmodel w = ctx->work_model;
  if (ctx->print_level > 1 && cut_output_allowed(ctx) && w && w->pfLogRelay)
    w->pfLogRelay(w, text, w->pvLogData);
}

int cut_solve(BnbContext *ctx, int site) {
  int status = 0, violated = 0;
  (void)prop_work_grow(ctx);
  bnb_solve_relaxation(ctx, &status, ctx->has_time_limit ? ctx->time_limit : -1.0, -1, 4, ctx->fwork, 1,
                       &violated, 1, mip_best_bound(ctx), 1, site);
  return status;
}

int cut_point_integral(BnbContext *ctx, const double *x) {
  return prop_is_integral(&ctx->ipdata, x, ctx->int_tol, ctx->rel_int_tol) == 0 ? 1 : 0;
}
