// IIS of a model with integers under the elastic objective norms, once the bound
// search has freed the integer columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_iis_support.h"

namespace {

using iis_test::Iis;
using iis_test::kInf;

// x0 in [-2, 1], x1 >= 2, both integer; r0: -4 x0 + 4 x1 = 9, r1: -4 x1 <= -6.  r0
// has no integer solution whatever the bounds (4 does not divide 9), so r0 alone is
// the IIS and no bound is needed.  With the bounds dropped, branch and bound on the
// least violation of r0 never closes: every node's relaxation reaches 0 along
// x1 = x0 + 2.25 while every integer point violates r0 by at least 1.
kxtest::DenseLp free_integer_equation() {
  kxtest::DenseLp lp;
  lp.c = {-3, 1};
  lp.l = {-2, 2};
  lp.u = {1, kInf};
  lp.b = {9, -6};
  lp.types = "EL";
  lp.a = {{-4, 4}, {0, -4}};
  return lp;
}

// Status of a fresh MIP solve of lp restricted to rows and, when bounds is set, to
// the listed bounds (every other bound free); presolve as given.
int solve_subset(KXenv env, const kxtest::DenseLp &lp, const std::vector<int> &rows,
                 const Iis *bounds, int preLevel) {
  const kxtest::DenseLp sub =
      bounds ? iis_test::subset_lp(lp, rows, bounds->cols, bounds->types, true)
             : iis_test::subset_lp(lp, rows, {}, {}, false);
  int err = 0;
  KXmodel m = KXcreateModel(env, &err);
  EXPECT_NE(m, nullptr);
  EXPECT_EQ(kxtest::load(m, sub), 0);
  EXPECT_EQ(KXloadVarType(m, std::string(lp.cols(), 'I').c_str()), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, preLevel), 0);
  int status = -1;
  EXPECT_EQ(KXsolveMIP(m, &status), 0);
  KXdeleteModel(&m);
  return status;
}

struct Case {
  int norm;
  int level;
};

class IisMipElasticNorm : public ::testing::TestWithParam<Case> {};

TEST_P(IisMipElasticNorm, FreedIntegerColumnsStillGetAVerdict) {
  const Case c = GetParam();
  EnvModel em;
  KXmodel m = em.model;
  const kxtest::DenseLp lp = free_integer_equation();
  ASSERT_EQ(kxtest::load(m, lp), 0);
  ASSERT_EQ(KXloadVarType(m, "II"), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_INFEAS_NORM, c.norm), 0);
  int status = -1;
  ASSERT_EQ(KXsolveMIP(m, &status), 0);
  ASSERT_EQ(status, KX_STATUS_INFEASIBLE);

  ASSERT_EQ(KXfindIIS(m, c.level), 0);
  const Iis iis = iis_test::get_iis(m);
  const bool rowsAnalysed = (c.level & 1) != 0;
  const std::vector<int> rows = rowsAnalysed ? iis.sorted_rows() : std::vector<int>{0, 1};
  if (rowsAnalysed) {
    EXPECT_EQ(rows, std::vector<int>({0}));
  }
  EXPECT_TRUE(iis.cols.empty()) << iis.cols.size() << " bounds listed";

  // The set is infeasible as an integer model, by the solver with and without its
  // presolve, and r1, the model without r0, is feasible.
  for (int pre : {0, 126}) {
    EXPECT_EQ(solve_subset(em.env, lp, rows, &iis, pre), KX_STATUS_INFEASIBLE) << pre;
    EXPECT_EQ(solve_subset(em.env, lp, {1}, nullptr, pre), KX_STATUS_OPTIMAL) << pre;
  }
  const kxtest::DenseLp after = iis_test::read_lp(m);
  EXPECT_EQ(after.l, lp.l);
  EXPECT_EQ(after.u, lp.u);
  EXPECT_EQ(after.c, lp.c);
}

// Norms 1 and 2 weigh the violation in the objective; 3 and 4 judge by the status
// alone and are the reference.  Level 2 tests the bounds under every row, 3 the
// bounds under the rows found, 10 adds the sufficient-bound search.
INSTANTIATE_TEST_SUITE_P(IisMip, IisMipElasticNorm,
                         ::testing::Values(Case{1, 2}, Case{2, 2}, Case{1, 10}, Case{2, 10},
                                           Case{1, 3}, Case{2, 3}, Case{3, 2}, Case{4, 2}),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           return "norm" + std::to_string(info.param.norm) + "_level" +
                                  std::to_string(info.param.level);
                         });

}  // namespace
