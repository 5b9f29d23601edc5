// Sample sizes that a stochastic solve derives from the default sample-size options
// when the exact tree cannot be built.
#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"
#include "model/model.h"
#include "stoc_inv3_support.h"
#include "stoch/sp_solve.h"
#include "stoch/stoc_data.h"

namespace {

// Three stages: one random right-hand side in stage 1, a random right-hand side and a
// random cost in stage 2.
void load_program(KXmodel m) {
  stocinv3::load_core(m);
  if (::testing::Test::HasFatalFailure()) return;
  const double p[] = {0.5, 0.5}, d1[] = {2, 4}, d2[] = {1, 3}, c5[] = {3, 5};
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 2, p, d1, KX_REPLACE), 0);
  ASSERT_EQ(KXaddDiscreteIndep(m, 2, KX_COL_RHS, -1, 2, p, d2, KX_REPLACE), 0);
  ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_OBJECTIVE, 5, -1, 2, p, c5, KX_REPLACE), 0);
}

struct Case {
  int perSpar, perStage;
  bool chance;
  int rc;
  std::vector<int> sizes;
};

TEST(StocSampleSizes, FromTheDefaultOptions) {
  const Case cases[] = {
      {3, -1, false, 0, {0, 3, 9}},     // per parameter: 3 raised to the stage's count
      {-1, 10, false, 0, {0, 10, 10}},  // per stage, from stage 1 on
      {-1, 10, true, 0, {10, 10, 10}},  // chance constraints sample stage 0 as well
      {3, -1, true, 0, {0, 3, 9}},      // a stage without parameters keeps 0
      {3, 10, false, KXERR_DEFAULT_SAMPLE_SIZES_IN_CONFLICT, {}},
      {-1, -1, false, KXERR_EVENT_TREE_EXCEEDS_MAXIMUM_SCENARIOS, {}},  // the first error stays
  };
  for (const Case &k : cases) {
    EnvModel em;
    load_program(em.model);
    if (k.chance) {
      const int row[] = {2};
      ASSERT_EQ(KXaddChanceConstraint(em.model, 'G', 1, row, 0.75, 0), 0);
    }
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_NSAMPLE_SPAR, k.perSpar), 0);
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_NSAMPLE_STAGE, k.perStage), 0);
    std::vector<int> sizes(3, -7);
    EXPECT_EQ(spc_sample_sizes(em.model->pStocData, sizes.data(), KXERR_EVENT_TREE_EXCEEDS_MAXIMUM_SCENARIOS), k.rc)
        << k.perSpar << " " << k.perStage << " " << k.chance;
    if (k.rc == 0) {
      EXPECT_EQ(sizes, k.sizes) << k.perSpar << " " << k.perStage << " " << k.chance;
    }
  }
}

}  // namespace
