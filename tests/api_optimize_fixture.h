// The fixture of the KXoptimize tests on linear models: an environment and a model,
// dense hand models, their loading and the optimality conditions checked on the data.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace kxopt {

constexpr double kInf = 1e30;

using Lp = kxtest::DenseLp;
using kxtest::load;

class Optimize : public ::testing::Test {
 protected:
  void SetUp() override {
    int rc = -1;
    env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
    model = KXcreateModel(env, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  }
  void TearDown() override {
    if (model) {
      EXPECT_EQ(KXdeleteModel(&model), 0);
    }
    KXdeleteEnv(&env);
  }
  void fresh_model() {
    ASSERT_EQ(KXdeleteModel(&model), 0);
    int rc = -1;
    model = KXcreateModel(env, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  }
  int info_int(int item) {
    int v = -12345;
    EXPECT_EQ(KXgetInfo(model, item, &v), 0) << "item " << item;
    return v;
  }
  double info_dou(int item) {
    double v = -12345.0;
    EXPECT_EQ(KXgetInfo(model, item, &v), 0) << "item " << item;
    return v;
  }
  KXenv env = nullptr;
  KXmodel model = nullptr;
};

using Solution = kxtest::LpSolution;
using kxtest::read_solution;

// Optimality conditions, with duals y = d(objective)/d(b), reduced costs
// d = c - A'y and slacks s = b - Ax: primal feasibility, dual feasibility by the
// objective sense, complementary slackness, and equal primal and dual objectives.
inline void expect_optimal(const Lp &lp, const Solution &sol, double tol) {
  const int m = lp.rows(), n = lp.cols();
  const double sg = lp.sense == KX_MIN ? 1.0 : -1.0;  // conditions below are for min
  double pobj = lp.objConst, dobj = lp.objConst;
  for (int j = 0; j < n; ++j) pobj += lp.c[j] * sol.x[j];
  EXPECT_NEAR(sol.obj, pobj, tol * (1.0 + std::fabs(pobj)));
  for (int i = 0; i < m; ++i) {
    double ax = 0.0;
    for (int j = 0; j < n; ++j) ax += lp.a[i][j] * sol.x[j];
    const double scale = 1.0 + std::fabs(lp.b[i]);
    EXPECT_NEAR(sol.s[i], lp.b[i] - ax, tol * scale) << "slack of row " << i;
    const char t = lp.types[i];
    const double y = sg * sol.y[i];
    if (t == 'L') {
      EXPECT_LE(ax, lp.b[i] + tol * scale) << "row " << i;
      EXPECT_LE(y, tol) << "dual of row " << i;
    } else if (t == 'G') {
      EXPECT_GE(ax, lp.b[i] - tol * scale) << "row " << i;
      EXPECT_GE(y, -tol) << "dual of row " << i;
    } else if (t == 'E') {
      EXPECT_NEAR(ax, lp.b[i], tol * scale) << "row " << i;
    } else {
      EXPECT_NEAR(y, 0.0, tol) << "dual of free row " << i;
    }
    EXPECT_NEAR(sol.y[i] * (lp.b[i] - ax), 0.0, tol * scale * (1.0 + std::fabs(sol.y[i])))
        << "complementarity of row " << i;
    dobj += lp.b[i] * sol.y[i];
  }
  for (int j = 0; j < n; ++j) {
    double aty = 0.0;
    for (int i = 0; i < m; ++i) aty += lp.a[i][j] * sol.y[i];
    const double cs = 1.0 + std::fabs(lp.c[j]);
    EXPECT_NEAR(sol.dj[j], lp.c[j] - aty, tol * cs) << "reduced cost of column " << j;
    const double x = sol.x[j], lo = lp.l[j], up = lp.u[j];
    const double xs = 1.0 + std::fabs(x);
    if (lo > -kInf) {
      EXPECT_GE(x, lo - tol * xs) << "column " << j;
    }
    if (up < kInf) {
      EXPECT_LE(x, up + tol * xs) << "column " << j;
    }
    const double d = sg * sol.dj[j];
    const bool atLo = lo > -kInf && std::fabs(x - lo) <= tol * xs;
    const bool atUp = up < kInf && std::fabs(x - up) <= tol * xs;
    if (d > tol * cs) {
      EXPECT_TRUE(atLo) << "column " << j << " has d=" << sol.dj[j] << " but x=" << x;
      dobj += lo * sol.dj[j];
    } else if (d < -tol * cs) {
      EXPECT_TRUE(atUp) << "column " << j << " has d=" << sol.dj[j] << " but x=" << x;
      dobj += up * sol.dj[j];
    }
  }
  EXPECT_NEAR(pobj, dobj, tol * 10.0 * (1.0 + std::fabs(pobj)));
}

struct HandCase {
  const char *name;
  Lp lp;
  double obj;
  std::vector<double> x, y, s, dj;
};

inline std::vector<HandCase> hand_cases() {
  std::vector<HandCase> v;
  {
    // min -3x1 - 2x2, x1 + x2 <= 4, x1 + 3x2 <= 6, x >= 0: vertex (4, 0).
    HandCase h{"min_le_rows", {}, -12.0, {4, 0}, {-3, 0}, {0, 2}, {0, 1}};
    h.lp.c = {-3, -2};
    h.lp.l = {0, 0};
    h.lp.u = {kInf, kInf};
    h.lp.b = {4, 6};
    h.lp.types = "LL";
    h.lp.a = {{1, 1}, {1, 3}};
    v.push_back(h);
  }
  {
    // max 2x1 + 3x2 + x3, x1 + x2 + x3 = 10, x1 - x2 >= -2, x1 in [0, 8], x2 in [1, 5],
    // x3 >= 0: x2 at its upper bound, x3 at lower, x1 = 5 basic.
    HandCase h{"max_equality_boxed", {}, 25.0, {5, 5, 0}, {2, 0}, {0, -2}, {0, 1, -1}};
    h.lp.sense = KX_MAX;
    h.lp.c = {2, 3, 1};
    h.lp.l = {0, 1, 0};
    h.lp.u = {8, 5, kInf};
    h.lp.b = {10, -2};
    h.lp.types = "EG";
    h.lp.a = {{1, 1, 1}, {1, -1, 0}};
    v.push_back(h);
  }
  {
    // min x1 + 2x2 + x3 + 1.5, x1 + x2 >= 3, x1 - x2 <= 1, x1 + x3 <= 10, x1 free,
    // x2 >= 0, x3 fixed at 4: (2, 1, 4).
    HandCase h{"free_and_fixed_columns", {}, 9.5, {2, 1, 4}, {1.5, -0.5, 0}, {0, 0, 4},
               {0, 0, 1}};
    h.lp.objConst = 1.5;
    h.lp.c = {1, 2, 1};
    h.lp.l = {-kInf, 0, 4};
    h.lp.u = {kInf, kInf, 4};
    h.lp.b = {3, 1, 10};
    h.lp.types = "GLL";
    h.lp.a = {{1, 1, 0}, {1, -1, 0}, {1, 0, 1}};
    v.push_back(h);
  }
  {
    // min -x1 - x2, x1 + 2x2 <= 8, a free row x1 - x2, x1 in [0, 3], x2 >= 0: x1 at its
    // upper bound 3, x2 = 2.5.
    HandCase h{"min_upper_bound_and_free_row", {}, -5.5, {3, 2.5}, {-0.5, 0}, {0, -0.5},
               {-0.5, 0}};
    h.lp.c = {-1, -1};
    h.lp.l = {0, 0};
    h.lp.u = {3, kInf};
    h.lp.b = {8, 0};
    h.lp.types = "LN";
    h.lp.a = {{1, 2}, {1, -1}};
    v.push_back(h);
  }
  {
    // max 3x1 + x2 with x1 + x2 <= 4 and x1 <= 3 given as a row: (3, 1).
    HandCase h{"max_le_rows", {}, 10.0, {3, 1}, {1, 2}, {0, 0}, {0, 0}};
    h.lp.sense = KX_MAX;
    h.lp.c = {3, 1};
    h.lp.l = {0, 0};
    h.lp.u = {kInf, kInf};
    h.lp.b = {4, 3};
    h.lp.types = "LL";
    h.lp.a = {{1, 1}, {1, 0}};
    v.push_back(h);
  }
  return v;
}


// A feasible, bounded random LP: a point x0 inside the bounds satisfies every row.
inline Lp random_lp(std::mt19937 &gen, int m, int n, int sense) {
  std::uniform_real_distribution<double> U(0.0, 1.0);
  Lp lp;
  lp.sense = sense;
  lp.objConst = U(gen) * 10.0 - 5.0;
  lp.a.assign(m, std::vector<double>(n, 0.0));
  std::vector<double> x0(n);
  for (int j = 0; j < n; ++j) {
    const double r = U(gen);
    double lo = std::floor(U(gen) * 5.0) - 2.0, up = lo + 1.0 + std::floor(U(gen) * 8.0);
    double c = std::round((U(gen) * 20.0 - 10.0) * 4.0) / 4.0;
    if (r < 0.15) {
      up = kInf;  // only a lower bound: the cost keeps the objective bounded
      c = sense == KX_MIN ? std::fabs(c) + 0.5 : -(std::fabs(c) + 0.5);
    } else if (r < 0.2) {
      up = lo;  // fixed
    }
    lp.l.push_back(lo);
    lp.u.push_back(up);
    lp.c.push_back(c);
    x0[j] = up < kInf ? lo + U(gen) * (up - lo) : lo + U(gen) * 3.0;
  }
  for (int i = 0; i < m; ++i) {
    const int nz = 2 + static_cast<int>(U(gen) * std::min(n - 2, 8));
    for (int k = 0; k < nz; ++k) {
      const int j = static_cast<int>(U(gen) * n);
      lp.a[i][j] = std::round((U(gen) * 10.0 - 5.0) * 8.0) / 8.0;
    }
    double ax = 0.0;
    for (int j = 0; j < n; ++j) ax += lp.a[i][j] * x0[j];
    const double r = U(gen);
    if (r < 0.4) {
      lp.types += 'L';
      lp.b.push_back(std::ceil(ax + U(gen) * 3.0));
    } else if (r < 0.8) {
      lp.types += 'G';
      lp.b.push_back(std::floor(ax - U(gen) * 3.0));
    } else if (r < 0.95) {
      lp.types += 'E';
      lp.b.push_back(ax);
    } else {
      lp.types += 'N';
      lp.b.push_back(0.0);
    }
  }
  return lp;
}

// The random LP of the limit and edge tests.
inline Lp medium_lp() {
  std::mt19937 gen(99);
  return random_lp(gen, 60, 80, KX_MIN);
}

}  // namespace kxopt
