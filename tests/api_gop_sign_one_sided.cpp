// SIGN of a column whose box ends at 0: SIGN(x) is 0 or 1 on [0, 1] and -1 or 0 on
// [-1, 0], so max -SIGN(x) over [0, 1] and max SIGN(x) over [-1, 0] are 0, at x = 0,
// also with a second term that rewards the excluded sign.  The global solve (which
// linearises SIGN into big-M rows on small models) must not take the sign the box
// excludes at x = 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;

struct Case {
  const char *name;
  double factor;  // objective factor * SIGN(x0) + x1, x1 in [0, 1]
  double lower, upper;
};

}  // namespace

TEST(GopSignOneSided, ExcludedSignIsNotTaken) {
  const Case cases[] = {
      {"max -sign(x) + y, x in [0, 1]", -1.0, 0.0, 1.0},
      {"max sign(x) + y, x in [-1, 0]", 1.0, -1.0, 0.0},
      {"max -0.875 sign(x) + y, x in [0, 3.75]", -0.875, 0.0, 3.75},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    kxinst::InstModel im;
    im.sense = KX_MAX;
    im.objective = Code().num(0).var(0).op(EP_SIGN).op(EP_MULTIPLY).var(1).op(EP_PLUS);
    im.nVars = 2;
    im.numbers = {c.factor};
    im.lower = {c.lower, 0.0};
    im.upper = {c.upper, 1.0};
    im.start = {0.5 * (c.lower + c.upper), 0.5};
    ASSERT_EQ(im.load(em.model), 0);
    KXsetModelIntParameter(em.model, KX_IPARAM_GOP_PRINTLEVEL, 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0;
    EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_OBJ, &obj), 0);
    // SIGN(x0) = 0 at x0 = 0 and x1 = 1: the optimum 1.
    EXPECT_NEAR(obj, 1.0, 1e-6);
    const std::vector<double> x = kxinst::gop_point(em.model, 2);
    EXPECT_NEAR(x[0], 0.0, 1e-6);
    EXPECT_NEAR(x[1], 1.0, 1e-6);
  }
}
