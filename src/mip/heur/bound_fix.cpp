// Integer-bound fixing and restore on the context's integer bounds, with the row
// activities kept in step; the working model is not touched.
#include "mip/bb_context.h"
#include "mip/heur/heur.h"
#include "mip/heur/tree_fixing.h"

// Fixing and restoring go through two setters that skip an unchanged bound and otherwise pass the
// old and new values to the propagation code before storing the new one. Writing intLower or
// intUpper directly would bypass that update.
void heu_set_int_lower(BnbContext *ctx, int slot, int value) {
  BbIpData &ip = ctx->ipdata;
  if (ip.intLower[slot] == value) return;
  prop_int_lb_changed(&ctx->lpdata, ip.intCols[slot], ip.intLower[slot], value);
  ip.intLower[slot] = value;
}

void heu_set_int_upper(BnbContext *ctx, int slot, int value) {
  BbIpData &ip = ctx->ipdata;
  if (ip.intUpper[slot] == value) return;
  prop_int_ub_changed(&ctx->lpdata, ip.intCols[slot], ip.intUpper[slot], value);
  ip.intUpper[slot] = value;
}

void heu_restore_int_bounds(BnbContext *ctx, const int *savedLower, const int *savedUpper) {
  const int nInt = ctx->ipdata.nIntCols;
  for (int k = 0; k < nInt; ++k) {
    // A slot already fixed when the bounds were saved is left as it stands.
    if (savedLower[k] == savedUpper[k]) continue;
    heu_set_int_lower(ctx, k, savedLower[k]);
    heu_set_int_upper(ctx, k, savedUpper[k]);
  }
}

void heu_fix_candidates(BnbContext *ctx, int n, const HeuColumnCode *codes) {
  BbIpData &ip = ctx->ipdata;
  for (int i = 0; i < n; ++i) {
    const int k = ip.colToInt[codes[i].column()];
    if (k < 0) continue;
    // v is copied before either setter runs. For bounds 0 and 1 on the upper side, v is 1: the
    // lower bound rises to 1 and the second setter returns at once.
    const int v = codes[i].upperSide() ? ip.intUpper[k] : ip.intLower[k];
    heu_set_int_lower(ctx, k, v);
    heu_set_int_upper(ctx, k, v);
  }
}

void heu_fix_entries(BnbContext *ctx, int n, const HeuFixEntry *entries) {
  for (int i = 0; i < n; ++i) heu_fix_listed_at_bounds(ctx, 1, &entries[i].code);
}
