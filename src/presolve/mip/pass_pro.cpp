// The probing step of the MIP pass loop: the probing engine up to three times (a
// second time with more effort, and in general mode when the model has general
// integer columns), then the step's own log line "pro".  The repeat switch allows the
// third call in later rounds and goes on to the engine (its row strengthening under
// level bit 0x200).
#include "env/options/mip_options.h"
#include "presolve/mip/mip_presolve.h"

namespace {

// Live integer columns and those of range exactly one differ.
bool general_ints_remain(const MipPresolveCtx *ctx) {
  for (int k = 0; k < ctx->ip->nIntCols; ++k) {
    const int j = ctx->ip->intCols[k];
    if (j < 0 || j >= ctx->n || ctx->colCount[j] < 0) continue;
    if (ctx->ub[j] - ctx->lb[j] != 1.0) return true;
  }
  return false;
}

}  // namespace

int mpre_pass_pro(MipPresolveCtx *ctx, MipPresolveCounts *counts, int *roundChanged, int skip, int level,
                  int repeatSwitch, MpreProbeStep *st) {
  if (*roundChanged || skip || !(level & MIP_PRE_PROBE) || !ctx->probing || !ctx->ip) return 0;
  const int coef = (level & MIP_PRE_COEF) ? 1 : 0;
  const int noLimits = (level & MIP_PRE_NOREPEAT_LIMIT) ? 1 : 0;
  const int r = st->round;
  int sign = 0, status = 0;
  auto engine = [&](int run, int generalMode, int effort) {
    int s = 0;
    const int res = mprb_probe_binaries(ctx, ctx->options, nullptr, nullptr, ctx->record, run, &s, generalMode, effort,
                                        noLimits, 1, counts, level, repeatSwitch, &status, 0);
    if (s != 0 && sign <= 0) sign = s;
    return res;
  };
  int res = engine(r, 0, r ? coef : 0);
  if (res == 0 && status == 0) {
    if (counts->nbin == counts->nint) {
      if (coef && r == 0) {
        st->round = r + 1;
        res = engine(r + 1, 0, coef + 10);
      }
    } else {
      bool third;
      if (r == 0) {
        st->round = 1;
        res = engine(1, 1, coef + 10);
        third = true;
      } else {
        third = r == 1 || repeatSwitch == 1;
      }
      if (third && res == 0 && status == 0 && ctx->probing && general_ints_remain(ctx)) {
        if (st->round < 3) ++st->round;
        res = engine(st->round, 1, coef);
      }
    }
  }
  st->sign = sign > 0 ? 1 : sign < 0 ? -1 : 0;
  ++st->round;
  if (res == MPRE_NO_MEMORY || res > MPRE_NO_MEMORY) return MPRE_NO_MEMORY;
  if (res < 0) return res;
  // A stop request is passed on even when probing found nothing.
  if (res < 1 && st->sign == 0) return status;
  if (const int l = mpre_log_pass(ctx, counts, "pro", MIP_PRE_PROBE, ctx->timeLimit, ctx->start, ctx->printLevel > 0))
    return l;
  if (status) return status;
  if (res > 0 || st->sign != 0) *roundChanged = 1;
  ++st->done;
  return 0;
}
