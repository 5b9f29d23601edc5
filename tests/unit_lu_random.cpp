// Random sparse bases of several sizes and densities (fixed seeds): factorization,
// solves, and simplex-like runs of updates with refactorization on request.
#include <gtest/gtest.h>

#include "unit_lu_support.h"

using lutest::ColumnPool;

namespace {

struct Case {
  int m;
  double density, slack_share;
  uint32_t seed;
};

const Case kCases[] = {
    {10, 0.3, 0.0, 1},     {50, 0.05, 0.2, 2},    {50, 0.2, 0.0, 3},    {200, 0.01, 0.5, 4},
    {200, 0.03, 0.1, 5},   {500, 0.005, 0.7, 6},  {500, 0.01, 0.2, 7},  {1000, 0.002, 0.6, 8},
    {1000, 0.004, 0.3, 9}, {2000, 0.001, 0.5, 10}, {3000, 0.0005, 0.8, 11},
};

TEST(LuRandom, FactorAndSolve) {
  for (const Case &cs : kCases) {
    SCOPED_TRACE(testing::Message() << "m " << cs.m << " density " << cs.density << " seed "
                                    << cs.seed);
    ColumnPool pool;
    std::vector<int> header;
    lutest::random_basis(&pool, &header, cs.m, cs.density, cs.slack_share, cs.seed);
    int st;
    LuFactor *f = lu_create(cs.m, &pool, ColumnPool::callback, &st);
    int rc = lu_factor(f, header.data());
    // A random basis may be singular: repair it as the simplex does and refactor.
    for (int round = 0; rc == LU_SINGULAR && round < 5; ++round) {
      int n = 0;
      lu_get_num_rejected(f, &n);
      ASSERT_GT(n, 0);
      for (int k = 0; k < n; ++k) {
        int p, r;
        lu_get_rejected(f, &p, &r, k);
        header[p] = pool.add_unit(r);
      }
      rc = lu_factor(f, header.data());
    }
    ASSERT_EQ(rc, LU_OK);
    std::mt19937 rng(cs.seed * 7 + 1);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    for (int trial = 0; trial < 8; ++trial) {
      std::vector<double> a(cs.m, 0.0);
      const int nnz = trial < 6 ? 1 + trial : cs.m;
      for (int q = 0; q < nnz; ++q) a[std::uniform_int_distribution<int>(0, cs.m - 1)(rng)] = val(rng);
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
    lu_free(&f);
  }
}

TEST(LuRandom, UpdateRunsWithRefactorization) {
  for (int type : {1, 0}) {
    for (const Case &cs : kCases) {
      if (cs.m < 50) continue;
      SCOPED_TRACE(testing::Message() << "type " << type << " m " << cs.m << " seed " << cs.seed);
      ColumnPool pool;
      std::vector<int> header;
      lutest::random_basis(&pool, &header, cs.m, cs.density, 0.5, cs.seed + 50);
      int st;
      LuFactor *f = lu_create(cs.m, &pool, ColumnPool::callback, &st);
      lu_set_int_param(f, SLU_IPAR_UPDATE_TYPE, type);
      int rc = lu_factor(f, header.data());
      if (rc == LU_SINGULAR) {
        int n = 0;
        lu_get_num_rejected(f, &n);
        for (int k = 0; k < n; ++k) {
          int p, r;
          lu_get_rejected(f, &p, &r, k);
          header[p] = pool.add_unit(r);
        }
        rc = lu_factor(f, header.data());
      }
      ASSERT_EQ(rc, LU_OK);
      std::mt19937 rng(cs.seed + 99);
      const int limit = 100;
      int refactors = 0;
      for (int it = 0; it < 250; ++it) {
        const int col = lutest::random_column(&pool, rng, 2 + static_cast<int>(cs.density * cs.m));
        std::vector<double> a(cs.m, 0.0), alpha;
        for (size_t q = 0; q < pool.rows[col].size(); ++q) a[pool.rows[col][q]] = pool.vals[col][q];
        ASSERT_EQ(lutest::ftran_sparse(f, a, &alpha, 1), LU_OK);
        int r = 0;
        for (int k = 1; k < cs.m; ++k)
          if (std::fabs(alpha[k]) > std::fabs(alpha[r])) r = k;
        header[r] = col;
        rc = lu_update(f, r);
        if (rc != LU_OK || lu_refactor_test(f, limit, 50) != 0) {
          ASSERT_EQ(lu_factor(f, header.data()), LU_OK) << "iteration " << it;
          ++refactors;
        }
        if (it % 25 == 0) {
          std::vector<double> x;
          ASSERT_EQ(lutest::ftran_sparse(f, a, &x), LU_OK);
          EXPECT_LT(lutest::ftran_residual(pool, header, x, a), 1e-11) << it;
          ASSERT_EQ(lutest::btran_sparse(f, a, &x), LU_OK);
          EXPECT_LT(lutest::btran_residual(pool, header, x, a), 1e-11) << it;
        }
      }
      // The limit bounds the run between factorizations.
      EXPECT_GE(refactors, 2);
      lu_free(&f);
    }
  }
}

}  // namespace
