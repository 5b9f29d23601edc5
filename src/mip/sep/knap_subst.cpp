// Knapsack row substitution: one row rewritten in place into a row over binaries that
// the input row implies under the bounds of the round.  A continuous or general integer
// column whose bound limits the row is replaced through its variable upper bound
// x_j <= ub_j y (or ub_j (1 - y)) by its binary; other columns move to the right-hand
// side at the bound that keeps the row valid; repeated binaries merge; the row is scaled
// so that its smallest coefficient is 1 when that one lies in [0.001, 1).
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/vbound.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/gub.h"

namespace {

struct Subst {
  BnbContext *ctx;
  CutWorkspace *w;
  const double *lb, *ub;
  int n;

  bool integer(int j) const {
    const BbIpData &ip = ctx->ipdata;
    return ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
  }
  bool binary(int j) const { return integer(j) && lb[j] == 0.0 && ub[j] == 1.0; }
  bool fixed(int j) const { return lb[j] == ub[j]; }
  // The column's variable upper bound, when it uses the column's own bound.
  int link(int j) const {
    if (!w->vubLiteral || w->vubLiteral[j] <= 0) return -1;
    if (w->colMark && (w->colMark[j] & CUT_VB_COEF_UPPER)) return -1;
    const int L = w->vubLiteral[j] - 1;
    return L < 2 * n ? L : -1;
  }
};

int substitute(BnbContext *ctx, int *nnz, double s, int *cols, double *coefs, double *rhs, CutWorkspace *work,
               const double *x, int *posMap, int failCode) {
  if (!ctx || !work || !work->lb || !work->ub || !nnz || *nnz < 1) return failCode;
  const int n = ctx->lpdata.nCols;
  Subst S{ctx, work, work->lb, work->ub, n};
  const int len = *nnz;
  // 1. Check.
  int usable = 0, binaries = 0;
  for (int k = 0; k < len; ++k) {
    const int j = cols[k];
    if (j >= n) {
      ++usable;
      continue;
    }
    if (j < 0) return failCode;
    if (S.fixed(j)) continue;
    const double sa = s * coefs[k];
    const bool cont = !S.integer(j);
    if (S.binary(j)) {
      ++usable;
      ++binaries;
    } else if (S.link(j) >= 0 && sa <= 0.0) {
      if (S.ub[j] >= 1e8 && cont) return failCode;
      ++usable;
    } else if (S.ub[j] >= 1e8 && sa < 0.0) {
      if (cont) return failCode;
    } else if (S.lb[j] <= -1e8 && sa < 0.0) {
      if (cont) return failCode;
    }
    // A bound that is no bound cannot move to the right-hand side.
    if (cont && !(S.link(j) >= 0 && sa <= 0.0)) {
      const double bnd = sa > 0.0 ? S.lb[j] : S.ub[j];
      if (!(std::fabs(bnd) < 1e28)) return failCode;
    }
  }
  if (usable == 0 || binaries == len) return failCode;
  // 2. Rewrite.
  std::vector<int> &slot = ctx->subst_slot;
  if (static_cast<int>(slot.size()) < n) slot.assign(static_cast<size_t>(n), 0);
  int out = 0;
  double b = *rhs;
  std::vector<int> placed;
  auto place = [&](int j, double a) {
    if (slot[static_cast<size_t>(j)] > 0) {
      coefs[slot[static_cast<size_t>(j)] - 1] += a;
      return;
    }
    cols[out] = j;
    coefs[out] = a;
    ++out;
    slot[static_cast<size_t>(j)] = out;
    placed.push_back(j);
  };
  for (int k = 0; k < len; ++k) {
    const int j = cols[k];
    const double a = coefs[k];
    if (j >= n) {
      cols[out] = j;
      coefs[out] = a;
      ++out;
      continue;
    }
    if (S.fixed(j)) continue;
    const double sa = s * a;
    const int L = S.link(j);
    if (S.binary(j)) {
      place(j, a);
    } else if (L >= 0 && sa <= 0.0) {
      if (S.integer(j) && S.ub[j] >= 1e28) {
        place(j, a);
      } else if (L < n) {
        const int y = L;
        if (S.fixed(y)) b -= a * S.ub[j] * S.lb[y];
        else place(y, a * S.ub[j]);
      } else {
        const int y = L - n;
        if (S.fixed(y)) {
          b -= a * S.ub[j] * (1.0 - S.lb[y]);
        } else {
          b -= a * S.ub[j] * S.ub[y];
          place(y, -a * S.ub[j]);
        }
      }
    } else if (!S.integer(j)) {
      b -= sa > 0.0 ? a * S.lb[j] : a * S.ub[j];
    } else if (sa > 0.0) {
      if (x[j] > S.lb[j] + 1e-6 || S.lb[j] <= -1e28) place(j, a);
      else b -= a * S.lb[j];
    } else if (sa < 0.0) {
      if (x[j] < S.ub[j] - 1e-6 || S.ub[j] >= 1e28) place(j, a);
      else b -= a * S.ub[j];
    } else {
      b -= a * S.ub[j];
    }
  }
  // 3. Clean up: marks back, cancelled entries out.
  for (int j : placed) slot[static_cast<size_t>(j)] = 0;
  int kept = 0;
  for (int k = 0; k < out; ++k) {
    if (!(std::fabs(coefs[k]) > ctx->zero_tol)) continue;
    cols[kept] = cols[k];
    coefs[kept] = coefs[k];
    if (posMap && cols[kept] < n) posMap[cols[kept]] = kept + 1;
    ++kept;
  }
  *nnz = kept;
  *rhs = b;
  if (kept == 0) return 0;
  // 4. Scale.
  double mn = 1e300;
  for (int k = 0; k < kept; ++k) mn = std::min(mn, std::fabs(coefs[k]));
  if (mn >= 0.001 && mn < 1.0) {
    for (int k = 0; k < kept; ++k) coefs[k] /= mn;
    *rhs /= mn;
  }
  return 0;
}

}  // namespace

int sep_knapsack_row_subst(BnbContext *ctx, int *nnz, int side, int *cols, double *coefs, double *rhs,
                           CutWorkspace *work, const double *x, int, int *posMap) {
  return substitute(ctx, nnz, side == -1 ? -1.0 : 1.0, cols, coefs, rhs, work, x, posMap, side == -1 ? 3 : 2);
}

int knapsack_row_subst_le(BnbContext *ctx, int *nnz, int *cols, double *coefs, double *rhs, CutWorkspace *work,
                          const double *x, int *posMap) {
  return substitute(ctx, nnz, 1.0, cols, coefs, rhs, work, x, posMap, 2);
}
