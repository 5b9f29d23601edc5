// The global solver cuts the infinite bounds of nonlinear columns to the bound limit
// (1e10).  An incumbent on or beyond that limit whose model improves farther out is no
// optimum and carries no bound; an optimum that merely lies far out stays optimal.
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

struct Solved {
  int status = -1;
  double obj = 0.0, bound = 0.0;
};

Solved solve(InstModel &im) {
  Solved s;
  EnvModel e;
  // Keep the loader from rewriting the operators: the run sees the model as written.
  EXPECT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
  EXPECT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_GOP_TIMLIM, 60), 0);
  EXPECT_EQ(im.load(e.model), 0);
  EXPECT_EQ(KXsolveGOP(e.model, &s.status), 0);
  // An unbounded objective has no value to report.
  if (s.status != KX_STATUS_UNBOUNDED) {
    EXPECT_EQ(KXgetInfo(e.model, KX_DINFO_GOP_OBJ, &s.obj), 0);
  }
  EXPECT_EQ(KXgetInfo(e.model, KX_DINFO_GOP_BESTBOUND, &s.bound), 0);
  return s;
}

}  // namespace

// Unbounded models whose run ends on a cut of a free column x (y in [-2, 2] unused or
// bounded).  Such a point is no optimum and carries no bound; as the objective keeps
// falling out along x until it passes -1e29, the models are reported unbounded (they
// had been reported as feasible points).
//  - min -0.66411 x^2 + max(y^2, x y): at y = 0 the objective is -0.66411 x^2; the run
//    ends on the bound limit x = -1e10 (-6.64e19 was reported optimal).
//  - min -1.33887 x + ln((x / (x^2 + 1.6377))^2 + 1.26845): falls like -1.33887 x; the
//    run ends at x = 1e15, the root of the column infinity 1e30 (-1.34e15 was reported
//    optimal).
//  - min -0.61897 x^2 + max(y^2, x - 2.25), min -0.98761 x^2 + max(|x|, y^3) and
//    min -0.84096 x + exp(min(x, 3)): the run ends on the bound limit.
TEST(GopBoundLimit, IncumbentOnACutOfAnUnboundedModelIsNoOptimum) {
  struct Case {
    const char *name;
    std::vector<double> numbers;
    Code objective;
  };
  const std::vector<Case> cases = {
      {"-0.66411 x^2 + max(y^2, x y)", {-0.66410957903895262},
       Code().num(0).var(0).op(EP_SQR).op(EP_MULTIPLY).var(1).var(1).op(EP_MULTIPLY).var(0).var(1)
           .op(EP_MULTIPLY).op(EP_MAX, 2).op(EP_PLUS)},
      {"-1.33887 x + ln((x / (x^2 + 1.6377))^2 + 1.26845)",
       {-1.3388651318096754, 1.6377032307346753, 1.2684461256812538},
       Code().num(0).var(0).op(EP_MULTIPLY).var(0).var(0).op(EP_SQR).num(1).op(EP_PLUS).op(EP_DIVIDE)
           .op(EP_SQR).num(2).op(EP_PLUS).op(EP_LN).op(EP_PLUS)},
      {"-0.61897 x^2 + max(y^2, x - 2.25)", {-0.6189683146618461, -2.25},
       Code().num(0).var(0).op(EP_SQR).op(EP_MULTIPLY).var(1).op(EP_SQR).num(1).var(0).op(EP_PLUS)
           .op(EP_MAX, 2).op(EP_PLUS)},
      {"-0.98761 x^2 + max(|x|, y^3)", {-0.98760742246404853, 3},
       Code().num(0).var(0).op(EP_SQR).op(EP_MULTIPLY).var(0).op(EP_ABS).var(1).num(1).op(EP_POWER)
           .op(EP_MAX, 2).op(EP_PLUS)},
      {"-0.84096 x + exp(min(x, 3))", {-0.84095651485905687, 3},
       Code().num(0).var(0).op(EP_MULTIPLY).var(0).num(1).op(EP_MIN, 2).op(EP_EXP).op(EP_PLUS)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    InstModel im;
    im.nVars = 2;
    im.numbers = c.numbers;
    im.objective = c.objective;
    im.lower = {-kFree, -2};
    im.upper = {kFree, 2};
    const Solved s = solve(im);
    EXPECT_EQ(s.status, KX_STATUS_UNBOUNDED);
    EXPECT_LE(s.bound, -1e29);
  }
}

// min (x - C)^2 + 1 over a free x: the optimum 1 at x = C, also at and beyond the limit.
TEST(GopBoundLimit, OptimaFarOutStayOptimal) {
  for (const double c : {5e9, 1e10, 1e12}) {
    SCOPED_TRACE(c);
    InstModel im;
    im.nVars = 1;
    im.numbers = {c, 1.0};
    im.objective.var(0).num(0).op(EP_MINUS).op(EP_SQR).num(1).op(EP_PLUS);
    im.lower = {-kFree};
    im.upper = {kFree};
    const Solved s = solve(im);
    EXPECT_EQ(s.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(s.obj, 1.0, 1e-6);
    EXPECT_LE(s.bound, 1.0 + 1e-9);
  }
}
