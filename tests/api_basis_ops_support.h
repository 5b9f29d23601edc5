// Small dense linear models for the basis-operation, dual-model and range tests: a
// model record, loading it, and random models that are feasible and bounded by
// construction (a feasible point x0 and a dual-feasible pair (y0, d0) fix b and c).
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace basis_test {

constexpr double kInf = 1e30;

using Lp = kxtest::DenseLp;
using kxtest::load;

// Bound pairs of every kind: [0, inf], [0, 0], [0, 5], free, [-inf, 0], [-inf, 4],
// [2, inf], [-3, 0], [-2, 6], fixed at 3, [-5, inf].
inline const std::vector<std::pair<double, double>> &bound_kinds() {
  static const std::vector<std::pair<double, double>> k = {
      {0, kInf}, {0, 0},     {0, 5},   {-kInf, kInf}, {-kInf, 0}, {-kInf, 4},
      {2, kInf}, {-3, 0},    {-2, 6},  {3, 3},        {-5, kInf}};
  return k;
}

// A random LP with the given row types and column bound kinds (indices into
// bound_kinds, cycled); coefficients spread over `spread` decades.
inline Lp random_lp(unsigned seed, const std::string &types, int n, int sense, double spread = 0.0,
                    int kindOffset = 0) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Lp lp;
  lp.sense = sense;
  lp.types = types;
  const int m = static_cast<int>(types.size());
  const auto &kinds = bound_kinds();
  lp.a.assign(m, std::vector<double>(n, 0.0));
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      if (unit(gen) < 0.6) {
        double v = std::round((unit(gen) * 8.0 - 4.0) * 4.0) / 4.0;
        if (v == 0.0) v = 1.0;
        lp.a[i][j] = v * std::pow(10.0, spread * (unit(gen) - 0.5));
      }
  std::vector<double> x0(n);
  for (int j = 0; j < n; ++j) {
    const auto kd = kinds[(j + kindOffset) % kinds.size()];
    lp.l.push_back(kd.first);
    lp.u.push_back(kd.second);
    const double lo = kd.first > -kInf ? kd.first : (kd.second < kInf ? kd.second - 6.0 : -3.0);
    const double hi = kd.second < kInf ? kd.second : lo + 6.0;
    x0[j] = lo + (hi - lo) * unit(gen);
  }
  // Dual-feasible (y0, d0) in the sense of the model, so that c = A'y0 + d0 keeps the
  // model bounded.
  const double s = sense == KX_MAX ? -1.0 : 1.0;
  std::vector<double> y0(m, 0.0), d0(n, 0.0);
  for (int i = 0; i < m; ++i) {
    const double v = 0.5 + 2.0 * unit(gen);
    switch (types[i]) {
      case 'L': y0[i] = -s * v; break;
      case 'G': y0[i] = s * v; break;
      case 'E': y0[i] = unit(gen) < 0.5 ? v : -v; break;
      default: y0[i] = 0.0; break;
    }
  }
  for (int j = 0; j < n; ++j) {
    const bool lf = lp.l[j] > -kInf, uf = lp.u[j] < kInf;
    const double v = 0.5 + 2.0 * unit(gen);
    if (lf && uf) d0[j] = unit(gen) < 0.5 ? v : -v;
    else if (lf) d0[j] = s * v;
    else if (uf) d0[j] = -s * v;
  }
  for (int j = 0; j < n; ++j) {
    double v = d0[j];
    for (int i = 0; i < m; ++i) v += lp.a[i][j] * y0[i];
    lp.c.push_back(v);
  }
  for (int i = 0; i < m; ++i) {
    double act = 0.0;
    for (int j = 0; j < n; ++j) act += lp.a[i][j] * x0[j];
    const double gap = 0.5 + 2.0 * unit(gen);
    switch (types[i]) {
      case 'L': lp.b.push_back(act + gap); break;
      case 'G': lp.b.push_back(act - gap); break;
      default: lp.b.push_back(act); break;
    }
  }
  return lp;
}

// Parameters of a random_lp instance for parameterised tests.
struct RandomLpCase {
  unsigned seed;
  const char *types;
  int n;
  int sense;
  int kindOffset;
};

// Environment and one model with presolve off (the basis belongs to the full model).
struct Session {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  Session() {
    int rc = 0;
    env = KXcreateEnv(&rc);
    if (env) model = KXcreateModel(env, &rc);
    if (model) KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, 0);
  }
  ~Session() {
    if (model) KXdeleteModel(&model);
    if (env) KXdeleteEnv(&env);
  }
  KXmodel fresh() {
    int rc = 0;
    KXmodel m = KXcreateModel(env, &rc);
    if (m) KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0);
    return m;
  }
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;
};

// Solves lp in a fresh model of s; the objective, or NaN when it is not optimal.
inline double optimum(Session &s, const Lp &lp, int method = KX_METHOD_DUAL_SIMPLEX) {
  KXmodel m = s.fresh();
  double obj = std::nan("");
  int status = 0;
  if (m && load(m, lp) == 0 && KXoptimize(m, method, &status) == 0 &&
      (status == KX_STATUS_BASIC_OPTIMAL || status == KX_STATUS_OPTIMAL))
    KXgetObjective(m, &obj);
  if (m) KXdeleteModel(&m);
  return obj;
}

// Solves m with method and expects a basic optimal status (fatal in the helper; wrap
// the call in ASSERT_NO_FATAL_FAILURE) and an objective within rel * (1 + |want|) of
// want.
inline void expect_basic_optimum(KXmodel m, int method, double want, double rel) {
  int status = 0;
  ASSERT_EQ(KXoptimize(m, method, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetObjective(m, &obj), 0);
  EXPECT_NEAR(obj, want, rel * (1.0 + std::fabs(want)));
}

// The basis the model reports: the statuses of its columns and rows (a basic variable
// holds its position) and how many are basic.
struct Basis {
  std::vector<int> cs, rs;
  int basic = 0;
};

inline Basis basis_of(KXmodel m, int n, int rows) {
  Basis b;
  b.cs.assign(n, 0);
  b.rs.assign(rows, 0);
  EXPECT_EQ(KXgetBasis(m, b.cs.data(), b.rs.data()), 0);
  for (int v : b.cs) b.basic += v >= 0;
  for (int v : b.rs) b.basic += v >= 0;
  return b;
}

// The basis matrix of b: column p holds the basic variable at position p (a model
// column, or the logical of row i: e_i, negated for a 'G' row).  Empty when the
// positions are not those of a basis.
inline std::vector<std::vector<double>> basis_matrix(const Lp &lp, const Basis &b) {
  const int m = lp.rows();
  std::vector<std::vector<double>> B(m, std::vector<double>(m, 0.0));
  std::vector<int> seen(m, 0);
  for (int j = 0; j < lp.cols(); ++j)
    if (b.cs[j] >= 0) {
      if (b.cs[j] >= m) return {};
      ++seen[b.cs[j]];
      for (int i = 0; i < m; ++i) B[i][b.cs[j]] = lp.a[i][j];
    }
  for (int i = 0; i < m; ++i)
    if (b.rs[i] >= 0) {
      if (b.rs[i] >= m) return {};
      ++seen[b.rs[i]];
      B[i][b.rs[i]] = lp.types[i] == 'G' ? -1.0 : 1.0;
    }
  for (int p = 0; p < m; ++p)
    if (seen[p] != 1) return {};
  return B;
}

// Smallest pivot of Gaussian elimination with partial pivoting, relative to the
// largest entry: 0 for a singular matrix.
inline double smallest_relative_pivot(std::vector<std::vector<double>> A) {
  const int m = static_cast<int>(A.size());
  double big = 0.0;
  for (const auto &row : A)
    for (double v : row) big = std::max(big, std::fabs(v));
  if (big == 0.0) return 0.0;
  double least = 1.0;
  for (int k = 0; k < m; ++k) {
    int piv = k;
    for (int i = k + 1; i < m; ++i)
      if (std::fabs(A[i][k]) > std::fabs(A[piv][k])) piv = i;
    std::swap(A[k], A[piv]);
    least = std::min(least, std::fabs(A[k][k]) / big);
    if (A[k][k] == 0.0) return 0.0;
    for (int i = k + 1; i < m; ++i) {
      const double f = A[i][k] / A[k][k];
      for (int j = k; j < m; ++j) A[i][j] -= f * A[k][j];
    }
  }
  return least;
}

}  // namespace basis_test
