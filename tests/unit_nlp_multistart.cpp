// Pieces of the multistart search: the module generator's sequence, the seeds, the free
// columns and the order in which their rows fix them, the sampling of a reference set
// whose points coincide, the infeasible filter of the pool at objective 0, and a local
// solution that lands on a filed trial point or a worse copy of itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/local/multistart/msw.h"

namespace {

int64_t state_of(double u) { return std::llround(u / 4.656612875e-10); }

}  // namespace

TEST(NlpMultistartUnit, GeneratorFollowsItsMultiplicativeSequence) {
  int64_t s = state_of(msw_uniform());
  for (int k = 0; k < 1000; ++k) {
    const double u = msw_uniform();
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
    const int64_t next = state_of(u);
    ASSERT_EQ(next, (s * 742938285LL) % 2147483647LL) << k;
    s = next;
  }
}

TEST(NlpMultistartUnit, SeedsNearTheBoundsAndRootsForInfiniteOnes) {
  const double lo[3] = {-1, -1e30, 2}, up[3] = {1, 1e30, 2}, mid[3] = {0, 0, 2};
  std::vector<double> seeds[3];
  int count = 0;
  ASSERT_EQ(msw_make_seeds(seeds, &count, lo, up, mid, 3), 0);
  EXPECT_EQ(count, 3);
  EXPECT_GT(seeds[0][0], -1.0);
  EXPECT_LT(seeds[0][0], -1.0 + 1e-5);
  EXPECT_EQ(seeds[0][1], -std::sqrt(3.0));
  EXPECT_EQ(seeds[2][1], std::sqrt(3.0));
  EXPECT_EQ(seeds[1][2], 2.0);
  std::vector<double> none[3];
  ASSERT_EQ(msw_make_seeds(none, &count, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(count, 3);
}

// Rows: r0 = x0 + x1 (x1 free), r1 = x1 + x2 (x2 free), r2 = x0: r2 has no free
// column, r0 fixes x1, then r1 fixes x2.
TEST(NlpMultistartUnit, FreeColumnsAreFixedRowByRow) {
  EnvModel s;
  const double c[] = {0, 0, 0}, b[] = {1, 1, 1}, l[] = {0, -1e30, -1e30}, u[] = {1, 1e30, 1e30};
  const int beg[] = {0, 2, 4, 5}, idx[] = {0, 2, 0, 1, 1};
  const double a[] = {1, 1, 1, 1, 1};
  ASSERT_EQ(KXloadLPData(s.model, 3, 3, KX_MIN, 0.0, c, b, "EEE", 5, beg, nullptr, a, idx, l, u), 0);
  MswContext ctx;
  ctx.model = s.model;
  ctx.n = 3;
  ctx.m = 3;
  ASSERT_EQ(msw_free_column_order(&ctx, l, u), 0);
  EXPECT_EQ(ctx.freeCols, 2);
  EXPECT_EQ(ctx.colMark[0], -1);
  EXPECT_EQ(ctx.colMark[1], 1);
  EXPECT_EQ(ctx.colMark[2], 1);
  EXPECT_EQ(ctx.rowOrder[0], 2);
  EXPECT_EQ(ctx.determined[0], -1);
  EXPECT_EQ(ctx.rowOrder[1], 0);
  EXPECT_EQ(ctx.determined[1], 1);
  EXPECT_EQ(ctx.rowOrder[2], 1);
  EXPECT_EQ(ctx.determined[2], 2);
}

TEST(NlpMultistartUnit, CoincidingReferencePointsGiveTooFewSamples) {
  EnvModel s;
  const double c[] = {0}, l[] = {0}, u[] = {1};
  const int beg[] = {0, 0};
  ASSERT_EQ(KXloadLPData(s.model, 0, 1, KX_MIN, 0.0, c, nullptr, nullptr, 0, beg, nullptr, nullptr,
                         nullptr, l, u),
            0);
  MswContext ctx;
  ctx.model = s.model;
  ctx.n = 1;
  ctx.ref.size = 10;
  ctx.ref.points.assign(10, std::vector<double>{0.5});
  ctx.colMark.assign(2, -1);
  ctx.store.capacity = 180;
  ctx.store.points.assign(180, std::vector<double>(1, 0.0));
  ctx.store.scratch.assign(6, 0.0);
  ctx.start = tim_now();
  int S = 0;
  EXPECT_EQ(msw_sample(&ctx, l, u, &S), KXERR_USER_INTERRUPT);
  EXPECT_FALSE(ctx.sampleStopped);
  EXPECT_EQ(S, 10);
  EXPECT_EQ(ctx.populationCounter, 1);
}

TEST(NlpMultistartUnit, InfeasibleFilterAtObjectiveZero) {
  // An infeasible local solution with objective 0 is priced without a logarithm of 0:
  // a = 0, so w = 10^k stays finite and the solution is filed below a best of 1e30.
  EnvModel s;
  const double c[] = {1}, b[] = {1}, l[] = {0}, u[] = {1}, a[] = {1};
  const int beg[] = {0, 1}, idx[] = {0};
  ASSERT_EQ(KXloadLPData(s.model, 1, 1, KX_MIN, 0.0, c, b, "G", 1, beg, nullptr, a, idx, l, u), 0);
  ASSERT_EQ(mdl_init_lp_solution(s.model), 0);
  LpNlpSolution *sol = s.model->pSolution;
  sol->padX[0] = 0.0;
  sol->dPobj = 0.0;
  sol->dPinfeas = 0.5;
  int err = 0;
  MswSolutionPool *pool = msw_create_pool(1, &err);
  ASSERT_NE(pool, nullptr);
  MswContext ctx;
  ctx.model = s.model;
  ctx.n = 1;
  ctx.m = 1;
  ctx.pool = pool;
  ctx.bestObjective = 1e30;
  EXPECT_EQ(msw_pool_add_local(&ctx), 0);
  EXPECT_EQ(pool->count, 1);
  // Against a best of -1 it is dropped: 0 + 0.5 * 10^0 > -1.
  ctx.bestObjective = -1.0;
  sol->padX[0] = 0.5;
  EXPECT_EQ(msw_pool_add_local(&ctx), 0);
  EXPECT_EQ(pool->count, 1);
  msw_free_pool(&pool);
}

TEST(NlpMultistartUnit, LocalSolutionNearAFiledPointTakesItsEntry) {
  // min (or max) x with the row x >= 1 (x <= 1): a feasible trial point filed within
  // 1e-5 of the local optimum x = 1, or a worse local solution there, must not stay
  // the pool's best once the local search has returned the optimum itself.
  struct Case {
    const char *name;
    int sense;
    bool trialFirst;
    double near;
  };
  const Case cases[] = {
      {"min, trial point first", KX_MIN, true, 1.000004},
      {"max, trial point first", KX_MAX, true, 0.999996},
      {"min, worse local solution first", KX_MIN, false, 1.000004},
      {"max, worse local solution first", KX_MAX, false, 0.999996},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel s;
    const double cost[] = {1}, b[] = {1}, l[] = {0}, u[] = {2}, a[] = {1};
    const int beg[] = {0, 1}, idx[] = {0};
    const char *type = c.sense == KX_MIN ? "G" : "L";
    ASSERT_EQ(KXloadLPData(s.model, 1, 1, c.sense, 0.0, cost, b, type, 1, beg, nullptr, a, idx,
                           l, u),
              0);
    ASSERT_EQ(mdl_init_lp_solution(s.model), 0);
    int err = 0;
    MswSolutionPool *pool = msw_create_pool(1, &err);
    ASSERT_NE(pool, nullptr);
    MswContext ctx;
    ctx.model = s.model;
    ctx.n = 1;
    ctx.m = 1;
    ctx.sense = c.sense == KX_MIN ? 1 : -1;
    ctx.pool = pool;
    ctx.bestObjective = ctx.sense * 1e30;
    LpNlpSolution *sol = s.model->pSolution;
    if (c.trialFirst) {
      const double xt[] = {c.near};
      ASSERT_EQ(msw_pool_add_trial(&ctx, xt, c.near), 0);
    } else {
      sol->padX[0] = c.near;
      sol->dPobj = c.near;
      sol->nModelStatus = sol->nPrimalStatus = KX_STATUS_FEASIBLE;
      ASSERT_EQ(msw_pool_add_local(&ctx), 0);
    }
    ASSERT_EQ(pool->count, 1);
    sol->padX[0] = 1.0;
    sol->dPobj = 1.0;
    sol->dPinfeas = 0.0;
    sol->nModelStatus = sol->nPrimalStatus = KX_STATUS_LOCAL_OPTIMAL;
    sol->padY[0] = 1.0;
    ASSERT_EQ(msw_pool_add_local(&ctx), 0);
    // A re-hit: still one entry with two hits, now holding the local optimum.
    EXPECT_EQ(pool->count, 1);
    ASSERT_EQ(pool->best, 0);
    const MswPoolEntry &e = pool->entries[0];
    EXPECT_EQ(e.hits, 2);
    EXPECT_EQ(e.x[0], 1.0);
    EXPECT_EQ(e.obj, 1.0);
    EXPECT_EQ(e.modelStatus, KX_STATUS_LOCAL_OPTIMAL);
    EXPECT_EQ(e.y[0], 1.0);
    EXPECT_EQ(ctx.bestObjective, 1.0);
    EXPECT_EQ(pool->multipliers[0], 1.0);
    // A worse point landing on the entry leaves it as it is.
    sol->padX[0] = c.near;
    sol->dPobj = c.near;
    ASSERT_EQ(msw_pool_add_local(&ctx), 0);
    EXPECT_EQ(pool->entries[0].obj, 1.0);
    EXPECT_EQ(pool->entries[0].hits, 3);
    msw_free_pool(&pool);
  }
}
