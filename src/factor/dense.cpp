/*
 * Checks arguments and passes dense symmetric eigenproblems, Cholesky factorizations, triangular
 * solves and products to LAPACK and BLAS. The eigen and in-place Cholesky entry points swap the
 * triangle code, because their arrays are row-major. The CholFactor routines pass the code through
 * unchanged, because the factor is already column-major. la_dense_factorize must have filled a
 * factor before la_dense_chol_solve or la_dense_factor_times uses it. Order zero returns early
 * everywhere, so the library never sees a leading dimension of 0.
 */
#include "factor/dense.h"

#include <climits>
#include <cstring>

#include "factor/lapack_blas.h"
#include "kavor.h"
#include "runtime/mem.h"

namespace {

// The column-major triangle that holds the caller's row-major triangle, or 0.
char swapped_uplo(char uplo) {
  // For n = 2, row-major entry (0,1) is at index 1, which column-major code reads as (1,0): the
  // upper triangle becomes the lower one without moving data.
  switch (uplo) {
    case 'U': case 'u': return 'L';
    case 'L': case 'l': return 'U';
    default: return 0;
  }
}

bool valid_uplo(char c) { return c == 'U' || c == 'u' || c == 'L' || c == 'l'; }
bool valid_trans(char c) {
  return c == 'N' || c == 'n' || c == 'T' || c == 't' || c == 'C' || c == 'c';
}

// An empty factor passes without a values array; any other order needs one.
bool is_dense_factor(const CholFactor *f) {
  return f && (f->kind == CHOL_DENSE_FULL || f->kind == CHOL_DENSE_PACKED) && f->order >= 0 &&
         (f->order == 0 || f->values);
}

int sym_eigen(int n, char uplo, const double *A, double *w, double *Z, double abstol) {
  const char lu = swapped_uplo(uplo);
  if (!lu) return -1;
  if (n < 0) return -4;
  if (n == 0) return 0;
  if (!A || !w || !Z) return KXERR_ILLEGAL_NULL_POINTER;
  const long long nn = static_cast<long long>(n) * n;
  const long long lworkL = 134LL * n;
  const long long liworkL = 100LL * n;
  // The sizes are formed in 64 bits because LAPACK takes them as int: 134n no longer fits once n
  // exceeds 16025997.
  if (lworkL > INT_MAX || liworkL > INT_MAX) return KXERR_NOT_ENOUGH_MEMORY;
  const int lwork = static_cast<int>(lworkL);
  const int liwork = static_cast<int>(liworkL);

  double *a = nullptr;
  double *work = nullptr;
  int *iwork = nullptr;
  int *isuppz = nullptr;
  int rc = mem_malloc_doubles(&a, static_cast<mem_count_t>(nn), MEM_HERE);
  if (rc == 0) rc = mem_malloc_doubles(&work, static_cast<mem_count_t>(lwork), MEM_HERE);
  if (rc == 0) rc = mem_malloc_ints(&iwork, static_cast<mem_count_t>(liwork), MEM_HERE);
  if (rc == 0) rc = mem_malloc_ints(&isuppz, 2 * static_cast<mem_count_t>(n), MEM_HERE);
  if (rc == 0) {
    // dsyevr overwrites its input matrix, so it works on a copy and the caller's A stays intact.
    std::memcpy(a, A, static_cast<std::size_t>(nn) * sizeof(double));
    const char jobz = 'V';
    const char range = 'A';
    // With range 'A' the bounds vl, vu, il and iu are not referenced; they only fill the argument
    // list.
    const double vl = 0.0;
    const double vu = 0.0;
    const int il = 0;
    const int iu = 0;
    int found = 0;
    int info = 0;
    dsyevr_(&jobz, &range, &lu, &n, a, &n, &vl, &vu, &il, &iu, &abstol, &found, w, Z, &n, isuppz,
            work, &lwork, iwork, &liwork, &info, 1, 1, 1);
    rc = info;
  } else {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  // Reached on success and failure alike; pointers whose allocation was skipped are still null.
  mem_free(&a);
  mem_free(&work);
  mem_free(&iwork);
  mem_free(&isuppz);
  return rc;
}

}  // namespace

int la_dense_sym_eigen(int n, char uplo, const double *A, double *w, double *Z) {
  return sym_eigen(n, uplo, A, w, Z, 0.0);
}

int la_dense_sym_eigen_tol(int n, char uplo, const double *A, double *w, double *Z, double abstol) {
  return sym_eigen(n, uplo, A, w, Z, abstol);
}

// Only the named triangle is overwritten. With 'U', the row-major array {4, 2, *, 5} becomes {2,
// 1, *, 2}, and * is left as it was.
int la_dense_cholesky(int n, char uplo, double *A) {
  const char lu = swapped_uplo(uplo);
  if (!lu) return -1;
  if (n < 0) return -2;
  if (n == 0) return 0;
  if (!A) return KXERR_ILLEGAL_NULL_POINTER;
  int info = 0;
  dpotrf_(&lu, &n, A, &n, &info, 1);
  return info;
}

int la_dense_factorize(const LMatrix *M, CholFactor *factor, int *status) {
  if (!M || !factor || !status) return KXERR_INTERNAL_ERROR;
  // The dense storage tags are negative, so a count of zero or more marks a sparse matrix.
  if (M->nzCapacity >= 0) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  *status = 1;
  const int n = M->count;
  int rc = la_chol_resize(factor, 1, n, M->nzCapacity);
  if (rc != 0) return rc;
  if (n == 0) {
    *status = 2;
    return 0;
  }
  if (!M->value) return KXERR_INTERNAL_ERROR;
  // The length comes from the resized factor, so M->value must hold at least entryCapacity doubles
  // in the same layout.
  std::memcpy(factor->values, M->value, static_cast<std::size_t>(factor->entryCapacity) * sizeof(double));
  const char up = 'U';
  int info = 0;
  if (factor->kind == CHOL_DENSE_PACKED)
    dpptrf_(&up, &n, factor->values, &info, 1);
  else if (factor->kind == CHOL_DENSE_FULL)
    dpotrf_(&up, &n, factor->values, &n, &info, 1);
  else
    return KXERR_INTERNAL_ERROR;
  // A positive info is a result, not an error: {1, 2, 2, 1} fails at its second pivot, 1 - 4 = -3,
  // so status stays 1 and the return is 0.
  if (info < 0) return KXERR_ERROR_IN_INPUT;
  if (info == 0) *status = 2;
  return 0;
}

// Solving A x = b takes two calls with uplo 'U', first trans 'T', then 'N'. For A = 4, U = 2 and b
// = 8 they give 4, then 2.
int la_dense_chol_solve(const CholFactor *factor, char uplo, char trans, double *x, const double *b) {
  if (!factor || !x || !b) return KXERR_INTERNAL_ERROR;
  const int n = factor->order;
  // The copy precedes the factor check, so x holds b even when that check fails; memmove allows
  // the arrays to overlap.
  if (n > 0 && x != b) std::memmove(x, b, static_cast<std::size_t>(n) * sizeof(double));
  if (!is_dense_factor(factor) || !valid_uplo(uplo) || !valid_trans(trans)) return KXERR_INTERNAL_ERROR;
  if (n == 0) return 0;
  const char diag = 'N';
  if (factor->kind == CHOL_DENSE_PACKED) {
    const int inc = 1;
    dtpsv_(&uplo, &trans, &diag, &n, factor->values, x, &inc, 1, 1, 1);
  } else {
    const char side = 'L';
    const int one = 1;
    const double alpha = 1.0;
    dtrsm_(&side, &uplo, &trans, &diag, &n, &one, &alpha, factor->values, &n, x, &n, 1, 1, 1, 1);
  }
  return 0;
}

int la_dense_factor_times(const CholFactor *factor, char uplo, char trans, const double *x, double *y) {
  if (!factor || !x || !y) return KXERR_INTERNAL_ERROR;
  const int n = factor->order;
  if (n > 0 && x != y) std::memmove(y, x, static_cast<std::size_t>(n) * sizeof(double));
  if (!is_dense_factor(factor) || !valid_uplo(uplo) || !valid_trans(trans)) return KXERR_INTERNAL_ERROR;
  if (n == 0) return 0;
  const char diag = 'N';
  const int inc = 1;
  // is_dense_factor has admitted just the two dense kinds, so the other branch is packed.
  if (factor->kind == CHOL_DENSE_FULL)
    dtrmv_(&uplo, &trans, &diag, &n, factor->values, &n, y, &inc, 1, 1, 1);
  else
    dtpmv_(&uplo, &trans, &diag, &n, factor->values, y, &inc, 1, 1, 1);
  return 0;
}

// For arrays read as row-major, 'N', 'N' yields M2 times M1. M3 must not share storage with either
// input, because dgemm writes it while still reading them.
int la_dense_gemm(const LMatrix *M1, char trans1, const LMatrix *M2, char trans2, LMatrix *M3) {
  if (!M1 || !M2 || !M3) return KXERR_INTERNAL_ERROR;
  if (M1->nzCapacity != LMAT_DENSE_FULL || M2->nzCapacity != LMAT_DENSE_FULL ||
      M3->nzCapacity != LMAT_DENSE_FULL)
    return KXERR_FEATURE_NOT_YET_SUPPORTED;
  if (!valid_trans(trans1) || !valid_trans(trans2)) return KXERR_INTERNAL_ERROR;
  const int m = M1->count;
  const int n = M2->count;
  if (m != n || M3->count != m || m < 0) return KXERR_INTERNAL_ERROR;
  if (m == 0) return 0;
  if (!M1->value || !M2->value || !M3->value) return KXERR_INTERNAL_ERROR;
  const double alpha = 1.0;
  // With beta zero the old contents of M3 are not read, so its array may be uninitialized.
  const double beta = 0.0;
  const int lda = M1->count;
  const int ldb = M2->count;
  const int ldc = M3->count;
  dgemm_(&trans1, &trans2, &m, &n, &n, &alpha, M1->value, &lda, M2->value, &ldb, &beta, M3->value,
         &ldc, 1, 1);
  return 0;
}
