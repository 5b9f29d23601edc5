// Basis updates (product form and Forrest-Tomlin) and the refactorization test.
#include <gtest/gtest.h>

#include "unit_lu_support.h"

using lutest::ColumnPool;

namespace {

struct Updater {
  ColumnPool pool;
  std::vector<int> header;
  LuFactor *f = nullptr;
  std::mt19937 rng;
  Updater(int m, double density, double slack, uint32_t seed, int type, int pivcol = 0)
      : rng(seed + 1000) {
    lutest::random_basis(&pool, &header, m, density, slack, seed);
    int st;
    f = lu_create(m, &pool, ColumnPool::callback, &st);
    lu_set_int_param(f, SLU_IPAR_UPDATE_TYPE, type);
    lu_set_int_param(f, SLU_IPAR_USE_PIVCOL, pivcol);
  }
  ~Updater() { lu_free(&f); }

  // One simplex-like exchange: a random entering column replaces the position where
  // its FTRAN result is largest.  Returns the lu_update status.
  int exchange(int nnz, std::vector<double> *alpha_out = nullptr, int *r_out = nullptr) {
    const int m = pool.m;
    int col = lutest::random_column(&pool, rng, nnz);
    std::vector<double> a(m, 0.0), alpha;
    for (size_t q = 0; q < pool.rows[col].size(); ++q) a[pool.rows[col][q]] = pool.vals[col][q];
    EXPECT_EQ(lutest::ftran_sparse(f, a, &alpha, 1), LU_OK);
    int r = 0;
    for (int k = 1; k < m; ++k)
      if (std::fabs(alpha[k]) > std::fabs(alpha[r])) r = k;
    header[r] = col;
    lu_set_dou_info(f, LU_INFO_PIVCOL_VALUE, alpha[r]);
    lu_set_int_info(f, LU_INFO_PIVCOL_SIGN, 0);
    if (alpha_out) *alpha_out = a;
    if (r_out) *r_out = r;
    return lu_update(f, r);
  }

  double residual_check(uint32_t seed) {
    const int m = pool.m;
    std::mt19937 g(seed);
    std::vector<double> a(m, 0.0), x;
    for (int q = 0; q < 3; ++q)
      a[std::uniform_int_distribution<int>(0, m - 1)(g)] = 1.0 + q;
    double worst = 0.0;
    EXPECT_EQ(lutest::ftran_sparse(f, a, &x), LU_OK);
    worst = std::max(worst, lutest::ftran_residual(pool, header, x, a));
    EXPECT_EQ(lutest::btran_sparse(f, a, &x), LU_OK);
    worst = std::max(worst, lutest::btran_residual(pool, header, x, a));
    EXPECT_EQ(lutest::ftran_dense(f, a, &x), LU_OK);
    worst = std::max(worst, lutest::ftran_residual(pool, header, x, a));
    EXPECT_EQ(lutest::btran_dense(f, a, &x), LU_OK);
    worst = std::max(worst, lutest::btran_residual(pool, header, x, a));
    return worst;
  }
};

void expect_matches_fresh_factor(Updater &u) {
  const int m = u.pool.m;
  int st;
  LuFactor *fresh = lu_create(m, &u.pool, ColumnPool::callback, &st);
  ASSERT_EQ(lu_factor(fresh, u.header.data()), LU_OK);
  std::mt19937 g(77);
  for (int trial = 0; trial < 5; ++trial) {
    std::vector<double> a(m, 0.0);
    for (int q = 0; q < 1 + 3 * trial; ++q)
      a[std::uniform_int_distribution<int>(0, m - 1)(g)] = std::uniform_real_distribution<double>(-1, 1)(g);
    std::vector<double> x1, x2, y1, y2;
    ASSERT_EQ(lutest::ftran_sparse(u.f, a, &x1), LU_OK);
    ASSERT_EQ(lutest::ftran_sparse(fresh, a, &x2), LU_OK);
    ASSERT_EQ(lutest::btran_sparse(u.f, a, &y1), LU_OK);
    ASSERT_EQ(lutest::btran_sparse(fresh, a, &y2), LU_OK);
    const double sx = 1.0 + lutest::max_abs(x2), sy = 1.0 + lutest::max_abs(y2);
    for (int i = 0; i < m; ++i) {
      EXPECT_NEAR(x1[i], x2[i], 1e-10 * sx);
      EXPECT_NEAR(y1[i], y2[i], 1e-10 * sy);
    }
  }
  lu_free(&fresh);
}

TEST(LuUpdate, SequencesMatchAFreshFactor) {
  struct Case {
    int type, pivcol, m;
    double density, slack;
    int updates, nnz;
    double spv_update;  // < 0: keep the default
  } cases[] = {
      {1, 0, 30, 0.1, 0.3, 60, 4, -1},     {1, 0, 200, 0.02, 0.4, 120, 6, -1},
      {1, 0, 200, 0.02, 0.4, 120, 6, 0.5}, {1, 0, 400, 0.01, 0.6, 150, 3, 1e-6},
      {0, 0, 30, 0.1, 0.3, 60, 4, -1},     {0, 0, 200, 0.02, 0.4, 120, 6, -1},
      {0, 1, 120, 0.03, 0.3, 80, 5, -1},
  };
  for (const Case &cs : cases) {
    SCOPED_TRACE(testing::Message() << "type " << cs.type << " pivcol " << cs.pivcol << " m "
                                    << cs.m << " spv " << cs.spv_update);
    Updater u(cs.m, cs.density, cs.slack, 31 + cs.m + cs.type, cs.type, cs.pivcol);
    if (cs.spv_update >= 0) lu_set_dou_param(u.f, SLU_DPAR_SPVTOL_UPDATE, cs.spv_update);
    ASSERT_EQ(lu_factor(u.f, u.header.data()), LU_OK);
    for (int k = 0; k < cs.updates; ++k) {
      ASSERT_EQ(u.exchange(cs.nnz), LU_OK) << "update " << k;
      if (k % 10 == 0) {
        EXPECT_LT(u.residual_check(k), 1e-11) << "update " << k;
      }
    }
    EXPECT_EQ(lu_num_updates(u.f), cs.updates);
    EXPECT_LT(u.residual_check(999), 1e-11);
    expect_matches_fresh_factor(u);
    if (cs.type == 1) {
      // U entry count kept current: compare with a count of the stored entries.
      const LuCore *c = u.f->core;
      long long n = cs.m;
      for (int i = 0; i < cs.m; ++i) n += c->rcount[i];
      EXPECT_EQ(lu_get_u_nonzeros(u.f), n);
      long long ncol = cs.m;
      for (int j = 0; j < cs.m; ++j) ncol += c->clen[j];
      EXPECT_EQ(ncol, n);
    }
    // Refactorizing after the updates starts from scratch.
    ASSERT_EQ(lu_factor(u.f, u.header.data()), LU_OK);
    EXPECT_EQ(lu_num_updates(u.f), 0);
    EXPECT_EQ(lu_get_fill(u.f), 0);
    EXPECT_LT(u.residual_check(5), 1e-12);
  }
}

// The sparse solves follow either the reach of the right-hand side (depth-first) or a
// sweep over all pivots; after updates of both kinds each path must solve B x = a and
// y B = c, agree with the other and with the dense solve, and leave the work arrays
// zero.  Thresholds 1e9 force the reach, 0 the sweep.
TEST(LuUpdate, ReachAndSweepSolvesAgreeAfterUpdates) {
  for (int type : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    const int m = 300;
    Updater u(m, 0.006, 0.5, 57 + type, type);
    ASSERT_EQ(lu_factor(u.f, u.header.data()), LU_OK);
    for (int k = 0; k < 40; ++k) ASSERT_EQ(u.exchange(3), LU_OK) << "update " << k;
    LuCore *c = u.f->core;
    std::mt19937 g(5);
    for (int nnz : {1, 2, 5, 30, m}) {
      std::vector<double> a(m, 0.0);
      for (int q = 0; q < nnz; ++q)
        a[std::uniform_int_distribution<int>(0, m - 1)(g)] = std::uniform_real_distribution<double>(-1, 1)(g);
      std::vector<double> xd, yd, x[3], y[3];
      ASSERT_EQ(lutest::ftran_dense(u.f, a, &xd), LU_OK);
      ASSERT_EQ(lutest::btran_dense(u.f, a, &yd), LU_OK);
      const double thresholds[3] = {1e9, 0.0, 0.2};
      for (int p = 0; p < 3; ++p) {
        c->spvtol_ftran = c->spvtol_btran = thresholds[p];
        ASSERT_EQ(lutest::ftran_sparse(u.f, a, &x[p]), LU_OK);
        ASSERT_EQ(lutest::btran_sparse(u.f, a, &y[p]), LU_OK);
        EXPECT_LT(lutest::ftran_residual(u.pool, u.header, x[p], a), 1e-10) << nnz << " " << p;
        EXPECT_LT(lutest::btran_residual(u.pool, u.header, y[p], a), 1e-10) << nnz << " " << p;
        for (double v : u.f->scatter.values) ASSERT_EQ(v, 0.0);
        for (double v : u.f->result.values) ASSERT_EQ(v, 0.0);
      }
      const double sx = 1.0 + lutest::max_abs(xd), sy = 1.0 + lutest::max_abs(yd);
      for (int i = 0; i < m; ++i) {
        for (int p = 0; p < 3; ++p) {
          EXPECT_NEAR(x[p][i], xd[i], 1e-12 * sx) << nnz << " " << p << " " << i;
          EXPECT_NEAR(y[p][i], yd[i], 1e-12 * sy) << nnz << " " << p << " " << i;
        }
      }
    }
  }
}

// lu_ftran_multi gives each right-hand side exactly what lu_ftran gives it, also when
// the parts are swept together, and keeps the first one's spike for the update.
TEST(LuUpdate, SeveralRightHandSidesSolveAsOneByOne) {
  const int m = 200;
  Updater u(m, 0.02, 0.3, 71, 1);
  ASSERT_EQ(lu_factor(u.f, u.header.data()), LU_OK);
  for (int k = 0; k < 30; ++k) ASSERT_EQ(u.exchange(4), LU_OK);
  std::mt19937 g(9);
  auto random_rhs = [&](int nnz, std::vector<int> *idx, std::vector<double> *val) {
    idx->assign(m + 1, 0);
    val->assign(m + 1, 0.0);
    std::vector<char> used(m, 0);
    int c = 0;
    for (int q = 0; q < nnz; ++q) {
      const int i = std::uniform_int_distribution<int>(0, m - 1)(g);
      if (used[i]) continue;
      used[i] = 1;
      (*idx)[c] = i;
      (*val)[c++] = std::uniform_real_distribution<double>(-1, 1)(g);
    }
    return c;
  };
  LuCore *c = u.f->core;
  for (double thr : {0.0, 0.2, 1e9}) {  // all sweep, the default choice, all by reach
    for (int k : {2, 3}) {
      for (int nnz : {1, 6, 60}) {
        SCOPED_TRACE(testing::Message() << "threshold " << thr << " k " << k << " nnz " << nnz);
        c->spvtol_ftran = thr;
        std::vector<int> ii[3], oi[3], si[3];
        std::vector<double> iv[3], ov[3], sv[3];
        int cnt[3];
        for (int v = 0; v < k; ++v) cnt[v] = random_rhs(nnz * (v + 1), &ii[v], &iv[v]);
        // One by one first (the running means are then set back to where they were);
        // a dense history lets the forced sweeps run jointly.
        if (thr == 0.0) c->dens_u_ftran = 1.0;
        const double means[2] = {c->dens_l_ftran, c->dens_u_ftran};
        std::vector<double> kept_one;
        for (int v = 0; v < k; ++v) {
          si[v].assign(m + 1, 0);
          sv[v].assign(m + 1, 0.0);
          LuVector in{cnt[v], ii[v].data(), iv[v].data()}, out{0, si[v].data(), sv[v].data()};
          ASSERT_EQ(lu_ftran(u.f, &in, &out, v == 0), LU_OK);
          si[v].resize(out.count);
          if (v == 0) kept_one = u.f->kept.values;
        }
        c->dens_l_ftran = means[0];
        c->dens_u_ftran = means[1];
        LuVector ins[3], outs[3];
        LuVector *pin[3], *pout[3];
        for (int v = 0; v < k; ++v) {
          oi[v].assign(m + 1, 0);
          ov[v].assign(m + 1, 0.0);
          ins[v] = LuVector{cnt[v], ii[v].data(), iv[v].data()};
          outs[v] = LuVector{0, oi[v].data(), ov[v].data()};
          pin[v] = &ins[v];
          pout[v] = &outs[v];
        }
        int st[3];
        lu_ftran_multi(u.f, k, pin, pout, 1, st);
        for (int v = 0; v < k; ++v) {
          ASSERT_EQ(st[v], LU_OK);
          std::vector<double> a(m, 0.0), b(m, 0.0);
          for (size_t q = 0; q < si[v].size(); ++q) a[si[v][q]] = sv[v][q];
          if (thr != 0.2) {
            ASSERT_EQ(outs[v].count, static_cast<int>(si[v].size())) << v;
          }
          for (int q = 0; q < outs[v].count; ++q) b[oi[v][q]] = ov[v][q];
          // Forced paths give the very same values; under the default choice a vector
          // may take the other path than alone (the means move between lone solves).
          for (int i = 0; i < m; ++i) {
            if (thr == 0.2) {
              EXPECT_NEAR(a[i], b[i], 1e-12 * (1.0 + std::fabs(a[i]))) << v << " " << i;
            } else {
              EXPECT_EQ(a[i], b[i]) << v << " " << i;
            }
          }
        }
        EXPECT_EQ(u.f->kept.values, kept_one);  // the first vector's L part comes first
        for (double x : u.f->scatter.values) ASSERT_EQ(x, 0.0);
        for (const LuWorkVector &sc : u.f->scatter_more)
          for (double x : sc.values) ASSERT_EQ(x, 0.0);
      }
    }
  }
  // The kept spike serves the update as after lu_ftran.
  c->spvtol_ftran = 0.2;
  ASSERT_EQ(u.exchange(4), LU_OK);
  EXPECT_LT(u.residual_check(3), 1e-11);
}

// Slack basis: position k holds row k and basis position k.
struct SlackBasis {
  ColumnPool pool;
  std::vector<int> header;
  LuFactor *f = nullptr;
  explicit SlackBasis(int m, int type = 1) {
    pool.m = m;
    for (int i = 0; i < m; ++i) header.push_back(pool.add_unit(i));
    int st;
    f = lu_create(m, &pool, ColumnPool::callback, &st);
    lu_set_int_param(f, SLU_IPAR_UPDATE_TYPE, type);
    EXPECT_EQ(lu_factor(f, header.data()), LU_OK);
  }
  ~SlackBasis() { lu_free(&f); }
  int replace(int r, std::vector<int> rows, std::vector<double> vals) {
    int col = pool.add(rows, vals);
    std::vector<double> a(pool.m, 0.0), x;
    for (size_t q = 0; q < rows.size(); ++q) a[rows[q]] = vals[q];
    EXPECT_EQ(lutest::ftran_sparse(f, a, &x, 1), LU_OK);
    header[r] = col;
    return lu_update(f, r);
  }
  double residual() { return lutest::worst_unit_residual(f, pool, header); }
};

TEST(LuUpdate, SpikeEndingAtTheReplacedPositionChangesOnlyTheDiagonal) {
  SlackBasis b(5);
  ASSERT_EQ(b.replace(2, {0, 1, 2}, {1.0, -1.0, 4.0}), LU_OK);
  const LuCore *c = b.f->core;
  EXPECT_EQ(c->n_etas, c->n_fact_etas);
  EXPECT_DOUBLE_EQ(c->dinv[2], 0.25);
  EXPECT_EQ(c->prow[2], 2);
  EXPECT_EQ(lu_get_u_nonzeros(b.f), 5 + 2);
  EXPECT_LT(b.residual(), 1e-15);
}

TEST(LuUpdate, EmptyRowEtaIsRemoved) {
  for (double spv : {0.001, 1e9}) {  // dense and sparse elimination
    SlackBasis b(5);
    lu_set_dou_param(b.f, SLU_DPAR_SPVTOL_UPDATE, spv);
    b.f->core->spvtol_update = spv;
    ASSERT_EQ(b.replace(1, {1, 3}, {2.0, 1.0}), LU_OK) << spv;
    const LuCore *c = b.f->core;
    EXPECT_EQ(c->n_etas, c->n_fact_etas) << spv;
    EXPECT_EQ(c->pos_of_col[1], 3);  // moved to the spike's last position
    EXPECT_EQ(c->prow[3], 1);
    EXPECT_LT(b.residual(), 1e-15);
    // A second exchange whose disturbed row does meet the rows in between.
    ASSERT_EQ(b.replace(3, {1, 3}, {1.0, 3.0}), LU_OK) << spv;
    EXPECT_EQ(c->n_etas, c->n_fact_etas + 1) << spv;
    EXPECT_LT(b.residual(), 1e-15);
  }
}

TEST(LuUpdate, ProductFormEntersAUnitVector) {
  Updater u(60, 0.05, 0.3, 3, 0);
  ASSERT_EQ(lu_factor(u.f, u.header.data()), LU_OK);
  for (int k = 0; k < 5; ++k) {
    std::vector<double> a;
    int r = -1;
    ASSERT_EQ(u.exchange(5, &a, &r), LU_OK);
    std::vector<double> x;
    ASSERT_EQ(lutest::ftran_sparse(u.f, a, &x), LU_OK);
    for (int i = 0; i < 60; ++i) EXPECT_NEAR(x[i], i == r ? 1.0 : 0.0, 1e-12) << k << " " << i;
  }
}

TEST(LuUpdate, FailedUpdatesAskForARefactorization) {
  for (int type : {0, 1}) {
    SlackBasis b(6, type);
    // No kept column.
    EXPECT_EQ(lu_update(b.f, 2), LU_FAILED) << type;
    EXPECT_EQ(lu_get_status(b.f), LU_FAILED);
    std::vector<double> x;
    EXPECT_EQ(lutest::ftran_sparse(b.f, std::vector<double>(6, 1.0), &x), LU_FAILED);
    ASSERT_EQ(lu_factor(b.f, b.header.data()), LU_OK);
    // An entering column that makes the basis singular: no entry at or after the
    // replaced position.
    EXPECT_EQ(b.replace(3, {0, 1}, {1.0, 1.0}), LU_FAILED) << type;
    EXPECT_EQ(lu_get_status(b.f), LU_FAILED);
    b.header[3] = 3;
    ASSERT_EQ(lu_factor(b.f, b.header.data()), LU_OK);
    // A kept column from before a refactorization is not used.
    std::vector<double> a(6, 0.0);
    a[4] = 2.0;
    ASSERT_EQ(lutest::ftran_sparse(b.f, a, &x, 1), LU_OK);
    ASSERT_EQ(lu_factor(b.f, b.header.data()), LU_OK);
    EXPECT_EQ(lu_update(b.f, 4), LU_FAILED) << type;
    ASSERT_EQ(lu_factor(b.f, b.header.data()), LU_OK);
    EXPECT_EQ(lu_update(b.f, -1), LU_FAILED);
  }
  // Type 1: a new diagonal below SLU_DPAR_EPS_DIAG.
  SlackBasis b(4);
  EXPECT_EQ(b.replace(2, {0, 2}, {1.0, 1e-9}), LU_FAILED);
}

TEST(LuUpdate, CountingTypeOnlyCounts) {
  SlackBasis b(8, 2);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(lu_update(b.f, k), LU_OK);
  EXPECT_EQ(lu_num_updates(b.f), 3);
  EXPECT_EQ(lu_refactor_test(b.f, 3, 50), LU_REFACTOR_NOW);
  EXPECT_EQ(lu_refactor_test(b.f, 4, 50), 0);
}

TEST(LuUpdate, RefactorTest) {
  SlackBasis b(10000);
  LuFactor *f = b.f;
  // U + L = 10000: dlu = -5000, dlu^2 = 2.5e7; 2 m avg > dlu^2 once avg > 1250.
  f->fill = 64 * 2000;
  f->n_updates = 64;
  EXPECT_EQ(lu_refactor_test(f, 1000, 20), LU_REFACTOR_ADVISED);
  f->n_updates = 63;  // 10000^0.45 = 63.1: too few updates yet
  f->fill = 63 * 2000;
  EXPECT_EQ(lu_refactor_test(f, 1000, 20), 0);
  f->n_updates = 63;
  EXPECT_EQ(lu_refactor_test(f, 63, 20), LU_REFACTOR_NOW);  // the limit wins
  f->n_updates = 64;
  f->fill = 64 * 1000;  // avg 1000: not worth it
  EXPECT_EQ(lu_refactor_test(f, 1000, 20), 0);
  EXPECT_EQ(lu_refactor_test(f, 64, 20), LU_REFACTOR_NOW);
  f->n_updates = 100;
  f->fill = 100 * 100000;  // huge fill, but k <= 2 x minimum
  EXPECT_EQ(lu_refactor_test(f, 1000, 50), 0);
  EXPECT_EQ(lu_refactor_test(f, 1000, 49), LU_REFACTOR_ADVISED);
}

TEST(LuUpdate, FillCountsEtaEntriesSinceTheFactorization) {
  Updater u(80, 0.05, 0.3, 19, 1);
  ASSERT_EQ(lu_factor(u.f, u.header.data()), LU_OK);
  const LuCore *c = u.f->core;
  const int l_end = c->eta_start[c->n_fact_etas];
  for (int k = 1; k <= 10; ++k) {
    ASSERT_EQ(u.exchange(4), LU_OK);
    EXPECT_EQ(lu_get_fill(u.f), c->eta_used - l_end + k);
  }
}

}  // namespace
