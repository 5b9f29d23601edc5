// Tiny-coefficient removal from a cut: a term many orders of magnitude below the
// largest is dropped at a bound of its column, or moved onto the column's
// variable-bound binary, when that costs almost no violation at the LP point.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/migc.h"

namespace {

// Terms below this size beside the cut's largest are tiny.
double tiny_coef_threshold(int len, const double *coefs) {
  double maxAbs = 0.0;
  for (int k = 0; k < len; ++k) maxAbs = std::max(maxAbs, std::fabs(coefs[k]));
  return std::min(9.999999999999999e-6, 1e-6 * maxAbs);
}

}  // namespace

int migc_drop_small_coefs(const BnbContext *ctx, const CutWorkspace *work, int sense, double *rhs, int len,
                          int *indices, double *coefs, const double *x, double eff) {
  const int n = ctx->lpdata.nCols;
  const double *lb = work->lb, *ub = work->ub;
  const double thr = tiny_coef_threshold(len, coefs);
  bool any = false;
  for (int k = 0; k < len && !any; ++k)
    if (coefs[k] != 0.0 && std::fabs(coefs[k]) < thr) any = true;
  if (!any) return 0;
  const double tolv = std::min(0.0001, eff / 1000.0);
  const double sigma = sense >= 0 ? 1.0 : -1.0;
  std::vector<int> pos;  // position + 1 of each column of the cut, by a local map
  auto find = [&](int c) {
    for (int k = 0; k < len; ++k)
      if (indices[k] == c && coefs[k] != 0.0) return k;
    return -1;
  };
  int removed = 0;
  for (int k = 0; k < len; ++k) {
    const int c = indices[k];
    const double a = coefs[k];
    if (c < 0 || c >= n || a == 0.0 || !(std::fabs(a) < thr)) continue;
    const double v = sigma * a;
    int partner = -1;
    bool comp = false;
    double y = 0.0;
    const unsigned flags = work->colMark ? work->colMark[c] : 0u;
    if (work->vubLiteral && work->vubLiteral[c] > 0 && lb[c] == 0.0 && ((flags & 2u) || ub[c] < 1e8)) {
      const int link = work->vubLiteral[c];
      comp = link > n;
      const int b = comp ? link - n - 1 : link - 1;
      if (b >= 0 && b < n && b != c && lb[b] == 0.0 && (ub[b] == 1.0 || (flags & 2u))) {
        partner = b;
        y = comp ? 1.0 - x[b] : x[b];
      }
    }
    if (v > 0.0) {
      if (lb[c] >= -1000.0 && (x[c] - lb[c]) * v <= tolv) {
        if (lb[c] != 0.0) *rhs -= a * lb[c];
        coefs[k] = 0.0;
        ++removed;
      }
      continue;
    }
    if (partner >= 0) {
      const double loss = (y * ub[c] - x[c]) * std::fabs(v);
      if (loss <= tolv || (std::fabs(a) < 1e-8 && loss <= 0.001)) {
        const double u = (flags & 2u) && work->vubCoef ? work->vubCoef[c] : ub[c];
        const double ap = a * u;
        const int q = find(partner);
        if (q < 0) {
          indices[k] = partner;
          if (comp) {
            coefs[k] = -ap;
            *rhs -= ap;
          } else {
            coefs[k] = ap;
          }
        } else {
          coefs[k] = 0.0;
          if (comp) {
            coefs[q] -= ap;
            *rhs -= ap;
          } else {
            coefs[q] += ap;
          }
        }
        ++removed;
        continue;
      }
    }
    if (ub[c] <= 1000.0 && (ub[c] - x[c]) * std::fabs(v) <= tolv) {
      *rhs -= a * ub[c];
      coefs[k] = 0.0;
      ++removed;
    }
  }
  return removed;
}

bool migc_tiny_term_on_unbounded_column(const BnbContext *ctx, const CutWorkspace *work, int sense, int len,
                                        const int *indices, const double *coefs) {
  const int n = ctx->lpdata.nCols;
  const double thr = tiny_coef_threshold(len, coefs);
  const double sigma = sense >= 0 ? 1.0 : -1.0;
  for (int k = 0; k < len; ++k) {
    const int c = indices[k];
    const double a = coefs[k];
    if (c < 0 || c >= n || a == 0.0 || !(std::fabs(a) < thr)) continue;
    // A <= cut is loosened by a term growing: x_c rising for sigma*a > 0, falling otherwise.
    if (sigma * a > 0.0 ? work->ub[c] >= 1e28 : work->lb[c] <= -1e28) return true;
  }
  return false;
}
