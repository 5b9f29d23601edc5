// A smooth model whose objective carries a large constant: 1e9 + g(x) with g of the order
// of 1.  Relative to its size the objective then moves by less than 1e-12 per iteration
// while the local solve, on finite-difference gradients, is still closing in on the
// optimum.  It must go on to the optimum (at the bound of x1, after some hundred
// iterations) instead of being ended as standing still.
#include <gtest/gtest.h>

#include <cmath>

#include "api_instruct_support.h"
#include "api_mps_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;

// x0 free, x1 in [0.01, 5], start (1.7, 1.45):
//   g = (x0 - 0.102211)^2 + exp(x1),  x1 + x0^2 = 1.16555,
// minimise 1e9 + g or maximise -(-1e9 + g).  Along the row g falls as x0 grows up to where x1
// reaches its bound 0.01: x0 = sqrt(1.15555), g = 1.9563007367 (checked with mpmath).
kxinst::InstModel constant_model(int sense) {
  kxinst::InstModel im;
  im.sense = sense;
  im.nVars = 2;
  im.numbers = {sense == KX_MIN ? 1e9 : -1e9, 0.102211, 2.0, 1.16555};
  // 1e9 + g, or -(-1e9 + g) with the sense KX_MAX, the constant added first.
  im.objective.num(0).var(0).num(1).op(EP_MINUS).num(2).op(EP_POWER).op(EP_PLUS);
  im.objective.var(1).op(EP_EXP).op(EP_PLUS);
  if (sense == KX_MAX) im.objective.op(EP_NEGATE);
  im.rows.push_back(Code().var(1).var(0).num(2).op(EP_POWER).op(EP_PLUS).num(3).op(EP_MINUS));
  im.rowTypes = "E";
  im.varTypes = "CC";
  im.lower = {-1e30, 0.01};
  im.upper = {1e30, 5.0};
  im.start = {1.7, 1.45};
  return im;
}

}  // namespace

TEST(ApiNlpLargeObjectiveConstant, LocalSolveReachesTheOptimum) {
  const double gStar = 1.9563007367208722;
  const double x0Star = std::sqrt(1.15555);
  const struct {
    const char *name;
    int sense;
    double optimum;
  } cases[] = {
      {"minimise 1e9 + g", KX_MIN, 1e9 + gStar},
      {"maximise -(-1e9 + g)", KX_MAX, 1e9 - gStar},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ::EnvModel em;
    kxinst::InstModel im = constant_model(c.sense);
    ASSERT_EQ(im.load(em.model), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &status), 0);
    EXPECT_EQ(status, KX_STATUS_LOCAL_OPTIMAL);
    double x[2] = {0, 0}, obj = 0;
    ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(x[0], x0Star, 1e-6);
    EXPECT_NEAR(x[1], 0.01, 1e-6);
    EXPECT_NEAR(obj, c.optimum, 1e-4);
  }
}
