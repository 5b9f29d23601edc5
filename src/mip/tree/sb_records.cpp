// What strong branching keeps from its solved children: the pseudo-cost update in the
// child's own direction, the slope of a root child's bound over the column's range in
// the branching score arrays, and the objective of the other trees in decomposition
// mode.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/tree/strong_branch.h"

double bnb_other_trees_objective(const BnbContext *ctx, int tree) {
  if (ctx->tree_count <= 0) return 0.0;
  const double s = ctx->lpdata.objSign;
  double v = s * (ctx->lpdata.objConstant + ctx->outside_obj);
  for (int t = 0; t < ctx->tree_count; ++t)
    if (t != tree && ctx->tree_bound) v += ctx->tree_bound[t];
  return v;
}

// Pseudo-cost update of one solved child in its own direction.
void branch_sb_update_pseudocost(BnbContext *ctx, int j, bool up, double childObj, double dist, double weight,
                                 double r, double bstar, double zbest) {
  const double s = ctx->lpdata.objSign;
  BbIpData &ip = ctx->ipdata;
  const int k = ip.colToInt[j];
  if (!ip.costScoreA || !ip.costScoreB || !ip.intColMarks) return;
  const float delta = static_cast<float>(std::fabs(childObj - r * s) / std::max(1e-5, dist));
  const unsigned char bit = up ? 1 : 2;
  double w = weight;
  if (!(ip.intColMarks[k] & bit)) {
    w = 1.0;
    ip.intColMarks[k] |= bit;
  }
  if (delta / (std::fabs(r * s) + 1.0) < 1e-9) w = std::max(w, 0.999);
  double *hist = up ? (ip.branchDblA ? &ip.branchDblA[k] : nullptr) : (ip.branchDblB ? &ip.branchDblB[k] : nullptr);
  if (hist) {
    float h[2];
    std::memcpy(h, hist, sizeof h);
    if (h[1] >= 0.0f) h[0] = h[1];
    h[1] = delta;
    std::memcpy(hist, h, sizeof h);
  }
  double cap = 1e20;
  if (ctx->bnb_status == 3) cap = std::min(1e20, 1000.0 * std::fabs(bstar - zbest));
  else if (ctx->use_cutoff) cap = std::min(1e20, 1000.0 * std::fabs(bstar - s * ctx->cutoff_value));
  float &pc = up ? ip.costScoreA[k] : ip.costScoreB[k];
  pc = static_cast<float>(std::min(cap, delta * w + (1.0 - w) * pc));
  int *cnt = up ? ip.branchIntA : ip.branchIntB;
  if (cnt) cnt[k] += 1;
}

// The slope of a root child's bound over the column's range, kept in the branching
// score arrays (up_score for the up child, down_score for the down child).
void branch_sb_root_slopes(BnbContext *ctx, int j, bool up, int value, double z, double childZ) {
  const double s = ctx->lpdata.objSign;
  if (!(s * childZ > s * z) || !ctx->up_score || !ctx->down_score) return;
  const double lb = ctx->col_lb[j], ub = ctx->col_ub[j];
  if (!(ub > lb) || ub - lb >= 1e30) return;
  const double ref = ctx->score_ref_obj;
  int w = -1;
  if (ctx->gen_int_a)
    for (int q = 0; q < ctx->watch_count; ++q)
      if (ctx->gen_int_a[q] == j) w = q;
  if (up) {
    const double sigma = (childZ - ref) * s / (ub - lb);
    if (sigma > std::fabs(ctx->up_score[j]) && lb > -2e9 && static_cast<int>(lb) == value - 1) {
      ctx->up_score[j] = static_cast<float>(std::max(0.0, sigma));
      if (w >= 0 && ctx->gen_int_b && lb > -2147483646.0) ctx->gen_int_b[w] = static_cast<int>(lb);
    }
  } else {
    const double sigma = (ref - childZ) * s / (ub - lb);
    if (-sigma > std::fabs(ctx->down_score[j]) && ub < 2e9 && static_cast<int>(ub) == value + 1) {
      ctx->down_score[j] = static_cast<float>(std::min(sigma, 0.0));
      if (w >= 0 && ctx->gen_int_c && ub < 2147483645.0) ctx->gen_int_c[w] = static_cast<int>(ub);
    }
  }
}

