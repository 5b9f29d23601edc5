// Bases whose nucleus turns dense: the active block is factored densely and written
// back into the sparse files.  Solves of both kinds and update runs must meet the
// same residuals as on the sparse path, and a singular block is left to the sparse elimination.
#include <gtest/gtest.h>

#include "unit_lu_support.h"

using lutest::ColumnPool;

namespace {

// Slack columns outside a core of `core` rows and columns whose entries are nonzero
// with probability `fill`, plus a random sparse border.
void dense_core_basis(ColumnPool *p, std::vector<int> *header, int m, int core, double fill,
                      uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> val(-1.0, 1.0), unit(0.0, 1.0);
  p->m = m;
  p->rows.clear();
  p->vals.clear();
  header->assign(m, 0);
  std::vector<int> perm(m);
  for (int i = 0; i < m; ++i) perm[i] = i;
  std::shuffle(perm.begin(), perm.end(), rng);
  for (int k = 0; k < m; ++k) {
    std::vector<double> d(m, 0.0);
    if (k < core) {
      for (int q = 0; q < core; ++q)
        if (unit(rng) < fill) d[perm[q]] = val(rng);
      d[perm[std::uniform_int_distribution<int>(core, m - 1)(rng)]] = val(rng);
    } else {
      d[perm[k]] = 1.0 + unit(rng);
      if (unit(rng) < 0.3) d[perm[std::uniform_int_distribution<int>(0, m - 1)(rng)]] += val(rng);
    }
    (*header)[k] = p->add_dense(d);
  }
}

void expect_accurate(LuFactor *f, const ColumnPool &pool, const std::vector<int> &header,
                     uint32_t seed) {
  const int m = f->m;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> val(-1.0, 1.0);
  for (int trial = 0; trial < 6; ++trial) {
    std::vector<double> a(m, 0.0);
    const int nnz = trial < 4 ? 1 + 2 * trial : m;
    for (int q = 0; q < nnz; ++q) a[std::uniform_int_distribution<int>(0, m - 1)(rng)] = val(rng);
    std::vector<double> x;
    ASSERT_EQ(lutest::ftran_sparse(f, a, &x), LU_OK);
    EXPECT_LT(lutest::ftran_residual(pool, header, x, a), 1e-12);
    ASSERT_EQ(lutest::btran_sparse(f, a, &x), LU_OK);
    EXPECT_LT(lutest::btran_residual(pool, header, x, a), 1e-12);
    ASSERT_EQ(lutest::ftran_dense(f, a, &x), LU_OK);
    EXPECT_LT(lutest::ftran_residual(pool, header, x, a), 1e-12);
    ASSERT_EQ(lutest::btran_dense(f, a, &x), LU_OK);
    EXPECT_LT(lutest::btran_residual(pool, header, x, a), 1e-12);
  }
}

TEST(LuDenseBlock, DenseNucleusSolvesAccurately) {
  struct Case {
    int m, core;
    double fill;
    uint32_t seed;
  };
  const Case cases[] = {{60, 40, 0.9, 1}, {200, 80, 0.5, 2}, {400, 150, 0.35, 3},
                        {300, 120, 1.0, 4}};
  for (const Case &cs : cases) {
    SCOPED_TRACE(testing::Message() << "m " << cs.m << " core " << cs.core);
    ColumnPool pool;
    std::vector<int> header;
    dense_core_basis(&pool, &header, cs.m, cs.core, cs.fill, cs.seed);
    int st;
    LuFactor *f = lu_create(cs.m, &pool, ColumnPool::callback, &st);
    ASSERT_EQ(lu_factor(f, header.data()), LU_OK);
    EXPECT_GT(f->core->n_dense_blocks, 0);
    expect_accurate(f, pool, header, cs.seed + 11);
    // Updates on top of the dense factors.
    std::mt19937 rng(cs.seed);
    for (int it = 0; it < 30; ++it) {
      const int col = lutest::random_column(&pool, rng, 3);
      std::vector<double> a(cs.m, 0.0), alpha;
      for (size_t q = 0; q < pool.rows[col].size(); ++q) a[pool.rows[col][q]] = pool.vals[col][q];
      ASSERT_EQ(lutest::ftran_sparse(f, a, &alpha, 1), LU_OK);
      int r = 0;
      for (int k = 0; k < cs.m; ++k)
        if (std::fabs(alpha[k]) > std::fabs(alpha[r])) r = k;
      lu_set_dou_info(f, LU_INFO_PIVCOL_VALUE, alpha[r]);
      lu_set_int_info(f, LU_INFO_PIVCOL_SIGN, 0);
      header[r] = col;
      ASSERT_EQ(lu_update(f, r), LU_OK);
    }
    expect_accurate(f, pool, header, cs.seed + 12);
    lu_free(&f);
  }
}

// Two equal columns inside the dense core: the dense factorization meets an exactly
// zero pivot and leaves the block to the sparse elimination (whatever that makes of
// the dependent pair); with the pair broken up the block is factored densely again.
TEST(LuDenseBlock, SingularBlockIsLeftToTheSparseElimination) {
  ColumnPool pool;
  std::vector<int> header;
  dense_core_basis(&pool, &header, 120, 60, 0.9, 5);
  const int second = header[1];
  header[1] = header[0];
  int st;
  LuFactor *f = lu_create(120, &pool, ColumnPool::callback, &st);
  const int rc = lu_factor(f, header.data());
  EXPECT_TRUE(rc == LU_OK || rc == LU_SINGULAR);
  EXPECT_EQ(f->core->n_dense_blocks, 0);
  header[1] = second;
  ASSERT_EQ(lu_factor(f, header.data()), LU_OK);
  EXPECT_EQ(f->core->n_dense_blocks, 1);
  expect_accurate(f, pool, header, 9);
  lu_free(&f);
}

}  // namespace
