// Global solves that rest on the relaxations of the normal operators and on the cuts of
// the convex model: the maximum of the normal cdf, and a disk whose row, declared
// convex, gets gradient cuts at the relaxation points without costing boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

struct GopRunResult {
  int status = -1, boxes = -1;
  double obj = 0.0, bound = 0.0;
  std::vector<double> x;
};

GopRunResult solve(InstModel &im, int property) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  GopRunResult r;
  EXPECT_EQ(im.load(m), 0);
  if (property >= 0) {
    EXPECT_EQ(KXsetConstraintProperty(m, 0, property), 0);
  }
  EXPECT_EQ(KXsolveGOP(m, &r.status), 0);
  EXPECT_EQ(KXgetInfo(m, KX_DINFO_GOP_OBJ, &r.obj), 0);
  EXPECT_EQ(KXgetInfo(m, KX_DINFO_GOP_BESTBOUND, &r.bound), 0);
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_GOP_BOX, &r.boxes), 0);
  r.x.assign(static_cast<size_t>(im.nVars), 0.0);
  EXPECT_EQ(KXgetPrimalSolution(m, r.x.data()), 0);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
  return r;
}

}  // namespace

TEST(GopCuts, MaximumOfTheNormalCdf) {
  InstModel im;
  im.nVars = 1;
  im.sense = KX_MAX;
  im.objective = Code().var(0).op(EP_PSN);
  im.lower = {-5};
  im.upper = {1};
  im.start = {-4};
  const GopRunResult r = solve(im, -1);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, 0.841344746, 1e-8);
  EXPECT_NEAR(r.x[0], 1.0, 1e-6);
  EXPECT_GE(r.bound, r.obj - 1e-6);
}

TEST(GopCuts, DeclaredConvexRowKeepsTheOptimumInNoMoreBoxes) {
  InstModel im;
  im.nVars = 2;
  im.numbers = {1.0};
  im.objective = Code().var(0).op(EP_NEGATE).var(1).op(EP_MINUS);
  im.rows.push_back(Code().var(0).op(EP_SQR).var(1).op(EP_SQR).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rowTypes = "L";
  im.lower = {-2, -2};
  im.upper = {2, 2};
  im.start = {-1, 1};
  const GopRunResult plain = solve(im, -1);
  const GopRunResult convex = solve(im, 2);
  for (const GopRunResult *r : {&plain, &convex}) {
    EXPECT_EQ(r->status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r->obj, -1.414213562, 1e-6);
    EXPECT_NEAR(r->x[0], 0.7071068, 1e-4);
    EXPECT_NEAR(r->x[1], 0.7071068, 1e-4);
    EXPECT_LE(r->bound, r->obj + 1e-9);
  }
  EXPECT_LE(convex.boxes, plain.boxes);
}
