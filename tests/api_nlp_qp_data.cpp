// Maros-Meszaros convex QPs (copies in tests/data) through the local nonlinear solve,
// with and without presolve: the solve ends locally optimal at a point that meets every
// row and bound to the feasibility tolerance, absolute as the solver's own check is,
// and whose objective (recomputed from the loaded data) is the published optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mps_support.h"
#include "api_nlp_support.h"
#include "api_support.h"
#include "kavor.h"
#include "test_paths.h"

namespace {

struct QpCase {
  const char *name;
  double optimum;
};

// The largest absolute violation of a row or a bound by x.
double absolute_violation(const mpstest::LoadedRows &d, const std::vector<double> &x) {
  const std::vector<double> act = d.activities(x.data());
  double worst = 0.0;
  for (int j = 0; j < d.n; ++j) worst = std::fmax(worst, std::fmax(d.l[j] - x[j], x[j] - d.u[j]));
  for (int i = 0; i < d.m; ++i) {
    const char t = d.rowTypes[i];
    if (t == 'E') worst = std::fmax(worst, std::fabs(act[i] - d.b[i]));
    if (t == 'L') worst = std::fmax(worst, act[i] - d.b[i]);
    if (t == 'G') worst = std::fmax(worst, d.b[i] - act[i]);
  }
  return worst;
}

// c'x + 1/2 x'Qx + constant from the model's data.
double objective_at(KXmodel model, const std::vector<double> &x) {
  int n = 0, nq = 0;
  KXgetDimensions(model, &n, nullptr, nullptr, nullptr, &nq, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  std::vector<double> c(static_cast<size_t>(n));
  double c0 = 0.0;
  KXgetLPData(model, nullptr, &c0, c.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr);
  std::vector<int> qr(static_cast<size_t>(nq) + 1), q1(qr.size()), q2(qr.size());
  std::vector<double> qv(qr.size());
  KXgetQCData(model, qr.data(), q1.data(), q2.data(), qv.data());
  double f = c0;
  for (int j = 0; j < n; ++j) f += c[j] * x[j];
  for (int k = 0; k < nq; ++k) {
    if (qr[k] != -1) continue;
    f += (q1[k] == q2[k] ? 0.5 : 1.0) * qv[k] * x[q1[k]] * x[q2[k]];
  }
  return f;
}

const QpCase kCases[] = {{"QADLITTL", 4.8031886e+05},
                         {"QSC205", -5.8139518e-03},
                         {"QAFIRO", -1.5907818e+00},
                         {"HS21", -9.9960000e+01},
                         {"HS35", 1.1111111e-01}};

struct Outcome {
  nlptest::Result r;
  double violation = -1.0, objective = 0.0;
};

// Reads the case's file and solves it by the nonlinear solver.
bool solve_case(const QpCase &c, bool presolve, Outcome *o) {
  EnvModel em;
  const std::string path = std::string(KAVOR_TEST_DATA) + "/" + c.name + ".qps";
  int rd = KXreadMPSFile(em.model, path.c_str(), 1);
  if (rd) rd = KXreadMPSFile(em.model, path.c_str(), 0);
  if (rd) return false;
  if (!presolve && (KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0) ||
                    KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRELEVEL, 0)))
    return false;
  mpstest::LoadedRows rows;
  if (!rows.load(em.model)) return false;
  o->r = nlptest::solve(em.model, KX_METHOD_NLP);
  if (o->r.rc != 0) return true;
  o->violation = absolute_violation(rows, o->r.x);
  o->objective = objective_at(em.model, o->r.x);
  return true;
}

// Every case with presolve on and off by the nonlinear solver; check sees each solve
// that returned 0.
template <typename Check>
void for_each_solve(Check check) {
  for (const QpCase &c : kCases)
    for (const bool presolve : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (presolve ? " with presolve" : " without presolve"));
      Outcome o;
      ASSERT_TRUE(solve_case(c, presolve, &o));
      ASSERT_EQ(o.r.rc, 0);
      check(c, o);
    }
}

}  // namespace

// QADLITTL once ended with model status 12: the solver's bound relaxation let a row
// with right-hand side 1080 end violated by 1e-5.
TEST(NlpQpData, LocalSolveMeetsRowsAndBounds) {
  for_each_solve([](const QpCase &, const Outcome &o) {
    EXPECT_EQ(o.r.status, KX_STATUS_LOCAL_OPTIMAL);
    EXPECT_GE(o.violation, 0.0);
    EXPECT_LE(o.violation, 1e-6);
  });
}

// QSC205 and QAFIRO stopped short of their optima by up to 5e-6 at complementarity
// products that the solver's tolerance still accepted.
TEST(NlpQpData, LocalSolveMeetsPublishedOptima) {
  for_each_solve([](const QpCase &c, const Outcome &o) {
    const double tol = 1e-6 * std::fmax(1.0, std::fabs(c.optimum));
    EXPECT_NEAR(o.r.obj, c.optimum, tol);
    EXPECT_NEAR(o.objective, c.optimum, tol);
  });
}
