// Host functions, sample models and a presolved-model wrapper shared by the tests of
// presolve on models whose nonlinear rows and objective the host evaluates.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "unit_presolve_support.h"
#include "model/model.h"
#include "model/solution.h"
#include "presolve/presolve_ctx.h"
#include "presolve/presolve_lp.h"
#include "presolve/presolve_nl_forward.h"
#include "presolve/presolve_record.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"

namespace prenl {

constexpr double INF = 1e30;

// Host functions of both sample models.  Only x0 and x1 are nonlinear:
//   row 0:      f(x) = x0^2 + x0 x1
//   objective:  g(x) = (x0 - 1)^2 + x1^2 + x0 x1
struct Host {
  KXmodel full = nullptr;
  int calls = 0, hessCalls = 0;
  int failRow = -9;  // the host reports a failure for this row (-1 objective)
  // Whole values: the row's and the objective's linear terms included (2 x2 + x4 in
  // row 0, x4 in the objective), as the solvers expect of a host.
  bool whole = false;
  std::vector<double> lastX;
  int nCols = 0;
};

inline double host_value(int row, const double *x) {
  return row < 0 ? (x[0] - 1) * (x[0] - 1) + x[1] * x[1] + x[0] * x[1]
                 : x[0] * x[0] + x[0] * x[1];
}

inline double host_partial(int row, const double *x, int j) {
  if (row < 0) return j == 0 ? 2 * (x[0] - 1) + x[1] : j == 1 ? 2 * x[1] + x[0] : 0.0;
  return j == 0 ? 2 * x[0] + x[1] : j == 1 ? x[0] : 0.0;
}

inline int host_fde(KXmodel m, void *data, int base, int row, int mode, double *x, int, int *cols,
             int count, double *value, double *jac, int *errors) {
  Host *h = static_cast<Host *>(data);
  EXPECT_EQ(m, h->full);
  EXPECT_EQ(base, 0);
  ++h->calls;
  h->lastX.assign(x, x + h->nCols);
  if (row == h->failRow) {
    if (errors) ++*errors;
    return 0;
  }
  if (mode != 2 && value)
    *value = host_value(row, x) + (h->whole ? (row < 0 ? x[4] : 2 * x[2] + x[4]) : 0.0);
  if (mode > 1)
    for (int k = 0; k < count; ++k) {
      const int j = cols[k];
      jac[j] = host_partial(row, x, j);
      if (h->whole && (j == 4 || (j == 2 && row >= 0))) jac[j] += j == 2 ? 2.0 : 1.0;
    }
  return 0;
}

// Hessian of the row (objective) times dir, at the listed columns.
inline int host_hess(KXmodel m, void *data, int row, double *, double *dir, double *, double *, int,
              int count, int *cols, double *out) {
  Host *h = static_cast<Host *>(data);
  EXPECT_EQ(m, h->full);
  ++h->hessCalls;
  for (int k = 0; k < count; ++k) {
    const int j = cols[k];
    double v = 0.0;
    if (row < 0) v = j == 0 ? 2 * dir[0] + dir[1] : j == 1 ? dir[0] + 2 * dir[1] : 0.0;
    else v = j == 0 ? 2 * dir[0] + dir[1] : j == 1 ? dir[0] : 0.0;
    out[k] = v;
  }
  return 0;
}

struct Lp {
  int m = 0, n = 0;
  std::vector<double> c, b, l, u, val;
  std::vector<int> beg, idx;
  std::string types;
};

inline Lp dense_lp(const std::vector<std::vector<double>> &a, const char *types,
            const std::vector<double> &b, const std::vector<double> &c,
            const std::vector<double> &l, const std::vector<double> &u,
            const std::vector<std::pair<int, int>> &nlPositions) {
  Lp p;
  p.m = static_cast<int>(b.size());
  p.n = static_cast<int>(c.size());
  p.b = b;
  p.c = c;
  p.l = l;
  p.u = u;
  p.types = types;
  p.beg.assign(p.n + 1, 0);
  for (int j = 0; j < p.n; ++j) {
    p.beg[j] = static_cast<int>(p.idx.size());
    for (int i = 0; i < p.m; ++i) {
      bool nl = false;
      for (const auto &q : nlPositions) nl = nl || (q.first == i && q.second == j);
      if (a[i][j] != 0.0 || nl) {
        p.idx.push_back(i);
        p.val.push_back(a[i][j]);
      }
    }
  }
  p.beg[p.n] = static_cast<int>(p.idx.size());
  return p;
}

struct Model {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  Host host;
  Model(const Lp &p, bool hessian) {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    host.full = m;
    host.nCols = p.n;
    EXPECT_EQ(KXloadLPData(m, p.m, p.n, KX_MIN, 0.0, p.c.data(), p.b.data(), p.types.c_str(),
                           p.beg[p.n], p.beg.data(), nullptr, p.val.data(), p.idx.data(),
                           p.l.data(), p.u.data()),
              0);
    // x0 and x1 are nonlinear in row 0 and in the objective.
    std::vector<int> nb(p.n + 1, 0), nl(p.n, 0), nr = {0, 0};
    nl[0] = nl[1] = 1;
    for (int j = 0; j < p.n; ++j) nb[j + 1] = nb[j] + nl[j];
    const int obj[] = {0, 1};
    EXPECT_EQ(KXloadNLPData(m, nb.data(), nl.data(), nullptr, nr.data(), 2, obj, nullptr), 0);
    EXPECT_EQ(KXsetFDECallback(m, host_fde, &host), 0);
    if (hessian) {
      EXPECT_EQ(KXsetHessdccalc(m, host_hess, &host), 0);
    }
  }
  ~Model() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
};

// Columns x0 .. x5:
//   r0 (nonlinear, L): f(x) + 2 x2 + x4            <= 8
//   r1:                2 x5                         = 6      (singleton row: x5 = 3)
//   r2:                x3 + x4 + x5                 = 7      (x3 free column singleton)
//   r3:                x4 + x5                     <= 100    (redundant)
//   r4:                x0 + x1                     >= -50    (redundant)
// objective g(x) + x4; x0, x1 in [-5, 5]; x2 fixed at 1; x3 free; x4, x5 in [0, 10].
inline Lp linear_part() {
  return dense_lp({{0, 0, 2, 0, 1, 0},
                   {0, 0, 0, 0, 0, 2},
                   {0, 0, 0, 1, 1, 1},
                   {0, 0, 0, 0, 1, 1},
                   {1, 1, 0, 0, 0, 0}},
                  "LEELG", {8, 6, 7, 100, -50}, {0, 0, 0, 0, 1, 0},
                  {-5, -5, 1, -INF, 0, 0}, {5, 5, 1, INF, 10, 10}, {{0, 0}, {0, 1}});
}

struct Presolved {
  Model model;
  KXmodel R = nullptr;
  PresolveRecord *rec = nullptr;
  int status = 0;
  std::vector<int> colMap, rowMap;
  int n = 0, rows = 0;
  explicit Presolved(bool hessian) : Presolved(linear_part(), hessian) {}
  // Presolves p at the full level along the solve path.
  Presolved(const Lp &p, bool hessian) : model(p, hessian) {
    EXPECT_EQ(pre_record_alloc(&rec), 0);
    pre_record_set_path(rec, 1);
    EXPECT_EQ(pre_presolve_lp(model.m, &R, rec, 126, 1000, 0, -1.0, &status, 1, 0, 0), 0);
    if (!R) return;
    EXPECT_EQ(KXgetDimensions(R, &n, &rows, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr),
              0);
    presolvetest::record_maps(rec, n, rows, &colMap, &rowMap);
    // The model keeps the record and the reduced model, as the solve path leaves them.
    model.m->pPresolvedModel = R;
    model.m->pPresolveRecord = rec;
  }
  // With a reduced model the full model owns the record and frees both.
  ~Presolved() {
    if (!R && rec) {
      pre_record_free(rec);
      mem_free(&rec);
    }
  }
  int reduced_col(int full) const {
    for (int t = 0; t < n; ++t)
      if (colMap[t] == full) return t;
    return -1;
  }
  int reduced_row(int full) const {
    for (int t = 0; t < rows; ++t)
      if (rowMap[t] == full) return t;
    return -1;
  }
  // For the linear part: the full point that a reduced point stands for, x2 and x5
  // fixed, x3 from r2.
  std::vector<double> expanded(const std::vector<double> &xr) const {
    std::vector<double> x(6, 0.0);
    for (int t = 0; t < n; ++t)
      if (colMap[t] < 6) x[colMap[t]] = xr[t];
    x[2] = 1.0;
    x[5] = 3.0;
    x[3] = 7.0 - x[4] - x[5];
    return x;
  }
};

}  // namespace prenl
