// Doubleton rows through one column j (live rows of two entries, j and a partner):
// two of them over the same partner are either parallel, and then one goes, they merge
// into an equality or they contradict each other, or one inequality implies the other
// once both columns are measured from their lower bounds.
#include <algorithm>
#include <cmath>

#include "presolve/mip/dup.h"

namespace {

double coef(const MipPresolveCtx *ctx, int r, int c) {
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (e.index == c) return e.value;
  return 0.0;
}

// The sense rules of a parallel pair r = lambda s: 1 remove r, 2 remove s, 3 r becomes
// an equality and s goes, 0 nothing, -1 infeasible.
int parallel_rule(const MipPresolveCtx *ctx, int r, int s, double lambda) {
  const double f = mpre_feas_tol(ctx);
  const double br = ctx->rhs[r], bs = ctx->rhs[s];
  const double d = (lambda * bs - br) / lambda, d2 = -lambda * d;
  const double ts = (1.0 + std::fabs(bs)) * f, tr = (1.0 + std::fabs(br)) * f;
  const int sr = ctx->lp->rowSense[r], ss = ctx->lp->rowSense[s];
  const int E = MPRE_SENSE_E, L = MPRE_SENSE_L, G = MPRE_SENSE_G;
  const bool pos = lambda > 0;
  auto equality = [&](bool infeasible) {
    if (!(std::min(lambda, 1.0 / lambda) > 1e-4)) return 0;
    return infeasible ? -1 : 3;
  };
  if (sr == E && ss == E) {
    if (std::fabs(d) > ts) return -1;
    return std::fabs(bs) > std::fabs(br) ? 1 : 2;
  }
  if (sr == E && ss == L) return d < -ts ? -1 : 2;
  if (sr == E && ss == G) return d > ts ? -1 : 2;
  if (sr == L && ss == E) return d2 < -tr ? -1 : 1;
  if (sr == G && ss == E) return d2 > tr ? -1 : 1;
  if (sr == L && ss == L && pos) return d >= 0 ? 2 : 1;
  if (sr == G && ss == G && pos) return d <= 0 ? 2 : 1;
  if (sr == L && ss == G && !pos) return d <= 0 ? 2 : 1;
  if (sr == G && ss == L && !pos) return d >= 0 ? 2 : 1;
  if (sr == L && ss == G && pos) return d >= -f / 100 ? equality(d > ts) : 0;
  if (sr == G && ss == L && pos) return d <= f / 100 ? equality(d < -ts) : 0;
  return 0;
}

// Two inequalities r and s over columns j and c, not parallel: 1 remove r, 2 remove s,
// 0 nothing.  Measured from the lower bounds (w >= 0) each row reads sum t w <= S; one
// row scaled to the other's room that lies above it at both columns implies it.
int dominance_rule(const MipPresolveCtx *ctx, int r, int s, int j, int c, double arj, double arc, double asj,
                   double asc, double lambda) {
  const double z = mpre_zero_tol(ctx);
  const double lj = ctx->lb[j], lc = ctx->lb[c];
  if (!(lj > -1e28) || !(lc > -1e28)) return 0;
  const double sr = ctx->lp->rowSense[r], ss = ctx->lp->rowSense[s];
  const double Sr = sr * ctx->rhs[r] - sr * arj * lj - sr * arc * lc;
  const double Ss = ss * ctx->rhs[s] - ss * asj * lj - ss * asc * lc;
  int mode = 0;
  double theta = 0.0;
  if (Sr != 0.0) {
    if (std::fabs(Sr) > 1e-4 && std::fabs(Ss) > 1e-4 && Sr * Ss > 0) mode = 2, theta = ss * Sr / Ss;
    else if (Ss == 0.0 && Sr > 0) mode = 4, theta = ss * std::fabs(lambda);
  } else {
    if (Ss == 0.0) mode = 1, theta = ss * std::fabs(lambda);
    else if (Ss > 0) mode = 3, theta = ss * std::fabs(lambda);
  }
  if (mode == 0) return 0;
  int forS = 0, forR = 0;
  const double ar[2] = {arj, arc}, as[2] = {asj, asc};
  for (int t = 0; t < 2; ++t) {
    if (theta * as[t] - z > sr * ar[t]) ++forS;
    if (theta * as[t] + z < sr * ar[t]) ++forR;
  }
  if (forS > 0) return forR > 0 || mode == 3 ? 0 : 1;
  // Equal coefficients with room 0 for s and more for r: s is the stronger row.
  if (mode == 4) return 0;
  return 2;
}

}  // namespace

int mprb_parallel_doubletons(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j) {
  if (j < 0 || j >= ctx->n || ctx->colCount[j] < 2) return 0;
  const double z = mpre_zero_tol(ctx);
  struct Pair {
    int row, partner;
  };
  std::vector<Pair> pairs;
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
    const int r = e.index;
    if (e.value == 0.0 || !(std::fabs(e.value) > 1e-6)) continue;
    if (ctx->lp->rowFlags[r] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) continue;
    if (ctx->lp->rowSense[r] < MPRE_SENSE_G || ctx->lp->rowMatrix[r].size() != 2) continue;
    int c = -1;
    for (const MpreEntry &o : ctx->lp->rowMatrix[r])
      if (o.index != j && o.value != 0.0 && ctx->colCount[o.index] >= 0) {
        c = std::fabs(o.value) < 1e-6 ? -2 : o.index;
        break;
      }
    if (c >= 0) pairs.push_back({r, c});
  }
  if (pairs.size() < 2) return 0;
  int changed = 0;
  for (size_t k = 0; k + 1 < pairs.size(); ++k) {
    const int r = pairs[k].row, c = pairs[k].partner;
    if (c < 0 || mpre_row_removed(ctx, r)) continue;
    for (size_t t = k + 1; t < pairs.size(); ++t) {
      if (pairs[t].partner != c || mpre_row_removed(ctx, pairs[t].row)) continue;
      const int s = pairs[t].row;
      const double arj = coef(ctx, r, j), arc = coef(ctx, r, c), asj = coef(ctx, s, j), asc = coef(ctx, s, c);
      if (arj == 0.0 || asj == 0.0) continue;
      const double lambda = arj / asj;
      int rule;
      if (std::fabs(arc - lambda * asc) <= z) {
        rule = parallel_rule(ctx, r, s, lambda);
      } else if (ctx->lp->rowSense[r] != MPRE_SENSE_E && ctx->lp->rowSense[s] != MPRE_SENSE_E) {
        rule = dominance_rule(ctx, r, s, j, c, arj, arc, asj, asc, lambda);
      } else {
        continue;
      }
      if (rule < 0) return MPRE_INFEASIBLE;
      if (rule == 0) continue;
      if (rule == 3) mpre_set_sense(ctx, r, MPRE_SENSE_E);
      if (rule == 1) {
        pre_remove_row(ctx, r, counts);
        changed = 1;
        break;
      }
      pre_remove_row(ctx, s, counts);
      pairs[t].partner = -1;
      changed = 1;
    }
  }
  return changed;
}
