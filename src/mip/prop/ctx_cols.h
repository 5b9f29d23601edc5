// Per-column facts of the running search that several propagation passes read.
#pragma once

#include "mip/bb_context.h"
#include "model/model.h"

// Column j's cost in the search's minimising sense; 0 for a column beyond the working
// model or without costs.
inline double prop_min_cost(const BnbContext *ctx, int j) {
  const KXmodel w = ctx->work_model;
  return w && w->padC && j < w->nVars ? w->padC[j] * ctx->lpdata.objSign : 0.0;
}

// False when the search runs block by block and column j belongs to another block than
// the current one.
inline bool prop_in_current_block(const BnbContext *ctx, int j) {
  return !(ctx->comp_mode && ctx->col_tree && ctx->cur_tree >= 0 && ctx->col_tree[j] != ctx->cur_tree + 1);
}
