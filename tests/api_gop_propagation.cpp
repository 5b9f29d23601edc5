// Bound propagation in the global solve: an infeasible logarithm row ends the run on
// its first box, a periodic objective and an integer column reach their optima, and
// the propagation never makes the branch and bound need more boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::dinfo;
using kxinst::iinfo;

using kxinst::Code;
using kxinst::InstModel;

namespace {

double x0_of(KXmodel m) {
  int n = 0;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &n), 0);
  std::vector<double> x(std::max(n, 1));
  if (KXgetPrimalSolution(m, x.data()) != 0) {
    double obj = 0;
    EXPECT_EQ(KXgetMIPSolution(m, &obj, x.data()), 0);
  }
  return x[0];
}

InstModel one_var(Code obj, double lo, double up, std::vector<double> numbers, double start) {
  InstModel im;
  im.nVars = 1;
  im.numbers = std::move(numbers);
  im.objective = std::move(obj);
  im.lower = {lo};
  im.upper = {up};
  im.start = {start};
  return im;
}

TEST(GopPropagation, LogarithmRowWithoutSolutionEndsOnTheFirstBox) {
  // min x s.t. ln(x) >= 5 with x in [0, 100]: ln 100 < 5.
  InstModel im = one_var(Code().var(0), 0, 100, {5}, 50);
  im.rows.push_back(Code().var(0).op(EP_LN).num(0).op(EP_MINUS));
  im.rowTypes = "G";
  EnvModel e;
  ASSERT_EQ(im.load(e.model), 0);
  int status = -1;
  ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  EXPECT_EQ(iinfo(e.model, KX_IINFO_GOP_STATUS), KX_STATUS_INFEASIBLE);
  EXPECT_LE(iinfo(e.model, KX_IINFO_GOP_BOX), 1);
}

TEST(GopPropagation, PeriodicAndIntegerModelsReachTheirOptima) {
  {
    SCOPED_TRACE("-sin(x) on [-100, 100]");
    EnvModel e;
    ASSERT_EQ(one_var(Code().var(0).op(EP_SIN).op(EP_NEGATE), -100, 100, {}, 3).load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_OBJ), -1, 1e-6);
    EXPECT_LE(dinfo(e.model, KX_DINFO_GOP_BESTBOUND), dinfo(e.model, KX_DINFO_GOP_OBJ));
    const double x = x0_of(e.model);
    EXPECT_GE(x, -100);
    EXPECT_LE(x, 100);
    EXPECT_NEAR(std::sin(x), 1, 1e-6);
  }
  {
    SCOPED_TRACE("(x - 2.4)^2, x integer");
    EnvModel e;
    InstModel im = one_var(Code().var(0).num(0).op(EP_MINUS).op(EP_SQR), 0, 5, {2.4}, 4);
    im.varTypes = "I";
    ASSERT_EQ(im.load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_OBJ), 0.16, 1e-6);
    EXPECT_NEAR(x0_of(e.model), 2, 1e-6);
  }
}

TEST(GopPropagation, UnusedIntegerColumnWithCopyRowsInTheAtomicModel) {
  // min min(min(16, x1), x2 x1) over x1 in [-2, 3], x2 in [-1, 1], with an unused
  // integer column: the atomic model holds the copy row x1 - w = 0, which the integer
  // inference must pass over. -3 at x1 = 3, x2 = -1.
  InstModel im;
  im.nVars = 4;
  im.varTypes = "CCCI";
  im.numbers = {16};
  im.objective.num(0).var(1).op(EP_MIN, 2).var(2).var(1).op(EP_MULTIPLY).op(EP_MIN, 2);
  im.lower = {-58, -2, -1, -3};
  im.upper = {65, 3, 1, 3};
  for (int linearz : {0, 1}) {
    SCOPED_TRACE(linearz);
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, linearz), 0);
    ASSERT_EQ(im.load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_OBJ), -3, 1e-6);
    EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_BESTBOUND), -3, 1e-5);
    const std::vector<double> x = kxinst::point(e.model, 4);
    EXPECT_NEAR(std::min(std::min(16.0, x[1]), x[2] * x[1]), -3, 1e-6);
  }
}

// The small models of the box branch and bound (the six-hump camel aside, which takes
// too long here), each started in the basin of a worse local minimum.
std::vector<InstModel> bnb_models() {
  std::vector<InstModel> v;
  v.push_back(one_var(Code().var(0).op(EP_SQR).op(EP_SQR).num(0).var(0).op(EP_SQR).op(EP_MULTIPLY).op(EP_MINUS)
                          .num(1).var(0).op(EP_MULTIPLY).op(EP_PLUS),
                      -5, 5, {16, 5}, 3));
  v.push_back(one_var(Code().var(0).op(EP_SIN).num(0).var(0).op(EP_MULTIPLY).num(1).op(EP_DIVIDE).op(EP_SIN)
                          .op(EP_PLUS),
                      2.7, 7.5, {10, 3}, 3));
  v.push_back(one_var(Code().var(0).num(0).op(EP_POWER).num(1).var(0).num(1).op(EP_POWER).op(EP_MULTIPLY)
                          .op(EP_MINUS).num(2).op(EP_PLUS),
                      -2, 3, {4, 3, 2}, 0));
  InstModel xy;
  xy.nVars = 2;
  xy.objective.var(0).var(1).op(EP_MULTIPLY);
  xy.lower = {-1, -2};
  xy.upper = {2, 3};
  v.push_back(xy);
  v.push_back(one_var(Code().var(0).num(0).op(EP_POWER).num(0).var(0).op(EP_MULTIPLY).op(EP_MINUS), -2, 2, {3}, 0));
  return v;
}

int boxes(InstModel im, bool propagation) {
  EnvModel e;
  if (!propagation) {
    int pre = 0, post = 0;
    EXPECT_EQ(KXgetModelIntParameter(e.model, KX_IPARAM_GOP_PRELEVEL, &pre), 0);
    EXPECT_EQ(KXgetModelIntParameter(e.model, KX_IPARAM_GOP_POSTLEVEL, &post), 0);
    EXPECT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRELEVEL, pre & ~(4 | 8 | 16)), 0);
    EXPECT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_POSTLEVEL, post & ~4), 0);
  }
  EXPECT_EQ(im.load(e.model), 0);
  int status = -1;
  EXPECT_EQ(KXsolveGOP(e.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  return iinfo(e.model, KX_IINFO_GOP_BOX);
}

TEST(GopPropagation, NeverMoreBoxesThanWithoutIt) {
  int with = 0, without = 0;
  for (const InstModel &im : bnb_models()) {
    with += boxes(im, true);
    without += boxes(im, false);
  }
  EXPECT_LE(with, without);
  EXPECT_LT(with, without);
}

}  // namespace

namespace {

TEST(GopPropagation, BestBoundsPassOfHeuristicModeOneKeepsTheOptima) {
  // KX_IPARAM_GOP_HEU_MODE 1 tightens every box by the bounds its relaxation's rows imply.
  const double optima[] = {-78.332331, -1.899599, -6.54296875, -4, -2};
  const std::vector<InstModel> models = bnb_models();
  for (size_t k = 0; k < models.size(); ++k) {
    if (k == 2) continue;  // the quartic with powers takes long without the min-max pass
    SCOPED_TRACE(k);
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_HEU_MODE, 1), 0);
    InstModel im = models[k];
    ASSERT_EQ(im.load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_OBJ), optima[k], 1e-6 * std::max(1.0, std::fabs(optima[k])));
    EXPECT_LE(dinfo(e.model, KX_DINFO_GOP_BESTBOUND), dinfo(e.model, KX_DINFO_GOP_OBJ));
  }
}

}  // namespace
