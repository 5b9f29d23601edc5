// Clique cuts from one all-binary knapsack row: after complementing the negative
// entries, the entries at least as large as the right-hand side form a clique with the
// most promising smaller entry; when even a single entry exceeds the right-hand side,
// the row yields literals that must be false instead.
#include <cmath>
#include <cstring>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/add_cut_internal.h"
#include "mip/cuts/candidate.h"
#include "model/model.h"

namespace {

bool has_code(const CutImpliedBounds *list, int code) {
  for (int i = 0; i < list->count; ++i)
    if (list->codes[i] == code) return true;
  return false;
}

// Literal value of entry (j, a) at x: x_j for sigma*a > 0, else 1 - x_j.
double literal_value(double sa, const double *x, int j) { return sa > 0.0 ? x[j] : 1.0 - x[j]; }

}  // namespace

int sep_knapsack_clique_cuts(BnbContext *ctx, const CutRowBounds *bounds, int nnz,
                             const int *indices, const double *values, double *coefficientsOut,
                             double rhs, int senseCode, const double *x, double minViolation,
                             int *counter, int budget, double *, CutCandidate *implications,
                             int row) {
  if (!ctx || !bounds || !counter) return 0;
  const double sigma = senseCode >= 0 ? 1.0 : -1.0;
  double r = sigma * rhs, A = 0.0;
  for (int i = 0; i < nnz; ++i) {
    const int j = indices[i];
    if (!cutadd::is_integer(ctx, j) || bounds->lb[j] != 0.0 || bounds->ub[j] != 1.0) return 0;
    const double sa = sigma * values[i];
    if (sa < 0.0) r -= sa;
    A = std::fmax(A, std::fabs(values[i]));
  }
  const double feas = ctx->feas_tol, zt = ctx->zero_tol;
  const unsigned *colFlags = ctx->lpdata.colFlags.empty() ? nullptr : ctx->lpdata.colFlags.data();
  auto used = [&](int j) { return colFlags && (colFlags[j] & CUT_COLF_USED); };
  auto done = [&]() {
    if (row >= 0 && bounds->rowDone) bounds->rowDone[row] = 1;
    return 0;
  };

  if (A > r + feas * (std::fabs(r) + 1.0)) {
    if (!implications) return 0;
    CutImpliedBounds *list = &implications->implied;
    for (int i = 0; i < nnz && list->count < CUT_IMPLIED_MAX; ++i) {
      const double a = values[i];
      if (a == 0.0) continue;
      const double aa = std::fabs(a);
      if (!(aa >= feas * (std::fabs(r) + 1.0) + r + 1e-5 || (r == 0.0 && aa / std::fmin(1.0, A) >= zt)))
        continue;
      const int j = indices[i];
      const bool toZero = sigma * a > 0.0;
      const int code = toZero ? j : -1 - j;
      if (!has_code(list, code)) {
        list->codes[list->count] = code;
        list->values[list->count] = toZero ? 0.0 : 1.0;
        ++list->count;
      }
    }
    return 0;
  }
  const double tz = std::fmax(1e-10, zt), tf = std::fmax(1e-5, feas);
  if (!(A >= r - tz) || !(r > tf)) return 0;
  const double B = r - tz, rp = r - (std::fabs(r) + 1.0) * tf;
  double S = 0.0, best = 0.0;
  int bigCount = 0, picked = -1;
  for (int i = 0; i < nnz; ++i) {
    const double aa = std::fabs(values[i]);
    const int j = indices[i];
    const double s = literal_value(sigma * values[i], x, j);
    if (aa >= B) {
      if (used(j)) return done();
      ++bigCount;
      S += s;
    } else if (aa < rp && s > best) {
      best = s;
      picked = i;
    }
  }
  if (bigCount == 0 || picked < 0 || !(S - 1.0 + best > minViolation)) return 0;
  if (used(indices[picked])) return done();

  double cutRhs = 1.0, act = 0.0;
  for (int i = 0; i < nnz; ++i) {
    const double aa = std::fabs(values[i]);
    double c = 0.0;
    if (aa >= B || i == picked) c = sigma * values[i] > 0.0 ? 1.0 : -1.0;
    coefficientsOut[i] = c;
    if (c < 0.0) cutRhs -= 1.0;
    act += c * x[indices[i]];
  }
  if (!(act - cutRhs > minViolation)) return 0;

  // The add-cut rules with this separator's differences: entries above zeroTol, no
  // bound-change path, no statistics, keepTiny 0, an ordinary row limit.
  KXmodel w = ctx->work_model;
  pool_reserve_nnz(w, nnz);
  if (budget <= *counter) return CUT_ADD_REFUSED;
  int kept = 0, binaries = 0;
  for (int i = 0; i < nnz; ++i) {
    if (!(std::fabs(coefficientsOut[i]) > zt)) continue;
    ++kept;
    if (colFlags) ctx->lpdata.colFlags[indices[i]] |= CUT_COLF_USED;
    const int j = indices[i];
    if (w->padL[j] == 0.0 && w->padU[j] == 1.0) ++binaries;
  }
  if (kept == 0) return CUT_ADD_NO_ROW;
  const int flags = CUT_FLAG_CLIQUE | (binaries == kept ? CUT_FLAG_BINARY : 0);
  const int res = cutadd::place_cut(ctx, budget, 1, cutRhs, nnz, indices, coefficientsOut, 0,
                                    "CLIQUE", true, false, flags);
  if (res == CUT_ADD_ADDED) ++*counter;
  return res;
}
