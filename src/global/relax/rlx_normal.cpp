// Relaxations of the standard normal cdf PSN (convex below 0, concave above), the
// linear loss PSL (convex) and the log-cdfs LNPSNX and LNCPSN (concave).  The cdf and
// the loss saturate outside [-8, 8]: their envelopes are built over the operand range
// clamped to it, with the secant only when the range lies inside.
#include <cmath>

#include "env/options/gop_options.h"
#include "global/relax/relax.h"
#include "model/model.h"
#include "nlp/reform/cuts.h"

namespace {

double clamp8(double v) { return std::fmin(8.0, std::fmax(-8.0, v)); }
bool inside8(const RlxFrame &f) { return -8.0 <= f.lo && f.hi <= 8.0; }
bool rows_wanted(const RlxFrame &f) { return rlx_level(f.mode) != 3 && f.x >= 0 && f.w >= 0; }

int psn_cuts(RlxFrame &f) {
  if (!rows_wanted(f)) return 0;
  if (f.lo >= 0.0) return rlx_envelope(f, clamp8(f.lo), clamp8(f.hi), inside8(f), 0);
  if (f.hi <= 0.0) return rlx_envelope(f, clamp8(f.lo), clamp8(f.hi), inside8(f), 1);
  const int rc = lin_add_univariate_cuts(f.model, f.w, f.set, f.x, f.lo, f.hi, 0.0, f.s,
                                         f.pos + 1, 0, 0);
  return rc == 11 ? 0 : rc;
}

int psl_cuts(RlxFrame &f) {
  if (!rows_wanted(f)) return 0;
  return rlx_envelope(f, clamp8(f.lo), clamp8(f.hi), inside8(f), 1);
}

int lnpsnx_cuts(RlxFrame &f) {
  if (!rows_wanted(f)) return 0;
  const GopOptions *g = f.model->pGopOptions;
  if (g && g->opt_model_mode == 2 && !(std::fabs(f.lo) < 1.0 && std::fabs(f.hi) < 1.0)) return 0;
  return rlx_envelope(f, f.lo, f.hi, 1, 0);
}

}  // namespace

int rlx2_psn(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, psn_cuts, false});
}

int rlx2_psl(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, psl_cuts, false});
}

// One routine for LNPSNX and LNCPSN: both are concave, and the rows only evaluate the
// application's own code.
int rlx2_lnpsnx(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode,
                         RlxUnaryRules{nullptr, lnpsnx_cuts, false});
}
