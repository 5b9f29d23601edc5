// x^y of two columns whose base range reaches 0: x^y is 0 at x = 0 for every y > 0,
// and the points near 0 must stay in the relaxation (the restatement exp(y·ln x)
// alone would cut them off, since the logarithm step keeps its operand away from 0).
// The global optimiser then finds the optima that lie at the zero base.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"
#include "relax_validity_support.h"

using kxinst::Code;
using kxinst::InstModel;
using kxvalid::Env;
using kxvalid::ModelGuard;

namespace {

// x^y as the library evaluates it: 0 at a zero base with y > 0, undefined (NaN) at a
// zero base with y <= 0.
double power(double x, double y) {
  if (x == 0.0) return y > 0.0 ? 0.0 : NAN;
  return std::pow(x, y);
}

struct BaseCase {
  const char *name;
  kxvalid::Box box;  // column 0 the base, column 1 the exponent
};

}  // namespace

TEST(ConvexRelaxPowerBase, PointsAtAndNearTheZeroBaseStayInTheRelaxation) {
  const std::vector<BaseCase> cases = {
      {"wide", {{0.0, 0.5}, {2.0, 2.0}, ""}},
      {"small exponents", {{0.0, 0.05}, {2.0, 0.1}, ""}},
      {"narrow base", {{0.0, 0.1}, {1e-3, 0.2}, ""}},
      {"exponent across 0", {{0.0, -1.0}, {3.0, 1.5}, ""}},
      {"binary exponent", {{0.0, 0.0}, {0.04, 1.0}, "CI"}},
  };
  Env e;
  const Code objective = Code().var(0).var(1).op(EP_POWER);
  for (const BaseCase &c : cases) {
    SCOPED_TRACE(c.name);
    const auto make = kxvalid::objective_relaxation(e, objective, {}, c.box);
    const double yl = c.box.lo[1], yu = c.box.hi[1];
    // The graph points at x = 0 and x = 1e-12 (where the logarithm's hold bites), over
    // the exponent range; a point of undefined power is skipped.
    std::vector<std::vector<double>> points;
    for (const double x : {0.0, 1e-12})
      for (const double y : {yl, 0.5 * (yl + yu), yu})
        if (!c.box.types.empty() ? y == std::round(y) : true) points.push_back({x, y});
    for (const int sense : {KX_MIN, KX_MAX}) {
      ModelGuard g{make(sense)};
      ASSERT_NE(g.m, nullptr);
      const bool mip = kxvalid::has_integers(g.m);
      for (const std::vector<double> &p : points) {
        const double f = power(p[0], p[1]);
        if (!std::isfinite(f)) continue;
        for (int j = 0; j < 2; ++j) {
          ASSERT_EQ(KXmodifyLowerBounds(g.m, 1, &j, &p[j]), 0);
          ASSERT_EQ(KXmodifyUpperBounds(g.m, 1, &j, &p[j]), 0);
        }
        const double z = kxvalid::solve(g.m, sense, mip);
        const std::string at = std::to_string(p[0]) + ", " + std::to_string(p[1]);
        EXPECT_FALSE(std::isnan(z)) << "graph point cut off at " << at;
        if (std::isnan(z)) continue;
        if (sense == KX_MIN) {
          EXPECT_LE(z, f + 1e-9) << "at " << at;
        } else {
          EXPECT_GE(z, f - 1e-9) << "at " << at;
        }
      }
    }
    // And the random graph points of the box.
    kxvalid::check(make, c.box, [](const std::vector<double> &v) { return power(v[0], v[1]); });
  }
}

// min x^y + k·y over x in [0, 2] and a positive exponent range: the optimum is k·yl at
// x = 0 (x^y >= 0, and 0 only there).
TEST(ConvexRelaxPowerBase, GlobalSolveFindsTheOptimumAtTheZeroBase) {
  struct Solve {
    double yl, yu, k;
  } cases[] = {{0.05, 0.1, 0.0}, {0.05, 0.1, 1.0}, {0.5, 2.0, 1.0}};
  for (const Solve &c : cases) {
    SCOPED_TRACE(testing::Message() << "y in [" << c.yl << ", " << c.yu << "], k " << c.k);
    EnvModel em;
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_GOP_TIMLIM, 30.0), 0);
    InstModel im;
    im.nVars = 2;
    im.numbers = {c.k};
    im.objective.var(0).var(1).op(EP_POWER).num(0).var(1).op(EP_MULTIPLY).op(EP_PLUS);
    im.lower = {0.0, c.yl};
    im.upper = {2.0, c.yu};
    im.start = {1.0, c.yu};
    ASSERT_EQ(im.load(em.model), 0);
    int status = -1;
    const int rc = KXsolveGOP(em.model, &status);
    EXPECT_EQ(rc, 0);
    if (rc) continue;
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = NAN, bound = NAN, x[2] = {NAN, NAN};
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_OBJ, &obj), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_BESTBOUND, &bound), 0);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
    EXPECT_NEAR(obj, c.k * c.yl, 1e-6);
    EXPECT_LE(bound, c.k * c.yl + 1e-6);
    EXPECT_NEAR(std::pow(x[0], x[1]), 0.0, 1e-6);
  }
}
