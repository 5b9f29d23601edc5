#include "factor/ldlt.h"

#include <cmath>
#include <cstring>

#include "kavor.h"
#include "runtime/mem.h"

namespace {

// The numeric sweep trusts the layout the ordering leaves: every column starts with
// its diagonal, its rows increase and stay below n, and every column of the dense
// tail is a complete lower triangle.  Checked once here so that a factor from
// elsewhere cannot send the sweep outside its arrays.
bool factor_layout_is_valid(const CholFactor *f, int tail) {
  const int n = f->order;
  if (!f->colStart || !f->rowIndex || !f->values || !f->zeroPivot || !f->perm) return false;
  if (f->colStart[0] != 0 || f->colStart[n] > f->entryCapacity) return false;
  for (int k = 0; k < n; ++k) {
    const int cs = f->colStart[k];
    const int ce = f->colStart[k + 1];
    if (ce <= cs || f->rowIndex[cs] != k) return false;
    for (int q = cs + 1; q < ce; ++q)
      if (f->rowIndex[q] <= f->rowIndex[q - 1] || f->rowIndex[q] >= n) return false;
    if (k >= tail && ce - cs != n - k) return false;
  }
  return true;
}

int ensure_work(CholFactor *f) {
  const mem_count_t dim = static_cast<mem_count_t>(f->dimension);
  if (!f->work && mem_calloc_doubles(&f->work, 2 * dim, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  if (!f->linkWork && mem_calloc_ints(&f->linkWork, 3 * dim, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

// The pivot rule: a pivot is kept when it is positive and not below tol.  Otherwise
// it is replaced by 1 (and its column flagged) unless it is clearly negative (below
// -negTol, or not a number), which stops the factorization.  Returns false on a stop.
bool accept_pivot(double *d, int *flag, int *replaced, double tol, double negTol) {
  if ((*d > 0.0 && *d >= tol) && !*flag) return true;
  if (!(*d >= -negTol)) return false;
  *d = 1.0;
  *flag = 1;
  ++*replaced;
  return true;
}

// A replaced pivot d stands for a zero pivot, which is sound only when the rest of its
// column is zero too: for a semidefinite matrix every 2x2 principal minor
// [[d, c], [c, s]] of the remaining matrix is semidefinite, so c^2 <= d s.  The minor
// has an eigenvalue below -negTol exactly when c^2 > (d + negTol)(s + negTol); then
// the matrix is not semidefinite by the same margin that stops at a negative pivot.
// s is a diagonal value of the remaining matrix not yet reduced by every earlier
// column, an upper bound of the reduced one, so the test never rejects a matrix on
// its account.  An entry within noise (1e-12 of the largest diagonal value) is
// rounding of a zero one: a semidefinite matrix of large entries leaves such
// entries under its zero pivots.
bool column_breaks_zero_pivot(double d, double c, double s, double negTol, double noise) {
  if (!(std::fabs(c) > noise)) return false;
  const double sp = s > 0.0 ? s : 0.0;
  return c * c > (d + negTol) * (sp + negTol);
}

bool products_ready(const CholFactor *f) {
  return f && f->kind >= 0 && f->order >= 0 && f->order <= f->dimension &&
         (f->order == 0 ||
          (f->work && f->colStart && f->rowIndex && f->values && f->perm && f->zeroPivot));
}

}  // namespace

int chol_ldl_factor(CholFactor *f, int *negative, int *replaced, double tolerance) {
  if (!f || !negative || !replaced) return KXERR_INTERNAL_ERROR;
  *negative = 0;
  *replaced = 0;
  if (f->kind < 0 || f->order < 0 || f->order > f->dimension) return KXERR_INTERNAL_ERROR;
  const int n = f->order;
  int rc = ensure_work(f);
  if (rc != 0) return rc;
  if (n == 0) return 0;
  const int tail = (f->denseStart >= 0 && f->denseStart < n) ? f->denseStart : n;
  if (!factor_layout_is_valid(f, tail)) return KXERR_INTERNAL_ERROR;

  const int *cs = f->colStart;
  const int *row = f->rowIndex;
  double *val = f->values;
  double *work = f->work;
  int *flag = f->zeroPivot;
  // Per column: the entry the sweep reaches next (n + 1 before the column is done),
  // the head of the list of columns waiting at each row, and the list links.
  int *next = f->linkWork;
  int *head = f->linkWork + f->dimension;
  int *link = f->linkWork + 2 * f->dimension;
  for (int k = 0; k < n; ++k) {
    work[k] = 0.0;  // products leave the permuted vector here
    flag[k] = 0;
    next[k] = n + 1;
    head[k] = -1;
    link[k] = -1;
  }

  double maxDiag = 0.0;
  for (int k = 0; k < n; ++k) {
    const double a = std::fabs(val[cs[k]]);
    if (a > maxDiag) maxDiag = a;
  }
  const double scale = maxDiag < 1.0 ? maxDiag : 1.0;
  const double tol = tolerance * scale;
  const double negTol = tol > 1e-8 ? tol : 1e-8;
  const double noise = 1e-12 * maxDiag;

  // Left-looking sweep over the sparse columns.
  for (int k = 0; k < tail; ++k) {
    double d = val[cs[k]];
    int j = head[k];
    head[k] = -1;
    while (j != -1) {
      const int nextInList = link[j];
      int p = next[j];
      const double l = val[p];  // l_kj
      const double t = val[cs[j]] * l;
      d -= l * t;
      next[j] = ++p;
      if (p < cs[j + 1]) {
        const int r = row[p];
        link[j] = head[r];
        head[r] = j;
        for (int q = p; q < cs[j + 1]; ++q) work[row[q]] += val[q] * t;
      }
      j = nextInList;
    }
    for (int q = cs[k] + 1; q < cs[k + 1]; ++q) val[q] -= work[row[q]];

    const double pivot = d;
    if (!accept_pivot(&d, &flag[k], replaced, tol, negTol)) {
      *negative = 1;
      return 0;
    }
    if (flag[k])
      for (int q = cs[k] + 1; q < cs[k + 1]; ++q)
        if (column_breaks_zero_pivot(pivot, val[q], val[cs[row[q]]], negTol, noise)) {
          *negative = 1;
          return 0;
        }
    val[cs[k]] = d;
    if (cs[k] + 1 < cs[k + 1]) {
      next[k] = cs[k] + 1;
      const int r = row[cs[k] + 1];
      link[k] = head[r];
      head[r] = k;
    } else {
      next[k] = cs[k + 1];
    }
    for (int q = cs[k] + 1; q < cs[k + 1]; ++q) {
      val[q] = flag[k] ? 0.0 : val[q] / d;
      work[row[q]] = 0.0;
    }
  }
  if (tail >= n) return 0;

  // Dense tail: element (r, c), r >= c >= tail, of the block is at cs[c] + r - c.
  auto block = [&](int r, int c) -> double & { return val[cs[c] + (r - c)]; };
  for (int j = 0; j < tail; ++j) {
    const int p0 = next[j];
    const int pe = cs[j + 1];
    if (p0 >= pe) continue;
    const double dj = val[cs[j]];
    for (int a = p0; a < pe; ++a) {
      const double t = dj * val[a];
      if (t == 0.0) continue;
      for (int b = p0; b <= a; ++b) block(row[a], row[b]) -= t * val[b];
    }
  }
  for (int c = tail; c < n; ++c) {
    for (int m = tail; m < c; ++m) {
      const double t = block(c, m) * val[cs[m]];
      if (t == 0.0) continue;
      for (int r = c; r < n; ++r) block(r, c) -= block(r, m) * t;
    }
    double d = block(c, c);
    const double pivot = d;
    if (!accept_pivot(&d, &flag[c], replaced, tol, negTol)) {
      *negative = 1;
      return 0;
    }
    if (flag[c])
      for (int r = c + 1; r < n; ++r)
        if (column_breaks_zero_pivot(pivot, block(r, c), block(r, r), negTol, noise)) {
          *negative = 1;
          return 0;
        }
    block(c, c) = d;
    for (int r = c + 1; r < n; ++r) block(r, c) = flag[c] ? 0.0 : block(r, c) / d;
  }
  return 0;
}

int la_chol_apply_factor(CholFactor *f, const double *x, double *y) {
  if (!products_ready(f) || !x || !y) return KXERR_INTERNAL_ERROR;
  const int n = f->order;
  double *w = f->work;
  for (int k = 0; k < n; ++k) w[k] = x[f->perm[k]];
  for (int k = 0; k < n; ++k) y[k] = 0.0;
  for (int k = 0; k < n; ++k) {
    const int cs = f->colStart[k];
    const double t = std::sqrt(f->values[cs]) * w[k];
    y[f->perm[k]] += t;
    for (int q = cs + 1; q < f->colStart[k + 1]; ++q) y[f->perm[f->rowIndex[q]]] += f->values[q] * t;
  }
  return 0;
}

int chol_sparse_solve(CholFactor *f, double *y, const double *b) {
  if (!products_ready(f) || !y || !b) return KXERR_INTERNAL_ERROR;
  const int n = f->order;
  double *w = f->work;
  for (int k = 0; k < n; ++k) w[k] = b[f->perm[k]];
  for (int k = 0; k < n; ++k) {
    const double wk = w[k];
    if (wk == 0.0) continue;
    for (int q = f->colStart[k] + 1; q < f->colStart[k + 1]; ++q) w[f->rowIndex[q]] -= f->values[q] * wk;
  }
  for (int k = 0; k < n; ++k) {
    w[k] = f->zeroPivot[k] ? 0.0 : w[k] / std::sqrt(f->values[f->colStart[k]]);
    y[f->perm[k]] = w[k];
  }
  return 0;
}
