// Small passes of the pass loop that leave columns and rows better suited to the others:
// continuous columns far from zero shifted to a lower bound of 0 and rows of tiny
// coefficients scaled by a power of two ('sca'), integer columns of range one shifted
// into binaries, the bounds of implied-integer columns rounded and such columns made
// integer ('spi'), and sums of nonnegative columns bounded by a key column taken out of
// the rows that switch the key with a binary ('sp3' at the end of a call).
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "mip/prop/row_class.h"
#include "presolve/mip/dual.h"

namespace {

bool plain_col(const MipPresolveCtx *ctx, int j) {
  const unsigned f = static_cast<size_t>(j) < ctx->lp->colFlags.size() ? ctx->lp->colFlags[j] : 0u;
  return !(f & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER));
}

bool linear_row(const MipPresolveCtx *ctx, int r) {
  return !mpre_row_removed(ctx, r) && !(ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR) &&
         ctx->lp->rowSense[r] != MPRE_SENSE_N;
}

// Removes the entries of row r that pass the test; their number.
template <class Test>
int drop_entries(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, Test test) {
  std::vector<int> gone;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (e.value != 0.0 && test(e)) gone.push_back(e.index);
  for (int j : gone) mpre_set_coef(ctx, counts, r, j, 0.0);
  return static_cast<int>(gone.size());
}

bool implied_int(const MipPresolveCtx *ctx, int j) {
  return static_cast<size_t>(j) < ctx->impliedInt.size() && ctx->impliedInt[j];
}

}  // namespace

int mpre_pass_sca(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  const double zt = mpre_zero_tol(ctx);
  int changed = 0, dropped = 0;
  // Continuous columns far from zero move down to a lower bound of 0.
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] <= 0 || mpre_is_int(ctx, j) || !(ctx->lb[j] > 1000.0) || !mpre_col_reducible(ctx, j))
      continue;
    double M = 0.0;
    for (const MpreEntry &e : ctx->lp->colMatrix[j])
      if (e.value != 0.0 && linear_row(ctx, e.index)) M = std::max(M, std::fabs(e.value) * ctx->lb[j]);
    if (ctx->lb[j] >= M && M <= 1e6) {
      if (pre_scale_shift_col(ctx, j, ctx->lb[j], 1.0) != 0) return MPRE_NO_MEMORY;
      changed = 1;
    }
  }
  for (int r = 0; r < ctx->m; ++r) {
    if (!linear_row(ctx, r) || !(std::fabs(ctx->rhs[r]) < 100.0)) continue;
    // Coefficients below 1e-14 go; rows whose coefficients are all tiny are scaled.
    dropped += drop_entries(ctx, counts, r, [](const MpreEntry &e) { return std::fabs(e.value) < 1e-14; });
    double big = 0.0, small = 1e300;
    int counted = 0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
      if (ctx->colCount[e.index] < 0 || ctx->lb[e.index] == ctx->ub[e.index]) continue;
      const double a = std::fabs(e.value);
      big = std::max(big, a);
      small = std::min(small, a);
      ++counted;
    }
    if (counted == 0 || !(small < 1e-8) || !(big < 100.0) || !(big > 1e-12)) continue;
    const double b = std::fabs(ctx->rhs[r]);
    const double f = b < 0.1 ? 100.0 / big : std::max(100.0 / b, 100.0 / big);
    double p = 2.0;
    while (p < f) p *= 2.0;
    for (MpreEntry &e : ctx->lp->rowMatrix[r]) {
      e.value *= p;
      for (MpreEntry &ce : ctx->lp->colMatrix[e.index])
        if (ce.index == r) ce.value = e.value;
    }
    ctx->rhs[r] *= p;
    mpre_note_row_scale(ctx, r, p);
    mpre_refresh_row(ctx, r);
    changed = 1;
  }
  // Coefficients at or below the zero tolerance on columns that are not fixed.
  for (int r = 0; r < ctx->m; ++r) {
    if (!linear_row(ctx, r)) continue;
    dropped += drop_entries(ctx, counts, r, [&](const MpreEntry &e) {
      return ctx->lb[e.index] != ctx->ub[e.index] && std::fabs(e.value) <= zt;
    });
  }
  for (int r = 0; r < ctx->m; ++r)
    if (!mpre_row_removed(ctx, r) && (ctx->lp->rowFlags[r] & BB_ROW_INEXACT)) mpre_refresh_row(ctx, r);
  if (dropped) changed = 1;
  return changed + (dropped ? 1 : 0);
}

int mpre_shift_to_binary(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  BbIpData *ip = ctx->ip;
  if (!ip) return 0;
  int shifted = 0;
  for (int t = 0; t < ip->nIntCols; ++t) {
    const int j = ip->intCols[t];
    if (j < 0 || j >= ctx->n || ctx->colCount[j] < 0 || !plain_col(ctx, j)) continue;
    const int l = ip->intLower[t], u = ip->intUpper[t];
    if (l == 0 || l <= -2147483646 || u != l + 1) continue;
    // x = y + l with y binary.
    if (!pre_push_shift(j, static_cast<double>(l), ctx->record, ctx)) return MPRE_NO_MEMORY;
    if (!ctx->isBinary[j]) ctx->isBinary[j] = 1, counts->nbin += 1;
    for (const MpreEntry &e : ctx->lp->colMatrix[j])
      if (e.value != 0.0 && !mpre_row_removed(ctx, e.index)) ctx->rhs[e.index] -= e.value * l;
    if (ctx->conflicts && j < ctx->conflicts->n) cgraph_delete_literal_edges(ctx->conflicts, j, 1);
    ctx->lp->objConstant += ctx->cost[j] * l;
    // The right-hand sides and the bound shares moved by the same amounts: the row
    // counters stay.
    ctx->lb[j] = 0.0;
    ctx->ub[j] = 1.0;
    ip->intLower[t] = 0;
    ip->intUpper[t] = 1;
    shifted = 1;
  }
  return shifted;
}

int mpre_pass_spi(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  const double zt = mpre_zero_tol(ctx);
  const double tint = std::max(mpre_int_tol(ctx), 1e-6), tfeas = std::max(mpre_feas_tol(ctx), 1e-5);
  int changed = 0;
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] < 0 || mpre_is_int(ctx, j) || !implied_int(ctx, j)) continue;
    const double l = ctx->lb[j];
    if (l > -1e8) {
      const double f = l >= 0 ? std::floor(l) : std::floor(l + tint);
      const double nl = l < f + tfeas ? f : f + 1.0;
      if (nl > l) {
        mpre_set_lb(ctx, j, nl);
        if (nl > ctx->ub[j] + 0.5) return MPRE_INFEASIBLE;
        changed = 1;
        if (std::fabs(nl - ctx->ub[j]) <= zt) {
          if (!mpre_fix_at(ctx, j, nl, counts)) return MPRE_NO_MEMORY;
          continue;
        }
      }
    }
    const double u = ctx->ub[j];
    if (u < 1e8) {
      const double g = std::floor(u + tint);
      const double nu = u < g + 1.0 - tfeas ? g : g + 1.0;
      if (nu < u) {
        if (ctx->lb[j] > nu + 0.5) return MPRE_INFEASIBLE;
        mpre_set_ub(ctx, j, std::max(nu, ctx->lb[j]));
        changed = 1;
        if (std::fabs(ctx->lb[j] - ctx->ub[j]) < zt && !mpre_fix_at(ctx, j, ctx->lb[j], counts)) return MPRE_NO_MEMORY;
      }
    }
  }
  // Integer and binary counts per row.
  std::vector<int> ints(static_cast<size_t>(ctx->m), 0);
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] <= 0 || !mpre_is_int(ctx, j)) continue;
    for (const MpreEntry &e : ctx->lp->colMatrix[j])
      if (!mpre_row_removed(ctx, e.index)) ints[e.index] += 1;
  }
  // Implied-integer columns of range below 1.5 alone beside integer columns in an
  // equality row become integer columns.
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] < 0 || mpre_is_int(ctx, j) || !implied_int(ctx, j) || !plain_col(ctx, j)) continue;
    if (ctx->lb[j] < 0 || !(ctx->ub[j] - ctx->lb[j] < 1.5)) continue;
    int alone = 0;
    for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
      const int r = e.index;
      if (e.value == 0.0 || mpre_row_removed(ctx, r) || ctx->lp->rowSense[r] != MPRE_SENSE_E) continue;
      if (ints[r] + 1 == static_cast<int>(ctx->lp->rowMatrix[r].size())) ++alone;
    }
    if (alone == 0) {
      const int cls = ctx->lp->colClass.empty() ? 0 : ctx->lp->colClass[j];
      if (!((cls == 3 || cls == 4) && counts->nint + 1 == counts->nvars)) continue;
    }
    if (!mpre_add_int_col(ctx, j)) break;
    counts->nint += 1;
    const int k = ctx->ip->colToInt[j];
    mpre_set_lb(ctx, j, ctx->ip->intLower[k]);
    if (ctx->ip->intUpper[k] < 2147483645) mpre_set_ub(ctx, j, ctx->ip->intUpper[k]);
    if (ctx->lb[j] == 0.0 && ctx->ub[j] == 1.0 && !ctx->isBinary[j]) ctx->isBinary[j] = 1, counts->nbin += 1;
    if (ctx->lb[j] != 0.0 && pre_scale_shift_col(ctx, j, ctx->lb[j], 1.0) != 0) return MPRE_NO_MEMORY;
    for (const MpreEntry &e : ctx->lp->colMatrix[j])
      if (!mpre_row_removed(ctx, e.index)) ints[e.index] += 1;
    changed = 1;
  }
  return changed;
}

namespace {

// Row r, in the form sum t x <= t_b y with t = s a, switches its nonnegative columns
// with its only binary y: zero right-hand side and t_b at least the most the others
// take, so that y = 1 leaves it slack.  Returns y, or -1.
int switching_binary(const MipPresolveCtx *ctx, int r, double zt) {
  const int s = ctx->lp->rowSense[r];
  if ((s != MPRE_SENSE_L && s != MPRE_SENSE_G) || std::fabs(ctx->rhs[r]) > zt) return -1;
  int y = -1;
  double tb = 0.0, most = 0.0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    const int k = e.index;
    if (e.value == 0.0 || ctx->colCount[k] < 0) continue;
    const double t = s * e.value;
    if (t < 0) {
      if (y >= 0 || !(mpre_is_int(ctx, k) && ctx->lb[k] == 0.0 && ctx->ub[k] == 1.0)) return -1;
      y = k;
      tb = -t;
    } else {
      if (ctx->lb[k] < 0 || !(ctx->ub[k] < 1e28)) return -1;
      most += t * ctx->ub[k];
    }
  }
  if (y < 0 || tb < most - zt * (1.0 + most)) return -1;
  return y;
}

}  // namespace

int mpre_pass_vub_aggregate(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  const double zt = mpre_zero_tol(ctx);
  std::vector<char> mark(static_cast<size_t>(ctx->n), 0);
  int removed = 0;
  for (int i = 0; i < ctx->m; ++i) {
    if (!linear_row(ctx, i)) continue;
    const int cls = ctx->lp->rowClass[i];
    if (cls != 9 && cls != 16 && cls != 24 && cls != 33) continue;
    int pos = 0, neg = 0, kp = -1, kn = -1;
    bool skip = false;
    for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
      if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
      if (ctx->lb[e.index] < 0) skip = true;
      if (e.value > 0) ++pos, kp = e.index;
      else ++neg, kn = e.index;
    }
    if (skip) continue;
    const int key = pos == 1 ? kp : neg == 1 ? kn : -1;
    if (key < 0) continue;
    const double akey = mpre_coef(ctx, i, key);
    const int sr = ctx->lp->rowSense[i];
    const int s = sr != MPRE_SENSE_E ? sr : (akey > 0 ? -1 : 1);
    // sum |a_k| x_k <= |a_key| x_key: the key at 0 forces the others to 0.
    if (std::fabs(ctx->rhs[i]) > zt || s * akey >= 0 || ctx->colCount[key] <= 1) continue;
    if (mpre_is_int(ctx, key) && ctx->ub[key] - 1 <= ctx->lb[key]) continue;
    std::vector<int> marked;
    for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
      const int k = e.index;
      if (k == key || e.value == 0.0 || ctx->colCount[k] < 0) continue;
      if (mpre_is_int(ctx, k) && ctx->ub[k] - 1 <= ctx->lb[k]) continue;
      mark[k] = 1;
      marked.push_back(k);
    }
    for (const MpreEntry &ke : std::vector<MpreEntry>(ctx->lp->colMatrix[key])) {
      const int r = ke.index;
      if (r == i || ke.value == 0.0 || !linear_row(ctx, r)) continue;
      // The key at 0 when y is 0; the marked columns then follow it through row i.
      const int y = switching_binary(ctx, r, zt);
      if (y < 0 || y == key) continue;
      const int sg = ctx->lp->rowSense[r];
      if (sg * ke.value <= 0) continue;
      double S = 0.0;
      std::vector<int> gone;
      for (const MpreEntry &e : ctx->lp->rowMatrix[r])
        if (e.value != 0.0 && mark[e.index]) S += ctx->ub[e.index] * e.value * sg, gone.push_back(e.index);
      if (gone.empty() || !(S > 0)) continue;
      for (int k : gone) mpre_set_coef(ctx, counts, r, k, 0.0);
      removed += static_cast<int>(gone.size());
      // The binary's share shrinks by what the removed columns could take.
      const double ab = mpre_coef(ctx, r, y);
      const double c = ab + sg * S;
      mpre_set_coef(ctx, counts, r, y, std::fabs(c) < zt ? 0.0 : c);
      mpre_refresh_row(ctx, r);
    }
    for (int k : marked) mark[k] = 0;
  }
  return removed > 0 ? 1 : 0;
}
