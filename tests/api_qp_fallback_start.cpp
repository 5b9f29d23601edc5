// KXoptimizeQP on a feasible convex QCP whose barrier solve ends without an answer (the
// dual tolerance asked for is out of its reach), so that the nonlinear solver takes the
// sub-model over.  The sub-model's columns for the factors of the row's quadratic part
// are tied to the model's columns by rows of coefficients near 7e4.  Started with those
// columns at 0, the solver went to a restoration phase that lowered the violation by a
// percent or less per iteration, and the run ended as locally infeasible.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

constexpr int kN = 6;

// Objective c'x + sum_i q_ii / 2 x_i^2 + sum_{i<j} q_ij x_i x_j (how KXloadQCData reads
// a diagonal and an off-diagonal term); q holds the upper triangle.
const double kC[kN] = {-11705000, -3809000, 8312000, -5472000, -2457000, 6547000};
const double kQ[kN][kN] = {{10000, 1000, -5000, 1000, 7000, -7000},
                           {0, 8000, -5000, 5000, -4000, 1000},
                           {0, 0, 11000, -8000, 2000, 0},
                           {0, 0, 0, 11000, -7000, 4000},
                           {0, 0, 0, 0, 14000, -8000},
                           {0, 0, 0, 0, 0, 7000}};
const double kLo[kN] = {1791, -3, 188, -3, -754, -3}, kUp[kN] = {1795, -2, 194, 0, -748, 3};

// The quadratic row 0 (terms of 5e8 to 8e9) and the linear row 1, both "<=".
const double kRowQ[kN][kN] = {
    {5523923484.85613918304, 2209569393.94245576859, 1104784696.97122788429,
     1104784696.97122788429, 1657177045.45684170723, 1104784696.97122788429},
    {0, 6076315833.34175300598, -1104784696.9712278843, 3314354090.91368341446,
     2209569393.94245576859, -1104784696.9712278843},
    {0, 0, 6628708181.82736682892, 552392348.485613942146, 3866746439.39929771423,
     4971531136.37052536011},
    {0, 0, 0, 7733492878.79859542847, 4419138787.88491153717, -1104784696.9712278843},
    {0, 0, 0, 0, 5523923484.85613918304, 552392348.485613942146},
    {0, 0, 0, 0, 0, 8285885227.2842092514}};

kxtest::DenseLp linear_part() {
  kxtest::DenseLp lp;
  lp.c.assign(kC, kC + kN);
  lp.l.assign(kLo, kLo + kN);
  lp.u.assign(kUp, kUp + kN);
  lp.types = "LL";
  lp.b = {-8132163827370587.0, 984599.05454249214381};
  lp.a = {{-8868659154936.53125, -2090252646669.5632324, -372312442879.30377197,
           1219129913107.75, 412637084318.753601074, -2529956956064.1118164},
          {0, 0, 1042.73132596504319736, 1042.73132596504319736, -1042.7313259650431974,
           -782.04849447378239802}};
  return lp;
}

void load_model(KXmodel m) {
  ASSERT_EQ(kxtest::load(m, linear_part()), 0);
  std::vector<int> rows, c1, c2;
  std::vector<double> v;
  for (int r = -1; r <= 0; ++r)
    for (int i = 0; i < kN; ++i)
      for (int j = i; j < kN; ++j) {
        const double t = r < 0 ? kQ[i][j] : kRowQ[i][j];
        if (t == 0.0) continue;
        rows.push_back(r);
        c1.push_back(i);
        c2.push_back(j);
        v.push_back(t);
      }
  ASSERT_EQ(KXloadQCData(m, (int)v.size(), rows.data(), c1.data(), c2.data(), v.data()), 0);
}

double hess(int i, int j) { return i <= j ? kQ[i][j] : kQ[j][i]; }

double objective(const std::vector<double> &x) {
  double f = 0.0;
  for (int i = 0; i < kN; ++i) {
    f += kC[i] * x[i] + 0.5 * kQ[i][i] * x[i] * x[i];
    for (int j = i + 1; j < kN; ++j) f += kQ[i][j] * x[i] * x[j];
  }
  return f;
}

// The optimum over the box: the stationary point of every face (each column at a bound
// or free) that lies in the box; the objective is strictly convex, so the best of them
// is the box's optimum.
double box_optimum(std::vector<double> &best) {
  double fBest = INFINITY;
  int faces = 1;
  for (int k = 0; k < kN; ++k) faces *= 3;
  for (int face = 0; face < faces; ++face) {
    std::vector<double> x(kN, 0.0);
    std::vector<int> freeCols;
    for (int k = 0, f = face; k < kN; ++k, f /= 3) {
      if (f % 3 == 0) x[k] = kLo[k];
      else if (f % 3 == 1) x[k] = kUp[k];
      else freeCols.push_back(k);
    }
    const int m = (int)freeCols.size();
    std::vector<std::vector<double>> A(m, std::vector<double>(m + 1, 0.0));
    for (int r = 0; r < m; ++r) {
      const int i = freeCols[r];
      double rhs = -kC[i];
      for (int j = 0; j < kN; ++j)
        if (std::find(freeCols.begin(), freeCols.end(), j) == freeCols.end()) rhs -= hess(i, j) * x[j];
      for (int c = 0; c < m; ++c) A[r][c] = hess(i, freeCols[c]);
      A[r][m] = rhs;
    }
    for (int p = 0; p < m; ++p) {  // Gauss-Jordan with partial pivoting
      int piv = p;
      for (int r = p + 1; r < m; ++r)
        if (std::fabs(A[r][p]) > std::fabs(A[piv][p])) piv = r;
      std::swap(A[p], A[piv]);
      for (int r = 0; r < m; ++r) {
        if (r == p) continue;
        const double t = A[r][p] / A[p][p];
        for (int c = p; c <= m; ++c) A[r][c] -= t * A[p][c];
      }
    }
    bool inside = true;
    for (int r = 0; r < m; ++r) {
      const int k = freeCols[r];
      x[k] = A[r][m] / A[r][r];
      inside = inside && x[k] >= kLo[k] && x[k] <= kUp[k];
    }
    if (!inside) continue;
    const double v = objective(x);
    if (v < fBest) {
      fBest = v;
      best = x;
    }
  }
  return fBest;
}

TEST(QpFallbackStart, NonlinearSolverOnTheSubModelReachesTheOptimum) {
  std::vector<double> xStar;
  const double fStar = box_optimum(xStar);
  ASSERT_EQ(xStar.size(), (size_t)kN);
  {
    // Both rows hold at the box's optimum, so it is the model's.
    EnvModel em;
    load_model(em.model);
    std::vector<double> slack(2, 0.0);
    ASSERT_EQ(KXcalcConFunc(em.model, -1, xStar.data(), slack.data()), 0);
    ASSERT_GT(slack[0], 1e11);
    ASSERT_GT(slack[1], 1e3);
    double f = 0.0;
    ASSERT_EQ(KXcalcObjFunc(em.model, xStar.data(), &f), 0);
    ASSERT_NEAR(f, fStar, 1e-12 * std::fabs(fStar));
    ASSERT_NEAR(fStar, -8756546373.4, 1.0);
  }
  for (double dualTol : {1e-12, 1e-14}) {
    SCOPED_TRACE(testing::Message() << "barrier dual tolerance " << dualTol);
    EnvModel em;
    load_model(em.model);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_IPM_TOL_DFEAS, dualTol), 0);
    int status = -1;
    ASSERT_EQ(KXoptimizeQP(em.model, &status), 0) << "status " << status;
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL) << status;
    std::vector<double> x(kN, 0.0);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    double obj = 0.0, rep = 0.0;
    ASSERT_EQ(KXcalcObjFunc(em.model, x.data(), &obj), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &rep), 0);
    EXPECT_NEAR(obj, fStar, 1e-9 * std::fabs(fStar));
    EXPECT_NEAR(rep, fStar, 1e-9 * std::fabs(fStar));
    for (int j = 0; j < kN; ++j) {
      EXPECT_NEAR(x[j], xStar[j], 1e-2) << "column " << j;
      EXPECT_GE(x[j], kLo[j] - 1e-9);
      EXPECT_LE(x[j], kUp[j] + 1e-9);
    }
    std::vector<double> slack(2, 0.0);
    ASSERT_EQ(KXcalcConFunc(em.model, -1, x.data(), slack.data()), 0);
    EXPECT_GE(slack[0], 0.0);
    EXPECT_GE(slack[1], 0.0);
  }
}

// The same model with its second column integer (the box's optimum has it at a bound, so
// the optimum stays).  The MIP search on the sub-model takes the nonlinear solver once
// the barrier has failed at the root; the local solver ending "locally infeasible" at
// the root proves nothing, so the model must not be reported infeasible, and a point
// the search reports must be a feasible one, no better than the optimum.
TEST(QpFallbackStart, IntegerModelIsNotReportedInfeasibleAfterALocalFailure) {
  std::vector<double> xStar;
  const double fStar = box_optimum(xStar);
  ASSERT_EQ(xStar.size(), (size_t)kN);
  ASSERT_EQ(xStar[1], std::round(xStar[1]));
  EnvModel em;
  load_model(em.model);
  ASSERT_EQ(KXloadVarType(em.model, "CICCCC"), 0);
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_IPM_TOL_DFEAS, 1e-12), 0);
  int status = -1;
  const int rc = KXoptimizeQP(em.model, &status);
  EXPECT_TRUE(rc == 0 || rc == KXERR_NUMERICAL_INSTABILITY) << rc;
  EXPECT_NE(status, KX_STATUS_INFEASIBLE) << "rc " << rc;
  if (status != KX_STATUS_OPTIMAL && status != KX_STATUS_LOCAL_OPTIMAL && status != KX_STATUS_FEASIBLE) return;
  double reported = 0.0, f = 0.0;
  std::vector<double> x(kN, 0.0), slack(2, 0.0);
  ASSERT_EQ(KXgetMIPSolution(em.model, &reported, x.data()), 0);
  ASSERT_EQ(KXcalcObjFunc(em.model, x.data(), &f), 0);
  EXPECT_NEAR(reported, f, 1e-9 * std::fabs(f));
  EXPECT_GE(f, fStar - 1e-9 * std::fabs(fStar));
  if (status == KX_STATUS_OPTIMAL) {
    EXPECT_NEAR(f, fStar, 1e-9 * std::fabs(fStar));
  }
  EXPECT_NEAR(x[1], std::round(x[1]), 1e-6);
  for (int j = 0; j < kN; ++j) {
    EXPECT_GE(x[j], kLo[j] - 1e-9);
    EXPECT_LE(x[j], kUp[j] + 1e-9);
  }
  ASSERT_EQ(KXcalcConFunc(em.model, -1, x.data(), slack.data()), 0);
  EXPECT_GE(slack[0], 0.0);
  EXPECT_GE(slack[1], 0.0);
}

// The sub-model that KXoptimizeQP hands the nonlinear solver (written out by it: the six
// columns, twelve columns for the factors of the quadratic parts and their tie rows,
// coefficients near 7e4), started from 0.  The solver's restoration phase lowers the
// violation of the tie rows by a percent or less per iteration; that watch once ended the
// run as "locally infeasible" with the rows missed by 1.3e5, though the model is
// feasible with the box optimum above.  A stalled restoration is no verdict: the solve
// goes on from the stalled point and reaches the optimum.
TEST(QpFallbackStart, StalledRestorationOnTheSubModelIsNoInfeasibilityVerdict) {
  std::vector<double> xStar;
  const double fStar = box_optimum(xStar);
  ASSERT_EQ(xStar.size(), (size_t)kN);
  EnvModel em;
  const std::string path = std::string(KAVOR_TEST_DATA) + "/qcp_sub_restoration_stall.mps";
  ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
  int n = 0, m = 0;
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_VARS, &n), 0);
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_CONS, &m), 0);
  ASSERT_EQ(n, kN + 12);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &status), 0);
  EXPECT_NE(status, KX_STATUS_LOCAL_INFEASIBLE);
  ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL) << status;
  std::vector<double> x(n, 0.0), slack(m, 0.0);
  double reported = 0.0, f = 0.0;
  ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
  ASSERT_EQ(KXgetObjective(em.model, &reported), 0);
  ASSERT_EQ(KXcalcObjFunc(em.model, x.data(), &f), 0);
  EXPECT_NEAR(reported, f, 1e-9 * std::fabs(f));
  EXPECT_NEAR(f, fStar, 1e-9 * std::fabs(fStar));
  for (int j = 0; j < kN; ++j) EXPECT_NEAR(x[j], xStar[j], 1e-4 * (1.0 + std::fabs(xStar[j]))) << j;
  // The original objective at the model's columns, and every row of the sub-model (two
  // "<=" rows, then the tie rows) within the solver's tolerance relative to its terms.
  std::vector<double> x6(x.begin(), x.begin() + kN);
  EXPECT_NEAR(objective(x6), fStar, 1e-9 * std::fabs(fStar));
  ASSERT_EQ(KXcalcConFunc(em.model, -1, x.data(), slack.data()), 0);
  for (int i = 0; i < m; ++i) {
    char type = 0, nl = 0;
    double b = 0.0;
    ASSERT_EQ(KXgetConstraintDatai(em.model, i, &type, &nl, &b), 0);
    const double tol = 1e-6 * std::max(1.0, std::fabs(b)) + 1e-3;
    if (type == 'L') EXPECT_GE(slack[i], -tol) << i;
    else EXPECT_NEAR(slack[i], 0.0, tol) << i;
  }
}

// The same model with x1 integer, solved by KXoptimizeQP with the barrier short of its
// dual tolerance: the root relaxation of the sub-model stalled in restoration and the
// run ended "locally infeasible" (error 2019).  The box optimum has x1 at its bound -2, so
// it is the integer optimum too.
TEST(QpFallbackStart, IntegerModelReachesTheOptimumAfterARootRestorationStall) {
  std::vector<double> xStar;
  const double fStar = box_optimum(xStar);
  ASSERT_EQ(xStar.size(), (size_t)kN);
  ASSERT_EQ(xStar[1], std::round(xStar[1]));
  for (double dfeas : {1e-12, 1e-14}) {
    SCOPED_TRACE(dfeas);
    EnvModel em;
    load_model(em.model);
    ASSERT_EQ(KXloadVarType(em.model, "CICCCC"), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_IPM_TOL_DFEAS, dfeas), 0);
    int status = -1;
    ASSERT_EQ(KXoptimizeQP(em.model, &status), 0);
    ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL) << status;
    double reported = 0.0, f = 0.0;
    std::vector<double> x(kN, 0.0), slack(2, 0.0);
    ASSERT_EQ(KXgetMIPSolution(em.model, &reported, x.data()), 0);
    ASSERT_EQ(KXcalcObjFunc(em.model, x.data(), &f), 0);
    EXPECT_NEAR(reported, f, 1e-9 * std::fabs(f));
    EXPECT_NEAR(f, fStar, 1e-9 * std::fabs(fStar));
    EXPECT_NEAR(x[1], xStar[1], 1e-6);
    for (int j = 0; j < kN; ++j) {
      EXPECT_GE(x[j], kLo[j] - 1e-9);
      EXPECT_LE(x[j], kUp[j] + 1e-9);
    }
    ASSERT_EQ(KXcalcConFunc(em.model, -1, x.data(), slack.data()), 0);
    EXPECT_GE(slack[0], -1e-6 * 8132163827370587.0);
    EXPECT_GE(slack[1], -1e-6);
  }
}

}  // namespace
