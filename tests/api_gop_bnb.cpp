// The box branch and bound of the global solve on small nonconvex models, each started
// in the basin of a worse local minimum: the run ends with status 1 at the global
// optimum, with a bound that meets the objective, and limits and callbacks stop it as
// they should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::dinfo;
using kxinst::iinfo;
using kxinst::point;

using kxinst::Code;
using kxinst::InstModel;
using kxinst::quartic;

namespace {

double gap2(double a, double b) {
  const double d = a - b, m = std::max(std::fabs(a), std::fabs(b));
  const double r = m >= 1e-10 ? d / m : d;
  return std::fabs(r) <= std::fabs(d) ? r : d;
}

struct Case {
  const char *name;
  InstModel model;
  double optimum;
  std::vector<std::vector<double>> optimal;  // the optimal points (any one of them)
  std::vector<int> scColumns;  // semicontinuous columns with their ranges
  std::vector<double> scLower, scUpper;
};

// sin(x) + sin(10x/3) on [2.7, 7.5], from 3 (the basin of -1.199921 at 3.387252).
InstModel sines() {
  InstModel im;
  im.nVars = 1;
  im.numbers = {10, 3};
  im.objective.var(0).op(EP_SIN).num(0).var(0).op(EP_MULTIPLY).num(1).op(EP_DIVIDE).op(EP_SIN).op(EP_PLUS);
  im.lower = {2.7};
  im.upper = {7.5};
  im.start = {3};
  return im;
}

// The six-hump camel 4x^2 - 2.1x^4 + x^6/3 + xy - 4y^2 + 4y^4 (EP_POWER, EP_MULTIPLY) on
// [-3, 3] x [-2, 2], from (1.5, -0.5) (the basin of -0.2154638 at (1.70361, -0.79608)).
InstModel camel() {
  InstModel im;
  im.nVars = 2;
  im.numbers = {4, 2.1, 3, 6, 2};
  im.objective.num(0).var(0).num(4).op(EP_POWER).op(EP_MULTIPLY).num(1).var(0).num(0).op(EP_POWER)
      .op(EP_MULTIPLY).op(EP_MINUS).var(0).num(3).op(EP_POWER).num(2).op(EP_DIVIDE).op(EP_PLUS).var(0)
      .var(1).op(EP_MULTIPLY).op(EP_PLUS).num(0).var(1).num(4).op(EP_POWER).op(EP_MULTIPLY).op(EP_MINUS)
      .num(0).var(1).num(0).op(EP_POWER).op(EP_MULTIPLY).op(EP_PLUS);
  im.lower = {-3, -2};
  im.upper = {3, 2};
  im.start = {1.5, -0.5};
  return im;
}

// x^4 - 3x^3 + 2 with EP_POWER on [-2, 3], from the stationary point 0.
InstModel quartic_power() {
  InstModel im;
  im.nVars = 1;
  im.numbers = {4, 3, 2};
  im.objective.var(0).num(0).op(EP_POWER).num(1).var(0).num(1).op(EP_POWER).op(EP_MULTIPLY)
      .op(EP_MINUS).num(2).op(EP_PLUS);
  im.lower = {-2};
  im.upper = {3};
  im.start = {0};
  return im;
}

// Haverly's pooling problem, from the local minimum -100 at p = 3, A = pX = cX = 50.
// Columns A, B, pX, pY, cX, cY, p.
InstModel haverly() {
  InstModel im;
  im.nVars = 7;
  im.numbers = {3, 2, 2.5, 1.5, 100, 200, 6, 16, 9, 15, 5};
  im.objective.num(6).var(0).op(EP_MULTIPLY).num(7).var(1).op(EP_MULTIPLY).op(EP_PLUS).num(8).var(2)
      .op(EP_MULTIPLY).op(EP_MINUS).num(9).var(3).op(EP_MULTIPLY).op(EP_MINUS).var(4).op(EP_PLUS).num(10)
      .var(5).op(EP_MULTIPLY).op(EP_MINUS);
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).var(2).op(EP_MINUS).var(3).op(EP_MINUS));
  im.rows.push_back(Code().var(6).var(2).op(EP_MULTIPLY).var(6).var(3).op(EP_MULTIPLY).op(EP_PLUS).num(0)
                        .var(0).op(EP_MULTIPLY).op(EP_MINUS).var(1).op(EP_MINUS));
  im.rows.push_back(Code().var(6).var(2).op(EP_MULTIPLY).num(1).var(4).op(EP_MULTIPLY).op(EP_PLUS).num(2)
                        .var(2).var(4).op(EP_PLUS).op(EP_MULTIPLY).op(EP_MINUS));
  im.rows.push_back(Code().var(6).var(3).op(EP_MULTIPLY).num(1).var(5).op(EP_MULTIPLY).op(EP_PLUS).num(3)
                        .var(3).var(5).op(EP_PLUS).op(EP_MULTIPLY).op(EP_MINUS));
  im.rows.push_back(Code().var(2).var(4).op(EP_PLUS).num(4).op(EP_MINUS));
  im.rows.push_back(Code().var(3).var(5).op(EP_PLUS).num(5).op(EP_MINUS));
  im.rowTypes = "EELLLL";
  im.lower = {0, 0, 0, 0, 0, 0, 1};
  im.upper = {300, 300, 100, 200, 100, 200, 3};
  im.start = {50, 0, 50, 0, 50, 0, 3};
  return im;
}

InstModel one_var(Code obj, double lo, double up, std::vector<double> numbers = {}) {
  InstModel im;
  im.nVars = 1;
  im.numbers = std::move(numbers);
  im.objective = std::move(obj);
  im.lower = {lo};
  im.upper = {up};
  return im;
}

std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"quartic", quartic(), -78.332331, {{-2.903534}}, {}, {}, {}});
  c.push_back({"sines", sines(), -1.899599, {{5.145735}}, {}, {}, {}});
  c.push_back({"quartic_power", quartic_power(), -6.54296875, {{2.25}}, {}, {}, {}});
  c.push_back({"haverly", haverly(), -400, {{0, 100, 0, 100, 0, 100, 1}}, {}, {}, {}});
  InstModel xy;
  xy.nVars = 2;
  xy.objective.var(0).var(1).op(EP_MULTIPLY);
  xy.lower = {-1, -2};
  xy.upper = {2, 3};
  c.push_back({"x*y", xy, -4, {{2, -2}, {-1, 3}}, {}, {}, {}});
  InstModel q = xy;
  q.objective = Code().var(0).var(1).op(EP_DIVIDE);
  q.lower = {1, 1};
  q.upper = {2, 4};
  c.push_back({"x/y", q, 0.25, {{1, 4}}, {}, {}, {}});
  c.push_back({"max", one_var(Code().var(0).num(0).var(0).op(EP_MINUS).op(EP_MAX, 2), 0, 3, {2}), 1, {{1}}, {}, {}, {}});
  c.push_back({"cubic", one_var(Code().var(0).num(0).op(EP_POWER).num(0).var(0).op(EP_MULTIPLY).op(EP_MINUS), -2, 2, {3}),
               -2, {{1}, {-2}}, {}, {}, {}});
  InstModel fl = one_var(Code().var(0), 0, 5, {2});
  fl.rows.push_back(Code().var(0).op(EP_FLOOR).num(0).op(EP_MINUS));
  fl.rowTypes = "G";
  c.push_back({"floor", fl, 2, {{2}}, {}, {}, {}});
  c.push_back({"semicontinuous", one_var(Code().var(0).num(0).op(EP_MINUS).op(EP_SQR), 0, 5, {1.2}), 0.64, {{2}},
               {0}, {2}, {5}});
  c.push_back({"camel", camel(), -1.0316284535, {{0.0898420, -0.7126564}, {-0.0898420, 0.7126564}}, {}, {}, {}});
  // sin over the integers of [-5, 5], from 0: the local solve stops at -2 (-0.909297),
  // the least value is sin 5.
  InstModel si = one_var(Code().var(0).op(EP_SIN), -5, 5);
  si.varTypes = "I";
  si.start = {0};
  c.push_back({"sin of an integer", si, -0.958924275, {{5}}, {}, {}, {}});
  // min -x0^2 - x2  s.t.  x1*x2 + 1.5 x2 + 2 = 0, x0 in [-1, 3], x1 in [-2, -1], x2 in
  // [1, 4]: the row holds only at the corner x1 = -2, x2 = 4, so the optimum is -13 at
  // x0 = 3.  The tightened box of those two columns is a few 1e-7 wide; its relaxation
  // must still hold the corner (it once came out empty, and the run ended "optimal" at
  // -5, the local optimum x0 = -1, with -5 as its bound).
  InstModel corner;
  corner.nVars = 3;
  corner.numbers = {1.5, 2};
  corner.objective.var(0).op(EP_SQR).op(EP_NEGATE).var(2).op(EP_MINUS);
  corner.rows.push_back(
      Code().var(1).var(2).op(EP_MULTIPLY).num(0).var(2).op(EP_MULTIPLY).op(EP_PLUS).num(1).op(EP_PLUS));
  corner.rowTypes = "E";
  corner.lower = {-1, -2, 1};
  corner.upper = {3, -1, 4};
  c.push_back({"x*y at a corner", corner, -13, {{3, -2, 4}}, {}, {}, {}});
  return c;
}

void load_case(KXmodel m, Case &c) {
  ASSERT_EQ(c.model.load(m), 0);
  if (!c.scColumns.empty()) {
    ASSERT_EQ(KXloadSemiContData(m, static_cast<int>(c.scColumns.size()), c.scColumns.data(), c.scLower.data(),
                                 c.scUpper.data()),
              0);
  }
}

void expect_global(KXmodel m, const Case &c) {
  EXPECT_EQ(iinfo(m, KX_IINFO_GOP_STATUS), KX_STATUS_OPTIMAL);
  const double obj = dinfo(m, KX_DINFO_GOP_OBJ);
  EXPECT_NEAR(obj, c.optimum, 1e-6 * std::max(1.0, std::fabs(c.optimum)));
  const double bound = dinfo(m, KX_DINFO_GOP_BESTBOUND);
  EXPECT_LE(bound, obj);
  double tol = 0;
  ASSERT_EQ(KXgetModelDouParameter(m, KX_DPARAM_GOP_OPTTOL, &tol), 0);
  EXPECT_LE(gap2(obj, bound), tol);
  const std::vector<double> x = point(m, c.model.nVars);
  double best = 1e30;
  for (const std::vector<double> &p : c.optimal) {
    double d = 0;
    for (size_t j = 0; j < p.size(); ++j) d = std::max(d, std::fabs(x[j] - p[j]));
    best = std::min(best, d);
  }
  EXPECT_LE(best, 1e-4) << "x0 = " << x[0];
}

}  // namespace

TEST(GopBranchAndBound, GlobalOptimaOfSmallNonconvexModels) {
  for (Case &c : cases()) {
    SCOPED_TRACE(c.name);
    EnvModel e;
    load_case(e.model, c);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    expect_global(e.model, c);
  }
}

TEST(GopBranchAndBound, BoundMeetsTheObjectiveWhenOnlyIntegerColumnsAreOpen) {
  // Columns x0..x2 continuous, y (x3) integer in [-3, 3], b (x4) binary. The products
  // are linearised on load with big-M rows: once y is fixed the box has no nonlinear
  // width left, while its relaxation with b open still gives the big-M floor.
  struct Product {
    const char *name;
    Code objective;
    bool rows;
    double (*f)(const double *);
  };
  const Product cases[] = {
      {"y (b + y)", Code().var(3).var(4).var(3).op(EP_PLUS).op(EP_MULTIPLY), false,
       [](const double *x) { return x[3] * (x[4] + x[3]); }},
      {"b y y", Code().var(4).var(3).var(3).op(EP_MULTIPLY).op(EP_MULTIPLY), false,
       [](const double *x) { return x[4] * x[3] * x[3]; }},
      {"(b - b) y y with two rows", Code().var(4).var(4).op(EP_MINUS).var(3).var(3).op(EP_MULTIPLY).op(EP_MULTIPLY),
       true, [](const double *x) { return (x[4] - x[4]) * x[3] * x[3]; }},
  };
  for (const Product &k : cases) {
    SCOPED_TRACE(k.name);
    InstModel im;
    im.nVars = 5;
    im.varTypes = "CCCIB";
    im.lower = {-17, -1, -835, -3, 0};
    im.upper = {3, 1, 490, 3, 1};
    im.objective = k.objective;
    if (k.rows) {
      // 2x0 - 2x1 - 2x2 - y <= 379 and -x0 + 2x1 + 3x2 - y - b <= 238.
      im.numbers = {2, -2, -1, 379, 3, 238};
      im.rows.push_back(Code().num(0).var(0).op(EP_MULTIPLY).num(1).var(1).op(EP_MULTIPLY).op(EP_PLUS).num(1)
                            .var(2).op(EP_MULTIPLY).op(EP_PLUS).var(3).op(EP_MINUS).num(3).op(EP_MINUS));
      im.rows.push_back(Code().num(2).var(0).op(EP_MULTIPLY).num(0).var(1).op(EP_MULTIPLY).op(EP_PLUS).num(4)
                            .var(2).op(EP_MULTIPLY).op(EP_PLUS).var(3).op(EP_MINUS).var(4).op(EP_MINUS).num(5)
                            .op(EP_MINUS));
      im.rowTypes = "LL";
    }
    EnvModel e;
    ASSERT_EQ(im.load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    // Each product is 0 at its minimum (y = 0).
    const double obj = dinfo(e.model, KX_DINFO_GOP_OBJ), bound = dinfo(e.model, KX_DINFO_GOP_BESTBOUND);
    EXPECT_NEAR(obj, 0, 1e-5);
    double tol = 0;
    ASSERT_EQ(KXgetModelDouParameter(e.model, KX_DPARAM_GOP_OPTTOL, &tol), 0);
    EXPECT_LE(bound, obj + tol);
    EXPECT_LE(gap2(obj, bound), tol) << "bound " << bound;
    const std::vector<double> x = point(e.model, 5);
    EXPECT_NEAR(k.f(x.data()), obj, 1e-5);
  }
}

TEST(GopBranchAndBound, StatusIsOptimalOnlyWhenTheBoundMeetsTheObjective) {
  // Coarse box tolerances close boxes unsplit: these runs end with a bound farther below
  // the objective than the gap tolerance (1.2e-6 relative for the quartic with boxes of
  // width 1 solved, 1.4e-3 with BOXTOL 0.1, 0.48 for the camel with BOXTOL 1), and then
  // they may not claim a global optimum. A coarse box tolerance must not make a range as
  // wide as itself count as a single point in the relaxation: the quartic with BOXTOL
  // 0.5 or 1 once ended "optimal" at -75.74, with that value as its bound.
  struct Setting {
    int model;  // index into cases()
    double widtol, boxtol;  // widtol > 0: MAXWIDMD 1 with that WIDTOL
  };
  for (const Setting &k : {Setting{0, 1, -1}, Setting{0, -1, 0.1}, Setting{0, -1, 0.5}, Setting{0, -1, 1},
                           Setting{10, -1, 1}}) {
    Case c = cases()[k.model];
    SCOPED_TRACE(std::string(c.name) + (k.widtol > 0 ? " widtol" : " boxtol"));
    EnvModel e;
    if (k.widtol > 0) {
      ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_MAXWIDMD, 1), 0);
      ASSERT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_GOP_WIDTOL, k.widtol), 0);
    } else {
      ASSERT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_GOP_BOXTOL, k.boxtol), 0);
    }
    load_case(e.model, c);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
    const double obj = dinfo(e.model, KX_DINFO_GOP_OBJ), bound = dinfo(e.model, KX_DINFO_GOP_BESTBOUND);
    double tol = 0;
    ASSERT_EQ(KXgetModelDouParameter(e.model, KX_DPARAM_GOP_OPTTOL, &tol), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-4);
    EXPECT_LE(bound, c.optimum);
    if (status == KX_STATUS_OPTIMAL) EXPECT_LE(gap2(obj, bound), tol) << "bound " << bound;
    else EXPECT_EQ(status, KX_STATUS_LOCAL_OPTIMAL);
    EXPECT_EQ(iinfo(e.model, KX_IINFO_GOP_STATUS), status);
  }
}

TEST(GopBranchAndBound, EverySearchOrderFindsTheSineOptimum) {
  for (const int order : {0, 1, 2}) {
    SCOPED_TRACE(order);
    Case c = cases()[1];
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_BBSRCHMD, order), 0);
    load_case(e.model, c);
    ASSERT_EQ(KXsolveGOP(e.model, nullptr), 0);
    expect_global(e.model, c);
  }
}

TEST(GopBranchAndBound, FirstRelaxationOfAProductIsTight) {
  Case c = cases()[4];
  EnvModel e;
  load_case(e.model, c);
  ASSERT_EQ(KXsolveGOP(e.model, nullptr), 0);
  EXPECT_NEAR(dinfo(e.model, KX_DINFO_GOP_BESTBOUND), -4, 1e-6);
  EXPECT_LE(iinfo(e.model, KX_IINFO_GOP_BOX), 1);
}

namespace {

struct Seen {
  std::vector<double> values;
};

int on_solution(KXmodel, void *data, double obj, double *) {
  static_cast<Seen *>(data)->values.push_back(obj);
  return 0;
}

int stop_at_once(KXmodel, int location, void *) { return location == KX_LOC_GOP ? 1 : 0; }

}  // namespace

TEST(GopBranchAndBound, NewSolutionCallbackSeesImprovingValues) {
  Case c = cases()[0];
  EnvModel e;
  Seen seen;
  ASSERT_EQ(KXsetGOPCallback(e.model, on_solution, &seen), 0);
  load_case(e.model, c);
  ASSERT_EQ(KXsolveGOP(e.model, nullptr), 0);
  ASSERT_FALSE(seen.values.empty());
  for (size_t k = 1; k < seen.values.size(); ++k) EXPECT_LE(seen.values[k], seen.values[k - 1] + 1e-9);
  EXPECT_NEAR(seen.values.back(), dinfo(e.model, KX_DINFO_GOP_OBJ), 1e-9);
}

TEST(GopBranchAndBound, LimitsAndStopRequestsEndTheRun) {
  {
    SCOPED_TRACE("branch limit");
    Case c = cases()[1];
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_BRANCH_LIMIT, 1), 0);
    load_case(e.model, c);
    int status = -1;
    EXPECT_EQ(KXsolveGOP(e.model, &status), KXERR_BRANCH_LIMIT_IN_GLOBAL_SOLVER);
    EXPECT_NE(status, KX_STATUS_OPTIMAL);
    EXPECT_LE(dinfo(e.model, KX_DINFO_GOP_BESTBOUND), dinfo(e.model, KX_DINFO_GOP_OBJ));
  }
  {
    SCOPED_TRACE("progress callback");
    Case c = cases()[1];
    EnvModel e;
    ASSERT_EQ(KXsetCallback(e.model, stop_at_once, nullptr), 0);
    // The callback is asked at every poll.
    ASSERT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
    load_case(e.model, c);
    EXPECT_EQ(KXsolveGOP(e.model, nullptr), KXERR_USER_INTERRUPT);
  }
  {
    SCOPED_TRACE("time limit");
    Case c = cases()[1];
    EnvModel e;
    ASSERT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_GOP_TIMLIM, 0), 0);
    load_case(e.model, c);
    EXPECT_EQ(KXsolveGOP(e.model, nullptr), KXERR_TIME_LIMIT_REACHED);
  }
}

TEST(GopBranchAndBound, MaximisationReportsInItsOwnSense) {
  // max -(x^4 - 16x^2 + 5x): 78.332331 at -2.903534, the bound above the objective.
  Case c = cases()[0];
  c.model.sense = KX_MAX;
  c.model.objective.op(EP_NEGATE);
  EnvModel e;
  load_case(e.model, c);
  int status = -1;
  ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  const double obj = dinfo(e.model, KX_DINFO_GOP_OBJ);
  const double bound = dinfo(e.model, KX_DINFO_GOP_BESTBOUND);
  EXPECT_NEAR(obj, 78.332331, 1e-5);
  EXPECT_GE(bound, obj);
  EXPECT_LE(gap2(bound, obj), 1e-6);
  EXPECT_NEAR(point(e.model, 1)[0], -2.903534, 1e-4);
}

TEST(GopBranchAndBound, RunStoppedByItsTimeLimitClaimsNoOptimum) {
  // min x y with x free and y >= 0 has no optimum: the search goes on until the time
  // limit, and the incumbent it holds then is not reported optimal.  A search that
  // proves the model unbounded before the limit (its time-based choices come earlier
  // on a loaded machine) answers that instead.
  InstModel im;
  im.nVars = 2;
  im.objective.var(0).var(1).op(EP_MULTIPLY);
  im.lower = {-1e30, 0};
  im.upper = {1e30, 1e30};
  EnvModel e;
  ASSERT_EQ(KXsetModelDouParameter(e.model, KX_DPARAM_GOP_TIMLIM, 1), 0);
  ASSERT_EQ(im.load(e.model), 0);
  int status = -1;
  const int rc = KXsolveGOP(e.model, &status);
  if (rc == 0) {
    EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
  } else {
    EXPECT_EQ(rc, KXERR_TIME_LIMIT_REACHED);
    EXPECT_NE(status, KX_STATUS_OPTIMAL);
  }
  EXPECT_EQ(status, iinfo(e.model, KX_IINFO_GOP_STATUS));
}
