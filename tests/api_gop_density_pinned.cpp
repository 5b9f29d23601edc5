// Global solves of max phi(x), phi the standard normal density, on models whose rows pin
// x to one point: the propagation then holds x in a box a few units of rounding wide,
// and the inversion of the density over that box must keep the point.  Each model is
// feasible with the single point x*, so the run must report it as the proven optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;

struct Case {
  const char *name;
  Code row;                     // row = 0 holds at x* only, within the box
  std::vector<double> numbers;  // numbers of the row
  double lower, upper, point;
};

double density(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * std::acos(-1.0)); }

// x* from the closed form of each row: cos(x^2) = c gives x^2 = acos(c) (the next
// branch, 2 pi - acos(c), lies beyond the box); tanh(x) = c gives atanh(c).
const double kCos = 0.63978884406335823;
const double kTanh = -0.5;

std::vector<Case> cases() {
  return {
      {"cos(x^2) = c, x > 0", Code().var(0).op(EP_SQR).op(EP_COS).num(0).op(EP_MINUS), {kCos}, 0.5, 1.5,
       std::sqrt(std::acos(kCos))},
      {"cos(x^2) = c, x < 0", Code().var(0).op(EP_SQR).op(EP_COS).num(0).op(EP_MINUS), {kCos}, -1.8, -0.5,
       -std::sqrt(std::acos(kCos))},
      {"tanh(x) = c", Code().var(0).op(EP_TANH).num(0).op(EP_MINUS), {kTanh}, -2.0, 1.0, std::atanh(kTanh)},
  };
}

}  // namespace

TEST(GopDensityPinned, PinnedPointIsTheOptimum) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    kxinst::InstModel im;
    im.sense = KX_MAX;
    im.objective = Code().var(0).op(EP_NORMDENS);
    im.rows = {c.row};
    im.rowTypes = "E";
    im.nVars = 1;
    im.numbers = c.numbers;
    im.lower = {c.lower};
    im.upper = {c.upper};
    im.start = {0.5 * (c.lower + c.upper)};
    ASSERT_EQ(im.load(em.model), 0);
    KXsetModelIntParameter(em.model, KX_IPARAM_GOP_PRINTLEVEL, 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0, bound = 0.0;
    EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_OBJ, &obj), 0);
    EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_BESTBOUND, &bound), 0);
    const double best = density(c.point);
    EXPECT_NEAR(obj, best, 1e-7);
    EXPECT_GE(bound, best - 1e-7);
    double x = 0.0;
    EXPECT_EQ(KXgetPrimalSolution(em.model, &x), 0);
    EXPECT_NEAR(x, c.point, 1e-6);
  }
}
