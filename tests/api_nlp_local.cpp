// The local nonlinear solve through KXoptimize on models evaluated by host routines and
// on quadratic data: known optima, rows met, the optimality conditions with the
// returned duals and reduced costs, the basis the solve reports, and host routines that
// stop giving values during the solve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_nlp_support.h"
#include "api_support.h"
#include "kavor.h"

using nlptest::HostNlp;
using nlptest::Result;

namespace {

void expect_hs071(KXmodel model, HostNlp &h, const Result &r) {
  ASSERT_EQ(r.rc, 0);
  EXPECT_TRUE(r.status == KX_STATUS_LOCAL_OPTIMAL || r.status == KX_STATUS_OPTIMAL) << r.status;
  EXPECT_NEAR(r.obj, 17.0140173, 17.0140173 * 1e-6);
  const double xs[4] = {1.0, 4.7429994, 3.8211503, 1.3794082};
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(r.x[j], xs[j], 1e-4) << j;
  // Rows met: residual b - value, at or below 0 for the G row, 0 for the E row.
  EXPECT_LE(r.s[0], 1e-6);
  EXPECT_NEAR(r.s[1], 0.0, 1e-6);
  double g0 = 0.0;
  h.f(0, r.x.data(), &g0);
  EXPECT_GE(g0, 25.0 - 1e-6);
  EXPECT_LT(nlptest::kkt_residual(h, r), 1e-6);
  // x0 sits at its lower bound: a reduced cost of a minimisation's lower bound is >= 0.
  EXPECT_GT(r.d[0], 0.0);
  EXPECT_EQ(r.cs[0], KX_BASTYPE_ATLO);
  // The kept status of the last nonlinear solve (item 22005).
  EXPECT_EQ(nlptest::info_int(model, 22005), r.status);
}

}  // namespace

TEST(NlpLocal, Hs071ThroughHostRoutines) {
  for (bool gradient : {true, false}) {
    SCOPED_TRACE(gradient ? "gradient routine" : "differences");
    EnvModel em;
    HostNlp h = nlptest::hs071();
    nlptest::load(em.model, h, gradient);
    const double x0[4] = {1, 5, 5, 1};
    ASSERT_EQ(KXloadVarStartPoint(em.model, x0), 0);
    testing::internal::CaptureStdout();
    const Result r = nlptest::solve(em.model);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    expect_hs071(em.model, h, r);
    EXPECT_EQ(h.gradCalls > 0, gradient);
    EXPECT_GT(nlptest::info_int(em.model, KX_IINFO_NLP_ITER), 0);
    // The start point is the model's own again.
    double back[4];
    ASSERT_EQ(KXgetVarStartPoint(em.model, back), 0);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(back[j], x0[j]);
  }
}

TEST(NlpLocal, RosenbrockWithAndWithoutSecondDerivatives) {
  for (bool hessian : {true, false}) {
    SCOPED_TRACE(hessian ? "Hessian routine" : "approximated");
    EnvModel em;
    HostNlp h = nlptest::rosenbrock();
    nlptest::load(em.model, h, true, hessian);
    const double x0[2] = {-1.2, 1.0};
    ASSERT_EQ(KXloadVarStartPoint(em.model, x0), 0);
    const Result r = nlptest::solve(em.model, KX_METHOD_AUTO);
    ASSERT_EQ(r.rc, 0);
    EXPECT_TRUE(r.status == KX_STATUS_LOCAL_OPTIMAL || r.status == KX_STATUS_OPTIMAL) << r.status;
    EXPECT_NEAR(r.x[0], 1.0, 1e-5);
    EXPECT_NEAR(r.x[1], 1.0, 1e-5);
    EXPECT_LT(r.obj, 1e-10);
    EXPECT_EQ(h.hessCalls > 0, hessian);
  }
}

TEST(NlpLocal, SmallModelsAgainstKnownOptima) {
  {
    // The circle model: 2 at (0, 1), dual -2.
    EnvModel em;
    HostNlp h = nlptest::circle();
    nlptest::load(em.model, h);
    const Result r = nlptest::solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_NEAR(r.obj, 2.0, 1e-6);
    EXPECT_NEAR(r.x[0], 0.0, 1e-5);
    EXPECT_NEAR(r.x[1], 1.0, 1e-5);
    EXPECT_NEAR(r.y[0], -2.0, 1e-5);
    EXPECT_LT(nlptest::kkt_residual(h, r), 1e-6);
  }
  {
    // max x y, x + y <= 2, x, y >= 0, from (0.5, 1): 1 at (1, 1), dual 1.
    EnvModel em;
    HostNlp h;
    h.sense = KX_MAX;
    h.c = {0, 0};
    h.l = {0, 0};
    h.u.assign(2, nlptest::kInf);
    h.b = {2};
    h.types = "L";
    h.a = {{1, 1}};
    h.nl = {{0, 0}};
    h.objNl = {0, 1};
    h.f = [](int, const double *x, double *v) {
      *v = x[0] * x[1];
      return true;
    };
    h.grad = [](int, const double *x, double *g) {
      g[0] = x[1];
      g[1] = x[0];
    };
    nlptest::load(em.model, h);
    const double x0[2] = {0.5, 1.0};
    ASSERT_EQ(KXloadVarStartPoint(em.model, x0), 0);
    const Result r = nlptest::solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_NEAR(r.obj, 1.0, 1e-6);
    EXPECT_NEAR(r.x[0], 1.0, 1e-5);
    EXPECT_NEAR(r.x[1], 1.0, 1e-5);
    EXPECT_NEAR(r.y[0], 1.0, 1e-5);
    EXPECT_LT(nlptest::kkt_residual(h, r), 1e-6);
  }
}

// HS035 as quadratic data: min 9 - 8x1 - 6x2 - 4x3 + 2x1^2 + 2x2^2 + x3^2 + 2x1x2 + 2x1x3
// s.t. x1 + x2 + 2x3 <= 3, x >= 0: 1/9 at (4/3, 7/9, 4/9), dual -2/9.
TEST(NlpLocal, Hs035AsQuadraticData) {
  EnvModel em;
  const double c[] = {-8, -6, -4}, b[] = {3}, l[] = {0, 0, 0}, u[] = {1e30, 1e30, 1e30};
  const int starts[] = {0, 1, 2, 3}, rows[] = {0, 0, 0};
  const double coef[] = {1, 1, 2};
  ASSERT_EQ(KXloadLPData(em.model, 1, 3, KX_MIN, 9.0, c, b, "L", 3, starts, nullptr, coef, rows,
                         l, u),
            0);
  const int qr[] = {-1, -1, -1, -1, -1}, q1[] = {0, 1, 2, 0, 0}, q2[] = {0, 1, 2, 1, 2};
  const double qv[] = {4, 4, 2, 2, 2};
  ASSERT_EQ(KXloadQCData(em.model, 5, qr, q1, q2, qv), 0);
  testing::internal::CaptureStdout();
  const Result r = nlptest::solve(em.model, KX_METHOD_NLP);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(r.rc, 0);
  EXPECT_TRUE(r.status == KX_STATUS_LOCAL_OPTIMAL || r.status == KX_STATUS_OPTIMAL) << r.status;
  EXPECT_NEAR(r.obj, 1.0 / 9.0, 1e-7);
  EXPECT_NEAR(r.x[0], 4.0 / 3.0, 1e-5);
  EXPECT_NEAR(r.x[1], 7.0 / 9.0, 1e-5);
  EXPECT_NEAR(r.x[2], 4.0 / 9.0, 1e-5);
  EXPECT_NEAR(r.y[0], -2.0 / 9.0, 1e-5);
}

// max 3x + 2y, x + y <= 4, x + 3y <= 6, x, y >= 0 with its rows evaluated by the host:
// the local solve gives the simplex's optimum, duals, reduced costs and basis.
TEST(NlpLocal, LinearModelThroughHostRoutinesMatchesTheSimplex) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {3, 2};
  lp.l = {0, 0};
  lp.u = {1e30, 1e30};
  lp.b = {4, 6};
  lp.types = "LL";
  lp.a = {{1, 1}, {1, 3}};
  EnvModel simplex;
  ASSERT_EQ(kxtest::load(simplex.model, lp), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(simplex.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  const kxtest::LpSolution ref = kxtest::read_solution(simplex.model, lp);

  EnvModel em;
  HostNlp h;
  h.sense = KX_MAX;
  h.c = lp.c;
  h.l = lp.l;
  h.u = lp.u;
  h.b = lp.b;
  h.types = lp.types;
  h.a = lp.a;
  h.nl = {{1, 1}, {1, 1}};
  h.f = [](int row, const double *x, double *v) {
    *v = row == 0 ? x[0] + x[1] : x[0] + 3 * x[1];
    return true;
  };
  h.grad = [](int row, const double *, double *g) {
    g[0] = 1;
    g[1] = row == 0 ? 1 : 3;
  };
  nlptest::load(em.model, h);
  const Result r = nlptest::solve(em.model);
  ASSERT_EQ(r.rc, 0);
  EXPECT_NEAR(r.obj, 12.0, 1e-6);
  EXPECT_NEAR(r.x[0], 4.0, 1e-6);
  EXPECT_NEAR(r.x[1], 0.0, 1e-6);
  int basics = 0;
  for (int j = 0; j < 2; ++j) {
    EXPECT_NEAR(r.d[j], ref.dj[j], 1e-6) << j;
    EXPECT_EQ(r.cs[j] >= 0, ref.cs[j] >= 0) << j;
    if (r.cs[j] < 0) {
      EXPECT_EQ(r.cs[j], ref.cs[j]) << j;
    }
    basics += r.cs[j] >= 0;
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(r.y[i], ref.y[i], 1e-6) << i;
    EXPECT_EQ(r.rs[i] >= 0, ref.rs[i] >= 0) << i;
    if (r.rs[i] < 0) {
      EXPECT_EQ(r.rs[i], ref.rs[i]) << i;
    }
    basics += r.rs[i] >= 0;
  }
  EXPECT_EQ(basics, 2);
}

TEST(NlpLocal, LimitsAndStops) {
  auto rosenbrock = [](EnvModel &em, HostNlp &h) {
    nlptest::load(em.model, h);
    const double x0[2] = {-1.2, 1.0};
    ASSERT_EQ(KXloadVarStartPoint(em.model, x0), 0);
  };
  {
    EnvModel em;
    HostNlp h = nlptest::rosenbrock();
    rosenbrock(em, h);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_ITRLMT, 3), 0);
    const Result r = nlptest::solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_FEASIBLE);
    EXPECT_LE(nlptest::info_int(em.model, KX_IINFO_NLP_ITER), 3);
  }
  {
    EnvModel em;
    HostNlp h = nlptest::rosenbrock();
    rosenbrock(em, h);
    int calls = 0;
    ASSERT_EQ(KXsetCallback(em.model,
                            [](KXmodel, int, void *data) {
                              ++*static_cast<int *>(data);
                              return 1;
                            },
                            &calls),
              0);
    const Result r = nlptest::solve(em.model);
    EXPECT_EQ(r.rc, KXERR_USER_INTERRUPT);
    EXPECT_GT(calls, 0);
  }
  {
    EnvModel em;
    HostNlp h = nlptest::rosenbrock();
    rosenbrock(em, h);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_SOLVER_TIMLMT, 0.0), 0);
    const Result r = nlptest::solve(em.model);
    EXPECT_EQ(r.rc, KXERR_TIME_LIMIT_REACHED);
  }
}

TEST(NlpLocal, SolverChoice) {
  for (int solver : {4, 7, 9}) {
    SCOPED_TRACE(solver);
    EnvModel em;
    HostNlp h = nlptest::hs071();
    nlptest::load(em.model, h);
    const double x0[4] = {1, 5, 5, 1};
    ASSERT_EQ(KXloadVarStartPoint(em.model, x0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_SOLVER, solver), 0);
    if (solver == 9) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_MAXLOCALSEARCH, 1), 0);
    }
    expect_hs071(em.model, h, nlptest::solve(em.model));
  }
  {
    // Only version 3 of the nonlinear solver runs the local solve.
    EnvModel em;
    HostNlp h = nlptest::hs071();
    nlptest::load(em.model, h);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_CONOPT_VER, 2), 0);
    EXPECT_EQ(nlptest::solve(em.model).rc, KXERR_SOLVER_TYPE_NOT_KNOWN);
  }
}

TEST(NlpLocal, LogLines) {
  struct Log {
    std::string text;
  };
  auto run = [](int level) {
    EnvModel em;
    HostNlp h = nlptest::hs071();
    nlptest::load(em.model, h);
    const double x0[4] = {1, 5, 5, 1};
    EXPECT_EQ(KXloadVarStartPoint(em.model, x0), 0);
    Log log;
    EXPECT_EQ(KXsetModelLogfunc(em.model,
                                [](KXmodel, const char *line, void *data) {
                                  static_cast<Log *>(data)->text += line;
                                },
                                &log),
              0);
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRINTLEVEL, level), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(nlptest::solve(em.model).rc, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    return log.text;
  };
  const std::string quiet = run(0), table = run(1), summary = run(2), all = run(11);
  EXPECT_EQ(quiet.find("Iter"), std::string::npos);
  EXPECT_NE(table.find("Iter  Phase   nInf"), std::string::npos);
  EXPECT_EQ(table.find("EXIT"), std::string::npos);
  EXPECT_NE(summary.find("EXIT"), std::string::npos);
  EXPECT_EQ(summary.find("C O N O P T 3"), std::string::npos);
  EXPECT_NE(all.find("C O N O P T 3"), std::string::npos);
  EXPECT_GT(all.size(), summary.size());
}

// A host routine that stops giving values part way through the solve (an error code,
// a NaN or an infinite value from its k-th call on): whatever the solve reports, a
// feasible or optimal status comes with the objective value at the returned point,
// never the 0, NaN or infinity the failing routine left at the end.
TEST(NlpLocal, HostRoutineThatFailsLateGivesNoGarbageObjective) {
  enum class Failure { Error, NaN, Infinity };
  int feasibleOrOptimal = 0, failedAtTheEnd = 0;
  for (const Failure failure : {Failure::Error, Failure::NaN, Failure::Infinity}) {
    for (int k = 1; k <= 100; k += 5) {
      SCOPED_TRACE("failure " + std::to_string(static_cast<int>(failure)) + " from call " +
                   std::to_string(k));
      EnvModel em;
      HostNlp h = nlptest::rosenbrock();
      const HostNlp exact = nlptest::rosenbrock();
      int calls = 0;
      h.f = [&exact, &calls, k, failure](int row, const double *x, double *v) {
        const bool ok = exact.f(row, x, v);
        if (++calls < k) return ok;
        if (failure == Failure::NaN) *v = std::nan("");
        if (failure == Failure::Infinity) *v = HUGE_VAL;
        return failure != Failure::Error && ok;
      };
      nlptest::load(em.model, h, true, false);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_SOLVER, 7), 0);
      const double x0[2] = {-1.2, 1.0};
      ASSERT_EQ(KXloadVarStartPoint(em.model, x0), 0);
      const Result r = nlptest::solve(em.model, KX_METHOD_AUTO);
      if (r.status == KX_STATUS_OPTIMAL || r.status == KX_STATUS_BASIC_OPTIMAL ||
          r.status == KX_STATUS_FEASIBLE || r.status == KX_STATUS_LOCAL_OPTIMAL) {
        ++feasibleOrOptimal;
        double f = 0.0;
        ASSERT_TRUE(exact.f(-1, r.x.data(), &f));
        EXPECT_TRUE(std::isfinite(r.obj));
        EXPECT_NEAR(r.obj, f, 1e-9 * (1.0 + std::fabs(f)));
      } else {
        ++failedAtTheEnd;
      }
    }
  }
  // Both kinds of outcome occur over the table: routines failing from the first calls
  // on, and routines failing only after the solve has converged.
  EXPECT_GT(feasibleOrOptimal, 0);
  EXPECT_GT(failedAtTheEnd, 0);
}

// A start point outside the bounds whose clamped copy is feasible, and solves cut off
// by the iteration limit at infeasible iterates: the point the solve falls back on is
// the clamped start, so a feasible status always comes with a point inside the bounds
// that meets the rows, and with its own objective value.
TEST(NlpLocal, IterationLimitFallsBackOnTheClampedStart) {
  // min -0.58 x0^2 + 0.013 x1^2 + 0.63 x2^2 - 0.06 x0 + 1.53 x1 + 1.73 x2 - 0.86 x0 x1
  // s.t. -0.46 x0 - 0.084 x1 - 0.18 x2 >= -0.145,  |x|^2 <= 3.14,  x0 x1 >= -0.52.
  const double q[3] = {-0.58, 0.013, 0.63}, c[3] = {-0.06, 1.53, 1.73}, d = -0.86;
  const double a[3] = {-0.46, -0.084, -0.18};
  HostNlp h;
  h.c.assign(3, 0.0);
  h.l = {-1.38, -2.09, -1.23};
  h.u = {2.53, 1.15, 1.74};
  h.b = {-0.145, 3.14, -0.52};
  h.types = "GLG";
  h.nl.assign(3, std::vector<char>(3, 1));
  h.objNl = {0, 1, 2};
  h.f = [=](int row, const double *x, double *v) {
    if (row == -1) {
      *v = d * x[0] * x[1];
      for (int j = 0; j < 3; ++j) *v += q[j] * x[j] * x[j] + c[j] * x[j];
    } else if (row == 0) {
      *v = a[0] * x[0] + a[1] * x[1] + a[2] * x[2];
    } else if (row == 1) {
      *v = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
    } else {
      *v = x[0] * x[1];
    }
    return true;
  };
  h.grad = [=](int row, const double *x, double *g) {
    if (row == -1) {
      for (int j = 0; j < 3; ++j) g[j] = 2 * q[j] * x[j] + c[j];
      g[0] += d * x[1];
      g[1] += d * x[0];
    } else if (row == 0) {
      for (int j = 0; j < 3; ++j) g[j] = a[j];
    } else if (row == 1) {
      for (int j = 0; j < 3; ++j) g[j] = 2 * x[j];
    } else {
      g[0] = x[1];
      g[1] = x[0];
      g[2] = 0.0;
    }
  };
  for (int limit = 0; limit <= 8; ++limit) {
    SCOPED_TRACE("iteration limit " + std::to_string(limit));
    EnvModel em;
    nlptest::load(em.model, h, true, false);
    const double x0[3] = {-0.61, 0.41, -3.37};
    ASSERT_EQ(KXloadVarStartPoint(em.model, x0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_ITRLMT, limit), 0);
    const Result r = nlptest::solve(em.model, KX_METHOD_AUTO);
    if (r.status != KX_STATUS_OPTIMAL && r.status != KX_STATUS_BASIC_OPTIMAL &&
        r.status != KX_STATUS_FEASIBLE && r.status != KX_STATUS_LOCAL_OPTIMAL)
      continue;
    for (int j = 0; j < 3; ++j) {
      EXPECT_GE(r.x[j], h.l[j] - 1e-9) << j;
      EXPECT_LE(r.x[j], h.u[j] + 1e-9) << j;
    }
    double v = 0.0;
    h.f(0, r.x.data(), &v);
    EXPECT_GE(v, h.b[0] - 1e-6);
    h.f(1, r.x.data(), &v);
    EXPECT_LE(v, h.b[1] + 1e-6);
    h.f(2, r.x.data(), &v);
    EXPECT_GE(v, h.b[2] - 1e-6);
    h.f(-1, r.x.data(), &v);
    EXPECT_NEAR(r.obj, v, 1e-9 * (1.0 + std::fabs(v)));
  }
}
