// The nonlinear-solver layer on its own: models described through the definition calls
// and answered by small callbacks, solved to known optima, with the statuses, marginals,
// basis codes, messages and limits the layer hands back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/coi/coi.h"
#include "platform/coi/coi_internal.h"

namespace {

// A model in the layer's terms: column-wise entries with a nonlinear flag, and row
// functions given as lambdas of the point (value, gradient and Hessian per row).
struct Row {
  int type = 3;
  double rhs = 0.0;
  double (*f)(const double *x) = nullptr;
  void (*grad)(const double *x, double *g) = nullptr;  // dense over the columns
  void (*hess)(const double *x, double *h) = nullptr;  // dense n x n
};

struct Problem {
  int n = 0;
  std::vector<double> lo, up, x0;
  std::vector<Row> rows;                   // row 0 the objective
  std::vector<std::vector<double>> lin;    // linear coefficients [row][col]
  std::vector<std::vector<char>> nl;       // nonlinear entries [row][col]
  int optdir = -1, itlim = 1000, errlim = 10;
  // Filled by the callbacks.
  int modsta = -1, solsta = -1, iter = -1;
  double obj = 0.0;
  std::vector<double> x, xmar, ymar;
  std::vector<int> xbas, ybas;
  std::vector<std::string> lines, summary;
  std::vector<std::string> errors;
  int progressCalls = 0, stopAfter = -1, failRowAfter = -1, evals = 0;
  int options = 0;
  double failBeyond = 1e300;  // the objective fails to evaluate where x0 exceeds this
  bool withHessian = true;
  std::vector<std::string> optionNames;
  std::vector<double> optionValues;
};

int nz_of(const Problem &p) {
  int nz = 0;
  for (size_t i = 0; i < p.rows.size(); ++i)
    for (int j = 0; j < p.n; ++j) nz += p.lin[i][j] != 0.0 || p.nl[i][j];
  return nz;
}

int read_matrix(double *lower, double *curr, double *upper, int *, int *type, double *rhs, int *,
                int *colsta, int *rowno, double *value, int *nlflag, int, int, int, void *usr) {
  Problem &p = *static_cast<Problem *>(usr);
  int e = 0;
  for (int j = 0; j < p.n; ++j) {
    if (p.lo[j] > -1e20) lower[j] = p.lo[j];
    if (p.up[j] < 1e20) upper[j] = p.up[j];
    curr[j] = p.x0[j];
    colsta[j] = e;
    for (size_t i = 0; i < p.rows.size(); ++i)
      if (p.lin[i][j] != 0.0 || p.nl[i][j]) {
        rowno[e] = static_cast<int>(i);
        value[e] = p.lin[i][j];
        nlflag[e] = p.nl[i][j];
        ++e;
      }
  }
  colsta[p.n] = e;
  for (size_t i = 0; i < p.rows.size(); ++i) {
    type[i] = p.rows[i].type;
    rhs[i] = p.rows[i].rhs;
  }
  return 0;
}

int fd_eval(double *x, double *g, double *jac, int row, const int *cols, int mode, int,
            int *errcnt, int, int n, int nj, void *usr) {
  Problem &p = *static_cast<Problem *>(usr);
  ++p.evals;
  if ((p.failRowAfter >= 0 && p.evals > p.failRowAfter && row == 1) ||
      (row == 0 && x[0] > p.failBeyond)) {
    ++*errcnt;
    return 0;
  }
  const Row &r = p.rows[row];
  if (mode & 1) {
    *g = r.f(x);
    for (int j = 0; j < p.n; ++j) *g += p.lin[row][j] * x[j];
  }
  if (mode & 2) {
    std::vector<double> gr(n, 0.0);
    r.grad(x, gr.data());
    for (int k = 0; k < nj; ++k) jac[cols[k]] = gr[cols[k]] + p.lin[row][cols[k]];
  }
  return 0;
}

int lagr(double *x, const double *u, int *hr, int *hc, double *hv, int *nodrv, int n, int m,
         int *nh, int mode, void *usr) {
  Problem &p = *static_cast<Problem *>(usr);
  if (!p.withHessian) {
    *nodrv = 1;
    return 0;
  }
  if (mode == 1) {
    *nh = n * (n + 1) / 2;
    return 0;
  }
  int k = 0;
  // The test models have at most 4 columns.
  double h[16], sum[16] = {};
  if (mode == 3)
    for (int i = 0; i < m; ++i)
      if (p.rows[i].hess && u[i] != 0.0) {
        std::fill(h, h + 16, 0.0);
        p.rows[i].hess(x, h);
        for (int q = 0; q < n * n; ++q) sum[q] += u[i] * h[q];
      }
  for (int c = 0; c < n; ++c)
    for (int r = c; r < n; ++r, ++k) {
      if (mode == 2) {
        hr[k] = r;
        hc[k] = c;
      } else {
        hv[k] += sum[r * n + c];
      }
    }
  return 0;
}

int status(int modsta, int solsta, int iter, double obj, void *usr) {
  Problem &p = *static_cast<Problem *>(usr);
  p.modsta = modsta;
  p.solsta = solsta;
  p.iter = iter;
  p.obj = obj;
  return 0;
}

int solution(const double *xv, const double *xm, const int *xb, const int *, const double *,
             const double *ym, const int *yb, const int *, int n, int m, void *usr) {
  Problem &p = *static_cast<Problem *>(usr);
  p.x.assign(xv, xv + n);
  p.xmar.assign(xm, xm + n);
  p.xbas.assign(xb, xb + n);
  p.ymar.assign(ym, ym + m);
  p.ybas.assign(yb, yb + m);
  return 0;
}

int message(int, int dmsg, int nmsg, const int *llen, void *usr, const char *text, int width) {
  Problem &p = *static_cast<Problem *>(usr);
  for (int k = 0; k < dmsg; ++k) p.lines.emplace_back(text + k * width, llen[k]);
  for (int k = 0; k < nmsg; ++k) p.summary.emplace_back(text + k * width, llen[k]);
  return 0;
}

int errmsg(int row, int, int, int len, void *usr, const char *text) {
  Problem &p = *static_cast<Problem *>(usr);
  p.errors.push_back(std::to_string(row) + ": " + std::string(text, len));
  return 0;
}

int progress(int, const int *ints, int, const double *, const double *, void *usr) {
  Problem &p = *static_cast<Problem *>(usr);
  ++p.progressCalls;
  (void)ints;
  return p.stopAfter >= 0 && p.progressCalls > p.stopAfter ? 1 : 0;
}

int option(int, double *rval, int *, int *, void *usr, char *name) {
  Problem &p = *static_cast<Problem *>(usr);
  const int k = p.options++;
  if (k >= static_cast<int>(p.optionNames.size())) {
    std::memset(name, ' ', 8);
    return 0;
  }
  std::string s = p.optionNames[k];
  s.resize(8, ' ');
  std::memcpy(name, s.data(), 8);
  *rval = p.optionValues[k];
  return 0;
}

int solve(Problem &p) {
  std::vector<int> cv(COIDEF_SIZE(), 0);
  int *v = cv.data();
  int rc = COIDEF_INI(v);
  const int m = static_cast<int>(p.rows.size()), nz = nz_of(p);
  int nlnz = 0;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < p.n; ++j) nlnz += p.nl[i][j];
  const int zero = 0, one = 1;
  rc += COIDEF_NUMVAR(v, &p.n) + COIDEF_NUMCON(v, &m) + COIDEF_NUMNZ(v, &nz) +
        COIDEF_NUMNLNZ(v, &nlnz) + COIDEF_BASE(v, &zero) + COIDEF_OPTDIR(v, &p.optdir) +
        COIDEF_OBJCON(v, &zero) + COIDEF_ITLIM(v, &p.itlim) + COIDEF_ERRLIM(v, &p.errlim) +
        COIDEF_FVINCLIN(v, &one);
  rc += COIDEF_USRMEM(v, &p) + COIDEF_READMATRIX(v, read_matrix) + COIDEF_FDEVAL(v, fd_eval) +
        COIDEF_2DLAGR(v, lagr) + COIDEF_STATUS(v, status) + COIDEF_SOLUTION(v, solution) +
        COIDEF_MESSAGE(v, message) + COIDEF_ERRMSG(v, errmsg) + COIDEF_PROGRESS(v, progress) +
        COIDEF_OPTION(v, option);
  EXPECT_EQ(rc, 0);
  return COI_SOLVE(v);
}

// HS071: min x0 x3 (x0 + x1 + x2) + x2, x0 x1 x2 x3 >= 25, sum x^2 = 40, 1 <= x <= 5.
Problem hs071() {
  Problem p;
  p.n = 4;
  p.lo.assign(4, 1.0);
  p.up.assign(4, 5.0);
  p.x0 = {1, 5, 5, 1};
  Row obj;
  obj.f = [](const double *x) { return x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2]; };
  obj.grad = [](const double *x, double *g) {
    g[0] = x[3] * (2 * x[0] + x[1] + x[2]);
    g[1] = x[0] * x[3];
    g[2] = x[0] * x[3] + 1;
    g[3] = x[0] * (x[0] + x[1] + x[2]);
  };
  obj.hess = [](const double *x, double *h) {
    h[0] = 2 * x[3];
    h[1 * 4 + 0] = h[0 * 4 + 1] = x[3];
    h[2 * 4 + 0] = h[0 * 4 + 2] = x[3];
    h[3 * 4 + 0] = h[0 * 4 + 3] = 2 * x[0] + x[1] + x[2];
    h[3 * 4 + 1] = h[1 * 4 + 3] = x[0];
    h[3 * 4 + 2] = h[2 * 4 + 3] = x[0];
  };
  Row g1;
  g1.type = 1;
  g1.rhs = 25;
  g1.f = [](const double *x) { return x[0] * x[1] * x[2] * x[3]; };
  g1.grad = [](const double *x, double *g) {
    g[0] = x[1] * x[2] * x[3];
    g[1] = x[0] * x[2] * x[3];
    g[2] = x[0] * x[1] * x[3];
    g[3] = x[0] * x[1] * x[2];
  };
  g1.hess = [](const double *x, double *h) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if (i != j) {
          double v = 1;
          for (int k = 0; k < 4; ++k)
            if (k != i && k != j) v *= x[k];
          h[i * 4 + j] = v;
        }
  };
  Row g2;
  g2.type = 0;
  g2.rhs = 40;
  g2.f = [](const double *x) { return x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3]; };
  g2.grad = [](const double *x, double *g) {
    for (int j = 0; j < 4; ++j) g[j] = 2 * x[j];
  };
  g2.hess = [](const double *, double *h) {
    for (int j = 0; j < 4; ++j) h[j * 4 + j] = 2;
  };
  p.rows = {obj, g1, g2};
  p.lin.assign(3, std::vector<double>(4, 0.0));
  p.nl.assign(3, std::vector<char>(4, 1));
  return p;
}

double zero_f(const double *) { return 0.0; }
void zero_g(const double *, double *) {}

// max 3x + 2y, x + y <= 4, x + 3y <= 6, x, y >= 0: all linear.
Problem small_lp() {
  Problem p;
  p.n = 2;
  p.lo.assign(2, 0.0);
  p.up.assign(2, 1e30);
  p.x0 = {0, 0};
  p.optdir = 1;
  Row r;
  r.f = zero_f;
  r.grad = zero_g;
  p.rows = {r, r, r};
  p.rows[1].type = p.rows[2].type = 2;
  p.rows[1].rhs = 4;
  p.rows[2].rhs = 6;
  p.lin = {{3, 2}, {1, 1}, {1, 3}};
  p.nl.assign(3, std::vector<char>(2, 0));
  return p;
}

// min (x - 3)^2 over [0, 10] from 0, its function failing to evaluate beyond x = 2.
Problem domain_problem() {
  Problem p;
  p.n = 1;
  p.lo = {0.0};
  p.up = {10.0};
  p.x0 = {0.0};
  Row obj;
  obj.f = [](const double *x) { return (x[0] - 3) * (x[0] - 3); };
  obj.grad = [](const double *x, double *g) { g[0] = 2 * (x[0] - 3); };
  obj.hess = [](const double *, double *h) { h[0] = 2; };
  p.rows = {obj};
  p.lin = {{0.0}};
  p.nl = {{1}};
  p.failBeyond = 2.0;
  return p;
}

}  // namespace

TEST(CoiLayer, DefinitionsNeedAnInitialisedVector) {
  std::vector<int> cv(COIDEF_SIZE(), 0);
  const int n = 3, bad = 2, minusOne = -1;
  EXPECT_NE(COIDEF_NUMVAR(cv.data(), &n), 0);
  EXPECT_NE(COI_SOLVE(cv.data()), 0);
  ASSERT_EQ(COIDEF_INI(cv.data()), 0);
  EXPECT_EQ(COIDEF_NUMVAR(cv.data(), &n), 0);
  EXPECT_NE(COIDEF_OPTDIR(cv.data(), &bad), 0);
  EXPECT_NE(COIDEF_NUMVAR(cv.data(), &minusOne), 0);
  EXPECT_NE(COIDEF_BASE(cv.data(), &bad), 0);
  // Nothing to read the model from.
  EXPECT_EQ(COI_SOLVE(cv.data()), COI_ERR_DEFINITION);
}

TEST(CoiLayer, Hs071WithExactAndApproximatedHessian) {
  for (bool exact : {true, false}) {
    SCOPED_TRACE(exact ? "exact" : "limited memory");
    Problem p = hs071();
    p.withHessian = exact;
    testing::internal::CaptureStdout();
    ASSERT_EQ(solve(p), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(p.solsta, 1);
    EXPECT_EQ(p.modsta, 2);
    EXPECT_NEAR(p.obj, 17.0140173, 1e-6);
    const double xs[4] = {1.0, 4.7429994, 3.8211503, 1.3794082};
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(p.x[j], xs[j], 1e-5);
    // grad f - J'y - d = 0 with the layer's signs; x0 sits at its lower bound.
    double gf[4], g1[4], g2[4];
    p.rows[0].grad(p.x.data(), gf);
    p.rows[1].grad(p.x.data(), g1);
    p.rows[2].grad(p.x.data(), g2);
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(gf[j] - p.ymar[1] * g1[j] - p.ymar[2] * g2[j] - p.xmar[j], 0.0, 1e-6);
    EXPECT_GT(p.xmar[0], 0.0);
    EXPECT_EQ(p.xbas[0], 0);
    EXPECT_EQ(p.ybas[0], 2);
    EXPECT_EQ(p.ybas[1], 0);  // active G row
    EXPECT_EQ(p.ybas[2], 0);  // E row
    // The objective row and m basics in all: three of the columns basic or superbasic.
    int basics = 0;
    for (int b : p.xbas) basics += b == 2;
    for (int b : p.ybas) basics += b == 2;
    EXPECT_EQ(basics, 3);
    // The banner opens the messages; the summary is a part of them.
    ASSERT_GE(p.lines.size(), 3u);
    EXPECT_NE(p.lines[0].find(COI_BANNER_TITLE), std::string::npos);
    EXPECT_LT(p.summary.size(), p.lines.size());
    bool exitLine = false;
    for (const std::string &s : p.summary) exitLine = exitLine || s.find("EXIT") != std::string::npos;
    EXPECT_TRUE(exitLine);
  }
}

TEST(CoiLayer, LinearModelMaximisedWithSimplexSigns) {
  Problem p = small_lp();
  ASSERT_EQ(solve(p), 0);
  EXPECT_EQ(p.solsta, 1);
  EXPECT_EQ(p.modsta, 1);
  EXPECT_NEAR(p.obj, 12.0, 1e-6);
  EXPECT_NEAR(p.x[0], 4.0, 1e-6);
  EXPECT_NEAR(p.x[1], 0.0, 1e-6);
  EXPECT_NEAR(p.ymar[1], 3.0, 1e-6);
  EXPECT_NEAR(p.ymar[2], 0.0, 1e-6);
  EXPECT_NEAR(p.xmar[0], 0.0, 1e-6);
  EXPECT_NEAR(p.xmar[1], -1.0, 1e-6);
  EXPECT_EQ(p.xbas[0], 2);
  EXPECT_EQ(p.xbas[1], 0);
  EXPECT_EQ(p.ybas[1], 1);  // active L row
  EXPECT_EQ(p.ybas[2], 2);
}

TEST(CoiLayer, LimitsStopsAndErrors) {
  {
    Problem p = hs071();
    p.itlim = 2;
    ASSERT_EQ(solve(p), 0);
    EXPECT_EQ(p.solsta, 2);
    EXPECT_TRUE(p.modsta == 6 || p.modsta == 7);
    EXPECT_LE(p.iter, 2);
  }
  {
    Problem p = hs071();
    p.stopAfter = 1;
    ASSERT_EQ(solve(p), 0);
    EXPECT_EQ(p.solsta, 8);
    EXPECT_EQ(p.progressCalls, 2);
  }
  {
    // Row 1 fails from the fifth evaluation on: the failure is reported for its row and
    // ends the run as an evaluation error.
    Problem p = hs071();
    p.failRowAfter = 4;
    ASSERT_EQ(solve(p), 0);
    EXPECT_EQ(p.solsta, 5);
    EXPECT_EQ(p.modsta, 6);
    ASSERT_GE(p.errors.size(), 1u);
    EXPECT_EQ(p.errors[0].rfind("1: ", 0), 0u);
  }
  {
    // min (x - 3)^2 with the function undefined beyond 2: the solver's steps fail and are
    // cut back until more errors than ERRLIM end the run.
    for (int limit : {0, 3}) {
      Problem p = domain_problem();
      p.errlim = limit;
      ASSERT_EQ(solve(p), 0);
      EXPECT_EQ(p.solsta, 5);
      EXPECT_EQ(p.modsta, 6);
      EXPECT_EQ(static_cast<int>(p.errors.size()), limit + 1);
      EXPECT_LE(p.x[0], 2.0);
    }
  }
}

TEST(CoiLayer, OptionsAreAskedUntilABlankName) {
  Problem p = hs071();
  p.optionNames = {"RTNWMI", "RTREDG", "LSSCAL", "XXXXXX"};
  p.optionValues = {1e-9, 1e-9, 0, 5};
  ASSERT_EQ(solve(p), 0);
  EXPECT_EQ(p.options, 5);
  EXPECT_EQ(p.modsta, 2);
  double g2 = 0.0;
  for (double v : p.x) g2 += v * v;
  EXPECT_NEAR(g2, 40.0, 1e-9);
}

TEST(CoiLayer, RestorationAtAFeasiblePointWithAFixedObjectiveEndsTheSolve) {
  // (restoration, objective, primal infeasibility) per iteration with the tolerance
  // 1e-6; run gives the iteration at which the watch ends the solve (-1: none).
  struct Step {
    bool resto;
    double obj, infPr;
  };
  auto run = [](const std::vector<Step> &steps) {
    CoiRestorationStall s;
    for (size_t k = 0; k < steps.size(); ++k)
      if (s.step(steps[k].resto, steps[k].obj, steps[k].infPr, 1e-6)) return static_cast<int>(k);
    return -1;
  };
  const Step still{true, -1.0316294, 9.8e-7};
  EXPECT_EQ(run(std::vector<Step>(10, still)), 9);
  EXPECT_EQ(run(std::vector<Step>(9, still)), -1);
  // The main phase, an infeasible point or a moving objective start the count again.
  for (const Step &breaker : {Step{false, -1.0316294, 9.8e-7}, Step{true, -1.0316294, 2e-6},
                              Step{true, -1.0317, 9.8e-7}}) {
    std::vector<Step> steps(5, still);
    steps.push_back(breaker);
    steps.insert(steps.end(), 9, still);
    EXPECT_EQ(run(steps), -1) << breaker.resto << " " << breaker.obj << " " << breaker.infPr;
    steps.push_back(still);
    EXPECT_EQ(run(steps), 15);
  }
  // Changes of the objective below 1e-9 (relative) do not break the run.
  std::vector<Step> drift;
  for (int k = 0; k < 10; ++k) drift.push_back({true, -1.0316294 + 1e-11 * k, 5e-7});
  EXPECT_EQ(run(drift), 9);
}

TEST(CoiLayer, RestorationThatCannotLowerTheInfeasibilityEndsTheSolveAsInfeasible) {
  // Restoration iterations with the tolerance 1e-6 and their primal infeasibilities;
  // the watch ends the solve at the given iteration (-1: none), marked infeasible.
  struct Case {
    const char *name;
    std::vector<double> infPr;
    int end;
  };
  auto repeat = [](std::vector<double> head, double v, int n) {
    head.insert(head.end(), static_cast<size_t>(n), v);
    return head;
  };
  const Case cases[] = {
      {"stuck from the start", repeat({}, 2.78e-6, 30), 29},
      {"one short", repeat({}, 2.78e-6, 29), -1},
      {"excursions above the least value", repeat({2.78e-6, 3.4e-5, 9e-6, 4e-6}, 2.8e-6, 26), 29},
      {"a drop of 1 % starts the count again", repeat(repeat({}, 2.78e-6, 20), 2.75e-6, 29), -1},
      {"a steady decrease", [] {
         std::vector<double> v;
         for (int k = 0; k < 60; ++k) v.push_back(1e-2 * std::pow(0.98, k));
         return v;
       }(), -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CoiRestorationStall s;
    int end = -1;
    for (size_t k = 0; k < c.infPr.size() && end < 0; ++k)
      if (s.step(true, -1.0316294, c.infPr[k], 1e-6)) end = static_cast<int>(k);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(s.infeasible, c.end >= 0);
  }
  // The main phase or a point within the tolerance starts the count again.
  for (const bool mainPhase : {true, false}) {
    CoiRestorationStall s;
    for (int k = 0; k < 20; ++k) ASSERT_FALSE(s.step(true, -1.0, 2.78e-6, 1e-6));
    ASSERT_FALSE(s.step(!mainPhase, -1.0, mainPhase ? 2.78e-6 : 5e-7, 1e-6));
    for (int k = 0; k < 29; ++k) EXPECT_FALSE(s.step(true, -1.0, 2.78e-6, 1e-6)) << k;
    EXPECT_TRUE(s.step(true, -1.0, 2.78e-6, 1e-6));
  }
}
