// Dense end of the LU nucleus.  When the active submatrix left by the sparse
// elimination is small and dense enough, the sparse bookkeeping (count buckets,
// searches in rows, fill in segment files) costs far more per operation than a dense
// factorization of the block: the block is copied to a dense array, factored by
// LAPACK's dgetrf (partial pivoting by rows, the columns in the order of the active
// column list), and L and U are written back into the eta, row and column files in
// the form the sparse elimination leaves, so the solves and updates see no
// difference.  Entries of the factors at or below the nonzero tolerance are dropped
// as the sparse elimination drops its updated entries.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "factor/lapack_blas.h"
#include "factor/lu_core.h"

namespace {

// Smallest block worth the switch, largest block allowed (memory of order^2 doubles),
// and the share of nonzeros from which the block counts as dense.
constexpr int kDenseMinOrder = 32;
constexpr int kDenseMaxOrder = 2500;
constexpr double kDenseShare = 0.8;
// A pivot this small against the block's largest entry is what cancellation leaves of
// a dependent column: the sparse elimination, which drops such remainders, decides.
constexpr double kDenseTinyPivot = 1e-11;

}  // namespace

bool lu_dense_wanted(const LuCore *c) {
  const int rem = c->m - c->npiv;
  if (rem < kDenseMinOrder || rem > kDenseMaxOrder) return false;
  // The active rows sit in the count buckets 1 .. rem (heads m + k), so the count
  // costs the rows left, not m.
  const double need = kDenseShare * rem * static_cast<double>(rem);
  long long nnz = 0;
  int rows = 0;
  for (int k = 1; k <= rem; ++k) {
    const int head = c->m + k;
    for (int r = c->rb_next[head]; r != head; r = c->rb_next[r]) {
      if (c->pos_of_row[r] != LU_MARK_ACTIVE) return false;
      nnz += c->rcount[r];
      ++rows;
    }
  }
  return rows == rem && static_cast<double>(nnz) >= need;
}

int lu_dense_block(LuCore *c) {
  const int m = c->m;
  const int R = m - c->npiv;
  std::vector<int> rows, cols, cmap, ipiv, perm, ucount;
  std::vector<double> t;
  try {
    rows.reserve(static_cast<size_t>(R));
    cols.reserve(static_cast<size_t>(R));
    cmap.assign(static_cast<size_t>(m), -1);
    ipiv.resize(static_cast<size_t>(R));
    perm.resize(static_cast<size_t>(R));
    ucount.assign(static_cast<size_t>(R), 0);
    t.assign(static_cast<size_t>(R) * static_cast<size_t>(R), 0.0);
  } catch (const std::bad_alloc &) {
    return 0;  // no room for the block: the sparse elimination goes on
  }
  for (int r = 0; r < m; ++r)
    if (c->pos_of_row[r] == LU_MARK_ACTIVE) rows.push_back(r);
  for (int j = 0; j < m; ++j)
    if (c->pos_of_col[j] == LU_MARK_ACTIVE) {
      cmap[j] = static_cast<int>(cols.size());
      cols.push_back(j);
    }
  if (static_cast<int>(rows.size()) != R || static_cast<int>(cols.size()) != R) return 0;

  // The block's transpose, column-major: column i holds active row rows[i], so that
  // LAPACK's partial pivoting picks in each row its largest entry, the row-wise
  // threshold rule of the sparse elimination at its strictest.
  const size_t ld = static_cast<size_t>(R);
  auto at = [&](int i, int j) -> double & {
    return t[static_cast<size_t>(i) + ld * static_cast<size_t>(j)];
  };
  for (int i = 0; i < R; ++i) {
    const int r = rows[i];
    const int st = c->rstart[r], n = c->rcount[r];
    for (int q = st; q < st + n; ++q) {
      const int jj = cmap[c->rind[q]];
      if (jj < 0) return 0;
      at(jj, i) = c->rval[q];
    }
  }
  double amax = 0.0;
  for (double v : t) amax = std::max(amax, std::fabs(v));
  int info = 0;
  dgetrf_(&R, &R, t.data(), &R, ipiv.data(), &info);
  if (info != 0) return 0;
  for (int k = 0; k < R; ++k) {
    const double d = at(k, k);
    if (!std::isfinite(d) || std::fabs(d) <= kDenseTinyPivot * amax) return 0;
  }
  // P T = L' U' gives B_block P^T = U'^T L'^T: pivot k takes row rows[k] and column
  // cols[perm[k]], its multipliers are U'(k, i) / U'(k, k) and its U row U'(k, k)
  // L'(j, k).
  for (int i = 0; i < R; ++i) perm[i] = i;
  for (int i = 0; i < R; ++i) std::swap(perm[i], perm[ipiv[i] - 1]);

  const double eps = c->eps_nonz;
  for (int k = 0; k < R; ++k) {
    const int r = rows[k];
    const int col = cols[perm[k]];
    const double v = at(k, k);
    // Row and column leave their buckets; the column keeps its entries of rows
    // pivoted earlier (the part before its active entries).
    lu_dl_unlink(c->rb_next.data(), c->rb_prev.data(), r);
    lu_dl_unlink(c->cb_next.data(), c->cb_prev.data(), col);
    c->clen[col] -= c->cactive[col];
    c->cactive[col] = 0;
    lu_record_pivot(c, r, col, v);

    // L: the multipliers whose updated entry is above the tolerance.
    int nl = 0;
    for (int i = k + 1; i < R; ++i)
      if (std::fabs(at(k, i)) > eps) ++nl;
    if (nl > 0) {
      const int est = lu_new_eta(c, nl, r);
      if (est < 0) return -1;
      int e = est;
      for (int i = k + 1; i < R; ++i) {
        const double u = at(k, i);
        if (std::fabs(u) <= eps) continue;
        c->eta_ind[e] = rows[i];
        c->eta_val[e] = u / v;
        ++e;
      }
    }

    // U: row r holds the entries right of the diagonal.
    int nu = 0;
    for (int j = k + 1; j < R; ++j)
      if (std::fabs(v * at(j, k)) > eps) ++nu;
    c->rcount[r] = 0;
    if (nu > c->rcap[r] && lu_grow_row(c, r, nu)) return -1;
    int *ri = c->rind.data() + c->rstart[r];
    double *rv = c->rval.data() + c->rstart[r];
    int q = 0;
    for (int j = k + 1; j < R; ++j) {
      const double u = v * at(j, k);
      if (std::fabs(u) <= eps) continue;
      ri[q] = cols[perm[j]];
      rv[q] = u;
      ++q;
      ++ucount[j];
    }
    c->rcount[r] = q;
    c->rmax[r] = -1.0;
  }

  // Column patterns: the rows of the block's U entries after the earlier ones.
  for (int j = 0; j < R; ++j) {
    const int col = cols[perm[j]];
    const int need = c->clen[col] + ucount[j];
    if (need > c->ccap[col] && lu_grow_pattern_column(c, col, need)) return -1;
  }
  for (int k = 0; k < R; ++k) {
    const int r = rows[k];
    const int st = c->rstart[r];
    for (int q = st; q < st + c->rcount[r]; ++q) {
      const int col = c->rind[q];
      c->cind[c->cstart[col] + c->clen[col]++] = r;
    }
  }
  ++c->n_dense_blocks;
  return 1;
}
