// Inside the deterministic equivalents: the implicit equivalent's starting basis from
// the wait-and-see bases, and the chance-constraint key of a scenario.
#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"
#include "model/model.h"
#include "stoch/deteq.h"
#include "stoch/event_tree_ops.h"
#include "stoch/scenario_model.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoc_inv3_support.h"
#include "stoch/wait_see.h"

namespace {

void load_inv3(KXmodel m) { stocinv3::load(m); }

StocData *after_wait_see(KXmodel m) {
  StocData *s = m->pStocData;
  EXPECT_EQ(spc_build_event_tree(s), 0);
  EXPECT_EQ(spc_solve_benchmark(s, -2), 0);
  EXPECT_EQ(spc_solve_wait_see(s), 0);
  return s;
}

TEST(StocDeteqBasis, EveryNodeTakesAScenariosStatuses) {
  EnvModel em;
  load_inv3(em.model);
  StocData *s = after_wait_see(em.model);
  int rc = 0;
  KXmodel d = spc_build_deteq(s, SP_DETEQ_IMPLICIT, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_NE(d, nullptr);
  const int N = d->nVars, R = d->nCons;
  EXPECT_EQ(N, 1 + 2 * 3 + 4 * 2);
  EXPECT_EQ(R, 1 + 2 + 4);
  rc = spc_deteq_basis(s);
  ASSERT_GE(s->basis_deteq.count, N + R);
  int basic = 0;
  for (int k = 0; k < N + R; ++k) {
    EXPECT_NE(s->basis_deteq.data[k], -99) << k;
    basic += s->basis_deteq.data[k] >= 0 ? 1 : 0;
  }
  // The routine tells whether the assembled basis has exactly one basic entry per row.
  EXPECT_EQ(rc == 0, basic == R);
  // The equivalent solves to the program's optimum from it.
  int status = 0;
  ASSERT_EQ(KXoptimize(d, 0, &status), 0);
  double obj = 0.0;
  ASSERT_EQ(KXgetInfo(d, KX_DINFO_POBJ, &obj), 0);
  EXPECT_NEAR(obj, 8.25, 1e-9);
}

TEST(StocDeteqBasis, RestartLoadsNoBasis) {
  EnvModel em;
  load_inv3(em.model);
  StocData *s = after_wait_see(em.model);
  int rc = 0;
  ASSERT_NE(spc_build_deteq(s, SP_DETEQ_IMPLICIT, &rc), nullptr);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_SOLVER_RESTART, 1), 0);
  EXPECT_EQ(spc_deteq_basis(s), 0);
  EXPECT_EQ(s->basis_deteq.count, 0);
  // Without the wait-and-see store there is nothing to start from.
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_SOLVER_RESTART, 0), 0);
  EnvModel bare;
  load_inv3(bare.model);
  StocData *b = bare.model->pStocData;
  ASSERT_EQ(spc_build_event_tree(b), 0);
  EXPECT_EQ(spc_deteq_basis(b), KXERR_ILLEGAL_NULL_POINTER);
  ASSERT_NE(spc_build_deteq(b, SP_DETEQ_IMPLICIT, &rc), nullptr);
  EXPECT_EQ(spc_deteq_basis(b), KXERR_INFORMATION_NOT_AVAILABLE);
}

// x in stage 0, y in stage 1; two stochastic rows in one chance constraint sharing
// their parameter's position order: the key holds each parameter once, row by row.
TEST(StocDeteqKey, ParametersOfTheRowsOnceEach) {
  EnvModel em;
  const double c[] = {1, 0}, b[] = {0, 0}, lb[] = {0, 0}, ub[] = {10, 0};
  const int starts[] = {0, 2, 4}, rows[] = {0, 1, 0, 1};
  const double a[] = {1, 1, 1, 2};
  ASSERT_EQ(KXloadLPData(em.model, 2, 2, KX_MIN, 0.0, c, b, "GG", 4, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {1, 1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(em.model, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(em.model, nullptr, nullptr), 0);
  const double p[] = {0.5, 0.5}, d0[] = {1, 2}, d1[] = {3, 4};
  ASSERT_EQ(KXaddDiscreteIndep(em.model, 1, KX_COL_RHS, -1, 2, p, d1, KX_REPLACE), 0);
  ASSERT_EQ(KXaddDiscreteIndep(em.model, 0, KX_COL_RHS, -1, 2, p, d0, KX_REPLACE), 0);
  const int cc[] = {1, 0};
  ASSERT_EQ(KXaddChanceConstraint(em.model, 'G', 2, cc, 0.5, 0), 0);
  StocData *s = em.model->pStocData;
  ASSERT_EQ(spc_build_event_tree(s), 0);
  std::vector<int> marks(static_cast<size_t>(s->spars->count), 0);
  std::vector<double> key, values(static_cast<size_t>(s->spars->count));
  ASSERT_NE(s->spar_slots->slots[0], nullptr);
  ASSERT_NE(s->spar_slots->slots[1], nullptr);
  const int k0 = s->spar_slots->slots[0]->idx[0], k1 = s->spar_slots->slots[1]->idx[0];
  for (int j = 0; j < 4; ++j) {
    double prob = 0.0;
    ASSERT_EQ(spc_get_scenario_outcomes(s, j, values.data(), &prob), 0);
    ASSERT_EQ(spc_collect_cc_key(s, 0, &marks, &key), 0);
    // Row 1's parameter first, as the constraint lists its rows.
    EXPECT_EQ(key, (std::vector<double>{values[k1], values[k0]})) << j;
    for (int q : marks) EXPECT_EQ(q, 0);
  }
}

}  // namespace
