// Nuclei whose active block holds 30 to 50 % of its entries: the dense tail takes the
// whole block from the first search on, its solves agree with LAPACK's LU of the same
// basis, and dependent or nearly dependent columns inside it are reported singular
// and repair to an accurate factor.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "unit_lu_support.h"

extern "C" {
void dgetrf_(const int *m, const int *n, double *a, const int *lda, int *ipiv, int *info);
void dgetrs_(const char *trans, const int *n, const int *nrhs, const double *a, const int *lda,
             const int *ipiv, double *b, const int *ldb, int *info, std::size_t);
}

using lutest::ColumnPool;

namespace {

// A random m x m matrix (row-major) with about share * m entries per row in [-1, 1]
// and a diagonal entry of magnitude at least 1, so that it is nonsingular and no
// row or column is a singleton.
std::vector<std::vector<double>> random_block(int m, double share, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> val(-1.0, 1.0), unit(0.0, 1.0);
  std::vector<std::vector<double>> a(m, std::vector<double>(m, 0.0));
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j)
      if (i == j)
        a[i][j] = val(rng) > 0 ? 1.0 + unit(rng) : -1.0 - unit(rng);
      else if (unit(rng) < share)
        a[i][j] = val(rng);
  return a;
}

struct Basis {
  ColumnPool pool;
  std::vector<int> header;
  LuFactor *f = nullptr;
  explicit Basis(const std::vector<std::vector<double>> &a) {
    const int m = static_cast<int>(a.size());
    pool.m = m;
    int st = -1;
    f = lu_create(m, &pool, ColumnPool::callback, &st);
    EXPECT_EQ(st, LU_OK);
    for (int j = 0; j < m; ++j) {
      std::vector<double> col(m);
      for (int i = 0; i < m; ++i) col[i] = a[i][j];
      header.push_back(pool.add_dense(col));
    }
  }
  ~Basis() { lu_free(&f); }
  Basis(const Basis &) = delete;
  Basis &operator=(const Basis &) = delete;
  int factor() { return lu_factor(f, header.data()); }
};

// Solves A x = b (trans "N") or A^T x = b (trans "T") by LAPACK.
std::vector<double> lapack_solve(const std::vector<std::vector<double>> &a, const char *trans,
                                 std::vector<double> b) {
  const int m = static_cast<int>(a.size()), one = 1;
  std::vector<double> lu(static_cast<size_t>(m) * m);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) lu[static_cast<size_t>(j) * m + i] = a[i][j];
  std::vector<int> ipiv(m);
  int info = -1;
  dgetrf_(&m, &m, lu.data(), &m, ipiv.data(), &info);
  EXPECT_EQ(info, 0);
  dgetrs_(trans, &m, &one, lu.data(), &m, ipiv.data(), b.data(), &m, &info, 1);
  EXPECT_EQ(info, 0);
  return b;
}

double rel_diff(const std::vector<double> &x, const std::vector<double> &ref) {
  double d = 0.0;
  for (size_t i = 0; i < x.size(); ++i) d = std::max(d, std::fabs(x[i] - ref[i]));
  return d / std::max(1.0, lutest::max_abs(ref));
}

TEST(LuDenseShare, BlocksOfThirtyToFiftyPercentAreFinishedDenseAndSolveAsLapack) {
  struct Case {
    int m;
    double share;
    uint32_t seed;
  };
  const Case cases[] = {{60, 0.33, 1}, {80, 0.38, 2}, {120, 0.34, 3}, {50, 0.45, 4}};
  for (const Case &k : cases) {
    const auto a = random_block(k.m, k.share, k.seed);
    Basis b(a);
    ASSERT_EQ(b.factor(), LU_OK) << "m " << k.m;
    EXPECT_EQ(b.f->core->dense_order, k.m) << "m " << k.m;
    std::mt19937 rng(k.seed + 100);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    for (int trial = 0; trial < 3; ++trial) {
      std::vector<double> rhs(k.m, 0.0), x, y;
      // A sparse right-hand side first, then dense ones.
      for (int i = 0; i < k.m; ++i)
        if (trial > 0 || i % 17 == 3) rhs[i] = val(rng);
      ASSERT_EQ(lutest::ftran_sparse(b.f, rhs, &x), LU_OK);
      EXPECT_LT(rel_diff(x, lapack_solve(a, "N", rhs)), 1e-10) << "m " << k.m;
      ASSERT_EQ(lutest::btran_sparse(b.f, rhs, &y), LU_OK);
      EXPECT_LT(rel_diff(y, lapack_solve(a, "T", rhs)), 1e-10) << "m " << k.m;
      ASSERT_EQ(lutest::ftran_dense(b.f, rhs, &x), LU_OK);
      EXPECT_LT(rel_diff(x, lapack_solve(a, "N", rhs)), 1e-10) << "m " << k.m;
      ASSERT_EQ(lutest::btran_dense(b.f, rhs, &y), LU_OK);
      EXPECT_LT(rel_diff(y, lapack_solve(a, "T", rhs)), 1e-10) << "m " << k.m;
    }
  }
}

// Columns made dependent on others (exactly, or up to a perturbation far below the
// pivot floor) inside a 35 % full block: the dense tail pivots all it can, lists at
// least as many unpivoted pairs as the rank is short, and the slacks put at those
// positions give a factor whose solves are accurate.
TEST(LuDenseShare, DependentColumnsInTheBlockAreSingularAndRepair) {
  struct Case {
    int m, dependent;
    double perturb;
    uint32_t seed;
  };
  const Case cases[] = {{60, 1, 0.0, 11}, {70, 2, 0.0, 12}, {60, 1, 1e-14, 13}, {90, 3, 0.0, 14}};
  for (const Case &k : cases) {
    auto a = random_block(k.m, 0.35, k.seed);
    std::mt19937 rng(k.seed);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    for (int d = 0; d < k.dependent; ++d) {
      const int j = 5 + 7 * d, j1 = 20 + d, j2 = 40 + d;
      const double c1 = val(rng), c2 = val(rng);
      for (int i = 0; i < k.m; ++i) a[i][j] = c1 * a[i][j1] + c2 * a[i][j2] + k.perturb * val(rng);
    }
    Basis b(a);
    ASSERT_EQ(b.factor(), LU_SINGULAR) << "m " << k.m;
    EXPECT_EQ(b.f->core->dense_order, k.m) << "m " << k.m;
    int n = 0;
    lu_get_num_rejected(b.f, &n);
    EXPECT_GE(n, k.dependent) << "m " << k.m;
    for (int q = 0; q < n; ++q) {
      int p = -1, r = -1;
      ASSERT_EQ(lu_get_rejected(b.f, &p, &r, q), LU_OK);
      b.header[p] = b.pool.add_unit(r);
    }
    ASSERT_EQ(b.factor(), LU_OK) << "m " << k.m;
    double worst = 0.0;
    for (int r = 0; r < k.m; r += 3) {
      std::vector<double> e(k.m, 0.0), x;
      e[r] = 1.0;
      ASSERT_EQ(lutest::ftran_sparse(b.f, e, &x), LU_OK);
      worst = std::max(worst, lutest::ftran_residual(b.pool, b.header, x, e));
      ASSERT_EQ(lutest::btran_sparse(b.f, e, &x), LU_OK);
      worst = std::max(worst, lutest::btran_residual(b.pool, b.header, x, e));
    }
    EXPECT_LT(worst, 1e-11) << "m " << k.m;
  }
}

// Every pivot the dense tail takes passes the threshold test against the entries its
// row had then, which are the entries of its U row: |u_kk| >= u max_j |u_kj| with the
// tolerance u of the accepted pass.  Blocks where many pivot rows are short exercise
// the updates that touch only the pivot row's nonzeros.
TEST(LuDenseShare, DenseTailPivotsPassTheThresholdTestOfTheirRows) {
  const struct {
    int m;
    double share;
    uint32_t seed;
  } cases[] = {{80, 0.31, 21}, {150, 0.32, 22}, {100, 0.4, 23}, {200, 0.3, 24}};
  for (const auto &k : cases) {
    auto a = random_block(k.m, k.share, k.seed);
    // Scale rows and columns over orders of magnitude so that the largest entry of a
    // row moves about as the elimination goes on.
    std::mt19937 rng(k.seed);
    std::uniform_int_distribution<int> ex(-4, 4);
    std::vector<double> rs(k.m), cs(k.m);
    for (int i = 0; i < k.m; ++i) rs[i] = std::pow(10.0, ex(rng));
    for (int j = 0; j < k.m; ++j) cs[j] = std::pow(10.0, ex(rng));
    for (int i = 0; i < k.m; ++i)
      for (int j = 0; j < k.m; ++j) a[i][j] *= rs[i] * cs[j];
    Basis b(a);
    ASSERT_EQ(b.factor(), LU_OK) << "m " << k.m;
    const LuCore *c = b.f->core;
    ASSERT_EQ(c->dense_order, k.m) << "m " << k.m;
    int worst = -1;
    double worst_ratio = 1e300;
    for (int r = 0; r < k.m; ++r) {
      double mx = 0.0;
      for (int q = 0; q < c->rcount[r]; ++q)
        mx = std::max(mx, std::fabs(c->rval[c->rstart[r] + q]));
      const double piv = std::fabs(1.0 / c->dinv[r]);
      if (mx > 0.0 && piv / mx < worst_ratio) {
        worst_ratio = piv / mx;
        worst = r;
      }
    }
    EXPECT_GE(worst_ratio, c->piv_tol * (1.0 - 1e-12)) << "m " << k.m << " row " << worst;
    std::vector<double> e(k.m, 0.0), x;
    e[k.m / 2] = 1.0;
    ASSERT_EQ(lutest::ftran_sparse(b.f, e, &x), LU_OK);
    EXPECT_LT(rel_diff(x, lapack_solve(a, "N", e)), 1e-9) << "m " << k.m;
  }
}

// The density check before a look at the dense tail, on count buckets laid out by
// hand: an active block of order d (m = d + 10 rows, 10 pivoted) is dense enough when
// every active row sits in a bucket and the rows hold at least 30 % of d x d entries.
// The boundary cases are decided exactly as a walk over every row would decide them.
TEST(LuDenseShare, DensityCheckDecidesAtTheShare) {
  struct Case {
    const char *what;
    int d;
    std::vector<std::pair<int, int>> rows;  // (how many rows, count each)
    bool dense;
  };
  const std::vector<Case> cases = {
      {"exactly the share", 30, {{30, 9}}, true},
      {"one entry short", 30, {{29, 9}, {1, 8}}, false},
      {"long rows first, exactly the share", 30, {{5, 30}, {20, 5}, {5, 4}}, true},
      {"long rows first, one entry short", 30, {{5, 30}, {19, 5}, {6, 4}}, false},
      {"one row fewer than the order", 30, {{29, 30}}, false},
      {"sparse rows", 40, {{40, 3}}, false},
      {"below the smallest order", 20, {{20, 20}}, false},
  };
  for (const Case &cs : cases) {
    LuCore c;
    c.m = cs.d + 10;
    c.npiv = 10;
    c.status = LU_OK;
    const int nodes = 2 * c.m + 1;
    c.rb_next.resize(nodes);
    c.rb_prev.resize(nodes);
    for (int v = 0; v < nodes; ++v) c.rb_next[v] = c.rb_prev[v] = v;
    int r = 0;
    for (const auto &g : cs.rows)
      for (int t = 0; t < g.first; ++t, ++r)
        lu_dl_push_back(c.rb_next.data(), c.rb_prev.data(), c.m + g.second, r);
    EXPECT_EQ(lu_dense_tail_ready(&c), cs.dense) << cs.what;
  }
}

}  // namespace
