// Small routines shared by the cut drivers: the pool count, the cut-loop log lines, the
// node relaxation solve as the cut code calls it, and the integrality test of a point.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/tree/node.h"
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
  // The callers close the root or node they re-solve on an infeasible answer.  When the
  // answer is the local solver's "locally infeasible" that closure is noted as the node
  // loop notes it: over a relaxation that is not convex it proves nothing.
  if (status == RELAX_INFEASIBLE && ctx->relax_local_infeasible) ctx->local_infeasible_closed = 1;
  return status;
}

int cut_point_integral(BnbContext *ctx, const double *x) {
  return prop_is_integral(&ctx->ipdata, x, ctx->int_tol, ctx->rel_int_tol) == 0 ? 1 : 0;
}

const double *cut_sep_lb(const BnbContext *ctx) {
  if (ctx->cut_node_depth == 0) return ctx->work_model->padL;
  return ctx->cut_global_lb.size() >= static_cast<size_t>(ctx->lpdata.nCols) && ctx->lpdata.nCols > 0
             ? ctx->cut_global_lb.data()
             : nullptr;
}

const double *cut_sep_ub(const BnbContext *ctx) {
  if (ctx->cut_node_depth == 0) return ctx->work_model->padU;
  return ctx->cut_global_ub.size() >= static_cast<size_t>(ctx->lpdata.nCols) && ctx->lpdata.nCols > 0
             ? ctx->cut_global_ub.data()
             : nullptr;
}

int cut_current_depth(BnbContext *ctx) {
  if (!ctx->tree_started || ctx->cur_node < 0) return 0;
  const BnbNode *nd = node_ptr(&ctx->node_pool, ctx->cur_node);
  return nd ? nd->depth : 0;
}

CutDepthScope::CutDepthScope(BnbContext *c) : ctx(c), saved(c->cut_node_depth) {
  ctx->cut_node_depth = cut_current_depth(ctx);
}

CutDepthScope::~CutDepthScope() { ctx->cut_node_depth = saved; }

// The objective's structure over the integer columns: the number of distinct
// coefficient magnitudes (counted up to 11) and whether every column with a cost is
// integer with an integral cost.
void cut_objective_classes(const BnbContext *ctx, int *classes, bool *allInteger) {
  KXmodel w = ctx->work_model;
  const BbIpData &ip = ctx->ipdata;
  const int n = ctx->lpdata.nCols;
  std::vector<double> seen;
  *allInteger = true;
  for (int j = 0; j < n && j < w->nVars; ++j) {
    const double c = w->padC ? w->padC[j] : 0.0;
    if (c == 0.0) continue;
    const bool isInt = ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
    if (!isInt || c != std::floor(c)) *allInteger = false;
    if (!isInt || seen.size() > 10) continue;
    const double a = std::fabs(c);
    if (std::find(seen.begin(), seen.end(), a) == seen.end()) seen.push_back(a);
  }
  *classes = static_cast<int>(seen.size());
}

