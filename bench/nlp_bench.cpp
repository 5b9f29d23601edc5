// Solves a table of small nonlinear models with the local nonlinear solve (host
// routines for functions, gradients and second derivatives, or quadratic data) and
// prints, per model and with the crash start on and off, the status, the objective and
// its error against the known optimum, the solver's iterations, the host's function
// and gradient evaluations and the median seconds of the runs.  A second table runs
// the multistart search on x^4 - 16x^2 + 5x over [-5, 5] from 3 (an instruction list),
// against its global minimum -78.332331: the local solve alone, and solver 9 with 2
// and 10 local searches, with the searches run and the distinct solutions found.
//
//   nlp_bench [--repeat N] [--chain N]
//
// --repeat sets the number of runs per model (default 5; the median is shown);
// --chain the number of columns of the chained Rosenbrock model (default 200).  Only
// the public header is used.  The chained Rosenbrock model has its global optimum 0 at
// (1, ..., 1) and, from the usual start, a local minimum near 3.9866 that a local solve
// may end in; its error column is measured against 0.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kavor.h"

namespace {

// Used for an absent bound: hs035 has it as its upper bounds, and the circle and chained models
// use it with both signs for free columns.
constexpr double kInf = 1e30;

// One test model together with the counters of its evaluations. The nonlinear objective or rows
// come from the function objects below, or the objective is quadratic through q1, q2 and qv.
// load() passes the address of this object on as callback data, so it must stay alive and in place
// until the model is deleted.
struct Host {
  int n = 0;
  int sense = KX_MIN;
  double objConst = 0.0;
  // b sets the number of rows, so types, linear and nonlinear need one entry per element of b. An
  // empty x0 means that main loads no start point.
  std::vector<double> c, l, u, b, x0;
  std::string types;
  std::vector<std::vector<std::pair<int, double>>> linear;  // per row: (column, coefficient)
  std::vector<std::vector<int>> nonlinear;                   // per row: its nonlinear columns
  std::vector<int> objNl;
  // A negative row asks for the objective, 0 and up for a constraint. Models whose rows are all
  // linear ignore the argument.
  std::function<double(int, const double *)> f;
  std::function<void(int, const double *, double *)> grad;             // dense
  // Product of the row's Hessian at x with a direction: arguments are row, x, direction, result.
  // Left empty when a model has none, which load() tests before it registers hes.
  std::function<void(int, const double *, const double *, double *)> hessDir;  // dense
  // Quadratic objective terms (row -1) instead of host routines.
  std::vector<int> q1, q2;
  // Parallel to q1 and q2. A nonempty qv makes load() take the quadratic path, where f and grad
  // are never registered and may stay empty.
  std::vector<double> qv;
  long funcCalls = 0, gradCalls = 0;
};

int fun(KXmodel, void *d, int row, double *x, int, double, double *v, void *) {
  Host &h = *static_cast<Host *>(d);
  ++h.funcCalls;
  *v = h.f(row, x);
  // A nonzero return reports that the function has no finite value at this point, for example
  // after an overflow.
  return std::isfinite(*v) ? 0 : 1;
}

int grd(KXmodel, void *d, int row, double *x, double *, double *, int, int count, int *cols,
        double *out) {
  Host &h = *static_cast<Host *>(d);
  ++h.gradCalls;
  // The model writes a full gradient of length n, and the requested entries are then picked from
  // it: out[k] belongs to column cols[k], not to column k. A call therefore costs O(n) even when
  // count is small.
  std::vector<double> g(h.n, 0.0);
  h.grad(row, x, g.data());
  for (int k = 0; k < count; ++k) out[k] = g[cols[k]];
  return 0;
}

int hes(KXmodel, void *d, int row, double *x, double *dir, double *, double *, int, int count,
        int *cols, double *out) {
  Host &h = *static_cast<Host *>(d);
  // Same dense-then-pick scheme as in grd. These calls are not counted, so the printed func and
  // grad figures leave them out.
  std::vector<double> hd(h.n, 0.0);
  h.hessDir(row, x, dir, hd.data());
  for (int k = 0; k < count; ++k) out[k] = hd[cols[k]];
  return 0;
}

// Turns the row-wise Host into column-wise arrays and registers the callbacks, stopping at the
// first nonzero code, which it returns.
int load(KXmodel model, Host &h, bool gradient, bool hessian) {
  const int m = static_cast<int>(h.b.size()), n = h.n;
  std::vector<std::vector<std::pair<int, double>>> cols(n);
  std::vector<std::vector<int>> nlCols(n);
  for (int i = 0; i < m; ++i) {
    std::vector<double> dense(n, 0.0);
    std::vector<char> mark(n, 0);
    // The mark makes one matrix entry per row and column even when a column is both linear and
    // nonlinear in the row. A purely nonlinear column still gets an entry, with coefficient 0, so
    // that the matrix pattern covers it. In hs071 all 8 entries are such zeros.
    for (const auto &e : h.linear[i]) dense[e.first] = e.second, mark[e.first] = 1;
    for (int j : h.nonlinear[i]) mark[j] = 1, nlCols[j].push_back(i);
    for (int j = 0; j < n; ++j)
      if (mark[j]) cols[j].push_back({i, dense[j]});
  }
  // beg and nb start with 0 and gain one running total per column, so column j occupies beg[j] to
  // beg[j+1]-1. For hs071, with two entries in each of four columns, beg becomes 0, 2, 4, 6, 8.
  // Rows ascend within a column because the loop above goes through i in order.
  std::vector<int> beg(1, 0), idx, nb(1, 0), nl, nr;
  std::vector<double> val;
  for (int j = 0; j < n; ++j) {
    for (const auto &e : cols[j]) idx.push_back(e.first), val.push_back(e.second);
    beg.push_back(static_cast<int>(idx.size()));
    for (int i : nlCols[j]) nr.push_back(i);
    nl.push_back(static_cast<int>(nlCols[j].size()));
    nb.push_back(static_cast<int>(nr.size()));
  }
  int rc = KXloadLPData(model, m, n, h.sense, h.objConst, h.c.data(), m ? h.b.data() : nullptr,
                        m ? h.types.c_str() : nullptr, static_cast<int>(idx.size()), beg.data(),
                        nullptr, val.data(), idx.data(), h.l.data(), h.u.data());
  if (rc) return rc;
  // Row -1 marks the terms as belonging to the objective. This path returns before any callback is
  // set, so the gradient and hessian flags have no effect on a quadratic model.
  if (!h.qv.empty()) {
    std::vector<int> rows(h.qv.size(), -1);
    return KXloadQCData(model, static_cast<int>(h.qv.size()), rows.data(), h.q1.data(),
                        h.q2.data(), h.qv.data());
  }
  // data() of an empty vector may be null. The dummy entry gives a real address, while the zero
  // lengths in nl keep it from counting as a nonlinear row.
  if (nr.empty()) nr.push_back(0);
  rc = KXloadNLPData(model, nb.data(), nl.data(), nullptr, nr.data(),
                     static_cast<int>(h.objNl.size()), h.objNl.data(), nullptr);
  if (!rc) rc = KXsetFuncalc(model, fun, &h);
  if (!rc && gradient) rc = KXsetGradcalc(model, grd, &h, -1, nullptr);
  if (!rc && hessian && h.hessDir) rc = KXsetHessdccalc(model, hes, &h);
  return rc;
}

// The start (1, 5, 5, 1) meets the first row exactly, 25 >= 25, but not the second, where the
// squares sum to 52 instead of 40.
Host hs071() {
  Host h;
  h.n = 4;
  h.c.assign(4, 0.0);
  h.l.assign(4, 1.0);
  h.u.assign(4, 5.0);
  h.b = {25, 40};
  h.types = "GE";
  h.linear.assign(2, {});
  h.nonlinear = {{0, 1, 2, 3}, {0, 1, 2, 3}};
  h.objNl = {0, 1, 2, 3};
  h.x0 = {1, 5, 5, 1};
  h.f = [](int r, const double *x) {
    if (r < 0) return x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
    if (r == 0) return x[0] * x[1] * x[2] * x[3];
    return x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3];
  };
  h.grad = [](int r, const double *x, double *g) {
    if (r < 0) {
      g[0] = x[3] * (2 * x[0] + x[1] + x[2]);
      // x1 and x2 share the derivative x0*x3 from the product; the lone + x[2] term adds 1 to the
      // latter.
      g[1] = g[2] = x[0] * x[3];
      g[2] += 1;
      g[3] = x[0] * (x[0] + x[1] + x[2]);
    } else if (r == 0) {
      g[0] = x[1] * x[2] * x[3];
      g[1] = x[0] * x[2] * x[3];
      g[2] = x[0] * x[1] * x[3];
      g[3] = x[0] * x[1] * x[2];
    } else {
      for (int j = 0; j < 4; ++j) g[j] = 2 * x[j];
    }
  };
  return h;
}

// Chained Rosenbrock: sum 100 (x_{i+1} - x_i^2)^2 + (1 - x_i)^2, from -1.2, 1, -1.2, ...
Host chained_rosenbrock(int n) {
  Host h;
  h.n = n;
  h.c.assign(n, 0.0);
  h.l.assign(n, -kInf);
  h.u.assign(n, kInf);
  for (int j = 0; j < n; ++j) h.objNl.push_back(j), h.x0.push_back(j % 2 ? 1.0 : -1.2);
  h.f = [n](int, const double *x) {
    double v = 0;
    for (int i = 0; i + 1 < n; ++i) {
      const double a = x[i + 1] - x[i] * x[i], b = 1 - x[i];
      v += 100 * a * a + b * b;
    }
    return v;
  };
  h.grad = [n](int, const double *x, double *g) {
    for (int j = 0; j < n; ++j) g[j] = 0;
    for (int i = 0; i + 1 < n; ++i) {
      const double a = x[i + 1] - x[i] * x[i];
      // An inner variable appears in two neighbouring terms, hence += after the zeroing loop. With
      // n = 2 at (-1.2, 1), a is -0.44 and the gradient is (-215.6, -88).
      g[i] += -400 * x[i] * a - 2 * (1 - x[i]);
      g[i + 1] += 200 * a;
    }
  };
  h.hessDir = [n](int, const double *x, const double *d, double *hd) {
    for (int j = 0; j < n; ++j) hd[j] = 0;
    for (int i = 0; i + 1 < n; ++i) {
      // Second derivatives of one term; the remaining one, in x[i+1] twice, is the constant 200.
      // At (-1.2, 1) hii is 1330 and hij is 480. hij is applied in both directions since the
      // Hessian is symmetric.
      const double hii = 1200 * x[i] * x[i] - 400 * x[i + 1] + 2, hij = -400 * x[i];
      hd[i] += hii * d[i] + hij * d[i + 1];
      hd[i + 1] += hij * d[i] + 200 * d[i + 1];
    }
  };
  return h;
}

Host hs035() {
  Host h;
  h.n = 3;
  h.objConst = 9;
  h.c = {-8, -6, -4};
  h.l.assign(3, 0.0);
  h.u.assign(3, kInf);
  h.b = {3};
  h.types = "L";
  h.linear = {{{0, 1}, {1, 1}, {2, 2}}};
  h.nonlinear = {{}};
  // Upper triangle of the second derivatives of 2x0^2 + 2x1^2 + x2^2 + 2x0x1 + 2x0x2, each
  // off-diagonal pair given once. With the linear part and objConst, the point (4/3, 7/9, 4/9)
  // gives the table's optimum 1/9.
  h.q1 = {0, 1, 2, 0, 0};
  h.q2 = {0, 1, 2, 1, 2};
  h.qv = {4, 4, 2, 2, 2};
  return h;
}

// The nearest point of x0 + x1 <= 1 to (1, 2) is (0, 1), at squared distance 2. No start point is
// given.
Host circle() {
  Host h;
  h.n = 2;
  h.c = {0, 0};
  h.l.assign(2, -kInf);
  h.u.assign(2, kInf);
  h.b = {1};
  h.types = "L";
  h.linear = {{{0, 1}, {1, 1}}};
  h.nonlinear = {{}};
  h.objNl = {0, 1};
  h.f = [](int, const double *x) { return (x[0] - 1) * (x[0] - 1) + (x[1] - 2) * (x[1] - 2); };
  h.grad = [](int, const double *x, double *g) {
    g[0] = 2 * (x[0] - 1);
    g[1] = 2 * (x[1] - 2);
  };
  return h;
}

// x^4 - 16x^2 + 5x written SQR(SQR(x)) - 16 SQR(x) + 5x, over [-5, 5], start 3.
int load_quartic(KXmodel model) {
  // Postfix order: operands are pushed before their operator. The number after EP_PUSH_NUM is an
  // index into numbers, so 0 means 16 and 1 means 5; after EP_PUSH_VAR it is the column. At the
  // start 3 the list gives 81 - 144 + 15 = -48.
  const int code[] = {EP_PUSH_VAR, 0, EP_SQR,      EP_SQR,      EP_PUSH_NUM, 0,
                      EP_PUSH_VAR, 0, EP_SQR,      EP_MULTIPLY, EP_MINUS,    EP_PUSH_NUM,
                      1,           EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PLUS};
  const int n = static_cast<int>(sizeof code / sizeof code[0]);
  const int sense[] = {KX_MIN}, objBeg[] = {0}, objLen[] = {n};
  const double numbers[] = {16.0, 5.0}, start[] = {3.0}, lower[] = {-5.0}, upper[] = {5.0};
  return KXloadInstruct(model, 0, 1, 1, 2, sense, nullptr, nullptr, code, n, nullptr, numbers,
                        start, objBeg, objLen, nullptr, nullptr, lower, upper);
}

struct Entry {
  const char *name;
  std::function<Host()> make;
  bool gradient, hessian;
  double optimum;
};

// Takes a copy because it sorts. For an even count it returns the upper middle value: 1, 2, 3, 4
// gives 3.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  int repeat = 5, chain = 200;
  for (int a = 1; a < argc; ++a) {
    // An option without a value falls through to the usage message. Text that is not a number
    // reads as 0 and is raised to the minimum, 1 run or 2 columns; a chain of one column would
    // have no terms at all.
    if (!std::strcmp(argv[a], "--repeat") && a + 1 < argc) repeat = std::max(1, std::atoi(argv[++a]));
    else if (!std::strcmp(argv[a], "--chain") && a + 1 < argc) chain = std::max(2, std::atoi(argv[++a]));
    else {
      std::fprintf(stderr, "usage: nlp_bench [--repeat N] [--chain N]\n");
      return 2;
    }
  }
  const std::vector<Entry> table = {
      {"hs071 gradients", hs071, true, false, 17.0140173},
      {"hs071 differences", hs071, false, false, 17.0140173},
      {"hs035 quadratic", hs035, false, false, 1.0 / 9.0},
      {"circle", circle, true, false, 2.0},
      {"rosenbrock chain exact", [chain] { return chained_rosenbrock(chain); }, true, true, 0.0},
      {"rosenbrock chain approx", [chain] { return chained_rosenbrock(chain); }, true, false, 0.0},
  };
  std::printf("%-26s %5s %6s %14s %9s %6s %8s %8s %10s\n", "model", "crash", "status", "objective",
              "error", "iter", "func", "grad", "seconds");
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  if (!env) return 1;
  for (int crash : {1, 0})
  for (const Entry &e : table) {
    std::vector<double> seconds;
    int status = -1, iter = 0, rc = 0;
    double obj = 0.0;
    long func = 0, grad = 0;
    for (int r = 0; r < repeat; ++r) {
      // A fresh Host and model per run, so counters start at 0 and no run starts from the previous
      // one's point. The figures printed besides the seconds are those of the last run.
      Host h = e.make();
      KXmodel model = KXcreateModel(env, &err);
      rc = load(model, h, e.gradient, e.hessian);
      if (!rc && !h.x0.empty()) rc = KXloadVarStartPoint(model, h.x0.data());
      if (!rc) rc = KXsetModelIntParameter(model, KX_IPARAM_NLP_USE_KAVOR_CRASH, crash);
      // The clock starts after loading, so the seconds cover the solve alone.
      const auto t0 = std::chrono::steady_clock::now();
      if (!rc) rc = KXoptimize(model, KX_METHOD_NLP, &status);
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      KXgetObjective(model, &obj);
      KXgetInfo(model, KX_IINFO_NLP_ITER, &iter);
      func = h.funcCalls;
      grad = h.gradCalls;
      // Must come before h goes out of scope, since the model was given its address.
      KXdeleteModel(&model);
    }
    // Relative for optima above 1 in size and absolute below, which avoids dividing by the 0 of
    // the chained model.
    const double error = std::fabs(obj - e.optimum) / std::max(1.0, std::fabs(e.optimum));
    if (rc) std::printf("%-26s %5d error %d\n", e.name, crash, rc);
    else
      std::printf("%-26s %5d %6d %14.8g %9.2e %6d %8ld %8ld %10.5f\n", e.name, crash, status, obj,
                  error, iter, func, grad, median(seconds));
  }
  std::printf("\n%-26s %6s %14s %12s %9s %6s %6s %10s\n", "multistart", "status", "objective", "x",
              "error", "pass", "nsol", "seconds");
  // 0 stands for the local solve alone; its pass and nsol columns then stay 0.
  for (int searches : {0, 2, 10}) {
    std::vector<double> seconds;
    int status = -1, rc = 0, pass = 0, nsol = 0;
    double obj = 0.0, x = 0.0;
    for (int r = 0; r < repeat; ++r) {
      KXmodel model = KXcreateModel(env, &err);
      rc = load_quartic(model);
      if (!rc) rc = KXsetModelIntParameter(model, KX_IPARAM_NLP_SOLVER, searches ? 9 : 7);
      if (!rc && searches) rc = KXsetModelIntParameter(model, KX_IPARAM_NLP_MAXLOCALSEARCH, searches);
      const auto t0 = std::chrono::steady_clock::now();
      if (!rc) rc = KXoptimize(model, KX_METHOD_AUTO, &status);
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      KXgetObjective(model, &obj);
      KXgetPrimalSolution(model, &x);
      if (searches) {
        KXgetInfo(model, KX_IINFO_MSW_PASS, &pass);
        KXgetInfo(model, KX_IINFO_MSW_NSOL, &nsol);
      }
      KXdeleteModel(&model);
    }
    // Adding is subtracting the negative optimum. A solve that stays in the local minimum near x =
    // 2.747, with value about -50.06, shows an error of about 0.36.
    const double error = std::fabs(obj + 78.332331) / 78.332331;
    char name[64];
    // The second format has no conversion, so the extra argument is ignored.
    std::snprintf(name, sizeof name, searches ? "solver 9, %d searches" : "local solve (solver 7)",
                  searches);
    if (rc) std::printf("%-26s error %d\n", name, rc);
    else
      std::printf("%-26s %6d %14.8g %12.7g %9.2e %6d %6d %10.5f\n", name, status, obj, x, error,
                  pass, nsol, median(seconds));
  }
  KXdeleteEnv(&env);
  return 0;
}
