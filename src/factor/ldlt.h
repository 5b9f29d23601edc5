// Sparse LDL' factorization of symmetric matrices and the semidefiniteness test.
//
// A factored matrix satisfies A = P' L D L' P (L unit lower triangular, D diagonal);
// with R = D^1/2 L' P, A = R'R.  Pivots that are tiny but not clearly negative are
// replaced by 1 and their columns flagged, so a semidefinite matrix still yields a
// usable factor.
#pragma once

#include "factor/containers.h"
#include "runtime/lmatrix.h"

// Result classes of chol_sparse_psd_check.
#define CHOL_NOT_PSD 1          // a clearly negative pivot, or a zero pivot over a nonzero
                                // column: not positive semidefinite
#define CHOL_POSITIVE_DEFINITE 2
#define CHOL_PSD_ZERO_PIVOTS 4  // positive semidefinite, zero pivots replaced

// Orders and factorizes the symmetric matrix A of order n and sets *psdClass.
// A is stored by columns (A->count == n) and holds its lower triangle (row >= column)
// or both triangles: the pattern is taken from the lower entries, the values from the
// matrix and its transpose.  A's vectors come back sorted by row; an entry repeated
// within a column counts once (its last value).  reserved is not read (pass 0).
// Returns 0, KXERR_NOT_ENOUGH_MEMORY, or KXERR_INTERNAL_ERROR for a malformed matrix;
// after an error the class is meaningless.
int chol_sparse_psd_check(int reserved, CholFactor *factor, LMatrix *A, int n, int *psdClass);

// chol_sparse_psd_check on a factor of its own, which it frees; the matrix is freed
// too (*A is null afterwards).  Same returns.
int chol_psd_class_of(LMatrix **A, int n, int *psdClass);

// Numeric factorization of a factor whose pattern (from chol_mindeg_order) and
// values are filled.  *negative becomes 1 when a clearly negative (or not-a-number)
// pivot stops it, or a replaced pivot whose column below it is not (numerically)
// zero, which shows a 2x2 principal minor with a clearly negative eigenvalue;
// *replaced counts the replaced pivots (also after a stop).
// Returns 0, KXERR_NOT_ENOUGH_MEMORY, or KXERR_INTERNAL_ERROR for a factor that is not
// a sparse one with a well-formed dense tail.
int chol_ldl_factor(CholFactor *factor, int *negative, int *replaced, double tolerance);

// y := R' x = P' L D^1/2 P x.  x and y may be the same array.
int la_chol_apply_factor(CholFactor *factor, const double *x, double *y);
// y := R'^-1 b = P' D^-1/2 L^-1 P b, with 0 in every component whose pivot was
// replaced.  b and y may be the same array.
// Both products need a factor that went through chol_ldl_factor; otherwise (or for a
// dense factor, whose products are in factor/dense.h) they return KXERR_INTERNAL_ERROR.
int chol_sparse_solve(CholFactor *factor, double *y, const double *b);
