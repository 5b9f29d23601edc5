// Clique and GUB cover cuts through KXsolveMIP: on small models whose optimum the cuts
// reach, the root bound (branch limit 0, presolve off, cut level 2) closes the whole gap
// between the relaxation and the optimum, and the full solve reaches the optimum with
// the clique and objective bits on and off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_support.h"

namespace {

struct Root {
  mpstest::EnvModel em;
  int rc = -1;
  double bound = 0.0;
  int clique = -1, gub = -1;
};

void set_common(KXmodel m, int cutLevel) {
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TOP, cutLevel), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TREE, cutLevel), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
  // The feasibility pump's and the enumeration's root incumbents would end the cut
  // rounds early too.
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_FP_MODE, 0), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_ENUM_HEUMODE, 0), 0);
}

// The root of the model at branch limit 0: its best bound and cut counts.
void run_root(Root *r, const kxtest::DenseLp &lp, const std::string &types, int cutLevel) {
  ASSERT_EQ(mipapi::load_mip(r->em.model, lp, types), 0);
  set_common(r->em.model, cutLevel);
  ASSERT_EQ(KXsetModelIntParameter(r->em.model, KX_IPARAM_MIP_BRANCH_LIMIT, 0), 0);
  // With less than ten seconds left the search does not try to settle a small binary
  // model by enumeration before branching, so the root bound shows what the cuts reach.
  ASSERT_EQ(KXsetModelDouParameter(r->em.model, KX_DPARAM_MIP_TIMLIM, 9.0), 0);
  // Plain branch and bound: the root's knapsack reduction would settle a model of at
  // most four rows before its relaxation.
  ASSERT_EQ(KXsetModelIntParameter(r->em.model, KX_IPARAM_MIP_SOLVERTYPE, 1), 0);
  int status = 0;
  r->rc = KXsolveMIP(r->em.model, &status);
  EXPECT_EQ(KXgetInfo(r->em.model, KX_DINFO_MIP_BESTBOUND, &r->bound), 0);
  EXPECT_EQ(KXgetInfo(r->em.model, KX_IINFO_MIP_CLIQUE_CUTS, &r->clique), 0);
  EXPECT_EQ(KXgetInfo(r->em.model, KX_IINFO_MIP_GUB_COVER_CUTS, &r->gub), 0);
}

double full_solve(const kxtest::DenseLp &lp, const std::string &types, int cutLevel) {
  mpstest::EnvModel em;
  EXPECT_EQ(mipapi::load_mip(em.model, lp, types), 0);
  set_common(em.model, cutLevel);
  const mipapi::Result r = mipapi::solve(em.model);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  return r.obj;
}

// max sum x_i over ten binaries with x_i + x_j <= 1 for all 45 pairs: LP 5, optimum 1.
kxtest::DenseLp pairs10() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c.assign(10, 1.0);
  for (int i = 0; i < 10; ++i)
    for (int j = i + 1; j < 10; ++j) {
      std::vector<double> row(10, 0.0);
      row[i] = row[j] = 1.0;
      lp.a.push_back(row);
      lp.b.push_back(1.0);
      lp.types += 'L';
    }
  lp.l.assign(10, 0.0);
  lp.u.assign(10, 1.0);
  return lp;
}

// max 2.1a + 3.1b + 3.9c with a + b <= 1, b + c <= 1, a + c <= 1: LP 4.55, optimum 3.9.
kxtest::DenseLp triangle() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {2.1, 3.1, 3.9};
  lp.a = {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
  lp.b = {1, 1, 1};
  lp.types = "LLL";
  lp.l.assign(3, 0.0);
  lp.u.assign(3, 1.0);
  return lp;
}

// max 1.3x1 + x2 + 1.3x3 + x4 + 1.3x5 + x6, three GUBs x1 + x2, x3 + x4, x5 + x6 <= 1 and
// the knapsack 5x1 + 4x2 + 5x3 + 4x4 + 5x5 + 4x6 <= 11: LP 2.86, optimum 2.6.
kxtest::DenseLp gub_knapsack() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {1.3, 1, 1.3, 1, 1.3, 1};
  lp.a = {{1, 1, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0}, {0, 0, 0, 0, 1, 1}, {5, 4, 5, 4, 5, 4}};
  lp.b = {1, 1, 1, 11};
  lp.types = "LLLL";
  lp.l.assign(6, 0.0);
  lp.u.assign(6, 1.0);
  return lp;
}

}  // namespace

TEST(MipCliqueGub, RootBoundClosesTheGapOnHandModels) {
  struct Case {
    const char *name;
    kxtest::DenseLp lp;
    std::string types;
    double optimum;
    bool gubCuts;
    bool rootGap;  // the root without cuts leaves a gap (models of at most five binaries
                   // are solved without cut rounds)
  };
  const Case cases[] = {
      {"pairs", pairs10(), "BBBBBBBBBB", 1.0, false, true},
      {"triangle", triangle(), "BBB", 3.9, false, false},
      {"gub knapsack", gub_knapsack(), "BBBBBB", 2.6, true, true},
  };
  for (const Case &c : cases) {
    Root plain, cut;
    run_root(&plain, c.lp, c.types, 0);
    run_root(&cut, c.lp, c.types, 2);
    if (c.rootGap) {
      EXPECT_GT(plain.bound, c.optimum + 0.1) << c.name << ": the relaxation leaves a gap";
    }
    EXPECT_NEAR(cut.bound, c.optimum, 1e-6) << c.name;
    if (c.gubCuts) {
      EXPECT_GE(cut.gub, 1) << c.name;
    }
    for (int level : {0, 2, 2 | 0x800, 24574})
      EXPECT_NEAR(full_solve(c.lp, c.types, level), c.optimum, 1e-6) << c.name << " level " << level;
  }
}
