// Columns of the solved components of a decomposed search: once a component's tree is
// solved, its columns are held at the incumbent's values so that the heuristics and the
// remaining trees work on the open components only.
#include <cmath>

#include "mip/bb_context.h"
#include "mip/heur/dive_rules.h"
#include "mip/heur/scheduler.h"
#include "mip/heur/tree_fixing.h"
#include "mip/tree/node.h"
#include "model/model.h"
#include "model/solution.h"

int heu_fix_solved_components(BnbContext *ctx) {
  KXmodel w = ctx->work_model;
  if (ctx->tree_count < 2 || !ctx->tree_type || !ctx->tree_cols || !ctx->tree_ends || !w || !w->pMipSolution ||
      !w->pMipSolution->padX || !ctx->col_lb || !ctx->col_ub)
    return 0;
  const double *inc = w->pMipSolution->padX;
  BbIpData &ip = ctx->ipdata;
  int fixed = 0;
  for (int t = 0; t < ctx->tree_count; ++t) {
    if (ctx->tree_type[t] != 4) continue;
    for (int p = t == 0 ? 0 : ctx->tree_ends[t - 1]; p < ctx->tree_ends[t]; ++p) {
      const int j = ctx->tree_cols[p];
      if (ctx->col_lb[j] == ctx->col_ub[j]) continue;
      const double v = inc[j];
      const int k = ip.colToInt[j];
      double value = v;
      if (k >= 0) {
        const double r = std::round(v);
        if (std::fabs(r - v) > kHeuEps0) continue;
        if (ip.intLower[k] != static_cast<int>(r)) heu_set_int_lower(ctx, k, static_cast<int>(r));
        if (ip.intUpper[k] != static_cast<int>(r)) heu_set_int_upper(ctx, k, static_cast<int>(r));
        value = r;
      }
      // Working model first, then the context's copy of the column bounds.
      (void)node_modify_lower_bounds(ctx, 1, &j, &value);
      (void)node_modify_upper_bounds(ctx, 1, &j, &value);
      ctx->col_lb[j] = value;
      ctx->col_ub[j] = value;
      ctx->fixed_int_count += 1;
      ctx->probe_fixed_count += 1;
      ++fixed;
    }
  }
  return fixed;
}
