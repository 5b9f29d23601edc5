// Tableau cuts made at tree nodes.  The pool serves the whole tree, and the separators
// below the root read its cuts' slacks with a range (the bound slack) that must hold in
// the whole tree.  A cut added at a node had that range computed over the node's bounds:
// at depth 2 with x1 fixed at 0 the cut -4 x1 - 2 x2 + 2 x4 + x5 >= 3 got range 0, the
// next tableau row over its slack dropped the slack as fixed, and the cut
// x0 - 3 x1 + x3 + x4 <= 1 removed the optimum (x1 = -1): -5 came back instead of -4.6.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_mip_boxed_models.h"
#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace boxedmip;

namespace {

// max 1.5 x0 - x1 - 2 x2 - 2 x3 - 7 x4 + 2 x5 - 8 x6: x1 and x4 have no bounds in the
// model and x0, x2 no lower bound; rows box them to x0 in [-1, 1], x1 in [-1, 0], x2 in
// [0, 1] and x4 in [-1, 0].  The optimum -4.6 is at (0, -1, 1, -1, 0, 2, 1.2).
BoxedModel node_cut_over_a_node_fixed_column() {
  BoxedModel m;
  kxtest::DenseLp &lp = m.lp;
  lp.sense = KX_MAX;
  lp.c = {1.5, -1, -2, -2, -7, 2, -8};
  lp.l = {-kInf, -kInf, -kInf, -1, -kInf, 0, -kInf};
  lp.u = {1, kInf, 1, 2, kInf, 3, kInf};
  lp.a = {{2, 0, 0, 0, 0, 0, 0},  {0, 0, 0, 0, -1, 0, 0},        {0, 0, 0, 0, 0, 0, 1},
          {0, 10.5, 10.5, 3, 0, -6, 7.5}, {0, -1, 0, 0, 0, 0, 0}, {-6, 9, -1.5, -4.5, -7.5, 0, 1.5},
          {0, 0, 2, 0, 0, 0, 0},  {0, 0, 0, 0, 1, 0, 0},         {0, 0, 0, 0, 0, 0, -1},
          {-3, 4, 0, -2, 6, 0, 5}, {0, 1, 0, 0, 0, 0, 0}};
  lp.b = {-2, 0, 0, -6, 0, 0, 0, -1, -2, 3, -1};
  lp.types = "GGGEGLGGGGG";
  m.vtypes = "IIIIIIC";
  m.lo = {-1, -1, 0, -1, -1, 0};
  m.hi = {1, 0, 1, 2, 0, 3};
  return m;
}

// The model the one above was cut down from: nine columns, fourteen rows, optimum -4.6
// (-4.9 came back).
BoxedModel node_cut_nine_columns() {
  BoxedModel m;
  kxtest::DenseLp &lp = m.lp;
  lp.sense = KX_MAX;
  lp.c = {1.5, -4, 2, -1, -2, -2, -7, 2, -8};
  lp.l = {-kInf, -kInf, -kInf, -kInf, -kInf, -1, -kInf, 0, -kInf};
  lp.u = {1, 2, 1, kInf, 1, 2, kInf, 3, kInf};
  lp.a = {{2, 0, 0, 0, 0, 0, 0, 0, 0},          {0, 0, 0, 0, 0, 0, -1, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 1},          {0, 4.5, 0, 10.5, 10.5, 3, 0, -6, 7.5},
          {0, 0, 0, -1, 0, 0, 0, 0, 0},         {-6, 0, 10.5, 9, -1.5, -4.5, -7.5, 0, 1.5},
          {0, -1.5, 0.5, 1, 0, -3, 0, -1.5, 1}, {0, 0, 0, 0, 2, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 1, 0, 0},          {0, 0, 0, 0, 0, 0, 0, 0, -1},
          {0, 1, 0, 0, 0, 0, 0, 0, 0},          {0, 0, 2, 0, 0, 0, 0, 0, 0},
          {-3, 0, -1, 4, 0, -2, 6, 0, 5},       {0, 0, 0, 1, 0, 0, 0, 0, 0}};
  lp.b = {-2, 0, 0, -6, 0, 0, 5, 0, -1, -2, 0, 0, 3, -1};
  lp.types = "GGGEGLLGGGGGGG";
  m.vtypes = "IIIIIIIIC";
  m.lo = {-1, 0, 0, -1, 0, -1, -1, 0};
  m.hi = {1, 2, 1, 0, 1, 2, 0, 3};
  return m;
}

// Presolve and heuristics off, root cuts at their default, and the given cut classes in
// every tree node down to depth 100.
void expect_optimum_with_tree_cuts(const BoxedModel &m, double expected, int treeCuts) {
  ::EnvModel em;
  ASSERT_EQ(mipapi::load_mip(em.model, m.lp, m.vtypes), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TREE, treeCuts), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTDEPTH, 100), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTFREQ, 1), 0);
  // The limit only guards against an endless search; the solves take milliseconds.
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_TIMLIM, 10.0), 0);
  const mipapi::Result r = mipapi::solve(em.model);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, expected, 1e-6);
  ASSERT_EQ(r.x.size(), m.lp.c.size());
  mipapi::expect_rows_met(m.lp, r.x, "tree cuts");
  double obj = 0.0;
  for (size_t j = 0; j < r.x.size(); ++j) {
    obj += m.lp.c[j] * r.x[j];
    EXPECT_GE(r.x[j], m.lp.l[j] - 1e-9) << "column " << j;
    EXPECT_LE(r.x[j], m.lp.u[j] + 1e-9) << "column " << j;
    if (m.vtypes[j] == 'I') {
      EXPECT_NEAR(r.x[j], std::round(r.x[j]), 1e-6) << "column " << j;
    }
  }
  EXPECT_NEAR(obj, r.obj, 1e-6);
}

}  // namespace

TEST(MipTreeCutSlack, CutOverTheSlackOfANodeCutKeepsTheOptimum) {
  const struct {
    const char *what;
    BoxedModel model;
  } models[] = {{"seven columns", node_cut_over_a_node_fixed_column()}, {"nine columns", node_cut_nine_columns()}};
  const struct {
    const char *what;
    int treeCuts;
  } settings[] = {{"tableau and Gomory rows", 0x1000 | 0x100}, {"default classes", 24574}};
  for (const auto &c : models) {
    SCOPED_TRACE(c.what);
    std::vector<double> at;
    ASSERT_NEAR(enumerated_optimum(c.model, &at), -4.6, 1e-9);
    for (const auto &s : settings) {
      SCOPED_TRACE(s.what);
      expect_optimum_with_tree_cuts(c.model, -4.6, s.treeCuts);
    }
  }
}
