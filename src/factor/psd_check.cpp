// The semidefiniteness test: sorts the matrix, builds its symmetric pattern, orders
// it by minimum degree, scatters the values into the factor and factorizes.
#include <climits>
#include <new>
#include <vector>

#include "factor/ldlt.h"
#include "factor/mindeg.h"
#include "kavor.h"

namespace {

// Full symmetric pattern of the lower entries of A (sorted columns) in f: column j
// holds first the columns k < j that have an entry in row j, then its own rows
// i >= j.  Repeated entries count once.
void build_symmetric_pattern(const LMatrix *A, int n, CholFactor *f, std::vector<int> &count) {
  int *start = f->colStart;
  int *rows = f->rowIndex;
  int pos = 0;
  for (int j = 0; j < n; ++j) {
    start[j] = pos;
    pos += count[j];  // room for the entries (j, k), k < j, found earlier
    int prev = -1;
    for (int p = A->begin[j]; p < A->begin[j + 1]; ++p) {
      const int i = A->index[p];
      if (i < j || i == prev) continue;
      prev = i;
      rows[pos++] = i;
      if (i != j) ++count[i];
    }
  }
  start[n] = pos;
  f->kind = pos;
  for (int j = 0; j < n; ++j) count[j] = start[j];  // now the fill pointers
  for (int j = 0; j < n; ++j) {
    int prev = -1;
    for (int p = A->begin[j]; p < A->begin[j + 1]; ++p) {
      const int i = A->index[p];
      if (i <= j || i == prev) continue;
      prev = i;
      rows[count[i]++] = j;
    }
  }
}

// Scatters column v of A and of its transpose T, at their new positions from k on,
// into column k of the factor.
void fill_values(const LMatrix *A, const LMatrix *T, CholFactor *f, std::vector<double> &work) {
  const int n = f->order;
  const LMatrix *parts[2] = {A, T};
  for (int k = 0; k < n; ++k) {
    const int v = f->perm[k];
    for (const LMatrix *M : parts)
      for (int p = M->begin[v]; p < M->begin[v + 1]; ++p) {
        const int pk = f->invPerm[M->index[p]];
        if (pk >= k) work[pk] = M->value[p];
      }
    for (int q = f->colStart[k]; q < f->colStart[k + 1]; ++q) f->values[q] = work[f->rowIndex[q]];
    for (const LMatrix *M : parts)
      for (int p = M->begin[v]; p < M->begin[v + 1]; ++p) {
        const int pk = f->invPerm[M->index[p]];
        if (pk >= k) work[pk] = 0.0;
      }
  }
}

int check(CholFactor *f, LMatrix *A, int n, int *psdClass) {
  LMatrix *T = util_lmat_create(n, n, A->nzCapacity);
  if (!T) return KXERR_NOT_ENOUGH_MEMORY;
  struct Release {
    LMatrix **m;
    ~Release() { util_lmat_free(m); }
  } release{&T};

  // Transposing twice leaves A with sorted rows; T keeps the transpose.
  int rc = util_lmat_transpose(A, T);
  if (rc == 0) rc = util_lmat_transpose(T, A);
  if (rc != 0) return rc;

  const long long nnz = A->begin[n];
  if (2 * nnz > INT_MAX) return KXERR_NOT_ENOUGH_MEMORY;
  rc = la_chol_resize(f, 0, n, static_cast<int>(2 * nnz));
  if (rc != 0) return rc;
  f->order = n;
  f->denseStart = -1;  // a reused factor must not keep the tail of an earlier matrix

  std::vector<int> count(static_cast<std::size_t>(n), 0);
  std::vector<double> work(static_cast<std::size_t>(n), 0.0);
  build_symmetric_pattern(A, n, f, count);

  rc = chol_mindeg_order(f);
  if (rc != 0) return rc;
  fill_values(A, T, f, work);

  int negative = 0;
  int replaced = 0;
  rc = chol_ldl_factor(f, &negative, &replaced, 1e-12);
  if (rc != 0) return rc;
  if (negative)
    *psdClass = CHOL_NOT_PSD;
  else if (replaced > 0)
    *psdClass = CHOL_PSD_ZERO_PIVOTS;
  else
    *psdClass = CHOL_POSITIVE_DEFINITE;
  return 0;
}

}  // namespace

int chol_sparse_psd_check(int /*reserved*/, CholFactor *factor, LMatrix *A, int n, int *psdClass) {
  if (!factor || !A || !psdClass || n < 0) return KXERR_INTERNAL_ERROR;
  *psdClass = CHOL_POSITIVE_DEFINITE;
  if (A->nzCapacity < 0 || !A->begin || A->count != n || (n > 0 && !A->value))
    return KXERR_INTERNAL_ERROR;
  try {
    return check(factor, A, n, psdClass);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

int chol_psd_class_of(LMatrix **A, int n, int *psdClass) {
  CholFactor f;
  int rc = la_chol_init(&f);
  if (!rc) rc = chol_sparse_psd_check(0, &f, *A, n, psdClass);
  la_chol_free(&f);
  util_lmat_free(A);
  return rc;
}
