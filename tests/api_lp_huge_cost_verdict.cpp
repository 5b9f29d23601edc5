// Netlib LPs (from KAVOR_DATA_DIR's lp folder) whose costs are edited so that a quarter
// of the columns cost between 1e9 and 1.8e19 more.  Costs do not change feasibility, and
// every such model keeps a finite optimum (the costs of its recession directions stay
// non-negative).  Beside costs that large the reduced costs the primal simplex updates
// drift by more than the optimality tolerance: a column with a true reduced cost of
// +0.002 priced at -0.03, nothing blocked it, and the solve said "unbounded" at the
// optimal point, warm after the edit or cold from a fresh read.  The dual simplex
// likewise took a dual infeasibility left by that rounding for the fall of the
// objective along a ray and ended "infeasible or unbounded".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

std::string lp_model(const char *name) {
  const char *d = std::getenv("KAVOR_DATA_DIR");
  if (!d || !*d) return "";
  const std::string p = std::string(d) + "/lp/" + name;
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? p : "";
}

int num_vars(KXmodel m) {
  int n = 0;
  KXgetInfo(m, KX_IINFO_NUM_VARS, &n);
  return n;
}

// Every fourth column or so (seeded) gets 0.8 c_j plus one of {offset, 0, 1}.
void edit_costs(KXmodel m, double offset) {
  const int n = num_vars(m);
  std::vector<double> c(static_cast<size_t>(n));
  ASSERT_EQ(KXgetLPData(m, nullptr, nullptr, c.data(), nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr),
            0);
  std::mt19937 g(122);
  std::vector<int> cols;
  std::vector<double> vals;
  for (int j = 0; j < n; ++j) {
    if (g() % 4 != 0) continue;
    const unsigned k = static_cast<unsigned>(g() % 3);
    cols.push_back(j);
    vals.push_back(c[j] * 0.8 + (k == 0 ? offset : static_cast<double>(k) - 1.0));
  }
  ASSERT_EQ(KXmodifyObjective(m, static_cast<int>(cols.size()), cols.data(), vals.data()), 0);
}

// c'x of the solve's point on the model's own costs.
double point_cost(KXmodel m) {
  const int n = num_vars(m);
  std::vector<double> c(static_cast<size_t>(n)), x(static_cast<size_t>(n));
  KXgetLPData(m, nullptr, nullptr, c.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr, nullptr);
  EXPECT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  double s = 0.0;
  for (int j = 0; j < n; ++j) s += c[j] * x[j];
  return s;
}

struct HugeCostCase {
  const char *model;
  double offset;
  int method;
  bool warm;      // solve, edit, solve again from the kept basis
  double optimum; // 0: the edited model is unbounded
};

// Optima: the edited models solved lexicographically with Clp (first the sum of the
// columns carrying the offset, then the rest at that sum), which for these offsets is
// also the optimum of the weighted sum; the 1e9 one agrees with a direct Clp solve.
// finnis is a control: its edit opens a ray of cost -2.67 per unit.
const HugeCostCase kCases[] = {
    {"bandm.mps", 1e15, KX_METHOD_DUAL_SIMPLEX, false, 1.25947956434924e+17},
    {"brandy.mps", 1e9, KX_METHOD_PRIMAL_SIMPLEX, false, 67706359372.6197},
    {"brandy.mps", 1e9, KX_METHOD_DUAL_SIMPLEX, false, 67706359372.6197},
    {"brandy.mps", 1e12, KX_METHOD_PRIMAL_SIMPLEX, true, 67706352759032.6},
    {"brandy.mps", 1e15, KX_METHOD_PRIMAL_SIMPLEX, false, 6.77063527524192e+16},
    {"brandy.mps", 1e15, KX_METHOD_PRIMAL_SIMPLEX, true, 6.77063527524192e+16},
    {"brandy.mps", 1e15, KX_METHOD_DUAL_SIMPLEX, false, 6.77063527524192e+16},
    {"brandy.mps", 1e15, KX_METHOD_DUAL_SIMPLEX, true, 6.77063527524192e+16},
    {"scfxm1.mps", 1.8446744073709552e19, KX_METHOD_PRIMAL_SIMPLEX, false,
     1.24729037646247e+21},
    {"scfxm1.mps", 1.8446744073709552e19, KX_METHOD_PRIMAL_SIMPLEX, true,
     1.24729037646247e+21},
    {"bandm.mps", 1.8446744073709552e19, KX_METHOD_PRIMAL_SIMPLEX, false,
     2.32332970968016e+21},
    {"bandm.mps", 1.8446744073709552e19, KX_METHOD_PRIMAL_SIMPLEX, true,
     2.32332970968016e+21},
    {"bandm.mps", 1.8446744073709552e19, KX_METHOD_DUAL_SIMPLEX, true,
     2.32332970968016e+21},
    // Warm after the edit, brandy's last candidates cost nothing along their rays; one
    // priced at -4.8e-7 from an entry of 4e-16 (noise) times a basic cost of 1e9.
    {"brandy.mps", 1e9, KX_METHOD_PRIMAL_SIMPLEX, true, 67706359372.6197},
    {"brandy.mps", 1e9, KX_METHOD_DUAL_SIMPLEX, true, 67706359372.6197},
    {"scorpion.mps", 1.8446744073709552e19, KX_METHOD_PRIMAL_SIMPLEX, false,
     4.37776371777073e+19},
    // Optimal ends whose reduced costs miss dual feasibility only by the rounding of
    // terms of 1e12 and more; the unscaled re-solve that miss called for failed.
    {"brandy.mps", 1e12, KX_METHOD_PRIMAL_SIMPLEX, false, 67706352759032.6},
    {"brandy.mps", 1e12, KX_METHOD_DUAL_SIMPLEX, false, 67706352759032.6},
    {"brandy.mps", 1e12, KX_METHOD_DUAL_SIMPLEX, true, 67706352759032.6},
    {"perold.mps", 1e15, KX_METHOD_DUAL_SIMPLEX, true, 1.06868563449056e+20},
    {"pilot4.mps", 1.8446744073709552e19, KX_METHOD_PRIMAL_SIMPLEX, false,
     9.02576614210046e+20},
    {"finnis.mps", 1e6, KX_METHOD_PRIMAL_SIMPLEX, false, 0.0},
    {"finnis.mps", 1e15, KX_METHOD_PRIMAL_SIMPLEX, true, 0.0},
};

class LpHugeCostVerdict : public ::testing::TestWithParam<HugeCostCase> {};

TEST_P(LpHugeCostVerdict, BoundedEditKeepsItsOptimum) {
  const HugeCostCase &c = GetParam();
  const std::string path = lp_model(c.model);
  if (path.empty()) GTEST_SKIP() << "no lp folder under KAVOR_DATA_DIR";
  EnvModel f;
  ASSERT_NE(f.model, nullptr);
  ASSERT_EQ(KXreadMPSFile(f.model, path.c_str(), 1), 0);
  int status = -1;
  if (c.warm) {
    ASSERT_EQ(KXoptimize(f.model, c.method, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  }
  edit_costs(f.model, c.offset);
  ASSERT_EQ(KXoptimize(f.model, c.method, &status), 0);
  if (c.optimum == 0.0) {
    EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
    return;
  }
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetObjective(f.model, &obj), 0);
  EXPECT_NEAR(obj, c.optimum, 1e-8 * std::fabs(c.optimum));
  EXPECT_NEAR(point_cost(f.model), c.optimum, 1e-8 * std::fabs(c.optimum));
}

INSTANTIATE_TEST_SUITE_P(EditedNetlib, LpHugeCostVerdict, ::testing::ValuesIn(kCases));

}  // namespace
