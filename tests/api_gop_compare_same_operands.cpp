// Comparisons of an expression with itself inside IF: x >= x and x <= x hold and x > x
// and x < x fail at every point, so IF(c, 5 + x, -x) is 5 + x or -x throughout the box.
// The global solve (which linearises comparisons and IF into big-M rows on small models)
// must give the optimum of that branch, at a point where the function has that value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;

struct Case {
  int compare;
  bool holds;
  bool wrapped;  // compare sin(x) with sin(x) instead of x with x
};

// The operand on the stack: x or sin(x).
Code &operand(Code &c, bool wrapped) {
  c.var(0);
  if (wrapped) c.op(EP_SIN);
  return c;
}

}  // namespace

TEST(GopCompareSameOperands, BranchOfTheDecidedComparison) {
  const Case cases[] = {
      {EP_GTOREQ, true, false}, {EP_LTOREQ, true, false}, {EP_GTHAN, false, false}, {EP_LTHAN, false, false},
      {EP_GTOREQ, true, true},  {EP_LTHAN, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "operator " << c.compare << (c.wrapped ? " on sin(x)" : " on x"));
    // min IF(g cmp g, 5 + x, 0 - x) over x in [1, 2]: 6 at x = 1 when the comparison
    // holds, -2 at x = 2 when it fails.
    Code obj;
    operand(obj, c.wrapped);
    operand(obj, c.wrapped).op(c.compare);
    obj.num(0).var(0).op(EP_PLUS).num(1).var(0).op(EP_MINUS).op(EP_IF);
    EnvModel em;
    kxinst::InstModel im;
    im.sense = KX_MIN;
    im.objective = obj;
    im.nVars = 1;
    im.numbers = {5.0, 0.0};
    im.lower = {1.0};
    im.upper = {2.0};
    im.start = {1.5};
    ASSERT_EQ(im.load(em.model), 0);
    KXsetModelIntParameter(em.model, KX_IPARAM_GOP_PRINTLEVEL, 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double obj_value = 0.0;
    EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_OBJ, &obj_value), 0);
    EXPECT_NEAR(obj_value, c.holds ? 6.0 : -2.0, 1e-6);
    const std::vector<double> x = kxinst::gop_point(em.model, 1);
    EXPECT_NEAR(x[0], c.holds ? 1.0 : 2.0, 1e-6);
  }
}
