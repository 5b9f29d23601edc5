// The local nonlinear solve without second derivatives on models whose objective falls
// linearly towards a far bound, with the column in an ABS or MAX row beyond its kink:
// the quasi-Newton matrix of the solver learns no curvature there, and its steps used
// to stay at length 1, so that reaching a bound at 3e5 took 3e5 iterations (the solve
// ran into its iteration limit far short of the optimum).  The solve must reach the
// optimum within a few hundred iterations.  KXsolveGOP on the same models ends optimal
// with a sound bound (its unboundedness check used to crawl the same way through the
// whole time limit and end with the bound -1e30).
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

constexpr double kFree = 1e30;

struct Case {
  const char *name;
  int sense;
  Code objective;
  std::vector<Code> rows;  // each an 'L' row
  std::vector<double> numbers, lower, upper, start;
  double optimum;  // closed form
  double column0;  // the optimal value of column 0
};

std::vector<Case> cases() {
  std::vector<Case> cs;
  // min -max(x, y), x <= 3e5, y in [0, 1], from x = 10: -3e5 at x = 3e5.
  cs.push_back({"MaxObjectiveToBound", KX_MIN, Code().var(0).var(1).op(EP_MAX, 2).op(EP_NEGATE),
                {}, {}, {-kFree, 0.0}, {3e5, 1.0}, {10.0, 0.5}, -3e5, 3e5});
  // max |x| + y, x in [-1e5, 2e5], y in [0, 1], from x = 10: 2e5 + 1 at (2e5, 1).
  cs.push_back({"AbsObjectiveMaximised", KX_MAX, Code().var(0).op(EP_ABS).var(1).op(EP_PLUS),
                {}, {}, {-1e5, 0.0}, {2e5, 1.0}, {10.0, 0.5}, 2e5 + 1, 2e5});
  // min -x + (y - 0.5)^2 - max(x, y), x <= 2e5, y in [0, 1]: -4e5 at (2e5, 0.5).
  cs.push_back({"MaxObjectiveCurvedInY", KX_MIN,
                Code().var(0).op(EP_NEGATE).var(1).num(0).op(EP_MINUS).op(EP_SQR).op(EP_PLUS)
                    .var(0).var(1).op(EP_MAX, 2).op(EP_MINUS),
                {}, {0.5}, {-kFree, 0.0}, {2e5, 1.0}, {10.0, 0.5}, -4e5, 2e5});
  // min -x s.t. max(x, y) <= 3e5, x <= 3e5, y in [0, 1]: -3e5 at x = 3e5.
  cs.push_back({"MaxRowWithBound", KX_MIN, Code().var(0).op(EP_NEGATE),
                {Code().var(0).var(1).op(EP_MAX, 2).num(0).op(EP_MINUS)}, {3e5},
                {-kFree, 0.0}, {3e5, 1.0}, {0.0, 0.0}, -3e5, 3e5});
  return cs;
}

// Far above what the solves need (a few hundred iterations), far below the 3e5 of a
// crawl.
constexpr int kIterationLimit = 5000;

void load(KXmodel m, const Case &c) {
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_ITRLMT, kIterationLimit), 0);
  InstModel im;
  im.sense = c.sense;
  im.objective = c.objective;
  im.rows = c.rows;
  im.rowTypes = std::string(c.rows.size(), 'L');
  im.nVars = static_cast<int>(c.lower.size());
  im.varTypes.assign(c.lower.size(), 'C');
  im.numbers = c.numbers;
  im.lower = c.lower;
  im.upper = c.upper;
  im.start = c.start;
  ASSERT_EQ(im.load(m), 0);
}

}  // namespace

TEST(NlpLinearCrawl, LocalSolveReachesTheFarBound) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    load(em.model, c);
    const std::vector<double> x = kxinst::expect_local_end(em.model, c.lower.size(), kIterationLimit, c.optimum,
                                                           1e-6 * std::fabs(c.optimum));
    EXPECT_NEAR(x[0], c.column0, 1e-6 * std::fabs(c.column0));
  }
}

TEST(NlpLinearCrawl, GlobalSolveEndsOptimalWithASoundBound) {
  std::vector<Case> cs = cases();
  // The check of an objective that interval analysis finds unbounded: x free below.
  // min -x s.t. max(x, y) <= 3e5, y in [0, 1]: -3e5.
  cs.push_back({"MaxRowFreeColumn", KX_MIN, Code().var(0).op(EP_NEGATE),
                {Code().var(0).var(1).op(EP_MAX, 2).num(0).op(EP_MINUS)}, {3e5},
                {-kFree, 0.0}, {kFree, 1.0}, {0.0, 0.0}, -3e5, 3e5});
  for (const Case &c : cs) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    load(em.model, c);
    // A guard only: the solves end within a second.
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_GOP_TIMLIM, 20.0), 0);
    int status = -1;
    EXPECT_EQ(KXsolveGOP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = NAN, bound = NAN;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_OBJ, &obj), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_BESTBOUND, &bound), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-6 * std::fabs(c.optimum));
    if (c.sense == KX_MIN)
      EXPECT_LE(bound, c.optimum + 1e-6 * std::fabs(c.optimum));
    else
      EXPECT_GE(bound, c.optimum - 1e-6 * std::fabs(c.optimum));
  }
}
