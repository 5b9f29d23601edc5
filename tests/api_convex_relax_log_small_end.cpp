// Logarithms, log-gamma and x^y over operand ranges that start above 0 but below the
// float tolerance (1e-10): the operators are defined down to the lower end, so the
// relaxation keeps the graph there (ln 1e-12 is -27.6, below ln 1e-10), and the global
// optimiser finds the optima at the lower end.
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

struct SmallEnd {
  const char *name;
  Code objective;
  std::vector<double> numbers;
  kxvalid::Box box;  // column 0 starts below 1e-10
  kxvalid::Function f;
};

double ln(const std::vector<double> &v) { return std::log(v[0]); }
double lg10(const std::vector<double> &v) { return std::log10(v[0]); }
double lgm(const std::vector<double> &v) { return std::lgamma(v[0]); }
double pw(const std::vector<double> &v) { return std::pow(v[0], v[1]); }

}  // namespace

TEST(ConvexRelaxLogSmallEnd, GraphBelowTheFloatToleranceStaysInTheRelaxation) {
  const Code x = Code().var(0);
  const std::vector<SmallEnd> cases = {
      {"ln from 1e-12", Code(x).op(EP_LN), {}, {{1e-12}, {1.0}, ""}, ln},
      {"ln from 1e-20, narrow", Code(x).op(EP_LN), {}, {{1e-20}, {1e-3}, ""}, ln},
      {"log10 from 1e-12", Code(x).op(EP_LOG), {}, {{1e-12}, {1.0}, ""}, lg10},
      {"lgamma from 1e-12", Code(x).op(EP_LGM), {}, {{1e-12}, {3.0}, ""}, lgm},
      {"x^y from 1e-12", Code(x).var(1).op(EP_POWER), {}, {{1e-12, 0.05}, {1.0, 0.1}, ""}, pw},
  };
  Env e;
  for (const SmallEnd &c : cases) {
    SCOPED_TRACE(c.name);
    const auto make = kxvalid::objective_relaxation(e, c.objective, c.numbers, c.box);
    const int n = static_cast<int>(c.box.lo.size());
    // Base values from the lower end up to the tolerance; the other columns at their
    // ends.
    const double lo = c.box.lo[0];
    for (const int sense : {KX_MIN, KX_MAX}) {
      ModelGuard g{make(sense)};
      ASSERT_NE(g.m, nullptr);
      for (const double b : {lo, std::sqrt(lo * 1e-10), 1e-10}) {
        for (int k = 0; k < (n > 1 ? 2 : 1); ++k) {
          std::vector<double> p = {b};
          if (n > 1) p.push_back(k ? c.box.hi[1] : c.box.lo[1]);
          for (int j = 0; j < n; ++j) {
            ASSERT_EQ(KXmodifyLowerBounds(g.m, 1, &j, &p[j]), 0);
            ASSERT_EQ(KXmodifyUpperBounds(g.m, 1, &j, &p[j]), 0);
          }
          const double f = c.f(p), z = kxvalid::solve(g.m, sense, false);
          const double t = 1e-9 * std::fmax(1.0, std::fabs(f));
          EXPECT_FALSE(std::isnan(z)) << "graph point cut off at x = " << b;
          if (sense == KX_MIN) {
            EXPECT_LE(z, f + t) << "x = " << b;
          } else {
            EXPECT_GE(z, f - t) << "x = " << b;
          }
        }
      }
    }
    kxvalid::check(make, c.box, c.f);
  }
}

// min ln x and min log10 x over [lo, hi] with lo below 1e-10: ln lo and log10 lo at lo.
TEST(ConvexRelaxLogSmallEnd, GlobalSolveFindsTheMinimumAtTheLowerEnd) {
  struct Solve {
    int op;
    double lo, hi, optimum;
  } cases[] = {
      {EP_LN, 1e-12, 0.01, -27.631021115928547},
      {EP_LN, 1e-12, 0.1, -27.631021115928547},
      {EP_LOG, 1e-12, 0.01, -12.0},
  };
  for (const Solve &c : cases) {
    SCOPED_TRACE(testing::Message() << "operator " << c.op << " on [" << c.lo << ", " << c.hi << "]");
    EnvModel em;
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_GOP_TIMLIM, 30.0), 0);
    InstModel im;
    im.nVars = 1;
    im.objective.var(0).op(c.op);
    im.lower = {c.lo};
    im.upper = {c.hi};
    im.start = {0.5 * (c.lo + c.hi)};
    ASSERT_EQ(im.load(em.model), 0);
    int status = -1;
    const int rc = KXsolveGOP(em.model, &status);
    EXPECT_EQ(rc, 0);
    if (rc) continue;
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = NAN, bound = NAN, x = NAN;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_OBJ, &obj), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_BESTBOUND, &bound), 0);
    ASSERT_EQ(KXgetPrimalSolution(em.model, &x), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-6);
    EXPECT_LE(bound, c.optimum + 1e-6);
    EXPECT_NEAR(x, c.lo, 1e-3 * c.lo);
  }
}
