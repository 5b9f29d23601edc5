// Correlation matrices in the three LMatrix forms: the sparse lower triangle by
// columns (diagonal first), the dense full and the dense packed array.
#include <cmath>

#include "random/corr.h"
#include "runtime/mem.h"

// Moves correlation matrices between a plain d by d array held by columns and LMatrix storage.
// Storing and reading back both branch on nzCapacity, which holds either a dense form code or the
// entry capacity of the sparse arrays, so the dense codes are tested before any check for a
// negative capacity. A separate builder creates and fills a matrix in one step from lists of
// entries.
int corr_form_of_option(int option) { return option == 0 ? CORR_FORM_SPARSE : LMAT_DENSE_FULL; }

LMatrix *corr_lmat_new(int d, int form, int nz) {
  if (form == LMAT_DENSE_FULL || form == LMAT_DENSE_PACKED) return util_lmat_create(d, d, form);
  return util_lmat_create(d, d, nz < 0 ? 0 : nz);
}

int corr_lmat_store(LMatrix *m, int d, const std::vector<double> &r) {
  const auto at = [&](int k, int j) { return r[k + static_cast<std::size_t>(j) * d]; };
  if (m->nzCapacity == LMAT_DENSE_FULL) {
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < d; ++k) m->value[j + static_cast<std::size_t>(k) * d] = at(k, j);
    return 0;
  }
  if (m->nzCapacity == LMAT_DENSE_PACKED) {
    // Row k of the lower triangle starts at k(k + 1)/2, so k = 2, j = 1 lands in slot 1 + 3 = 4.
    for (int k = 0; k < d; ++k)
      for (int j = 0; j <= k; ++j) m->value[j + static_cast<std::size_t>(k) * (k + 1) / 2] = at(k, j);
    return 0;
  }
  if (m->nzCapacity < 0 || m->count != d || !m->begin) return KXERR_INTERNAL_ERROR;
  // The entries kept, and the limit the arrays grow to: after a column's diagonal
  // entry, nz + d above the limit raises it to nz + 2d.
  std::vector<int> rows;
  std::vector<double> vals;
  std::vector<int> begin(d + 1, 0);
  long long limit = m->nzCapacity;
  for (int j = 0; j < d; ++j) {
    begin[j] = static_cast<int>(rows.size());
    rows.push_back(j);
    // The diagonal is stored as exactly 1 whatever r holds there, so every column has at least one
    // entry.
    vals.push_back(1.0);
    const long long nz = static_cast<long long>(rows.size());
    // With d = 3 and capacity 0, the first diagonal gives 1 + 3 > 0 and the limit becomes 1 + 6 =
    // 7, which an identity matrix never raises again.
    if (nz + d > limit) limit = nz + 2LL * d;
    for (int k = j + 1; k < d; ++k) {
      const double v = at(k, j);
      if (std::fabs(v) > CORR_ZERO) {
        rows.push_back(k);
        vals.push_back(v);
      }
    }
  }
  begin[d] = static_cast<int>(rows.size());
  if (limit < begin[d]) limit = begin[d];
  if (limit > m->nzCapacity) {
    // The old column starts are cleared first, so the matrix counts as empty while its arrays
    // grow; the new starts are written only once the growth has succeeded.
    for (int j = 0; j <= d; ++j) m->begin[j] = 0;
    if (!util_lmat_grow_nonzeros(m, static_cast<int>(limit))) return KXERR_NOT_ENOUGH_MEMORY;
  }
  for (int j = 0; j <= d; ++j) m->begin[j] = begin[j];
  for (std::size_t e = 0; e < rows.size(); ++e) {
    m->index[e] = rows[e];
    m->value[e] = vals[e];
  }
  return 0;
}

int corr_lmat_dense(const LMatrix *m, int d, std::vector<double> &full) {
  if (!m || m->count != d) return KXERR_ERROR_IN_INPUT;
  full.assign(static_cast<std::size_t>(d) * d, 0.0);
  // Each packed or sparse entry is written to both triangles, since those forms keep only one.
  const auto put = [&](int i, int j, double v) {
    full[i + static_cast<std::size_t>(j) * d] = v;
    full[j + static_cast<std::size_t>(i) * d] = v;
  };
  if (m->nzCapacity == LMAT_DENSE_FULL) {
    for (std::size_t e = 0; e < full.size(); ++e) full[e] = m->value[e];
    return 0;
  }
  if (m->nzCapacity == LMAT_DENSE_PACKED) {
    for (int k = 0; k < d; ++k)
      for (int j = 0; j <= k; ++j) put(j, k, m->value[j + static_cast<std::size_t>(k) * (k + 1) / 2]);
    return 0;
  }
  if (m->nzCapacity < 0 || !m->begin) return KXERR_ERROR_IN_INPUT;
  for (int j = 0; j < d; ++j)
    for (int e = m->begin[j]; e < m->begin[j + 1]; ++e) {
      const int i = m->index[e];
      if (i < 0 || i >= d) return KXERR_ERROR_IN_INPUT;
      put(i, j, m->value[e]);
    }
  return 0;
}

int samp_lmat_from_triplets(int d, const double *values, const int *rows, const int *cols, int nnz,
                            LMatrix **out, int form) {
  *out = nullptr;
  LMatrix *m = corr_lmat_new(d, form, nnz);
  if (!m) return KXERR_NOT_ENOUGH_MEMORY;
  if (form == LMAT_DENSE_FULL || form == LMAT_DENSE_PACKED) {
    for (int e = 0; e < nnz; ++e) {
      const int hi = rows[e], lo = cols[e];
      if (form == LMAT_DENSE_FULL) {
        m->value[hi + static_cast<std::size_t>(lo) * d] = values[e];
        m->value[lo + static_cast<std::size_t>(hi) * d] = values[e];
      } else {
        m->value[lo + static_cast<std::size_t>(hi) * (hi + 1) / 2] = values[e];
      }
    }
  } else {
    // Column lo holds its entries in the sorted order.
    int e = 0;
    // Needs cols in ascending order: an entry whose column is already past stops e, and it and all
    // after it are left out. Columns 0, 0, 2 with d = 3 give the starts 0, 2, 2, 3, column 1 being
    // empty.
    for (int j = 0; j < d; ++j) {
      m->begin[j] = e;
      while (e < nnz && cols[e] == j) {
        m->index[e] = rows[e];
        m->value[e] = values[e];
        ++e;
      }
    }
    m->begin[d] = e;
  }
  *out = m;
  return 0;
}
