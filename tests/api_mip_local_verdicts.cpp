// Integer models with quadratic rows that are not convex (second-order cones written as
// quadratic rows), whose relaxations go to the local nonlinear solver.  A local solver
// that finds no feasible point of such a relaxation proves nothing: KXsolveMIP must not
// report the model infeasible then, but locally infeasible, an error, or a point.  A
// convex model whose integer points are all infeasible keeps the proven verdict.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "kavor.h"

namespace {

struct QuadModel {
  int sense = KX_MIN;
  std::vector<double> c, l, u, b;
  std::string rowTypes, colTypes;
  std::vector<std::vector<double>> rows;  // dense rows, one entry per column
  std::vector<int> qRow, qCol;            // diagonal quadratic terms of the rows
  std::vector<double> qVal;
};

int load(KXmodel m, const QuadModel &q) {
  const int n = static_cast<int>(q.c.size()), nr = static_cast<int>(q.b.size());
  std::vector<int> beg{0}, idx;
  std::vector<double> val;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < nr; ++i)
      if (q.rows[i][j] != 0) idx.push_back(i), val.push_back(q.rows[i][j]);
    beg.push_back(static_cast<int>(idx.size()));
  }
  int rc = KXloadLPData(m, nr, n, q.sense, 0, q.c.data(), q.b.data(), q.rowTypes.c_str(),
                        static_cast<int>(idx.size()), beg.data(), nullptr, val.data(), idx.data(),
                        q.l.data(), q.u.data());
  if (!rc) rc = KXloadQCData(m, static_cast<int>(q.qVal.size()), q.qRow.data(), q.qCol.data(),
                             q.qCol.data(), q.qVal.data());
  if (!rc) rc = KXloadVarType(m, q.colTypes.c_str());
  return rc;
}

mipapi::Result solve(const QuadModel &q, int topopt, int prelevel, int heuristics) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  int rc = load(m, q);
  if (!rc && topopt >= 0) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_TOPOPT, topopt);
  if (!rc && prelevel >= 0) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, prelevel);
  if (!rc && heuristics == 0) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, 0);
  if (!rc && heuristics == 0) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_PREHEU_LEVEL, 0);
  mipapi::Result r;
  if (rc) r.rc = -100 - rc;
  else r = mipapi::solve(m);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
  return r;
}

// The largest violation of q's rows, bounds and integrality at x.
double violation(const QuadModel &q, const std::vector<double> &x) {
  double v = 0.0;
  for (size_t j = 0; j < q.c.size(); ++j) {
    v = std::max({v, q.l[j] - x[j], x[j] - q.u[j]});
    if (q.colTypes[j] != 'C') v = std::max(v, std::fabs(x[j] - std::round(x[j])));
  }
  for (size_t i = 0; i < q.b.size(); ++i) {
    double a = 0.0;
    for (size_t j = 0; j < q.c.size(); ++j) a += q.rows[i][j] * x[j];
    for (size_t k = 0; k < q.qVal.size(); ++k)
      if (q.qRow[k] == static_cast<int>(i)) a += 0.5 * q.qVal[k] * x[q.qCol[k]] * x[q.qCol[k]];
    const char t = q.rowTypes[i];
    if (t == 'L') v = std::max(v, a - q.b[i]);
    else if (t == 'G') v = std::max(v, q.b[i] - a);
    else v = std::max(v, std::fabs(a - q.b[i]));
  }
  return v;
}

// x0 integer in [0, 3] and the cone x1^2 + x2^2 + x3^2 <= x0^2 as a quadratic row.  At
// x0 = 0 the row's gradient in x0 vanishes, and the local solver stops there without
// a feasible point.  Optimum -19.2983739 at x0 = 3, x2 = 0, x3 = 2, x6 = -2,
// x1 = -sqrt(5), x4 = -1, x5 = 0.3541020 (every integer point enumerated, the rest an
// LP in x1, x4, x5 solved at its vertices).
QuadModel cone_row_model() {
  QuadModel q;
  q.c = {-2, -2, -1, -5, 4, -5, 1};
  q.l = {0, -5, -1, -1, -4, -5, -2};
  q.u = {3, 4, 0, 2, 3, 1, 1};
  q.rowTypes = "LLLL";
  q.b = {3, -3, 0, 0};
  q.rows = {{1, 0, -2, 2, 2, 0, 1}, {0, 3, -2, 0, -3, 2, 0}, {1, 1, 3, 0, 3, -2, -1}, {0, 0, 0, 0, 0, 0, 0}};
  q.qRow = {3, 3, 3, 3};
  q.qCol = {0, 1, 2, 3};
  q.qVal = {-2, 2, 2, 2};
  q.colTypes = "ICIICCI";
  return q;
}

// Convex: x0^2 + x1^2 <= 1 and x0 + x1 >= 1.2 have relaxed points (0.7, 0.7) but no
// integer point; the barrier method proves each relaxation it closes.
QuadModel convex_empty_model() {
  QuadModel q;
  q.c = {1, 1};
  q.l = {-2, -2};
  q.u = {2, 2};
  q.rowTypes = "LG";
  q.b = {1, 1.2};
  q.rows = {{0, 0}, {1, 1}};
  q.qRow = {0, 0};
  q.qCol = {0, 1};
  q.qVal = {2, 2};
  q.colTypes = "II";
  return q;
}

}  // namespace

// The cone-row model's root relaxation ends "locally infeasible": the solve may report
// that, or a feasible point at the optimum, never a proven infeasible model.  The convex
// model stays proven infeasible.
TEST(ApiMipLocalVerdicts, LocallyInfeasibleRelaxationIsNoProofOfInfeasibility) {
  struct Case {
    bool cone;
    int prelevel, heuristics;
  };
  const Case cases[] = {{true, -1, 1}, {true, 0, 1}, {true, -1, 0}, {true, 0, 0}, {false, -1, 1}, {false, 0, 0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.cone ? "cone row" : "convex") + " presolve " + std::to_string(k.prelevel) +
                 " heuristics " + std::to_string(k.heuristics));
    const QuadModel q = k.cone ? cone_row_model() : convex_empty_model();
    const mipapi::Result r = solve(q, -1, k.prelevel, k.heuristics);
    ASSERT_EQ(r.rc, 0);
    if (!k.cone) {
      EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
      continue;
    }
    EXPECT_NE(r.status, KX_STATUS_INFEASIBLE);
    if (r.status == KX_STATUS_LOCAL_INFEASIBLE) continue;
    ASSERT_TRUE(r.status == KX_STATUS_OPTIMAL || r.status == KX_STATUS_LOCAL_OPTIMAL ||
                r.status == KX_STATUS_FEASIBLE)
        << r.status;
    EXPECT_LE(violation(q, r.x), 1e-6);
    EXPECT_GE(r.obj, -19.2983739 - 1e-6);
    if (r.status != KX_STATUS_FEASIBLE) {
      EXPECT_NEAR(r.obj, -19.2983739, 1e-6);
    }
  }
}

// Maximisation with the cone x1^2 + x2^2 + x3^2 <= x0^2 as a quadratic row.  Under
// KX_IPARAM_MIP_TOPOPT 3 the root goes to the nonlinear solver once and its re-solves
// are refused as not convex: the solve ends with KXERR_MODEL_NOT_CONVEX, not with an
// infeasible verdict.  The default root method reaches the optimum 54 at
// (6, -2, 1, -8/3, 0, 1).
TEST(ApiMipLocalVerdicts, RootResolveRefusedAsNotConvexEndsWithTheError) {
  QuadModel q;
  q.sense = KX_MAX;
  q.c = {5, -5, 5, -3, -2, 1};
  q.l = {0, -4, -1, -3, 0, 0};
  q.u = {6, 4, 2, 2, 1, 1};
  q.rowTypes = "LLEL";
  q.b = {-1, 1, -2, 0};
  q.rows = {{0, 0, -3, 1, -1, 2}, {-2, -1, 3, -3, 0, 0}, {0, 1, -3, 0, 0, 3}, {0, 0, 0, 0, 0, 0}};
  q.qRow = {3, 3, 3, 3};
  q.qCol = {0, 1, 2, 3};
  q.qVal = {-2, 2, 2, 2};
  q.colTypes = "CCICBB";
  struct Case {
    int topopt, prelevel, heuristics;
  };
  const Case cases[] = {{3, -1, 1}, {3, 0, 1}, {3, -1, 0}, {0, -1, 1}, {0, 0, 0}};
  for (const Case &k : cases) {
    SCOPED_TRACE("topopt " + std::to_string(k.topopt) + " presolve " + std::to_string(k.prelevel) +
                 " heuristics " + std::to_string(k.heuristics));
    const mipapi::Result r = solve(q, k.topopt, k.prelevel, k.heuristics);
    EXPECT_NE(r.status, KX_STATUS_INFEASIBLE);
    if (k.topopt == 3) {
      EXPECT_EQ(r.rc, KXERR_MODEL_NOT_CONVEX);
      EXPECT_EQ(r.status, KX_STATUS_UNKNOWN);
      continue;
    }
    ASSERT_EQ(r.rc, 0);
    ASSERT_TRUE(r.status == KX_STATUS_OPTIMAL || r.status == KX_STATUS_LOCAL_OPTIMAL) << r.status;
    EXPECT_NEAR(r.obj, 54.0, 1e-6);
    EXPECT_LE(violation(q, r.x), 1e-6);
  }
}
