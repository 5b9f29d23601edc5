/*
 * Checks the dense routines on matrices small enough to work out by hand: eigenvalues, Cholesky
 * factors, solves and products with the factor, and matrix multiplication. The eigen and Cholesky
 * calls take raw row-major arrays, while the multiplication reads column-major matrices.
 * Factorizing fills a CholFactor, and the solve and the product then work from it. An indefinite
 * matrix is reported through the status with a return code of 0, so callers have to look at both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "factor/dense.h"
#include "kavor.h"

TEST(SymFactorDense, EigenOfDiagonalAndTriangleChoice) {
  const double diag[] = {3.0, 0.0, 0.0, 1.0};
  double w[2], z[4];
  // Eigenvalues come back in ascending order, and the eigenvectors lie one after the other:
  // z[0..1] belongs to w[0] and z[2..3] to w[1]. Their sign is arbitrary, so the checks use
  // absolute values.
  ASSERT_EQ(la_dense_sym_eigen(2, 'U', diag, w, z), 0);
  EXPECT_NEAR(w[0], 1.0, 1e-14);
  EXPECT_NEAR(w[1], 3.0, 1e-14);
  EXPECT_NEAR(std::fabs(z[1]), 1.0, 1e-14);  // first eigenvector e2
  EXPECT_NEAR(z[0], 0.0, 1e-14);
  EXPECT_NEAR(std::fabs(z[2]), 1.0, 1e-14);  // second e1
  EXPECT_NEAR(z[3], 0.0, 1e-14);

  // Row-major [[2, 1], [x, 2]] with garbage x below the diagonal: 'U' reads only the
  // upper triangle (eigenvalues 1 and 3); 'L' of [[2, x], [1, 2]] the lower one.
  const double upper[] = {2.0, 1.0, 99.0, 2.0};
  const double lower[] = {2.0, 99.0, 1.0, 2.0};
  // The lower-case 'l' also shows that the triangle letter is accepted in either case.
  for (const auto &c : {std::make_pair('U', upper), std::make_pair('l', lower)}) {
    ASSERT_EQ(la_dense_sym_eigen_tol(2, c.first, c.second, w, z, 0.0), 0);
    EXPECT_NEAR(w[0], 1.0, 1e-13);
    EXPECT_NEAR(w[1], 3.0, 1e-13);
    EXPECT_NEAR(std::fabs(z[0]), std::sqrt(0.5), 1e-13);
    // The two components cancel whichever sign the eigenvector has, so this fixes the direction
    // without fixing the sign.
    EXPECT_NEAR(z[0] + z[1], 0.0, 1e-13);  // (1, -1)/sqrt2 for eigenvalue 1
  }
  EXPECT_EQ(upper[2], 99.0);  // the input is not changed

  EXPECT_EQ(la_dense_sym_eigen(2, 'X', diag, w, z), -1);
  EXPECT_EQ(la_dense_sym_eigen(-1, 'U', diag, w, z), -4);  // no library call
  EXPECT_EQ(la_dense_sym_eigen(0, 'U', diag, w, z), 0);
}

TEST(SymFactorDense, CholeskyRowMajor) {
  double notPd[] = {1.0, 2.0, 2.0, 1.0};
  // A positive result gives the order of the first leading minor that is not positive. Here the
  // minor of order 2 is 1 * 1 - 2 * 2 = -3.
  EXPECT_EQ(la_dense_cholesky(2, 'U', notPd), 2);
  // [[4, 2], [2, 3]] = U'U with U = [[2, 1], [0, sqrt2]], row-major upper triangle.
  double a[] = {4.0, 2.0, 2.0, 3.0};
  ASSERT_EQ(la_dense_cholesky(2, 'U', a), 0);
  // The steps are sqrt(4) = 2, then 2 / 2 = 1, then sqrt(3 - 1 * 1) = sqrt2. a[2] lies below the
  // diagonal, outside the triangle asked for, and is not checked.
  EXPECT_NEAR(a[0], 2.0, 1e-15);
  EXPECT_NEAR(a[1], 1.0, 1e-15);
  EXPECT_NEAR(a[3], std::sqrt(2.0), 1e-15);
  EXPECT_EQ(la_dense_cholesky(2, 'q', a), -1);
  EXPECT_EQ(la_dense_cholesky(-3, 'U', a), -2);
}

TEST(SymFactorDense, FactorizePackedIdentityAndSolve) {
  LMatrix *m = util_lmat_create(3, 3, LMAT_DENSE_PACKED);
  ASSERT_NE(m, nullptr);
  // Packed storage keeps the upper triangle column by column, with entry (i, j) at i + j * (j + 1)
  // / 2. The diagonal of order 3 falls on 0, 2 and 5.
  for (int j = 0; j < 3; ++j) m->value[j + j * (j + 1) / 2] = 1.0;
  CholFactor f;
  la_chol_init(&f);
  int status = 0;
  ASSERT_EQ(la_dense_factorize(m, &f, &status), 0);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(f.kind, CHOL_DENSE_PACKED);
  for (int p = 0; p < 6; ++p) EXPECT_EQ(f.values[p], (p == 0 || p == 2 || p == 5) ? 1.0 : 0.0);
  const double b[] = {1.0, -2.0, 3.5};
  double x[3];
  ASSERT_EQ(la_dense_chol_solve(&f, 'U', 'T', x, b), 0);
  // Exact comparison works because solving with the identity only divides by 1 and subtracts
  // zeros.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(x[i], b[i]);
  la_chol_free(&f);
  util_lmat_free(&m);
}

TEST(SymFactorDense, FactorizeFullSolveAndTimes) {
  // A = [[4, 2, 0], [2, 5, 3], [0, 3, 10]] = U'U, U = [[2, 1, 0], [0, 2, 1.5], [0, 0, sqrt(7.75)]].
  const double A[] = {4, 2, 0, 2, 5, 3, 0, 3, 10};
  const double U[3][3] = {{2, 1, 0}, {0, 2, 1.5}, {0, 0, std::sqrt(7.75)}};
  for (int kind : {LMAT_DENSE_FULL, LMAT_DENSE_PACKED}) {
    LMatrix *m = util_lmat_create(3, 3, kind);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // A is symmetric, so the full layout holds the same numbers by rows or by columns. The
        // packed one takes only the entries with i <= j.
        if (kind == LMAT_DENSE_FULL)
          m->value[i * 3 + j] = A[i * 3 + j];
        else if (i <= j)
          m->value[i + j * (j + 1) / 2] = A[i * 3 + j];
      }
    CholFactor f;
    la_chol_init(&f);
    int status = 0;
    ASSERT_EQ(la_dense_factorize(m, &f, &status), 0);
    EXPECT_EQ(status, 2);
    // y = U' x, then x back from y by the solve with U'.
    const double x[] = {1.0, -1.0, 2.0};
    double y[3], back[3];
    ASSERT_EQ(la_dense_factor_times(&f, 'U', 'T', x, y), 0);
    for (int i = 0; i < 3; ++i) {
      double want = 0;
      // Swapping the indices of U gives the transpose. For i = 1 the sum is 1 * 1 + 2 * (-1) + 0 *
      // 2 = -1.
      for (int k = 0; k < 3; ++k) want += U[k][i] * x[k];
      EXPECT_NEAR(y[i], want, 1e-14) << "kind " << kind;
    }
    // The solve takes its output before its input, the reverse of la_dense_factor_times above.
    ASSERT_EQ(la_dense_chol_solve(&f, 'U', 'T', back, y), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], x[i], 1e-14);
    EXPECT_EQ(la_dense_chol_solve(&f, 'U', 'Z', back, y), KXERR_INTERNAL_ERROR);
    la_chol_free(&f);
    util_lmat_free(&m);
  }
}

TEST(SymFactorDense, FactorizeRejectsAndReports) {
  // A third argument of 4 is an entry count, which makes the matrix sparse, and the dense
  // factorization refuses it.
  LMatrix *sparse = util_lmat_create(2, 2, 4);
  CholFactor f;
  la_chol_init(&f);
  int status = 0;
  EXPECT_EQ(la_dense_factorize(sparse, &f, &status), KXERR_FEATURE_NOT_YET_SUPPORTED);
  util_lmat_free(&sparse);

  LMatrix *indef = util_lmat_create(2, 2, LMAT_DENSE_FULL);
  // The eigenvalues of [[1, 2], [2, 1]] are 3 and -1, so the matrix is indefinite. The call itself
  // still succeeds, and only the status of 1 tells.
  const double v[] = {1, 2, 2, 1};
  for (int p = 0; p < 4; ++p) indef->value[p] = v[p];
  ASSERT_EQ(la_dense_factorize(indef, &f, &status), 0);
  EXPECT_EQ(status, 1);
  util_lmat_free(&indef);

  CholFactor sp;
  la_chol_init(&sp);
  ASSERT_EQ(la_chol_resize(&sp, 1, 2, 2), 0);  // a sparse factor
  const double b[] = {1.0, 2.0};
  double x[2] = {0, 0};
  EXPECT_EQ(la_dense_chol_solve(&sp, 'U', 'T', x, b), KXERR_INTERNAL_ERROR);
  // The right-hand side is copied into x before the factor is rejected, so x changes even when the
  // call fails.
  EXPECT_EQ(x[0], 1.0);  // holds b
  EXPECT_EQ(x[1], 2.0);
  EXPECT_EQ(la_dense_factor_times(&sp, 'U', 'T', b, x), KXERR_INTERNAL_ERROR);
  la_chol_free(&sp);
  la_chol_free(&f);
}

TEST(SymFactorDense, GemmColumnMajor) {
  LMatrix *a = util_lmat_create(2, 2, LMAT_DENSE_FULL);
  LMatrix *b = util_lmat_create(2, 2, LMAT_DENSE_FULL);
  LMatrix *c = util_lmat_create(2, 2, LMAT_DENSE_FULL);
  // Column-major A = [[1, 2], [3, 4]] (stored 1, 3, 2, 4), B = [[5, 6], [7, 8]].
  const double av[] = {1, 3, 2, 4};
  const double bv[] = {5, 7, 6, 8};
  for (int p = 0; p < 4; ++p) {
    a->value[p] = av[p];
    b->value[p] = bv[p];
    c->value[p] = -1.0;  // beta 0: old contents do not matter
  }
  ASSERT_EQ(la_dense_gemm(a, 'N', b, 'N', c), 0);
  // The first column is 1 * 5 + 2 * 7 = 19 and 3 * 5 + 4 * 7 = 43. Reading either input by rows
  // would give other numbers.
  const double ab[] = {19, 43, 22, 50};  // A B column-major
  for (int p = 0; p < 4; ++p) EXPECT_EQ(c->value[p], ab[p]);
  ASSERT_EQ(la_dense_gemm(a, 'N', a, 'T', c), 0);
  const double aat[] = {5, 11, 11, 25};  // A A'
  for (int p = 0; p < 4; ++p) EXPECT_EQ(c->value[p], aat[p]);

  LMatrix *packed = util_lmat_create(2, 2, LMAT_DENSE_PACKED);
  // An unsupported layout has its own error code, while sizes that do not match (2 columns against
  // 3 rows) and an unknown transpose letter share the internal error.
  EXPECT_EQ(la_dense_gemm(a, 'N', packed, 'N', c), KXERR_FEATURE_NOT_YET_SUPPORTED);
  LMatrix *big = util_lmat_create(3, 3, LMAT_DENSE_FULL);
  EXPECT_EQ(la_dense_gemm(a, 'N', big, 'N', c), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(la_dense_gemm(a, 'x', b, 'N', c), KXERR_INTERNAL_ERROR);
  for (LMatrix **m : {&a, &b, &c, &packed, &big}) util_lmat_free(m);
}
