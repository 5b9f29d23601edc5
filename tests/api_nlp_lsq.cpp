// KXsolveLSQ on least-squares models written as instruction lists: a straight-line
// fit with its known optimum, the iteration limit, an exponential fit from the unit
// start, models of other shapes refused with the solution left as it was, and too
// few data points, residuals that overflow, the objective's constant term, and square
// columns of linear rows (refused beside another column, else in the objective).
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

// Columns: p1, p2, then r_i and s_i for each data point (r at 2 + 2i, s at 3 + 2i).
// min sum s_i  s.t.  r_i^2 - s_i = 0,  r_i - model_i(p) + y_i = 0.
enum class Fit { Line, Exp };
enum class Square { Sqr, Power, Product };

InstModel lsq_model(Fit fit, const std::vector<double> &t, const std::vector<double> &y,
                    Square sq = Square::Sqr) {
  InstModel im;
  const int k = static_cast<int>(t.size());
  im.nVars = 2 + 2 * k;
  // Numbers: t_i at i, y_i at k + i, 2.0 at 2k.
  im.numbers = t;
  im.numbers.insert(im.numbers.end(), y.begin(), y.end());
  im.numbers.push_back(2.0);
  for (int i = 0; i < k; ++i) {
    im.objective.var(3 + 2 * i);
    if (i > 0) im.objective.op(EP_PLUS);
  }
  for (int i = 0; i < k; ++i) {
    Code c;
    const int r = 2 + 2 * i;
    if (sq == Square::Sqr) c.var(r).op(EP_SQR);
    if (sq == Square::Power) c.var(r).num(2 * k).op(EP_POWER);
    if (sq == Square::Product) c.var(r).var(r).op(EP_MULTIPLY);
    im.rows.push_back(c.var(r + 1).op(EP_MINUS));
  }
  for (int i = 0; i < k; ++i) {
    Code c;
    c.var(2 + 2 * i);
    if (fit == Fit::Line) c.var(0).op(EP_MINUS).num(i).var(1).op(EP_MULTIPLY).op(EP_MINUS);
    else c.var(0).var(1).num(i).op(EP_MULTIPLY).op(EP_EXP).op(EP_MULTIPLY).op(EP_MINUS);
    im.rows.push_back(c.num(k + i).op(EP_PLUS));
  }
  im.rowTypes.assign(2 * k, 'E');
  im.lower.assign(im.nVars, -1e30);
  im.upper.assign(im.nVars, 1e30);
  im.start.assign(im.nVars, 0.0);
  return im;
}

// Adds columns s (cost 1) and t (cost 1 when tCost, else 0) and the row s - t = 5.
void add_linear_square_row(InstModel &im, bool tCost) {
  const int s = im.nVars, t = im.nVars + 1;
  im.nVars += 2;
  im.lower.resize(im.nVars, -1e30);
  im.upper.resize(im.nVars, 1e30);
  im.start.resize(im.nVars, 0.0);
  im.numbers.push_back(5.0);
  im.objective.var(s).op(EP_PLUS);
  if (tCost) im.objective.var(t).op(EP_PLUS);
  im.rows.push_back(
      Code().var(s).var(t).op(EP_MINUS).num(static_cast<int>(im.numbers.size()) - 1).op(EP_MINUS));
  im.rowTypes += 'E';
}

std::vector<double> primal(KXmodel m, int n) {
  std::vector<double> x(n, -77.0);
  EXPECT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  return x;
}

}  // namespace

TEST(NlpLsq, StraightLineFitHasItsKnownOptimum) {
  for (const Square sq : {Square::Sqr, Square::Power, Square::Product}) {
    EnvModel e;
    InstModel im = lsq_model(Fit::Line, {1, 2, 3}, {1, 3, 7}, sq);
    ASSERT_EQ(im.load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveLSQ(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_LOCAL_OPTIMAL);
    const std::vector<double> x = primal(e.model, im.nVars);
    EXPECT_NEAR(x[0], -7.0 / 3.0, 1e-6);
    EXPECT_NEAR(x[1], 3.0, 1e-6);
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(e.model, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, 2.0 / 3.0, 1e-10);
    // The square columns hold the squares of the residual columns.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[3 + 2 * i], x[2 + 2 * i] * x[2 + 2 * i], 1e-10);
  }
}

TEST(NlpLsq, IterationLimitZeroStopsFeasible) {
  EnvModel e;
  InstModel im = lsq_model(Fit::Line, {1, 2, 3}, {1, 3, 7});
  ASSERT_EQ(im.load(e.model), 0);
  ASSERT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_NLP_ITRLMT, 0.0), 0);
  int status = -1;
  EXPECT_EQ(KXsolveLSQ(e.model, &status), KXERR_ITERATION_LIMIT_REACHED);
  EXPECT_EQ(status, KX_STATUS_FEASIBLE);
  EXPECT_EQ(KXsolveLSQ(e.model, nullptr), KXERR_ITERATION_LIMIT_REACHED);
}

TEST(NlpLsq, ExponentialFitFromTheUnitStart) {
  EnvModel e;
  const double en = std::exp(1.0);
  InstModel im = lsq_model(Fit::Exp, {1, 2, 3}, {2 * en, 2 * en * en, 2 * en * en * en});
  ASSERT_EQ(im.load(e.model), 0);
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_STARTPOINT, 0), 0);
  int status = -1;
  ASSERT_EQ(KXsolveLSQ(e.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_LOCAL_OPTIMAL);
  const std::vector<double> x = primal(e.model, im.nVars);
  EXPECT_NEAR(x[0], 2.0, 1e-7);
  EXPECT_NEAR(x[1], 1.0, 1e-7);
  double obj = 1.0;
  ASSERT_EQ(KXgetInfo(e.model, KX_DINFO_POBJ, &obj), 0);
  EXPECT_LT(obj, 1e-12);
}

TEST(NlpLsq, OtherShapesAreRefusedAndTheSolutionKept) {
  struct Case {
    const char *name;
    void (*edit)(InstModel &);
  };
  const Case cases[] = {
      {"maximisation", [](InstModel &im) { im.sense = KX_MAX; }},
      {"L row", [](InstModel &im) { im.rowTypes[4] = 'L'; }},
      {"cost 2", [](InstModel &im) { im.objective.var(3).op(EP_PLUS); }},
      {"square rhs 1", [](InstModel &im) {
         im.numbers.push_back(1.0);
         im.rows[0].num(7).op(EP_MINUS);
       }},
      {"cube", [](InstModel &im) {
         im.numbers.push_back(3.0);
         im.rows[0] = Code().var(2).num(7).op(EP_POWER).var(3).op(EP_MINUS);
       }},
      // A linear row s - t = 5 whose t has no other entry leaves s and t free and the
      // objective without a bound, whatever t's cost (the run failed with an internal
      // error).
      {"linear row s - t", [](InstModel &im) { add_linear_square_row(im, false); }},
      {"linear row s - t, t in the objective",
       [](InstModel &im) { add_linear_square_row(im, true); }},
      // Residuals that enter their defining rows nonlinearly cannot be found by
      // solving the row for them (the run failed with an internal error, or took the
      // row for linear and broke it).
      {"residual cubed in its row", [](InstModel &im) {
         im.numbers.push_back(3.0);
         im.rows[3] = Code().var(2).num(7).op(EP_POWER).var(0).op(EP_MINUS).num(0).var(1).op(EP_MULTIPLY)
                          .op(EP_MINUS).num(3).op(EP_PLUS);
       }},
      {"exponential of the residual", [](InstModel &im) {
         im.rows[4] = Code().var(4).op(EP_EXP).var(0).op(EP_MINUS).num(1).var(1).op(EP_MULTIPLY)
                          .op(EP_MINUS).num(4).op(EP_PLUS);
       }},
      {"residual plus its cube", [](InstModel &im) {
         im.numbers.push_back(3.0);
         im.rows[5] = Code().var(6).var(6).num(7).op(EP_POWER).op(EP_PLUS).var(0).op(EP_MINUS).num(2).var(1)
                          .op(EP_MULTIPLY).op(EP_MINUS).num(5).op(EP_PLUS);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel e;
    InstModel im = lsq_model(Fit::Line, {1, 2, 3}, {1, 3, 7});
    c.edit(im);
    ASSERT_EQ(im.load(e.model), 0);
    // A solution of the model before the call stays as it was.
    std::vector<double> x0(im.nVars, 0.5);
    ASSERT_EQ(KXloadVarStartPoint(e.model, x0.data()), 0);
    int before = -1;
    const int hadSolution = KXgetInfo(e.model, KX_IINFO_MODEL_STATUS, &before);
    int status = -1;
    EXPECT_EQ(KXsolveLSQ(e.model, &status), KXERR_NOT_LSQ);
    EXPECT_EQ(status, KX_STATUS_UNKNOWN);
    int after = -1;
    EXPECT_EQ(KXgetInfo(e.model, KX_IINFO_MODEL_STATUS, &after), hadSolution);
    EXPECT_EQ(after, before);
  }
}

TEST(NlpLsq, TooFewPointsAndBadModels) {
  EnvModel e;
  InstModel im = lsq_model(Fit::Line, {1, 2}, {1, 3});
  ASSERT_EQ(im.load(e.model), 0);
  int status = -1;
  EXPECT_EQ(KXsolveLSQ(e.model, &status), KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(status, KX_STATUS_UNKNOWN);

  EXPECT_EQ(KXsolveLSQ(nullptr, &status), KXERR_ILLEGAL_NULL_POINTER);
  EnvModel lp;
  ASSERT_EQ(kxtest::load(lp.model, kxinst::small_lp_data()), 0);
  EXPECT_EQ(KXsolveLSQ(lp.model, &status), KXERR_INSTRUCTION_LIST_NOT_LOADED);
}

// The returned point is the minimiser's point: on fits with a zero residual the
// parameters come back exact, and every residual and square column is the value at
// those parameters (the run ends right after a difference column of the Jacobian,
// whose perturbed parameter must not be what is stored).
TEST(NlpLsq, ZeroResidualFitsReturnTheirExactPoint) {
  struct Case {
    const char *name;
    Fit fit;
    double p1, p2;
  };
  const Case cases[] = {
      {"line", Fit::Line, 1.0, 2.0},
      {"line, negative slope", Fit::Line, 4.0, -3.0},
      {"exponential", Fit::Exp, 2.0, 1.0},
      {"exponential, decay", Fit::Exp, 3.0, -0.5},
  };
  const std::vector<double> t = {1, 2, 3, 4};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> y;
    for (const double ti : t)
      y.push_back(c.fit == Fit::Line ? c.p1 + c.p2 * ti : c.p1 * std::exp(c.p2 * ti));
    EnvModel e;
    InstModel im = lsq_model(c.fit, t, y);
    ASSERT_EQ(im.load(e.model), 0);
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_STARTPOINT, 0), 0);
    int status = -1;
    ASSERT_EQ(KXsolveLSQ(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_LOCAL_OPTIMAL);
    const std::vector<double> x = primal(e.model, im.nVars);
    EXPECT_NEAR(x[0], c.p1, 1e-12 * std::fabs(c.p1));
    EXPECT_NEAR(x[1], c.p2, 1e-12 * std::fabs(c.p2));
    double obj = 1.0;
    ASSERT_EQ(KXgetInfo(e.model, KX_DINFO_POBJ, &obj), 0);
    double sum = 0.0;
    for (size_t i = 0; i < t.size(); ++i) {
      const double fit = c.fit == Fit::Line ? x[0] + x[1] * t[i] : x[0] * std::exp(x[1] * t[i]);
      const double r = x[2 + 2 * i];
      EXPECT_NEAR(r, fit - y[i], 1e-13 * (1.0 + std::fabs(y[i])));
      EXPECT_EQ(x[3 + 2 * i], r * r);
      sum += r * r;
    }
    EXPECT_NEAR(obj, sum, 1e-20);
  }
}

// A column in exactly two rows is taken for a dependent column; when two such rows
// share it and each holds another undetermined column, no residual can be
// determined, not even at the start.  The solve then has no point to offer: it fails
// with the status unknown and leaves the model's solution as it was, never a
// "feasible" point with a sum of squares of 0.
TEST(NlpLsq, ResidualsThatCannotBeDeterminedGiveNoPoint) {
  // Columns p0, p1, r0, s0, r1, s1:  min s0 + s1,  r0^2 - s0 = 0,  r1^2 - s1 = 0,
  // r0 - 10 p1 + 10 p0^2 = 0,  r1 + p0 - 1 = 0.
  InstModel im;
  im.nVars = 6;
  im.numbers = {10.0, 1.0};
  im.objective.var(3).var(5).op(EP_PLUS);
  im.rows.push_back(Code().var(2).op(EP_SQR).var(3).op(EP_MINUS));
  im.rows.push_back(Code().var(4).op(EP_SQR).var(5).op(EP_MINUS));
  im.rows.push_back(Code()
                        .var(2)
                        .num(0)
                        .var(1)
                        .op(EP_MULTIPLY)
                        .op(EP_MINUS)
                        .num(0)
                        .var(0)
                        .op(EP_SQR)
                        .op(EP_MULTIPLY)
                        .op(EP_PLUS));
  im.rows.push_back(Code().var(4).var(0).op(EP_PLUS).num(1).op(EP_MINUS));
  im.rowTypes = "EEEE";
  im.lower.assign(6, -1e30);
  im.upper.assign(6, 1e30);
  im.start = {0.5, 0.5, 0.0, 0.0, 0.0, 0.0};
  EnvModel e;
  ASSERT_EQ(im.load(e.model), 0);
  int before = -1;
  const int hadSolution = KXgetInfo(e.model, KX_IINFO_MODEL_STATUS, &before);
  int status = -1;
  EXPECT_NE(KXsolveLSQ(e.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_UNKNOWN);
  int after = -1;
  EXPECT_EQ(KXgetInfo(e.model, KX_IINFO_MODEL_STATUS, &after), hadSolution);
  EXPECT_EQ(after, before);
}

// The minimiser works without the column bounds.  A bound that holds at the fitted
// point changes nothing; a bound the fitted point breaks leaves a point that is not
// locally optimal for the model: its status is not "locally optimal" and its primal
// infeasibility is the size of the breach.
TEST(NlpLsq, BoundsBrokenByTheFitAreReported) {
  struct Case {
    const char *name;
    int column;
    double lower, upper;
    double breach;  // 0 when the bound holds at (-7/3, 3)
  };
  const Case cases[] = {
      {"p1 >= -10 holds", 0, -10.0, 1e30, 0.0},
      {"p2 <= 5 holds", 1, -1e30, 5.0, 0.0},
      {"p1 >= 0 broken", 0, 0.0, 1e30, 7.0 / 3.0},
      {"p2 <= 2 broken", 1, -1e30, 2.0, 1.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel e;
    InstModel im = lsq_model(Fit::Line, {1, 2, 3}, {1, 3, 7});
    im.lower[c.column] = c.lower;
    im.upper[c.column] = c.upper;
    ASSERT_EQ(im.load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveLSQ(e.model, &status), 0);
    const std::vector<double> x = primal(e.model, im.nVars);
    EXPECT_NEAR(x[0], -7.0 / 3.0, 1e-6);
    EXPECT_NEAR(x[1], 3.0, 1e-6);
    double pinf = -1.0;
    ASSERT_EQ(KXgetInfo(e.model, KX_DINFO_PINFEAS, &pinf), 0);
    int model = -1;
    ASSERT_EQ(KXgetInfo(e.model, KX_IINFO_MODEL_STATUS, &model), 0);
    if (c.breach == 0.0) {
      EXPECT_EQ(status, KX_STATUS_LOCAL_OPTIMAL);
      EXPECT_EQ(pinf, 0.0);
    } else {
      EXPECT_NE(status, KX_STATUS_LOCAL_OPTIMAL);
      EXPECT_NE(status, KX_STATUS_FEASIBLE);
      EXPECT_NEAR(pinf, c.breach, 1e-6);
    }
    EXPECT_EQ(model, status);
  }
}

// A run stopped by the iteration limit right after a rejected trial step: the stored
// point is the last accepted one (here the start), with the sum of squares reported
// for it, not the rejected trial point.
TEST(NlpLsq, IterationLimitStoresTheAcceptedPoint) {
  const std::vector<double> t = {1, 2, 3, 4};
  std::vector<double> y;
  for (const double ti : t) y.push_back(2.0 * std::exp(0.5 * ti) + 0.1 * std::sin(7.0 * ti));
  EnvModel e;
  InstModel im = lsq_model(Fit::Exp, t, y);
  im.start[0] = 1.0;
  im.start[1] = 0.1;
  ASSERT_EQ(im.load(e.model), 0);
  ASSERT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_NLP_ITRLMT, 0.0), 0);
  int status = -1;
  EXPECT_EQ(KXsolveLSQ(e.model, &status), KXERR_ITERATION_LIMIT_REACHED);
  EXPECT_EQ(status, KX_STATUS_FEASIBLE);
  const std::vector<double> x = primal(e.model, im.nVars);
  EXPECT_EQ(x[0], 1.0);
  EXPECT_EQ(x[1], 0.1);
  double obj = 0.0, sum = 0.0;
  ASSERT_EQ(KXgetInfo(e.model, KX_DINFO_POBJ, &obj), 0);
  for (size_t i = 0; i < t.size(); ++i) {
    const double r = x[0] * std::exp(x[1] * t[i]) - y[i];
    EXPECT_NEAR(x[2 + 2 * i], r, 1e-12);
    sum += r * r;
  }
  EXPECT_NEAR(obj, sum, 1e-10 * sum);
}

// Residuals that overflow.  At the start (e^500 squared is beyond the doubles) no
// point has a sum of squares: the solve fails with 2019 and stores nothing, where it
// had stored the start with an infinite objective.  In a difference column of the
// Jacobian (e^1000 is beyond the doubles, so the residuals of 1e-300 e^(100 t) stop
// changing with the rate) the factor and the gradient test turned into NaN and the
// start was called a local optimum although the residuals fall with the scale; the
// run now stops at its last accepted point, which is feasible, with 2019.
TEST(NlpLsq, OverflowingResidualsAreNoOptimum) {
  const std::vector<double> y = {1, 2, 3, 4};
  {
    EnvModel e;
    InstModel im = lsq_model(Fit::Exp, {100, 200, 300, 400}, y);
    im.start[0] = 1.0;
    im.start[1] = 5.0;
    ASSERT_EQ(im.load(e.model), 0);
    int status = -1;
    EXPECT_EQ(KXsolveLSQ(e.model, &status), KXERR_NUMERICAL_INSTABILITY);
    EXPECT_EQ(status, KX_STATUS_UNKNOWN);
    std::vector<double> x(im.nVars);
    EXPECT_NE(KXgetPrimalSolution(e.model, x.data()), 0);
  }
  EnvModel e;
  InstModel im = lsq_model(Fit::Exp, {10, 20, 30, 40}, y);
  im.start[0] = 1e-300;
  im.start[1] = 100.0;
  ASSERT_EQ(im.load(e.model), 0);
  int status = -1;
  EXPECT_EQ(KXsolveLSQ(e.model, &status), KXERR_NUMERICAL_INSTABILITY);
  EXPECT_EQ(status, KX_STATUS_FEASIBLE);
  const std::vector<double> x = primal(e.model, im.nVars);
  EXPECT_EQ(x[0], 1e-300);
  EXPECT_EQ(x[1], 100.0);
  double obj = 0.0, sum = 0.0;
  ASSERT_EQ(KXgetInfo(e.model, KX_DINFO_POBJ, &obj), 0);
  for (size_t i = 0; i < y.size(); ++i) sum += x[2 + 2 * i] * x[2 + 2 * i];
  EXPECT_TRUE(std::isfinite(obj));
  EXPECT_NEAR(obj, sum, 1e-12 * sum);
}

// A constant term of the objective is left free by the shape; the reported objective
// is the objective at the returned point, the sum of squares plus that constant (it
// was the sum of squares alone).
TEST(NlpLsq, ObjectiveConstantIsInTheReportedObjective) {
  for (const double constant : {5.0, -1.5}) {
    SCOPED_TRACE(constant);
    EnvModel e;
    InstModel im = lsq_model(Fit::Line, {1, 2, 3}, {1, 3, 7});
    im.numbers.push_back(constant);
    im.objective.num(static_cast<int>(im.numbers.size()) - 1).op(EP_PLUS);
    ASSERT_EQ(im.load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveLSQ(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_LOCAL_OPTIMAL);
    const std::vector<double> x = primal(e.model, im.nVars);
    EXPECT_NEAR(x[0], -7.0 / 3.0, 1e-6);
    EXPECT_NEAR(x[1], 3.0, 1e-6);
    double obj = 0.0, atPoint = 0.0;
    ASSERT_EQ(KXgetInfo(e.model, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, 2.0 / 3.0 + constant, 1e-10);
    ASSERT_EQ(KXcalcObjFunc(e.model, x.data(), &atPoint), 0);
    EXPECT_NEAR(obj, atPoint, 1e-10);
  }
}

// A square column that stands alone in a linear row (s = 5) adds no residual but is
// part of the objective: the reported objective was the sum of squares alone.
TEST(NlpLsq, SquareColumnOfALinearRowIsInTheObjective) {
  EnvModel e;
  InstModel im = lsq_model(Fit::Line, {1, 2, 3}, {1, 3, 7});
  const int s = im.nVars++;
  im.lower.push_back(-1e30);
  im.upper.push_back(1e30);
  im.start.push_back(0.0);
  im.numbers.push_back(5.0);
  im.objective.var(s).op(EP_PLUS);
  im.rows.push_back(Code().var(s).num(static_cast<int>(im.numbers.size()) - 1).op(EP_MINUS));
  im.rowTypes += 'E';
  ASSERT_EQ(im.load(e.model), 0);
  int status = -1;
  ASSERT_EQ(KXsolveLSQ(e.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_LOCAL_OPTIMAL);
  const std::vector<double> x = primal(e.model, im.nVars);
  EXPECT_NEAR(x[0], -7.0 / 3.0, 1e-6);
  EXPECT_NEAR(x[1], 3.0, 1e-6);
  EXPECT_EQ(x[s], 5.0);
  double obj = 0.0, atPoint = 0.0;
  ASSERT_EQ(KXgetInfo(e.model, KX_DINFO_POBJ, &obj), 0);
  EXPECT_NEAR(obj, 2.0 / 3.0 + 5.0, 1e-10);
  ASSERT_EQ(KXcalcObjFunc(e.model, x.data(), &atPoint), 0);
  EXPECT_NEAR(obj, atPoint, 1e-10);
}
