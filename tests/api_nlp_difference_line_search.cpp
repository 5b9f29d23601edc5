// A local solve on forward differences whose line search collapses near the optimum:
// there the error of the differences exceeds the gradient, no step along the solver's
// direction lowers the objective, and the search cuts every step back to nothing.  The
// solve must end there, close to the optimum, instead of running to its iteration limit
// and handing back whichever point the solver's watchdog trials had reached by then.
#include <gtest/gtest.h>

#include <cmath>

#include "api_instruct_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;

// Rosenbrock's function 100 (x1 - x0^2)^2 + (1 - x0)^2 as an instruction list, from
// (-1.2, 1); its minimum is 0 at (1, 1).
kxinst::InstModel rosenbrock() {
  kxinst::InstModel im;
  im.nVars = 2;
  im.numbers = {100.0, 2.0, 1.0};
  im.objective.num(0).var(1).var(0).num(1).op(EP_POWER).op(EP_MINUS).num(1).op(EP_POWER);
  im.objective.op(EP_MULTIPLY).num(2).var(0).op(EP_MINUS).num(1).op(EP_POWER).op(EP_PLUS);
  im.varTypes = "CC";
  im.lower = {-1e30, -1e30};
  im.upper = {1e30, 1e30};
  im.start = {-1.2, 1.0};
  return im;
}

}  // namespace

TEST(ApiNlpDifferenceLineSearch, RosenbrockEndsNearItsMinimum) {
  ::EnvModel em;
  kxinst::InstModel im = rosenbrock();
  ASSERT_EQ(im.load(em.model), 0);
  // No derivatives of the instruction list: the gradient comes from forward differences.
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_AUTODERIV, 0), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_FEASIBLE || status == KX_STATUS_LOCAL_OPTIMAL) << status;
  double x[2] = {0, 0}, obj = -1;
  ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
  ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
  EXPECT_NEAR(x[0], 1.0, 1e-3);
  EXPECT_NEAR(x[1], 1.0, 1e-3);
  EXPECT_LT(obj, 1e-8);
  int iterations = -1;
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NLP_ITER, &iterations), 0);
  EXPECT_LT(iterations, 1000);
}
