// The closing cone pass: second-order cones checked against the members that the linear
// passes fixed.  A cone whose members are all fixed is met or makes the model
// infeasible; a head fixed at 0 leaves room only for zero members; otherwise the fixed
// heads and the nonzero fixed members come back as columns, so that the reduced model
// keeps the cone whole.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/nonlinear_data.h"

namespace {

// Column j on [max(lb, 0), min(ub, 0)] (the upper side only when toZero), fixed when
// its bounds meet; MPRE_NONE, MPRE_REDUCED, MPRE_INFEASIBLE or MPRE_NO_MEMORY.
int force_member(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, bool toZero) {
  const double ft = mpre_feas_tol(ctx);
  double l = std::max(ctx->lb[j], 0.0), u = toZero ? std::min(ctx->ub[j], 0.0) : ctx->ub[j];
  const bool isInt = mpre_is_int(ctx, j);
  if (isInt) {
    const double it = mpre_int_tol(ctx);
    l = std::ceil(l - it);
    u = std::floor(u + it);
  }
  if (l > u + ft) return MPRE_INFEASIBLE;
  if (l == ctx->lb[j] && u == ctx->ub[j]) return MPRE_NONE;
  mpre_set_lb(ctx, j, l);
  mpre_set_ub(ctx, j, std::max(l, u));
  if (ctx->lb[j] == ctx->ub[j]) {
    const int ok = isInt ? pre_fix_col_value(ctx, ctx->record, j, counts) : pre_fix_col_real(ctx, ctx->record, j, counts);
    if (!ok) return MPRE_NO_MEMORY;
  }
  return MPRE_REDUCED;
}

}  // namespace

int mpre_pass_spc(MipPresolveCtx *ctx, KXmodel model, MipPresolveCounts *counts, std::vector<int> *status) {
  int nCones = 0;
  if (KXgetDimensions(model, nullptr, nullptr, &nCones, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr) != 0)
    nCones = 0;
  status->assign(static_cast<size_t>(std::max(nCones, 0)), 0);
  const double ft = mpre_feas_tol(ctx), zt = mpre_zero_tol(ctx);
  std::vector<int> members(static_cast<size_t>(ctx->nL) + 1);
  int changed = 0;
  for (int k = 0; k < nCones; ++k) {
    char type = 0;
    int cnt = 0;
    if (KXgetConeDatai(model, k, &type, &cnt, members.data()) != 0 || cnt < 0 || cnt > ctx->nL) {
      (*status)[k] = -1;
      continue;
    }
    const int heads = type == 'R' ? std::min(cnt, 2) : std::min(cnt, 1);
    auto fixed = [&](int p) { return ctx->colCount[members[p]] < 0; };
    auto value = [&](int p) { return ctx->lb[members[p]]; };
    // H bounds the sum of squares S of the fixed members after the heads: the square of
    // a fixed 'Q' head, twice the fixed heads of an 'R' cone, 2 without a fixed head.
    int F = 0, h = 0;
    double S = 0.0, fixedHeads = 1.0;
    for (int p = 0; p < cnt; ++p) {
      if (!fixed(p)) continue;
      ++F;
      if (p < heads) fixedHeads *= value(p), ++h;
      else S += value(p) * value(p);
    }
    const double H = h == 0 ? 2.0 : type == 'R' ? 2.0 * fixedHeads : fixedHeads * fixedHeads;
    if (F == cnt) {
      if (H + ft < S) return MPRE_INFEASIBLE;
      (*status)[k] = -1;
      changed = 1;
      continue;
    }
    if (h >= 1 && std::fabs(H) < zt) {
      // The cone's bound is 0: every member after the heads is 0.  A head that is not
      // fixed only keeps its sign (a rotated cone's heads are nonnegative).
      for (int p = 0; p < cnt; ++p) {
        if (p < heads && fixed(p)) continue;
        if (fixed(p)) {
          if (std::fabs(value(p)) > ft) return MPRE_INFEASIBLE;
          continue;
        }
        const int r = force_member(ctx, counts, members[p], p >= heads);
        if (r == MPRE_INFEASIBLE || r == MPRE_NO_MEMORY) return r;
        if (r == MPRE_REDUCED) changed = 1;
      }
      (*status)[k] = -1;
      changed = 1;
      continue;
    }
    if (F == 0) continue;
    // The fixed heads and nonzero fixed members come back at their values; their costs
    // are in the objective constant already.
    for (int p = 0; p < cnt; ++p) {
      if (!fixed(p) || (p >= heads && value(p) == 0.0)) continue;
      const int j = members[p];
      ctx->colCount[j] = 0;
      ctx->lp->colMatrix[j].clear();
      ctx->cost[j] = 0.0;
      mpre_set_ub(ctx, j, ctx->lb[j]);
      if (counts) counts->nvars += 1;
      changed = 1;
    }
  }
  return changed ? MPRE_REDUCED : MPRE_NONE;
}
