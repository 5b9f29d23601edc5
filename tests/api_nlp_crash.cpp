// The crash start that runs before every local nonlinear solve: the LP road settles a
// model that is linear once its put-aside rows are solved back, the linearisation road
// detects infeasibility and leaves the model's own columns, an unconstrained model that
// falls without limit is found unbounded, and every solve leaves the model's start
// point, columns, bounds, right-hand sides and solver parameters as they were.  The
// known optima of the local solve hold with the crash start off and on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_nlp_support.h"
#include "api_support.h"
#include "kavor.h"

using nlptest::HostNlp;
using nlptest::kInf;
using nlptest::Result;

namespace {

// min x + y  s.t.  x + y >= 2,  z - x^2 = 0,  x, y in [0, 10], z free without cost.
HostNlp lp_road_model() {
  HostNlp h;
  h.c = {1, 1, 0};
  h.l = {0, 0, -kInf};
  h.u = {10, 10, kInf};
  h.b = {2, 0};
  h.types = "GE";
  h.a = {{1, 1, 0}, {0, 0, 1}};
  h.nl = {{0, 0, 0}, {1, 0, 0}};
  h.f = [](int row, const double *x, double *v) {
    if (row == 1) *v = x[2] - x[0] * x[0];
    else *v = x[0] + x[1];
    return true;
  };
  h.grad = [](int row, const double *x, double *g) {
    if (row == 1) {
      g[0] = -2 * x[0];
      g[2] = 1;
    } else {
      g[0] = g[1] = 1;
    }
  };
  return h;
}

// min x^2 + y^2  s.t.  x y <= 10,  x + y <= 1,  x + y >= 3: infeasible.
HostNlp infeasible_model() {
  HostNlp h;
  h.c = {0, 0};
  h.l = {-kInf, -kInf};
  h.u = {kInf, kInf};
  h.b = {10, 1, 3};
  h.types = "LLG";
  h.a = {{0, 0}, {1, 1}, {1, 1}};
  h.nl = {{1, 1}, {0, 0}, {0, 0}};
  h.objNl = {0, 1};
  h.f = [](int row, const double *x, double *v) {
    *v = row < 0 ? x[0] * x[0] + x[1] * x[1] : x[0] * x[1];
    return true;
  };
  h.grad = [](int row, const double *x, double *g) {
    if (row < 0) {
      g[0] = 2 * x[0];
      g[1] = 2 * x[1];
    } else {
      g[0] = x[1];
      g[1] = x[0];
    }
  };
  return h;
}

// min -1e6 x^2, x free, no rows: unbounded.
HostNlp falling_model() {
  HostNlp h;
  h.c = {0};
  h.l = {-kInf};
  h.u = {kInf};
  h.objNl = {0};
  h.f = [](int, const double *x, double *v) {
    *v = -1e6 * x[0] * x[0];
    return true;
  };
  h.grad = [](int, const double *x, double *g) { g[0] = -2e6 * x[0]; };
  return h;
}

// HS071 with the inactive linear row x0 + x1 + x2 + x3 <= 20 (the linearised LPs run).
HostNlp hs071_linear_row() {
  HostNlp h = nlptest::hs071();
  h.b.push_back(20);
  h.types += "L";
  h.a = {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}};
  h.nl.push_back({0, 0, 0, 0});
  return h;
}

// max x y  s.t.  x^2 + y^2 <= 2,  x + y <= 3,  x, y >= 0: 1 at (1, 1).
HostNlp max_product() {
  HostNlp h;
  h.sense = KX_MAX;
  h.c = {0, 0};
  h.l = {0, 0};
  h.u = {kInf, kInf};
  h.b = {2, 3};
  h.types = "LL";
  h.a = {{0, 0}, {1, 1}};
  h.nl = {{1, 1}, {0, 0}};
  h.objNl = {0, 1};
  h.f = [](int row, const double *x, double *v) {
    *v = row < 0 ? x[0] * x[1] : x[0] * x[0] + x[1] * x[1];
    return true;
  };
  h.grad = [](int row, const double *x, double *g) {
    if (row < 0) {
      g[0] = x[1];
      g[1] = x[0];
    } else {
      g[0] = 2 * x[0];
      g[1] = 2 * x[1];
    }
  };
  return h;
}

// min (x - 2)^2  s.t.  sqrt(x) >= 1,  x <= 5,  x in [-10, 10]; sqrt fails below 0.
HostNlp square_root_row() {
  HostNlp h;
  h.c = {0};
  h.l = {-10};
  h.u = {10};
  h.b = {1, 5};
  h.types = "GL";
  h.a = {{0}, {1}};
  h.nl = {{1}, {0}};
  h.objNl = {0};
  h.f = [](int row, const double *x, double *v) {
    if (row < 0) {
      *v = (x[0] - 2) * (x[0] - 2);
      return true;
    }
    if (x[0] < 0) return false;
    *v = std::sqrt(x[0]);
    return true;
  };
  h.grad = [](int row, const double *x, double *g) {
    g[0] = row < 0 ? 2 * (x[0] - 2) : 0.5 / std::sqrt(std::max(x[0], 1e-12));
  };
  return h;
}

// What a solve must leave as it found it.
struct Snapshot {
  int n = 0, m = 0;
  std::vector<double> l, u, b, start;
  bool hasStart = false;
  std::vector<int> ints;
  std::vector<double> dous;
};

const int kIntParams[] = {KX_IPARAM_SOLVER_USECUTOFFVAL, KX_IPARAM_NLP_SOLVE_AS_LP,
                          KX_IPARAM_SOLVER_RESTART, KX_IPARAM_SOLVER_IPMSOL,
                          KX_IPARAM_SOLVER_IUSOL, KX_IPARAM_LP_PRINTLEVEL};
const int kDouParams[] = {KX_DPARAM_SOLVER_FEASTOL, KX_DPARAM_SOLVER_TIMLMT,
                          KX_DPARAM_SOLVER_CUTOFFVAL};

Snapshot snapshot(KXmodel model) {
  Snapshot s;
  KXgetInfo(model, KX_IINFO_NUM_VARS, &s.n);
  KXgetInfo(model, KX_IINFO_NUM_CONS, &s.m);
  s.l.resize(s.n);
  s.u.resize(s.n);
  s.b.resize(s.m);
  EXPECT_EQ(KXgetLPData(model, nullptr, nullptr, nullptr, s.m ? s.b.data() : nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, s.l.data(), s.u.data()),
            0);
  s.start.resize(s.n);
  s.hasStart = KXgetVarStartPoint(model, s.start.data()) == 0;
  for (int id : kIntParams) {
    int v = -99;
    EXPECT_EQ(KXgetModelIntParameter(model, id, &v), 0);
    s.ints.push_back(v);
  }
  for (int id : kDouParams) {
    double v = -99;
    EXPECT_EQ(KXgetModelDouParameter(model, id, &v), 0);
    s.dous.push_back(v);
  }
  return s;
}

void expect_same(const Snapshot &a, const Snapshot &b) {
  EXPECT_EQ(a.n, b.n);
  EXPECT_EQ(a.m, b.m);
  EXPECT_EQ(a.l, b.l);
  EXPECT_EQ(a.u, b.u);
  EXPECT_EQ(a.b, b.b);
  EXPECT_EQ(a.hasStart, b.hasStart);
  if (a.hasStart && b.hasStart) {
    EXPECT_EQ(a.start, b.start);
  }
  EXPECT_EQ(a.ints, b.ints);
  EXPECT_EQ(a.dous, b.dous);
}

}  // namespace

TEST(NlpCrash, LpRoadSettlesTheSolveByOneLp) {
  EnvModel em;
  HostNlp h = lp_road_model();
  nlptest::load(em.model, h);
  std::string log;
  ASSERT_EQ(KXsetModelLogfunc(em.model,
                              [](KXmodel, const char *line, void *data) {
                                *static_cast<std::string *>(data) += line;
                              },
                              &log),
            0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRINTLEVEL, 1), 0);
  const Result r = nlptest::solve(em.model);
  ASSERT_EQ(r.rc, 0);
  // The nonlinear solver's progress table never started.
  EXPECT_EQ(log.find("Iter  Phase"), std::string::npos);
  EXPECT_EQ(nlptest::info_int(em.model, KX_IINFO_PRIMAL_STATUS), KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, 2.0, 1e-7);
  EXPECT_NEAR(r.x[0] + r.x[1], 2.0, 1e-7);
  EXPECT_NEAR(r.x[2], r.x[0] * r.x[0], 1e-9);
  // One iteration: the LP; the nonlinear solver never ran.
  EXPECT_EQ(nlptest::info_int(em.model, KX_IINFO_NLP_ITER), 1);
}

TEST(NlpCrash, LinearisationRoadFindsInfeasibilityAndDropsItsColumns) {
  EnvModel em;
  HostNlp h = infeasible_model();
  nlptest::load(em.model, h);
  const Result r = nlptest::solve(em.model);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
  EXPECT_EQ(nlptest::info_int(em.model, KX_IINFO_NUM_VARS), 2);
}

TEST(NlpCrash, UnconstrainedModelFallingWithoutLimitIsUnbounded) {
  EnvModel em;
  HostNlp h = falling_model();
  nlptest::load(em.model, h);
  const Result r = nlptest::solve(em.model);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_UNBOUNDED);
}

// The model as the host gave it after every road, with and without a start point.
TEST(NlpCrash, SolvesLeaveTheModelAndParametersAsTheyWere) {
  struct Case {
    const char *name;
    HostNlp (*make)();
    std::vector<double> start;
  };
  const Case cases[] = {
      {"LP road", lp_road_model, {}},
      {"LP road from a start", lp_road_model, {3, 0, 1}},
      {"linearisation road", nlptest::circle, {}},
      {"linearisation road from a start", nlptest::circle, {5, 5}},
      {"infeasible", infeasible_model, {}},
      {"infeasible from a start", infeasible_model, {2, 2}},
      {"unconstrained", falling_model, {}},
      {"unconstrained from a start", falling_model, {0.5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    HostNlp h = c.make();
    nlptest::load(em.model, h);
    if (!c.start.empty()) {
      ASSERT_EQ(KXloadVarStartPoint(em.model, c.start.data()), 0);
    }
    // Non-default values of the parameters the LP sub-solves switch.
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_SOLVER_USECUTOFFVAL, 1), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_SOLVER_CUTOFFVAL, 1e9), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_SOLVER_IPMSOL, 0), 0);
    const Snapshot before = snapshot(em.model);
    testing::internal::CaptureStdout();
    const Result r = nlptest::solve(em.model);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(r.rc, 0);
    expect_same(before, snapshot(em.model));
  }
}

// The optima of the local solve with the crash start off (0) and on (1).
TEST(NlpCrash, KnownOptimaWithTheCrashStartOffAndOn) {
  struct Case {
    const char *name;
    HostNlp (*make)();
    std::vector<double> start;
    double optimum;
    std::vector<double> x;
  };
  const Case cases[] = {
      {"hs071", nlptest::hs071, {1, 5, 5, 1}, 17.0140173, {1.0, 4.7429994, 3.8211503, 1.3794082}},
      {"hs071 without a start", nlptest::hs071, {}, 17.0140173, {1.0, 4.7429994, 3.8211503, 1.3794082}},
      {"rosenbrock", nlptest::rosenbrock, {-1.2, 1.0}, 0.0, {1.0, 1.0}},
      {"rosenbrock without a start", nlptest::rosenbrock, {}, 0.0, {1.0, 1.0}},
      {"circle", nlptest::circle, {}, 2.0, {0.0, 1.0}},
      {"circle from a start", nlptest::circle, {5, 5}, 2.0, {0.0, 1.0}},
      {"hs071 and a linear row", hs071_linear_row, {1, 5, 5, 1}, 17.0140173, {1.0, 4.7429994, 3.8211503, 1.3794082}},
      {"hs071 and a linear row without a start", hs071_linear_row, {}, 17.0140173, {1.0, 4.7429994, 3.8211503, 1.3794082}},
      {"max x y", max_product, {}, 1.0, {1.0, 1.0}},
      {"max x y from a start", max_product, {0.5, 1.0}, 1.0, {1.0, 1.0}},
      {"square root from outside its domain", square_root_row, {-1}, 0.0, {2.0}},
      {"square root", square_root_row, {}, 0.0, {2.0}},
  };
  for (int crash : {0, 1}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + (crash ? " crash on" : " crash off"));
      EnvModel em;
      HostNlp h = c.make();
      nlptest::load(em.model, h);
      if (!c.start.empty()) {
        ASSERT_EQ(KXloadVarStartPoint(em.model, c.start.data()), 0);
      }
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_USE_KAVOR_CRASH, crash), 0);
      const Result r = nlptest::solve(em.model);
      ASSERT_EQ(r.rc, 0);
      EXPECT_TRUE(r.status == KX_STATUS_LOCAL_OPTIMAL || r.status == KX_STATUS_OPTIMAL) << r.status;
      EXPECT_NEAR(r.obj, c.optimum, std::max(1.0, c.optimum) * 1e-6);
      for (size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(r.x[j], c.x[j], 1e-4) << j;
    }
  }
}
