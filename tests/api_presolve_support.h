// Shared checks of the presolve tests: optimality conditions of the solution that a
// model reports, read through the public interface only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace presolvetest {

// min x0 + 2 x1 + x2  s.t.  x0 + x1 + x2 >= 2,  x0 - x1 <= 1,  x2 fixed at 1 (optimum 2):
// presolve removes the fixed column and keeps a reduced model.
inline int load_fixed_column_lp(KXmodel m) {
  const double c[] = {1, 2, 1}, b[] = {2, 1}, l[] = {0, 0, 1}, u[] = {10, 10, 1};
  const double a[] = {1, 1, 1, -1, 1};
  const int beg[] = {0, 2, 4, 5}, idx[] = {0, 1, 0, 1, 0};
  return KXloadLPData(m, 2, 3, KX_MIN, 0.0, c, b, "GL", 5, beg, nullptr, a, idx, l, u);
}

// Loads a model given by dense rows a (one vector per row), row types, right-hand
// sides, costs and bounds.
inline int load_dense_lp(KXmodel m, int sense, const std::vector<std::vector<double>> &a,
                         const std::string &types, const std::vector<double> &b,
                         const std::vector<double> &c, const std::vector<double> &l,
                         const std::vector<double> &u) {
  const int rows = static_cast<int>(b.size()), n = static_cast<int>(c.size());
  std::vector<int> beg(n + 1, 0), idx;
  std::vector<double> val;
  for (int j = 0; j < n; ++j) {
    beg[j] = static_cast<int>(idx.size());
    for (int i = 0; i < rows; ++i)
      if (a[i][j] != 0.0) {
        idx.push_back(i);
        val.push_back(a[i][j]);
      }
  }
  beg[n] = static_cast<int>(idx.size());
  if (idx.empty()) {
    idx.push_back(0);
    val.push_back(0.0);
  }
  return KXloadLPData(m, rows, n, sense, 0.0, c.data(), b.data(), types.c_str(), beg[n],
                      beg.data(), nullptr, val.data(), idx.data(), l.data(), u.data());
}

struct Kkt {
  double pinf = 0, dinf = 0, comp = 0;
  int basic = 0;
  bool basisOk = false;
};

// Primal and dual feasibility and complementary slackness of the reported x, y, s, d
// (d = c - A'y, s = b - Ax), scaled by 1 + |value| where a bound is large, and the
// number of basic entries of the reported basis.
inline Kkt check_solution(KXmodel m) {
  Kkt k;
  int n = 0, rows = 0, nnz = 0;
  EXPECT_EQ(KXgetDimensions(m, &n, &rows, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr), 0);
  int sense = 0;
  double c0 = 0;
  std::vector<double> c(n), b(rows), a(std::max(nnz, 1)), l(n), u(n);
  std::vector<int> beg(n + 1), len(n), idx(std::max(nnz, 1));
  std::vector<char> t(rows + 1);
  EXPECT_EQ(KXgetLPData(m, &sense, &c0, c.data(), b.data(), t.data(), beg.data(), len.data(),
                        a.data(), idx.data(), l.data(), u.data()), 0);
  std::vector<double> x(n), y(rows), s(rows), d(n);
  std::vector<int> cs(n), rs(rows);
  EXPECT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  EXPECT_EQ(KXgetDualSolution(m, y.data()), 0);
  EXPECT_EQ(KXgetSlacks(m, s.data()), 0);
  EXPECT_EQ(KXgetReducedCosts(m, d.data()), 0);
  k.basisOk = KXgetBasis(m, cs.data(), rs.data()) == 0;
  const double sg = sense == KX_MAX ? -1.0 : 1.0;
  std::vector<double> act(rows, 0.0);
  for (int j = 0; j < n; ++j) {
    double dj = c[j];
    for (int q = beg[j]; q < beg[j] + len[j]; ++q) {
      act[idx[q]] += a[q] * x[j];
      dj -= a[q] * y[idx[q]];
    }
    const double sc = 1.0 + std::fabs(x[j]);
    k.pinf = std::max({k.pinf, (l[j] - x[j]) / sc, (x[j] - u[j]) / sc});
    const double dd = sg * dj;
    k.dinf = std::max(k.dinf, std::fabs(dj - d[j]) / (1.0 + std::fabs(c[j])));
    const bool atL = l[j] > -1e30 && std::fabs(x[j] - l[j]) <= 1e-7 * (1 + std::fabs(l[j]));
    const bool atU = u[j] < 1e30 && std::fabs(x[j] - u[j]) <= 1e-7 * (1 + std::fabs(u[j]));
    double viol = 0;
    if (dd > 0 && !atL) viol = dd;
    if (dd < 0 && !atU) viol = -dd;
    k.comp = std::max(k.comp, viol * std::min(1.0, std::min(std::fabs(x[j] - l[j]), std::fabs(u[j] - x[j]))));
    k.dinf = std::max(k.dinf, (atL || atU) ? 0.0 : std::fabs(dd) / (1.0 + std::fabs(c[j])));
    if (k.basisOk && cs[j] >= 0) ++k.basic;
  }
  for (int i = 0; i < rows; ++i) {
    const double sc = 1.0 + std::fabs(b[i]);
    const double slack = b[i] - act[i];
    k.pinf = std::max(k.pinf, std::fabs(slack - s[i]) / sc);
    if (t[i] == 'E') k.pinf = std::max(k.pinf, std::fabs(slack) / sc);
    if (t[i] == 'L') k.pinf = std::max(k.pinf, -slack / sc);
    if (t[i] == 'G') k.pinf = std::max(k.pinf, slack / sc);
    const double yy = sg * y[i];
    if ((t[i] == 'L' && yy > 0) || (t[i] == 'G' && yy < 0)) k.dinf = std::max(k.dinf, std::fabs(yy));
    if (t[i] != 'E' && t[i] != 'N') k.comp = std::max(k.comp, std::fabs(yy) * std::min(1.0, std::fabs(slack)));
    if (k.basisOk && rs[i] >= 0) ++k.basic;
  }
  return k;
}

// One solve of a small LP at a presolve level: return code, status, objective, the log
// it wrote, the optimality conditions of its solution and its basis.
struct LevelRun {
  int rc = -1, status = -1;
  double obj = 0;
  std::string log;
  Kkt kkt;
  std::vector<int> cs, rs;
};

inline void collect_log(KXmodel, const char *line, void *data) {
  static_cast<std::string *>(data)->append(line);
}

// Solves the dense LP k (fields sense, a, types, b, c, l, u as load_dense_lp takes them)
// at the given presolve level; with start, that basis is loaded before the solve.
template <class DenseLp>
LevelRun run_at_level(const DenseLp &k, int level, const LevelRun *start = nullptr) {
  EnvModel em;
  LevelRun o;
  EXPECT_EQ(load_dense_lp(em.model, k.sense, k.a, k.types, k.b, k.c, k.l, k.u), 0);
  EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, level), 0);
  EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 1), 0);
  EXPECT_EQ(KXsetModelLogfunc(em.model, collect_log, &o.log), 0);
  if (start) {
    EXPECT_EQ(KXloadBasis(em.model, start->cs.data(), start->rs.data()), 0);
  }
  o.rc = KXoptimize(em.model, KX_METHOD_AUTO, &o.status);
  if (o.status == KX_STATUS_BASIC_OPTIMAL) {
    EXPECT_EQ(KXgetObjective(em.model, &o.obj), 0);
    o.kkt = check_solution(em.model);
    o.cs.resize(k.c.size());
    o.rs.resize(k.b.size());
    EXPECT_EQ(KXgetBasis(em.model, o.cs.data(), o.rs.data()), 0);
  }
  return o;
}

// o is a basic optimum with ref's objective, satisfies the optimality conditions and
// holds exactly one basic entry per row.
inline void expect_optimal(const LevelRun &o, const LevelRun &ref, int rows) {
  ASSERT_EQ(o.rc, 0);
  ASSERT_EQ(o.status, KX_STATUS_BASIC_OPTIMAL) << o.log;
  EXPECT_NEAR(o.obj, ref.obj, 1e-7 * (1 + std::fabs(ref.obj)));
  EXPECT_LE(o.kkt.pinf, 1e-7);
  EXPECT_LE(o.kkt.dinf, 1e-7);
  EXPECT_LE(o.kkt.comp, 1e-7);
  EXPECT_TRUE(o.kkt.basisOk);
  EXPECT_EQ(o.kkt.basic, rows);
}

}  // namespace presolvetest
