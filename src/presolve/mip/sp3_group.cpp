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

// A 'G' row whose maximum activity is open through one continuous column only: that
// column's upper bound implied by its rows, when it is moderate, becomes its bound (the
// row can then limit its other columns).
void open_column_bound(Sp3 *S, int i2) {
  MipPresolveCtx *ctx = S->ctx;
  MpreRowAct act;
  if (!mpre_row_act(ctx, i2, &act) || mpre_act_open_max(act) != 1) return;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i2]) {
    const int c = e.index;
    if (e.value == 0.0 || ctx->colCount[c] < 0 || mpre_is_int(ctx, c) || !mpre_col_reducible(ctx, c)) continue;
    if (!((e.value < 0 && ctx->lb[c] <= -1e30) || (e.value > 0 && ctx->ub[c] >= 1e30))) continue;
    double lo = 0.0, up = 0.0;
    const int res = pre_col_implied_bounds(ctx->lp, ctx->ip, ctx->lb, ctx->ub, ctx->rhs.data(), c, nullptr, &lo, &up);
    if ((res & 4) && up < 1e6) {
      up += 1e-9 * (1.0 + std::fabs(up));
      if (up < ctx->ub[c] && up >= ctx->lb[c]) {
        for (const MpreEntry &ce : ctx->lp->colMatrix[c])
          if (ce.value != 0.0) mpre_keep_row_bounds(ctx, ce.index);
        mpre_set_ub(ctx, c, up);
        ctx->boundsChanged = 1;
        S->changed = 1;
      }
    }
    return;
  }
}

// R8: a binary y with a partner x_k <= u y: another row of y bounds x_k for y = 1.
void partner_bounds(Sp3 *S, int y, const MpreSp3Partner &p) {
  MipPresolveCtx *ctx = S->ctx;
  const int k = p.k;
  if (ctx->lb[k] != 0.0) return;
  for (const MpreEntry &ce : std::vector<MpreEntry>(ctx->lp->colMatrix[y])) {
    const int i2 = ce.index;
    if (i2 == p.row || mpre_row_removed(ctx, i2) || (ctx->lp->rowFlags[i2] & BB_ROW_NONLINEAR)) continue;
    const int s2 = ctx->lp->rowSense[i2];
    if (s2 != MPRE_SENSE_L && s2 != MPRE_SENSE_G) continue;
    const double a2j = ce.value, a2k = mpre_coef(ctx, i2, k);
    if (s2 == MPRE_SENSE_G && a2j >= 0 && a2k != 0.0) open_column_bound(S, i2);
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

// Column j leaves the integer columns (its rows become mixed rows).
void drop_integrality(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j) {
  BbIpData *ip = ctx->ip;
  const int t = ip->colToInt[j], last = ip->nIntCols - 1;
  if (t < 0) return;
  if (t != last) {
    const int moved = ip->intCols[last];
    ip->intCols[t] = moved;
    ip->intLower[t] = ip->intLower[last];
    ip->intUpper[t] = ip->intUpper[last];
    ip->colToInt[moved] = t;
  }
  ip->colToInt[j] = -1;
  ip->nIntCols = last;
  counts->nint -= 1;
  if (ctx->isBinary[j]) ctx->isBinary[j] = 0, counts->nbin -= 1;
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
    const int r = e.index;
    if (mpre_row_removed(ctx, r)) continue;
    if (ctx->lp->rowClass[r] != 18 && ctx->lp->rowClass[r] != 12) ctx->lp->rowClass[r] = 9;
  }
}

// R9: a general integer x_j >= 0 with its bound row x_j <= u c1 (c1 binary), a row
// x_j <= c2 (c2 integer) and a row that with c1 = 1 gives c2 <= x_j: x_j is 0 when c1 is
// 0 and c2 when it is 1, integral in every point.  It leaves the integer columns, unless
// c2 may as well come down to x_j in every point (its cost and other rows never push it
// up), in which case x_j <= c2 becomes x_j = c2.
int implied_integer(Sp3 *S, int j, const std::vector<MpreSp3Partner> &binParts) {
  MipPresolveCtx *ctx = S->ctx;
  if (ctx->lb[j] < 0.0 || binParts.empty() || !mpre_col_reducible(ctx, j)) return 0;
  std::vector<char> isPartner(static_cast<size_t>(ctx->n), 0);
  for (const MpreSp3Partner &p : binParts) isPartner[p.k] = 1;
  for (const MpreEntry &ce : ctx->lp->colMatrix[j]) {
    const int r = ce.index;
    MpreSp3Pair tie;
    if (ce.value == 0.0 || !mpre_sp3_pair(ctx, r, j, &tie) || std::fabs(tie.sb) > S->z) continue;
    const int c2 = tie.o;
    // x_j <= c2: t_x = -t_o with t_x > 0, unit magnitudes.
    if (std::fabs(tie.tx - 1.0) > S->z || std::fabs(tie.to + 1.0) > S->z || !mpre_is_int(ctx, c2) ||
        mpre_sp3_binary(ctx, c2) || !mpre_col_reducible(ctx, c2))
      continue;
    for (const MpreEntry &ie : ctx->lp->colMatrix[j]) {
      const int i = ie.index;
      if (i == r || ie.value == 0.0 || mpre_row_removed(ctx, i) || ctx->lp->rowMatrix[i].size() != 3) continue;
      const int si = ctx->lp->rowSense[i];
      if (si == MPRE_SENSE_N || (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR)) continue;
      // Oriented so that x_j has coefficient -1: -x_j + c2 + a c1 <= b with b = a.
      const double o = si == MPRE_SENSE_G ? -1.0 : si == MPRE_SENSE_L ? 1.0 : (ie.value > 0 ? -1.0 : 1.0);
      if (std::fabs(o * ie.value + 1.0) > S->z || std::fabs(o * mpre_coef(ctx, i, c2) - 1.0) > S->z) continue;
      int c1 = -1;
      for (const MpreEntry &e : ctx->lp->rowMatrix[i])
        if (e.index != j && e.index != c2) c1 = e.index;
      if (c1 < 0 || !isPartner[c1]) continue;
      const double a1 = mpre_coef(ctx, i, c1), b = ctx->rhs[i];
      if (std::fabs(b - a1) >= S->f) continue;
      // x_j is integral in every point.  May c2 follow x_j down?
      bool follow = ctx->lp->objSign * ctx->cost[c2] >= 0.0 && ctx->lb[c2] <= ctx->lb[j] &&
                    ctx->lp->rowSense[r] != MPRE_SENSE_E && si != MPRE_SENSE_E && !(o * b <= -S->f);
      for (const MpreEntry &e : ctx->lp->colMatrix[c2]) {
        const int q = e.index;
        if (q == i || q == r || e.value == 0.0 || mpre_row_removed(ctx, q)) continue;
        const int sq = ctx->lp->rowSense[q];
        if (sq == MPRE_SENSE_E || sq * e.value < 0 || (ctx->lp->rowFlags[q] & BB_ROW_NONLINEAR)) follow = false;
      }
      if (follow) {
        mpre_set_sense(ctx, r, MPRE_SENSE_E);
        S->changed = 1;
        return 0;
      }
      drop_integrality(ctx, S->counts, j);
      S->changed = 1;
      return 0;
    }
  }
  return 0;
}

int visit(Sp3 *S, int j, int genInt) {
  MipPresolveCtx *ctx = S->ctx;
  if (ctx->colCount[j] < 2 || !mpre_col_reducible(ctx, j)) return 0;
  const bool bin = mpre_sp3_binary(ctx, j), isInt = mpre_is_int(ctx, j);
  if (isInt && !bin && !genInt) return 0;
  std::vector<MpreSp3Partner> parts, binParts;
  std::vector<MpreSp3Lower> lowers;
  int up = 0, down = 0, switching = 0, pairs = 0, pairRow = -1;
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
    // A variable-bound row: one binary and one other column.
    if (!mpre_sp3_binary(ctx, k)) {
      ++pairs;
      pairRow = r;
    }
    if (bin) {
      // x_k <= u y exactly: zero right-hand side, x_k on [0, u].
      if (std::fabs(p.sb) <= S->z && p.tx < 0 && p.to > 0 && ctx->lb[k] == 0.0 && ctx->ub[k] < 1e28 &&
          std::fabs(-p.tx / p.to - ctx->ub[k]) <= S->z && mpre_col_reducible(ctx, k))
        parts.push_back({k, r, ctx->ub[k]});
      if (std::fabs(p.sb) <= S->z && p.tx < 0) ++switching;
    } else if (isInt && mpre_sp3_binary(ctx, k)) {
      // x_j <= ub_j y_k.
      if (std::fabs(p.sb) <= S->z && p.tx > 0 && p.to < 0 && ctx->lb[j] >= 0.0 && ctx->ub[j] < 1e28 &&
          std::fabs(ctx->ub[j] + p.to / p.tx) <= S->z)
        binParts.push_back({k, r, ctx->ub[j]});
    } else if (!isInt && mpre_sp3_binary(ctx, k)) {
      // x >= u y: zero right-hand side, -|t_x| x + t_y y <= 0; x >= u (1 - y):
      // -|t_x| x + t_y y <= t_y with t_y < 0.
      if (std::fabs(p.sb) <= S->z && p.tx < 0 && p.to > 0) lowers.push_back({k, r, p.to / -p.tx});
      else if (p.tx < 0 && p.to < 0 && std::fabs(p.sb - p.to) <= S->z) lowers.push_back({k, r, p.to / p.tx, 1});
    }
  }
  if (bin) {
    // Its only two-column row bounds the partner by 1 - y: y becomes its complement,
    // and the row a bound by y itself.
    if (pairs == 1 && mpre_col_reducible(ctx, j)) {
      const double b = ctx->rhs[pairRow], a = mpre_coef(ctx, pairRow, j);
      if (std::fabs(b) > S->f && std::fabs(b - a) < S->z) {
        if (pre_scale_shift_col(ctx, j, 1.0, -1.0) != 0) return MPRE_NO_MEMORY;
        for (const MpreEntry &ce : ctx->lp->colMatrix[j]) mpre_refresh_row(ctx, ce.index);
        S->changed = 1;
        return 0;
      }
    }
    // Unit binaries bounded by a larger one that another row keeps from all being 1.
    if ((S->level & MIP_PRE_GUB) && mpre_sp3_reduce_single(ctx, S->counts, j)) S->changed = 1;
    // Columns that one switching row of y forces to 0 leave the others.
    if (switching >= 2 && mpre_sp3_merge_partner(ctx, S->counts, j, !(S->level & MIP_PRE_SP3), 1)) S->changed = 1;
    if (switching >= 2 && mpre_sp3_dominated_rows(ctx, S->counts, j)) S->changed = 1;
    // y in its bound row and a three-entry set row only: y leaves through the set row.
    if (pairs == 1 && parts.size() == 1 && ctx->colCount[j] == 2 && !mpre_row_removed(ctx, parts[0].row) &&
        mpre_col_reducible(ctx, j)) {
      for (const MpreEntry &ce : std::vector<MpreEntry>(ctx->lp->colMatrix[j])) {
        if (ce.index == parts[0].row || mpre_row_removed(ctx, ce.index)) continue;
        const int v = mpre_sp3_subst_by_set_row(ctx, S->counts, j, parts[0].row, parts[0].k, ce.index);
        if (v == 3) return MPRE_NO_MEMORY;
        if (v == 1) {
          S->changed = 1;
          return 0;
        }
      }
    }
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
  if (isInt) return implied_integer(S, j, binParts);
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
