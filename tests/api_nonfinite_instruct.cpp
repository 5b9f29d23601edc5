// Instruction-list models whose numbers hold NaN, an infinity or a number beyond the
// infinity 1e30: the nonlinear, global and least-squares solves refuse them with 2047
// and status unknown, and store no solution.  Before, the nonlinear terms turned them
// into a NaN objective that the global solve reported as optimal (or searched for
// without end) and the least-squares solve reported as a local optimum.  A
// least-squares start value that is not a number is refused when the start is used,
// and a NaN start of a mixed-integer model is no incumbent.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kBad[] = {kNaN, HUGE_VAL, -HUGE_VAL, 1e31};

// min 3 (x0 - 2)^2 + exp(0.5 x1)  s.t.  x0 + x1 >= 1,  x in [-10, 10].
// Numbers [2, 3, 0.5, 1]: the first three appear only in the nonlinear objective.
InstModel nonlinear() {
  InstModel im;
  im.nVars = 2;
  im.numbers = {2.0, 3.0, 0.5, 1.0};
  im.objective.var(0).num(0).op(EP_MINUS).op(EP_SQR).num(1).op(EP_MULTIPLY);
  im.objective.var(1).num(2).op(EP_MULTIPLY).op(EP_EXP).op(EP_PLUS);
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(3).op(EP_MINUS));
  im.rowTypes = "G";
  im.lower = {-10.0, -10.0};
  im.upper = {10.0, 10.0};
  im.start = {0.0, 0.0};
  return im;
}

// Line fit p0 + p1 t through (1, 1), (2, 3), (3, 7): columns p0, p1, then r_i, s_i;
// min sum s_i s.t. r_i^2 - s_i = 0, r_i - p0 - t_i p1 + y_i = 0.  Numbers t at 0..2,
// y at 3..5.  Optimum (-7/3, 3) with sum of squares 2/3.
InstModel line_fit() {
  InstModel im;
  im.nVars = 8;
  im.numbers = {1, 2, 3, 1, 3, 7};
  for (int i = 0; i < 3; ++i) {
    im.objective.var(3 + 2 * i);
    if (i > 0) im.objective.op(EP_PLUS);
  }
  for (int i = 0; i < 3; ++i)
    im.rows.push_back(Code().var(2 + 2 * i).op(EP_SQR).var(3 + 2 * i).op(EP_MINUS));
  for (int i = 0; i < 3; ++i)
    im.rows.push_back(Code()
                          .var(2 + 2 * i)
                          .var(0)
                          .op(EP_MINUS)
                          .num(i)
                          .var(1)
                          .op(EP_MULTIPLY)
                          .op(EP_MINUS)
                          .num(3 + i)
                          .op(EP_PLUS));
  im.rowTypes.assign(6, 'E');
  im.lower.assign(8, -1e30);
  im.upper.assign(8, 1e30);
  im.start.assign(8, 0.0);
  return im;
}

// The call's result and status, and whether a solution can be read afterwards.
struct Outcome {
  int rc = -1, status = -1;
  bool solution = false;
};

enum class Solver { kOptimize, kGop, kLsq };

Outcome solve(const InstModel &model, Solver s, int startPoint = 1) {
  InstModel im = model;
  EnvModel e;
  Outcome o;
  EXPECT_EQ(im.load(e.model), 0);
  EXPECT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_STARTPOINT, startPoint), 0);
  // A bound on a global search that would not end while the numbers were accepted.
  EXPECT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_GOP_TIMLIM, 5.0), 0);
  if (s == Solver::kOptimize) o.rc = KXoptimize(e.model, KX_METHOD_AUTO, &o.status);
  if (s == Solver::kGop) o.rc = KXsolveGOP(e.model, &o.status);
  if (s == Solver::kLsq) o.rc = KXsolveLSQ(e.model, &o.status);
  std::vector<double> x(im.nVars);
  o.solution = KXgetPrimalSolution(e.model, x.data()) == 0;
  return o;
}

void expect_refused(const Outcome &o) {
  EXPECT_EQ(o.rc, KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE);
  EXPECT_EQ(o.status, KX_STATUS_UNKNOWN);
  EXPECT_FALSE(o.solution);
}

}  // namespace

TEST(ApiNonfiniteInstruct, NonlinearNumbersAreRefusedByTheNonlinearAndGlobalSolves) {
  for (const Solver s : {Solver::kOptimize, Solver::kGop}) {
    // The model itself solves: 3 (x0 - 2)^2 + exp(0.5 x1) has its minimum on x0 + x1 = 1.
    InstModel good = nonlinear();
    EnvModel e;
    ASSERT_EQ(good.load(e.model), 0);
    int status = -1;
    const int rc = s == Solver::kGop ? KXsolveGOP(e.model, &status)
                                     : KXoptimize(e.model, KX_METHOD_AUTO, &status);
    ASSERT_EQ(rc, 0);
    std::vector<double> x(2);
    ASSERT_EQ(KXgetPrimalSolution(e.model, x.data()), 0);
    // Stationarity on the active row: 6 (x0 - 2) = 0.5 exp(0.5 x1), x0 + x1 = 1.
    EXPECT_NEAR(x[0] + x[1], 1.0, 1e-6);
    EXPECT_NEAR(6.0 * (x[0] - 2.0), 0.5 * std::exp(0.5 * x[1]), 1e-5);
    for (int k = 0; k < 3; ++k)
      for (const double v : kBad) {
        SCOPED_TRACE("solver " + std::to_string(static_cast<int>(s)) + ", number " +
                     std::to_string(k) + " = " + std::to_string(v));
        InstModel im = nonlinear();
        im.numbers[k] = v;
        expect_refused(solve(im, s));
      }
  }
}

TEST(ApiNonfiniteInstruct, LeastSquaresRefusesUnusableData) {
  struct Case {
    const char *name;
    void (*edit)(InstModel &, double);
  };
  const Case cases[] = {
      {"data point y", [](InstModel &im, double v) { im.numbers[4] = v; }},
      {"abscissa t", [](InstModel &im, double v) { im.numbers[1] = v; }},
      {"bound NaN", [](InstModel &im, double) { im.lower[0] = kNaN; }},
  };
  for (const Case &c : cases)
    for (const double v : kBad) {
      SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(v));
      InstModel im = line_fit();
      c.edit(im, v);
      expect_refused(solve(im, Solver::kLsq));
    }
}

TEST(ApiNonfiniteInstruct, LeastSquaresStartThatIsNoNumber) {
  for (const double v : {kNaN, HUGE_VAL, -HUGE_VAL}) {
    SCOPED_TRACE(v);
    InstModel im = line_fit();
    im.start[1] = v;
    // Used, the start is refused ...
    expect_refused(solve(im, Solver::kLsq, 1));
    // ... and the unit start (the loaded one is not read) reaches the known optimum.
    EnvModel e;
    ASSERT_EQ(im.load(e.model), 0);
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_STARTPOINT, 0), 0);
    int status = -1;
    ASSERT_EQ(KXsolveLSQ(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_LOCAL_OPTIMAL);
    std::vector<double> x(im.nVars);
    ASSERT_EQ(KXgetPrimalSolution(e.model, x.data()), 0);
    EXPECT_NEAR(x[0], -7.0 / 3.0, 1e-6);
    EXPECT_NEAR(x[1], 3.0, 1e-6);
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(e.model, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, 2.0 / 3.0, 1e-10);
  }
}

// A start value that is NaN made the start point pass the incumbent check of the
// mixed-integer solve (the largest violation passed over the NaN) and it stood as
// the optimum with a NaN objective.  It is no candidate: the search's own optimum
// of 3 (x0 - 2)^2 + exp(0.5 x1) over integer x0 is reported, (2, -1) with e^-0.5.
TEST(ApiNonfiniteInstruct, MixedIntegerStartOfNaNIsNoIncumbent) {
  const std::vector<std::vector<double>> starts = {{kNaN, kNaN}, {kNaN, 0.0}, {0.0, kNaN}};
  for (const std::vector<double> &start : starts) {
    SCOPED_TRACE(std::to_string(start[0]) + ", " + std::to_string(start[1]));
    InstModel im = nonlinear();
    im.varTypes = "IC";
    im.start = start;
    EnvModel e;
    ASSERT_EQ(im.load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveMIP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    std::vector<double> x(2, kNaN);
    ASSERT_EQ(KXgetMIPPrimalSolution(e.model, x.data()), 0);
    EXPECT_NEAR(x[0], 2.0, 1e-6);
    EXPECT_NEAR(x[1], -1.0, 1e-6);
    double obj = kNaN;
    ASSERT_EQ(KXgetInfo(e.model, KX_DINFO_MIP_OBJ, &obj), 0);
    EXPECT_NEAR(obj, std::exp(-0.5), 1e-6);
  }
}
