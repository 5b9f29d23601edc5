// One-column models whose start lies on a bound where the function has a pole or its
// slope grows without end: ln x and log10 x at x = 1e-11, tan x just left of pi/2.  The
// solver scales the objective by its gradient at the start; scaled at the pole itself
// (a slope of 1e11) the objective vanished behind the barrier term and the local solve
// drifted to x = 0.4 and stayed there for its whole iteration limit.  A restart that ends
// at a worse feasible point than the pass before it gives that pass's point back.  Each
// optimum lies at the bound, so the known value is the function there.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

struct Case {
  const char *what;
  int op;         // the operator applied to x
  bool negate;    // the objective is -op(x)
  int sense;
  double lo, hi, start;
  double x, obj;  // the optimum
};

int load(KXmodel m, const Case &c) {
  std::vector<int> code = {EP_PUSH_VAR, 0, c.op};
  if (c.negate) code.push_back(EP_NEGATE);
  int sense = c.sense, ob = 0, ol = static_cast<int>(code.size());
  double num[] = {1.0}, st = c.start, lo = c.lo, hi = c.hi;
  return KXloadInstruct(m, 0, 1, 1, 1, &sense, nullptr, nullptr, code.data(), ol, nullptr, num,
                        &st, &ob, &ol, nullptr, nullptr, &lo, &hi);
}

const double kHalfPiLeft = 1.5707963;  // tan there: 37320539.634354...

const Case kLocal[] = {
    {"min ln x from its lower bound 1e-11", EP_LN, false, KX_MIN, 1e-11, 5, 1e-11, 1e-11,
     -25.328436022934504},
    {"min log10 x from its lower bound 1e-11", EP_LOG, false, KX_MIN, 1e-11, 5, 1e-11, 1e-11,
     -11.0},
    {"max -ln x from its lower bound 1e-11", EP_LN, true, KX_MAX, 1e-11, 5, 1e-11, 1e-11,
     25.328436022934504},
    {"max tan x from its upper bound left of pi/2", EP_TAN, false, KX_MAX, 1, kHalfPiLeft,
     kHalfPiLeft, kHalfPiLeft, 37320539.634354815},
    // The first pass ends 5e-8 (relative) from the bound; the restart from there stopped
    // 4e-5 from it, and its point was the answer, 4e-5 worse in the objective.
    {"min ln x over [1e-12, 1] from its upper bound", EP_LN, false, KX_MIN, 1e-12, 1, 1, 1e-12,
     -27.631021115928547},
};

void expect_optimum(const Case &c, double x, double obj) {
  EXPECT_NEAR(x, c.x, 1e-9 * std::max(1.0, std::fabs(c.x)));
  EXPECT_NEAR(obj, c.obj, 1e-6 * std::max(1.0, std::fabs(c.obj)));
}

}  // namespace

// The local solve, held to 500 iterations: the optimum at the bound, reached as a local
// optimum or a feasible point there.
TEST(NlpPoleStart, LocalSolveReachesTheBound) {
  for (const Case &c : kLocal) {
    SCOPED_TRACE(c.what);
    EnvModel em;
    ASSERT_EQ(load(em.model, c), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_NLP_ITRLMT, 500.0), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, 0, &status), 0);
    EXPECT_TRUE(status == KX_STATUS_LOCAL_OPTIMAL || status == KX_STATUS_FEASIBLE ||
                status == KX_STATUS_OPTIMAL)
        << status;
    double x = 0.0, obj = 0.0;
    ASSERT_EQ(KXgetPrimalSolution(em.model, &x), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
    expect_optimum(c, x, obj);
  }
}

// The global solve of the same models from the middle of the range: its first local
// solve restarts from the bound, and the run proves the optimum well within a time
// limit of 5 s (before, that local solve took the whole limit and the run ended with
// no point and a bound of -1e30).
TEST(NlpPoleStart, GlobalSolveProvesTheBound) {
  const Case cases[] = {
      {"min ln x over [1e-11, 5]", EP_LN, false, KX_MIN, 1e-11, 5, 2.5, 1e-11,
       -25.328436022934504},
      {"min log10 x over [1e-11, 5]", EP_LOG, false, KX_MIN, 1e-11, 5, 2.5, 1e-11, -11.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EnvModel em;
    ASSERT_EQ(load(em.model, c), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_GOP_TIMLIM, 5.0), 0);
    int status = -1;
    EXPECT_EQ(KXsolveGOP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double x = 0.0, obj = 0.0, bound = 0.0;
    ASSERT_EQ(KXgetPrimalSolution(em.model, &x), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_OBJ, &obj), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_BESTBOUND, &bound), 0);
    expect_optimum(c, x, obj);
    EXPECT_NEAR(bound, c.obj, 1e-6 * std::fabs(c.obj));
  }
}
