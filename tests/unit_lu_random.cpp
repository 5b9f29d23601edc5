// Random sparse bases of several sizes and densities (fixed seeds): factorization,
// solves, and simplex-like runs of updates with refactorization on request.
#include <gtest/gtest.h>

#include "unit_lu_support.h"

using lutest::ColumnPool;

namespace {

// Drives the factor over random bases in three tests: plain solves, long runs of column exchanges,
// and small bases under changing options. In all of them header[p] names the pool column at basis
// position p, and residuals are taken from the pool and this header rather than from the factor.
// The header therefore has to change together with the factor at every exchange and every repair.
// A singular result is repaired by putting unit columns at the rejected positions and factoring
// again.
struct Case {
  int m;
  double density, slack_share;
  uint32_t seed;
};

// The product density * m stays between 1.5 (m 3000) and 10 (m 50 with density 0.2), so the larger
// bases are also the sparser ones.
const Case kCases[] = {
    {10, 0.3, 0.0, 1},     {50, 0.05, 0.2, 2},    {50, 0.2, 0.0, 3},    {200, 0.01, 0.5, 4},
    {200, 0.03, 0.1, 5},   {500, 0.005, 0.7, 6},  {500, 0.01, 0.2, 7},  {1000, 0.002, 0.6, 8},
    {1000, 0.004, 0.3, 9}, {2000, 0.001, 0.5, 10}, {3000, 0.0005, 0.8, 11},
};

// Solves every right-hand side on four paths, FTRAN and BTRAN with sparse and dense vectors, and
// checks each by its own residual, so an error shared by two paths still shows.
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
      // A singular result has to name at least one position; with none, the loop would factor the
      // same header again.
      ASSERT_GT(n, 0);
      for (int k = 0; k < n; ++k) {
        int p, r;
        lu_get_rejected(f, &p, &r, k);
        // Position p gives up its column for the unit column of row r. The residuals below use
        // this repaired header, not the one first drawn.
        header[p] = pool.add_unit(r);
      }
      rc = lu_factor(f, header.data());
    }
    ASSERT_EQ(rc, LU_OK);
    std::mt19937 rng(cs.seed * 7 + 1);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    for (int trial = 0; trial < 8; ++trial) {
      std::vector<double> a(cs.m, 0.0);
      // Trials 0 to 5 draw 1 to 6 entries, trials 6 and 7 draw m of them.
      const int nnz = trial < 6 ? 1 + trial : cs.m;
      // Positions are drawn with repetition and a later draw overwrites an earlier one, so nnz is
      // an upper bound; even m draws usually leave some rows zero.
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

// Each step runs FTRAN on a new column, picks the leaving position from the result, and updates;
// the factor is rebuilt when the update fails or lu_refactor_test asks for it.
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
      // One repair round only, unlike the five allowed above; the assertion after it demands that
      // this is enough.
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
      // With 250 exchanges and at most 100 updates between factorizations, rebuilds are due after
      // 100 and 200 exchanges at the latest, hence the lower bound of 2 at the end.
      const int limit = 100;
      int refactors = 0;
      for (int it = 0; it < 250; ++it) {
        // The size argument follows the case: for m 3000 and density 0.0005 it is 2 + 1 = 3.
        const int col = lutest::random_column(&pool, rng, 2 + static_cast<int>(cs.density * cs.m));
        std::vector<double> a(cs.m, 0.0), alpha;
        for (size_t q = 0; q < pool.rows[col].size(); ++q) a[pool.rows[col][q]] = pool.vals[col][q];
        // The last argument is 1 in the solve that prepares an update; the checking solves below
        // leave it out.
        ASSERT_EQ(lutest::ftran_sparse(f, a, &alpha, 1), LU_OK);
        // Exchanging position r multiplies the determinant of the basis by alpha[r], so the entry
        // largest in magnitude keeps the new basis furthest from singular.
        int r = 0;
        for (int k = 1; k < cs.m; ++k)
          if (std::fabs(alpha[k]) > std::fabs(alpha[r])) r = k;
        // Written before the update, so that a rebuild after a refusal already factors the new
        // basis.
        header[r] = col;
        rc = lu_update(f, r);
        if (rc != LU_OK || lu_refactor_test(f, limit, 50) != 0) {
          ASSERT_EQ(lu_factor(f, header.data()), LU_OK) << "iteration " << it;
          ++refactors;
        }
        // The right-hand side is the column that has just entered at r, so the exact FTRAN result
        // is the unit vector of position r.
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

// Small bases under random operations and option settings: singular bases, dependent
// entering columns, every update type.  Whatever happens the factor either solves
// accurately or says it must be rebuilt.
TEST(LuRandom, RandomOperationsKeepTheFactorConsistent) {
  // The totals reach 40 * 60 = 2400 exchanges, so the final bound allows fewer than 600 failures.
  int total_failures = 0, total_updates = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    // At least 2 rows, so that positions 0 and m - 1 differ and the repeated column below really
    // makes the basis singular.
    const int m = std::uniform_int_distribution<int>(2, 40)(rng);
    ColumnPool pool;
    std::vector<int> header;
    lutest::random_basis(&pool, &header, m, 0.15, 0.3, seed + 7);
    // Make some bases singular: a repeated column, or an empty one.
    if (seed % 3 == 0) header[m - 1] = header[0];
    // For m = 2 both changes hit position 1, and the empty column then replaces the repeated one.
    if (seed % 7 == 0) header[m / 2] = pool.add({}, {});
    int st;
    LuFactor *f = lu_create(m, &pool, ColumnPool::callback, &st);
    const int type = static_cast<int>(seed % 3);
    lu_set_int_param(f, SLU_IPAR_UPDATE_TYPE, type);
    lu_set_int_param(f, SLU_IPAR_NUM_CANDITS, 1 + static_cast<int>(seed % 5));
    lu_set_int_param(f, SLU_IPAR_USE_PIVCOL, static_cast<int>(seed % 2));
    lu_set_dou_param(f, SLU_DPAR_SPVTOL_UPDATE, seed % 4 == 0 ? 1e9 : 0.001);
    lu_set_dou_param(f, SLU_DPAR_SPVTOL_FTRAN, (seed % 5) * 0.25);
    // Works on the shared header by reference, so its repairs stay in force for the rest of the
    // run. It uses EXPECT because the ASSERT macros cannot be used in a function that returns a
    // value.
    auto refactor = [&]() {
      int rc = lu_factor(f, header.data());
      for (int round = 0; rc == LU_SINGULAR && round < 5; ++round) {
        int n = 0;
        lu_get_num_rejected(f, &n);
        EXPECT_GT(n, 0);
        for (int k = 0; k < n; ++k) {
          int p, r;
          EXPECT_EQ(lu_get_rejected(f, &p, &r, k), LU_OK);
          header[p] = pool.add_unit(r);
        }
        rc = lu_factor(f, header.data());
      }
      return rc;
    };
    ASSERT_EQ(refactor(), LU_OK);
    int failures = 0;
    for (int it = 0; it < 60; ++it) {
      // Entering: a random column, or a copy of a basic one (a dependent exchange).
      int col;
      // A copy of the basic column at position q has the unit vector of q as its exact result.
      // Leaving at q changes nothing, while leaving anywhere else makes the basis singular.
      if (it % 9 == 4) {
        col = header[std::uniform_int_distribution<int>(0, m - 1)(rng)];
      } else {
        col = lutest::random_column(&pool, rng, 1 + static_cast<int>(rng() % 4));
      }
      std::vector<double> a(m, 0.0), alpha;
      for (size_t q = 0; q < pool.rows[col].size(); ++q) a[pool.rows[col][q]] = pool.vals[col][q];
      int rc = lutest::ftran_sparse(f, a, &alpha, 1);
      ASSERT_TRUE(rc == LU_OK || rc == LU_EMPTY_RESULT);
      // Leaving: usually a well-sized entry, now and then any position at all.
      int r = std::uniform_int_distribution<int>(0, m - 1)(rng);
      // Every fifth iteration keeps the random position, whose entry may be tiny or zero.
      // Iteration 40 is the one that also enters a copied column.
      if (it % 5 != 0) {
        for (int k = 0; k < m; ++k)
          if (std::fabs(alpha[k]) > std::fabs(alpha[r])) r = k;
      }
      const double ar = alpha[r];
      const double amax = lutest::max_abs(alpha);
      lu_set_dou_info(f, LU_INFO_PIVCOL_VALUE, ar);
      lu_set_int_info(f, LU_INFO_PIVCOL_SIGN, 0);
      const int old = header[r];
      header[r] = col;
      rc = lu_update(f, r);
      // With a largest entry of 2, a pivot of 0.15 is below 0.2 and counts as ill-posed: the
      // update may succeed, but its accuracy is not tested and the factor is rebuilt.
      const bool well_posed = std::fabs(ar) >= 0.1 * amax && std::fabs(ar) > 1e-9;
      // Only an exact zero puts the old column back. With a tiny nonzero pivot the new column
      // stays, and refactor() repairs the basis if it proves singular.
      if (rc != LU_OK) {
        ASSERT_EQ(rc, LU_FAILED);
        ++failures;
        if (ar == 0.0) header[r] = old;  // the exchange made the basis singular
        ASSERT_EQ(refactor(), LU_OK);
      } else if (type != 2 && well_posed) {
        std::vector<double> x;
        ASSERT_EQ(lutest::ftran_dense(f, a, &x), LU_OK);
        EXPECT_LT(lutest::ftran_residual(pool, header, x, a), 1e-9) << it;
      }
      // Type 2 only counts updates, so the factor still belongs to the old header and must be
      // rebuilt before the BTRAN check below.
      if (type == 2 || !well_posed || lu_refactor_test(f, 20, 5) != 0) {
        ASSERT_EQ(refactor(), LU_OK);
      }
      std::vector<double> e(m, 0.0), y;
      // The unit vector moves on by one position per iteration and wraps at m.
      e[it % m] = 1.0;
      ASSERT_EQ(lutest::btran_sparse(f, e, &y), LU_OK);
      EXPECT_LT(lutest::btran_residual(pool, header, y, e), 1e-9) << it;
    }
    total_failures += failures;
    total_updates += 60;
    lu_free(&f);
  }
  // Both outcomes occur: exchanges that work and exchanges refused as singular.
  EXPECT_GT(total_failures, 0);
  EXPECT_LT(total_failures, total_updates / 4);
}

}  // namespace
