// The 'sp3' group: a walk over the columns that looks at the short rows each sits in.
// A binary and a general integer column tied by an equality leave the integer column
// two values (it becomes a scaled binary, or is fixed); the variable upper bounds of one
// binary aggregate into one row; a binary's other rows bound its partners further;
// switching rows of one binary that the others imply go; variable lower bounds over
// set rows and families of two-column rows on one column hand over to their routines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/dual.h"
#include "presolve/mip/sp3.h"

bool mpre_sp3_pair(const MipPresolveCtx *ctx, int r, int x, MpreSp3Pair *p) {
  if (mpre_row_removed(ctx, r) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) return false;
  const int s = ctx->lp->rowSense[r];
  if ((s != MPRE_SENSE_L && s != MPRE_SENSE_G) || ctx->lp->rowMatrix[r].size() != 2) return false;
  const MpreEntry &e0 = ctx->lp->rowMatrix[r][0], &e1 = ctx->lp->rowMatrix[r][1];
  const MpreEntry &ex = e0.index == x ? e0 : e1, &eo = e0.index == x ? e1 : e0;
  if (ex.index != x || ex.value == 0.0 || eo.value == 0.0) return false;
  p->row = r;
  p->x = x;
  p->o = eo.index;
  p->tx = s * ex.value;
  p->to = s * eo.value;
  p->sb = s * ctx->rhs[r];
  return true;
}

namespace {

struct Sp3 {
  MipPresolveCtx *ctx;
  MipPresolveCounts *counts;
  int level;
  double z, f, itol;
  int changed = 0;
};

// R1: binary y and general integer k in a_y y + a_k x_k = b: x_k takes (b - a_y y) / a_k.
int two_valued(Sp3 *S, int r, int y, int k) {
  MipPresolveCtx *ctx = S->ctx;
  const double ay = mpre_coef(ctx, r, y), ak = mpre_coef(ctx, r, k), b = ctx->rhs[r];
  const double p = b / ak, q = (b - ay) / ak;
  const double low = std::min(p, q), high = std::max(p, q);
  double lo = std::floor(low);
  if (lo < low - S->itol) lo += 1.0;
  double hi = std::floor(high);
  if (hi + 1.0 < high + S->itol) hi += 1.0;
  const bool lowBad = std::fabs(low - lo) > S->f || ctx->lb[k] > lo;
  const bool highBad = std::fabs(high - hi) > S->f || ctx->ub[k] < hi;
  if (lowBad && highBad) return MPRE_INFEASIBLE;
  if (ctx->lb[k] < lo) mpre_set_lb(ctx, k, lo);
  if (ctx->ub[k] > hi) mpre_set_ub(ctx, k, hi);
  ctx->boundsChanged = 1;
  S->changed = 1;
  if (!lowBad && !highBad) {
    if (hi - lo >= 2) {
      // x_k = lo + (hi - lo) y' with y' binary.
      if (pre_scale_shift_col(ctx, k, lo, hi - lo) != 0) return MPRE_NO_MEMORY;
      mpre_refresh_row(ctx, r);
    }
    return 0;
  }
  const double v = highBad ? lo : hi;
  return mpre_fix_at(ctx, k, v, S->counts) ? 0 : MPRE_NO_MEMORY;
}

// R6: K >= 2 rows x_k <= u_k y become the one row sum x_k <= (sum u_k) y.
int aggregate_vubs(Sp3 *S, int y, std::vector<MpreSp3Partner> parts) {
  MipPresolveCtx *ctx = S->ctx;
  double U = 0.0, umax = 0.0, umin = 1e300;
  for (const MpreSp3Partner &p : parts) U += p.u, umax = std::max(umax, p.u), umin = std::min(umin, p.u);
  if ((S->level & MIP_PRE_SP3) && umax > 50.0 * umin && U < 1e8) {
    int c1 = 0, c2 = 0;
    const int m = static_cast<int>(parts.size());
    for (const MpreSp3Partner &p : parts) c1 += 50.0 * p.u < umax, c2 += std::fabs(p.u - 1.0) <= 0.5;
    std::vector<MpreSp3Partner> keep;
    if (2 * c1 < m - 1 && m > 19) {
      for (const MpreSp3Partner &p : parts)
        if (50.0 * p.u >= umax) keep.push_back(p);
    } else if (c2 > 2) {
      for (const MpreSp3Partner &p : parts)
        if (std::fabs(p.u - 1.0) <= 0.5) keep.push_back(p);
    } else {
      keep = parts;
    }
    parts.swap(keep);
    U = umax = 0.0;
    umin = 1e300;
    for (const MpreSp3Partner &p : parts) U += p.u, umax = std::max(umax, p.u), umin = std::min(umin, p.u);
  } else if (!(umax <= 50.0 * umin || parts.size() > 20)) {
    return 0;
  }
  const int K = static_cast<int>(parts.size());
  if (K < 2 || K == ctx->colCount[y] || !(K * U < 100000.0)) return 0;
  // With y = 0 every x_k is 0 either way; with y = 1 the sum row holds at the bounds.
  const int keepRow = parts.front().row;
  for (size_t t = 1; t < parts.size(); ++t) pre_remove_row(ctx, parts[t].row, S->counts);
  std::vector<int> cols;
  for (const MpreEntry &e : ctx->lp->rowMatrix[keepRow]) cols.push_back(e.index);
  for (int c : cols) mpre_set_coef(ctx, S->counts, keepRow, c, 0.0);
  for (const MpreSp3Partner &p : parts) mpre_set_coef(ctx, S->counts, keepRow, p.k, 1.0);
  mpre_set_coef(ctx, S->counts, keepRow, y, -U);
  ctx->rhs[keepRow] = 0.0;
  ctx->lp->rowClass[keepRow] = 9;
  mpre_set_sense(ctx, keepRow, MPRE_SENSE_L);
  S->changed = 1;
  return 1;
}

// R8: a binary y with a partner x_k <= u y: another row of y bounds x_k for y = 1.
void partner_bounds(Sp3 *S, int y, const MpreSp3Partner &p) {
  MipPresolveCtx *ctx = S->ctx;
  const int k = p.k;
  if (ctx->lb[k] != 0.0) return;
  for (const MpreEntry &ce : ctx->lp->colMatrix[y]) {
    const int i2 = ce.index;
    if (i2 == p.row || mpre_row_removed(ctx, i2) || (ctx->lp->rowFlags[i2] & BB_ROW_NONLINEAR)) continue;
    const int s2 = ctx->lp->rowSense[i2];
    if (s2 != MPRE_SENSE_L && s2 != MPRE_SENSE_G) continue;
    const double a2j = ce.value, a2k = mpre_coef(ctx, i2, k);
    if (a2k == 0.0 || s2 * a2j <= 0 || s2 * a2k <= 0) continue;
    // In the form t_y y + t_k x_k + rest <= sb: with y = 1, x_k <= (sb - min rest - t_y) / t_k.
    MpreRowAct act;
    if (!mpre_row_act(ctx, i2, &act)) continue;
    mpre_act_exclude(&act, a2j, ctx->lb[y], ctx->ub[y]);
    mpre_act_exclude(&act, a2k, ctx->lb[k], ctx->ub[k]);
    if ((s2 > 0 ? mpre_act_open_min(act) : mpre_act_open_max(act)) != 0) continue;
    const double room = s2 > 0 ? act.rmin : -act.rmax;
    double v = std::max(0.0, (room - s2 * a2j) / (s2 * a2k));
    if (mpre_is_int(ctx, k)) {
      double f = std::floor(v);
      if (f + 1.0 < v + S->itol) f += 1.0;
      v = f;
    } else {
      v += 1e-9 * (1.0 + v);
    }
    if ((v <= ctx->ub[k] - 1.0 || v == 0.0) && v < ctx->ub[k]) {
      mpre_set_ub(ctx, k, v);
      ctx->boundsChanged = 1;
      S->changed = 1;
    }
  }
}

int visit(Sp3 *S, int j, int genInt) {
  MipPresolveCtx *ctx = S->ctx;
  if (ctx->colCount[j] < 2 || !mpre_col_reducible(ctx, j)) return 0;
  const bool bin = mpre_sp3_binary(ctx, j), isInt = mpre_is_int(ctx, j);
  if (isInt && !bin && !genInt) return 0;
  std::vector<MpreSp3Partner> parts;
  std::vector<MpreSp3Lower> lowers;
  int up = 0, down = 0, switching = 0;
  for (const MpreEntry &ce : std::vector<MpreEntry>(ctx->lp->colMatrix[j])) {
    const int r = ce.index;
    if (ce.value == 0.0 || mpre_row_removed(ctx, r) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) continue;
    const int s = ctx->lp->rowSense[r];
    if (s == MPRE_SENSE_E && bin && ctx->lp->rowMatrix[r].size() == 2) {
      const int k = ctx->lp->rowMatrix[r][0].index == j ? ctx->lp->rowMatrix[r][1].index : ctx->lp->rowMatrix[r][0].index;
      if (mpre_is_int(ctx, k) && !mpre_sp3_binary(ctx, k) && ctx->ub[k] - ctx->lb[k] >= 2 && mpre_col_reducible(ctx, k)) {
        const int v = two_valued(S, r, j, k);
        if (v != 0) return v;
        continue;
      }
    }
    MpreSp3Pair p;
    if (!mpre_sp3_pair(ctx, r, j, &p)) {
      if (bin && s != MPRE_SENSE_E && s != MPRE_SENSE_N && s * ce.value < 0 && std::fabs(ctx->rhs[r]) <= S->z) ++switching;
      continue;
    }
    (p.tx > 0 ? up : down) += 1;
    const int k = p.o;
    if (bin) {
      // x_k <= u y exactly: zero right-hand side, x_k on [0, u].
      if (std::fabs(p.sb) <= S->z && p.tx < 0 && p.to > 0 && ctx->lb[k] == 0.0 && ctx->ub[k] < 1e28 &&
          std::fabs(-p.tx / p.to - ctx->ub[k]) <= S->z && mpre_col_reducible(ctx, k))
        parts.push_back({k, r, ctx->ub[k]});
      if (std::fabs(p.sb) <= S->z && p.tx < 0) ++switching;
    } else if (!isInt && mpre_sp3_binary(ctx, k)) {
      // x >= u y: zero right-hand side, -|t_x| x + t_y y <= 0.
      if (std::fabs(p.sb) <= S->z && p.tx < 0 && p.to > 0) lowers.push_back({k, r, p.to / -p.tx});
    }
  }
  if (bin) {
    if (switching >= 2 && mpre_sp3_dominated_rows(ctx, S->counts, j)) S->changed = 1;
    for (const MpreSp3Partner &p : parts)
      if (!mpre_row_removed(ctx, p.row)) partner_bounds(S, j, p);
    std::vector<MpreSp3Partner> live;
    for (const MpreSp3Partner &p : parts)
      if (!mpre_row_removed(ctx, p.row) && ctx->ub[p.k] == p.u) live.push_back(p);
    if (live.size() >= 2) aggregate_vubs(S, j, live);
    return 0;
  }
  if (ctx->colCount[j] < 0) return 0;
  if (lowers.size() >= 2) {
    if (mpre_sp3_lower_bound_set_rows(ctx, S->counts, j, lowers)) S->changed = 1;
    return 0;
  }
  if (isInt) return 0;
  for (int side = 0; side < 2; ++side) {
    if ((side == 0 ? up : down) < 2 || ctx->colCount[j] < 0) continue;
    std::vector<MpreSp3PairRec> recs;
    if (!mpre_sp3_collect_pair_rows(ctx, j, side, recs)) continue;
    const int r = side == 0 ? mpre_sp3_upper_family(ctx, S->counts, j, recs)
                            : mpre_sp3_lower_family(ctx, S->counts, j, recs);
    if (r < 0 || r > 2) return r;
    if (r > 0) S->changed = 1;
  }
  return 0;
}

}  // namespace

int mpre_pass_sp3(MipPresolveCtx *ctx, MipPresolveCounts *counts, int level, int genInt) {
  Sp3 S{ctx, counts, level, mpre_zero_tol(ctx), mpre_feas_tol(ctx), mpre_int_tol(ctx)};
  for (int j = 0; j < ctx->n; ++j) {
    const int r = visit(&S, j, genInt);
    if (r != 0) return r;
  }
  return S.changed;
}
