// Shared pieces of the dual simplex tests: dense test LPs loaded through
// KXloadLPData, solves through spx_solve / spx_reoptimize, random LPs, and a
// check of the optimality conditions of a returned solution.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "simplex/simplex.h"
#include "simplex/simplex_work.h"

namespace dualtest {

constexpr double kInf = 1e30;

using Lp = kxtest::DenseLp;
using kxtest::load;

struct Result {
  int rc = -1;
  int status = -1;  // model status
  double obj = 0.0;
  double pivots = 0.0;  // pivots of the last run
  std::vector<double> x, y, s, dj;
};

inline Result collect(KXmodel model, int rc) {
  Result r;
  r.rc = rc;
  const LpNlpSolution *s = model->pSolution;
  if (s) {
    r.status = s->nModelStatus;
    r.obj = s->dPobj;
    const int n = model->nVars, m = model->nCons;
    if (s->padX) r.x.assign(s->padX, s->padX + n);
    if (s->padDj) r.dj.assign(s->padDj, s->padDj + n);
    if (s->padY) r.y.assign(s->padY, s->padY + m);
    if (s->padS) r.s.assign(s->padS, s->padS + m);
  }
  if (model->pSimplexWork) r.pivots = model->pSimplexWork->dPivots;
  return r;
}

// An environment and one model, torn down at the end of the test.
class DualFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    int rc = -1;
    env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
    model = KXcreateModel(env, &rc);
    ASSERT_EQ(rc, 0);
  }
  void TearDown() override {
    if (model) KXdeleteModel(&model);
    KXdeleteEnv(&env);
  }
  void fresh_model() {
    KXdeleteModel(&model);
    int rc = -1;
    model = KXcreateModel(env, &rc);
    ASSERT_EQ(rc, 0);
  }
  Result solve(const Lp &lp, int method = KX_METHOD_DUAL_SIMPLEX) {
    fresh_model();
    for (const auto &p : intParams) KXsetModelIntParameter(model, p.first, p.second);
    EXPECT_EQ(load(model, lp), 0);
    return collect(model, spx_solve(model, method));
  }
  Result reoptimize(int method = KX_METHOD_DUAL_SIMPLEX) {
    SimplexWork *w = model->pSimplexWork;
    if (w) {
      w->dPivots = 0.0;
      w->dIterOffset = 0.0;
    }
    return collect(model, spx_reoptimize(model, method));
  }
  KXenv env = nullptr;
  KXmodel model = nullptr;
  std::vector<std::pair<int, int>> intParams;
};

// The optimality conditions of an optimal solution: primal feasibility of
// bounds and rows, dual feasibility of the reduced costs and row duals by the
// position of each column and row, complementary slackness, reduced costs c -
// A^T y, and the objective.
inline void expect_optimal(const Lp &lp, const Result &r, double tol = 1e-7) {
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.status, KX_STATUS_BASIC_OPTIMAL);
  const int n = lp.cols(), m = lp.rows();
  ASSERT_EQ(static_cast<int>(r.x.size()), n);
  ASSERT_EQ(static_cast<int>(r.y.size()), m);
  const double sg = lp.sense == KX_MAX ? -1.0 : 1.0;
  double obj = lp.objConst;
  for (int j = 0; j < n; ++j) obj += lp.c[j] * r.x[j];
  EXPECT_NEAR(r.obj, obj, tol * (1.0 + std::fabs(obj)));
  for (int j = 0; j < n; ++j) {
    const double x = r.x[j], sc = 1.0 + std::fabs(x);
    if (lp.l[j] > -kInf) {
      EXPECT_GE(x, lp.l[j] - tol * sc) << "column " << j;
    }
    if (lp.u[j] < kInf) {
      EXPECT_LE(x, lp.u[j] + tol * sc) << "column " << j;
    }
    // Reduced cost in the minimisation form, recomputed from the duals.
    double d = sg * lp.c[j];
    double scale = 1.0 + std::fabs(lp.c[j]);
    for (int i = 0; i < m; ++i) {
      d -= sg * lp.a[i][j] * r.y[i];
      scale += std::fabs(lp.a[i][j] * r.y[i]);
    }
    EXPECT_NEAR(sg * r.dj[j], d, tol * scale) << "reduced cost of column " << j;
    const double dt = tol * scale;
    const bool atLo = lp.l[j] > -kInf && std::fabs(x - lp.l[j]) <= 1e-6 * sc;
    const bool atUp = lp.u[j] < kInf && std::fabs(x - lp.u[j]) <= 1e-6 * sc;
    if (!atLo) {
      EXPECT_LE(d, dt) << "column " << j << " above its lower bound";
    }
    if (!atUp) {
      EXPECT_GE(d, -dt) << "column " << j << " below its upper bound";
    }
  }
  for (int i = 0; i < m; ++i) {
    double act = 0.0, sc = 1.0 + std::fabs(lp.b[i]);
    for (int j = 0; j < n; ++j) {
      act += lp.a[i][j] * r.x[j];
      sc += std::fabs(lp.a[i][j] * r.x[j]);
    }
    const char t = lp.types[i];
    if (t == 'L') {
      EXPECT_LE(act, lp.b[i] + tol * sc) << "row " << i;
    }
    if (t == 'G') {
      EXPECT_GE(act, lp.b[i] - tol * sc) << "row " << i;
    }
    if (t == 'E') {
      EXPECT_NEAR(act, lp.b[i], tol * sc) << "row " << i;
    }
    const double y = sg * r.y[i];  // dual of the minimisation form
    const bool tight = std::fabs(act - lp.b[i]) <= 1e-6 * sc;
    if (t == 'L') {
      EXPECT_LE(y, tol) << "row " << i;
    }
    if (t == 'G') {
      EXPECT_GE(y, -tol) << "row " << i;
    }
    if (t == 'N') {
      EXPECT_NEAR(y, 0.0, tol) << "row " << i;
    }
    if (!tight && t != 'E') {
      EXPECT_NEAR(y, 0.0, tol) << "row " << i << " is slack";
    }
  }
}

// A feasible random LP: sparse matrix, a known interior-ish point x0 from which
// the right-hand sides are made, mixed bounds (boxed, lower only, upper only,
// free, fixed) and row types.  Costs make it bounded when every column with an
// infinite side is pushed towards its finite one by a dual-feasible price
// vector.
inline Lp random_lp(unsigned seed, int m, int n, double density) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  std::uniform_real_distribution<double> pos(0.0, 1.0);
  Lp lp;
  lp.sense = (seed % 3 == 0) ? KX_MAX : KX_MIN;
  lp.a.assign(m, std::vector<double>(n, 0.0));
  for (int j = 0; j < n; ++j) {
    int count = 0;
    for (int i = 0; i < m; ++i)
      if (pos(gen) < density) {
        lp.a[i][j] = std::round(uni(gen) * 100.0) / 10.0;
        if (lp.a[i][j] != 0.0) ++count;
      }
    if (count == 0 && m > 0) lp.a[gen() % m][j] = 1.0 + pos(gen);
  }
  std::vector<double> x0(n);
  lp.l.resize(n);
  lp.u.resize(n);
  lp.c.resize(n);
  for (int j = 0; j < n; ++j) {
    const int kind = static_cast<int>(gen() % 10);
    x0[j] = std::round(uni(gen) * 50.0) / 10.0;
    if (kind < 5) {  // boxed
      lp.l[j] = x0[j] - std::round(pos(gen) * 40.0) / 10.0;
      lp.u[j] = x0[j] + std::round(pos(gen) * 40.0) / 10.0;
    } else if (kind < 7) {  // lower only
      lp.l[j] = x0[j] - std::round(pos(gen) * 40.0) / 10.0;
      lp.u[j] = kInf;
    } else if (kind < 8) {  // upper only
      lp.l[j] = -kInf;
      lp.u[j] = x0[j] + std::round(pos(gen) * 40.0) / 10.0;
    } else if (kind < 9) {  // free
      lp.l[j] = -kInf;
      lp.u[j] = kInf;
    } else {  // fixed
      lp.l[j] = lp.u[j] = x0[j];
    }
  }
  lp.b.resize(m);
  lp.types.resize(m);
  std::vector<double> y0(m);
  for (int i = 0; i < m; ++i) {
    double act = 0.0;
    for (int j = 0; j < n; ++j) act += lp.a[i][j] * x0[j];
    const int kind = static_cast<int>(gen() % 4);
    const double slack = std::round(pos(gen) * 30.0) / 10.0;
    if (kind == 0) {
      lp.types[i] = 'E';
      lp.b[i] = act;
      y0[i] = uni(gen);
    } else if (kind <= 2) {
      lp.types[i] = 'L';
      lp.b[i] = act + slack;
      y0[i] = -pos(gen);
    } else {
      lp.types[i] = 'G';
      lp.b[i] = act - slack;
      y0[i] = pos(gen);
    }
  }
  // Costs c = A^T y0 + d0 with d0 >= 0 where only the lower bound is finite, <=
  // 0 where only the upper bound is, 0 for free columns: the dual is feasible,
  // so the LP has an optimum (in its minimisation form).
  const double sg = lp.sense == KX_MAX ? -1.0 : 1.0;
  for (int j = 0; j < n; ++j) {
    double c = 0.0;
    for (int i = 0; i < m; ++i) c += lp.a[i][j] * y0[i];
    const bool lo = lp.l[j] > -kInf, up = lp.u[j] < kInf;
    if (lo && !up) c += pos(gen) * 2.0;
    if (!lo && up) c -= pos(gen) * 2.0;
    if (lo && up) c += uni(gen) * 2.0;
    lp.c[j] = sg * c;
  }
  return lp;
}

// Progress callback that compares, at every poll of a running dual, the bounds the
// dual keeps by basis position with those of the column the header names there.
struct PositionBoundsCheck {
  int polls = 0;       // polls of a running dual
  int mismatches = 0;  // positions whose copy differed from the recomputation
};

inline int check_position_bounds(KXmodel model, int location, void *data) {
  auto *check = static_cast<PositionBoundsCheck *>(data);
  const SimplexWork *w = model->pSimplexWork;
  if (location != KX_LOC_DUAL || !w || w->nStat != SPX_STAT_RUNNING) return 0;
  ++check->polls;
  for (int i = 0; i < w->m; ++i) {
    const int j = w->paiHead[i];
    if (w->padBasBounds[2 * i] != w->padLower[j] || w->padBasBounds[2 * i + 1] != w->padUpper[j])
      ++check->mismatches;
  }
  return 0;
}

inline void watch_position_bounds(KXmodel model, PositionBoundsCheck *check) {
  ASSERT_EQ(KXsetCallback(model, check_position_bounds, check), 0);
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
}

}  // namespace dualtest
