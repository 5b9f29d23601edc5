// The search counters of the branch and bound as the MIP records of a model show them:
// relaxations, branches, simplex, barrier and nonlinear iterations, and the three
// refactorisation counts.  Every place that publishes progress into a model's records
// copies them the same way.
#pragma once

#include "mip/bb_context.h"
#include "model/solution.h"

// The iteration counts and refactorisation counts alone: what every optimiser call
// refreshes, in the working model and in the caller's model.
inline void bnb_publish_iterations(const BnbContext *ctx, MipSolution *s) {
  s->dSimIter = ctx->sim_iters;
  s->dBarIter = ctx->bar_iters;
  s->dNlpIter = ctx->nlp_iters;
  s->anRefactor[0] = ctx->stat_a;
  s->anRefactor[1] = ctx->stat_b;
  s->anRefactor[2] = ctx->stat_c;
}

inline void bnb_publish_counters(const BnbContext *ctx, MipSolution *s) {
  s->nLpCount = ctx->lp_count;
  s->nBranchCount = ctx->branch_count;
  bnb_publish_iterations(ctx, s);
}

// The counters and the open nodes of this search and of the search it runs inside.
inline void bnb_publish_progress(const BnbContext *ctx, MipSolution *s) {
  bnb_publish_counters(ctx, s);
  s->nActiveNodes = ctx->open_nodes + ctx->parent_open_nodes;
}

// Open nodes as the finished search leaves them.  A search proven over (optimal or
// infeasible) has nothing left to branch on, even when the proof came at the root while
// the root still counted as the one open node.
inline int bnb_open_nodes_at_end(const BnbContext *ctx) {
  return ctx->bnb_status == 4 || ctx->bnb_status == 2 ? 0 : ctx->open_nodes;
}
