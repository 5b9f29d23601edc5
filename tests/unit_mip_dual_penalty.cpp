// Dual penalties of branching candidates: on a small model the penalties are the exact
// objective increases of the children; on the root relaxation of p0033 every
// basic fractional candidate's penalties stay at or below the increases of the optima
// of its two children; the evaluation seeds unobserved pseudo-costs and returns a
// candidate whose smaller penalty passes the threshold; a lower bound that the tableau
// row implies under the other columns' bounds is recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/tree/search.h"
#include "mip/tree/strong_branch.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// min 2x + 3y, x + y >= 1.5, x integer in [0, 5], y in [0, 1]: the relaxation has x = 1.5
// basic; x <= 1 costs 0.5 (y rises to 0.5), x >= 2 costs 1 (the surplus opens).
struct Small {
  MipWork t;
  BnbContext &c;
  Small() : c(*t.ctx) {
    EXPECT_EQ(t.load(miptest::rows({{1, 1}}, "G", {1.5}, {2, 3}, {0, 0}, {5, 1}), "IC"), 0);
    EXPECT_EQ(t.setup(), 0);
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
    const int st = t.solve_root();
    EXPECT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
    EXPECT_EQ(cut_fetch_lp_solution(&c.node_lp, &c, 1, c.iwork), 0);
  }
};

// The optimum of the MIP read from file with column j's bounds set to [lo, up]; 1e30 when
// that child has no integer solution.
double child_optimum(const std::string &file, int j, double lo, double up) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  double obj = 1e30;
  EXPECT_EQ(KXreadMPSFile(m, file.c_str(), 0), 0);
  EXPECT_EQ(KXmodifyLowerBounds(m, 1, &j, &lo), 0);
  EXPECT_EQ(KXmodifyUpperBounds(m, 1, &j, &up), 0);
  int st = 0;
  EXPECT_EQ(KXsolveMIP(m, &st), 0);
  if (st == KX_STATUS_OPTIMAL) {
    EXPECT_EQ(KXgetMIPSolution(m, &obj, nullptr), 0);
  }
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
  return obj;
}

}  // namespace

TEST(MipDualPenalty, PenaltiesOfASmallModelAreTheChildIncreases) {
  Small S;
  ASSERT_NEAR(S.c.node_lp.x[0], 1.5, 1e-9);
  double down = -2, up = -2;
  ASSERT_EQ(branch_dual_penalty_pair(&S.c, 0, 0.5, &down, &up), 0);
  EXPECT_NEAR(down, 0.5, 1e-9);
  EXPECT_NEAR(up, 1.0, 1e-9);
  // The evaluation: nothing observed yet, so both pseudo-costs start from the penalties
  // per unit, and without an incumbent a smaller penalty above the threshold settles it.
  BnbContext &c = S.c;
  const int k = c.ipdata.colToInt[0];
  c.ipdata.intColMarks[k] &= static_cast<std::uint8_t>(~15u);
  int col[1] = {0}, fl[1] = {1}, verdict = -1, changes = -1;
  double fr[1] = {0.5};
  float pmin = 0, pmax = 0;
  c.bnb_status = 0;
  c.use_cutoff = 0;
  EXPECT_EQ(branch_dual_penalties(&c, 0, 1, col, fl, fr, 0.4, 1, &pmin, &pmax, &verdict, -1, &changes), 0);
  EXPECT_NEAR(pmin, 0.5, 1e-6);
  EXPECT_NEAR(pmax, 1.0, 1e-6);
  EXPECT_EQ(verdict, 0);
  // The tableau row x + y + s = 1.5 (s <= 0, y <= 1) implies x >= 0.5: the lower bound 1
  // holds globally at the root.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(c.ipdata.intLower[k], 1);
  EXPECT_EQ(c.col_lb[0], 1.0);
  EXPECT_NEAR(c.ipdata.costScoreB[k], 1.0, 1e-6);  // 0.5 over the down distance 0.5
  EXPECT_NEAR(c.ipdata.costScoreA[k], 2.0, 1e-6);  // 1.0 over the up distance 0.5
  EXPECT_TRUE(c.ipdata.intColMarks[k] & 8u);
  // A threshold above the smaller penalty proposes nothing; an observed direction keeps
  // its pseudo-cost.
  c.ipdata.intColMarks[k] = static_cast<std::uint8_t>(1u);
  c.ipdata.costScoreA[k] = 7.0f;
  EXPECT_EQ(branch_dual_penalties(&c, 0, 1, col, fl, fr, 0.6, 1, &pmin, &pmax, &verdict, -1, &changes), -1);
  EXPECT_EQ(c.ipdata.costScoreA[k], 7.0f);
}

// An integer column that moves at all moves by a whole unit, so the penalties bound the
// children's integer optima (not only their relaxations).
TEST(MipDualPenalty, PenaltiesNeverExceedTheIncreaseOfTheChildOptimaOnP0033) {
  const std::string file = std::string(KAVOR_TEST_DATA) + "/p0033.mps";
  MipWork t;
  ASSERT_EQ(KXreadMPSFile(t.m, file.c_str(), 0), 0);
  ASSERT_EQ(t.setup(), 0);
  BnbContext &c = *t.ctx;
  ASSERT_EQ(bnb_tree_start(&c, 0), 0);
  const int st = t.solve_root();
  ASSERT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
  ASSERT_EQ(cut_fetch_lp_solution(&c.node_lp, &c, 1, c.iwork), 0);
  const int n = c.lpdata.nCols;
  const double z = c.node_lp.objective, tol = 1e-6 * (1.0 + std::fabs(z));
  int checked = 0, positive = 0;
  for (int j = 0; j < n; ++j) {
    if (c.ipdata.colToInt[j] < 0) continue;
    const double xj = c.node_lp.x[j], f = xj - std::floor(xj);
    if (f < 1e-6 || f > 1 - 1e-6) continue;
    double down = -1, up = -1;
    if (branch_dual_penalty_pair(&c, j, f, &down, &up) < 0) continue;
    const double zd = child_optimum(file, j, c.work_model->padL[j], std::floor(xj));
    const double zu = child_optimum(file, j, std::ceil(xj), c.work_model->padU[j]);
    EXPECT_LE(down, zd - z + tol) << "column " << j;
    EXPECT_LE(up, zu - z + tol) << "column " << j;
    positive += (down > tol) + (up > tol);
    ++checked;
  }
  EXPECT_GE(checked, 2);
  EXPECT_GE(positive, 2);
}
