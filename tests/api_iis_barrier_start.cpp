// KXfindIIS with the barrier method for its first solves (KX_IPARAM_IIS_TOPOPT 3).  A
// barrier solve that ends infeasible leaves no basis: under the norms that keep the
// working model infeasible (L-one (org), L-one (bnd)) the searches start from the basis
// they loaded before that solve, and a model that holds no basis of its own (solved by
// the barrier) gets one from the primal simplex after the barrier re-solve.
#include <gtest/gtest.h>

#include <string>

#include "api_iis_support.h"

namespace {

using namespace iis_test;

struct BarrierStartCase {
  int method, norm;
};

// Model A's one IIS: r1, r3 and the lower bound of x.
void expect_iis_of_model_a(KXenv env, KXmodel m, const kxtest::DenseLp &lp) {
  const Iis iis = get_iis(m);
  EXPECT_EQ(iis.sorted_rows(), (std::vector<int>{1, 3}));
  ASSERT_EQ(iis.bndsN, 1);
  EXPECT_EQ(iis.cols[0], 0);
  EXPECT_EQ(iis.types[0], -1);
  expect_irreducible(env, lp, iis, true);
}

TEST(IisBarrierStart, FirstSolveWithoutBasisStillFindsTheIis) {
  const BarrierStartCase cases[] = {
      {1, 3}, {1, 4}, {3, 0}, {3, 4}, {4, 0}, {4, 3}, {4, 4}, {1, 1}, {4, 1},
  };
  for (const BarrierStartCase &c : cases) {
    SCOPED_TRACE("method " + std::to_string(c.method) + " norm " + std::to_string(c.norm));
    EnvModel em;
    const kxtest::DenseLp lp = model_a();
    ASSERT_EQ(load_and_solve(em.model, lp), KX_STATUS_INFEASIBLE);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_TOPOPT, KX_METHOD_BARRIER), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, c.method), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_INFEAS_NORM, c.norm), 0);
    ASSERT_EQ(KXfindIIS(em.model, 3), 0);
    expect_iis_of_model_a(em.env, em.model, lp);
  }
}

TEST(IisBarrierStart, ModelSolvedByTheBarrierGetsABasis) {
  for (const int norm : {1, 3}) {
    SCOPED_TRACE("norm " + std::to_string(norm));
    EnvModel em;
    const kxtest::DenseLp lp = model_a();
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
    ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_TOPOPT, KX_METHOD_BARRIER), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_INFEAS_NORM, norm), 0);
    ASSERT_EQ(KXfindIIS(em.model, 3), 0);
    expect_iis_of_model_a(em.env, em.model, lp);
  }
}

}  // namespace
