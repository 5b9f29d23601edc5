// Reduced-cost fixing below the root narrows continuous columns for a node's subtree
// only.  Market-split rows with penalised deviation columns: deep in the tree a
// deviation column gets a tighter upper bound twice on one path, the second time while
// the node itself holds the first; the bound must still be lifted when the search
// leaves that subtree, or the node holding the optimum is lost.  Each model is solved
// under the strong-branching settings that lead the search there and at the defaults;
// the optimum is known by enumeration of the 2^7 * 3^2 integer assignments, each with
// its deviation columns at their least cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"

namespace {

struct Fixture {
  const char *name;
  int sense;
  double optimum;
};

// 9 integer columns (x3, x7 general in [-1, 1], the others binary) and the deviation
// columns d0+, d0-, d1+, d1- of the two equality rows.
const double kRow0[] = {34, 31, 23, 23, 88, 31, 49, 49, 5, 1, -1, 0, 0};
const double kRow1[] = {2, 33, 44, 2, 76, 54, 11, 79, 61, 0, 0, 1, -1};
const double kCost[] = {-2, 3, 0, -3, 3, 1, 0, 2, -1, 2, 4, 1, 5};
const double kLower[] = {0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0};
const double kUpper[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 50, 1e30, 50, 1e30};
const double kRhs[] = {166, 181};
const int kCols = 13, kRows = 2;

void load(KXmodel m, int sense) {
  std::vector<int> starts, rows;
  std::vector<double> vals, cost;
  for (int j = 0; j < kCols; ++j) {
    starts.push_back(static_cast<int>(rows.size()));
    for (int i = 0; i < kRows; ++i) {
      const double a = i == 0 ? kRow0[j] : kRow1[j];
      if (a == 0) continue;
      rows.push_back(i);
      vals.push_back(a);
    }
    cost.push_back(sense * kCost[j]);
  }
  starts.push_back(static_cast<int>(rows.size()));
  ASSERT_EQ(0, KXloadLPData(m, kRows, kCols, sense, 0.0, cost.data(), kRhs, "EE",
                            static_cast<int>(rows.size()), starts.data(), nullptr, vals.data(),
                            rows.data(), kLower, kUpper));
  ASSERT_EQ(0, KXloadVarType(m, "BBBIBBBIBCCCC"));
}

}  // namespace

TEST(MipSubtreeContinuousBounds, OptimumHoldsUnderStrongBranchingSettings) {
  const Fixture fixtures[] = {{"minimise", KX_MIN, 4.0}, {"maximise", KX_MAX, -4.0}};
  const struct {
    const char *name;
    int param, value;
  } settings[] = {{"defaults", 0, 0},
                  {"strong branching off", KX_IPARAM_MIP_STRONGBRANCHLEVEL, 0},
                  {"strong branching level 1", KX_IPARAM_MIP_STRONGBRANCHLEVEL, 1},
                  {"no strong-branching candidates", KX_IPARAM_MIP_STRONGBRANCHDONUM, 0}};
  for (const Fixture &f : fixtures) {
    for (const auto &s : settings) {
      SCOPED_TRACE(std::string(f.name) + ", " + s.name);
      int err = 0;
      KXenv env = KXcreateEnv(&err);
      ASSERT_NE(nullptr, env);
      KXmodel m = KXcreateModel(env, &err);
      ASSERT_NE(nullptr, m);
      load(m, f.sense);
      ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_MIP_PRINTLEVEL, 0));
      if (s.param) {
        ASSERT_EQ(0, KXsetModelIntParameter(m, s.param, s.value));
      }
      int status = -1;
      EXPECT_EQ(0, KXsolveMIP(m, &status));
      EXPECT_EQ(KX_STATUS_OPTIMAL, status);
      double obj = 0.0, bound = 0.0;
      std::vector<double> x(kCols);
      ASSERT_EQ(0, KXgetMIPSolution(m, &obj, x.data()));
      EXPECT_NEAR(f.optimum, obj, 1e-6);
      ASSERT_EQ(0, KXgetInfo(m, KX_DINFO_MIP_BESTBOUND, &bound));
      EXPECT_LE(f.sense * (bound - f.optimum), 1e-6);
      // The point: integral, within its bounds, on both rows, at the reported value.
      double value = 0.0, act0 = 0.0, act1 = 0.0;
      for (int j = 0; j < kCols; ++j) {
        if (j < 9) {
          EXPECT_NEAR(std::round(x[j]), x[j], 1e-6) << j;
        }
        EXPECT_GE(x[j], kLower[j] - 1e-6) << j;
        EXPECT_LE(x[j], kUpper[j] + 1e-6) << j;
        value += f.sense * kCost[j] * x[j];
        act0 += kRow0[j] * x[j];
        act1 += kRow1[j] * x[j];
      }
      EXPECT_NEAR(kRhs[0], act0, 1e-6);
      EXPECT_NEAR(kRhs[1], act1, 1e-6);
      EXPECT_NEAR(obj, value, 1e-6);
      KXdeleteModel(&m);
      KXdeleteEnv(&env);
    }
  }
}
