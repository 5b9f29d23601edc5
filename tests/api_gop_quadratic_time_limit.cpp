// The global solve with the quadratic search switched on, on a mixed-integer quadratic
// program whose continuous relaxation lies below its integer optimum over a region of
// positive area: the search over boxes cannot close that gap, so only the time limit
// ends it.  The solve must stop there with the time-limit error, the best point found
// (a local optimum, not a proved one) and a valid bound.
#include <gtest/gtest.h>

#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::dinfo;
using kxinst::gop_point;
using kxinst::iinfo;
using kxinst::InstModel;

namespace {

// min -x*y + (x-3)^2  s.t.  x + y <= 5.5,  x integer in [0, 5],  y in [0, 4].  For each
// x the best y is min(4, 5.5 - x): x = 0..5 give 9, 0, -6, -7.5, -5, -6.5+4 = -2.5, so
// the optimum is -7.5 at (3, 2.5).  The continuous relaxation reaches -7.53125 at
// (2.875, 2.625).
InstModel integer_product() {
  InstModel im;
  im.nVars = 2;
  im.varTypes = "IC";
  im.numbers = {3.0, 5.5};
  im.objective.var(0).var(1).op(EP_MULTIPLY).op(EP_NEGATE).var(0).num(0).op(EP_MINUS).op(EP_SQR).op(EP_PLUS);
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(1).op(EP_MINUS));
  im.rowTypes = "L";
  im.lower = {0.0, 0.0};
  im.upper = {5.0, 4.0};
  return im;
}

}  // namespace

TEST(GopQuadraticTimeLimit, StopsAtTheLimitWithTheBestPoint) {
  EnvModel em;
  ASSERT_EQ(integer_product().load(em.model), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_GOP_QUADMD, 1), 0);
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_GOP_TIMLIM, 1.0), 0);
  int status = -1;
  ASSERT_EQ(KXsolveGOP(em.model, &status), KXERR_TIME_LIMIT_REACHED);
  EXPECT_EQ(status, KX_STATUS_LOCAL_OPTIMAL);
  EXPECT_EQ(iinfo(em.model, KX_IINFO_GOP_STATUS), KX_STATUS_LOCAL_OPTIMAL);
  EXPECT_NEAR(dinfo(em.model, KX_DINFO_GOP_OBJ), -7.5, 1e-6);
  EXPECT_LE(dinfo(em.model, KX_DINFO_GOP_BESTBOUND), -7.5 + 1e-6);
  const std::vector<double> x = gop_point(em.model, 2);
  EXPECT_NEAR(x[0], 3.0, 1e-6);
  EXPECT_NEAR(x[1], 2.5, 1e-6);
}
