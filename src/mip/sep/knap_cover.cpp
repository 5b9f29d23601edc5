// The knapsack cover separator: the knapsack row of one input row, its classification
// into fractional items and items fixed at a bound, the cover search and the choice of
// the cut kind, and the normalised violation measure of a cut.
#include "mip/sep/knap_cover.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/strengthen.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/sep_pending.h"

int knap_try_residual(const KnapItems &K, const double *x, CutCandidate *cand);
int knap_try_config(const KnapItems &K, int pivot, double xPivot, int *error, CutCandidate *cand);

// Clips values slightly outside the bounds and returns the item in its complemented sense: a
// complemented column 0.3 above its lower bound gives 0.7. The array y holds the opposite, 1 minus
// this value.
double KnapItems::value(int k) const {
  const int j = column(k);
  double v = x[j] - lb[j];
  v = std::min(1.0, std::max(0.0, v));
  return complemented(k) ? 1.0 - v : v;
}

// The raw violation is divided by the largest |a| among columns that can still move so as to lower
// the signed activity. With 3 x + 10 z <= 2 at x = 1, z = 0, sense 1 and zero lower bounds, z does
// not count and the result is 1 / 3. Without such a column the raw value stays undivided. In
// shifted mode rhs must belong to the shifted columns.
double knap_cut_violation(int n, int sense, const double *coefs, double rhs, const double *x, const double *lb,
                          const double *ub, const int *columns, double *violation, int shifted) {
  const double s = sense < 0 ? -1.0 : 1.0;
  double raw = -rhs, scale = 1e-6;
  for (int k = 0; k < n; ++k) {
    const int j = columns[k];
    const double a = coefs[k];
    if (a == 0.0) continue;
    double v, lo, hi;
    if (shifted) {
      v = x[j] - lb[j];
      lo = 0.0;
      hi = ub[j] - lb[j];
    } else {
      v = x[j];
      lo = lb[j];
      hi = ub[j];
    }
    raw += a * v;
    if ((s * a > 0.0 && v > lo) || (s * a < 0.0 && v < hi)) scale = std::max(scale, std::fabs(a));
  }
  double d = scale > 1e-6 ? raw / scale : raw;
  if (sense < 1) d = -d;
  *violation = d;
  return s;
}

namespace {

bool is_integer_col(const BnbContext *ctx, int j) {
  const BbIpData &ip = ctx->ipdata;
  return ip.colToInt && j >= 0 && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
}

// The final stage of the lifted extended cover: the cut is written, maybe merged with
// neighbouring knapsack rows, checked against the input row and recorded.
void record_lifted_cover(KnapItems &K, const std::vector<int> &marks, int lifted, int rho, int sourceRow,
                         CutCandidate *cand) {
  BnbContext *ctx = K.ctx;
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = rho, properSum = 0.0;
  int terms = knap_build_lifted_cover(K, marks, cols, coefs, &rhs, &properSum);
  if (terms <= 0) return;
  const int nc = ctx->lpdata.nCols;
  // The merge works on the plain cover: lifted coefficients become +-1 in a copy and
  // the lifted cut comes back when the merge changes nothing.
  std::vector<int> mcols = cols;
  std::vector<double> mcoefs = coefs;
  double mrhs = rhs;
  if (lifted) {
    for (int k = 0; k < terms; ++k) {
      const double c = mcoefs[k];
      if (std::fabs(c) > 1.5) {
        // A complemented item stands for c (1 - x), so reducing its coefficient also changes the
        // constant: -3 x becomes -x and the right-hand side rises by 2.
        if (c < 0.0) mrhs += -c - 1.0;
        mcoefs[k] = c > 0.0 ? 1.0 : -1.0;
      }
    }
  }
  int mterms = terms;
  if (knap_merge_neighbour_rows(ctx, K.lb, K.ub, sourceRow, &mterms, mcols, mcoefs, &mrhs, nullptr,
                                nc - terms + 100)) {
    cols = mcols;
    coefs = mcoefs;
    rhs = mrhs;
    terms = mterms;
  }
  // Complemented columns are stored as -1 - j and must be decoded before they index x below.
  for (int k = 0; k < terms; ++k)
    if (cols[k] < 0) cols[k] = -1 - cols[k];
  // The proper cover must still cover the input row.
  if (properSum < K.bFull + K.delta - (K.delta + 1.0) * K.feasTol) return;
  double viol = -rhs;
  for (int k = 0; k < terms; ++k) viol += coefs[k] * K.x[cols[k]];
  if (!(viol > K.minViol)) return;
  (void)cut_record_candidate(cand, 1, terms, cols.data(), coefs.data(), rhs, "COV", viol, K.minViol, K.zeroTol,
                             ctx->int_tol, K.lb, K.ub, K.x, nullptr, nc, 1, ctx);
}

}  // namespace

// Builds sum a_k z_k <= b with positive weights over binary items, folds all other terms into b,
// and returns 1 only if the fractional items can form a cover. K must be fresh, because items and
// counters are added to what it holds. Afterwards positions 0 to m - 1 hold the fractional items
// and m to N - 1 those at a bound.
int knap_prepare_items(KnapItems &K, BnbContext *ctx, CutWorkspace *work, const double *x, int n, int sense,
                       double rhs, const int *indices, const double *coefs, double cutTol, double minViolation,
                       int *exactOut, int *pivotOut) {
  *exactOut = 0;
  *pivotOut = -1;
  K.ctx = ctx;
  K.work = work;
  K.x = x;
  K.lb = work->lb;
  K.ub = work->ub;
  K.n = n;
  K.indices = indices;
  K.coefs = coefs;
  K.cutTol = cutTol;
  K.minViol = minViolation;
  K.zeroTol = ctx->zero_tol;
  K.feasTol = ctx->feas_tol;
  // 1. Tolerances and sign.
  K.epsA = std::max(1e-5, ctx->feas_tol);
  K.epsB = std::min(1e-8, ctx->feas_tol);
  K.s = sense >= 0 ? 1 : -1;
  const int s = K.s;
  double b = s * rhs;
  const BbLpData &lp = ctx->lpdata;
  const int nc = lp.nCols, m = lp.nRows;
  const double *lb = K.lb, *ub = K.ub;
  // 3. The knapsack row.
  int integral = 0, fractional = 0;
  double largest = 0.0;
  for (int k = 0; k < n; ++k) {
    const double c = coefs[k];
    if (c == 0.0) continue;
    const double a = s * c;
    const int j = indices[k];
    if (j < 0) return 0;
    if (j < nc) {
      if (lb[j] == ub[j]) {
        b -= a * lb[j];
      } else if (is_integer_col(ctx, j) && ub[j] - lb[j] == 1.0) {
        K.col.push_back(j);
        K.a.push_back(a);
        // A column with bounds 3 and 4 is a binary on top of 3; with a = 5 this takes 15 off b.
        if (lb[j] != 0.0) b -= a * lb[j];
        const double r = std::floor(std::fabs(a) + 0.5);
        if (std::fabs(std::fabs(a) - r) <= K.epsB) ++integral;
        if (lb[j] == 0.0 && ub[j] == 1.0) ++K.unitBounds;
        const double f = x[j] - lb[j];
        if (cutTol < f && f < 1.0 - cutTol) ++fractional;
        largest = std::max(largest, std::fabs(a));
      } else if (a > 0.0 && lb[j] > -1e28) {
        // Other columns are replaced by the bound where their term is smallest, which keeps the
        // row valid; without a usable bound on that side the row is given up.
        b -= a * lb[j];
      } else if (a < 0.0 && ub[j] < 1e8) {
        b -= a * ub[j];
      } else {
        return 0;
      }
      continue;
    }
    // Indices from nc on are slacks, first those of the m rows, then those of the pool cuts.
    const int r = j - nc;
    double u;
    bool geq;
    if (r < m) {
      const int sc = lp.rowSense[r];
      const bool tight = r < static_cast<int>(lp.rowFlags.size()) && (lp.rowFlags[r] & BB_ROW_TIGHT);
      u = sc == 0 || tight ? 0.0 : ctx->row_slack_mark ? ctx->row_slack_mark[r] : 1e30;
      geq = !(tight || sc >= 0);
    } else {
      const int q = r - m;
      int count = 0;
      pool_get_count(ctx->work_model, &count, nullptr);
      if (q >= count) return 0;
      u = pool_get_bound_slack(ctx->work_model, q);
      char cs = 'L';
      pool_get_senses(ctx->work_model, 1, &q, &cs);
      geq = cs == 'G';
    }
    // The slack of a <= row is taken to lie in [0, u], that of a >= row in [-u, 0], and the term
    // is again put at its minimum. With a = -2 and u = 3 on a <= row, b grows by 6.
    if (!geq) {
      if (a < 0.0) {
        if (u >= 1e8) return 0;
        b -= a * u;
      }
    } else if (a > 0.0) {
      if (u >= 1e8) return 0;
      b += a * u;
    }
  }
  K.N = static_cast<int>(K.col.size());
  const int N = K.N;
  // 4. Qualification.
  if (fractional < 1 || N < 2) return 0;
  const bool exact = fractional > 3 && K.all_unit();
  // 5. Complementing and classification.
  K.y.assign(N, 0.0);
  K.bFull = b;
  K.rhsP = b;
  double smallest = 1e300, biggest = 0.0;
  int end = N, pivot = -1;
  double xPivot = 0.0;
  K.Z = 0;
  K.fracSum = 0.0;
  const double edge = K.epsA / 10.0;
  std::vector<char> isComp(N, 0);
  // After a swap k stays, because the item brought in from the end is still unclassified. The
  // pivot index survives the swaps, which touch only positions from k on.
  for (int k = 0; k < end;) {
    if (!isComp[k]) {
      isComp[k] = 1;
      const int j = K.col[k];
      double y;
      // -3 x <= b becomes 3 (1 - x) <= b + 3. In both branches y is the distance of the resulting
      // item from 1.
      if (K.a[k] < 0.0) {
        K.bFull -= K.a[k];
        K.rhsP -= K.a[k];
        K.a[k] = -K.a[k];
        K.col[k] = -1 - j;
        y = std::min(1.0, std::max(0.0, x[j] - lb[j]));
      } else {
        y = std::min(1.0, std::max(0.0, 1.0 - x[j] + lb[j]));
      }
      K.y[k] = y;
      smallest = std::min(smallest, K.a[k]);
      biggest = std::max(biggest, K.a[k]);
    }
    const double y = K.y[k];
    // An item at 1 takes its weight out of the remaining capacity rhsP, while bFull keeps it; an
    // item at 0 takes none and is counted in Z. The value is set to exactly 0.0 because the cover
    // measures later test it by equality.
    if (std::fabs(y) < edge || std::fabs(y) > 1.0 - edge) {
      if (std::fabs(y) < edge) {
        K.rhsP -= K.a[k];
        K.y[k] = 0.0;
      } else {
        K.y[k] = 1.0;
        ++K.Z;
      }
      --end;
      std::swap(K.col[k], K.col[end]);
      std::swap(K.a[k], K.a[end]);
      std::swap(K.y[k], K.y[end]);
      std::swap(isComp[k], isComp[end]);
      continue;
    }
    K.fracSum += K.a[k];
    if (pivot < 0 || K.a[k] > K.a[pivot]) {
      pivot = k;
      xPivot = 1.0 - y;
    }
    ++k;
  }
  K.m = end;
  K.T = N - end;
  if (K.m == 0) return 0;
  largest = std::max(largest, biggest);
  // The weight by which a cover must exceed the capacity: 1 for integral weights, otherwise a
  // relative margin. With epsA = 1e-5 and a largest size of 9 that margin is 0.01 * 10 = 0.1.
  K.delta = integral == N && K.rhsP < 1e6 ? 1.0
                                          : 1000.0 * K.epsA * (std::max(std::fabs(K.rhsP), largest) + 1.0);
  // 6. Coefficient raising: an item that cannot share a solution with any other.
  for (int k = 0; k < K.m; ++k) {
    // With capacity 10 and smallest weight 3, an item of weight 8 excludes all others, so it may
    // as well weigh 10. fracSum has to follow the change.
    const double a = K.a[k];
    if (a < K.bFull && a + smallest > K.bFull + (std::fabs(K.bFull) + 1.0) * K.epsA) {
      K.fracSum += K.bFull - a;
      K.a[k] = K.bFull;
    }
  }
  // 7. Margin.
  K.bAdj = K.rhsP > K.epsA ? K.rhsP + K.delta : K.rhsP;
  // Either no capacity is left, or all fractional items together are too light to form a cover.
  if (K.bAdj <= K.epsA || K.fracSum < K.bAdj) return 0;
  *exactOut = exact;
  *pivotOut = pivot;
  (void)xPivot;
  return 1;
}

namespace {

// A return of 0 stands both for a recorded cut and for none; a nonzero value is an error from the
// cover or configuration search. The cut itself is handed over through cand.
int separate(BnbContext *ctx, CutWorkspace *work, const double *x, int n, int sense, double rhs, const int *indices,
             const double *coefs, double cutTol, double minViolation, CutCandidate *cand, int sourceRow) {
  KnapItems K;
  int exactFlag = 0, pivot = -1;
  if (!knap_prepare_items(K, ctx, work, x, n, sense, rhs, indices, coefs, cutTol, minViolation, &exactFlag, &pivot))
    return 0;
  const bool exact = exactFlag != 0;
  const int N = K.N;
  const double xPivot = pivot >= 0 ? 1.0 - K.y[pivot] : 0.0;
  // 8. Limits.
  if (N - K.Z > 50) return 0;
  K.saved.assign(N, 0.0);
  K.hasSaved = true;
  K.choice.assign(N, 0.0);
  // 9. Cover.
  double value = 1.0;
  int error = 0;
  const int none = knap_find_cover(K, K.bAdj, &value, &error);
  if (error) return error;
  const bool found = none == 0;
  if (!found) return 0;
  // 10. Minimal cover.
  double W = 0.0;
  for (int k = 0; k < K.m; ++k)
    if (K.choice[k] == 1.0) W += K.a[k];
  if (W >= K.bAdj) {
    // Each dropped item lowers value by its y and so raises the violation 1 - value, hence the
    // largest y goes first. With y of 0.2, 0.3 and 0.4 in the cover, dropping the last one lifts
    // the violation from 0.1 to 0.5.
    for (;;) {
      int best = -1;
      for (int k = 0; k < K.m; ++k)
        if (K.choice[k] == 1.0 && W - K.a[k] >= K.bAdj && (best < 0 || K.y[k] > K.y[best])) best = k;
      if (best < 0) break;
      K.choice[best] = 0.0;
      value -= K.y[best];
      W -= K.a[best];
    }
  }
  // 11. Measures.
  const double viol = 1.0 - value;
  double aMax = 0.0;
  for (int k = 0; k < N; ++k)
    if ((k < K.m && K.choice[k] == 1.0) || (k >= K.m && K.y[k] == 0.0)) aMax = std::max(aMax, K.a[k]);
  // An item at least as heavy as each one in the cover can join the left side without changing the
  // right, which adds its value 1 - y.
  double extViol = viol;
  if (aMax != 0.0)
    for (int k = 0; k < K.m; ++k)
      if (K.choice[k] != 1.0 && K.a[k] >= aMax) extViol += 1.0 - K.y[k];
  // 12. Residual capacity, when the cover itself is satisfied.
  if (value > 1.0 + minViolation && K.all_unit() && K.hasSaved) {
    if (knap_try_residual(K, x, cand)) return 0;
  }
  // 13. Lifted extended cover.
  if (extViol > minViolation || value <= 1.0 + minViolation) {
    double cap = 0.0;
    int lifted = 0, rho = 0;
    std::vector<int> marks;
    // The lifting works on a copy, because the configuration step below needs the items as they
    // were if it fails; only the capacity is carried over.
    KnapItems L = K;
    const double v = knap_extend_and_lift(L, value, &cap, &lifted, &rho, marks);
    if (v >= 0.0) {
      record_lifted_cover(L, marks, lifted, rho, sourceRow, cand);
      return 0;
    }
    K.bAdj = cap;
  }
  // 14. (1,2)-configuration.
  if (exact && K.m <= 99 && pivot >= 0 && K.hasSaved) {
    error = 0;
    knap_try_config(K, pivot, xPivot, &error, cand);
    return error;
  }
  return 0;
}

}  // namespace

int knap_separate_cover(BnbContext *ctx, CutWorkspace *work, const double *x, int length, int sense, double rhs,
                        const int *indices, const double *coefs, double *, int *, int, int *, int, double *, int,
                        double *, int, double cutTol, double minViolation, CutCandidate *cand, int sourceRow) {
  if (!ctx || !work || !work->lb || !work->ub || !x || length < 1 || !indices || !coefs) return 0;
  try {
    return separate(ctx, work, x, length, sense, rhs, indices, coefs, cutTol, minViolation, cand, sourceRow);
  } catch (const std::bad_alloc &) {
    // Running out of memory is reported like a row without a cut; other exceptions pass through.
    return 0;
  }
}
