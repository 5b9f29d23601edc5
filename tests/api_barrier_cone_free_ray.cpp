// A cone model whose objective falls without end along free columns that sit in
// equality rows only (no cone or bound holds them) is unbounded when its constraints
// have a point.  The barrier's linear systems are singular along such a direction, so
// its iterations collapse without forming the ray: the verdict has to come from a ray
// found on the data and checked there, and the direction handed back must be one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

constexpr double kInf = 1e30;

struct FreeRayModel {
  const char *what;
  std::vector<double> c, l, u;
  std::vector<double> rows;  // dense, one row after the other; all rows are equalities
  std::vector<double> rhs;
  const char *coneTypes;
  std::vector<int> coneBeg, coneCols;
  int status;        // the right answer
  double objective;  // its optimum when optimal
};

// Columns t, w, f1, f2: t >= |w| with t fixed at 1.5, row w + 2 f1 - f2 = 1.  Along
// (f1, f2) = -(1, 2) the row holds and the costs (-1, 1) fall by 1 per unit.
const FreeRayModel kCases[] = {
    {"cone t >= |w|, t = 1.5, free f1, f2 through the row, costs falling along them",
     {0, -1, -1, 1}, {1.5, -kInf, -kInf, -kInf}, {1.5, kInf, kInf, kInf}, {0, 1, 2, -1}, {1},
     "Q", {0, 2}, {0, 1}, KX_STATUS_UNBOUNDED, 0.0},
    // Columns x2, x4, x6, x7: |x2| <= x4 = 1.396..., row
    // -0.8 x2 - 0.1 x4 - 2.4545... x6 + 2.7 x7 = -4.357...; (x6, x7) = (1, 0.909...)
    // keeps the row and lowers the objective by 0.972 per unit.
    {"cone |x2| <= x4 fixed, free x6, x7 through the row",
     {-1.9, 1.7, -1.5233055165406491, 0.60608589405395552},
     {-kInf, 1.3964344647632538, -kInf, -kInf}, {kInf, 1.3964344647632538, kInf, kInf},
     {-0.8, -0.1, -2.4545454545454546, 2.7}, {-4.3578252646581443}, "Q", {0, 2}, {1, 0},
     KX_STATUS_UNBOUNDED, 0.0},
    // Columns t1, t2, w, f1, f2: 2 t1 t2 >= w^2 with t1 = 1, t2 in [0, 2]; row
    // w + 2 f1 - f2 = 1 as above.
    {"rotated cone with t1 = 1, free f1, f2 through the row", {0, 0, -1, -1, 1},
     {1, 0, -kInf, -kInf, -kInf}, {1, 2, kInf, kInf, kInf}, {0, 0, 1, 2, -1}, {1}, "R",
     {0, 3}, {0, 1, 2}, KX_STATUS_UNBOUNDED, 0.0},
    // Costs of f1, f2 that the row prices (y = -0.5): the objective is -0.5 - 0.5 w,
    // least at w = t = 1.5.
    {"the first model with costs the row prices", {0, -1, -1, 0.5},
     {1.5, -kInf, -kInf, -kInf}, {1.5, kInf, kInf, kInf}, {0, 1, 2, -1}, {1}, "Q", {0, 2},
     {0, 1}, KX_STATUS_OPTIMAL, -1.25},
    // w fixed at 2 beyond t = 1.5: no point, whatever the free columns do.
    {"the first model with w = 2 beyond t = 1.5", {0, -1, -1, 1}, {1.5, 2, -kInf, -kInf},
     {1.5, 2, kInf, kInf}, {0, 1, 2, -1}, {1}, "Q", {0, 2}, {0, 1}, KX_STATUS_INFEASIBLE,
     0.0},
};

void load(KXmodel m, const FreeRayModel &fm) {
  const int n = static_cast<int>(fm.c.size()), rows = static_cast<int>(fm.rhs.size());
  std::vector<int> beg{0}, idx;
  std::vector<double> val;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < rows; ++i)
      if (fm.rows[i * n + j] != 0.0) idx.push_back(i), val.push_back(fm.rows[i * n + j]);
    beg.push_back(static_cast<int>(idx.size()));
  }
  const std::string types(static_cast<size_t>(rows), 'E');
  ASSERT_EQ(KXloadLPData(m, rows, n, KX_MIN, 0.0, fm.c.data(), fm.rhs.data(), types.c_str(),
                         static_cast<int>(idx.size()), beg.data(), nullptr, val.data(),
                         idx.data(), fm.l.data(), fm.u.data()),
            0);
  const int cones = static_cast<int>(fm.coneBeg.size()) - 1;
  ASSERT_EQ(KXloadConeData(m, cones, fm.coneTypes, fm.coneBeg.data(), fm.coneCols.data()), 0);
}

// How far the direction d (largest entry one) is from a ray of unboundedness: the
// objective must fall, every (equality) row hold, fixed columns stay, cones hold.
void expect_ray(const FreeRayModel &fm, std::vector<double> d) {
  const int n = static_cast<int>(fm.c.size()), rows = static_cast<int>(fm.rhs.size());
  double big = 0.0;
  for (double v : d) big = std::max(big, std::fabs(v));
  ASSERT_GT(big, 0.0);
  for (double &v : d) v /= big;
  double cd = 0.0;
  for (int j = 0; j < n; ++j) cd += fm.c[j] * d[j];
  EXPECT_LT(cd, -1e-3);
  for (int i = 0; i < rows; ++i) {
    double ad = 0.0;
    for (int j = 0; j < n; ++j) ad += fm.rows[i * n + j] * d[j];
    EXPECT_NEAR(ad, 0.0, 1e-7) << "row " << i;
  }
  for (int j = 0; j < n; ++j) {
    if (fm.l[j] > -kInf) {
      EXPECT_GE(d[j], -1e-7) << "column " << j;
    }
    if (fm.u[j] < kInf) {
      EXPECT_LE(d[j], 1e-7) << "column " << j;
    }
  }
  for (size_t k = 0; k + 1 < fm.coneBeg.size(); ++k) {
    const int b = fm.coneBeg[k], e = fm.coneBeg[k + 1];
    double rest = 0.0;
    for (int p = b + (fm.coneTypes[k] == 'Q' ? 1 : 2); p < e; ++p)
      rest += d[fm.coneCols[p]] * d[fm.coneCols[p]];
    if (fm.coneTypes[k] == 'Q')
      EXPECT_GE(d[fm.coneCols[b]] - std::sqrt(rest), -1e-7) << "cone " << k;
    else
      EXPECT_GE(2.0 * d[fm.coneCols[b]] * d[fm.coneCols[b + 1]] - rest, -1e-7) << "cone " << k;
  }
}

TEST(BarrierConeFreeRay, VerdictsOnFreeColumnsOutsideTheCones) {
  for (const FreeRayModel &fm : kCases) {
    for (int presolve : {0, 126}) {
      SCOPED_TRACE(testing::Message() << fm.what << ", presolve " << presolve);
      EnvModel em;
      load(em.model, fm);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, presolve), 0);
      int status = -1;
      const int rc = KXoptimize(em.model, KX_METHOD_BARRIER, &status);
      EXPECT_EQ(status, fm.status) << "result " << rc;
      if (status != fm.status) continue;
      EXPECT_EQ(rc, 0);
      std::vector<double> x(fm.c.size(), 0.0);
      ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
      if (status == KX_STATUS_UNBOUNDED) expect_ray(fm, x);
      if (status == KX_STATUS_OPTIMAL) {
        double obj = 0.0;
        ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
        EXPECT_NEAR(obj, fm.objective, 1e-6);
      }
    }
  }
}

}  // namespace
