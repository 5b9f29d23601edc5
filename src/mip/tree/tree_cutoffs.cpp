// The per-tree cutoffs of decomposition mode: a tree with a solution must beat its
// partial objective by the objective step, or by a relative hair when there is none.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/mip_pending.h"

void bnb_tree_cutoffs(BnbContext *ctx) {
  if (ctx->tree_count <= 0 || !ctx->tree_type || !ctx->tree_target || !ctx->tree_cutoff) return;
  const double s = ctx->lpdata.objSign;
  for (int t = 0; t < ctx->tree_count; ++t) {
    if (ctx->tree_type[t] == 0) continue;
    const double p = ctx->tree_target[t];
    ctx->tree_cutoff[t] = std::min(s * p - ctx->obj_improve_min,
                                   s * p - std::min(ctx->rel_opt_tol, 1e-10) * (std::fabs(p) + 1.0));
  }
}
