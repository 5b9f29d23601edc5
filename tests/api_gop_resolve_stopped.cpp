// A model solved once by the global solver and solved again with the host's progress
// callback asking to stop at its k-th call, for every k through the set-up of the solve:
// the stopped solve claims no optimum, and the global status that the information getter
// reports is the one the solve itself returned, never the earlier solve's.  A stop during
// the reduction or a derived-model build left the earlier record in place, so that the
// getter reported the first solve's optimum (and the status argument came back as
// optimal for a solve that never searched).  A full solve afterwards finds the optimum
// again.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;

struct ResolveCase {
  const char *name;
  InstModel model;
  double optimum;
  std::vector<double> optimalPoint;  // empty: checked through the rows only
  double (*violation)(const double *x);  // largest violation of the rows at x
};

double quotient_rows(const double *x) { return std::fmax(0.0, 0.25 - (x[1] + 1) * (x[1] + 1)); }
double disc_rows(const double *x) { return std::fmax(0.0, x[0] * x[0] + x[1] * x[1] - 9); }
double tan_rows(const double *x) {
  return std::fmax(std::fabs(x[1] - std::tan(x[0])), std::fabs(x[0] + x[1] + 5));
}

InstModel make(int sense, Code objective, std::vector<Code> rows, const char *rowTypes,
               std::vector<double> numbers, std::vector<double> lower, std::vector<double> upper) {
  InstModel m;
  m.sense = sense;
  m.objective = objective;
  m.rows = rows;
  m.rowTypes = rowTypes;
  m.numbers = numbers;
  m.lower = lower;
  m.upper = upper;
  m.nVars = static_cast<int>(lower.size());
  m.varTypes.assign(lower.size(), 'C');
  for (size_t j = 0; j < lower.size(); ++j) m.start.push_back(0.5 * (lower[j] + upper[j]));
  return m;
}

std::vector<ResolveCase> cases() {
  return {
      // max x / (y + 1) with (y + 1)^2 >= 0.25, x in [1, 2], y in [-2, 1]: the pole is cut
      // out, so 4 at (2, -0.5) (the divisor at its smallest positive value 0.5).
      {"bounded quotient",
       make(KX_MAX, Code().var(0).var(1).num(0).op(EP_PLUS).op(EP_DIVIDE),
            {Code().var(1).num(0).op(EP_PLUS).var(1).num(0).op(EP_PLUS).op(EP_MULTIPLY).num(1).op(EP_MINUS)},
            "G", {1, 0.25}, {1, -2}, {2, 1}),
       4.0,
       {2.0, -0.5},
       quotient_rows},
      // min sin(3x) + cos(2y) + 0.1 x y with x^2 + y^2 <= 9, x and y in [-3, 3]: several
      // local minima; the global one lies on the circle near (-2.5702, 1.5473) (a grid
      // search at spacing 0.004 reaches -2.38618 beside it).
      {"trigonometric on a disc",
       make(KX_MIN,
            Code().num(0).var(0).op(EP_MULTIPLY).op(EP_SIN).num(1).var(1).op(EP_MULTIPLY).op(EP_COS).op(EP_PLUS)
                .num(2).var(0).op(EP_MULTIPLY).var(1).op(EP_MULTIPLY).op(EP_PLUS),
            {Code().var(0).var(0).op(EP_MULTIPLY).var(1).var(1).op(EP_MULTIPLY).op(EP_PLUS).num(3).op(EP_MINUS)},
            "L", {3, 2, 0.1, 9}, {-3, -3}, {3, 3}),
       -2.3863141,
       {},
       disc_rows},
      // The equations y = tan x and x + y = -5 over x in [7.853, 7.953]: any point solving
      // them is optimal (objective 0).
      {"equations with tan",
       make(KX_MIN, Code().num(0),
            {Code().var(1).var(0).op(EP_TAN).op(EP_MINUS), Code().var(0).var(1).op(EP_PLUS).num(1).op(EP_PLUS)},
            "EE", {0, 5}, {7.853, -1e4}, {7.953, 1e4}),
       0.0,
       {},
       tan_rows},
  };
}

struct Stop {
  int calls = 0, stopAt = 0;
};

int progress(KXmodel, int, void *data) {
  Stop &s = *static_cast<Stop *>(data);
  return s.stopAt > 0 && ++s.calls >= s.stopAt ? 1 : 0;
}

// The solve's result against the case's optimum: status 1, the objective, the point
// feasible (and the known optimal point where the case has one).
void expect_optimum(KXmodel m, const ResolveCase &k) {
  int status = -1;
  ASSERT_EQ(KXsolveGOP(m, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  int infoStatus = -1;
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_GOP_STATUS, &infoStatus), 0);
  EXPECT_EQ(infoStatus, KX_STATUS_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetInfo(m, KX_DINFO_GOP_OBJ, &obj), 0);
  EXPECT_NEAR(obj, k.optimum, 1e-5);
  std::vector<double> x(static_cast<size_t>(k.model.nVars));
  ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  for (size_t j = 0; j < k.optimalPoint.size(); ++j) EXPECT_NEAR(x[j], k.optimalPoint[j], 1e-5);
  EXPECT_LE(k.violation(x.data()), 1e-6);
}

TEST(GopResolveStopped, StoppedSecondSolveReportsItsOwnStatus) {
  for (const ResolveCase &k : cases()) {
    SCOPED_TRACE(k.name);
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    KXmodel m = KXcreateModel(env, &err);
    InstModel im = k.model;
    ASSERT_EQ(im.load(m), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_GOP_PRINTLEVEL, 0), 0);
    expect_optimum(m, k);
    Stop s;
    ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
    ASSERT_EQ(KXsetCallback(m, progress, &s), 0);
    for (int stopAt = 1; stopAt <= 8; ++stopAt) {
      SCOPED_TRACE(stopAt);
      s.calls = 0;
      s.stopAt = stopAt;
      int status = -1;
      const int rc = KXsolveGOP(m, &status);
      ASSERT_TRUE(rc == 0 || rc == KXERR_USER_INTERRUPT) << rc;
      if (rc == KXERR_USER_INTERRUPT) {
        EXPECT_NE(status, KX_STATUS_OPTIMAL);
      }
      // No record is as good as one that says what this solve found; a record that
      // says something else is the earlier solve's.
      int infoStatus = -1;
      if (KXgetInfo(m, KX_IINFO_GOP_STATUS, &infoStatus) == 0) {
        EXPECT_EQ(infoStatus, status);
      }
    }
    s.stopAt = 0;
    expect_optimum(m, k);
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
}

}  // namespace
