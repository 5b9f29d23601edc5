// The feasibility pump in the root heuristics of the branch-and-bound driver.
#include "mip/root_pump.h"

#include <cmath>

#include "mip/bb_context.h"
#include "mip/heur/pump/pump.h"
#include "mip/tree/tree.h"

namespace {

// Whether a solution already found leaves the further pump rounds nothing to do: it
// lies close to the bound, the model has no cones, few columns beyond the integers or
// rows, and most unfixed integers are outside the locked and flagged classes.
bool rounds_skipped(const BnbContext *ctx, int nInt) {
  if (ctx->bnb_status != 3) return false;
  const BbLpData &lp = ctx->lpdata;
  const double d = std::fabs(ctx->incumbent_val - ctx->best_bound);
  const double lim = (ctx->fp_mode == 3 ? 0.001 : 0.1) * (std::fabs(ctx->best_bound) + 1.0);
  if (!(d <= lim) || lp.nCones > 0) return false;
  if (!(lp.nCols <= 10 * nInt || lp.nCols <= 3 * lp.nRows)) return false;
  int T = 0, K1 = 0, K2 = 0, K3 = 0, K4 = 0;
  const BbIpData &ip = ctx->ipdata;
  for (int k = 0; k < ip.nIntCols; ++k) {
    if (ip.intLower[k] == ip.intUpper[k]) continue;
    const int j = ip.intCols[k];
    const int c = j < static_cast<int>(lp.colClass.size()) ? lp.colClass[j] : 0;
    const bool locked = c == 3 || c == 4 || c == 21 || c == 22;
    ++T;
    if (static_cast<long long>(ip.intUpper[k]) - ip.intLower[k] > 1 && (locked || (lp.colFlags[j] & 0x8000u)))
      ++K1;
    if (locked) ++K2;
    if (c == 10 || c == 11) ++K3;
    if (c == 9) ++K4;
  }
  return K1 + 2 * K2 + K3 + K4 < T;
}

}  // namespace

int mip_root_pump(BnbContext *ctx, int *found) {
  int result = 0;
  const int rc = heu_feaspump(ctx, &result, heu_fp_time_limit(ctx), heu_fp_second_limit(ctx));
  if (result != 0) *found = 1;
  // Codes below 2000 (1: the pump's own offer became the incumbent) are no errors.
  return rc >= 2000 ? rc : 0;
}

int mip_root_pump_rounds(BnbContext *ctx, int nInt, int flag, double softLimit, int *ran) {
  *ran = 0;
  if (!(ctx->fp_mode == 3 || (!flag && ctx->solution_count < 2)) || rounds_skipped(ctx, nInt)) return 0;
  double gap = 0.0, tts = -1.0;
  if (bnb_current_gap(ctx, &gap, &tts) != 0) return 0;
  const BbLpData &lp = ctx->lpdata;
  const int large = (10 * nInt < lp.nCols && 3 * lp.nRows < lp.nCols) ? 1 : 0;
  const double d = std::fabs(ctx->incumbent_val - ctx->best_bound);
  int single = ctx->solution_count == 1 && !flag ? 1 : 0;
  if (single && ctx->obj_step > 0.0 && !(10.0 * ctx->obj_step <= d)) single = 0;
  int result = 0;
  const int rc = heu_fp_main(ctx, &result, nullptr, heu_fp_time_limit(ctx), softLimit, 1, large, single, 0,
                             nullptr, 1, nullptr);
  *ran = 1;
  return rc >= 2000 ? rc : 0;
}
