// The loader makes FLOOR linear with an integer column k, floor(x) = k.  A solve may
// leave k a tiny distance from its integer (inside the integrality tolerance), and a
// function that jumps there then takes another value: ATAN2(a, b), the angle of the
// point (a, b), is pi for a < 0 and b = -k = 0 but near -pi for k = 9e-11.  The
// objective KXsolveGOP reports with its point is the objective at that point: by the
// model's own evaluator at the reported columns, and by the formula at the model's.
//   min ATAN2((-1.75 x1 - 0.5)^-3, -FLOOR(x1))  s.t.  |-1.75 x1 - 0.5| >= 0.0368,
//   x0 in [0.75, 2.75], x1 in [-0.25, 1.5].
// The first operand a is negative.  On [-0.25, 1) the angle lies in (pi/2, pi]; on
// [1, 1.5] it is atan(1/|a|) - pi, least at x1 = 1: atan(2.25^3) - pi = -1.65836.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::dinfo;
using kxinst::InstModel;

namespace {

// The objective by the formula; a zero second operand counts as +0.
double formula(double x1) {
  const double a = std::pow(-1.75 * x1 - 0.5, -3.0);
  const double b = -std::floor(x1) + 0.0;
  return std::atan2(b, a);
}

}  // namespace

TEST(GopIntegerPointValue, ReportedObjectiveIsThatOfTheReportedPoint) {
  InstModel im;
  im.sense = KX_MIN;
  im.nVars = 2;
  im.numbers = {-1.75, -0.5, -3.0, -1.0, 0.036824592945213119};
  im.objective.num(0).var(1).op(EP_MULTIPLY).num(1).op(EP_PLUS).num(2).op(EP_POWER)
      .num(3).var(1).op(EP_FLOOR).op(EP_MULTIPLY).op(EP_ATAN2);
  kxinst::Code row;
  row.num(0).var(1).op(EP_MULTIPLY).num(1).op(EP_PLUS).op(EP_ABS).num(4).op(EP_MINUS);
  im.rows = {row};
  im.rowTypes = "G";
  im.lower = {0.75, -0.25};
  im.upper = {2.75, 1.5};
  im.start = {1.75, 0.625};
  EnvModel e;
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRINTLEVEL, 0), 0);
  // The relaxation of ATAN2 near the negative first axis keeps the bound at -pi: the run
  // ends at a branch limit, with the best point found.
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_BRANCH_LIMIT, 10), 0);
  ASSERT_EQ(im.load(e.model), 0);
  int status = -1;
  const int rc = KXsolveGOP(e.model, &status);
  ASSERT_TRUE(rc == 0 || rc == KXERR_BRANCH_LIMIT_IN_GLOBAL_SOLVER) << rc;
  ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL || status == KX_STATUS_FEASIBLE)
      << status;
  int n = 0;
  ASSERT_EQ(KXgetInfo(e.model, KX_IINFO_NUM_VARS, &n), 0);
  ASSERT_GE(n, 2);
  std::vector<double> x(static_cast<size_t>(n));
  // The loader's integer column makes the model a MIP: the point is its MIP record.
  ASSERT_EQ(KXgetMIPPrimalSolution(e.model, x.data()), 0);
  const double obj = dinfo(e.model, KX_DINFO_GOP_OBJ);
  const double tol = 1e-6 * (1 + std::fabs(obj));
  EXPECT_NEAR(obj, formula(x[1]), tol) << "x1 = " << x[1];
  double host = 0.0;
  ASSERT_EQ(KXexecuteInstruct(e.model, 1, 0, 0, 0, 0, 0, x.data(), nullptr, nullptr, &host, nullptr, nullptr,
                              nullptr),
            0);
  EXPECT_NEAR(obj, host, tol);
  const double optimum = std::atan(std::pow(2.25, 3.0)) - M_PI;
  EXPECT_GE(obj, optimum - tol);
  EXPECT_LE(dinfo(e.model, KX_DINFO_GOP_BESTBOUND), optimum + tol);
  if (status == KX_STATUS_OPTIMAL) {
    EXPECT_NEAR(obj, optimum, 1e-5);
  }
}
