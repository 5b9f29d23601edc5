// Nonlinear models evaluated by host routines, for the public-interface tests of the
// local nonlinear solve: the data (bounds, linear part, nonlinear pattern) loaded through
// KXloadLPData and KXloadNLPData, and the function, gradient and Hessian-direction
// callbacks answered by std::function members.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kavor.h"

namespace nlptest {

constexpr double kInf = 1e30;

struct HostNlp {
  int sense = KX_MIN;
  double objConst = 0.0;
  std::vector<double> c, l, u, b;
  std::string types;
  std::vector<std::vector<double>> a;  // linear coefficients [row][column]
  std::vector<std::vector<char>> nl;   // nonlinear entries [row][column]
  std::vector<int> objNl;              // columns nonlinear in the objective
  // Whole value of a row (-1 the objective, without the constant); false: undefined.
  std::function<bool(int, const double *, double *)> f;
  // Dense gradient of a row.
  std::function<void(int, const double *, double *)> grad;
  // Hessian of a row times a direction, dense.
  std::function<void(int, const double *, const double *, double *)> hessDir;
  int funcCalls = 0, gradCalls = 0, hessCalls = 0;

  int rows() const { return static_cast<int>(b.size()); }
  int cols() const { return static_cast<int>(c.size()); }
};

inline int host_function(KXmodel, void *data, int row, double *x, int, double, double *value,
                         void *) {
  HostNlp &h = *static_cast<HostNlp *>(data);
  ++h.funcCalls;
  return h.f(row, x, value) ? 0 : 1;
}

inline int host_gradient(KXmodel, void *data, int row, double *x, double *, double *, int,
                         int count, int *cols, double *out) {
  HostNlp &h = *static_cast<HostNlp *>(data);
  ++h.gradCalls;
  std::vector<double> g(h.cols(), 0.0);
  h.grad(row, x, g.data());
  for (int k = 0; k < count; ++k) out[k] = g[cols[k]];
  return 0;
}

inline int host_hessdir(KXmodel, void *data, int row, double *x, double *dir, double *, double *,
                        int, int count, int *cols, double *out) {
  HostNlp &h = *static_cast<HostNlp *>(data);
  ++h.hessCalls;
  std::vector<double> hd(h.cols(), 0.0);
  h.hessDir(row, x, dir, hd.data());
  for (int k = 0; k < count; ++k) out[k] = hd[cols[k]];
  return 0;
}

// Loads the model and registers the function routine (and the gradient and Hessian
// routines when h has them).
inline void load(KXmodel model, HostNlp &h, bool withGradient = true, bool withHessian = true) {
  const int m = h.rows(), n = h.cols();
  std::vector<int> starts(1, 0), idx, nlStarts(1, 0), nlLens, nlRows;
  std::vector<double> vals;
  for (int j = 0; j < n; ++j) {
    int len = 0;
    for (int i = 0; i < m; ++i) {
      const bool nonlinear = !h.nl.empty() && h.nl[i][j];
      const double v = h.a.empty() ? 0.0 : h.a[i][j];
      if (v != 0.0 || nonlinear) {
        idx.push_back(i);
        vals.push_back(v);
      }
      if (nonlinear) {
        nlRows.push_back(i);
        ++len;
      }
    }
    starts.push_back(static_cast<int>(idx.size()));
    nlLens.push_back(len);
    nlStarts.push_back(static_cast<int>(nlRows.size()));
  }
  ASSERT_EQ(KXloadLPData(model, m, n, h.sense, h.objConst, h.c.data(), m ? h.b.data() : nullptr,
                         m ? h.types.c_str() : nullptr, static_cast<int>(idx.size()),
                         starts.data(), nullptr, vals.data(), idx.data(), h.l.data(), h.u.data()),
            0);
  if (nlRows.empty()) nlRows.push_back(0);
  ASSERT_EQ(KXloadNLPData(model, nlStarts.data(), nlLens.data(), nullptr, nlRows.data(),
                          static_cast<int>(h.objNl.size()), h.objNl.data(), nullptr),
            0);
  ASSERT_EQ(KXsetFuncalc(model, host_function, &h), 0);
  if (withGradient && h.grad) {
    ASSERT_EQ(KXsetGradcalc(model, host_gradient, &h, -1, nullptr), 0);
  }
  if (withHessian && h.hessDir) {
    ASSERT_EQ(KXsetHessdccalc(model, host_hessdir, &h), 0);
  }
}

// min (x - 1)^2 + (y - 2)^2, x + y <= 1, x and y free: 2 at (0, 1), dual -2.
inline HostNlp circle() {
  HostNlp h;
  h.c = {0, 0};
  h.l = {-kInf, -kInf};
  h.u = {kInf, kInf};
  h.b = {1};
  h.types = "L";
  h.a = {{1, 1}};
  h.nl = {{0, 0}};
  h.objNl = {0, 1};
  h.f = [](int, const double *x, double *v) {
    *v = (x[0] - 1) * (x[0] - 1) + (x[1] - 2) * (x[1] - 2);
    return true;
  };
  h.grad = [](int, const double *x, double *g) {
    g[0] = 2 * (x[0] - 1);
    g[1] = 2 * (x[1] - 2);
  };
  return h;
}

// HS071: min x0 x3 (x0 + x1 + x2) + x2  s.t.  x0 x1 x2 x3 >= 25,  sum x^2 = 40,
// 1 <= x <= 5; optimum 17.0140173 at (1, 4.7430, 3.8211, 1.3794).
inline HostNlp hs071() {
  HostNlp h;
  h.c.assign(4, 0.0);
  h.l.assign(4, 1.0);
  h.u.assign(4, 5.0);
  h.b = {25.0, 40.0};
  h.types = "GE";
  h.nl.assign(2, std::vector<char>(4, 1));
  h.objNl = {0, 1, 2, 3};
  h.f = [](int row, const double *x, double *v) {
    if (row == -1) *v = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
    else if (row == 0) *v = x[0] * x[1] * x[2] * x[3];
    else *v = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3];
    return true;
  };
  h.grad = [](int row, const double *x, double *g) {
    if (row == -1) {
      g[0] = x[3] * (2 * x[0] + x[1] + x[2]);
      g[1] = x[0] * x[3];
      g[2] = x[0] * x[3] + 1;
      g[3] = x[0] * (x[0] + x[1] + x[2]);
    } else if (row == 0) {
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

// Rosenbrock: min 100 (y - x^2)^2 + (1 - x)^2, no rows; optimum 0 at (1, 1).
inline HostNlp rosenbrock() {
  HostNlp h;
  h.c.assign(2, 0.0);
  h.l.assign(2, -kInf);
  h.u.assign(2, kInf);
  h.objNl = {0, 1};
  h.f = [](int, const double *x, double *v) {
    *v = 100 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1 - x[0]) * (1 - x[0]);
    return true;
  };
  h.grad = [](int, const double *x, double *g) {
    g[0] = -400 * x[0] * (x[1] - x[0] * x[0]) - 2 * (1 - x[0]);
    g[1] = 200 * (x[1] - x[0] * x[0]);
  };
  h.hessDir = [](int, const double *x, const double *d, double *hd) {
    const double hxx = 1200 * x[0] * x[0] - 400 * x[1] + 2, hxy = -400 * x[0], hyy = 200;
    hd[0] = hxx * d[0] + hxy * d[1];
    hd[1] = hxy * d[0] + hyy * d[1];
  };
  return h;
}

struct Result {
  int rc = -1, status = -1;
  double obj = 0.0;
  std::vector<double> x, y, s, d;
  std::vector<int> cs, rs;
};

inline Result solve(KXmodel model, int method = KX_METHOD_NLP) {
  Result r;
  r.rc = KXoptimize(model, method, &r.status);
  int n = 0, m = 0;
  KXgetInfo(model, KX_IINFO_NUM_VARS, &n);
  KXgetInfo(model, KX_IINFO_NUM_CONS, &m);
  r.x.assign(n, 0.0);
  r.d.assign(n, 0.0);
  r.cs.assign(n, 0);
  r.y.assign(m, 0.0);
  r.s.assign(m, 0.0);
  r.rs.assign(m, 0);
  KXgetObjective(model, &r.obj);
  KXgetPrimalSolution(model, r.x.data());
  KXgetReducedCosts(model, r.d.data());
  if (m > 0) {
    KXgetDualSolution(model, r.y.data());
    KXgetSlacks(model, r.s.data());
  }
  KXgetBasis(model, r.cs.data(), m > 0 ? r.rs.data() : nullptr);
  return r;
}

// Largest entry of grad f - J'y - d at the solution, with h's analytic gradients.
inline double kkt_residual(HostNlp &h, const Result &r) {
  const int n = h.cols(), m = h.rows();
  std::vector<double> res(n), g(n);
  auto gradient = [&](int row) {
    std::fill(g.begin(), g.end(), 0.0);
    const bool nonlinear = row < 0 ? !h.objNl.empty() : !h.nl.empty() && [&] {
      for (int j = 0; j < n; ++j)
        if (h.nl[row][j]) return true;
      return false;
    }();
    if (nonlinear) h.grad(row, r.x.data(), g.data());
    else
      for (int j = 0; j < n; ++j) g[j] = row < 0 ? h.c[j] : h.a[row][j];
  };
  gradient(-1);
  for (int j = 0; j < n; ++j) res[j] = g[j] - r.d[j];
  for (int i = 0; i < m; ++i) {
    gradient(i);
    for (int j = 0; j < n; ++j) res[j] -= r.y[i] * g[j];
  }
  double worst = 0.0;
  for (double v : res) worst = std::fmax(worst, std::fabs(v));
  return worst;
}

inline int info_int(KXmodel model, int item) {
  int v = -1;
  EXPECT_EQ(KXgetInfo(model, item, &v), 0);
  return v;
}

}  // namespace nlptest
