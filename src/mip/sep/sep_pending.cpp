// Least bodies of the separators and heuristics that the cut rounds call: each adds
// no cut, finds no point and reports no error.  The separator families replace them.
#include "mip/sep/sep_pending.h"

#include "mip/sep/gomory.h"

namespace {
// No cut: the caller's count and error stay as they are.
int no_cut(BnbContext *, SepCall *) { return 0; }
}  // namespace

int sep_glb_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_disagg_cuts4(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_wh_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_knapsack_cover_row(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_disagg_agg_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int sep_wh_row_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int flow_disagg_flow_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int flow_path_flow_cuts2(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }
int flow_path_flow_cuts(BnbContext *ctx, SepCall *call, int, int) { return no_cut(ctx, call); }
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

int flow_check_flow_row(BnbContext *, CutWorkspace *, int *length, int, int, int *, double *, double *,
                        const double *, int attempt) {
  if (attempt != 0) *length = 0;
  return -1;
}

int flow_check_flow_row2(BnbContext *ctx, CutWorkspace *work, int *length, int direction, int row, int *indices,
                         double *coefs, double *rhs, const double *x, int attempt) {
  return flow_check_flow_row(ctx, work, length, direction, row, indices, coefs, rhs, x, attempt);
}

