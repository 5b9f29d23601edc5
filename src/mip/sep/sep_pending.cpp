// Least bodies of the separators and heuristics that the cut rounds call: each adds
// no cut, finds no point and reports no error.  The separator families replace them.
#include "mip/sep/sep_pending.h"

#include "mip/sep/gomory.h"

namespace {
// No cut: the caller's count and error stay as they are.
int no_cut(BnbContext *, SepCall *) { return 0; }
}  // namespace

int sep_disagg_agg_cuts(BnbContext *ctx, SepCall *call) { return no_cut(ctx, call); }



