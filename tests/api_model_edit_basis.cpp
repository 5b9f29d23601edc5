// The stored basis across additions and deletions, the extreme ray of an unbounded
// LP, and the integrality and feasibility measures of a point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// min -x0 - x1  s.t.  x0 + 2 x1 <= 4,  3 x0 + x1 <= 6,  x in [0, 10].
void load_small(KXmodel m) {
  const double c[2] = {-1, -1}, b[2] = {4, 6}, l[2] = {0, 0}, u[2] = {10, 10};
  const int beg[3] = {0, 2, 4}, rows[4] = {0, 1, 0, 1};
  const double a[4] = {1, 3, 2, 1};
  ASSERT_EQ(KXloadLPData(m, 2, 2, KX_MIN, 0, c, b, "LL", 4, beg, nullptr, a, rows, l, u), 0);
}

int info(KXmodel m, int item) {
  int v = -1;
  EXPECT_EQ(KXgetInfo(m, item, &v), 0);
  return v;
}

TEST(ModelEditBasis, AddedRowsAndColumnsExtendTheBasis) {
  EnvModel f;
  load_small(f.model);
  int st = 0;
  ASSERT_EQ(KXoptimize(f.model, KX_METHOD_DUAL_SIMPLEX, &st), 0);
  ASSERT_EQ(info(f.model, KX_IINFO_BASIC_STATUS), KX_STATUS_BASIC_OPTIMAL);
  // A redundant row: its slack is basic, the basis stays complete.
  const int rb[2] = {0, 2}, rc[2] = {0, 1};
  const double rv[2] = {1, 1}, rhs = 100;
  ASSERT_EQ(KXaddConstraints(f.model, 1, "L", nullptr, rb, rv, rc, &rhs), 0);
  EXPECT_EQ(info(f.model, KX_IINFO_BASIC_STATUS), KX_STATUS_LOADED);
  EXPECT_EQ(info(f.model, KX_IINFO_PRIMAL_STATUS), KX_STATUS_UNKNOWN);
  std::vector<int> cs(3), rs(3);
  ASSERT_EQ(KXgetBasis(f.model, cs.data(), rs.data()), 0);
  EXPECT_GE(rs[2], 0);
  // A column that does not pay: nonbasic at its lower bound.
  const double cost = 5;
  ASSERT_EQ(KXaddVariables(f.model, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &cost,
                           nullptr, nullptr),
            0);
  ASSERT_EQ(KXgetBasis(f.model, cs.data(), rs.data()), 0);
  EXPECT_EQ(cs[2], KX_BASTYPE_ATLO);
  // The next solve starts from that basis and is done at once.
  ASSERT_EQ(KXoptimize(f.model, KX_METHOD_DUAL_SIMPLEX, &st), 0);
  EXPECT_EQ(st, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_LE(info(f.model, KX_IINFO_SIM_ITER), 1);
  double obj = 0;
  ASSERT_EQ(KXgetInfo(f.model, KX_DINFO_POBJ, &obj), 0);
  EXPECT_NEAR(obj, -2.8, 1e-9);
  // Deleting the row with the basic slack keeps a basis; deleting a row with a
  // nonbasic slack (a binding row) withdraws it.
  const int r2 = 2, r0 = 0;
  ASSERT_EQ(KXdeleteConstraints(f.model, 1, &r2), 0);
  EXPECT_EQ(info(f.model, KX_IINFO_BASIC_STATUS), KX_STATUS_LOADED);
  ASSERT_EQ(KXoptimize(f.model, KX_METHOD_DUAL_SIMPLEX, &st), 0);
  ASSERT_EQ(KXdeleteConstraints(f.model, 1, &r0), 0);
  EXPECT_EQ(info(f.model, KX_IINFO_BASIC_STATUS), KX_STATUS_UNLOADED);
  // Deleting a basic column withdraws the basis as well.
  ASSERT_EQ(KXoptimize(f.model, KX_METHOD_DUAL_SIMPLEX, &st), 0);
  ASSERT_EQ(KXgetBasis(f.model, cs.data(), rs.data()), 0);
  int basic = -1;
  for (int j = 0; j < 3; ++j)
    if (cs[j] >= 0) basic = j;
  ASSERT_GE(basic, 0);
  ASSERT_EQ(KXdeleteVariables(f.model, 1, &basic), 0);
  EXPECT_EQ(info(f.model, KX_IINFO_BASIC_STATUS), KX_STATUS_UNLOADED);
}

TEST(ModelEditBasis, ExtremeRayOfAnUnboundedLp) {
  EnvModel f;
  // max x0 + x1 s.t. x0 - x1 <= 1, -x0 + x1 <= 2, x >= 0 (unbounded along (1, 1)).
  const double c[2] = {1, 1}, b[2] = {1, 2}, l[2] = {0, 0}, u[2] = {1e30, 1e30};
  const int beg[3] = {0, 2, 4}, rows[4] = {0, 1, 0, 1};
  const double a[4] = {1, -1, -1, 1};
  ASSERT_EQ(KXloadLPData(f.model, 2, 2, KX_MAX, 0, c, b, "LL", 4, beg, nullptr, a, rows, l, u), 0);
  // The ray comes from the simplex's last basis, so presolve must not settle the model.
  ASSERT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int st = 0;
  KXoptimize(f.model, KX_METHOD_PRIMAL_SIMPLEX, &st);
  ASSERT_EQ(st, KX_STATUS_UNBOUNDED);
  int index = -99;
  double d[2] = {0, 0}, r[2] = {0, 0};
  ASSERT_EQ(KXgetExtremeRay(f.model, &index, d, r), 0);
  // A ray: A d + s = 0 for the slack part, d >= 0, and the objective grows.
  EXPECT_NEAR(d[0] - d[1] + r[0], 0, 1e-9);
  EXPECT_NEAR(-d[0] + d[1] + r[1], 0, 1e-9);
  EXPECT_GT(d[0] + d[1], 0);
  EXPECT_GE(d[0], -1e-12);
  EXPECT_GE(d[1], -1e-12);
  EXPECT_NE(index, -99);
  EXPECT_EQ(KXgetExtremeRay(f.model, nullptr, nullptr, nullptr), KXERR_ILLEGAL_NULL_POINTER);
}

TEST(ModelEditBasis, ExtremeRayOfAScaledUnboundedLp) {
  // Badly scaled rows and columns, 'L' and 'G' rows and a column with only an upper
  // bound; the model is unbounded: the returned ray must satisfy A d + s = 0 with the
  // row parts signed as the slacks, respect the bounds' directions and improve.
  EnvModel f;
  const int m = 6, n = 8;
  std::vector<double> c(n), l(n, 0.0), u(n, 1e30), a;
  std::vector<int> beg, rows;
  std::string types;
  std::vector<double> b(m);
  for (int i = 0; i < m; ++i) {
    types += i % 2 ? 'G' : 'L';
    b[i] = (i % 2 ? -1.0 : 1.0) * std::pow(10.0, i - 2);
  }
  for (int j = 0; j < n; ++j) {
    c[j] = (j == 0) ? 0.5 : -1.0 - j;  // minimise: column 0 pays nothing to grow
    beg.push_back(static_cast<int>(rows.size()));
    for (int i = 0; i < m; ++i) {
      if ((i + j) % 3 == 2) continue;
      // Column 0 moves every 'L' row down and every 'G' row up; others at random.
      const double scale = std::pow(10.0, (i % 3) - 1) * std::pow(10.0, (j % 4) - 2);
      double v = ((i * 7 + j * 3) % 5 - 2) * scale;
      if (j == 1) v = (i % 2 ? 1.0 : -1.0) * scale;
      if (v == 0.0) continue;
      rows.push_back(i);
      a.push_back(v);
    }
  }
  l[3] = -1e30;
  u[3] = 4;
  c[3] = 2;  // minimising pushes column 3 down, but rows bound it
  for (int j = 2; j < n; ++j) u[j] = j == 3 ? 4 : 5;  // only column 1 may run away
  u[0] = 3;
  beg.push_back(static_cast<int>(rows.size()));
  ASSERT_EQ(KXloadLPData(f.model, m, n, KX_MIN, 0, c.data(), b.data(), types.c_str(),
                         static_cast<int>(a.size()), beg.data(), nullptr, a.data(), rows.data(),
                         l.data(), u.data()),
            0);
  ASSERT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int st = 0;
  KXoptimize(f.model, KX_METHOD_PRIMAL_SIMPLEX, &st);
  ASSERT_EQ(st, KX_STATUS_UNBOUNDED);
  int index = 0;
  std::vector<double> d(n), r(m);
  ASSERT_EQ(KXgetExtremeRay(f.model, &index, d.data(), r.data()), 0);
  std::vector<double> act(m, 0.0);
  for (int j = 0; j < n; ++j)
    for (int k = beg[j]; k < beg[j + 1]; ++k) act[rows[k]] += a[k] * d[j];
  double cd = 0;
  for (int j = 0; j < n; ++j) cd += c[j] * d[j];
  for (int i = 0; i < m; ++i) {
    const double slackSign = types[i] == 'G' ? -1.0 : 1.0;
    EXPECT_NEAR(act[i] + slackSign * r[i], 0.0, 1e-8 * (1 + std::fabs(act[i]))) << "row " << i;
    EXPECT_GE(r[i], -1e-9) << "slack direction of row " << i;
  }
  EXPECT_LT(cd, 0.0);
}

TEST(ModelEditBasis, IntegralityAndFeasibilityMeasures) {
  EnvModel f;
  load_small(f.model);
  ASSERT_EQ(KXloadVarType(f.model, "II"), 0);
  double pi = -1, pf = -1;
  EXPECT_EQ(KXcalinfeasMIPsolution(f.model, &pi, &pf, nullptr), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(pi, 0);
  EXPECT_EQ(pf, 0);
  const double x1[2] = {2.5, -2.7};
  ASSERT_EQ(KXcalinfeasMIPsolution(f.model, &pi, &pf, x1), 0);
  EXPECT_NEAR(pi, 0.5, 1e-12);
  EXPECT_NEAR(pf, 2.7, 1e-12);  // the bound violation of column 1
  // A point within the bounds that violates row 0 (x0 + 2 x1 <= 4) by 0.2.
  const double x2[2] = {0.2, 2.0};
  ASSERT_EQ(KXcalinfeasMIPsolution(f.model, &pi, &pf, x2), 0);
  EXPECT_NEAR(pf, 0.2, 1e-12);
  EXPECT_NEAR(pi, 0.2, 1e-12);
  const double x3[2] = {3e8, 0};
  ASSERT_EQ(KXcalinfeasMIPsolution(f.model, &pi, &pf, x3), 0);
  EXPECT_EQ(pi, 0);
}

}  // namespace
