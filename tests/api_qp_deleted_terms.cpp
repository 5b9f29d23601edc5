// KXoptimizeQP after KXdeleteQCterms: the deleted terms stay in the term arrays until
// they are compacted, and the re-solve must see only the live ones.  Each case solves
// a small QP or MIQP, deletes the quadratic terms of one row (or the objective) and
// re-solves; the optimum and point of the edited model are worked out in the comments.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kavor.h"

namespace {

struct Case {
  const char *name;
  double objQ;      // objective term x0^2 coefficient (value of 1/2 x'Qx: objQ/2 x0^2)
  double rowQ;      // row 0 term: 0.5 rowQ x0^2 <= rhs0
  double rhs0;
  char x0Type;      // 'C' or 'I'
  int deletedRow;   // -1: the objective's terms
  double before, after, x0After;
};

// min -3 x0 - x1 + objQ/2 x0^2, row 0: rowQ/2 x0^2 <= rhs0, row 1: x1 = 1, x in [0, 10].
double objective_on(const Case &c, bool objTermsLive, const double *x) {
  return -3 * x[0] - x[1] + (objTermsLive ? 0.5 * c.objQ * x[0] * x[0] : 0.0);
}

TEST(ApiQpDeletedTerms, ReSolveAfterDeletingQuadraticTermsSeesTheEditedModel) {
  const std::vector<Case> cases = {
      // Before: x0 = 1.5 (inside 0.5 x0^2 <= 2), -4.5 + 2.25 - 1 = -3.25.  After the
      // objective loses x0^2 the LP pushes x0 to the row's limit 2: -6 - 1 = -7.
      {"objective terms, continuous", 2, 1, 2, 'C', -1, -3.25, -7, 2},
      // Before: x0 capped at 1 by 0.5 x0^2 <= 0.5, -3 + 1 - 1 = -3.  After row 0 loses
      // its term it reads 0 <= 0.5 and x0 = 1.5: -4.5 + 2.25 - 1 = -3.25.
      {"row terms, continuous", 2, 1, 0.5, 'C', 0, -3, -3.25, 1.5},
      // Before: x0 integer, 1 or 2 both give -2 - 1 = -3.  After the objective loses
      // x0^2, x0 goes to the row's limit 4 (0.5 x0^2 <= 8): -12 - 1 = -13.
      {"objective terms, integer", 2, 1, 8, 'I', -1, -3, -13, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int e = 0;
    KXenv env = KXcreateEnv(&e);
    ASSERT_NE(env, nullptr);
    KXmodel m = KXcreateModel(env, &e);
    ASSERT_NE(m, nullptr);
    double cost[2] = {-3, -1}, rhs[2] = {c.rhs0, 1}, lb[2] = {0, 0}, ub[2] = {10, 10};
    int beg[3] = {0, 0, 1}, rows[1] = {1};
    double val[1] = {1};
    ASSERT_EQ(KXloadLPData(m, 2, 2, 1, 0, cost, rhs, "LE", 1, beg, nullptr, val, rows, lb, ub), 0);
    int qr[2] = {-1, 0}, qc[2] = {0, 0};
    double qv[2] = {c.objQ, c.rowQ};
    ASSERT_EQ(KXloadQCData(m, 2, qr, qc, qc, qv), 0);
    const char types[3] = {c.x0Type, 'C', 0};
    ASSERT_EQ(KXloadVarType(m, types), 0);
    const bool integer = c.x0Type != 'C';
    auto solve = [&](double *obj, double *x) {
      int st = 0;
      ASSERT_EQ(KXoptimizeQP(m, &st), 0);
      ASSERT_EQ(st, KX_STATUS_OPTIMAL);
      ASSERT_EQ(KXgetInfo(m, integer ? KX_DINFO_MIP_OBJ : KX_DINFO_POBJ, obj), 0);
      ASSERT_EQ(integer ? KXgetMIPPrimalSolution(m, x) : KXgetPrimalSolution(m, x), 0);
    };
    double obj = 0, x[2] = {0, 0};
    solve(&obj, x);
    EXPECT_NEAR(obj, c.before, 1e-6);

    int row = c.deletedRow;
    ASSERT_EQ(KXdeleteQCterms(m, 1, &row), 0);
    solve(&obj, x);
    EXPECT_NEAR(obj, c.after, 1e-6);
    EXPECT_NEAR(x[0], c.x0After, 1e-5);
    EXPECT_NEAR(x[1], 1.0, 1e-6);
    // The reported objective is the edited model's value at the reported point.
    EXPECT_NEAR(obj, objective_on(c, c.deletedRow != -1, x), 1e-6);
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
}

}  // namespace
