// The records that KXsolveGOP leaves on a continuous model agree with its global
// result: the LP/NLP objective (KX_DINFO_POBJ, KXgetObjective) equals the global
// objective and the objective recomputed from the stored point.  The models are
// Maros-Meszaros convex QPs from tests/data (objective c'x + 0.5 x'Qx, Q given by its
// lower triangle), which the box search solves to their known optima.  The slacks of
// that record are those of its point, also when a nested stage of the run reset the
// record after the point was found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"
#include "test_paths.h"

namespace {

// c'x + constant + 0.5 x'Qx of the model's objective at x.
double objective_at(KXmodel m, const std::vector<double> &x) {
  const kxinst::LpData lp = kxinst::lp_data(m);
  double v = lp.objConst;
  for (size_t j = 0; j < lp.c.size(); ++j) v += lp.c[j] * x[j];
  int qnz = 0;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_QC_NONZ, &qnz), 0);
  std::vector<int> qr(qnz), q1(qnz), q2(qnz);
  std::vector<double> qc(qnz);
  if (qnz > 0) {
    EXPECT_EQ(KXgetQCData(m, qr.data(), q1.data(), q2.data(), qc.data()), 0);
  }
  for (int k = 0; k < qnz; ++k)
    if (qr[k] == -1) v += (q1[k] == q2[k] ? 0.5 : 1.0) * qc[k] * x[q1[k]] * x[q2[k]];
  return v;
}

// b - Ax of the model's (linear) rows at x.
std::vector<double> slacks_at(KXmodel m, const std::vector<double> &x) {
  const kxinst::LpData lp = kxinst::lp_data(m);
  std::vector<double> r(lp.b);
  for (size_t j = 0; j < lp.cols.size(); ++j)
    for (const auto &e : lp.cols[j]) r[static_cast<size_t>(e.first)] -= e.second * x[j];
  return r;
}

// Largest violation of the model's rows at x, each relative to 1 + |rhs|.
double row_violation(KXmodel m, const std::vector<double> &x) {
  const kxinst::LpData lp = kxinst::lp_data(m);
  std::vector<double> ax(lp.b.size(), 0.0);
  for (size_t j = 0; j < lp.cols.size(); ++j)
    for (const auto &e : lp.cols[j]) ax[static_cast<size_t>(e.first)] += e.second * x[j];
  double worst = 0.0;
  for (size_t i = 0; i < lp.b.size(); ++i) {
    const double r = ax[i] - lp.b[i];
    const char t = lp.types[i];
    const double d = t == 'E' ? std::fabs(r) : t == 'L' ? std::max(0.0, r)
                     : t == 'G' ? std::max(0.0, -r) : 0.0;
    worst = std::max(worst, d / (1.0 + std::fabs(lp.b[i])));
  }
  return worst;
}

double dinfo(KXmodel m, int item) {
  double v = -7.0;
  EXPECT_EQ(KXgetInfo(m, item, &v), 0);
  return v;
}

// Reads the test data file name.qps into m and solves it with KXsolveGOP, which must end
// optimal with the known optimum as its global objective; x receives the stored point.
void solve_data_qp(KXmodel m, const char *name, double optimum, std::vector<double> &x) {
  ASSERT_EQ(KXreadMPSFile(m, (std::string(KAVOR_TEST_DATA) + "/" + name + ".qps").c_str(), 0), 0);
  int status = -1;
  ASSERT_EQ(KXsolveGOP(m, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(dinfo(m, KX_DINFO_GOP_OBJ), optimum, 1e-6 * std::max(1.0, std::fabs(optimum)));
  int n = 0;
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &n), 0);
  x.assign(n, 0.0);
  ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
}

TEST(GopInfo, LpRecordObjectiveAgreesWithGlobalResult) {
  const struct {
    const char *name;
    double optimum;
  } cases[] = {{"HS21", -9.9960000e+01}, {"HS35", 1.1111111e-01}};
  for (const auto &t : cases) {
    SCOPED_TRACE(t.name);
    EnvModel em;
    std::vector<double> x;
    ASSERT_NO_FATAL_FAILURE(solve_data_qp(em.model, t.name, t.optimum, x));
    const double tol = 1e-6 * std::max(1.0, std::fabs(t.optimum));
    const double atPoint = objective_at(em.model, x);
    EXPECT_NEAR(atPoint, t.optimum, tol);

    int ms = -1;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MODEL_STATUS, &ms), 0);
    EXPECT_EQ(ms, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(dinfo(em.model, KX_DINFO_POBJ), atPoint, tol);
    double obj = -7.0;
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    EXPECT_NEAR(obj, atPoint, tol);
  }
}

// The local solves of a run may go through a presolved copy of the model that borrows
// the run's global record; a crash start on that copy appends and drops elastic
// columns.  The stored point must still cover all of the model's columns: QAFIRO and
// QSC205 (whose presolve removes columns) end with a point that meets every row and
// whose objective is the global one.
TEST(GopInfo, FinalPointFeasibleAfterLocalSolvesOnPresolvedCopy) {
  const struct {
    const char *name;
    double optimum;
  } cases[] = {{"QAFIRO", -1.5907818e+00}, {"QSC205", -5.8139518e-03}};
  for (const auto &t : cases) {
    SCOPED_TRACE(t.name);
    EnvModel em;
    std::vector<double> x;
    ASSERT_NO_FATAL_FAILURE(solve_data_qp(em.model, t.name, t.optimum, x));
    const double tol = 1e-6 * std::max(1.0, std::fabs(t.optimum));
    const double gop = dinfo(em.model, KX_DINFO_GOP_OBJ);
    EXPECT_LE(row_violation(em.model, x), 1e-7);
    EXPECT_NEAR(objective_at(em.model, x), gop, tol);
  }
}

// KXgetSlacks after KXsolveGOP gives b - Ax at the point KXgetPrimalSolution gives.
// The small model: min x0^2 + x1 + 1 with x0 + x1 >= 2 and x0 - x1 <= 1 on [0, 10]^2,
// optimum 2.75 at (0.5, 1.5), where the second row has slack 2.
TEST(GopInfo, SlacksAgreeWithStoredPoint) {
  const char *files[] = {nullptr, "HS21", "HS35", "QAFIRO"};
  for (const char *name : files) {
    SCOPED_TRACE(name ? name : "small");
    EnvModel em;
    if (name) {
      const std::string path = std::string(KAVOR_TEST_DATA) + "/" + name + ".qps";
      ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
    } else {
      const int beg[] = {0, 2, 4}, idx[] = {0, 1, 0, 1}, qr[] = {-1}, qc[] = {0};
      const double val[] = {1, 1, 1, -1}, c[] = {0, 1}, b[] = {2, 1}, l[] = {0, 0}, u[] = {10, 10},
                   qv[] = {2};
      ASSERT_EQ(
          KXloadLPData(em.model, 2, 2, KX_MIN, 1.0, c, b, "GL", 4, beg, nullptr, val, idx, l, u),
          0);
      ASSERT_EQ(KXloadQCData(em.model, 1, qr, qc, qc, qv), 0);
    }
    int status = -1;
    ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
    ASSERT_EQ(status, KX_STATUS_OPTIMAL);
    int n = 0, rows = 0;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_VARS, &n), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_CONS, &rows), 0);
    std::vector<double> x(n), s(rows, -7.0);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    ASSERT_EQ(KXgetSlacks(em.model, s.data()), 0);
    if (!name) {
      EXPECT_NEAR(dinfo(em.model, KX_DINFO_GOP_OBJ), 2.75, 1e-6);
    }
    const std::vector<double> want = slacks_at(em.model, x);
    for (int i = 0; i < rows; ++i)
      EXPECT_NEAR(s[i], want[i], 1e-6 * (1.0 + std::fabs(want[i]))) << "row " << i;
  }
}

// The solution times of a run that found its optimum: both are seconds since the run
// started, the best no earlier than the first, never the 1e30 of "no solution yet".
// HS21's first local solve already gives the optimum (no box is searched); HS35 and
// QAFIRO take their incumbent from that solve too and then prove it in the box loop.
TEST(GopInfo, SolutionTimesOfAnOptimalRunAreElapsedSeconds) {
  const struct {
    const char *name;
    double optimum;
  } cases[] = {{"HS21", -9.9960000e+01}, {"HS35", 1.1111111e-01}, {"QAFIRO", -1.5907818e+00}};
  for (const auto &t : cases) {
    SCOPED_TRACE(t.name);
    EnvModel em;
    std::vector<double> x;
    ASSERT_NO_FATAL_FAILURE(solve_data_qp(em.model, t.name, t.optimum, x));
    const double first = dinfo(em.model, KX_DINFO_GOP_FIRST_TIME);
    const double best = dinfo(em.model, KX_DINFO_GOP_BEST_TIME);
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1e6);
    EXPECT_GE(best, first);
    EXPECT_LT(best, 1e6);
    EXPECT_LE(dinfo(em.model, KX_DINFO_GOP_BESTBOUND),
              dinfo(em.model, KX_DINFO_GOP_OBJ) + 1e-9 * (1.0 + std::fabs(t.optimum)));
  }
}

}  // namespace
