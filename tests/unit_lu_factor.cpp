// Factorization of the basis: loading, singleton cascades, the Markowitz nucleus, the
// tolerance schedule with its stability test, and singular bases.
#include <gtest/gtest.h>

#include "unit_lu_support.h"

using lutest::ColumnPool;

namespace {

struct Fixture {
  ColumnPool pool;
  std::vector<int> header;
  LuFactor *f = nullptr;
  explicit Fixture(int m) {
    pool.m = m;
    int st = -1;
    f = lu_create(m, &pool, ColumnPool::callback, &st);
    EXPECT_EQ(st, LU_OK);
  }
  ~Fixture() { lu_free(&f); }
  int factor() { return lu_factor(f, header.data()); }
  // Columns from a dense row-major matrix; header = identity.
  void load_dense(const std::vector<std::vector<double>> &a) {
    const int m = static_cast<int>(a.size());
    for (int j = 0; j < m; ++j) {
      std::vector<double> col(m);
      for (int i = 0; i < m; ++i) col[i] = a[i][j];
      header.push_back(pool.add_dense(col));
    }
  }
  double worst_residual() { return lutest::worst_unit_residual(f, pool, header); }
  void expect_rejected_pairs_unpivoted() {
    const LuCore *c = f->core;
    int n = -1;
    lu_get_num_rejected(f, &n);
    for (int k = 0; k < n; ++k) {
      int p = -1, r = -1;
      ASSERT_EQ(lu_get_rejected(f, &p, &r, k), LU_OK);
      EXPECT_LT(c->pos_of_col[p], 0);
      EXPECT_LT(c->pos_of_row[r], 0);
      if (k > 0) {
        int p0, r0;
        lu_get_rejected(f, &p0, &r0, k - 1);
        EXPECT_LT(p0, p);
        EXPECT_LT(r0, r);
      }
    }
  }
  // The basis is singular with its unpivoted pairs listed, and repairs to an accurate
  // factor; *dense_order gets the dense tail's order of the singular factorization.
  void expect_singular_then_repaired(int trial, int *dense_order = nullptr) {
    ASSERT_EQ(factor(), LU_SINGULAR) << "trial " << trial;
    if (dense_order) *dense_order = f->core->dense_order;
    int n = 0;
    lu_get_num_rejected(f, &n);
    EXPECT_GE(n, 1) << "trial " << trial;
    expect_rejected_pairs_unpivoted();
    repair();
    ASSERT_EQ(factor(), LU_OK) << "trial " << trial;
    EXPECT_LT(worst_residual(), 1e-11) << "trial " << trial;
  }
  // Puts the slack of each unpivoted row at its paired position, as the simplex does.
  void repair() {
    int n = 0;
    lu_get_num_rejected(f, &n);
    for (int k = 0; k < n; ++k) {
      int p, r;
      lu_get_rejected(f, &p, &r, k);
      header[p] = pool.add_unit(r);
    }
  }
};

TEST(LuFactor, SingletonColumnsFactorByLoadingAlone) {
  Fixture t(4);
  const double d[4] = {2.0, -4.0, 0.5, 8.0};
  const int rows[4] = {2, 0, 3, 1};
  for (int k = 0; k < 4; ++k) t.header.push_back(t.pool.add_unit(rows[k], d[k]));
  ASSERT_EQ(t.factor(), LU_OK);
  const LuCore *c = t.f->core;
  EXPECT_EQ(c->n_etas, 0);
  EXPECT_EQ(lu_get_l_nonzeros(t.f), 0);
  EXPECT_EQ(lu_get_u_nonzeros(t.f), 4);  // the diagonal only
  EXPECT_EQ(lu_stability(c), 1.0);
  EXPECT_EQ(t.f->n_passes_last, 1);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(c->pcol[k], k);
    EXPECT_EQ(c->prow[k], rows[k]);
    EXPECT_DOUBLE_EQ(c->dinv[rows[k]], 1.0 / d[k]);
  }
}

TEST(LuFactor, TwoSingletonsInOneRowLeaveTheLaterOneUnpivoted) {
  Fixture t(3);
  t.header = {t.pool.add_unit(1), t.pool.add_unit(0), t.pool.add_unit(1, 3.0)};
  ASSERT_EQ(t.factor(), LU_SINGULAR);
  int n = 0;
  lu_get_num_rejected(t.f, &n);
  ASSERT_EQ(n, 1);
  int p = -1, r = -1;
  ASSERT_EQ(lu_get_rejected(t.f, &p, &r, 0), LU_OK);
  EXPECT_EQ(p, 2);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(t.f->n_passes_last, 1);  // rejected at the nucleus start: no retry
  t.repair();
  ASSERT_EQ(t.factor(), LU_OK);
  EXPECT_LT(t.worst_residual(), 1e-14);
}

TEST(LuFactor, EmptyColumnIsRejectedWithoutRetry) {
  Fixture t(3);
  std::vector<double> c0 = {1, 1, 0}, c2 = {0, 1, 1};
  t.header = {t.pool.add_dense(c0), t.pool.add({}, {}), t.pool.add_dense(c2)};
  const double u_before = t.f->piv_tol;
  ASSERT_EQ(t.factor(), LU_SINGULAR);
  EXPECT_EQ(t.f->n_passes_last, 1);
  EXPECT_EQ(t.f->piv_tol, u_before);
  int n = 0;
  lu_get_num_rejected(t.f, &n);
  EXPECT_EQ(n, 1);
  int p = -1;
  lu_get_rejected(t.f, &p, nullptr, 0);
  EXPECT_EQ(p, 1);
  t.expect_rejected_pairs_unpivoted();
  t.repair();
  ASSERT_EQ(t.factor(), LU_OK);
  EXPECT_LT(t.worst_residual(), 1e-14);
}

TEST(LuFactor, ZeroEntriesDoNotCountAsEntries) {
  Fixture t(2);
  t.header = {t.pool.add({0, 1}, {0.0, 0.0}), t.pool.add({0, 1}, {1.0, 0.0})};
  ASSERT_EQ(t.factor(), LU_SINGULAR);  // the first column is empty in substance
  int p = -1, r = -1;
  lu_get_rejected(t.f, &p, &r, 0);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(r, 1);
}

TEST(LuFactor, MalformedColumnsFailWithoutRetry) {
  Fixture t(2);
  t.header = {t.pool.add({0, 0}, {1.0, 2.0}), t.pool.add_unit(1)};  // row 0 twice
  EXPECT_EQ(t.factor(), LU_FAILED);
  EXPECT_EQ(t.f->n_passes_last, 1);
  t.header = {t.pool.add({0, 5}, {1.0, 2.0}), t.pool.add_unit(1)};  // row out of range
  EXPECT_EQ(t.factor(), LU_FAILED);
  std::vector<double> x;
  EXPECT_EQ(lutest::ftran_sparse(t.f, {1.0, 0.0}, &x), LU_FAILED);  // not usable
  EXPECT_EQ(lu_factor(t.f, nullptr), LU_FAILED);
}

TEST(LuFactor, PermutedTriangularBasesNeedNoRetry) {
  // Upper and lower triangular patterns, rows and columns shuffled.
  for (int lower = 0; lower < 2; ++lower) {
    const int m = 7;
    Fixture t(m);
    std::mt19937 rng(11 + lower);
    std::vector<int> rp(m), cp(m);
    for (int i = 0; i < m; ++i) rp[i] = cp[i] = i;
    std::shuffle(rp.begin(), rp.end(), rng);
    std::shuffle(cp.begin(), cp.end(), rng);
    std::vector<std::vector<double>> cols(m, std::vector<double>(m, 0.0));
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < m; ++j)
        if (lower ? j <= i : j >= i) cols[cp[j]][rp[i]] = (i == j) ? 2.0 + i : 0.5 - 0.1 * (i + j);
    for (int j = 0; j < m; ++j) t.header.push_back(t.pool.add_dense(cols[j]));
    ASSERT_EQ(t.factor(), LU_OK);
    EXPECT_EQ(t.f->n_passes_last, 1);
    EXPECT_LT(t.worst_residual(), 1e-13);
  }
}

TEST(LuFactor, SmallBasisWithANucleus) {
  // Two slacks, a singleton column and a dense 3 x 3 block on rows 1, 2, 4.
  Fixture t(6);
  t.header.push_back(t.pool.add_unit(0));
  t.header.push_back(t.pool.add({1, 2, 4, 5}, {4.0, 1.0, 2.0, 1.0}));
  t.header.push_back(t.pool.add_unit(3, -2.0));
  t.header.push_back(t.pool.add({1, 2, 4}, {1.0, 5.0, -1.0}));
  t.header.push_back(t.pool.add({0, 1, 2, 4}, {1.0, 2.0, -1.0, 6.0}));
  t.header.push_back(t.pool.add_unit(5, 3.0));
  ASSERT_EQ(t.factor(), LU_OK);
  EXPECT_GT(lu_get_l_nonzeros(t.f), 0);  // the block needed elimination
  EXPECT_LT(t.worst_residual(), 1e-14);
}

TEST(LuFactor, Dense2x2NucleusTakesItsLastPivotWithoutSearch) {
  Fixture t(2);
  t.load_dense({{1.0, 2.0}, {3.0, 4.0}});
  ASSERT_EQ(t.factor(), LU_OK);
  EXPECT_EQ(t.f->core->n_etas, 1);
  EXPECT_EQ(lu_get_l_nonzeros(t.f), 1);
  EXPECT_EQ(lu_get_u_nonzeros(t.f), 3);
  EXPECT_LT(t.worst_residual(), 1e-15);
}

TEST(LuFactor, ThresholdKeepsSmallEntriesFromBeingPivots) {
  // Row 0 has a small entry in column 0 (count 2) and 1 in column 1 (count 3): with
  // u = 0.01 the small entry is chosen only when it reaches 0.01.
  for (double small : {0.005, 0.01}) {
    Fixture t(3);
    t.load_dense({{small, 1.0, 0.0}, {1.0, 1.0, 1.0}, {0.0, 1.0, 1.0}});
    ASSERT_EQ(t.factor(), LU_OK);
    const LuCore *c = t.f->core;
    EXPECT_EQ(t.f->n_passes_last, 1);
    EXPECT_EQ(c->pcol[c->pos_of_row[0]], small < 0.01 ? 1 : 0) << small;
    EXPECT_LT(t.worst_residual(), 1e-14);
  }
}

TEST(LuFactor, OneCandidatePerSearchGivesTheSameFactor) {
  ColumnPool pool;
  std::vector<int> header;
  lutest::random_basis(&pool, &header, 60, 0.08, 0.1, 5);
  for (int nc : {1, 4}) {
    int st;
    LuFactor *f = lu_create(60, &pool, ColumnPool::callback, &st);
    lu_set_int_param(f, SLU_IPAR_NUM_CANDITS, nc);
    ASSERT_EQ(lu_factor(f, header.data()), LU_OK);
    std::vector<double> e(60, 0.0), x;
    e[7] = 1.0;
    ASSERT_EQ(lutest::ftran_sparse(f, e, &x), LU_OK);
    EXPECT_LT(lutest::ftran_residual(pool, header, x, e), 1e-13);
    lu_free(&f);
  }
}

TEST(LuFactor, CancellingEntriesAreDroppedFromBothStructures) {
  // Rows 0 and 1 are equal, so whichever pivots come first, the two rows stay equal
  // bit for bit and one of them cancels to zero: it is dropped from the row and from
  // every column, and the nucleus ends singular with that row unpivoted.
  Fixture t(3);
  t.load_dense({{1.0, 1.0, 2.0}, {1.0, 1.0, 2.0}, {1.0, 2.0, 3.0}});
  ASSERT_EQ(t.factor(), LU_SINGULAR);
  int n = 0;
  lu_get_num_rejected(t.f, &n);
  ASSERT_EQ(n, 1);
  t.expect_rejected_pairs_unpivoted();
  int p = -1, r = -1;
  lu_get_rejected(t.f, &p, &r, 0);
  EXPECT_TRUE(r == 0 || r == 1);
  const LuCore *c = t.f->core;
  EXPECT_EQ(c->rcount[r], 0);
  for (int j = 0; j < 3; ++j)
    for (int q = 0; q < c->clen[j]; ++q) EXPECT_NE(c->cind[c->cstart[j] + q], r) << j;
  t.repair();
  ASSERT_EQ(t.factor(), LU_OK);
  EXPECT_LT(t.worst_residual(), 1e-14);
}

// Two equal columns in a dense block: elimination leaves rounding residue (not exact
// zeros) where their difference should be, and no entry of that size may become a
// pivot.  Every such basis is singular (the strictest pass of the tolerance schedule
// may leave more than one pair) and repairs to an accurate factor.
TEST(LuFactor, EqualColumnsOfADenseBlockAreSingular) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> val(-900.0, 900.0);
  for (int trial = 0; trial < 40; ++trial) {
    const int m = 4 + trial % 5;
    std::vector<std::vector<double>> a(m, std::vector<double>(m));
    for (auto &row : a)
      for (double &v : row) v = val(gen) + 0.123456789 * (trial + 1);
    const int j1 = trial % m, j2 = (trial / 2 + 1 + j1) % m;
    if (j1 == j2) continue;
    for (int i = 0; i < m; ++i) a[i][j2] = a[i][j1];
    Fixture t(m);
    t.load_dense(a);
    t.expect_singular_then_repaired(trial);
  }
}

TEST(LuFactor, StructurallySingularBasisListsEqualNumbers) {
  // Three columns live on rows 0 and 1 only; rows 2 to 4 hold two columns between
  // them.  The cascades empty row 4, the nucleus can use only two of the three.
  Fixture t(5);
  t.header.push_back(t.pool.add({0, 1}, {1.0, 1.0}));
  t.header.push_back(t.pool.add({0, 1}, {1.0, -1.0}));
  t.header.push_back(t.pool.add({0, 1}, {2.0, 3.0}));
  t.header.push_back(t.pool.add({2, 3}, {1.0, 1.0}));
  t.header.push_back(t.pool.add({3, 4}, {1.0, 1.0}));
  ASSERT_EQ(t.factor(), LU_SINGULAR);
  const LuCore *c = t.f->core;
  int rows_left = 0, pos_left = 0;
  for (int i = 0; i < 5; ++i) {
    rows_left += c->pos_of_row[i] < 0;
    pos_left += c->pos_of_col[i] < 0;
  }
  int n = 0;
  lu_get_num_rejected(t.f, &n);
  EXPECT_EQ(rows_left, pos_left);
  EXPECT_EQ(n, rows_left);
  EXPECT_GE(n, 1);
  t.expect_rejected_pairs_unpivoted();
  t.repair();
  ASSERT_EQ(t.factor(), LU_OK);
  EXPECT_LT(t.worst_residual(), 1e-14);
}

TEST(LuFactor, UnstableFactorsWalkTheWholeSchedule) {
  // A stability target above 1 fails every pass, so u climbs the whole schedule and
  // the loop stops where next(u) = u.
  Fixture t(3);
  t.load_dense({{2.0, 1.0, 0.0}, {1.0, 3.0, 1.0}, {0.0, 1.0, 4.0}});
  t.f->stab_target = 1e9;
  ASSERT_EQ(t.factor(), LU_OK);
  EXPECT_EQ(t.f->n_passes_last, 7);  // 0.01, 0.1, 0.55, 0.775, 0.8875, 0.94375, 0.99999
  EXPECT_DOUBLE_EQ(t.f->piv_tol, 0.99999);
  EXPECT_DOUBLE_EQ(t.f->stab_target, 1e9 / 64);
  EXPECT_EQ(t.f->n_stable, 0);
  EXPECT_LT(t.worst_residual(), 1e-15);
  // At 0.99999 an unstable pass is the last one.
  ASSERT_EQ(t.factor(), LU_OK);
  EXPECT_EQ(t.f->n_passes_last, 1);
  int v = 0;
  lu_get_int_info(t.f, LU_INFO_PASSES_ALL, &v);
  EXPECT_EQ(v, 8);
  lu_get_int_info(t.f, LU_INFO_PASSES_DONE, &v);
  EXPECT_EQ(v, 8);
}

TEST(LuFactor, StableFactorRelaxesTheTolerance) {
  Fixture t(3);
  t.load_dense({{2.0, 1.0, 0.0}, {1.0, 3.0, 1.0}, {0.0, 1.0, 4.0}});
  t.f->piv_tol = 0.55;  // as left by earlier unstable factors
  ASSERT_EQ(t.factor(), LU_OK);  // no relaxation on the first call (no factor yet)
  EXPECT_DOUBLE_EQ(t.f->piv_tol, 0.55);
  ASSERT_EQ(t.factor(), LU_OK);
  EXPECT_DOUBLE_EQ(t.f->piv_tol, 0.1);
  EXPECT_DOUBLE_EQ(t.f->stab_target, 2.0 * t.f->ini_rcond);
  ASSERT_EQ(t.factor(), LU_OK);
  EXPECT_DOUBLE_EQ(t.f->piv_tol, 0.01);
  int v = 0;
  lu_get_int_info(t.f, LU_INFO_STABLE, &v);
  EXPECT_EQ(v, 3);
  lu_get_int_info(t.f, LU_INFO_PASSES_ALL, &v);
  EXPECT_EQ(v, 3);
}

TEST(LuFactor, NoRowsOnceTheCoreExists) {
  ColumnPool pool;
  int st;
  LuFactor *f = lu_create(0, &pool, ColumnPool::callback, &st);
  ASSERT_EQ(st, LU_OK);
  EXPECT_EQ(lu_factor(f, nullptr), LU_OK);
  EXPECT_EQ(lu_factor(f, nullptr), LU_NOROWS);
  EXPECT_EQ(lu_get_status(f), LU_NOROWS);
  lu_free(&f);
}

// Bases whose nucleus ends in a dense block: the dense tail takes over (its order is
// recorded) and gives an accurate, stable factor, as the sparse elimination alone does
// on the same basis.
TEST(LuFactor, DenseTailMatchesTheSparseNucleus) {
  struct Case {
    int m;
    double density, slack_share;
    uint32_t seed;
  };
  const Case cases[] = {{120, 0.05, 0.1, 1}, {200, 0.03, 0.2, 2}, {90, 0.3, 0.0, 3},
                        {300, 0.02, 0.3, 4}, {60, 1.0, 0.0, 5}};
  for (const Case &k : cases) {
    double stability[2] = {0.0, 0.0};
    for (int dense = 1; dense >= 0; --dense) {
      Fixture t(k.m);
      lutest::random_basis(&t.pool, &t.header, k.m, k.density, k.slack_share, k.seed);
      t.f->dense_tail = dense != 0;
      ASSERT_EQ(t.factor(), LU_OK) << "m " << k.m << " dense " << dense;
      if (dense)
        EXPECT_GE(t.f->core->dense_order, 24) << "m " << k.m;
      else
        EXPECT_EQ(t.f->core->dense_order, 0) << "m " << k.m;
      EXPECT_LT(t.worst_residual(), 1e-11) << "m " << k.m << " dense " << dense;
      stability[dense] = lu_stability(t.f->core);
    }
    EXPECT_GE(stability[1], 0.1 * stability[0]) << "m " << k.m;
  }
}

// Equal columns inside the dense block: the dense tail finds no acceptable pivot for
// the last of them, hands the rows back as unpivoted and the basis repairs.
TEST(LuFactor, EqualColumnsInTheDenseTailAreSingular) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> val(-900.0, 900.0);
  const int m = 40;
  for (int trial = 0; trial < 6; ++trial) {
    std::vector<std::vector<double>> a(m, std::vector<double>(m));
    for (auto &row : a)
      for (double &v : row) v = val(gen);
    const int j1 = 3 * trial, j2 = 3 * trial + 7;
    for (int i = 0; i < m; ++i) a[i][j2] = a[i][j1];
    Fixture t(m);
    t.load_dense(a);
    int order = 0;
    t.expect_singular_then_repaired(trial, &order);
    EXPECT_EQ(order, m) << "trial " << trial;
  }
}

}  // namespace
