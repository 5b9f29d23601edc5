// How the factorization reads the basis columns: once per lu_factor call through the
// callback, whatever the number of passes the tolerance schedule takes, afresh on the
// next call, and without keeping the callback's pointers past the call that returned
// them (a callback may serve every unit column from one slot).
#include <gtest/gtest.h>

#include "unit_lu_support.h"

using lutest::ColumnPool;

namespace {

// Serves a pool's columns and counts the calls; unit columns with value 1 come from one
// slot that every such call overwrites.
struct CountingColumns {
  const ColumnPool *pool = nullptr;
  bool shared_unit_slot = false;
  int calls = 0;
  int slot_row = -1;
  double slot_value = 0.0;

  static int callback(void *ctx, int col, const int **r, const double **v) {
    CountingColumns *s = static_cast<CountingColumns *>(ctx);
    ++s->calls;
    const std::vector<int> &rows = s->pool->rows[col];
    const std::vector<double> &vals = s->pool->vals[col];
    if (s->shared_unit_slot && rows.size() == 1 && vals[0] == 1.0) {
      s->slot_row = rows[0];
      s->slot_value = 1.0;
      *r = &s->slot_row;
      *v = &s->slot_value;
      return 1;
    }
    *r = rows.data();
    *v = vals.data();
    return static_cast<int>(rows.size());
  }
};

TEST(LuColumnReads, EachColumnIsReadOncePerCallAndAfreshOnTheNext) {
  const struct {
    int m;
    double density, slack_share;
    uint32_t seed;
  } cases[] = {{40, 0.05, 0.3, 31}, {120, 0.03, 0.5, 32}, {60, 0.2, 0.0, 33}};
  for (const auto &k : cases) {
    ColumnPool pool;
    std::vector<int> header;
    lutest::random_basis(&pool, &header, k.m, k.density, k.slack_share, k.seed);
    CountingColumns cols;
    cols.pool = &pool;
    int st = -1;
    LuFactor *f = lu_create(k.m, &cols, CountingColumns::callback, &st);
    ASSERT_EQ(st, LU_OK);
    // A stability target above 1 fails every pass: the whole schedule is walked.
    f->stab_target = 1e9;
    ASSERT_EQ(lu_factor(f, header.data()), LU_OK) << "m " << k.m;
    EXPECT_EQ(f->n_passes_last, 7) << "m " << k.m;
    EXPECT_EQ(cols.calls, k.m) << "m " << k.m;
    EXPECT_LT(lutest::worst_unit_residual(f, pool, header), 1e-10) << "m " << k.m;
    // Between calls the columns may change: the next call reads them again.
    for (int q = 0; q < static_cast<int>(pool.rows.size()); ++q)
      for (double &v : pool.vals[q]) v *= q % 2 ? 2.0 : -0.5;
    cols.calls = 0;
    ASSERT_EQ(lu_factor(f, header.data()), LU_OK) << "m " << k.m;
    EXPECT_EQ(cols.calls, k.m) << "m " << k.m;
    EXPECT_LT(lutest::worst_unit_residual(f, pool, header), 1e-10) << "m " << k.m;
    lu_free(&f);
  }
}

// The factor of a basis read through a callback that reuses one slot for the unit
// columns equals, solve for solve, the factor read from the pool's own arrays, also over
// several passes.
TEST(LuColumnReads, OneSlotForEveryUnitColumnGivesTheSameFactor) {
  for (int passes : {1, 7}) {
    ColumnPool pool;
    std::vector<int> header;
    lutest::random_basis(&pool, &header, 150, 0.03, 0.6, 41);
    CountingColumns plain, shared;
    plain.pool = shared.pool = &pool;
    shared.shared_unit_slot = true;
    int st = -1;
    LuFactor *a = lu_create(pool.m, &plain, CountingColumns::callback, &st);
    LuFactor *b = lu_create(pool.m, &shared, CountingColumns::callback, &st);
    ASSERT_TRUE(a && b);
    if (passes > 1) a->stab_target = b->stab_target = 1e9;
    ASSERT_EQ(lu_factor(a, header.data()), LU_OK);
    ASSERT_EQ(lu_factor(b, header.data()), LU_OK);
    EXPECT_EQ(a->n_passes_last, passes);
    EXPECT_EQ(b->n_passes_last, passes);
    EXPECT_EQ(lu_get_l_nonzeros(a), lu_get_l_nonzeros(b));
    EXPECT_EQ(lu_get_u_nonzeros(a), lu_get_u_nonzeros(b));
    for (int r = 0; r < pool.m; r += 7) {
      std::vector<double> e(pool.m, 0.0), xa, xb;
      e[r] = 1.0;
      ASSERT_EQ(lutest::ftran_sparse(a, e, &xa), LU_OK);
      ASSERT_EQ(lutest::ftran_sparse(b, e, &xb), LU_OK);
      EXPECT_EQ(xa, xb) << "ftran of e_" << r << ", passes " << passes;
      ASSERT_EQ(lutest::btran_sparse(a, e, &xa), LU_OK);
      ASSERT_EQ(lutest::btran_sparse(b, e, &xb), LU_OK);
      EXPECT_EQ(xa, xb) << "btran of e_" << r << ", passes " << passes;
    }
    EXPECT_LT(lutest::worst_unit_residual(b, pool, header), 1e-10);
    lu_free(&a);
    lu_free(&b);
  }
}

}  // namespace
