// The pseudo-cost update that a solved child makes to its branching column: the
// objective change of the child per unit of branching distance, scaled against the
// distance to the objective cutoff, blended into the pseudo-cost of its direction.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/tree/node.h"

void node_update_branch_scores(int node, BnbContext *ctx, int mode) {
  BnbNodePool *pool = &ctx->node_pool;
  const BnbNode *nd = node_ptr(pool, node);
  if (!nd) return;
  const BnbNode *parent = node_ptr(pool, nd->parent);
  if (!parent) return;
  const int kind = nd->chg.kind;
  // Set-row branchings (kind 6) are not made yet; other kinds carry no scores.
  if (kind != CHG_INT_UB && kind != CHG_INT_LB) return;
  BbIpData &ip = ctx->ipdata;
  if (!ip.colToInt || !ip.costScoreA || !ip.costScoreB || !ip.intColMarks) return;
  const int j = nd->chg.index >= 0 ? nd->chg.index : -1 - nd->chg.index;
  if (j >= ctx->lpdata.nCols) return;
  const int k = ip.colToInt[j];
  if (k < 0) return;
  // 1. Reference value: the objective cutoff, or the user cutoff.
  bool ref = true;
  double r = 1e30;
  if (ctx->bnb_status == 3) r = ctx->incumbent_val;
  else if (ctx->use_cutoff) r = ctx->cutoff_value * ctx->lpdata.objSign;
  else ref = false;
  double D = 1e20, g = 1e20;
  float cap = 1e20f;
  if (ref) {
    D = std::fabs(parent->bound - r);
    g = std::fabs(mip_best_bound(ctx) - r);
    cap = static_cast<float>(std::min(1000.0 * g, 1e20));
  }
  // 2. Direction.
  const bool up = kind == CHG_INT_LB;
  const unsigned char bit = up ? 1 : 2;
  float *pc = up ? &ip.costScoreA[k] : &ip.costScoreB[k];
  double *histSlot = up ? (ip.branchDblA ? &ip.branchDblA[k] : nullptr)
                       : (ip.branchDblB ? &ip.branchDblB[k] : nullptr);
  float w = static_cast<float>(ctx->half);
  const bool first = !(ip.intColMarks[k] & bit);
  // 3. First observation.
  if (first) {
    if (mode == -1 && !ref) return;
    if (ref && nd->depth <= 10) cap *= 2.0f;
    ip.intColMarks[k] |= bit;
    w = 1.0f;
  }
  double o, h, f;
  if (!first && mode == -1) {
    // 4. A repeated observation without a usable relaxation.
    o = 0.0;
    h = ref ? g : std::fabs(nd->bound) / 10.0 + 1.0;
    const double range = static_cast<double>(ip.intUpper[k]) - ip.intLower[k];
    f = range > 20.0 ? 1.0 : 2.0;
  } else {
    // 5. The bound change per unit distance.
    h = 0.0;
    f = 1.0;
    const double d = nd->bound - parent->bound;
    const double q = std::max(1e-5, static_cast<double>(nd->branch_dist));
    if (ref && D > 0.01 * (std::fabs(r) + 1.0)) o = cap * d / D / q;
    else if (ref && D < 1e-6 * (std::fabs(r) + 1.0)) o = 10.0 * d / q;
    else o = d / q;
    if (o < -1e-8) o = 0.0;
  }
  // 6. History and blend.
  // The history slot holds the older and the newer observation of the direction.
  if (histSlot) {
    float hist[2];
    std::memcpy(hist, histSlot, sizeof hist);
    if (hist[1] >= 0.0f) hist[0] = hist[1];
    hist[1] = static_cast<float>(o);
    std::memcpy(histSlot, hist, sizeof hist);
  }
  const double p = f * ((1.0 - w) * (h + *pc) + w * o);
  *pc = static_cast<float>(std::min(static_cast<double>(cap), p));
}
