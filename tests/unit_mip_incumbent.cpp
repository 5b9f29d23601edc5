// Candidate solutions: acceptance by objective, the objective cutoff an incumbent
// leaves (grid and lattice rules), the records and the host's callback, source codes
// and the solution store.
#include <gtest/gtest.h>

#include "mip/tree/tree.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

void setup_min(MipWork &t) {
  kxtest::DenseLp lp = miptest::two_rows();
  lp.sense = KX_MIN;
  ASSERT_EQ(t.load(lp, "II"), 0);
  ASSERT_EQ(t.setup(), 0);
}

int offer(BnbContext *ctx, const double *x, double obj, int code = 5) {
  int status = -1;
  (void)bnb_new_solution(ctx, x, obj, -1, 0, 0, 0, -1.0, &status, code);
  return status;
}

int g_cbCalls = 0;
double g_cbObj = 0.0;
int on_incumbent(KXmodel, void *, double obj, double *) {
  ++g_cbCalls;
  g_cbObj = obj;
  return 1;  // asks to stop
}

}  // namespace

TEST(MipIncumbent, AcceptanceAndRecords) {
  MipWork t;
  setup_min(t);
  BnbContext &c = *t.ctx;
  const double x[] = {1, 1}, y[] = {2, 0};
  EXPECT_EQ(offer(&c, x, 9.0), 0);  // the first point is taken whatever its value
  EXPECT_EQ(c.bnb_status, 3);
  EXPECT_EQ(c.incumbent_obj, 9.0);
  MipSolution *s = t.m->pMipSolution;
  EXPECT_EQ(s->nMipStatus, KX_STATUS_FEASIBLE);
  EXPECT_EQ(s->dMipObj, 9.0);
  EXPECT_EQ(s->padX[1], 1.0);
  EXPECT_EQ(s->nLType, 5);
  EXPECT_EQ(s->dPfeas, 0.0);
  EXPECT_EQ(offer(&c, y, 9.0), 0);  // not better: rejected
  EXPECT_EQ(s->padX[0], 1.0);
  EXPECT_EQ(offer(&c, y, 8.0, 104), 0);  // a re-offered merge code counts as code 4
  EXPECT_EQ(s->padX[0], 2.0);
  EXPECT_EQ(s->nLType, 4);
  EXPECT_EQ(offer(&c, x, 7.0, -101), 0);
  EXPECT_EQ(s->nLType, -1);
  // A user cutoff turns away a point above it.
  MipWork u;
  setup_min(u);
  u.ctx->use_cutoff = 1;
  u.ctx->cutoff_value = 5.0;
  EXPECT_EQ(offer(u.ctx, x, 9.0), 0);
  EXPECT_EQ(u.ctx->bnb_status, 0);
  EXPECT_EQ(offer(u.ctx, x, 4.0), 0);
  EXPECT_EQ(u.ctx->bnb_status, 3);
}

// The cutoff after an incumbent, for an objective on the grid of step 1.
TEST(MipIncumbent, ObjectiveCutoff) {
  struct Case {
    double obj, cutoff;
  };
  for (const Case &k : {Case{10.0, 9.0001}, Case{10.7, 10.000107}}) {
    MipWork t;
    setup_min(t);
    t.ctx->obj_improve_min = 1.0;
    t.ctx->obj_step = 1.0;
    t.ctx->rel_opt_tol = 1e-6;
    t.ctx->min_abs_obj_step = 0.0;
    const double x[] = {1, 1};
    EXPECT_EQ(offer(t.ctx, x, k.obj), 0);
    EXPECT_NEAR(t.ctx->incumbent_val, k.cutoff, 1e-9) << k.obj;
  }
  MipWork big;
  setup_min(big);
  const double x[] = {1, 1};
  EXPECT_EQ(offer(big.ctx, x, 3e8), 0);
  EXPECT_EQ(big.ctx->incumbent_val, 3e8);
}

// The host's callback hears of each incumbent; a nonzero answer stops the search and
// the stop is kept for the next stop test.
TEST(MipIncumbent, CallbackAndStop) {
  MipWork t;
  setup_min(t);
  ASSERT_EQ(KXsetMIPCallback(t.m, on_incumbent, nullptr), 0);
  t.ctx->mip_callback = reinterpret_cast<BnbMipCallback>(t.m->pfMIPCallback);
  g_cbCalls = 0;
  const double x[] = {1, 1};
  EXPECT_EQ(offer(t.ctx, x, 6.0), KXERR_USER_INTERRUPT);
  EXPECT_EQ(g_cbCalls, 1);
  EXPECT_EQ(g_cbObj, 6.0);
  EXPECT_EQ(t.ctx->bnb_status, 3);  // the incumbent is stored all the same
  EXPECT_EQ(t.ctx->stop_request, KXERR_USER_INTERRUPT);
}

TEST(MipIncumbent, SolutionStore) {
  MipWork t;
  setup_min(t);
  BnbContext &c = *t.ctx;
  c.max_sol_storage = 2;
  const double a[] = {1, 1}, b[] = {2, 0}, d[] = {0, 2};
  ASSERT_EQ(bnb_solution_store_add(&c, a, 9.0), 0);
  ASSERT_EQ(bnb_solution_store_add(&c, a, 8.0), 0);  // the same vector: objective replaced
  EXPECT_EQ(c.solStoreCount, 1);
  EXPECT_EQ(c.solStoreObj[0], 8.0);
  ASSERT_EQ(bnb_solution_store_add(&c, b, 7.0), 0);
  ASSERT_EQ(bnb_solution_store_add(&c, d, 6.0), 0);  // full: the worst (8) goes
  EXPECT_EQ(c.solStoreCount, 2);
  EXPECT_EQ(c.solStoreObj[0], 6.0);
  EXPECT_EQ(c.solStoreValues[0], 0);
  EXPECT_EQ(c.solStoreValues[1], 2);
  EXPECT_EQ(c.solStoreObj[1], 7.0);
}
