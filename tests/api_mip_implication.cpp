// Implication-family cuts through KXsolveMIP: on a plant-location model whose relaxation
// aggregates the customers' demands under one capacity row per plant, the
// disaggregation cuts x_ij <= y_i close the gap at the root, and the full solve reaches
// the optimum with the family's bits on and off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_support.h"

namespace {

void set_common(KXmodel m, int cutLevel) {
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TOP, cutLevel), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TREE, cutLevel), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_FP_MODE, 0), 0);
}

// Two plants (opening cost 10, binaries y1, y2), three customers with x_ij in [0, 1],
// costs c_1j = (1, 6, 3) and c_2j = (6, 1, 4); sum_i x_ij = 1 and sum_j x_ij <= 3 y_i.
// Columns: x11 x12 x13 x21 x22 x23 y1 y2, then four binaries of cost 1 in no row (the
// solve runs no cut rounds on models of at most five binaries).  LP 15, optimum 20
// (plant 1 alone).
kxtest::DenseLp plants() {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {1, 6, 3, 6, 1, 4, 10, 10, 1, 1, 1, 1};
  lp.a = {{1, 0, 0, 1, 0, 0, 0, 0},  {0, 1, 0, 0, 1, 0, 0, 0},  {0, 0, 1, 0, 0, 1, 0, 0},
          {1, 1, 1, 0, 0, 0, -3, 0}, {0, 0, 0, 1, 1, 1, 0, -3}};
  for (std::vector<double> &row : lp.a) row.resize(12, 0.0);
  lp.b = {1, 1, 1, 0, 0};
  lp.types = "EEELL";
  lp.l.assign(12, 0.0);
  lp.u.assign(12, 1.0);
  return lp;
}

struct Root {
  double bound = 0.0;
  int disagg = -1;
};

Root root(const kxtest::DenseLp &lp, const std::string &types, int cutLevel) {
  mpstest::EnvModel em;
  Root r;
  EXPECT_EQ(mipapi::load_mip(em.model, lp, types), 0);
  set_common(em.model, cutLevel);
  EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_BRANCH_LIMIT, 0), 0);
  // Under ten seconds left the search does not settle a small binary model by
  // enumeration before branching, so the root bound shows what the cuts reach.
  EXPECT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_TIMLIM, 9.0), 0);
  int status = 0;
  (void)KXsolveMIP(em.model, &status);
  EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_BESTBOUND, &r.bound), 0);
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_DISAGG_CUTS, &r.disagg), 0);
  return r;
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

}  // namespace

TEST(MipImplication, DisaggregationClosesThePlantLocationGap) {
  const kxtest::DenseLp lp = plants();
  const std::string types = "CCCCCCBBBBBB";
  const Root plain = root(lp, types, 0);
  EXPECT_NEAR(plain.bound, 15.0, 1e-6);
  const Root cut = root(lp, types, 0x20);
  EXPECT_NEAR(cut.bound, 20.0, 1e-6);
  EXPECT_GE(cut.disagg, 1);
  for (int level : {0, 0x20, 4 | 0x20 | 0x200, 24574})
    EXPECT_NEAR(full_solve(lp, types, level), 20.0, 1e-6) << "level " << level;
}
