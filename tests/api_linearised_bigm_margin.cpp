// KXsolveMIP on an integer instruction-list model whose load linearised a comparison
// with the big-M KX_DPARAM_MIP_LBIGM and the margin KX_DPARAM_MIP_DELTA.  A binary e
// off its value moves its big-M term by M e, so under M = 100 a binary 5e-6 off 0 let
// |x| read 2.001 at x = -2 and bridged the margin 1e-3: (|x0| <= |x1|) read false at
// x0 = x1 = -2 and the solve ended "optimal" below the model's optimum.  The optima are
// by enumeration of the integer points, the point is checked on the host's functions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

struct Case {
  const char *name;
  Code objective;
  std::vector<double> numbers;
  std::string varTypes;
  std::vector<double> lower, upper;
  double bigM, delta;
  double optimum;  // enumeration of the integer points
};

std::vector<Case> cases() {
  std::vector<Case> cs;
  // min (|x0| <= |x1|) + 0.2 x0 + 0.3 x1 on the integers of [-2, 3]^2: -0.7 at (-2, -1).
  const Code absLe = Code().var(0).op(EP_ABS).var(1).op(EP_ABS).op(EP_LTOREQ).num(0).var(0)
                         .op(EP_MULTIPLY).op(EP_PLUS).num(1).var(1).op(EP_MULTIPLY).op(EP_PLUS);
  cs.push_back({"AbsLeM100", absLe, {0.2, 0.3}, "II", {-2, -2}, {3, 3}, 100.0, 1e-3, -0.7});
  cs.push_back({"AbsLeM1000", absLe, {0.2, 0.3}, "II", {-2, -2}, {3, 3}, 1000.0, 1e-2, -0.7});
  // min x0 sign(x0) + (|x1| <= |x2|) + 0.1 x0 + 0.2 x1 + 0.3 x2, x0 binary, x1, x2 on the
  // integers of [-2, 3]: -0.7 at (0, -2, -1).
  cs.push_back({"SignAndAbsLe",
                Code().var(0).var(0).op(EP_SIGN).op(EP_MULTIPLY).var(1).op(EP_ABS).var(2).op(EP_ABS)
                    .op(EP_LTOREQ).op(EP_PLUS).num(0).var(0).op(EP_MULTIPLY).op(EP_PLUS).num(1)
                    .var(1).op(EP_MULTIPLY).op(EP_PLUS).num(2).var(2).op(EP_MULTIPLY).op(EP_PLUS),
                {0.1, 0.2, 0.3}, "BII", {0, -2, -2}, {1, 3, 3}, 100.0, 1e-3, -0.7});
  return cs;
}

InstModel inst(const Case &c) {
  InstModel im;
  im.sense = KX_MIN;
  im.objective = c.objective;
  im.nVars = static_cast<int>(c.lower.size());
  im.varTypes = c.varTypes;
  im.numbers = c.numbers;
  im.lower = c.lower;
  im.upper = c.upper;
  im.start.assign(c.lower.size(), 0.0);
  return im;
}

}  // namespace

TEST(LinearisedBigMMargin, SolveMipKeepsTheComparisonUnderTheBigM) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    EnvModel lin, plain;
    InstModel im = inst(c);
    ASSERT_EQ(KXsetModelIntParameter(lin.model, KX_IPARAM_NLP_LINEARZ, 3), 0);
    ASSERT_EQ(KXsetModelDouParameter(lin.model, KX_DPARAM_MIP_LBIGM, c.bigM), 0);
    ASSERT_EQ(KXsetModelDouParameter(lin.model, KX_DPARAM_MIP_DELTA, c.delta), 0);
    ASSERT_EQ(im.load(lin.model), 0);
    ASSERT_EQ(KXsetModelIntParameter(plain.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(im.load(plain.model), 0);

    int status = -1;
    ASSERT_EQ(KXsolveMIP(lin.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    const int n = kxinst::columns(lin.model);
    std::vector<double> x(n);
    double obj = NAN;
    ASSERT_EQ(KXgetMIPSolution(lin.model, &obj, x.data()), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-6);

    // The host's objective at the point, rounded onto the integers it must lie on.
    x.resize(c.lower.size());
    for (double &v : x) {
      EXPECT_LT(std::fabs(v - std::round(v)), 1e-6) << v;
      v = std::round(v);
    }
    double f = NAN;
    ASSERT_EQ(KXexecuteInstruct(plain.model, 1, 0, 0, 0, 0, 0, x.data(), nullptr, nullptr, &f,
                                nullptr, nullptr, nullptr),
              0);
    EXPECT_NEAR(f, c.optimum, 1e-6);
  }
}
