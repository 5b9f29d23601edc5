// ABS, MIN and MAX over an operand without a finite range: no big-M makes their rows
// exact, so the loader keeps the operator, and the global solver works on the model
// as written.  With the big-M rows of the parameter (1e5) the solver reported the
// optimum of the model cut down to operand values within 1e5: a bounded optimum for
// an unbounded model, or a point far from the true optimum.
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

int count(KXmodel m, int item) {
  int v = -1;
  EXPECT_EQ(KXgetInfo(m, item, &v), 0);
  return v;
}

}  // namespace

// The operators over a free column stay; the ABS of a bounded column in the same
// model still gets its four columns (p, n, a, b).
TEST(LineariseFreeOperands, OperatorsOverAFreeColumnStayInTheModel) {
  EnvModel e;
  InstModel im;
  im.nVars = 2;
  im.numbers = {2.0, 3.0};
  // |x - 2| + max(x, 3) + min(x, y) + |y|, x free, y in [-1, 1].
  im.objective.var(0).num(0).op(EP_MINUS).op(EP_ABS);
  im.objective.var(0).num(1).op(EP_MAX, 2).op(EP_PLUS);
  im.objective.var(0).var(1).op(EP_MIN, 2).op(EP_PLUS);
  im.objective.var(1).op(EP_ABS).op(EP_PLUS);
  im.lower = {-kFree, -1};
  im.upper = {kFree, 1};
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 3), 0);
  ASSERT_EQ(im.load(e.model), 0);
  EXPECT_EQ(count(e.model, KX_IINFO_NUM_VARS), 6);
  EXPECT_EQ(count(e.model, KX_IINFO_NUM_CONS), 4);
  // The objective still evaluates the operators over the free column.
  const double x[6] = {-1e7, 0.5, 0, 0, 0.5, 1};
  double v = 0.0;
  ASSERT_EQ(KXexecuteInstruct(e.model, 1, 0, 0, 0, 0, 0, x, nullptr, nullptr, &v, nullptr,
                              nullptr, nullptr),
            0);
  EXPECT_NEAR(v, (1e7 + 2) + 3 + (-1e7) + 0.5, 1e-6);
}

// Global solves of models whose nonsmooth operand involves a free column, against their
// closed-form optimum or their unboundedness.
TEST(LineariseFreeOperands, GlobalSolveReachesTheModelsOwnOptimum) {
  struct Case {
    const char *name;
    std::vector<double> numbers, lower, upper;
    Code objective;
    std::vector<Code> rows;
    std::string rowTypes;
    int status;
    double optimum;  // when the status is optimal
    int sense = KX_MIN;
  };
  const std::vector<Case> cases = {
      // -0.94 x^2 + |x - 2| falls without bound along x.
      {"min -0.94 x^2 + |x - 2|, x free", {-0.94, 2.0}, {-kFree}, {kFree},
       Code().num(0).var(0).op(EP_SQR).op(EP_MULTIPLY).var(0).num(1).op(EP_MINUS).op(EP_ABS).op(EP_PLUS),
       {}, "", KX_STATUS_UNBOUNDED, 0.0},
      {"min -x^2 + |x|, x >= 0", {}, {0.0}, {kFree},
       Code().var(0).op(EP_SQR).op(EP_NEGATE).var(0).op(EP_ABS).op(EP_PLUS), {}, "",
       KX_STATUS_UNBOUNDED, 0.0},
      // The minimum lies at x = 1e6 - 1/2, beyond the parameter's 1e5: 999999.75.
      {"min (x - 1e6)^2 + |x|, x free", {1e6}, {-kFree}, {kFree},
       Code().var(0).num(0).op(EP_MINUS).op(EP_SQR).var(0).op(EP_ABS).op(EP_PLUS), {}, "",
       KX_STATUS_OPTIMAL, 999999.75},
      // At x = 1/1.88: 2 - 1/3.76.
      {"min 0.94 x^2 + |x - 2|, x free", {0.94, 2.0}, {-kFree}, {kFree},
       Code().num(0).var(0).op(EP_SQR).op(EP_MULTIPLY).var(0).num(1).op(EP_MINUS).op(EP_ABS).op(EP_PLUS),
       {}, "", KX_STATUS_OPTIMAL, 2.0 - 1.0 / 3.76},
      // |x - 2| + |6 - x| on the line x + y = 5 is 4 between x = 2 and x = 6.
      {"min |x - 2| + |y + 1|, x + y = 5, both free", {2.0, 1.0, 5.0}, {-kFree, -kFree}, {kFree, kFree},
       Code().var(0).num(0).op(EP_MINUS).op(EP_ABS).var(1).num(1).op(EP_PLUS).op(EP_ABS).op(EP_PLUS),
       {Code().var(0).var(1).op(EP_PLUS).num(2).op(EP_MINUS)}, "E", KX_STATUS_OPTIMAL, 4.0},
      {"min x, |x| >= 5, x >= 0", {5.0}, {0.0}, {kFree}, Code().var(0),
       {Code().var(0).op(EP_ABS).num(0).op(EP_MINUS)}, "G", KX_STATUS_OPTIMAL, 5.0},
      // Bounded models whose operators stay: the local solves at their kinks must end.
      {"max min(x, 10 - x), x free", {10.0}, {-kFree}, {kFree},
       Code().var(0).num(0).var(0).op(EP_MINUS).op(EP_MIN, 2), {}, "", KX_STATUS_OPTIMAL, 5.0,
       KX_MAX},
      {"min max(x, -x) + (y - 3)^2, both free", {3.0}, {-kFree, -kFree}, {kFree, kFree},
       Code().var(0).var(0).op(EP_NEGATE).op(EP_MAX, 2).var(1).num(0).op(EP_MINUS).op(EP_SQR)
           .op(EP_PLUS),
       {}, "", KX_STATUS_OPTIMAL, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel e;
    InstModel im;
    im.sense = c.sense;
    im.nVars = static_cast<int>(c.lower.size());
    im.numbers = c.numbers.empty() ? std::vector<double>{0.0} : c.numbers;
    im.objective = c.objective;
    im.rows = c.rows;
    im.rowTypes = c.rowTypes;
    im.lower = c.lower;
    im.upper = c.upper;
    ASSERT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_GOP_TIMLIM, 60), 0);
    ASSERT_EQ(im.load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, c.status);
    if (c.status != KX_STATUS_OPTIMAL || status != c.status) continue;
    double obj = 0.0, bound = 0.0;
    ASSERT_EQ(KXgetInfo(e.model, KX_DINFO_GOP_OBJ, &obj), 0);
    ASSERT_EQ(KXgetInfo(e.model, KX_DINFO_GOP_BESTBOUND, &bound), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-6 * (1.0 + std::fabs(c.optimum)));
    if (c.sense == KX_MAX) {
      EXPECT_GE(bound, c.optimum - 1e-6 * (1.0 + std::fabs(c.optimum)));
    } else {
      EXPECT_LE(bound, c.optimum + 1e-6 * (1.0 + std::fabs(c.optimum)));
    }
  }
}
