// Convex relaxations of one-column terms over narrow boxes far from 0: the secant's
// constant is large there while the box is small, so any cancellation in it moves the
// line past the graph and makes the relaxation of the box infeasible.  The graph (closed
// forms from <cmath>) must stay inside the relaxation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "kavor.h"
#include "relax_validity_support.h"

using kxinst::Code;

namespace {

struct FarBox {
  std::string name;
  Code objective;
  std::vector<double> numbers;
  double lo, hi;
  kxvalid::Function f;
};

// The graph of every case stays in the relaxation: at sampled points, and at the ends,
// where the secant meets the graph, with x fixed there.
void check_cases(const std::vector<FarBox> &cases) {
  kxvalid::Env e;
  for (const FarBox &c : cases) {
    SCOPED_TRACE(c.name);
    const kxvalid::Box box{{c.lo}, {c.hi}, ""};
    const kxvalid::MakeRelaxation make = kxvalid::objective_relaxation(e, c.objective, c.numbers, box);
    kxvalid::check(make, box, c.f, 75, 200, 20);
    for (const int sense : {KX_MIN, KX_MAX}) {
      kxvalid::ModelGuard g{make(sense)};
      ASSERT_NE(g.m, nullptr);
      for (const double x : {c.lo, c.hi}) {
        SCOPED_TRACE(x);
        const int j = 0;
        ASSERT_EQ(KXmodifyLowerBounds(g.m, 1, &j, &x), 0);
        ASSERT_EQ(KXmodifyUpperBounds(g.m, 1, &j, &x), 0);
        const double fx = c.f({x}), z = kxvalid::solve(g.m, sense, false);
        EXPECT_FALSE(std::isnan(z)) << "graph point cut off";
        if (std::isnan(z)) continue;
        if (sense == KX_MIN) {
          EXPECT_LE(z, fx + 1e-9 * std::fabs(fx));
        } else {
          EXPECT_GE(z, fx - 1e-9 * std::fabs(fx));
        }
      }
    }
  }
}

}  // namespace

TEST(ConvexRelaxFarBoxes, SecantsKeepTheGraphOfNarrowBoxesFarFromZero) {
  const std::vector<FarBox> cases = {
      {"x^2.5", Code().var(0).num(0).op(EP_POWER), {2.5}, 23778.549260383938, 23778.575309928263,
       [](const std::vector<double> &v) { return std::pow(v[0], 2.5); }},
      {"lgamma", Code().var(0).op(EP_LGM), {}, 14689.750887368986, 14689.796896419473,
       [](const std::vector<double> &v) { return std::lgamma(v[0]); }},
      {"0.5^x", Code().num(0).var(0).op(EP_POWER), {0.5}, -19.38517657815511, -19.385050012052545,
       [](const std::vector<double> &v) { return std::pow(0.5, v[0]); }},
  };
  check_cases(cases);
}

// A wide box with one end where exp is small: the secant's slope times that end is some
// 1e12 while exp there is 1e-6 or 1e-3, so the roundings of the line's constant alone
// were as large as the function and pushed the line below the graph at that end.
TEST(ConvexRelaxFarBoxes, SecantsKeepTheGraphAtTheSmallEndOfWideExpBoxes) {
  const kxvalid::Function f = [](const std::vector<double> &v) { return std::exp(v[0]); };
  check_cases({
      {"exp [-13.23, 30]", Code().var(0).op(EP_EXP), {}, -13.231372823332901, 30, f},
      {"exp [-6.62, 30]", Code().var(0).op(EP_EXP), {}, -6.62, 30, f},
  });
}
