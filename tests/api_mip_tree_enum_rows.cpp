// The enumeration heuristic inside the tree's cut rounds.  At a node it enumerates over
// the node's bounds, so a row cutting its enumerated subspace off would hold only below
// that node; such a row in the cut pool cut better points of other subtrees off and the
// search reported a worse point as optimal.  Two small knapsack-like models, each with
// one integer column of range two (a node that narrows it looks binary-only) and one
// continuous column; presolve and the heuristics off so that the tree does the work,
// the gap tolerances tight.  The optima come from enumerating every integer point with
// the continuous column at its best value for it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

using Case = mipapi::MipOptimumCase;

std::vector<Case> cases() {
  std::vector<Case> v;
  {
    Case c{"column 1 in [0, 2]", {}, "IIIIIIIIC", -481.0 / 7.0};
    c.lp.c = {-1, -9, -7, 3, -13, -5, -7, -7, -18};
    c.lp.l.assign(9, 0.0);
    c.lp.u = {1, 2, 1, 1, 1, 1, 1, 1, 3};
    c.lp.a = {{8, 6, 0, 0, 0, -5, -4, 1, 7},
              {-7, 7, 5, -6, 6, 9, 7, 8, 9},
              {0, 7, 4, 5, -5, 8, 0, 6, 4},
              {3, 0, 6, 9, 1, 8, 4, 1, 5}};
    c.lp.types = "LLGL";
    c.lp.b = {22.5, 40.5, 16.5, 21};
    v.push_back(c);
  }
  {
    Case c{"column 8 in [-1, 1]", {}, "IIIIIIIIIIC", -46.875};
    c.lp.c = {-9, -18, -13, -12, 0, -16, 3, -6, -12, -9, -1};
    c.lp.l = {0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0};
    c.lp.u = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3};
    c.lp.a = {{6, 6, 0, 1, -2, 0, 0, 5, 7, 1, 3},
              {0, 7, 0, -5, 0, 5, 0, -5, 0, 0, 0},
              {1, 2, 9, 7, 0, 8, 0, 2, 0, 4, 0},
              {0, 0, 4, -5, 0, 4, 6, -9, 2, 7, 8},
              {0, 0, 3, 3, 4, 3, 0, 0, 9, 8, 4}};
    c.lp.types = "LLLGL";
    c.lp.b = {19, 9, 14.5, 18, 22.5};
    v.push_back(c);
  }
  return v;
}

}  // namespace

TEST(ApiMipTreeEnumRows, NoEnumeratedSubspaceOfANodeIsCutOffElsewhere) {
  for (const Case &k : cases()) {
    SCOPED_TRACE(k.name);
    for (int treeLevel : {-1, 24574}) {
      SCOPED_TRACE("tree cut level " + std::to_string(treeLevel));
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, k.lp, k.types), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_RELOPTTOL, 1e-12), 0);
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_ABSOPTTOL, 1e-9), 0);
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_PEROPTTOL, 1e-12), 0);
      if (treeLevel >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TREE, treeLevel), 0);
      }
      const Result r = solve(em.model);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, k.optimum, 1e-6);
      EXPECT_LE(r.bound, k.optimum + 1e-6);
      expect_rows_met(k.lp, r.x, "point");
      for (int j = 0; j < k.lp.cols(); ++j) {
        if (k.types[j] == 'I') {
          EXPECT_NEAR(r.x[j], std::round(r.x[j]), 1e-6) << j;
        }
      }
    }
  }
}
