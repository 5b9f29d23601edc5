// Least bodies of the separators and heuristics that the cut rounds call: each adds
// no cut, finds no point and reports no error.  The separator families replace them.
#include "mip/sep/sep_pending.h"

namespace {
// No cut: the caller's count and error stay as they are.
int no_cut(BnbContext *, SepCall *) { return 0; }
}  // namespace

int sep_glb_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_disagg_cuts4(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_disagg_cuts3(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_wh_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_implication_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_onebin_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_knapsack_cover_row(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_coef_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_implication_driver(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_disagg_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_disagg_agg_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_disagg_row_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_implied_bound_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_wh_row_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int flow_disagg_flow_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int flow_basis_flow_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int flow_path_flow_cuts2(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int flow_aggregated_flow_cuts(BnbContext *ctx, SepCall *call, FlowAggRound *round) {
  if (round) round->found = 0, round->trend = 0;
  return no_cut(ctx, call);
}
int tab_separate_base_row(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int tab_basis_cut_driver(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int tab_gomory_driver(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_disagg_extend(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }

int heu_round_and_repair(BnbContext *, const double *, int *found) {
  if (found) *found = 0;
  return 0;
}

int heu_tree_scheduler(BnbContext *, int *, int, int *cuts, int, int, int, int, int, double, CutStats *,
                       int *, int *outCode, int) {
  if (cuts) *cuts = 0;
  if (outCode) *outCode = 0;
  return 0;
}
