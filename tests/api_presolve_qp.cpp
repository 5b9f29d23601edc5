// Presolve on the quadratic road: small QPs with a fixed column inside the quadratic
// terms and a singleton row, solved by the barrier with presolve on and off.  The
// presolved solve must reduce the model and report the same objective, x, duals,
// slacks and reduced costs as the unreduced one; the reduced costs must hold the
// quadratic gradient (d = c + Q0 x - A'y - sum y_k Qk x) and the objective its
// quadratic part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

constexpr double INF = 1e30;

using Term = kxtest::QuadTerm;

struct Case {
  const char *name;
  int sense;
  std::vector<std::vector<double>> a;  // dense rows
  std::string types;
  std::vector<double> b, c, l, u;
  std::vector<Term> quad;
};

struct Result {
  int rc = -1, status = -1, rdVars = -1;
  double obj = 0.0, dobj = 0.0;
  std::vector<double> x, y, s, d;
};

Result solve(const Case &k, int level) {
  Result r;
  EnvModel f;
  const int rows = static_cast<int>(k.b.size()), n = static_cast<int>(k.c.size());
  EXPECT_EQ(kxtest::load(f.model, kxtest::DenseLp{k.sense, 0.25, k.c, k.l, k.u, k.b, k.types, k.a}),
            0);
  EXPECT_EQ(kxtest::load_quad_terms(f.model, k.quad), 0);
  EXPECT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_LP_PRELEVEL, level), 0);
  r.rc = KXoptimize(f.model, KX_METHOD_BARRIER, &r.status);
  EXPECT_EQ(KXgetInfo(f.model, KX_DINFO_POBJ, &r.obj), 0);
  EXPECT_EQ(KXgetInfo(f.model, KX_DINFO_DOBJ, &r.dobj), 0);
  EXPECT_EQ(KXgetInfo(f.model, KX_IINFO_NUM_RDVARS, &r.rdVars), 0);
  r.x.resize(n);
  r.d.resize(n);
  r.y.resize(rows);
  r.s.resize(rows);
  EXPECT_EQ(KXgetPrimalSolution(f.model, r.x.data()), 0);
  EXPECT_EQ(KXgetDualSolution(f.model, r.y.data()), 0);
  EXPECT_EQ(KXgetSlacks(f.model, r.s.data()), 0);
  EXPECT_EQ(KXgetReducedCosts(f.model, r.d.data()), 0);
  return r;
}

std::vector<Case> cases() {
  // Columns x0, x1 carry the quadratic form; x2 is fixed at 1.5 and coupled to x1 by a
  // product term (presolve fixes it and moves its products into x1's cost and the
  // objective constant); x3 is linear and bounded by
  // the singleton row 2 x3 <= 4; x4 is a linear column fixed at 0.5 and x5 a linear
  // column pinned by the singleton equality 3 x5 = 1.5.
  const Case base{"objective",
                  KX_MIN,
                  {{1, 1, 1, 1, 2, 1}, {1, -1, 0, 0, -1, 0}, {0, 0, 0, 2, 0, 0}, {0, 0, 0, 0, 0, 3}},
                  "GLLE",
                  {6, 1, 4, 1.5},
                  {-1, -2, 3, -1, 2, -1},
                  {0, -INF, 1.5, 0, 0.5, -INF},
                  {INF, INF, 1.5, 10, 0.5, INF},
                  {{-1, 0, 0, 2.0}, {-1, 0, 1, 0.5}, {-1, 1, 1, 4.0}, {-1, 1, 2, 1.0},
                   {-1, 2, 2, 3.0}}};
  // The same model as a maximisation of the negated objective.
  const auto maximised = [](Case k, const char *name) {
    k.name = name;
    k.sense = KX_MAX;
    for (double &v : k.c) v = -v;
    for (Term &t : k.quad) t.q = -t.q;
    return k;
  };
  const Case maximise = maximised(base, "maximise");
  // A convex quadratic row in which the fixed column's square moves into the rhs.
  Case qrow = base;
  qrow.name = "quadratic_row";
  qrow.a.push_back({1, 0, 1, 0, 0, 0});
  qrow.types += "L";
  qrow.b.push_back(5.0);
  const int qk = static_cast<int>(qrow.b.size()) - 1;
  qrow.quad.push_back({qk, 0, 0, 2.0});
  qrow.quad.push_back({qk, 1, 1, 2.0});
  qrow.quad.push_back({qk, 2, 2, 2.0});
  // A quadratic column pinned by a singleton equality: x1 (free, in rows 0 and 1 and in
  // three products) must be 0.7.  Its row's dual has to absorb the quadratic gradient.
  Case single = base;
  single.name = "singleton_objective";
  single.a.push_back({0, 1, 0, 0, 0, 0});
  single.types += "E";
  single.b.push_back(0.7);
  const Case singleMax = maximised(single, "singleton_maximise");
  // The same in a quadratic row: x0 (in the objective's square and in the row's) is
  // pinned at 0.3 by 2.5 x0 = 0.75; the row keeps x1's square and loses x0's and x2's.
  Case singleRow = qrow;
  singleRow.name = "singleton_quadratic_row";
  singleRow.a.push_back({2.5, 0, 0, 0, 0, 0});
  singleRow.types += "E";
  singleRow.b.push_back(0.75);
  // A product of two fixed columns in a quadratic row, one fixed by its bounds and one
  // by a singleton row: x0 pinned at 0.2, x2 fixed at 1.5, the row's term
  // x0 x2 moves into its right-hand side and x0 x1 into x1's coefficient there.
  Case pair = qrow;
  pair.name = "fixed_pair_in_row";
  pair.quad.push_back({qk, 0, 2, 0.5});
  pair.quad.push_back({qk, 0, 1, 0.25});
  pair.a.push_back({1, 0, 0, 0, 0, 0});
  pair.types += "E";
  pair.b.push_back(0.2);
  return {base, maximise, qrow, single, singleMax, singleRow, pair};
}

// Columns of quadratic terms that presolve must take out: x2 (bounds met) in every
// case, and the column of the singleton equality in the cases that have one.
std::vector<int> fixed_quadratic_columns(const Case &k) {
  const std::string name = k.name;
  if (name.rfind("singleton_objective", 0) == 0 || name == "singleton_maximise") return {1, 2};
  if (name == "singleton_quadratic_row" || name == "fixed_pair_in_row") return {0, 2};
  return {2};
}

// Reduced costs and slacks from the case's data at the reported point.
void expect_conditions(const Case &k, const Result &r) {
  const int rows = static_cast<int>(k.b.size()), n = static_cast<int>(k.c.size());
  std::vector<double> d(k.c), act(rows, 0.0);
  double obj = 0.25;
  for (int j = 0; j < n; ++j) {
    obj += k.c[j] * r.x[j];
    for (int i = 0; i < rows; ++i) {
      act[i] += k.a[i][j] * r.x[j];
      d[j] -= k.a[i][j] * r.y[i];
    }
  }
  for (const Term &t : k.quad) {
    const double w = t.row < 0 ? 1.0 : -r.y[t.row];
    const double v = t.i == t.j ? 0.5 * t.q * r.x[t.i] * r.x[t.i] : t.q * r.x[t.i] * r.x[t.j];
    if (t.row < 0) obj += v;
    else act[t.row] += v;
    if (t.i == t.j) {
      d[t.i] += w * t.q * r.x[t.i];
    } else {
      d[t.i] += w * t.q * r.x[t.j];
      d[t.j] += w * t.q * r.x[t.i];
    }
  }
  EXPECT_NEAR(r.obj, obj, 1e-6) << k.name;
  for (int j = 0; j < n; ++j) EXPECT_NEAR(r.d[j], d[j], 1e-6) << k.name << " column " << j;
  for (int i = 0; i < rows; ++i)
    EXPECT_NEAR(r.s[i], k.b[i] - act[i], 1e-6) << k.name << " row " << i;
}

TEST(PresolveQp, PresolvedSolveMatchesUnreduced) {
  for (const Case &k : cases()) {
    const Result full = solve(k, 0), pre = solve(k, 126);
    ASSERT_EQ(full.rc, 0) << k.name;
    ASSERT_EQ(pre.rc, 0) << k.name;
    EXPECT_EQ(full.status, KX_STATUS_OPTIMAL) << k.name;
    EXPECT_EQ(pre.status, KX_STATUS_OPTIMAL) << k.name;
    // The fixed linear column x4, the singleton row's column x5 and the fixed columns
    // of quadratic terms leave the model.
    const int removed = 2 + static_cast<int>(fixed_quadratic_columns(k).size());
    EXPECT_LE(pre.rdVars, static_cast<int>(k.c.size()) - removed) << k.name;
    for (int j : fixed_quadratic_columns(k)) {
      EXPECT_GE(pre.x[j], k.l[j] - 1e-9) << k.name << " x" << j;
      EXPECT_LE(pre.x[j], k.u[j] + 1e-9) << k.name << " x" << j;
    }
    EXPECT_NEAR(pre.obj, full.obj, 1e-6) << k.name;
    // The dual objective of the mapped-back solution closes the gap.
    EXPECT_NEAR(pre.dobj, pre.obj, 1e-6) << k.name;
    for (size_t j = 0; j < k.c.size(); ++j) {
      EXPECT_NEAR(pre.x[j], full.x[j], 1e-6) << k.name << " x" << j;
      EXPECT_NEAR(pre.d[j], full.d[j], 1e-6) << k.name << " d" << j;
    }
    for (size_t i = 0; i < k.b.size(); ++i) {
      EXPECT_NEAR(pre.y[i], full.y[i], 1e-6) << k.name << " y" << i;
      EXPECT_NEAR(pre.s[i], full.s[i], 1e-6) << k.name << " s" << i;
    }
    expect_conditions(k, full);
    expect_conditions(k, pre);
  }
}

}  // namespace
