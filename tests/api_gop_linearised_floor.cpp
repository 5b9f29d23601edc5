// A model whose min operator the loader rewrites with binary columns is searched over
// relaxations solved as MIPs.  When many of those boxes pass without a new incumbent,
// the boxes that still can hold a better point keep the floor their relaxation proved:
// max c x^2 min(x, x) = c x^3 is maximised at the upper end of the box, and the answer
// reported as the global optimum is that value, with a bound that does not cut it off.
#include <gtest/gtest.h>

#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::dinfo;
using kxinst::iinfo;
using kxinst::InstModel;

TEST(GopLinearisedFloor, MaximisedCubeThroughMinReachesTheBoxEnd) {
  struct Case {
    double c, lower, upper;
  };
  for (const Case &k : std::vector<Case>{{3, -2, 2}, {3, -2, 3}, {3, -1, 2}, {0.5, -2, 2}, {2, 0, 1.5}}) {
    SCOPED_TRACE(testing::Message() << k.c << " x^3 over [" << k.lower << ", " << k.upper << "]");
    InstModel im;
    im.sense = KX_MAX;
    im.nVars = 1;
    im.numbers = {k.c};
    im.objective.num(0).var(0).op(EP_SQR).var(0).var(0).op(EP_MIN, 2).op(EP_MULTIPLY).op(EP_MULTIPLY);
    im.lower = {k.lower};
    im.upper = {k.upper};
    im.start = {0.0};
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRINTLEVEL, 0), 0);
    ASSERT_EQ(im.load(e.model), 0);
    const double optimum = k.c * k.upper * k.upper * k.upper;
    int status = -1;
    EXPECT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_OBJ), optimum, 1e-6 * (1 + optimum));
    // A maximisation's bound lies at or above its optimum.
    EXPECT_GE(dinfo(e.model, KX_DINFO_GOP_BESTBOUND), optimum - 1e-6 * (1 + optimum));
    int n = 0;
    ASSERT_EQ(KXgetInfo(e.model, KX_IINFO_NUM_VARS, &n), 0);
    std::vector<double> x(static_cast<size_t>(n));
    ASSERT_EQ(KXgetMIPPrimalSolution(e.model, x.data()), 0);
    EXPECT_NEAR(x[0], k.upper, 1e-5);
  }
}
