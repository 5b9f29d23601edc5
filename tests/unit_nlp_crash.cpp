// The crash start's routines called directly: the verdicts and statuses of both roads,
// the triangular assignment over several passes, the elastic columns by row type, and
// work areas below their sizes, which are refused with 2015 before anything is written.
#include <gtest/gtest.h>

#include <vector>

#include "api_nlp_support.h"
#include "api_support.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/local/crash/crash.h"

using nlptest::HostNlp;
using nlptest::kInf;

namespace {

// min x  s.t.  z + y^2 = 0,  y - x^2 = 0,  x in [1, 10], y and z free without cost:
// z is put aside with the first row, then y with the second; optimum x 1, y 1, z -1.
HostNlp chain() {
  HostNlp h;
  h.c = {1, 0, 0};
  h.l = {1, -kInf, -kInf};
  h.u = {10, kInf, kInf};
  h.b = {0, 0};
  h.types = "EE";
  h.a = {{0, 0, 1}, {0, 1, 0}};
  h.nl = {{0, 1, 0}, {1, 0, 0}};
  h.f = [](int row, const double *x, double *v) {
    *v = row == 0 ? x[2] + x[1] * x[1] : x[1] - x[0] * x[0];
    return true;
  };
  h.grad = [](int row, const double *x, double *g) {
    if (row == 0) {
      g[1] = 2 * x[1];
      g[2] = 1;
    } else {
      g[0] = -2 * x[0];
      g[1] = 1;
    }
  };
  return h;
}

// min x^2 + y^2 with a nonlinear row of each type and one free row.
HostNlp four_rows() {
  HostNlp h;
  h.c = {0, 0};
  h.l = {-10, -10};
  h.u = {10, 10};
  h.b = {1, 1, 1, 0};
  h.types = "ELGN";
  h.nl.assign(4, std::vector<char>{1, 1});
  h.objNl = {0, 1};
  h.f = [](int, const double *x, double *v) {
    *v = x[0] * x[0] + x[1] * x[1];
    return true;
  };
  h.grad = [](int, const double *x, double *g) {
    g[0] = 2 * x[0];
    g[1] = 2 * x[1];
  };
  return h;
}

// Marks the nonlinear parts of a model of n columns and nc rows and runs the triangular
// assignment of the first pass in work areas of exactly their sizes.
void first_assignment(KXmodel m, int n, int nc, int *count, int *flag) {
  std::vector<unsigned char> marks(n + 1);
  std::vector<int> obj(n + 1), order(nc + 1), rowCol(nc + 1), colState(n + 1), work(2 * nc + 1);
  CrashStructure cs{0, 0, marks.data()};
  ASSERT_EQ(mark_nlp(m, marks.data(), &cs.nNonlinearCols, &cs.nNonlinearRows, obj.data(), n), 0);
  ASSERT_EQ(nlp_triangular_assign(m, 0, count, order.data(), rowCol.data(), colState.data(), flag,
                                  work.data(), &cs),
            0);
}

}  // namespace

TEST(NlpCrashUnit, ChainOfPutAsideRowsIsSolvedBackOverTwoPasses) {
  EnvModel s;
  HostNlp h = chain();
  nlptest::load(s.model, h);
  std::vector<unsigned char> marks(4);
  std::vector<int> obj(4), order(3), rowCol(3), colState(4), work(5);
  CrashStructure cs{0, 0, marks.data()};
  ASSERT_EQ(mark_nlp(s.model, marks.data(), &cs.nNonlinearCols, &cs.nNonlinearRows, obj.data(), 3), 0);
  EXPECT_EQ(cs.nNonlinearRows, 2);
  EXPECT_EQ(marks[0], 2);
  EXPECT_EQ(marks[2], 0);
  int count = 0, flag = 0;
  ASSERT_EQ(nlp_triangular_assign(s.model, 0, &count, order.data(), rowCol.data(), colState.data(),
                                  &flag, work.data(), &cs),
            0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(order[0], 1);  // row 0 first (for z), then row 1 (for y)
  EXPECT_EQ(order[1], 2);
  EXPECT_EQ(rowCol[0], 3);
  EXPECT_EQ(rowCol[1], 2);
  EXPECT_EQ(flag, 1);

  int status = 0, verdict = 0, row = 0;
  ASSERT_EQ(nlp_crash_start(s.model, &status, &verdict, &row, 0), 0);
  EXPECT_EQ(status, CRASH_READY);
  EXPECT_EQ(verdict, 1);
  const LpNlpSolution *sol = s.model->pSolution;
  EXPECT_EQ(sol->nPrimalStatus, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(sol->padX[0], 1.0, 1e-8);
  EXPECT_NEAR(sol->padX[1], 1.0, 1e-8);
  EXPECT_NEAR(sol->padX[2], -1.0, 1e-8);
  // Put-aside rows: zero slack and dual.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(sol->padS[i], 0.0);
    EXPECT_EQ(sol->padY[i], 0.0);
  }
}

TEST(NlpCrashUnit, ElasticColumnsByRowTypeAndTheirRemoval) {
  EnvModel s;
  HostNlp h = four_rows();
  nlptest::load(s.model, h);
  int k = 0;
  ASSERT_EQ(nlp_add_elastic_columns(s.model, 256.0, &k), 0);
  // 'E' two columns, 'L' and 'G' one each, 'N' none.
  EXPECT_EQ(k, 4);
  ASSERT_EQ(s.model->nVars, 6);
  const int rows[] = {0, 0, 1, 2};
  const double coefs[] = {1, -1, -1, 1};
  for (int t = 0; t < 4; ++t) {
    const int j = 2 + t;
    ASSERT_EQ(s.model->panAcols[j], 1);
    EXPECT_EQ(s.model->paiArows[s.model->paiAcols[j]], rows[t]);
    EXPECT_EQ(s.model->padAcoef[s.model->paiAcols[j]], coefs[t]);
    EXPECT_EQ(s.model->padC[j], 256.0);
    EXPECT_EQ(s.model->padL[j], 0.0);
  }
  ASSERT_EQ(nlp_remove_elastic_columns(s.model, k), 0);
  EXPECT_EQ(s.model->nVars, 2);
}

TEST(NlpCrashUnit, InfeasibleLinearRowsEndWithVerdictAndOwnColumns) {
  EnvModel s;
  HostNlp h = four_rows();
  // x + y <= 1 and x + y >= 3 beside the nonlinear rows.
  h.b = {1, 1};
  h.types = "LG";
  h.nl = {{0, 0}, {0, 0}};
  h.a = {{1, 1}, {1, 1}};
  h.b[1] = 3;
  nlptest::load(s.model, h);
  const double x0[2] = {0.5, 0.5};
  ASSERT_EQ(KXloadVarStartPoint(s.model, x0), 0);
  int status = 0, verdict = 0, row = 0;
  ASSERT_EQ(nlp_crash_start(s.model, &status, &verdict, &row, 0), 0);
  EXPECT_EQ(status, CRASH_INFEASIBLE);
  EXPECT_EQ(verdict, 1);
  EXPECT_EQ(s.model->nVars, 2);
  ASSERT_NE(s.model->padVarStartPoint, nullptr);
  EXPECT_EQ(s.model->padVarStartPoint[0], 0.5);
}

TEST(NlpCrashUnit, WorkAreasBelowTheirSizesAreRefusedUntouched) {
  EnvModel s;
  HostNlp h = four_rows();
  nlptest::load(s.model, h);
  std::vector<unsigned char> marks(3, 2);
  CrashStructure cs{4, 2, marks.data()};
  double x[2] = {1, 2}, lb[2] = {-10, -10}, ub[2] = {10, 10};
  std::vector<double> r(5, 7.0), E(5, 7.0), rec(7, 7.0);
  std::vector<int> iw(11, 7);
  double sum = 3.0;
  // The reduction needs 3m = 12 ints and 2m = 8 doubles of records.
  EXPECT_EQ(nlp_crash_kill_infeas(s.model, 0, x, lb, ub, 4, r.data(), E.data(), rec.data(), iw.data(),
                                  11, 8, &sum, &cs, 0),
            KXERR_INTERNAL_ERROR);
  EXPECT_EQ(nlp_crash_kill_infeas(s.model, 0, x, lb, ub, 4, r.data(), E.data(), rec.data(), iw.data(),
                                  12, 7, &sum, &cs, 0),
            KXERR_INTERNAL_ERROR);
  int nErr = -1;
  std::vector<double> W(5, 1.0), V(5, 7.0);
  EXPECT_EQ(nlp_crash_repair_errors(s.model, 0, x, lb, ub, 4, &nErr, W.data(), V.data(), rec.data(),
                                    iw.data(), 3, 0, &cs),
            KXERR_INTERNAL_ERROR);
  // The step needs 2m + 1 + 5n = 19 doubles and n + max(m, n) = 6 ints.
  std::vector<double> rbuf(18, 7.0);
  std::vector<int> ibuf(6, 7);
  double S = 0, M = 0, pen = 256;
  int st = -1;
  EXPECT_EQ(nlp_crash_linlp_step(s.model, 0, x, lb, ub, &st, &nErr, r.data(), &S, &M, 0, 4, &pen,
                                 1e6, rbuf.data(), ibuf.data(), 18, 6, &cs, 0, 0),
            KXERR_INTERNAL_ERROR);
  EXPECT_EQ(x[0], 1.0);
  EXPECT_EQ(x[1], 2.0);
  EXPECT_EQ(sum, 3.0);
  EXPECT_EQ(nErr, -1);
  EXPECT_EQ(st, -1);
  for (double v : r) EXPECT_EQ(v, 7.0);
  for (double v : rec) EXPECT_EQ(v, 7.0);
  for (double v : rbuf) EXPECT_EQ(v, 7.0);
  for (int v : iw) EXPECT_EQ(v, 7);
  for (double v : V) EXPECT_EQ(v, 7.0);
}

TEST(NlpCrashUnit, AssignmentEdgeCases) {
  {
    // No eligible column (all bounded): count 0, the flag set only for a linear model in
    // its unfixed columns; here x and y are nonlinear and unfixed.
    EnvModel s;
    HostNlp h = four_rows();
    nlptest::load(s.model, h);
    int count = -1, flag = -1;
    ASSERT_NO_FATAL_FAILURE(first_assignment(s.model, 2, 4, &count, &flag));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(flag, 0);
  }
  {
    // A free column defined by a linear row only: the assignment holds no nonlinear row
    // and is discarded.
    EnvModel s;
    HostNlp h;
    h.c = {0, 0};
    h.l = {-kInf, 0};
    h.u = {kInf, 5};
    h.b = {1, 2};
    h.types = "EL";
    h.a = {{1, 1}, {0, 0}};
    h.nl = {{0, 0}, {0, 1}};
    h.f = [](int row, const double *x, double *v) {
      *v = row == 0 ? x[0] + x[1] : x[1] * x[1];
      return true;
    };
    nlptest::load(s.model, h);
    int count = -1, flag = -1;
    ASSERT_NO_FATAL_FAILURE(first_assignment(s.model, 2, 2, &count, &flag));
    EXPECT_EQ(count, 0);
  }
}
