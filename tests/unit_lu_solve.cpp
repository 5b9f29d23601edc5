// FTRAN and BTRAN with the basis LU factor, sparse and dense paths.
#include <gtest/gtest.h>

#include "unit_lu_support.h"

using lutest::ColumnPool;

namespace {

// Solves with factored bases through index/value vectors and through dense arrays, and compares
// the results with each other and with the basis columns. A Solver owns the pool, the header and
// the factor, but leaves lu_factor to the test, so that options can be set first. Once the core
// exists, tests write thresholds and running means straight into it to force a particular path.
// Solves, including refused ones, are expected to leave the work arrays at zero.
struct Solver {
  ColumnPool pool;
  std::vector<int> header;
  LuFactor *f = nullptr;
  Solver(int m, double density, double slack_share, uint32_t seed) {
    lutest::random_basis(&pool, &header, m, density, slack_share, seed);
    int st;
    // The factor reads columns through the address of this pool, so a test may replace the
    // contents of the pool before lu_factor but must not move it.
    f = lu_create(m, &pool, ColumnPool::callback, &st);
  }
  ~Solver() { lu_free(&f); }
};

// Compares exactly, so a leftover of any size fails, and so does a NaN; a negative zero passes.
bool all_zero(const std::vector<double> &v) {
  for (double x : v)
    if (x != 0.0) return false;
  return true;
}

TEST(LuSolve, UnitVectorOnSingletonBasis) {
  ColumnPool pool;
  pool.m = 3;
  // Position 0 holds row 2, position 1 row 0 and position 2 row 1. FTRAN of the unit vector of row
  // 0 therefore gives one entry, 1 / -2 = -0.5 at position 1.
  std::vector<int> header = {pool.add_unit(2, 4.0), pool.add_unit(0, -2.0), pool.add_unit(1, 0.5)};
  int st;
  LuFactor *f = lu_create(3, &pool, ColumnPool::callback, &st);
  ASSERT_EQ(lu_factor(f, header.data()), LU_OK);
  for (int r = 0; r < 3; ++r) {
    int ii[3] = {r, 0, 0}, oi[3];
    double iv[1] = {1.0}, ov[3];
    LuVector in{1, ii, iv}, out{0, oi, ov};
    ASSERT_EQ(lu_ftran(f, &in, &out, 0), LU_OK);
    ASSERT_EQ(out.count, 1);
    const LuCore *c = f->core;
    // The output index is a basis position; the core's maps lead from it back to the pivot row,
    // which must be the row of the input entry.
    EXPECT_EQ(c->prow[c->pos_of_col[oi[0]]], r);
    EXPECT_DOUBLE_EQ(ov[0], c->dinv[r]);
  }
  lu_free(&f);
}

TEST(LuSolve, TinyInputGivesEmptyResult) {
  Solver s(20, 0.1, 0.3, 1);
  ASSERT_EQ(lu_factor(s.f, s.header.data()), LU_OK);
  int ii[20] = {3, 8}, oi[20];
  // Both magnitudes lie below the default eps_nonz of about 2.22e-16, so nothing of the input
  // counts as nonzero.
  double iv[2] = {1e-17, -2e-16}, ov[20];
  // The output count starts at 5 to prove that the solve resets it.
  LuVector in{2, ii, iv}, out{5, oi, ov};
  EXPECT_EQ(lu_ftran(s.f, &in, &out, 0), LU_EMPTY_RESULT);
  EXPECT_EQ(out.count, 0);
  // Indices and count are set again, so the BTRAN check does not depend on what FTRAN left in the
  // input vector.
  ii[0] = 3;
  ii[1] = 8;
  in.count = 2;
  EXPECT_EQ(lu_btran(s.f, &in, &out), LU_EMPTY_RESULT);
  EXPECT_EQ(out.count, 0);
  EXPECT_TRUE(all_zero(s.f->scatter.values));
  EXPECT_TRUE(all_zero(s.f->result.values));
  // An input without entries is an ordinary success; LU_EMPTY_RESULT above reports entries that
  // were given but vanished.
  in.count = 0;
  EXPECT_EQ(lu_ftran(s.f, &in, &out, 0), LU_OK);
  EXPECT_EQ(out.count, 0);
}

TEST(LuSolve, SparseAndDenseInputsSolveToSmallResiduals) {
  struct Case {
    int m;
    double density, slack;
    uint32_t seed;
  } cases[] = {{40, 0.1, 0.2, 2}, {150, 0.03, 0.5, 3}, {300, 0.01, 0.3, 4}, {80, 0.15, 0.0, 5}};
  for (const Case &cs : cases) {
    Solver s(cs.m, cs.density, cs.slack, cs.seed);
    ASSERT_EQ(lu_factor(s.f, s.header.data()), LU_OK) << cs.m;
    std::mt19937 rng(cs.seed + 100);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    for (int trial = 0; trial < 6; ++trial) {
      // Sparse right-hand sides of 1 to a few entries, then a dense one.
      std::vector<double> a(cs.m, 0.0);
      // Gives 1, 3, 5, 7 and 9 draws, then m. Draws may hit the same row, where the last value
      // stays.
      int nnz = trial < 5 ? 1 + trial * 2 : cs.m;
      for (int q = 0; q < nnz; ++q)
        a[std::uniform_int_distribution<int>(0, cs.m - 1)(rng)] = val(rng);
      std::vector<double> xs, xd, ys, yd;
      int rc = lutest::ftran_sparse(s.f, a, &xs);
      ASSERT_EQ(rc, LU_OK);
      ASSERT_EQ(lutest::ftran_dense(s.f, a, &xd), LU_OK);
      ASSERT_EQ(lutest::btran_sparse(s.f, a, &ys), LU_OK);
      ASSERT_EQ(lutest::btran_dense(s.f, a, &yd), LU_OK);
      EXPECT_LT(lutest::ftran_residual(s.pool, s.header, xs, a), 1e-12) << cs.m << " " << trial;
      EXPECT_LT(lutest::ftran_residual(s.pool, s.header, xd, a), 1e-12) << cs.m << " " << trial;
      EXPECT_LT(lutest::btran_residual(s.pool, s.header, ys, a), 1e-12) << cs.m << " " << trial;
      EXPECT_LT(lutest::btran_residual(s.pool, s.header, yd, a), 1e-12) << cs.m << " " << trial;
      // The two paths may round differently, so the tolerance grows with the largest entry: for a
      // maximum of 99 it is 1e-10.
      for (int i = 0; i < cs.m; ++i) {
        EXPECT_NEAR(xs[i], xd[i], 1e-12 * (1 + lutest::max_abs(xd)));
        EXPECT_NEAR(ys[i], yd[i], 1e-12 * (1 + lutest::max_abs(yd)));
      }
      // The work arrays are shared by successive solves, and anything left in them could leak into
      // the next result.
      EXPECT_TRUE(all_zero(s.f->scatter.values));
      EXPECT_TRUE(all_zero(s.f->result.values));
    }
  }
}

TEST(LuSolve, DuplicateInputIndicesAreSummed) {
  Solver s(30, 0.1, 0.3, 6);
  ASSERT_EQ(lu_factor(s.f, s.header.data()), LU_OK);
  // Row 4 appears twice, with 1 and -3, so the solve must act on -2 there. Keeping just one of the
  // two would leave a residual far above the bound.
  int ii[30] = {4, 9, 4}, oi[30];
  double iv[3] = {1.0, 2.0, -3.0}, ov[30];
  LuVector in{3, ii, iv}, out{0, oi, ov};
  ASSERT_EQ(lu_ftran(s.f, &in, &out, 0), LU_OK);
  std::vector<double> x(30, 0.0), a(30, 0.0);
  for (int k = 0; k < out.count; ++k) x[oi[k]] += ov[k];
  a[4] = -2.0;
  a[9] = 2.0;
  EXPECT_LT(lutest::ftran_residual(s.pool, s.header, x, a), 1e-13);
}

TEST(LuSolve, DenseFinishThresholdDoesNotChangeResults) {
  Solver s(200, 0.02, 0.3, 7);
  ASSERT_EQ(lu_factor(s.f, s.header.data()), LU_OK);
  std::vector<double> a(200, 0.0);
  a[17] = 1.0;
  a[120] = -0.5;
  std::vector<double> x_default, x_dense, x_never;
  ASSERT_EQ(lutest::ftran_sparse(s.f, a, &x_default), LU_OK);
  // Set in the core, which exists only after lu_factor, so each solve below runs on the same
  // factorization and differs in the threshold alone.
  s.f->core->spvtol_ftran = 0.0;  // finish densely after the first nonzero
  ASSERT_EQ(lutest::ftran_sparse(s.f, a, &x_dense), LU_OK);
  s.f->core->spvtol_ftran = 1e9;  // never
  ASSERT_EQ(lutest::ftran_sparse(s.f, a, &x_never), LU_OK);
  // The run that never finishes densely is the reference for the other two, entry by entry.
  for (int i = 0; i < 200; ++i) {
    EXPECT_NEAR(x_dense[i], x_never[i], 1e-13 * (1 + std::fabs(x_never[i])));
    EXPECT_NEAR(x_default[i], x_never[i], 1e-13 * (1 + std::fabs(x_never[i])));
  }
  EXPECT_LT(lutest::ftran_residual(s.pool, s.header, x_dense, a), 1e-13);
  EXPECT_TRUE(all_zero(s.f->scatter.values));
}

TEST(LuSolve, LongEtaChainFollowsThePattern) {
  // Lower bidiagonal columns closed by a 2 x 2 block: row 0 is the only singleton, and
  // the row-singleton cascade makes a chain of L etas, so FTRAN of e_0 walks all of them
  // while FTRAN of e_{m-1} touches almost none.
  const int m = 500;
  // Column j has 1 in row j and -1 in row j + 1. For the unit vector of row 0 this gives x = 1 at
  // positions 0 to m - 3, and the closing block gives 2/3 at the last two.
  ColumnPool pool;
  pool.m = m;
  std::vector<int> header;
  for (int j = 0; j < m; ++j)
    header.push_back(j + 1 < m ? pool.add({j, j + 1}, {1.0, -1.0}) : pool.add({m - 2, m - 1}, {0.5, 1.0}));
  int st;
  LuFactor *f = lu_create(m, &pool, ColumnPool::callback, &st);
  ASSERT_EQ(lu_factor(f, header.data()), LU_OK);
  // The cascade supplies m - 2 etas, one for each column before the block, and the block adds one
  // more.
  EXPECT_EQ(f->core->n_etas, m - 1);
  for (int r : {0, m / 2, m - 1}) {
    std::vector<double> e(m, 0.0), xs, xd;
    e[r] = 1.0;
    ASSERT_EQ(lutest::ftran_sparse(f, e, &xs), LU_OK);
    ASSERT_EQ(lutest::ftran_dense(f, e, &xd), LU_OK);
    // Equality is exact: both paths must do the same arithmetic, whether they walk the whole chain
    // or a short end of it.
    for (int i = 0; i < m; ++i) EXPECT_EQ(xs[i], xd[i]) << r << " " << i;
    EXPECT_LT(lutest::ftran_residual(pool, header, xs, e), 1e-15);
  }
  lu_free(&f);
}

TEST(LuSolve, DenseCallsMayShareOneArray) {
  Solver s(25, 0.15, 0.2, 8);
  ASSERT_EQ(lu_factor(s.f, s.header.data()), LU_OK);
  std::vector<double> a(25);
  for (int i = 0; i < 25; ++i) a[i] = std::sin(i + 1.0);
  std::vector<double> v = a;
  // A count of -1 marks a dense vector, which needs no index array. Input and output are the same
  // object, so the result overwrites the right-hand side, and a keeps the original for the
  // residual.
  LuVector io{-1, nullptr, v.data()};
  ASSERT_EQ(lu_ftran(s.f, &io, &io, 0), LU_OK);
  EXPECT_LT(lutest::ftran_residual(s.pool, s.header, v, a), 1e-13);
  // The array now holds the FTRAN result, so both the values and the dense marker are restored
  // before BTRAN.
  v = a;
  io.count = -1;
  ASSERT_EQ(lu_btran(s.f, &io, &io), LU_OK);
  EXPECT_LT(lutest::btran_residual(s.pool, s.header, v, a), 1e-13);
}

TEST(LuSolve, BadInputAndUnusableFactorsAreRefused) {
  Solver s(10, 0.2, 0.2, 9);
  // With 10 rows the valid indices are 0 to 9, so 10 is the first one past the end.
  int ii[10] = {3, 10}, oi[10];
  double iv[2] = {1.0, 1.0}, ov[10];
  LuVector in{2, ii, iv}, out{0, oi, ov};
  EXPECT_EQ(lu_ftran(s.f, &in, &out, 0), LU_FAILED);  // never factorized
  ASSERT_EQ(lu_factor(s.f, s.header.data()), LU_OK);
  EXPECT_EQ(lu_ftran(s.f, &in, &out, 0), LU_FAILED);  // row 10 does not exist
  EXPECT_EQ(out.count, 0);
  ii[1] = -1;
  EXPECT_EQ(lu_btran(s.f, &in, &out), LU_FAILED);
  // Index 3 is valid and comes before the bad one, so a refusal must not leave its value behind in
  // the work array.
  EXPECT_TRUE(all_zero(s.f->scatter.values));
  // A singular factor cannot be solved with.
  std::vector<int> h = s.header;
  // The same column at two positions makes the basis singular, and lu_factor must report that
  // rather than repair it.
  h[2] = h[1];
  ASSERT_EQ(lu_factor(s.f, h.data()), LU_SINGULAR);
  // With both indices valid again, only the singular factor can be the cause of the refusals
  // below.
  ii[1] = 4;
  EXPECT_EQ(lu_ftran(s.f, &in, &out, 0), LU_FAILED);
  EXPECT_EQ(lu_btran(s.f, &in, &out), LU_FAILED);
}

// With update type 2 an update raises the count but leaves L and U alone. The header is
// deliberately not changed either, so all four solves must still satisfy the basis that was
// factored.
TEST(LuSolve, CountingUpdatesLeaveTheFactorAlone) {
  Solver s(40, 0.08, 0.3, 10);
  lu_set_int_param(s.f, SLU_IPAR_UPDATE_TYPE, 2);
  ASSERT_EQ(lu_factor(s.f, s.header.data()), LU_OK);
  std::vector<double> a(40, 0.0), x;
  a[5] = 1.0;
  a[6] = 2.0;
  ASSERT_EQ(lutest::ftran_sparse(s.f, a, &x, 1), LU_OK);
  ASSERT_EQ(lu_update(s.f, 3), LU_OK);
  ASSERT_EQ(lu_update(s.f, 7), LU_OK);
  EXPECT_EQ(lu_num_updates(s.f), 2);
  // No fill may be reported, since neither update added entries to the factor.
  EXPECT_EQ(lu_get_fill(s.f), 0);
  std::vector<double> xs, xd, ys, yd;
  ASSERT_EQ(lutest::ftran_sparse(s.f, a, &xs), LU_OK);
  ASSERT_EQ(lutest::ftran_dense(s.f, a, &xd), LU_OK);
  ASSERT_EQ(lutest::btran_sparse(s.f, a, &ys), LU_OK);
  ASSERT_EQ(lutest::btran_dense(s.f, a, &yd), LU_OK);
  EXPECT_LT(lutest::ftran_residual(s.pool, s.header, xs, a), 1e-13);
  EXPECT_LT(lutest::ftran_residual(s.pool, s.header, xd, a), 1e-13);
  EXPECT_LT(lutest::btran_residual(s.pool, s.header, ys, a), 1e-13);
  EXPECT_LT(lutest::btran_residual(s.pool, s.header, yd, a), 1e-13);
}

TEST(LuSolve, KeepWithPivotColumnOptionReturnsTheSameResult) {
  Solver s(50, 0.06, 0.3, 11);
  lu_set_int_param(s.f, SLU_IPAR_UPDATE_TYPE, 0);
  ASSERT_EQ(lu_factor(s.f, s.header.data()), LU_OK);
  std::vector<double> a(50, 0.0), x0, x1;
  a[2] = 1.0;
  a[30] = -1.0;
  // The plain solve comes first as a reference; the kept solve with the pivot column option on
  // must return exactly the same bits.
  ASSERT_EQ(lutest::ftran_sparse(s.f, a, &x0, 0), LU_OK);
  lu_set_int_param(s.f, SLU_IPAR_USE_PIVCOL, 1);
  ASSERT_EQ(lutest::ftran_sparse(s.f, a, &x1, 1), LU_OK);
  EXPECT_EQ(x0, x1);
  // Without this check an empty kept vector would let the loop below pass without comparing
  // anything.
  ASSERT_GT(s.f->kept.count, 0);
  for (int q = 0; q < s.f->kept.count; ++q) {
    // The kept values are stored by basis position, not packed: indices lists the positions, and
    // values is read at j rather than at q.
    int j = s.f->kept.indices[q];
    EXPECT_EQ(s.f->kept.values[j], x1[j]);
  }
}

}  // namespace

// The transposed L solve may gather each y[p] over the rows after it instead of
// scattering every row's terms; both must give the same bits, and the gather must also
// clear a value that cancels exactly.  Each basis is solved for every unit vector and a
// few sums of them, by the sparse sweep and the dense path, once gathering and once
// scattering.  In the 2 x 2 block (its inverse [[1, -1], [-1, 2]]) the rows (1, 1) and
// (2, 1) of the right-hand side cancel to an exact zero.
TEST(LuSolve, GatheredTransposedLGivesTheScatteredBits) {
  struct Case {
    int m;
    double density, slack;
    uint32_t seed;
  } cases[] = {{2, 0, 0, 0}, {60, 0.1, 0.2, 11}, {150, 0.04, 0.3, 12}, {90, 0.2, 0.0, 13}};
  for (const Case &cs : cases) {
    Solver s(cs.m, cs.density, cs.slack, cs.seed);
    if (cs.m == 2) {
      // The random pool is replaced in place, so the address known to the factor stays valid. The
      // new basis has columns (2, 1) and (1, 1).
      s.pool = ColumnPool();
      s.pool.m = 2;
      s.header = {s.pool.add({0, 1}, {2.0, 1.0}), s.pool.add({0, 1}, {1.0, 1.0})};
    }
    ASSERT_EQ(lu_factor(s.f, s.header.data()), LU_OK) << cs.m;
    LuCore *c = s.f->core;
    // Gathering must be available and L must have entries, otherwise both passes would run the
    // same code and the comparison would prove nothing.
    ASSERT_TRUE(c->lg_ok) << cs.m;
    ASSERT_GT(c->l_nnz, 0) << cs.m;
    c->spvtol_btran = 0.0;  // every transposed solve sweeps
    std::vector<std::vector<double>> rhs;
    for (int i = 0; i < cs.m; ++i) {
      rhs.emplace_back(cs.m, 0.0);
      rhs.back()[i] = 1.0;
      rhs.emplace_back(cs.m, 0.0);
      rhs.back()[i] = 2.0;
      // Wraps around, so the last right-hand side has its second entry in row 0. In the 2 x 2 case
      // i = 0 gives (2, 1), whose solution is (1, 0): the second value is 2 * -1 + 1 * 2 = 0
      // exactly.
      rhs.back()[(i + 1) % cs.m] = 1.0;
    }
    for (const std::vector<double> &a : rhs) {
      std::vector<double> y[2][2];  // [gather or scatter][sparse or dense]
      for (int g = 0; g < 2; ++g) {
        // Pass 0 gathers and pass 1 scatters, on the same factor.
        c->lg_ok = g == 0;
        // Set in each pass because solves move the running mean; a value left by the last solve
        // could choose another path.
        c->dens_l_btran = 1.0;  // the running mean that asks for the gather
        ASSERT_EQ(lutest::btran_sparse(s.f, a, &y[g][0]), LU_OK);
        EXPECT_TRUE(all_zero(s.f->scatter.values)) << cs.m;
        EXPECT_TRUE(all_zero(s.f->result.values)) << cs.m;
        ASSERT_EQ(lutest::btran_dense(s.f, a, &y[g][1]), LU_OK);
      }
      for (int d = 0; d < 2; ++d) {
        EXPECT_LT(lutest::btran_residual(s.pool, s.header, y[0][d], a), 1e-12) << cs.m;
        // The gathered and scattered results are compared for equality, not within a tolerance, on
        // the sparse and the dense path alike.
        for (int i = 0; i < cs.m; ++i) EXPECT_EQ(y[0][d][i], y[1][d][i]) << cs.m << " " << i;
      }
    }
    // Puts back the flag that the last scattering pass left false.
    c->lg_ok = true;
  }
}
