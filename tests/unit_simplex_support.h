// Helpers of the simplex tests: an environment with one model, LPs loaded through
// KXloadLPData, and checks of optimality conditions on the solution record.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "simplex/simplex.h"

namespace spxtest {

constexpr double INF = 1e30;

// An LP in the interface's column-wise form.
struct Lp {
  int m = 0, n = 0;
  int sense = KX_MIN;
  double objConst = 0.0;
  std::vector<double> c, b, l, u;
  std::string types;
  std::vector<int> beg, row;
  std::vector<double> val;

  // Dense rows -> column-wise storage (zeros skipped).
  static Lp from_rows(const std::vector<std::vector<double>> &A, std::string types,
                      std::vector<double> b, std::vector<double> c, std::vector<double> l,
                      std::vector<double> u, int sense = KX_MIN) {
    Lp lp;
    lp.m = static_cast<int>(A.size());
    lp.n = static_cast<int>(c.size());
    lp.types = std::move(types);
    lp.b = std::move(b);
    lp.c = std::move(c);
    lp.l = std::move(l);
    lp.u = std::move(u);
    lp.sense = sense;
    for (int j = 0; j < lp.n; ++j) {
      lp.beg.push_back(static_cast<int>(lp.row.size()));
      for (int i = 0; i < lp.m; ++i) {
        if (A[i][j] != 0.0) {
          lp.row.push_back(i);
          lp.val.push_back(A[i][j]);
        }
      }
    }
    lp.beg.push_back(static_cast<int>(lp.row.size()));
    return lp;
  }
};

class SimplexFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    int err = -1;
    env = KXcreateEnv(&err);
    ASSERT_NE(env, nullptr) << err;
    model = KXcreateModel(env, &err);
    ASSERT_NE(model, nullptr) << err;
  }
  void TearDown() override {
    if (model) {
      EXPECT_EQ(KXdeleteModel(&model), 0);
    }
    if (env) {
      EXPECT_EQ(KXdeleteEnv(&env), 0);
    }
  }

  // Loads the LP into a fresh model (a loaded model takes no second load).
  void load(const Lp &lp) {
    if (model->nLoadState != KX_STATUS_UNLOADED) {
      ASSERT_EQ(KXdeleteModel(&model), 0);
      int err = -1;
      model = KXcreateModel(env, &err);
      ASSERT_NE(model, nullptr) << err;
    }
    ASSERT_EQ(KXloadLPData(model, lp.m, lp.n, lp.sense, lp.objConst, lp.c.data(), lp.b.data(),
                           lp.types.c_str(), static_cast<int>(lp.val.size()), lp.beg.data(),
                           nullptr, lp.val.data(), lp.row.data(), lp.l.data(), lp.u.data()),
              0);
  }

  // Solves by the primal simplex from a fresh work context.
  int solve(int method = 1) {
    if (model->pSimplexWork) {
      spx_free_work(model->pSimplexWork);
      model->pSimplexWork = nullptr;
    }
    return spx_solve(model, method);
  }

  const LpNlpSolution &sol() const { return *model->pSolution; }

  KXenv env = nullptr;
  KXmodel model = nullptr;
};

// Largest violation of primal feasibility, dual feasibility and complementary
// slackness of the solution record against the LP, and the duality gap.
struct Optimality {
  double primal = 0.0, dual = 0.0, slackness = 0.0, rc = 0.0, gap = 0.0;
  double pobj = 0.0;
};

inline Optimality check_optimality(const Lp &lp, const LpNlpSolution &s) {
  Optimality o;
  const double sg = lp.sense == KX_MAX ? -1.0 : 1.0;  // to minimisation
  std::vector<double> ax(lp.m, 0.0), aty(lp.n, 0.0);
  for (int j = 0; j < lp.n; ++j)
    for (int k = lp.beg[j]; k < lp.beg[j + 1]; ++k) {
      ax[lp.row[k]] += lp.val[k] * s.padX[j];
      aty[j] += lp.val[k] * s.padY[lp.row[k]];
    }
  double pobj = lp.objConst, dobj = lp.objConst;
  for (int j = 0; j < lp.n; ++j) {
    const double x = s.padX[j];
    o.primal = std::max(o.primal, lp.l[j] - x);
    o.primal = std::max(o.primal, x - lp.u[j]);
    const double d = lp.c[j] - aty[j];
    o.rc = std::max(o.rc, std::fabs(d - s.padDj[j]));
    const double dm = sg * d;  // reduced cost of the minimisation form
    const bool atL = lp.l[j] > -INF && std::fabs(x - lp.l[j]) <= 1e-7;
    const bool atU = lp.u[j] < INF && std::fabs(x - lp.u[j]) <= 1e-7;
    if (!atL && !atU) {
      o.slackness = std::max(o.slackness, std::fabs(dm));
    } else if (atL && !atU) {
      o.dual = std::max(o.dual, -dm);
    } else if (atU && !atL) {
      o.dual = std::max(o.dual, dm);
    }
    pobj += lp.c[j] * x;
    if (atL && lp.l[j] > -INF) dobj += d * lp.l[j];
    else if (atU && lp.u[j] < INF) dobj += d * lp.u[j];
  }
  for (int i = 0; i < lp.m; ++i) {
    const char t = lp.types[i];
    const double r = ax[i] - lp.b[i];
    const double ym = sg * s.padY[i];
    if (t == 'L') o.primal = std::max(o.primal, r);
    if (t == 'G') o.primal = std::max(o.primal, -r);
    if (t == 'E') o.primal = std::max(o.primal, std::fabs(r));
    if (t == 'L') o.dual = std::max(o.dual, ym);
    if (t == 'G') o.dual = std::max(o.dual, -ym);
    if (t == 'N') o.dual = std::max(o.dual, std::fabs(ym));
    if ((t == 'L' || t == 'G') && std::fabs(r) > 1e-7)
      o.slackness = std::max(o.slackness, std::fabs(ym));
    o.primal = std::max(o.primal, std::fabs((lp.b[i] - ax[i]) - s.padS[i]));
    dobj += lp.b[i] * s.padY[i];
  }
  o.pobj = pobj;
  o.gap = std::fabs(pobj - dobj) / (1.0 + std::fabs(pobj));
  return o;
}

// A random LP with a known feasible point and a dual-feasible cost vector, so that it
// has an optimum.  Row types, bound kinds (boxed, lower only, upper only, free, fixed)
// and the sense are mixed.
inline Lp random_lp(int m, int n, double density, unsigned seed, int sense = KX_MIN) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  Lp lp;
  lp.m = m;
  lp.n = n;
  lp.sense = sense;
  std::vector<std::vector<std::pair<int, double>>> cols(n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < m; ++i)
      if (U(gen) < density) cols[j].push_back({i, std::round((U(gen) * 20.0 - 10.0) * 4.0) / 4.0});
    if (cols[j].empty() && m > 0) cols[j].push_back({static_cast<int>(U(gen) * m) % m, 1.0});
  }
  // Every row gets at least one entry.
  for (int i = 0; i < m; ++i) {
    bool has = false;
    for (int j = 0; j < n && !has; ++j)
      for (auto &e : cols[j])
        if (e.first == i) has = true;
    if (!has) cols[static_cast<int>(U(gen) * n) % n].push_back({i, 2.0});
  }
  for (auto &c : cols) std::sort(c.begin(), c.end());
  // Bounds and a feasible point x0.
  std::vector<double> x0(n);
  lp.l.resize(n);
  lp.u.resize(n);
  std::vector<int> kind(n);
  for (int j = 0; j < n; ++j) {
    const double r = U(gen);
    const double lo = std::round(U(gen) * 10.0 - 5.0);
    const double width = 1.0 + std::round(U(gen) * 9.0);
    if (r < 0.45) {  // boxed
      kind[j] = 0;
      lp.l[j] = lo;
      lp.u[j] = lo + width;
      x0[j] = lo + U(gen) * width;
    } else if (r < 0.75) {  // lower only
      kind[j] = 1;
      lp.l[j] = lo;
      lp.u[j] = INF;
      x0[j] = lo + U(gen) * 5.0;
    } else if (r < 0.85) {  // upper only
      kind[j] = 2;
      lp.l[j] = -INF;
      lp.u[j] = lo;
      x0[j] = lo - U(gen) * 5.0;
    } else if (r < 0.93) {  // free
      kind[j] = 3;
      lp.l[j] = -INF;
      lp.u[j] = INF;
      x0[j] = U(gen) * 10.0 - 5.0;
    } else {  // fixed
      kind[j] = 4;
      lp.l[j] = lp.u[j] = lo;
      x0[j] = lo;
    }
  }
  std::vector<double> ax(m, 0.0);
  for (int j = 0; j < n; ++j)
    for (auto &e : cols[j]) ax[e.first] += e.second * x0[j];
  lp.types.resize(m);
  lp.b.resize(m);
  std::vector<double> y(m);
  for (int i = 0; i < m; ++i) {
    const double r = U(gen);
    if (r < 0.4) {
      lp.types[i] = 'L';
      lp.b[i] = std::ceil(ax[i] + U(gen) * 3.0);
      y[i] = -std::round(U(gen) * 4.0);  // minimisation duals: <= 0 on L rows
    } else if (r < 0.75) {
      lp.types[i] = 'G';
      lp.b[i] = std::floor(ax[i] - U(gen) * 3.0);
      y[i] = std::round(U(gen) * 4.0);
    } else if (r < 0.97) {
      lp.types[i] = 'E';
      lp.b[i] = ax[i];
      y[i] = std::round(U(gen) * 8.0 - 4.0);
    } else {
      lp.types[i] = 'N';
      lp.b[i] = 0.0;
      y[i] = 0.0;
    }
  }
  // Costs c = A^T y + d with d of the right sign for each bound kind.
  lp.c.resize(n);
  for (int j = 0; j < n; ++j) {
    double aty = 0.0;
    for (auto &e : cols[j]) aty += e.second * y[e.first];
    double d;
    switch (kind[j]) {
      case 1: d = std::round(U(gen) * 6.0); break;
      case 2: d = -std::round(U(gen) * 6.0); break;
      case 3: d = 0.0; break;
      default: d = std::round(U(gen) * 12.0 - 6.0); break;
    }
    lp.c[j] = aty + d;
    if (sense == KX_MAX) lp.c[j] = -lp.c[j];
  }
  for (int j = 0; j < n; ++j) {
    lp.beg.push_back(static_cast<int>(lp.row.size()));
    for (auto &e : cols[j]) {
      lp.row.push_back(e.first);
      lp.val.push_back(e.second);
    }
  }
  lp.beg.push_back(static_cast<int>(lp.row.size()));
  return lp;
}

}  // namespace spxtest
