// KXoptimize on a continuous instruction-list model whose load linearised MAX, ABS or IF
// with binary columns of its own: the answer is the optimum of the model the host
// wrote, not of the relaxation of those binaries (which left min x0 s.t.
// max(x0, x1) >= 3, x1 <= 2 "optimal" at x0 = -5).  The point is checked on the host's
// functions, evaluated from a second load of the same lists without linearisation.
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

struct Case {
  const char *name;
  int sense;
  Code objective;
  std::vector<Code> rows;
  std::string rowTypes;
  std::vector<double> numbers, lower, upper;
  double optimum;  // closed form
};

std::vector<Case> cases() {
  std::vector<Case> cs;
  // max(x0, x1) >= 3 with x1 <= 2 leaves x0 >= 3.
  cs.push_back({"MaxRow", KX_MIN, Code().var(0),
                {Code().var(0).var(1).op(EP_MAX, 2).num(0).op(EP_MINUS)}, "G", {3.0},
                {-5.0, -5.0}, {5.0, 2.0}, 3.0});
  // |x0| >= 2 on [-1, 5]: x0 = 2.
  cs.push_back({"AbsRowAwayFromZero", KX_MIN, Code().var(0),
                {Code().var(0).op(EP_ABS).num(0).op(EP_MINUS)}, "G", {2.0}, {-1.0}, {5.0}, 2.0});
  // IF(x0 > 0, x0, -x0) + 1 = |x0| + 1 on [-3, 3]: 1 at x0 = 0, where the condition is
  // false by the margin of the linearisation alone.
  cs.push_back({"IfAtTheConditionsEdge", KX_MIN,
                Code().var(0).num(0).op(EP_GTHAN).var(0).var(0).op(EP_NEGATE).op(EP_IF).num(1)
                    .op(EP_PLUS),
                {}, "", {0.0, 1.0}, {-3.0}, {3.0}, 1.0});
  // max min(x0, x1) - |x0 - x1| s.t. x0 + x1 <= 4: 2 at (2, 2).
  cs.push_back({"MaxMinLessAbs", KX_MAX,
                Code().var(0).var(1).op(EP_MIN, 2).var(0).var(1).op(EP_MINUS).op(EP_ABS)
                    .op(EP_MINUS),
                {Code().var(0).var(1).op(EP_PLUS).num(0).op(EP_MINUS)}, "L", {4.0},
                {-5.0, -5.0}, {5.0, 5.0}, 2.0});
  return cs;
}

InstModel inst(const Case &c) {
  InstModel im;
  im.sense = c.sense;
  im.objective = c.objective;
  im.rows = c.rows;
  im.rowTypes = c.rowTypes;
  im.nVars = static_cast<int>(c.lower.size());
  im.varTypes.assign(c.lower.size(), 'C');
  im.numbers = c.numbers;
  im.lower = c.lower;
  im.upper = c.upper;
  im.start.assign(c.lower.size(), 0.5);
  return im;
}

// The host's function i (-1: the objective) at x, from the lists as written.
double host_value(KXmodel plain, int i, const std::vector<double> &x) {
  double v = NAN;
  EXPECT_EQ(KXexecuteInstruct(plain, 1, i < 0 ? 0 : 1, i < 0 ? 0 : i, 0, 0, 0, x.data(), nullptr,
                              nullptr, &v, nullptr, nullptr, nullptr),
            0);
  return v;
}

// Solves the linearised load of c by KXsolveMIP (mip) or KXoptimize and expects c's
// optimum at a point of the host's own functions: the objective there, and every row
// met.  With integralBinaries, the MIP point's added columns are integral to 1e-7.
void expect_host_optimum(const Case &c, bool mip, bool integralBinaries = false) {
  SCOPED_TRACE(mip ? "KXsolveMIP" : "KXoptimize");
  EnvModel lin, plain;
  InstModel im = inst(c);
  ASSERT_EQ(im.load(lin.model), 0);
  ASSERT_EQ(KXsetModelIntParameter(plain.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
  ASSERT_EQ(im.load(plain.model), 0);
  const int n = kxinst::columns(lin.model);
  const size_t own = c.lower.size();
  int status = -1;
  double obj = NAN;
  std::vector<double> x(n);
  if (mip) {
    ASSERT_EQ(KXsolveMIP(lin.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    ASSERT_EQ(KXgetMIPSolution(lin.model, &obj, x.data()), 0);
    if (integralBinaries) {
      for (int j = static_cast<int>(own); j < n; ++j)
        EXPECT_LT(std::fabs(x[j] - std::round(x[j])), 1e-7) << j;
    }
  } else {
    ASSERT_EQ(KXoptimize(lin.model, KX_METHOD_AUTO, &status), 0);
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    ASSERT_EQ(KXgetObjective(lin.model, &obj), 0);
    ASSERT_EQ(KXgetPrimalSolution(lin.model, x.data()), 0);
  }
  EXPECT_NEAR(obj, c.optimum, 1e-5);
  x.resize(own);
  EXPECT_NEAR(host_value(plain.model, -1, x), obj, 1e-5) << "x0 = " << x[0];
  for (size_t i = 0; i < c.rows.size(); ++i) {
    const double g = host_value(plain.model, static_cast<int>(i), x);
    if (c.rowTypes[i] == 'G') {
      EXPECT_GE(g, -1e-7) << "row " << i;
    } else {
      EXPECT_NEAR(g, 0.0, 1e-7) << "row " << i;
    }
  }
}

}  // namespace

TEST(LinearisedContinuousSolve, OptimizeFindsTheHostModelsOptimum) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    EnvModel lin, plain;
    InstModel im = inst(c);
    ASSERT_EQ(KXsetModelIntParameter(lin.model, KX_IPARAM_NLP_LINEARZ, 0), 0);
    ASSERT_EQ(im.load(lin.model), 0);
    ASSERT_EQ(KXsetModelIntParameter(plain.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(im.load(plain.model), 0);
    int rowsBefore = 0, varsBefore = 0, intsAdded = 0;
    ASSERT_EQ(KXgetLnzInfo(lin.model, &rowsBefore, &varsBefore, nullptr, nullptr, nullptr,
                           &intsAdded, nullptr, nullptr, nullptr, nullptr),
              0);
    ASSERT_GT(intsAdded, 0) << "the case must linearise with binaries";

    const int n = kxinst::columns(lin.model);
    std::vector<double> lb0(n), ub0(n);
    ASSERT_EQ(KXgetLPData(lin.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, lb0.data(), ub0.data()),
              0);

    int status = -1;
    ASSERT_EQ(KXoptimize(lin.model, KX_METHOD_AUTO, &status), 0);
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    double obj = NAN;
    ASSERT_EQ(KXgetObjective(lin.model, &obj), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-6);

    // The point is one of the host's model, with the reported objective.
    std::vector<double> x(n);
    ASSERT_EQ(KXgetPrimalSolution(lin.model, x.data()), 0);
    x.resize(static_cast<size_t>(varsBefore));
    for (int j = 0; j < varsBefore; ++j) {
      EXPECT_GE(x[j], c.lower[j] - 1e-9);
      EXPECT_LE(x[j], c.upper[j] + 1e-9);
    }
    const double f = host_value(plain.model, -1, x);
    EXPECT_NEAR(f, obj, 1e-6);
    for (int i = 0; i < rowsBefore; ++i) {
      const double g = host_value(plain.model, i, x);
      if (c.rowTypes[i] == 'G') {
        EXPECT_GE(g, -1e-7) << "row " << i;
      } else {
        EXPECT_LE(g, 1e-7) << "row " << i;
      }
    }

    // The binaries' own bounds are back, and a second solve gives the same answer.
    std::vector<double> lb(n), ub(n);
    ASSERT_EQ(KXgetLPData(lin.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, lb.data(), ub.data()),
              0);
    EXPECT_EQ(lb, lb0);
    EXPECT_EQ(ub, ub0);
    ASSERT_EQ(KXoptimize(lin.model, KX_METHOD_AUTO, &status), 0);
    ASSERT_EQ(KXgetObjective(lin.model, &obj), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-6);
  }
}

// max(x0, x1) >= 3 with both columns at most 2 has no point; the relaxed binaries let
// the relaxation reach it.
TEST(LinearisedContinuousSolve, OptimizeReportsAnInfeasibleModelAsSuch) {
  EnvModel lin;
  Case c{"MaxRowOutOfReach", KX_MIN, Code().var(0),
         {Code().var(0).var(1).op(EP_MAX, 2).num(0).op(EP_MINUS)}, "G", {3.0}, {-5.0, -5.0},
         {2.0, 2.0}, 0.0};
  InstModel im = inst(c);
  ASSERT_EQ(im.load(lin.model), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(lin.model, KX_METHOD_AUTO, &status), 0);
  EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
}

// IF(x0 > 0, ...) at x0 = 0: the condition's binaries, read 1e-6 off 0 and 1, took the
// then-branch there (min IF(x0 > 0, x0, -x0) + 1 gave -2 at x0 = -3).
TEST(LinearisedContinuousSolve, SolveMipTakesTheBranchTheConditionGives) {
  std::vector<Case> cs;
  cs.push_back({"IfAbs", KX_MIN,
                Code().var(0).num(0).op(EP_GTHAN).var(0).var(0).op(EP_NEGATE).op(EP_IF).num(1)
                    .op(EP_PLUS),
                {}, "", {0.0, 1.0}, {-3.0}, {3.0}, 1.0});
  // IF(x0 > 1, 0, 5) + x0 on [-3, 3]: 1 + 1e-6 just above x0 = 1 (5 - 3 = 2 below).
  cs.push_back({"IfStep", KX_MIN,
                Code().var(0).num(0).op(EP_GTHAN).num(1).num(2).op(EP_IF).var(0).op(EP_PLUS),
                {}, "", {1.0, 0.0, 5.0}, {-3.0}, {3.0}, 1.0});
  for (const Case &c : cs) {
    SCOPED_TRACE(c.name);
    expect_host_optimum(c, true);
  }
}

// Logical operators over comparisons: the operand is a binary, and a zero operand must
// read as false; likewise a (not-)equal test at the end of its operands' range.  With
// the negative part (or sign switch) of that operand left open, g = 0 passed as nonzero
// with a switch only delta/M off its bound (OR(x0 >= 2, x1 >= 2) >= 1 was "optimal" at
// (0, 0)).  Both solve roads, on the host's functions.
TEST(LinearisedContinuousSolve, LogicalOperatorsReadAFalseComparisonAsFalse) {
  std::vector<Case> cs;
  // OR(x0 >= 2, x1 >= 2) >= 1 on [0, 5]^2: x0 + x1 = 2.
  cs.push_back({"OrRow", KX_MIN, Code().var(0).var(1).op(EP_PLUS),
                {Code().var(0).num(0).op(EP_GTOREQ).var(1).num(0).op(EP_GTOREQ).op(EP_OR).num(1)
                     .op(EP_MINUS)},
                "G", {2.0, 1.0}, {0.0, 0.0}, {5.0, 5.0}, 2.0});
  // OR(NOT(x0 < 2), x1 >= 2) >= 1: the same optimum through NOT.
  cs.push_back({"OrOfNotRow", KX_MIN, Code().var(0).var(1).op(EP_PLUS),
                {Code().var(0).num(0).op(EP_LTHAN).op(EP_NOT).var(1).num(0).op(EP_GTOREQ).op(EP_OR)
                     .num(1).op(EP_MINUS)},
                "G", {2.0, 1.0}, {0.0, 0.0}, {5.0, 5.0}, 2.0});
  // NOT(x0 >= 2) = 0 on [0, 5]: x0 = 2.
  cs.push_back({"NotRow", KX_MIN, Code().var(0),
                {Code().var(0).num(0).op(EP_GTOREQ).op(EP_NOT)}, "E", {2.0}, {0.0}, {5.0}, 2.0});
  // min 10 NOT(x0 >= 2) + x0: 2 at x0 = 2 (10 below it).
  cs.push_back({"NotObjective", KX_MIN,
                Code().var(0).num(0).op(EP_GTOREQ).op(EP_NOT).num(1).op(EP_MULTIPLY).var(0)
                    .op(EP_PLUS),
                {}, "", {2.0, 10.0}, {0.0}, {5.0}, 2.0});
  // max 10 OR(x0 >= 2, x1 >= 2) - x0 - x1: 8 at x0 + x1 = 2.
  cs.push_back({"OrObjective", KX_MAX,
                Code().var(0).num(0).op(EP_GTOREQ).var(1).num(0).op(EP_GTOREQ).op(EP_OR).num(1)
                    .op(EP_MULTIPLY).var(0).op(EP_MINUS).var(1).op(EP_MINUS),
                {}, "", {2.0, 10.0}, {0.0, 0.0}, {5.0, 5.0}, 8.0});
  // (x0 != 0) >= 1 on [0, 5]: x0 just above 0 (the margin), never x0 = 0.
  cs.push_back({"NotEqualAtTheRangesEnd", KX_MIN, Code().var(0),
                {Code().var(0).num(0).op(EP_NOT_EQUAL).num(1).op(EP_MINUS)}, "G", {0.0, 1.0},
                {0.0}, {5.0}, 0.0});
  // max x0 s.t. (5 == x0) = 0 on [0, 5]: x0 just below 5, never x0 = 5.
  cs.push_back({"EqualAtTheRangesEnd", KX_MAX, Code().var(0),
                {Code().num(0).var(0).op(EP_EQUAL)}, "E", {5.0}, {0.0}, {5.0}, 5.0});
  for (const Case &c : cs) {
    SCOPED_TRACE(c.name);
    for (const bool mip : {true, false}) expect_host_optimum(c, mip);
  }
}

// AND(x0 >= 2, x1 >= 3) >= 1 on [0, 5]^2: 5 at (2, 3).  The model splits into
// independent trees, and the split of a point passed the comparisons' binaries 1e-6 off
// 0 and 1 by the relative integrality tolerance alone: "optimal" 5e-6 at (2e-6, 3e-6)
// from KXsolveMIP, status 12 from KXoptimize.
TEST(LinearisedContinuousSolve, AndOfComparisonsHoldsBothComparisons) {
  const Case c{"AndRow", KX_MIN, Code().var(0).var(1).op(EP_PLUS),
               {Code().var(0).num(0).op(EP_GTOREQ).var(1).num(1).op(EP_GTOREQ).op(EP_AND).num(2)
                    .op(EP_MINUS)},
               "G", {2.0, 3.0, 1.0}, {0.0, 0.0}, {5.0, 5.0}, 5.0};
  for (const bool mip : {true, false}) expect_host_optimum(c, mip, true);
}
