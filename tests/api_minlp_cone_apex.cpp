// Quadratic models whose optimum lies at the apex of a second-order cone row written as
// x'(B'B - a^2 e_h e_h')x <= 0 with x_h >= 0.  The row's gradient vanishes at the apex,
// and the nonlinear solver can end there with a verdict of local infeasibility although
// its point meets every row.  Such a relaxation has a point, not none: KXsolveMIP and
// KXoptimizeQP (which hands these models to KXsolveMIP) must find the optimum, and a
// continuous solve must not report the point locally infeasible.  With the integer
// columns fixed, the models are convex, so enumeration over the integers gives the
// optima below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// min c'x + 0.5 x'P x  s.t. row r: a_r'x + 0.5 x'Q_r x (type) b_r, l <= x <= u, with the
// matrices given dense and symmetric.
struct DenseQcp {
  std::vector<double> c, l, u, b;
  std::string rowTypes, colTypes;
  std::vector<std::vector<double>> a;
  std::vector<std::vector<std::vector<double>>> q;  // one per row, then the objective's
  double known = 0.0;                                // optimum over the integers
  int n() const { return static_cast<int>(c.size()); }
  int m() const { return static_cast<int>(b.size()); }
  double value(int r, const std::vector<double> &x) const {
    const auto &Q = q[r < 0 ? m() : r];
    double v = 0.0;
    for (int j = 0; j < n(); ++j) v += (r < 0 ? c[j] : a[r][j]) * x[j];
    for (int i = 0; i < n(); ++i)
      for (int j = 0; j < n(); ++j) v += 0.5 * Q[i][j] * x[i] * x[j];
    return v;
  }
  // Largest violation of the bounds, rows and (when asked) integrality at x, on the data
  // above.
  double violation(const std::vector<double> &x, bool integers = true) const {
    double v = 0.0;
    for (int j = 0; j < n(); ++j) {
      v = std::max({v, l[j] - x[j], x[j] - u[j]});
      if (integers && colTypes[j] == 'I') v = std::max(v, std::fabs(x[j] - std::round(x[j])));
    }
    for (int r = 0; r < m(); ++r) {
      const double g = value(r, x);
      v = std::max(v, rowTypes[r] == 'L' ? g - b[r] : rowTypes[r] == 'G' ? b[r] - g : std::fabs(g - b[r]));
    }
    return v;
  }
};

int load(KXmodel model, const DenseQcp &p, bool withTypes) {
  std::vector<int> beg{0}, idx;
  std::vector<double> val;
  for (int j = 0; j < p.n(); ++j) {
    for (int r = 0; r < p.m(); ++r)
      if (p.a[r][j] != 0.0) {
        idx.push_back(r);
        val.push_back(p.a[r][j]);
      }
    beg.push_back(static_cast<int>(idx.size()));
  }
  int rc = KXloadLPData(model, p.m(), p.n(), KX_MIN, 0.0, p.c.data(), p.b.data(), p.rowTypes.c_str(),
                        static_cast<int>(idx.size()), beg.data(), nullptr, val.data(), idx.data(),
                        p.l.data(), p.u.data());
  if (rc) return rc;
  std::vector<int> qr, q1, q2;
  std::vector<double> qv;
  for (int r = 0; r <= p.m(); ++r)
    for (int i = 0; i < p.n(); ++i)
      for (int j = i; j < p.n(); ++j)
        if (p.q[r][i][j] != 0.0) {
          qr.push_back(r == p.m() ? -1 : r);
          q1.push_back(i);
          q2.push_back(j);
          qv.push_back(p.q[r][i][j]);
        }
  if ((rc = KXloadQCData(model, static_cast<int>(qr.size()), qr.data(), q1.data(), q2.data(), qv.data())))
    return rc;
  return withTypes ? KXloadVarType(model, p.colTypes.c_str()) : 0;
}

// Cone |2x0 + 2x1 - 2x3 + x4| <= x2 (row 2), a concave 'G' row (row 0) and x2 >= 1 + x0;
// x0 and x4 integer.  Optimum -5 at (-1, 0, 0, -0.5, 1), at the cone's apex.
DenseQcp apex_five() {
  DenseQcp p;
  p.c = {6, 4, 5, -3, -6};
  p.l = {-5, 0, 0, -2, 0};
  p.u = {1, 3, 1e30, 3, 5};
  p.colTypes = "ICCCI";
  p.rowTypes = "GGL";
  p.b = {-78, 2, 0};
  p.a = {{0, 0, 0, 0, 0}, {-2, 0, 2, 0, 0}, {0, 0, 0, 0, 0}};
  p.q = {{{-4, 2, 2, 2, 0}, {2, -2, 0, -1, -2}, {2, 0, -4, -2, 2}, {2, -1, -2, -2, -1}, {0, -2, 2, -1, -6}},
         {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
         {{4, 4, 0, -4, 2}, {4, 4, 0, -4, 2}, {0, 0, -1, 0, 0}, {-4, -4, 0, 4, -2}, {2, 2, 0, -2, 1}},
         {{14, -6, 2, -10, 5}, {-6, 14, 2, 2, -5}, {2, 2, 6, -2, 6}, {-10, 2, -2, 12, -4}, {5, -5, 6, -4, 10}}};
  p.known = -5.0;
  return p;
}

// Cone |2x0 - 2x3 + 2x5| <= x2 (row 2) next to a convex 'L' row; x0 integer.  Optimum -39
// at (1, -6, 0, 1.37660, 0, 0.37660), at the cone's apex.
DenseQcp apex_thirty_nine() {
  DenseQcp p;
  p.c = {-4, 6, 1, -1, -5, 1};
  p.l = {0, -6, 0, 0, -6, -1};
  p.u = {5, -5, 1e30, 2, 0, 3};
  p.colTypes = "ICCCCC";
  p.rowTypes = "LGL";
  p.b = {299, 15, 0};
  p.a = {{0, 1, 0, -1, 0, 0}, {0, -4, -1, 2, 4, 0}, {0, 0, 0, 0, 0, 0}};
  const std::vector<std::vector<double>> zero(6, std::vector<double>(6, 0.0));
  p.q = {{{8, -6, 0, -2, 0, -6}, {-6, 13, -2, 2, -3, 4}, {0, -2, 12, -10, -4, -4}, {-2, 2, -10, 10, 4, 6},
          {0, -3, -4, 4, 3, 2}, {-6, 4, -4, 6, 2, 7}},
         zero,
         {{4, 0, 0, -4, 0, 4}, {0, 0, 0, 0, 0, 0}, {0, 0, -1, 0, 0, 0}, {-4, 0, 0, 4, 0, -4}, {0, 0, 0, 0, 0, 0},
          {4, 0, 0, -4, 0, 4}},
         {{1, 0, 0, 1, 0, -1}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0, -1}, {0, 0, 0, 0, 0, 0},
          {-1, 0, 0, -1, 0, 1}}};
  p.known = -39.0;
  return p;
}

struct Case {
  const char *name;
  DenseQcp (*make)();
};

const Case kCases[] = {{"apex_five", apex_five}, {"apex_thirty_nine", apex_thirty_nine}};

// Both entries find the optimum, with the point checked on the model's own data.
TEST(MinlpConeApex, SolveMipAndOptimizeQpFindTheOptimum) {
  for (const Case &k : kCases) {
    const DenseQcp p = k.make();
    for (int entry = 0; entry < 2; ++entry) {
      SCOPED_TRACE(std::string(k.name) + (entry == 0 ? " KXsolveMIP" : " KXoptimizeQP"));
      EnvModel em;
      ASSERT_EQ(load(em.model, p, true), 0);
      int status = -1;
      const int rc = entry == 0 ? KXsolveMIP(em.model, &status) : KXoptimizeQP(em.model, &status);
      ASSERT_EQ(rc, 0);
      EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL ||
                  status == KX_STATUS_FEASIBLE)
          << "status " << status;
      std::vector<double> x(static_cast<size_t>(p.n()), 0.0);
      double obj = 0.0;
      ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
      EXPECT_LE(p.violation(x), 1e-6);
      EXPECT_NEAR(p.value(-1, x), p.known, 1e-5 * (1.0 + std::fabs(p.known)));
      EXPECT_NEAR(obj, p.value(-1, x), 1e-6 * (1.0 + std::fabs(obj)));
    }
  }
}

// The continuous relaxation of apex_five with x4 <= 1: the nonlinear solver ends at the
// apex, where its point meets every row.  That point is reported as a point, never as
// local infeasibility.
TEST(MinlpConeApex, ContinuousSolveAtTheApexReportsItsPoint) {
  DenseQcp p = apex_five();
  p.u[4] = 1.0;
  EnvModel em;
  ASSERT_EQ(load(em.model, p, false), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &status), 0);
  std::vector<double> x(static_cast<size_t>(p.n()), 0.0);
  ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
  EXPECT_LE(p.violation(x, false), 1e-6);
  EXPECT_NE(status, KX_STATUS_LOCAL_INFEASIBLE);
  EXPECT_NE(status, KX_STATUS_INFEASIBLE);
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL || status == KX_STATUS_FEASIBLE)
      << "status " << status;
  // No point of this model lies below the optimum -5.013892 of the relaxation without
  // the bound x4 <= 1.
  EXPECT_GE(p.value(-1, x), -5.013892 - 1e-5);
}

}  // namespace
