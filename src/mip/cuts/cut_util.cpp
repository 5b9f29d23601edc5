// Comparators, lattice rounding, the index heapsort and right-hand sides less fixed
// columns, shared by the cut framework, the separators and the heuristics.
#include "mip/cuts/cut_util.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "mip/bb_context.h"
#include "model/model.h"

namespace {

// Provides record comparators for qsort, rounding onto the lattice spanned by two step sizes, an
// index heapsort, and right-hand sides with fixed columns moved over. The comparators share one
// three-way comparison and one raw field reader, so each is just a choice of byte offsets and
// directions. Both rounding functions pass the same domain test first and then enumerate multiples
// of the larger step. Only the right-hand side routine touches the context; the rest works purely
// on its arguments.
template <typename T>
int cmp(T a, T b) {
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;  // equal, or not comparable (NaN)
}

// Copying the bytes lets a field be read from an untyped record without any alignment or aliasing
// requirement.
template <typename T>
T at(const void *p, size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const char *>(p) + offset, sizeof v);
  return v;
}

// Values of the lattice domain test: c, a and b non-negative numbers, B > 0 and
// c / B at most 10000.
bool lattice_domain(double a, double b, double c, double *big, double *small) {
  // The negated comparisons also reject NaN.
  if (!(c >= 0.0) || !(a >= 0.0) || !(b >= 0.0)) return false;
  const double B = std::fmax(a, b);
  if (B == 0.0) return false;
  // Bounds the callers' loops, which run once per multiple of the larger step, and rejects an
  // infinite c.
  if (!(c / B <= 10000.0)) return false;
  *big = B;
  *small = std::fmin(a, b);
  return true;
}

// Restores the max-heap below root, assuming both subtrees are heaps already. Position p lives in
// idx[p - 1]; only indices move, never keys.
void sift_down(int *idx, const double *key, int root, int n) {
  // 1-based heap positions over idx[0..n).
  int p = root;
  for (;;) {
    int child = 2 * p;
    if (child > n) break;
    if (child < n && key[idx[child]] > key[idx[child - 1]]) ++child;
    if (key[idx[p - 1]] >= key[idx[child - 1]]) break;
    std::swap(idx[p - 1], idx[child - 1]);
    p = child;
  }
}

}  // namespace

// For steps 5 and 3 and c = 7, i = 0 gives 2 * 3 = 6 and i = 1 gives 5, so the result is 6.
double cut_lattice_floor2(double a, double b, double c) {
  double B, s;
  if (!lattice_domain(a, b, c, &B, &s)) return c;
  const double K = std::trunc(c / B);
  double best = K * B;
  if (!(s > 0.0)) return best;
  for (double i = 0.0; i <= K; i += 1.0) {
    const double q = (c - i * B) / s;
    // With a tiny s the count of small steps gets too large to be meaningful, so c is returned
    // unrounded. q falls as i grows, so i = 0 is the critical pass.
    if (q > 1e8) return c;
    const double l = std::fmax(std::trunc(q), 0.0);
    best = std::fmax(best, i * B + l * s);
  }
  return best;
}

double cut_lattice_ceil2(double a, double b, double c) {
  double B, s;
  if (!lattice_domain(a, b, c, &B, &s)) return c;
  // The relative slack keeps rounding noise from pushing c up a whole step: with steps 5 and 3, c
  // = 6 + 1e-10 gives 6, not 8. The result may thus lie below c by this slack.
  const double cp = c - (std::fabs(c) + 1.0) * 1e-10;
  double K = std::trunc(c / B);
  double best = K * B;
  if (cp > best) {
    K += 1.0;
    best = K * B;
  }
  if (!(s > 0.0)) return best;
  // K may be one past c / B, which makes q negative; the clamp to 0 then leaves i * B alone. For
  // steps 5 and 3 and c = 7 the passes give 9, 8 and 10, so the result is 8.
  for (double i = 0.0; i <= K; i += 1.0) {
    const double q = (c - i * B) / s;
    if (q > 1e8) return c;
    const double l = std::fmax(std::trunc(q), 0.0);
    double v = i * B + l * s;
    if (cp > v) v = i * B + (l + 1.0) * s;
    best = std::fmin(best, v);
  }
  return best;
}

void cut_heapsort_by_key(int n, int, int *idx, const double *key) {
  if (n < 2) return;
  for (int p = n / 2; p >= 1; --p) sift_down(idx, key, p, n);
  // The largest remaining key moves to the end of the shrinking heap, which yields ascending order
  // in place.
  for (int last = n; last > 1; --last) {
    std::swap(idx[0], idx[last - 1]);
    sift_down(idx, key, 1, last - 1);
  }
}

int cut_rhs_minus_fixed(BnbContext *ctx, double *rhsOut, const double *lb, const double *ub) {
  KXmodel m = ctx->work_model;
  // Called only for its return code; on failure rhsOut has not been written.
  if (!m || KXgetLPData(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr) != 0)
    return 0;
  const BbLpData &lp = ctx->lpdata;
  const int rows = lp.nRows, cols = lp.nCols;
  // The working model's own right-hand sides: root reductions that rewrite a row change
  // them there, while the record's copy keeps the loaded values for the final restore.
  for (int i = 0; i < rows; ++i)
    rhsOut[i] = i < m->nCons ? m->padB[i] : static_cast<int>(lp.rhs.size()) > i ? lp.rhs[i] : 0.0;
  const bool colMatrix = lp.colMatrixReady && static_cast<int>(lp.colMatrix.size()) >= cols;
  for (int j = 0; j < cols; ++j) {
    // A column fixed at 0 shifts nothing. Fixed at 2 with coefficient 3, it turns a right-hand
    // side of 10 into 4.
    if (lb[j] != ub[j] || lb[j] == 0.0) continue;
    const double v = lb[j];
    if (colMatrix) {
      for (const BbEntry &e : lp.colMatrix[j])
        if (e.index >= 0 && e.index < rows) rhsOut[e.index] -= e.value * v;
    } else if (j < m->nVars) {
      const int b = m->paiAcols[j];
      for (int k = b; k < b + m->panAcols[j]; ++k) {
        const int i = m->paiArows[k];
        if (i >= 0 && i < rows) rhsOut[i] -= m->padAcoef[k] * v;
      }
    }
  }
  return 1;
}

int cut_cmp_int_asc(const void *p, const void *q) { return cmp(at<int>(p, 0), at<int>(q, 0)); }
int cut_cmp_int_asc2(const void *p, const void *q) { return cmp(at<int>(p, 0), at<int>(q, 0)); }
int cut_cmp_int_asc3(const void *p, const void *q) { return cmp(at<int>(p, 0), at<int>(q, 0)); }
// The 8 is a byte offset; the field itself is a full int.
int cut_cmp_int8_asc(const void *p, const void *q) { return cmp(at<int>(p, 8), at<int>(q, 8)); }

int cut_cmp_dval_asc(const void *p, const void *q) {
  return cmp(at<double>(p, 8), at<double>(q, 8));
}

int cut_cmp_fscore_asc(const void *p, const void *q) {
  return cmp(at<float>(p, 4), at<float>(q, 4));
}

int cut_cmp_int_fscore(const void *p, const void *q) {
  const int r = cmp(at<int>(p, 4), at<int>(q, 4));
  return r ? r : cmp(at<float>(p, 8), at<float>(q, 8));
}

// Only the sign of the key counts: negative keys go first, and within each group the double
// ascends.
int cut_cmp_negkey_dval(const void *p, const void *q) {
  const bool np = at<int>(p, 0) < 0, nq = at<int>(q, 0) < 0;
  if (np != nq) return np ? -1 : 1;
  return cmp(at<double>(p, 8), at<double>(q, 8));
}

// The float ascends, but the swapped arguments put the larger double first among ties.
int cut_cmp_fscore_dval(const void *p, const void *q) {
  const int r = cmp(at<float>(p, 4), at<float>(q, 4));
  return r ? r : cmp(at<double>(q, 8), at<double>(p, 8));
}

// Literals 3 and ~3 compare equal, so a column and its complement end up next to each other after
// sorting.
int cut_cmp_literal(const void *p, const void *q) {
  int a = at<int>(p, 0), b = at<int>(q, 0);
  if (a < 0) a = ~a;
  if (b < 0) b = ~b;
  return cmp(a, b);
}

int cut_cmp_row_scores(const void *p, const void *q) {
  // Widened to double, a float set to 0.2f is slightly above 0.2 and so falls in the upper group.
  const double ap = at<float>(p, 4), aq = at<float>(q, 4);
  const bool hp = ap > 0.2, hq = aq > 0.2;
  const bool lp = ap < 0.2, lq = aq < 0.2;
  if (hp && lq) return -1;
  if (lp && hq) return 1;
  int r = cmp(at<float>(q, 8), at<float>(p, 8));
  if (r) return r;
  r = cmp(aq, ap);
  if (r) return r;
  return cmp(std::fabs(at<float>(q, 12)), std::fabs(at<float>(p, 12)));
}

int cut_cmp_gomory_candidate(const void *p, const void *q) { return cut_cmp_row_scores(p, q); }
