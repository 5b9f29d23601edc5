// The six-hump camel's minimum as a row, min t s.t. t >= camel(x, y), with the column t
// bounded above a little below the camel's least value -1.031628453489877: no point
// meets the row.  The nonlinear solver's restoration phase then sits at the camel's
// minimiser with the row short by the gap.  A restoration that stops gaining is not
// taken as the verdict by itself; the solve goes on from that point, and the solver's
// own infeasibility verdict still ends it as locally infeasible, for KXoptimize and for
// KXsolveMIP.  With the bound above the least value the model is solved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_mip_support.h"

namespace {

using kxinst::Code;

constexpr double kCamelMin = -1.031628453489877;

kxinst::InstModel camel_row(double upperT) {
  kxinst::InstModel im;
  im.nVars = 3;
  im.numbers = {4, 2.1, 3, 4, 4};
  // t - (4x^2 - 2.1x^4 + x^6/3 + xy - 4y^2 + 4y^4) >= 0
  Code r;
  r.var(2);
  r.num(0).var(0).op(EP_MULTIPLY).var(0).op(EP_MULTIPLY);
  r.num(1).var(0).op(EP_MULTIPLY).var(0).op(EP_MULTIPLY).var(0).op(EP_MULTIPLY).var(0)
      .op(EP_MULTIPLY).op(EP_MINUS);
  r.var(0).var(0).op(EP_MULTIPLY).var(0).op(EP_MULTIPLY).var(0).op(EP_MULTIPLY).var(0)
      .op(EP_MULTIPLY).var(0).op(EP_MULTIPLY).num(2).op(EP_DIVIDE).op(EP_PLUS);
  r.var(0).var(1).op(EP_MULTIPLY).op(EP_PLUS);
  r.num(3).var(1).op(EP_MULTIPLY).var(1).op(EP_MULTIPLY).op(EP_MINUS);
  r.num(4).var(1).op(EP_MULTIPLY).var(1).op(EP_MULTIPLY).var(1).op(EP_MULTIPLY).var(1)
      .op(EP_MULTIPLY).op(EP_PLUS);
  r.op(EP_MINUS);
  im.objective.var(2);
  im.rows.push_back(r);
  im.rowTypes = "G";
  im.varTypes = "CCC";
  im.lower = {-3, -2, -5};
  im.upper = {3, 2, upperT};
  im.start = {0.1, -0.7, -1};
  return im;
}

TEST(NlpRestorationVerdict, RowShortOfTheCamelMinimumStaysLocallyInfeasible) {
  for (double gap : {2e-6, 3e-6, 1e-5, 1e-4}) {
    for (bool mip : {false, true}) {
      SCOPED_TRACE(std::to_string(gap) + (mip ? " KXsolveMIP" : " KXoptimize"));
      ::EnvModel em;
      ASSERT_EQ(camel_row(kCamelMin - gap).load(em.model), 0);
      int status = -1;
      if (mip) {
        const mipapi::Result r = mipapi::solve(em.model);
        ASSERT_EQ(r.rc, 0);
        status = r.status;
      } else {
        ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &status), 0);
      }
      EXPECT_EQ(status, KX_STATUS_LOCAL_INFEASIBLE);
    }
  }
  ::EnvModel em;
  ASSERT_EQ(camel_row(kCamelMin + 1e-3).load(em.model), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &status), 0);
  ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL) << status;
  double t = 0.0;
  ASSERT_EQ(KXgetObjective(em.model, &t), 0);
  EXPECT_NEAR(t, kCamelMin, 1e-6);
}

}  // namespace
