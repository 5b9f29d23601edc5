// A warm primal re-solve after cost edits on the kept work.  The model has one column,
// C1, with entries from 1e-6 to 20 and two rows of terms 6e4 beside a row of 1e-3: min
// E5 + F5 subject to 1e-6 C1 - E5 + F5 = -0.001 and rows that keep C1 at most -1500 + E4/20
// and at least 3000 - E3/20 and 4000 - E2/2e-5, C1 in (-inf, 3000] (its lower bound of 3000
// freed after the first solve).  The first solve puts cost 1 on every E and F column,
// which sets the cost scale; the edits then keep only E5 and F5 in the objective, whose
// scaled costs come out near the optimality tolerance.  The optimum is 0 at C1 = -1000;
// the primal re-solve stopped at C1 = 3000 with 0.004, its reduced cost of 1e-6 (ten times
// the tolerance) passing as 6.25e-8 in the scaled work.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "kavor.h"
#include "test_paths.h"

namespace {

struct EditCase {
  const char *name;
  const char *file;  // the minimisation, or the maximisation of the negated costs
  int sense;         // objective sense of the file
  int method;        // method of the re-solve
};

constexpr const char *kMin = "lp_edited_costs_small_entries.mps";
constexpr const char *kMax = "lp_edited_costs_small_entries_max.mps";

void PrintTo(const EditCase &c, std::ostream *os) { *os << c.name; }

class EditedCostsWarmSolve : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditedCostsWarmSolve, ReachesTheOptimumOfTheEditedCosts) {
  const EditCase c = GetParam();
  const double s = c.sense == KX_MAX ? -1.0 : 1.0;
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel m = KXcreateModel(env, &err);
  ASSERT_NE(m, nullptr);
  const std::string file = std::string(KAVOR_TEST_DATA) + "/" + c.file;
  ASSERT_EQ(KXreadMPSFile(m, file.c_str(), 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);

  const int n = 10;
  std::vector<int> all = {2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<double> one(all.size(), s);
  ASSERT_EQ(KXmodifyObjective(m, static_cast<int>(all.size()), all.data(), one.data()), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);

  std::vector<int> off = {2, 3, 4, 5, 6, 8};
  std::vector<double> zero(off.size(), 0.0);
  ASSERT_EQ(KXmodifyObjective(m, static_cast<int>(off.size()), off.data(), zero.data()), 0);
  const int c1 = 1;
  const double freeLower = -1e30;
  ASSERT_EQ(KXmodifyLowerBounds(m, 1, &c1, &freeLower), 0);
  ASSERT_EQ(KXoptimize(m, c.method, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);

  double obj = 1.0, dinf = 1.0;
  ASSERT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &obj), 0);
  ASSERT_EQ(KXgetInfo(m, KX_DINFO_DINFEAS, &dinf), 0);
  EXPECT_NEAR(obj, 0.0, 1e-9);
  std::vector<double> x(n), d(n);
  ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  ASSERT_EQ(KXgetReducedCosts(m, d.data()), 0);
  EXPECT_NEAR(x[1], -1000.0, 1e-6);
  // Optimality in the model's units: C1 has only its upper bound, and it lies below it.
  EXPECT_LE(dinf, 1e-7);
  EXPECT_LE(std::fabs(d[1]), 1e-7);

  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

INSTANTIATE_TEST_SUITE_P(Senses, EditedCostsWarmSolve,
                         ::testing::Values(EditCase{"MinPrimal", kMin, KX_MIN, KX_METHOD_PRIMAL_SIMPLEX},
                                           EditCase{"MaxPrimal", kMax, KX_MAX, KX_METHOD_PRIMAL_SIMPLEX},
                                           EditCase{"MinDual", kMin, KX_MIN, KX_METHOD_DUAL_SIMPLEX}),
                         [](const ::testing::TestParamInfo<EditCase> &i) {
                           return std::string(i.param.name);
                         });

}  // namespace
