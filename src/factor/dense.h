// Dense symmetric factorizations, solves and products over LAPACK and BLAS.
//
// la_dense_sym_eigen, la_dense_sym_eigen_tol and la_dense_cholesky take row-major
// arrays: the triangle the caller names ('U'/'u' or 'L'/'l') is handed to the
// column-major library as the other one.  A dense CholFactor holds U of A = U'U as
// LAPACK leaves it: CHOL_DENSE_FULL an n x n column-major array with U in its upper
// triangle, CHOL_DENSE_PACKED the packed upper triangle.  Dense matrices given as an
// LMatrix carry LMAT_DENSE_FULL or LMAT_DENSE_PACKED in nzCapacity.
#pragma once

#include "factor/containers.h"
#include "runtime/lmatrix.h"

// All eigenvalues (w, ascending) and eigenvectors (Z, n x n, eigenvector k at
// Z[k*n .. k*n+n-1]) of the symmetric n x n matrix A, of which only the named
// triangle is read; A is not changed.  Returns LAPACK's info; -1 for a bad triangle
// code, -4 for a negative n (as LAPACK would number it), KXERR_ILLEGAL_NULL_POINTER for
// a missing array and KXERR_NOT_ENOUGH_MEMORY when the workspace cannot be had.
int la_dense_sym_eigen(int n, char uplo, const double *A, double *w, double *Z);
// The same with the given absolute eigenvalue tolerance.
int la_dense_sym_eigen_tol(int n, char uplo, const double *A, double *w, double *Z, double abstol);
// Cholesky factorization of A in place: 0, k > 0 when the leading minor of order k is
// not positive definite, -1 for a bad triangle code, -2 for a negative n,
// KXERR_ILLEGAL_NULL_POINTER for a missing array.
int la_dense_cholesky(int n, char uplo, double *A);

// Factorizes the dense matrix M (order M->count) into factor.  status becomes 2 when M
// is positive definite and 1 otherwise.  Returns 0, KXERR_FEATURE_NOT_YET_SUPPORTED for
// a sparse M, KXERR_ERROR_IN_INPUT when LAPACK rejects its arguments, or the error of
// sizing the factor.
int la_dense_factorize(const LMatrix *M, CholFactor *factor, int *status);
// x := op(U)^-1 b with the dense factor (x := b first).  trans 'N' or 'T'.
// KXERR_INTERNAL_ERROR for a factor that is not dense (x then holds b) or a bad code.
int la_dense_chol_solve(const CholFactor *factor, char uplo, char trans, double *x, const double *b);
// y := op(U) x with the dense factor (y := x first); errors as la_dense_chol_solve.
int la_dense_factor_times(const CholFactor *factor, char uplo, char trans, const double *x, double *y);
// M3 := op(M1) op(M2) (BLAS dgemm on the arrays as column-major, alpha 1, beta 0).
// M1, M2 and M3 must be dense full matrices (else KXERR_FEATURE_NOT_YET_SUPPORTED) of
// one order (else KXERR_INTERNAL_ERROR); a bad transposition code is
// KXERR_INTERNAL_ERROR.
int la_dense_gemm(const LMatrix *M1, char trans1, const LMatrix *M2, char trans2, LMatrix *M3);
