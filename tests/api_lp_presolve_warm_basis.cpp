// An LP edited after a solve keeps the solve's basis (basis status 14), and presolve
// carries that basis: a column basic in it is never fixed and no row or column that the
// basis names is merged away.  So the edited model may keep rows that presolve of a
// fresh copy removes.  What presolve does must follow from the data and that basis
// alone: a fresh copy given the same basis presolves alike (the same answer, or the same
// refusal of a method the LP driver does not run), and the simplex and barrier answers
// agree with a fresh copy without any basis.
//
// The model, after its edits (min x0 - 2 x1 - x2):
//   3 x0 -   x1        >= 1
//  (free row)   -4 x1
//   3 x0 + 4 x1         = 18
//   3 x0        + 5 x2 >= 14
//   3 x0               <= 9
//   x0 >= 0, 2 <= x1 <= 5, 0 <= x2 <= 6
// Optimum x2 = 6, x0 = 22/15 (row 0 tight), x1 = (18 - 3 x0) / 4: objective -34/3.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

constexpr double kOptimum = -34.0 / 3.0;

// The model as first loaded: row 1 is a >= row, x1 >= -2, costs (1, -3, 1).
void load_first(KXmodel m) {
  const double c[] = {1, -3, 1}, b[] = {1, -15, 18, 14, 9};
  const double l[] = {0, -2, 0}, u[] = {1e30, 5, 6};
  const int beg[] = {0, 4, 7, 8}, idx[] = {0, 2, 3, 4, 0, 1, 2, 3};
  const double val[] = {3, 3, 3, 3, -1, -4, 4, 5};
  ASSERT_EQ(KXloadLPData(m, 5, 3, KX_MIN, 0.0, c, b, "GGEGL", 8, beg, nullptr, val, idx, l, u), 0);
}

// The edits made after the first solve.
void edit(KXmodel m) {
  const int col1 = 1, row1 = 1, cols[] = {1, 2};
  const double lb = 2.0, costs[] = {-2, -1};
  ASSERT_EQ(KXmodifyLowerBounds(m, 1, &col1, &lb), 0);
  ASSERT_EQ(KXmodifyConstraintType(m, 1, &row1, "N"), 0);
  ASSERT_EQ(KXmodifyObjective(m, 2, cols, costs), 0);
}

struct Outcome {
  int rc = -1, status = -1;
  double obj = NAN;
};

Outcome solve(KXmodel m, int method) {
  Outcome o;
  o.rc = KXoptimize(m, method, &o.status);
  if (o.rc == 0 && (o.status == KX_STATUS_OPTIMAL || o.status == KX_STATUS_BASIC_OPTIMAL)) {
    EXPECT_EQ(KXgetObjective(m, &o.obj), 0);
  }
  return o;
}

// The edited model with its kept basis; *basis receives that basis for a fresh copy.
void edited_after_solve(KXmodel m, std::vector<int> *cols, std::vector<int> *rows) {
  load_first(m);
  int status = -1;
  ASSERT_EQ(KXoptimize(m, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  edit(m);
  int bs = -1;
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_BASIC_STATUS, &bs), 0);
  ASSERT_EQ(bs, KX_STATUS_LOADED);
  cols->assign(3, 0);
  rows->assign(5, 0);
  ASSERT_EQ(KXgetBasis(m, cols->data(), rows->data()), 0);
}

void fresh(KXmodel m, const std::vector<int> *cols, const std::vector<int> *rows) {
  load_first(m);
  edit(m);
  if (cols) {
    ASSERT_EQ(KXloadBasis(m, cols->data(), rows->data()), 0);
  }
}

TEST(LpPresolveWarmBasis, EditedModelPresolvesAsACopyWithItsBasis) {
  for (int method : {KX_METHOD_AUTO, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX,
                     KX_METHOD_BARRIER, KX_METHOD_NLP}) {
    SCOPED_TRACE(method);
    EnvModel warm, withBasis, cold;
    std::vector<int> cols, rows;
    edited_after_solve(warm.model, &cols, &rows);
    fresh(withBasis.model, &cols, &rows);
    fresh(cold.model, nullptr, nullptr);
    const Outcome w = solve(warm.model, method), b = solve(withBasis.model, method);
    const Outcome c = solve(cold.model, method);
    // Same data, same basis: the same answer or the same refusal.
    EXPECT_EQ(w.rc, b.rc);
    EXPECT_EQ(w.status, b.status);
    if (w.rc == 0) {
      EXPECT_NEAR(w.obj, kOptimum, 1e-9);
    }
    if (b.rc == 0) {
      EXPECT_NEAR(b.obj, kOptimum, 1e-9);
    }
    // Without a basis presolve removes the whole model, so even the method the LP driver
    // does not run is answered.
    EXPECT_EQ(c.rc, 0);
    EXPECT_NEAR(c.obj, kOptimum, 1e-9);
    // Every method the LP driver runs answers on the edited model as on the fresh copy.
    if (method != KX_METHOD_NLP) {
      EXPECT_EQ(w.rc, 0);
      EXPECT_NEAR(w.obj, kOptimum, 1e-9);
    }
    // A second call on the unchanged model, which reuses the kept presolve record,
    // answers as the first.
    const Outcome w2 = solve(warm.model, method);
    EXPECT_EQ(w2.rc, w.rc);
    if (w2.rc == 0) {
      EXPECT_NEAR(w2.obj, kOptimum, 1e-9);
    }
  }
}

}  // namespace
