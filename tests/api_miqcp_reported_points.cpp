// The point KXsolveMIP reports on convex quadratically constrained integer models with
// large coefficients.  The barrier method solves their relaxations in a conic form, and
// the point it maps back may miss a quadratic row by far more than the feasibility
// tolerance; the reported point must meet the rows as given, at the optimum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "kavor.h"

namespace {

// One quadratic term of a row (-1: the objective): 0.5 v x_i^2 when i == j, v x_i x_j
// otherwise, as KXloadQCData reads it.
struct QTerm {
  int row, i, j;
  double v;
};

struct QcModel {
  std::string name;
  std::vector<double> c, l, u, b;
  std::string rowTypes, colTypes;
  std::vector<std::vector<double>> a;  // dense rows
  std::vector<QTerm> q;
  double optimum;  // known optimum (every integer point enumerated, Ipopt on the rest)
};

double quad_part(const QcModel &m, int row, const std::vector<double> &x) {
  double v = 0.0;
  for (const QTerm &t : m.q)
    if (t.row == row) v += t.i == t.j ? 0.5 * t.v * x[t.i] * x[t.i] : t.v * x[t.i] * x[t.j];
  return v;
}

double objective(const QcModel &m, const std::vector<double> &x) {
  double v = quad_part(m, -1, x);
  for (size_t j = 0; j < m.c.size(); ++j) v += m.c[j] * x[j];
  return v;
}

// The largest violation of the model's rows, bounds and integrality at x.
double violation(const QcModel &m, const std::vector<double> &x) {
  double v = 0.0;
  for (size_t j = 0; j < m.c.size(); ++j) {
    v = std::max({v, m.l[j] - x[j], x[j] - m.u[j]});
    if (m.colTypes[j] == 'I') v = std::max(v, std::fabs(x[j] - std::round(x[j])));
  }
  for (size_t r = 0; r < m.b.size(); ++r) {
    double g = quad_part(m, static_cast<int>(r), x);
    for (size_t j = 0; j < m.c.size(); ++j) g += m.a[r][j] * x[j];
    v = std::max(v, m.rowTypes[r] == 'L' ? g - m.b[r] : m.rowTypes[r] == 'G' ? m.b[r] - g : std::fabs(g - m.b[r]));
  }
  return v;
}

mipapi::Result solve(const QcModel &m) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel k = KXcreateModel(env, &err);
  const int n = static_cast<int>(m.c.size()), nr = static_cast<int>(m.b.size());
  std::vector<int> beg{0}, idx;
  std::vector<double> val;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < nr; ++i)
      if (m.a[i][j] != 0) idx.push_back(i), val.push_back(m.a[i][j]);
    beg.push_back(static_cast<int>(idx.size()));
  }
  int rc = KXloadLPData(k, nr, n, KX_MIN, 0, m.c.data(), m.b.data(), m.rowTypes.c_str(),
                        static_cast<int>(idx.size()), beg.data(), nullptr, val.data(), idx.data(),
                        m.l.data(), m.u.data());
  std::vector<int> qr, q1, q2;
  std::vector<double> qv;
  for (const QTerm &t : m.q) qr.push_back(t.row), q1.push_back(t.i), q2.push_back(t.j), qv.push_back(t.v);
  if (!rc) rc = KXloadQCData(k, static_cast<int>(qv.size()), qr.data(), q1.data(), q2.data(), qv.data());
  if (!rc) rc = KXloadVarType(k, m.colTypes.c_str());
  mipapi::Result r;
  if (rc) r.rc = -100 - rc;
  else r = mipapi::solve(k);
  KXdeleteModel(&k);
  KXdeleteEnv(&env);
  return r;
}

// Convex rows and objective; the barrier's integral node point missed row 1 by 0.041
// (right-hand side -24000).
QcModel two_column_model() {
  QcModel m;
  m.name = "two columns";
  m.c = {4000, 2000};
  m.l = {-4, -4};
  m.u = {1, -2};
  m.colTypes = "CI";
  m.rowTypes = "GGG";
  m.b = {-15000, -24000, -8000};
  m.a = {{4000, 0}, {-3000, 4000}, {0, 2000}};
  m.q = {{-1, 0, 0, 5000}, {-1, 0, 1, -4000}, {-1, 1, 1, 5000},
         {0, 0, 0, -4000}, {0, 0, 1, 4000},   {0, 1, 1, -4000},
         {1, 0, 0, -8000}, {1, 0, 1, 2000},   {1, 1, 1, -1000}};
  m.optimum = -8870.75142;
  return m;
}

// Two integer and two continuous columns; the reported point missed row 1 (right-hand
// side 121000) by 1.42 at an objective 0.09 above the optimum.
QcModel four_column_model() {
  QcModel m;
  m.name = "four columns";
  m.c = {-6000, 6000, -5000, -2000};
  m.l = {0, 0, -5, -4};
  m.u = {2, 2, -2, 2};
  m.colTypes = "CCII";
  m.rowTypes = "LLLG";
  m.b = {40000, 121000, -14000, 1000};
  m.a = {{0, -1000, 0, -3000}, {-4000, -1000, 4000, 0}, {0, 0, 3000, -1000}, {4000, 2000, 0, 0}};
  m.q = {{-1, 0, 0, 4000}, {-1, 0, 1, 4000},  {-1, 1, 1, 4000},
         {0, 0, 0, 4000},  {0, 0, 2, -2000},  {0, 0, 3, -4000}, {0, 2, 2, 1000}, {0, 2, 3, 2000},
         {0, 3, 3, 4000},  {1, 0, 0, 9000},   {1, 0, 1, -4000}, {1, 0, 2, 2000}, {1, 0, 3, -4000},
         {1, 1, 1, 13000}, {1, 1, 2, 6000},   {1, 1, 3, 3000},  {1, 2, 2, 16000}, {1, 2, 3, -6000},
         {1, 3, 3, 13000}};
  m.optimum = 34377.82844;
  return m;
}

// Presolve fixes the integer column and leaves one continuous column; the barrier's
// point of that model missed row 0 (right-hand side -122000) by 0.014.
QcModel presolved_continuous_model() {
  QcModel m;
  m.name = "presolved to continuous";
  m.c = {2000, -3000};
  m.l = {-5, 0};
  m.u = {-4, 6};
  m.colTypes = "IC";
  m.rowTypes = "GGL";
  m.b = {-122000, -3000, 8000};
  m.a = {{0, -3000}, {2000, 1000}, {0, 1000}};
  m.q = {{-1, 0, 0, 1000}, {-1, 0, 1, 1000}, {-1, 1, 1, 1000}, {0, 1, 1, -8000}};
  m.optimum = -22807.93124;
  return m;
}

}  // namespace

TEST(ApiMiqcpReportedPoints, ConvexModelsMeetTheRowsAtTheOptimum) {
  for (const QcModel &m : {two_column_model(), four_column_model(), presolved_continuous_model()}) {
    SCOPED_TRACE(m.name);
    const mipapi::Result r = solve(m);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    ASSERT_EQ(r.x.size(), m.c.size());
    EXPECT_LE(violation(m, r.x), 1e-5);
    EXPECT_NEAR(r.obj, m.optimum, 1e-6 * std::fabs(m.optimum));
    EXPECT_NEAR(r.obj, objective(m, r.x), 1e-6 * std::fabs(m.optimum));
  }
}
