// Ranges of KXexecuteInstruct mode 3 where a naive enclosure loses values: a negative
// base under a range of exponents (values at the whole exponents only), a tangent range
// that starts at the double nearest a pole, logarithms of ends beyond 1e300.  Each range
// must hold the closed-form values at the listed points.  Then the global solve of
// x ln x >= 0 keeps x = 1, where the logarithm factor is 0.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::dinfo;
using kxinst::InstModel;

namespace {

struct EnclosureCase {
  std::string name;
  Code code;
  int nVars;
  std::vector<double> numbers, lower, upper;
  std::vector<double> values;  // exact values the range must hold
};

TEST(IntervalBranchEdges, RangesHoldTheValuesAtTheEdges) {
  const double halfPi = 1.5707963267948966, threeHalfPi = 4.71238898038469;
  const std::vector<EnclosureCase> cases = {
      {"(-2)^y, y in [1, 3]", Code().num(0).var(0).op(EP_POWER), 1, {-2.0}, {1}, {3}, {-2, 4, -8}},
      {"(-2)^y, y in [-3, -1]", Code().num(0).var(0).op(EP_POWER), 1, {-2.0}, {-3}, {-1},
       {-0.5, 0.25, -0.125}},
      {"(-1)^y, y in [0.5, 2]", Code().num(0).var(0).op(EP_POWER), 1, {-1.0}, {0.5}, {2}, {-1, 1}},
      {"x^y, x in [-4, 3], y in [1, 1.5]", Code().var(0).var(1).op(EP_POWER), 2, {}, {-4, 1},
       {3, 1.5}, {-4, 3, std::pow(3.0, 1.5)}},
      {"x^y, x in [-1, 5], y in [3, 3.5]", Code().var(0).var(1).op(EP_POWER), 2, {}, {-1, 3},
       {5, 3.5}, {-1, 125, std::pow(5.0, 3.5)}},
      {"tan, x from the double below pi/2", Code().var(0).op(EP_TAN), 1, {}, {halfPi}, {1.6},
       {std::tan(halfPi), std::tan(1.6)}},
      {"tan, x from the double below 3pi/2", Code().var(0).op(EP_TAN), 1, {}, {threeHalfPi}, {4.8},
       {std::tan(threeHalfPi), std::tan(4.8)}},
      {"ln, x in [2e300, 3e300]", Code().var(0).op(EP_LN), 1, {}, {2e300}, {3e300},
       {std::log(2e300), std::log(3e300)}},
      {"log10, x = 2e300", Code().var(0).op(EP_LOG), 1, {}, {2e300}, {2e300}, {std::log10(2e300)}},
      {"logb, x = 8, base = 2e300", Code().var(0).var(1).op(EP_LOGB), 2, {}, {8, 2e300}, {8, 2e300},
       {std::log(8.0) / std::log(2e300)}},
  };
  for (const EnclosureCase &c : cases) {
    SCOPED_TRACE(c.name);
    InstModel im;
    im.nVars = c.nVars;
    im.numbers = c.numbers;
    im.objective = c.code;
    im.lower = c.lower;
    im.upper = c.upper;
    im.start = c.lower;
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(im.load(e.model), 0);
    double lo = 0.0, up = 0.0;
    ASSERT_EQ(KXexecuteInstruct(e.model, 3, 0, 0, 0, 0, 0, nullptr, c.lower.data(), c.upper.data(),
                                nullptr, nullptr, &lo, &up),
              0);
    for (double v : c.values) {
      EXPECT_LE(lo, v) << "range [" << lo << ", " << up << "]";
      EXPECT_GE(up, v) << "range [" << lo << ", " << up << "]";
    }
  }
}

TEST(IntervalBranchEdges, GlobalSolveKeepsTheUnitRootOfXLogX) {
  // max x s.t. x ln x >= 0 (or x log10 x >= 0) over [0, 1]: the row holds at x = 0 and
  // x = 1 only, so the optimum of min -x is -1.
  for (int code : {EP_LNX, EP_LOGX}) {
    SCOPED_TRACE(code);
    InstModel im;
    im.nVars = 1;
    im.objective = Code().var(0).op(EP_NEGATE);
    im.rows.push_back(Code().var(0).op(code));
    im.rowTypes = "G";
    im.lower = {0};
    im.upper = {1};
    im.start = {0.5};
    EnvModel e;
    ASSERT_EQ(im.load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_OBJ), -1.0, 1e-6);
    EXPECT_LE(dinfo(e.model, KX_DINFO_GOP_BESTBOUND), -1.0 + 1e-6);
  }
}

}  // namespace
