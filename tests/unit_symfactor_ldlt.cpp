#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "factor/dense.h"
#include "factor/ldlt.h"
#include "kavor.h"

namespace {

typedef std::vector<std::vector<double>> Dense;

// Column-wise LMatrix of a symmetric dense matrix: its lower triangle, or both
// triangles; exact zeros are not stored.
LMatrix *to_lmatrix(const Dense &a, bool both) {
  const int n = static_cast<int>(a.size());
  int nz = 0;
  for (int j = 0; j < n; ++j)
    for (int i = both ? 0 : j; i < n; ++i)
      if (a[i][j] != 0.0) ++nz;
  LMatrix *m = util_lmat_create(n, n, nz);
  int p = 0;
  for (int j = 0; j < n; ++j) {
    m->begin[j] = p;
    // Rows in descending order: the check must sort them itself.
    for (int i = n - 1; i >= (both ? 0 : j); --i)
      if (a[i][j] != 0.0) {
        m->index[p] = i;
        m->value[p] = a[i][j];
        ++p;
      }
  }
  m->begin[n] = p;
  return m;
}

struct Checked {
  int rc;
  int cls;
};

Checked check(CholFactor *f, const Dense &a, bool both = false) {
  LMatrix *m = to_lmatrix(a, both);
  Checked r{0, 0};
  r.rc = chol_sparse_psd_check(0, f, m, static_cast<int>(a.size()), &r.cls);
  util_lmat_free(&m);
  return r;
}

// P' L D L' P rebuilt densely from the factor.
Dense rebuild(const CholFactor &f) {
  const int n = f.order;
  Dense l(n, std::vector<double>(n, 0.0));
  std::vector<double> d(n);
  for (int k = 0; k < n; ++k) {
    d[k] = f.values[f.colStart[k]];
    l[k][k] = 1.0;
    for (int q = f.colStart[k] + 1; q < f.colStart[k + 1]; ++q) l[f.rowIndex[q]][k] = f.values[q];
  }
  Dense a(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0;
      for (int k = 0; k < n; ++k) s += l[i][k] * d[k] * l[j][k];
      a[f.perm[i]][f.perm[j]] = s;
    }
  return a;
}

// z := A^-1 b through the factor: w = R'^-1 b (the library's half solve), then the
// back substitution z = R^-1 w = P' L^-T D^-1/2 P w.
std::vector<double> full_solve(CholFactor *f, const std::vector<double> &b) {
  const int n = f->order;
  std::vector<double> w(n), v(n), z(n);
  EXPECT_EQ(chol_sparse_solve(f, w.data(), b.data()), 0);
  for (int k = 0; k < n; ++k) v[k] = w[f->perm[k]] / std::sqrt(f->values[f->colStart[k]]);
  for (int k = n - 1; k >= 0; --k)
    for (int q = f->colStart[k] + 1; q < f->colStart[k + 1]; ++q) v[k] -= f->values[q] * v[f->rowIndex[q]];
  for (int k = 0; k < n; ++k) z[f->perm[k]] = v[k];
  return z;
}

// A random sparse symmetric matrix B'B + shift I, with B having about density*n
// entries per row; integer-valued B keeps the pattern honest.
Dense random_gram(std::mt19937 &rng, int n, int rowsOfB, double density, double shift) {
  Dense b(rowsOfB, std::vector<double>(n, 0.0));
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::uniform_int_distribution<int> val(-3, 3);
  for (auto &row : b)
    for (double &x : row)
      if (u(rng) < density) x = val(rng);
  Dense a(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0;
      for (int r = 0; r < rowsOfB; ++r) s += b[r][i] * b[r][j];
      a[i][j] = s + (i == j ? shift : 0.0);
    }
  return a;
}

double min_eigenvalue(const Dense &a) {
  const int n = static_cast<int>(a.size());
  std::vector<double> flat(n * n), w(n), z(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) flat[i * n + j] = a[i][j];
  EXPECT_EQ(la_dense_sym_eigen(n, 'U', flat.data(), w.data(), z.data()), 0);
  return w[0];
}

}  // namespace

TEST(SymFactorLdlt, SmallMatricesAreClassified) {
  struct Case {
    const char *name;
    Dense a;
    int cls;
  };
  const std::vector<Case> cases = {
      {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, CHOL_POSITIVE_DEFINITE},
      {"ones", {{1, 1}, {1, 1}}, CHOL_PSD_ZERO_PIVOTS},
      {"indefinite", {{1, 2}, {2, 1}}, CHOL_NOT_PSD},
      {"tiny negative pivot", {{1, 1}, {1, 1 - 1e-9}}, CHOL_PSD_ZERO_PIVOTS},
      {"negative pivot", {{1, 1}, {1, 1 - 1e-7}}, CHOL_NOT_PSD},
      {"zero matrix", {{0, 0}, {0, 0}}, CHOL_PSD_ZERO_PIVOTS},
      {"zero pivot with zero column", {{4, 0, 2}, {0, 0, 0}, {2, 0, 1}}, CHOL_PSD_ZERO_PIVOTS},
      {"negative diagonal", {{-2, 0}, {0, 3}}, CHOL_NOT_PSD},
      {"not a number", {{1, 0}, {0, std::nan("")}}, CHOL_NOT_PSD},
  };
  for (const Case &c : cases) {
    CholFactor f;
    la_chol_init(&f);
    Checked r = check(&f, c.a);
    EXPECT_EQ(r.rc, 0) << c.name;
    EXPECT_EQ(r.cls, c.cls) << c.name;
    la_chol_free(&f);
  }
}

TEST(SymFactorLdlt, ZeroPivotsAreReplacedNotDividedBy) {
  // All diagonal values zero gives a pivot tolerance of 0; a zero pivot must still be
  // replaced rather than divided by, so the factor stays finite and the matrix is not
  // reported definite.
  CholFactor f;
  la_chol_init(&f);
  Checked r = check(&f, {{0, 1}, {1, 0}});
  ASSERT_EQ(r.rc, 0);
  EXPECT_NE(r.cls, CHOL_POSITIVE_DEFINITE);
  for (int p = 0; p < f.kind; ++p) EXPECT_TRUE(std::isfinite(f.values[p]));
  EXPECT_EQ(f.zeroPivot[0], 1);
  la_chol_free(&f);
}

TEST(SymFactorLdlt, IdentityAndOnesFactors) {
  CholFactor f;
  la_chol_init(&f);
  ASSERT_EQ(check(&f, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}).cls, CHOL_POSITIVE_DEFINITE);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(f.values[f.colStart[k]], 1.0);
    EXPECT_EQ(f.zeroPivot[k], 0);
  }
  la_chol_free(&f);

  // [[1, 1], [1, 1]]: the second pivot is 0, replaced by 1 and flagged; the half
  // solve gives 0 in that component.
  ASSERT_EQ(check(&f, {{1, 1}, {1, 1}}).cls, CHOL_PSD_ZERO_PIVOTS);
  int flagged = -1;
  for (int k = 0; k < 2; ++k)
    if (f.zeroPivot[k]) flagged = k;
  ASSERT_GE(flagged, 0);
  EXPECT_EQ(f.values[f.colStart[flagged]], 1.0);
  const double b[] = {3.0, 5.0};
  double y[2];
  ASSERT_EQ(chol_sparse_solve(&f, y, b), 0);
  EXPECT_EQ(y[f.perm[flagged]], 0.0);
  EXPECT_NE(y[f.perm[1 - flagged]], 0.0);
  la_chol_free(&f);
}

TEST(SymFactorLdlt, BothTrianglesGiveTheSameFactorAsTheLowerOne) {
  std::mt19937 rng(7);
  const Dense a = random_gram(rng, 9, 6, 0.35, 0.5);
  CholFactor lower, both;
  la_chol_init(&lower);
  la_chol_init(&both);
  Checked rl = check(&lower, a, false);
  Checked rb = check(&both, a, true);
  ASSERT_EQ(rl.rc, 0);
  ASSERT_EQ(rb.rc, 0);
  EXPECT_EQ(rl.cls, rb.cls);
  ASSERT_EQ(lower.kind, both.kind);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(lower.perm[k], both.perm[k]);
  for (int k = 0; k <= 9; ++k) EXPECT_EQ(lower.colStart[k], both.colStart[k]);
  for (int p = 0; p < lower.kind; ++p) {
    EXPECT_EQ(lower.rowIndex[p], both.rowIndex[p]);
    EXPECT_EQ(lower.values[p], both.values[p]);
  }
  la_chol_free(&lower);
  la_chol_free(&both);
}

TEST(SymFactorLdlt, RandomDefiniteMatricesFactorAndSolveAccurately) {
  std::mt19937 rng(20240611);
  bool sawSparseSweep = false;
  bool sawDenseTail = false;
  for (int round = 0; round < 40; ++round) {
    const int n = 2 + static_cast<int>(rng() % 40);
    const double density = 0.03 + 0.3 * (rng() % 100) / 100.0;
    const Dense a = random_gram(rng, n, n / 2 + 1, density, 0.25 + (rng() % 4));
    CholFactor f;
    la_chol_init(&f);
    Checked r = check(&f, a);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.cls, CHOL_POSITIVE_DEFINITE) << "round " << round;
    sawSparseSweep = sawSparseSweep || f.denseStart > 0;
    sawDenseTail = sawDenseTail || f.denseStart < n - 1;

    double scale = 0;
    for (const auto &row : a)
      for (double x : row) scale = std::max(scale, std::fabs(x));
    const Dense back = rebuild(f);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) ASSERT_NEAR(back[i][j], a[i][j], 1e-12 * scale * n) << "round " << round;

    std::vector<double> b(n);
    for (double &x : b) x = static_cast<int>(rng() % 200) / 10.0 - 10.0;
    const std::vector<double> z = full_solve(&f, b);
    for (int i = 0; i < n; ++i) {
      double s = 0;
      for (int j = 0; j < n; ++j) s += a[i][j] * z[j];
      EXPECT_NEAR(s, b[i], 1e-9 * (1 + std::fabs(b[i]))) << "round " << round;
    }
    // R' applied to the half solve gives b back.
    std::vector<double> w(n), bb(n);
    ASSERT_EQ(chol_sparse_solve(&f, w.data(), b.data()), 0);
    ASSERT_EQ(la_chol_apply_factor(&f, w.data(), bb.data()), 0);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(bb[i], b[i], 1e-10 * (1 + std::fabs(b[i])));
    la_chol_free(&f);
  }
  EXPECT_TRUE(sawSparseSweep);
  EXPECT_TRUE(sawDenseTail);
}

TEST(SymFactorLdlt, ClassesAgreeWithTheSmallestEigenvalue) {
  std::mt19937 rng(99);
  int seen[5] = {0, 0, 0, 0, 0};
  CholFactor f;  // one factor reused across orders and patterns
  la_chol_init(&f);
  for (int round = 0; round < 60; ++round) {
    const int n = 3 + static_cast<int>(rng() % 15);
    const int kind = round % 3;
    Dense a;
    if (kind == 0) {
      a = random_gram(rng, n, n, 0.4, 0.5);  // definite
    } else if (kind == 1) {
      a = random_gram(rng, n, 1 + n / 3, 0.5, 0.0);  // rank-deficient, semidefinite
    } else {
      a = random_gram(rng, n, n, 0.4, 0.0);
      a[rng() % n][rng() % n] = 0;  // not a Gram matrix any more
      for (int i = 0; i < n; ++i) a[i][i] -= 2.0 + (rng() % 5);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) a[i][j] = a[j][i];
    }
    Checked r = check(&f, a);
    ASSERT_EQ(r.rc, 0);
    ++seen[r.cls];
    const double lambda = min_eigenvalue(a);
    if (r.cls == CHOL_POSITIVE_DEFINITE) {
      EXPECT_GT(lambda, 0.0) << "round " << round;
    } else if (r.cls == CHOL_PSD_ZERO_PIVOTS) {
      EXPECT_GT(lambda, -1e-8) << "round " << round;
    } else {
      EXPECT_EQ(r.cls, CHOL_NOT_PSD);
      EXPECT_LT(lambda, 1e-8) << "round " << round;
    }
    if (kind == 0) {
      EXPECT_EQ(r.cls, CHOL_POSITIVE_DEFINITE);
    } else if (kind == 1) {
      EXPECT_EQ(r.cls, CHOL_PSD_ZERO_PIVOTS) << "round " << round;
    }
  }
  la_chol_free(&f);
  EXPECT_GT(seen[CHOL_NOT_PSD], 0);
}

TEST(SymFactorLdlt, RejectsMalformedInput) {
  CholFactor f;
  la_chol_init(&f);
  int cls = 0;
  LMatrix *m = util_lmat_create(2, 2, 2);
  m->index[0] = 0;
  m->index[1] = 5;  // row outside the order
  m->value[0] = m->value[1] = 1.0;
  m->begin[1] = 2;
  m->begin[2] = 2;
  EXPECT_EQ(chol_sparse_psd_check(0, &f, m, 2, &cls), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(chol_sparse_psd_check(0, &f, m, 3, &cls), KXERR_INTERNAL_ERROR);  // order mismatch
  util_lmat_free(&m);
  LMatrix *dense = util_lmat_create(2, 2, LMAT_DENSE_FULL);
  EXPECT_EQ(chol_sparse_psd_check(0, &f, dense, 2, &cls), KXERR_INTERNAL_ERROR);
  util_lmat_free(&dense);

  // Products need a factorized sparse factor.
  ASSERT_EQ(la_chol_resize(&f, 1, 2, 2), 0);
  double x[2] = {1, 1}, y[2];
  EXPECT_EQ(la_chol_apply_factor(&f, x, y), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(chol_sparse_solve(&f, y, x), KXERR_INTERNAL_ERROR);
  ASSERT_EQ(la_chol_resize(&f, 1, 2, CHOL_DENSE_FULL), 0);
  EXPECT_EQ(chol_sparse_solve(&f, y, x), KXERR_INTERNAL_ERROR);

  // An empty matrix is definite and factors to nothing.
  LMatrix *empty = util_lmat_create(0, 0, 0);
  EXPECT_EQ(chol_sparse_psd_check(0, &f, empty, 0, &cls), 0);
  EXPECT_EQ(cls, CHOL_POSITIVE_DEFINITE);
  util_lmat_free(&empty);
  la_chol_free(&f);
}

// A pivot that is zero (or tiny) is replaced only when the rest of its column is zero
// as well; a nonzero column below it shows a 2 x 2 principal minor with a negative
// eigenvalue.  The cases run through the sparse sweep (tridiagonal and arrowhead
// patterns eliminate their leaves there) and through the dense tail (full matrices).
TEST(SymFactorLdlt, ZeroPivotOverANonzeroColumnIsNotSemidefinite) {
  struct Case {
    const char *name;
    Dense a;
    int cls;
    bool sparseSweep;  // the replaced pivot lies before the dense tail
  };
  const Dense path = {{1, -1, 0, 0, 0}, {-1, 2, -1, 0, 0}, {0, -1, 2, -1, 0}, {0, 0, -1, 2, -1}, {0, 0, 0, -1, 1}};
  const Dense tri = {{0, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {0, 1, 2, 1, 0}, {0, 0, 1, 2, 1}, {0, 0, 0, 1, 2}};
  const Dense arrow = {{3, 1, 1, 1}, {1, 1e-14, 0, 0}, {1, 0, 2, 0}, {1, 0, 0, 2}};
  const double v[] = {1.0, 1.0 / 3.0, 0.7, -2.0 / 7.0};
  Dense rank1(4, std::vector<double>(4));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) rank1[i][j] = 1e8 * v[i] * v[j];
  const std::vector<Case> cases = {
      {"zero diagonal", {{0, 0.5}, {0.5, 1}}, CHOL_NOT_PSD, false},
      {"tiny diagonal", {{1e-14, 1}, {1, 1}}, CHOL_NOT_PSD, false},
      {"zero diagonal, large entries", {{0, 1e6}, {1e6, 1e6}}, CHOL_NOT_PSD, false},
      {"zero diagonal, small entries", {{0, 1e-4}, {1e-4, 1e-4}}, CHOL_NOT_PSD, false},
      {"zero pivot after elimination", {{4, 2, 0}, {2, 1, 1}, {0, 1, 1}}, CHOL_NOT_PSD, false},
      {"tridiagonal with a zero diagonal", tri, CHOL_NOT_PSD, true},
      {"arrowhead with a tiny diagonal", arrow, CHOL_NOT_PSD, true},
      {"zero row and column", {{0, 0}, {0, 1}}, CHOL_PSD_ZERO_PIVOTS, false},
      {"path Laplacian", path, CHOL_PSD_ZERO_PIVOTS, true},
      {"rank one, large entries", rank1, CHOL_PSD_ZERO_PIVOTS, false},
      {"tiny positive pivot over a tiny column", {{1, 1, 0}, {1, 1 + 1e-13, 1e-10}, {0, 1e-10, 1}},
       CHOL_PSD_ZERO_PIVOTS, false},
  };
  for (const Case &c : cases) {
    for (bool both : {false, true}) {
      CholFactor f;
      la_chol_init(&f);
      Checked r = check(&f, c.a, both);
      EXPECT_EQ(r.rc, 0) << c.name;
      EXPECT_EQ(r.cls, c.cls) << c.name << (both ? ", both triangles" : "");
      if (c.sparseSweep) {
        EXPECT_GT(f.denseStart, 0) << c.name;
      }
      la_chol_free(&f);
    }
    if (c.cls == CHOL_NOT_PSD) {
      EXPECT_LT(min_eigenvalue(c.a), -1e-8) << c.name;
    } else {
      EXPECT_GT(min_eigenvalue(c.a), -1e-7) << c.name;
    }
  }
}

// Random matrices with a zero or tiny diagonal value whose row holds other entries,
// and rank-one matrices with a diagonal value set to zero, against the smallest
// eigenvalue: none that is clearly indefinite may pass for semidefinite.
TEST(SymFactorLdlt, ZeroDiagonalsOverNonzeroEntriesAgreeWithTheSmallestEigenvalue) {
  std::mt19937 rng(4113);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  int indefinite = 0;
  CholFactor f;
  la_chol_init(&f);
  for (int round = 0; round < 300; ++round) {
    const int n = 2 + static_cast<int>(rng() % 29);
    const double scale = std::pow(10.0, static_cast<int>(rng() % 9) - 4);
    Dense a(n, std::vector<double>(n, 0.0));
    const int k = static_cast<int>(rng() % n);
    if (round % 2 == 0) {
      a = random_gram(rng, n, n, 0.4, 0.1);
      const int j = (k + 1 + static_cast<int>(rng() % (n - 1))) % n;
      if (a[k][j] == 0.0) a[k][j] = a[j][k] = 0.5 + 0.5 * std::fabs(u(rng));
      a[k][k] = (rng() % 2) ? 0.0 : 1e-14;
    } else {
      std::vector<double> v(n);
      for (double &x : v) x = (rng() % 2) ? u(rng) : 0.0;
      v[k] = 0.5 + 0.5 * std::fabs(u(rng));
      v[(k + 1) % n] = 0.5 + 0.5 * std::fabs(u(rng));
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[i][j] = v[i] * v[j];
      a[k][k] = 0.0;
    }
    for (auto &row : a)
      for (double &x : row) x *= scale;
    Checked r = check(&f, a, rng() % 2 == 0);
    ASSERT_EQ(r.rc, 0);
    const double lambda = min_eigenvalue(a);
    if (lambda < -1e-7 * std::max(1.0, scale)) {
      ++indefinite;
      EXPECT_EQ(r.cls, CHOL_NOT_PSD) << "round " << round << ", smallest eigenvalue " << lambda;
    }
  }
  la_chol_free(&f);
  EXPECT_GT(indefinite, 250);
}
