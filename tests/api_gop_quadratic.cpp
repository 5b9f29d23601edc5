// The quadratic path of the global solve: convex quadratic and cone models solved by
// KXoptimizeQP and KXsolveGOP against known optima, the union of cone programs over
// the sign of a free cone head, and the doubly-nonnegative branch and bound on a
// concave box QP and a complementarity QP against their enumerated optima.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "test_paths.h"

namespace {

// A model with dense linear rows and quadratic terms (row -1 the objective).
struct QpModel {
  int sense = KX_MIN;
  double objConst = 0.0;
  std::vector<double> c, l, u, b;
  std::string rowTypes;
  std::vector<std::vector<double>> a;  // a[row][column]
  struct Term {
    int row, i, j;
    double q;
  };
  std::vector<Term> terms;
};

int load(KXmodel m, const QpModel &qp) {
  const int n = static_cast<int>(qp.c.size()), rows = static_cast<int>(qp.b.size());
  std::vector<int> beg{0}, idx;
  std::vector<double> val;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < rows; ++i)
      if (qp.a[i][j] != 0.0) {
        idx.push_back(i);
        val.push_back(qp.a[i][j]);
      }
    beg.push_back(static_cast<int>(idx.size()));
  }
  int rc = KXloadLPData(m, rows, n, qp.sense, qp.objConst, qp.c.data(), rows ? qp.b.data() : nullptr,
                        qp.rowTypes.c_str(), static_cast<int>(idx.size()), beg.data(), nullptr, val.data(),
                        idx.data(), qp.l.data(), qp.u.data());
  if (rc || qp.terms.empty()) return rc;
  std::vector<int> r, i1, i2;
  std::vector<double> q;
  for (const auto &t : qp.terms) {
    r.push_back(t.row);
    i1.push_back(t.i);
    i2.push_back(t.j);
    q.push_back(t.q);
  }
  return KXloadQCData(m, static_cast<int>(r.size()), r.data(), i1.data(), i2.data(), q.data());
}

double dinfo(KXmodel m, int item) {
  double v = -12345;
  EXPECT_EQ(KXgetInfo(m, item, &v), 0) << item;
  return v;
}

int iinfo(KXmodel m, int item) {
  int v = -12345;
  EXPECT_EQ(KXgetInfo(m, item, &v), 0) << item;
  return v;
}

std::vector<double> primal(KXmodel m, int n) {
  std::vector<double> x(static_cast<size_t>(n), -99.0);
  EXPECT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  return x;
}

void quadratic_mode(KXmodel m) { ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_GOP_QUADMD, 1), 0); }

// min (x1 - 1)^2 + (x2 - 2)^2  s.t.  x1 + x2 <= 1, x >= 0: 2 at (0, 1).
QpModel projection_qp() {
  QpModel qp;
  qp.objConst = 5.0;
  qp.c = {-2.0, -4.0};
  qp.l = {0.0, 0.0};
  qp.u = {1e30, 1e30};
  qp.b = {1.0};
  qp.rowTypes = "L";
  qp.a = {{1.0, 1.0}};
  qp.terms = {{-1, 0, 0, 2.0}, {-1, 1, 1, 2.0}};
  return qp;
}

TEST(GopQuadratic, ConvexQpThroughBothEntries) {
  for (int entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE(entry == 0 ? "KXsolveGOP" : "KXoptimizeQP");
    EnvModel em;
    ASSERT_EQ(load(em.model, projection_qp()), 0);
    int status = -1;
    if (entry == 0) {
      quadratic_mode(em.model);
      ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
      EXPECT_NEAR(dinfo(em.model, KX_DINFO_GOP_OBJ), 2.0, 1e-6);
    } else {
      ASSERT_EQ(KXoptimizeQP(em.model, &status), 0);
    }
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    EXPECT_NEAR(dinfo(em.model, KX_DINFO_POBJ), 2.0, 1e-6);
    // The barrier's point, to its tolerance.
    const std::vector<double> x = primal(em.model, 2);
    EXPECT_NEAR(x[0], 0.0, 1e-4);
    EXPECT_NEAR(x[1], 1.0, 1e-4);
    EXPECT_EQ(iinfo(em.model, 2006), 20);
  }
}

// min (x - 1.4)^2 + 0.5y  s.t.  x + y >= 1.2, x integer in [0, 3], y >= 0: the MIP
// road of the convex class, 0.26 at x = 1, y = 0.2 (x = 2 gives 0.36).
TEST(GopQuadratic, OptimizeQpSolvesAConvexMiqp) {
  EnvModel em;
  QpModel qp;
  qp.objConst = 1.96;
  qp.c = {-2.8, 0.5};
  qp.l = {0.0, 0.0};
  qp.u = {3.0, 1e30};
  qp.b = {1.2};
  qp.rowTypes = "G";
  qp.a = {{1.0, 1.0}};
  qp.terms = {{-1, 0, 0, 2.0}};
  ASSERT_EQ(load(em.model, qp), 0);
  ASSERT_EQ(KXloadVarType(em.model, "IC"), 0);
  int status = -1;
  ASSERT_EQ(KXoptimizeQP(em.model, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL) << status;
  EXPECT_EQ(iinfo(em.model, 2006), 22);
  EXPECT_NEAR(dinfo(em.model, KX_DINFO_MIP_OBJ), 0.26, 1e-6);
  std::vector<double> x(2, -1.0);
  ASSERT_EQ(KXgetMIPPrimalSolution(em.model, x.data()), 0);
  EXPECT_NEAR(x[0], 1.0, 1e-6);
  EXPECT_NEAR(x[1], 0.2, 1e-4);
}

double known_optimum(const std::string &name) {
  if (name == "HS21") return -9.9960000e+01;
  if (name == "HS35") return 1.1111111e-01;
  return -1.5907818e+00;  // QAFIRO
}

TEST(GopQuadratic, OptimizeQpMeetsMarosMeszarosOptima) {
  for (const std::string name : {"HS21", "HS35", "QAFIRO"}) {
    SCOPED_TRACE(name);
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (std::string(KAVOR_TEST_DATA) + "/" + name + ".qps").c_str(), 0), 0);
    int status = -1;
    ASSERT_EQ(KXoptimizeQP(em.model, &status), 0);
    const double opt = known_optimum(name);
    EXPECT_NEAR(dinfo(em.model, KX_DINFO_POBJ), opt, 1e-6 * std::max(1.0, std::fabs(opt)));
  }
}

// A rank-one objective s*(0.5*k*(w'x)^2 - w'x) over x in [0, 10]^3 (s the sense): its
// Hessian is semidefinite, so the eigen decomposition of the block may give zero
// eigenvalues of either sign at rounding level; the sub-model must stay convex and the
// optimum is s*(-1/(2k)) at w'x = 1/k.  k = 7 once ended in "not convex" (2018).
TEST(GopQuadratic, OptimizeQpSolvesSemidefiniteObjectives) {
  const double w[3] = {0.3, 0.5, 0.7};
  for (const int sense : {KX_MIN, KX_MAX})
    for (const double k : {0.5, 1.0, 2.0, 3.0, 5.0, 7.0, 10.0, 13.0}) {
      SCOPED_TRACE("sense " + std::to_string(sense) + " k " + std::to_string(k));
      EnvModel em;
      QpModel qp;
      qp.sense = sense;
      qp.l = {0.0, 0.0, 0.0};
      qp.u = {10.0, 10.0, 10.0};
      qp.b = {30.0};
      qp.rowTypes = "L";
      qp.a = {{1.0, 1.0, 1.0}};
      for (int i = 0; i < 3; ++i) {
        qp.c.push_back(-sense * w[i]);
        for (int j = i; j < 3; ++j) qp.terms.push_back({-1, i, j, sense * k * w[i] * w[j]});
      }
      ASSERT_EQ(load(em.model, qp), 0);
      int status = -1;
      ASSERT_EQ(KXoptimizeQP(em.model, &status), 0);
      EXPECT_EQ(status, KX_STATUS_OPTIMAL);
      EXPECT_EQ(iinfo(em.model, 2006), 20);
      EXPECT_NEAR(dinfo(em.model, KX_DINFO_POBJ), -sense / (2.0 * k), 1e-7);
      const std::vector<double> x = primal(em.model, 3);
      EXPECT_NEAR(w[0] * x[0] + w[1] * x[1] + w[2] * x[2], 1.0 / k, 1e-5);
    }
}

// The box search without the quadratic road: its first local solve presolves a model
// derived from the search's own, whose reduced functions must reach that model's
// evaluator.  HS21's presolve reduces nothing; QAFIRO's removes rows and columns.  The
// time limit only bounds a failure (without the evaluations the local solves never end).
TEST(GopQuadratic, BoxSearchMeetsMarosMeszarosOptima) {
  for (const std::string name : {"HS21", "QAFIRO"}) {
    SCOPED_TRACE(name);
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (std::string(KAVOR_TEST_DATA) + "/" + name + ".qps").c_str(), 0), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_GOP_TIMLIM, 300.0), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    const double opt = known_optimum(name);
    EXPECT_NEAR(dinfo(em.model, KX_DINFO_GOP_OBJ), opt, 1e-5 * std::max(1.0, std::fabs(opt)));
  }
}

// The box search on QPCBLEND without the global presolve: the relaxation's points lie a
// few 1e-6 below zero lower bounds, and the local re-solves around them keep them there.
// Such a point is not feasible and must not become the incumbent: its objective lies
// below the optimum of this convex QP.
TEST(GopQuadratic, BoxSearchKeepsTheIncumbentInsideTheBounds) {
  EnvModel em;
  ASSERT_EQ(KXreadMPSFile(em.model, (std::string(KAVOR_TEST_DATA) + "/QPCBLEND.qps").c_str(), 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_GOP_PRELEVEL, 0), 0);
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_GOP_TIMLIM, 300.0), 0);
  int status = -1;
  ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  const double opt = -7.8425409e-03;
  EXPECT_NEAR(dinfo(em.model, KX_DINFO_GOP_OBJ), opt, 1e-6 * std::fabs(opt));
  const int n = iinfo(em.model, KX_IINFO_NUM_VARS), m = iinfo(em.model, KX_IINFO_NUM_CONS);
  int nz = 0;
  ASSERT_EQ(KXgetDimensions(em.model, nullptr, nullptr, nullptr, &nz, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
            0);
  std::vector<double> c(n), b(m), a(nz), l(n), u(n);
  std::vector<int> beg(n + 1), len(n), idx(nz);
  std::string types(m, ' ');
  int sense = 0;
  double constant = 0.0;
  ASSERT_EQ(KXgetLPData(em.model, &sense, &constant, c.data(), b.data(), &types[0], beg.data(), len.data(),
                        a.data(), idx.data(), l.data(), u.data()),
            0);
  const std::vector<double> x = primal(em.model, n);
  for (int j = 0; j < n; ++j) {
    EXPECT_GE(x[j], l[j] - 1e-6) << "column " << j;
    EXPECT_LE(x[j], u[j] + 1e-6) << "column " << j;
  }
}

// min x1 + x3  s.t.  x1^2 + x2^2 - x3^2 <= 0, x1 in [1, 2], x2 in [0, 2], x3 in [-3, 3]:
// the cone x3 <= -|(x1, x2)| gives -2 at x1 = 1, x2 = 0, x3 = -3.
QpModel double_cone() {
  QpModel qp;
  qp.c = {1.0, 0.0, 1.0};
  qp.l = {1.0, 0.0, -3.0};
  qp.u = {2.0, 2.0, 3.0};
  qp.b = {0.0};
  qp.rowTypes = "L";
  qp.a = {{0.0, 0.0, 0.0}};
  qp.terms = {{0, 0, 0, 2.0}, {0, 1, 1, 2.0}, {0, 2, 2, -2.0}};
  return qp;
}

TEST(GopQuadratic, UnionOfConesOverTheHeadSign) {
  EnvModel em;
  ASSERT_EQ(load(em.model, double_cone()), 0);
  quadratic_mode(em.model);
  int status = -1;
  ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(dinfo(em.model, KX_DINFO_GOP_OBJ), -2.0, 1e-5);
  EXPECT_EQ(iinfo(em.model, KX_IINFO_GOP_BOX), 2);
  const std::vector<double> x = primal(em.model, 3);
  EXPECT_NEAR(x[0], 1.0, 1e-4);
  EXPECT_NEAR(x[2], -3.0, 1e-4);
}

// min a*(x1^2 + x2^2 - 2x1 - 4x2)  s.t.  x1^2 + x2^2 - x3^2 <= 0, x in [0, 3]^2 x [0, 1]:
// a convex objective over a cone, a*(1 - 2*sqrt(5)) at (1, 2)/sqrt(5).  The objective's
// rotated cone holds the terms' own coefficients (a = 1: members are the columns
// themselves; a = 2: scaled copies).
TEST(GopQuadratic, ConvexObjectiveOverACone) {
  for (const double a : {1.0, 2.0}) {
    SCOPED_TRACE(a);
    EnvModel em;
    QpModel qp;
    qp.c = {-2.0 * a, -4.0 * a, 0.0};
    qp.l = {0.0, 0.0, 0.0};
    qp.u = {3.0, 3.0, 1.0};
    qp.b = {0.0};
    qp.rowTypes = "L";
    qp.a = {{0.0, 0.0, 0.0}};
    qp.terms = {{-1, 0, 0, 2.0 * a}, {-1, 1, 1, 2.0 * a}, {0, 0, 0, 2.0}, {0, 1, 1, 2.0}, {0, 2, 2, -2.0}};
    ASSERT_EQ(load(em.model, qp), 0);
    int status = -1;
    ASSERT_EQ(KXoptimizeQP(em.model, &status), 0);
    EXPECT_EQ(iinfo(em.model, 2006), 12);
    EXPECT_NEAR(dinfo(em.model, KX_DINFO_POBJ), a * (1.0 - 2.0 * std::sqrt(5.0)), 1e-6);
    const std::vector<double> x = primal(em.model, 3);
    EXPECT_NEAR(x[0], 1.0 / std::sqrt(5.0), 1e-4);
    EXPECT_NEAR(x[1], 2.0 / std::sqrt(5.0), 1e-4);
  }
}

// A branch limit below the number of sign choices proves nothing: only the choice
// x3 >= 0 is solved (2 at x1 = 1, x3 = 1), a local optimum, and the solve says 2039.
TEST(GopQuadratic, BranchLimitCutsTheUnionShort) {
  EnvModel em;
  ASSERT_EQ(load(em.model, double_cone()), 0);
  quadratic_mode(em.model);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_GOP_BRANCH_LIMIT, 1), 0);
  int status = -1;
  EXPECT_EQ(KXsolveGOP(em.model, &status), KXERR_BRANCH_LIMIT_IN_GLOBAL_SOLVER);
  EXPECT_EQ(status, KX_STATUS_LOCAL_OPTIMAL);
  EXPECT_NEAR(dinfo(em.model, KX_DINFO_GOP_OBJ), 2.0, 1e-5);
  EXPECT_EQ(iinfo(em.model, KX_IINFO_GOP_BOX), 1);
}

struct DnnCase {
  const char *name;
  QpModel qp;
  double optimum;
  std::vector<double> point;
};

// min -x1^2 - 2x2^2 + x1x2 + 0.5x1 on [0, 1]^2 (concave: vertices 0, -0.5, -1.5, -2);
// min x1^2 - 2x1 - 1.5x2  s.t.  x1*x2 = 0 on [0, 1]^2 (local minimum -1 at (1, 0)).
std::vector<DnnCase> dnn_cases() {
  DnnCase box{"concave box", {}, -2.0, {0.0, 1.0}};
  box.qp.c = {0.5, 0.0};
  box.qp.l = {0.0, 0.0};
  box.qp.u = {1.0, 1.0};
  box.qp.terms = {{-1, 0, 0, -2.0}, {-1, 1, 1, -4.0}, {-1, 0, 1, 1.0}};
  DnnCase comp{"complementarity", {}, -1.5, {0.0, 1.0}};
  comp.qp.c = {-2.0, -1.5};
  comp.qp.l = {0.0, 0.0};
  comp.qp.u = {1.0, 1.0};
  comp.qp.b = {0.0};
  comp.qp.rowTypes = "E";
  comp.qp.a = {{0.0, 0.0}};
  comp.qp.terms = {{-1, 0, 0, 2.0}, {0, 0, 1, 1.0}};
  // The concave box maximised: max x1^2 + 2x2^2 - x1x2 - 0.5x1 on [0, 1]^2, 2 at (0, 1);
  // the bound of a maximised model is an upper one (the search once bounded the
  // minimum instead and split boxes without end).
  DnnCase boxMax{"concave box maximised", box.qp, 2.0, {0.0, 1.0}};
  boxMax.qp.sense = KX_MAX;
  for (double &c : boxMax.qp.c) c = -c;
  for (auto &t : boxMax.qp.terms) t.q = -t.q;
  return {box, comp, boxMax};
}

TEST(GopQuadratic, DoublyNonnegativeBranchAndBound) {
  for (const DnnCase &t : dnn_cases()) {
    SCOPED_TRACE(t.name);
    EnvModel em;
    ASSERT_EQ(load(em.model, t.qp), 0);
    quadratic_mode(em.model);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
    EXPECT_EQ(iinfo(em.model, KX_IINFO_GOP_STATUS), KX_STATUS_OPTIMAL);
    EXPECT_NEAR(dinfo(em.model, KX_DINFO_GOP_OBJ), t.optimum, 1e-6);
    // The bound lies on the far side of the optimum in the model's own sense.
    const double sense = t.qp.sense == KX_MAX ? -1.0 : 1.0;
    const double bound = sense * dinfo(em.model, KX_DINFO_GOP_BESTBOUND);
    EXPECT_LE(bound, sense * t.optimum + 1e-6);
    EXPECT_GE(bound, sense * t.optimum - 1e-3);
    const std::vector<double> x = primal(em.model, 2);
    EXPECT_NEAR(x[0], t.point[0], 1e-5);
    EXPECT_NEAR(x[1], t.point[1], 1e-5);
  }
}

// KXoptimizeQP takes a nonconvex quadratic program to the nonlinear solver on the model
// itself: min -x^2 on [0, 1] from the start 0.9 ends at the local optimum x = 1.
TEST(GopQuadratic, OptimizeQpSendsNonconvexModelsToTheNonlinearSolver) {
  EnvModel em;
  QpModel qp;
  qp.c = {0.0};
  qp.l = {0.0};
  qp.u = {1.0};
  qp.terms = {{-1, 0, 0, -2.0}};
  ASSERT_EQ(load(em.model, qp), 0);
  const double start = 0.9;
  ASSERT_EQ(KXloadVarStartPoint(em.model, &start), 0);
  int status = -1;
  ASSERT_EQ(KXoptimizeQP(em.model, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_LOCAL_OPTIMAL || status == KX_STATUS_OPTIMAL) << status;
  EXPECT_NEAR(dinfo(em.model, KX_DINFO_POBJ), -1.0, 1e-6);
}

}  // namespace

namespace {

// The lines of a file.
std::vector<std::string> lines_of(const char *name) {
  std::vector<std::string> out;
  std::FILE *f = std::fopen(name, "r");
  if (!f) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, f)) out.emplace_back(buf);
  std::fclose(f);
  return out;
}

}  // namespace

// With the developer trace on, the classification writes one line per step to
// "gopquadsub.log", each led by a line number: a convex QP whose equality row loses its
// slack (one type change, one record), and a cone model, which also sets up cone data.
TEST(GopQuadratic, ClassificationTraceListsEveryStep) {
  QpModel slack = projection_qp();
  slack.c.push_back(0.0);
  slack.l.push_back(0.0);
  slack.u.push_back(1e30);
  slack.rowTypes = "E";
  slack.a = {{1.0, 1.0, 1.0}};
  QpModel cone;
  cone.c = {-2.0, -4.0, 0.0};
  cone.l = {0.0, 0.0, 0.0};
  cone.u = {3.0, 3.0, 1.0};
  cone.b = {0.0};
  cone.rowTypes = "L";
  cone.a = {{0.0, 0.0, 0.0}};
  cone.terms = {{-1, 0, 0, 2.0}, {-1, 1, 1, 2.0}, {0, 0, 0, 2.0}, {0, 1, 1, 2.0}, {0, 2, 2, -2.0}};
  struct Case {
    const char *name;
    QpModel qp;
    double optimum;
    std::string typeChanges, records, status;
  };
  const Case cases[] = {{"convex with slack", slack, 2.0, "1", "1", "2"},
                        {"cone", cone, 1.0 - 2.0 * std::sqrt(5.0), "0", "0", "3"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    EnvModel em;
    ASSERT_EQ(load(em.model, c.qp), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_GOP_PRINTLEVEL, 0x4000), 0);
    int status = -1;
    ASSERT_EQ(KXoptimizeQP(em.model, &status), 0);
    EXPECT_NEAR(dinfo(em.model, KX_DINFO_POBJ), c.optimum, 1e-6);
    std::vector<std::string> want = {"Start gopquadsub\n",
                                     "Start modify constraint type, time_used = ",
                                     "End modify constraint type, time_used = ",
                                     "number of constraint type change = " + c.typeChanges + "\n",
                                     "Start modifying variable bound, time_used = ",
                                     "Start consolidate equality row to objective\n",
                                     "End consolidate equality row to objective, time_used = ",
                                     "qpsub = ",
                                     "Start consolidate equality row to inequality row\n",
                                     "End consolidate equality row to inequality row, time_used = ",
                                     "qpsub = " + c.records + "\n",
                                     "linear term in triplet format, Annz = ",
                                     "Start checking quadratic objective, time_used = ",
                                     "End checking quadratic objective, time_used = ",
                                     "QCnnz = ",
                                     "Start checking quadratic constraint\n",
                                     "End checking quadratic constraint, time_used = ",
                                     "QCnnz = ",
                                     "status = " + c.status + ", qpsub = " + c.records + "\n",
                                     "load data to model, time_used = "};
    if (c.status == "3") want.push_back("setup cone data to model, time_used = ");
    want.push_back("End load data to model, time_used = ");
    const std::vector<std::string> got = lines_of("gopquadsub.log");
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
      SCOPED_TRACE(got[k]);
      // "%6d: " and the step's text.
      ASSERT_GT(got[k].size(), 8u);
      EXPECT_GT(std::atoi(got[k].substr(0, 6).c_str()), 0);
      EXPECT_EQ(got[k].substr(6, 2), ": ");
      EXPECT_EQ(got[k].compare(8, want[k].size(), want[k]), 0) << want[k];
      EXPECT_EQ(got[k].back(), '\n');
    }
  }
}

// max x1 + x2  s.t.  x1*x2 + x1 <= 2 on [0, 3]^2: a nonconvex row with a linear entry,
// which the doubly-nonnegative method refuses, so the sub-model (without instruction
// list) goes to the box branch and bound: 3.5 at (0.5, 3).
TEST(GopQuadratic, RefusedSubmodelGoesToTheBoxSearch) {
  EnvModel em;
  QpModel qp;
  qp.sense = KX_MAX;
  qp.c = {1.0, 1.0};
  qp.l = {0.0, 0.0};
  qp.u = {3.0, 3.0};
  qp.b = {2.0};
  qp.rowTypes = "L";
  qp.a = {{1.0, 0.0}};
  qp.terms = {{0, 0, 1, 1.0}};
  ASSERT_EQ(load(em.model, qp), 0);
  quadratic_mode(em.model);
  int status = -1;
  ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(dinfo(em.model, KX_DINFO_GOP_OBJ), 3.5, 1e-6);
  const std::vector<double> x = primal(em.model, 2);
  EXPECT_NEAR(x[0], 0.5, 1e-4);
  EXPECT_NEAR(x[1], 3.0, 1e-4);
}
