// Global solves of one-variable models at the poles of their terms: boxes that end at
// the double next to a pole of the tangent (1.5707963267948966 lies just below pi/2,
// its tangent is +1.6e16, so a box from it to 1.6 spans the pole and the tangent takes
// every real value on it), and logarithms over ranges from 0, which fall without bound.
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

constexpr double kBelowPole = 1.5707963267948966;  // the double nearest to pi/2, below it

struct Case {
  const char *name;
  int sense;
  Code objective;
  std::vector<Code> rows;
  std::string rowTypes;
  std::vector<double> numbers, lower, upper;
  int status;      // expected status
  double optimum;  // expected objective when the status is optimal
  std::string varTypes = "";  // 'C' or 'I' for each variable, or empty: all continuous
  std::vector<double> start = {};  // the start point, or empty: the middle of the box
  int preLevel = -1;  // the GOP presolve level, or -1: the default
  double branchLimit = -1;  // the GOP branch limit, or -1: the default
};

int solve(const Case &c, double *obj) {
  EnvModel e;
  EXPECT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRINTLEVEL, 0), 0);
  // A guard only: every case ends well within it (about 2 s for all of them; a
  // sanitizer build takes five times as long, and a loaded machine far longer).
  EXPECT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_GOP_TIMLIM, 300), 0);
  if (c.preLevel >= 0) {
    EXPECT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRELEVEL, c.preLevel), 0);
  }
  if (c.branchLimit >= 0) {
    EXPECT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_GOP_BRANCH_LIMIT, c.branchLimit), 0);
  }
  InstModel im;
  im.sense = c.sense;
  im.nVars = static_cast<int>(c.lower.size());
  im.objective = c.objective;
  im.rows = c.rows;
  im.rowTypes = c.rowTypes;
  im.numbers = c.numbers;
  im.lower = c.lower;
  im.upper = c.upper;
  im.varTypes = c.varTypes;
  im.start = c.start;
  for (size_t j = c.start.size(); j < c.lower.size(); ++j) im.start.push_back(0.5 * (c.lower[j] + c.upper[j]));
  EXPECT_EQ(im.load(e.model), 0);
  int status = -1;
  EXPECT_EQ(KXsolveGOP(e.model, &status), 0);
  if (status == KX_STATUS_OPTIMAL) *obj = dinfo(e.model, KX_DINFO_GOP_OBJ);
  return status;
}

// Each case's status, and its objective where the status is optimal.
void expect_cases(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    double obj = 0.0;
    const int status = solve(c, &obj);
    EXPECT_EQ(status, c.status);
    if (c.status == KX_STATUS_OPTIMAL) {
      EXPECT_NEAR(obj, c.optimum, 1e-6 * (1 + std::fabs(c.optimum)));
    }
  }
}

}  // namespace

TEST(GopNearPoles, TangentBoxFromTheDoubleBelowAPole) {
  const double tan16 = std::tan(1.6);  // -34.2325327...
  const std::vector<Case> cases = {
      // tan rises without limit towards pi/2 from the left end: no finite optimum
      {"min -tan x", KX_MIN, Code().var(0).op(EP_TAN).op(EP_NEGATE), {}, "", {}, {kBelowPole}, {1.6},
       KX_STATUS_UNBOUNDED, 0},
      {"max tan x", KX_MAX, Code().var(0).op(EP_TAN), {}, "", {}, {kBelowPole}, {1.6},
       KX_STATUS_UNBOUNDED, 0},
      // and falls without limit right of pi/2
      {"min tan x", KX_MIN, Code().var(0).op(EP_TAN), {}, "", {}, {kBelowPole}, {1.6},
       KX_STATUS_UNBOUNDED, 0},
      // tan x <= 10 leaves only (pi/2, 1.6], where -tan x falls to -tan 1.6 at 1.6
      {"min -tan x, tan x <= 10", KX_MIN, Code().var(0).op(EP_TAN).op(EP_NEGATE),
       {Code().var(0).op(EP_TAN).num(0).op(EP_MINUS)}, "L", {10}, {kBelowPole}, {1.6},
       KX_STATUS_OPTIMAL, -tan16},
      // a box that ends at the double below the pole lies on one branch: tan 1.5 at 1.5
      {"min tan x left of the pole", KX_MIN, Code().var(0).op(EP_TAN), {}, "", {}, {1.5}, {kBelowPole},
       KX_STATUS_OPTIMAL, std::tan(1.5)},
  };
  expect_cases(cases);
}

TEST(GopNearPoles, LogarithmOverARangeFromZero) {
  // numbers: 0: the coefficient c of the linear term c x
  const Code lnx = Code().var(0).op(EP_LN).num(0).var(0).op(EP_MULTIPLY).op(EP_PLUS);
  const Code log10x = Code().var(0).op(EP_LOG).num(0).var(0).op(EP_MULTIPLY).op(EP_PLUS);
  const std::vector<Case> cases = {
      // ln x and log10 x fall without bound towards 0: no finite minimum
      {"min log10 x - x over [0, 1]", KX_MIN, log10x, {}, "", {-1}, {0}, {1}, KX_STATUS_UNBOUNDED, 0},
      {"min ln x - x over [0, 1e-3]", KX_MIN, lnx, {}, "", {-1}, {0}, {1e-3}, KX_STATUS_UNBOUNDED, 0},
      {"min log10 x + x over [0, 1e-3]", KX_MIN, log10x, {}, "", {1}, {0}, {1e-3}, KX_STATUS_UNBOUNDED, 0},
      {"min ln x over [0, 1e-3]", KX_MIN, lnx, {}, "", {0}, {0}, {1e-3}, KX_STATUS_UNBOUNDED, 0},
      // bounded models of the same shape: ln x - x has its maximum -1 at x = 1, and a
      // range from 1e-12 (below the float tolerance) keeps its end
      {"max ln x - x over [0, 1]", KX_MAX, lnx, {}, "", {-1}, {0}, {1}, KX_STATUS_OPTIMAL, -1},
      {"min ln x - x over [1e-12, 1e-3]", KX_MIN, lnx, {}, "", {-1}, {1e-12}, {1e-3}, KX_STATUS_OPTIMAL,
       std::log(1e-12) - 1e-12},
  };
  expect_cases(cases);
}

TEST(GopNearPoles, QuotientWithADivisorRangeAtZero) {
  // numbers: 0: the numerator p of p / x, 1: the coefficient c of the linear term c x
  const Code pOverX = Code().num(0).var(0).op(EP_DIVIDE).num(1).var(0).op(EP_MULTIPLY).op(EP_PLUS);
  const Code xToP = Code().var(0).num(0).op(EP_POWER).num(1).var(0).op(EP_MULTIPLY).op(EP_PLUS);
  const std::vector<Case> cases = {
      // 1/x falls without bound towards 0 from the left and rises without bound from
      // the right: no finite optimum over a range that crosses or ends at 0
      {"min 1/x over [-1, 10]", KX_MIN, pOverX, {}, "", {1, 0}, {-1}, {10}, KX_STATUS_UNBOUNDED, 0},
      {"max 1/x over [-1, 10]", KX_MAX, pOverX, {}, "", {1, 0}, {-1}, {10}, KX_STATUS_UNBOUNDED, 0},
      {"max 1/x over [0, 1e-3]", KX_MAX, pOverX, {}, "", {1, 0}, {0}, {1e-3}, KX_STATUS_UNBOUNDED, 0},
      {"min 1/x over [-10, 0]", KX_MIN, pOverX, {}, "", {1, 0}, {-10}, {0}, KX_STATUS_UNBOUNDED, 0},
      {"min -3/x over [0, 1]", KX_MIN, pOverX, {}, "", {-3, 0}, {0}, {1}, KX_STATUS_UNBOUNDED, 0},
      {"max x^-1 over [0, 1e-3]", KX_MAX, xToP, {}, "", {-1, 0}, {0}, {1e-3}, KX_STATUS_UNBOUNDED, 0},
      // bounded on the side away from the pole: 1/x + x has its minimum 2 at x = 1,
      // 1/x its minimum 0.1 at 10 and its maximum -0.1 at -10
      {"min 1/x + x over [0, 4]", KX_MIN, pOverX, {}, "", {1, 1}, {0}, {4}, KX_STATUS_OPTIMAL, 2},
      {"min 1/x over [0, 10]", KX_MIN, pOverX, {}, "", {1, 0}, {0}, {10}, KX_STATUS_OPTIMAL, 0.1},
      {"max 1/x over [-10, 0]", KX_MAX, pOverX, {}, "", {1, 0}, {-10}, {0}, KX_STATUS_OPTIMAL, -0.1},
      {"min x^-2 + x over [0, 3]", KX_MIN, xToP, {}, "", {-2, 1}, {0}, {3}, KX_STATUS_OPTIMAL,
       std::pow(2.0, -2.0 / 3) + std::pow(2.0, 1.0 / 3)},
  };
  expect_cases(cases);
}

TEST(GopNearPoles, BoundedQuotientWithADivisorRangeAcrossZero) {
  // x / y over x in [1, 2] and a box of y that crosses 0, where the rows keep y at least
  // 0.5 away from 0: the relaxation over the root box has no bound, the model has.
  // numbers: 0: 0.25, 1: 1.5, 2: 1, 3: 0.5
  const Code xOverY = Code().var(0).var(1).op(EP_DIVIDE);
  const Code ySquared = Code().var(1).var(1).op(EP_MULTIPLY).num(0).op(EP_MINUS);  // >= 0
  // y >= 1.5 b - 1 and y <= 1.5 b - 0.5 with b in {0, 1}: y in [-1, -0.5] or [0.5, 1],
  // which bound propagation over b in [0, 1] cannot see
  const Code pairLow = Code().var(1).num(1).var(2).op(EP_MULTIPLY).op(EP_MINUS).num(2).op(EP_PLUS);
  const Code pairHigh = Code().var(1).num(1).var(2).op(EP_MULTIPLY).op(EP_MINUS).num(3).op(EP_PLUS);
  const std::vector<double> nums = {0.25, 1.5, 1, 0.5};
  const std::vector<Case> cases = {
      // the optimum sits where |y| is smallest: min -4 at (2, -0.5), max 4 at (2, 0.5);
      // the searches start at y = 0.7 (the middle of [-1, 1] is the pole itself)
      {"min x/y, y*y >= 0.25, y in [-1, 1]", KX_MIN, xOverY, {ySquared}, "G", nums, {1, -1}, {2, 1},
       KX_STATUS_OPTIMAL, -4, "", {1.5, 0.7}},
      {"max x/y, y*y >= 0.25, y in [-1, 1]", KX_MAX, xOverY, {ySquared}, "G", nums, {1, -1}, {2, 1},
       KX_STATUS_OPTIMAL, 4, "", {1.5, 0.7}},
      {"min x/y, y*y >= 0.25, y in [-1, 1], from y = 0", KX_MIN, xOverY, {ySquared}, "G", nums,
       {1, -1}, {2, 1}, KX_STATUS_OPTIMAL, -4},
      {"min x/y, y*y >= 0.25, y in [-1, 2]", KX_MIN, xOverY, {ySquared}, "G", nums, {1, -1}, {2, 2},
       KX_STATUS_OPTIMAL, -4},
      {"max x/y, y*y >= 0.25, y in [-1, 2]", KX_MAX, xOverY, {ySquared}, "G", nums, {1, -1}, {2, 2},
       KX_STATUS_OPTIMAL, 4},
      {"min x/y, y*y >= 0.25, y in [-2, 1]", KX_MIN, xOverY, {ySquared}, "G", nums, {1, -2}, {2, 1},
       KX_STATUS_OPTIMAL, -4},
      {"max x/y, y*y >= 0.25, y in [-2, 1]", KX_MAX, xOverY, {ySquared}, "G", nums, {1, -2}, {2, 1},
       KX_STATUS_OPTIMAL, 4},
      {"min x/y, linear pair, y in [-1, 1]", KX_MIN, xOverY, {pairLow, pairHigh}, "GL", nums,
       {1, -1, 0}, {2, 1, 1}, KX_STATUS_OPTIMAL, -4, "CCI", {1.5, 0.7, 1}},
      {"max x/y, linear pair, y in [-1, 1]", KX_MAX, xOverY, {pairLow, pairHigh}, "GL", nums,
       {1, -1, 0}, {2, 1, 1}, KX_STATUS_OPTIMAL, 4, "CCI", {1.5, 0.7, 1}},
      // without the unboundedness pre-check the main search meets the root box without a
      // floor itself and has to split y at 0 to get one
      {"presolve 0: min x/y, y*y >= 0.25, y in [-1, 1]", KX_MIN, xOverY, {ySquared}, "G", nums, {1, -1},
       {2, 1}, KX_STATUS_OPTIMAL, -4, "", {1.5, 0.7}, 0},
      {"presolve 0: max x/y, y*y >= 0.25, y in [-1, 1]", KX_MAX, xOverY, {ySquared}, "G", nums, {1, -1},
       {2, 1}, KX_STATUS_OPTIMAL, 4, "", {1.5, 0.7}, 0},
      {"presolve 0: min x/y, y*y >= 0.25, y in [-1, 2]", KX_MIN, xOverY, {ySquared}, "G", nums, {1, -1},
       {2, 2}, KX_STATUS_OPTIMAL, -4, "", {1.5, 0.7}, 0},
      {"presolve 0: max x/y, y*y >= 0.25, y in [-1, 2]", KX_MAX, xOverY, {ySquared}, "G", nums, {1, -1},
       {2, 2}, KX_STATUS_OPTIMAL, 4, "", {1.5, 0.7}, 0},
      {"presolve 0: min x/y, y*y >= 0.25, y in [-2, 1]", KX_MIN, xOverY, {ySquared}, "G", nums, {1, -2},
       {2, 1}, KX_STATUS_OPTIMAL, -4, "", {1.5, 0.7}, 0},
      {"presolve 0: max x/y, y*y >= 0.25, y in [-2, 1]", KX_MAX, xOverY, {ySquared}, "G", nums, {1, -2},
       {2, 1}, KX_STATUS_OPTIMAL, 4, "", {1.5, 0.7}, 0},
      {"presolve 0: max x/y, linear pair, y in [-1, 1]", KX_MAX, xOverY, {pairLow, pairHigh}, "GL", nums,
       {1, -1, 0}, {2, 1, 1}, KX_STATUS_OPTIMAL, 4, "CCI", {1.5, 0.7, 1}, 0},
  };
  expect_cases(cases);
}

TEST(GopNearPoles, QuotientWithAPoleInsideTheBox) {
  // x / (y + 1) over x in [1, 2], y in [-2, 1]: the divisor passes 0 at y = -1, inside
  // the box, so the quotient takes every real value.  The unboundedness pre-check has
  // to find that before the main search starts; the main search alone never ends (it
  // keeps splitting towards the pole), so a branch limit of 0 leaves it no boxes to
  // cover for a missed verdict.
  // numbers: 0: 1, 1: 0.25
  const Code quotient = Code().var(0).var(1).num(0).op(EP_PLUS).op(EP_DIVIDE);
  // (y + 1)^2 >= 0.25 keeps the divisor 0.5 away from 0: bounded, max 4 at (2, -0.5),
  // min -4 at (2, -1.5)
  const Code divisorAway =
      Code().var(1).num(0).op(EP_PLUS).var(1).num(0).op(EP_PLUS).op(EP_MULTIPLY).num(1).op(EP_MINUS);
  const std::vector<double> nums = {1, 0.25};
  const std::vector<Case> cases = {
      {"max x/(y+1), y in [-2, 1]", KX_MAX, quotient, {}, "", nums, {1, -2}, {2, 1}, KX_STATUS_UNBOUNDED, 0,
       "", {}, -1, 0},
      {"min x/(y+1), y in [-2, 1]", KX_MIN, quotient, {}, "", nums, {1, -2}, {2, 1}, KX_STATUS_UNBOUNDED, 0,
       "", {}, -1, 0},
      {"max x/(y+1), (y+1)^2 >= 0.25, y in [-2, 1]", KX_MAX, quotient, {divisorAway}, "G", nums, {1, -2},
       {2, 1}, KX_STATUS_OPTIMAL, 4, "", {1.5, 0.5}},
      {"min x/(y+1), (y+1)^2 >= 0.25, y in [-2, 1]", KX_MIN, quotient, {divisorAway}, "G", nums, {1, -2},
       {2, 1}, KX_STATUS_OPTIMAL, -4, "", {1.5, 0.5}},
  };
  expect_cases(cases);
}
