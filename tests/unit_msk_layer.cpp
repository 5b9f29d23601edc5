// The interior-point layer's own calls: parameters by name, the convexity check of
// quadratic parts, basic solutions and solves with their basis (KLU).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/msk/msk.h"

namespace {

// Calls the interior-point layer directly on small hand-made problems. A Layer owns one
// environment and one task, and the tests with a problem load it through MSK_inputdata before
// checking convexity or optimising. The basis calls depend on order: MSK_initbasissolve fails
// until an optimisation has left a basis, its heads tell which variable sits at each position, and
// a later coefficient change makes MSK_solvewithbasis fail again.
constexpr double kInf = 1e30;

struct Layer {
  MSKenv_t env = nullptr;
  MSKtask_t task = nullptr;
  Layer() {
    MSK_makeenv(&env, nullptr, nullptr, nullptr, nullptr);
    MSK_initenv(env);
    MSK_maketask(env, 0, 0, &task);
  }
  ~Layer() {
    // The task was made in this environment, so it is deleted first.
    MSK_deletetask(&task);
    MSK_deleteenv(&env);
  }
};

TEST(MskLayer, EveryParameterNameIsKept) {
  Layer l;
  EXPECT_EQ(MSK_putnaintparam(l.task, "MSK_IPAR_SOME_FUTURE_SETTING", 7), MSK_RES_OK);
  EXPECT_EQ(MSK_putnadouparam(l.task, "MSK_DPAR_ANOTHER_ONE", 2.5), MSK_RES_OK);
  int v = 0;
  double d = 0.0;
  EXPECT_EQ(MSK_getnaintparam(l.task, "MSK_IPAR_SOME_FUTURE_SETTING", &v), MSK_RES_OK);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(MSK_getnadouparam(l.task, "MSK_DPAR_ANOTHER_ONE", &d), MSK_RES_OK);
  EXPECT_EQ(d, 2.5);
  // Putting an unknown name stores it, but reading a name that was never put is an error.
  EXPECT_EQ(MSK_getnaintparam(l.task, "MSK_IPAR_NEVER_SET", &v), MSK_RES_ERR_PARAM_NAME);
  EXPECT_EQ(MSK_putnaintparam(nullptr, "X", 1), MSK_RES_ERR_NULL_TASK);
}

// Two columns with objective terms given by lower-triangle entries.
void quad_task(MSKtask_t t, int sense, const std::vector<double> &q /* q00, q10, q11 */,
               int rowKey, const std::vector<double> &rowQ) {
  // Bound keys are 0 for lower, 1 for upper, 3 for free and 4 for ranged. Both columns have their
  // single entry in row 0, so the linear part of the row is x0 + x1.
  const int bkx[] = {3, 3}, bkc[] = {rowKey}, aptrb[] = {0, 1}, aptre[] = {1, 2}, asub[] = {0, 0};
  const double c[] = {0, 0}, aval[] = {1, 1}, blx[] = {-kInf, -kInf}, bux[] = {kInf, kInf};
  const double blc[] = {-1}, buc[] = {1};
  ASSERT_EQ(MSK_inputdata(t, 1, 2, 1, 2, c, 0.0, aptrb, aptre, asub, aval, bkc, blc, buc, bkx,
                          blx, bux),
            MSK_RES_OK);
  // An entry off the diagonal stands for both symmetric places. The values {1, 2, 1} mean the
  // matrix [1 2; 2 1] with determinant 1 - 4 = -3, hence indefinite; {1, 1, 1} has determinant 0
  // and is semidefinite.
  const int qi[] = {0, 1, 1}, qj[] = {0, 0, 1};
  ASSERT_EQ(MSK_putqobj(t, 3, qi, qj, q.data()), MSK_RES_OK);
  if (!rowQ.empty()) {
    // All three entries belong to row 0.
    const int qk[] = {0, 0, 0};
    ASSERT_EQ(MSK_putqcon(t, 3, qk, qi, qj, rowQ.data()), MSK_RES_OK);
  }
  ASSERT_EQ(MSK_putobjsense(t, sense), MSK_RES_OK);
}

TEST(MskLayer, ConvexityOfObjectiveAndRows) {
  struct Case {
    int sense;
    std::vector<double> q;
    int rowKey;
    std::vector<double> rowQ;
    MSKrescodee expected;
  } cases[] = {
      {1, {2, 1, 2}, 3, {}, MSK_RES_OK},                          // positive definite
      {1, {1, 1, 1}, 3, {}, MSK_RES_OK},                          // semidefinite
      {1, {1, 2, 1}, 3, {}, MSK_RES_ERR_QOBJ_NOT_CONVEX},         // indefinite
      {1, {0, 1, 0}, 3, {}, MSK_RES_ERR_QOBJ_NOT_CONVEX},         // zero diagonal, cross term
      {2, {-2, 0, -1}, 3, {}, MSK_RES_OK},                        // concave maximised
      {2, {2, 0, 1}, 3, {}, MSK_RES_ERR_QOBJ_NOT_CONVEX},         // convex maximised
      {1, {0, 0, 0}, 1, {2, 0, 2}, MSK_RES_OK},                   // convex upper row
      {1, {0, 0, 0}, 0, {2, 0, 2}, MSK_RES_ERR_QCON_NOT_CONVEX},  // convex lower row
      {1, {0, 0, 0}, 0, {-2, 0, -2}, MSK_RES_OK},                 // concave lower row
      {1, {0, 0, 0}, 4, {2, 0, 2}, MSK_RES_ERR_QCON_TWO_SIDED},   // ranged row
  };
  for (const auto &cs : cases) {
    // A new task for each case keeps quadratic terms of one case out of the next.
    Layer l;
    quad_task(l.task, cs.sense, cs.q, cs.rowKey, cs.rowQ);
    EXPECT_EQ(MSK_checkconvexity(l.task), cs.expected) << cs.q[0] << " " << cs.q[1];
    if (cs.expected != MSK_RES_OK) {
      // MSK_optimize has to refuse the problem with the same code as the separate check.
      EXPECT_EQ(MSK_optimize(l.task), cs.expected);
    }
  }
}

TEST(MskLayer, BasisSolvesAgreeWithTheBasis) {
  // min -x0 - x1 - x2 s.t. x0 + 2x1 <= 4, 3x0 + x2 <= 6, x1 + x2 <= 3, 0 <= x <= 10.
  Layer l;
  const int bkx[] = {4, 4, 4}, bkc[] = {1, 1, 1};
  const double c[] = {-1, -1, -1}, blx[] = {0, 0, 0}, bux[] = {10, 10, 10};
  const double blc[] = {-kInf, -kInf, -kInf}, buc[] = {4, 6, 3};
  // Read by columns, the rows are (1, 2, 0), (3, 0, 1) and (0, 1, 1).
  const int aptrb[] = {0, 2, 4}, aptre[] = {2, 4, 6}, asub[] = {0, 1, 0, 2, 1, 2};
  const double aval[] = {1, 3, 2, 1, 1, 1};
  ASSERT_EQ(MSK_inputdata(l.task, 3, 3, 3, 3, c, 0.0, aptrb, aptre, asub, aval, bkc, blc, buc,
                          bkx, blx, bux),
            MSK_RES_OK);
  std::vector<int> head(3, -1);
  // Nothing has been optimised yet, so there is no basis to factor.
  EXPECT_EQ(MSK_initbasissolve(l.task, head.data()), MSK_RES_ERR_NO_BASIS_SOL);
  ASSERT_EQ(MSK_putnaintparam(l.task, "MSK_IPAR_OPTIMIZER", 5), MSK_RES_OK);
  ASSERT_EQ(MSK_optimize(l.task), MSK_RES_OK);
  int def = 0, prosta = 0, solsta = 0;
  ASSERT_EQ(MSK_solutiondef(l.task, 1, &def), MSK_RES_OK);
  ASSERT_EQ(def, 1);
  std::vector<int> skc(3), skx(3);
  ASSERT_EQ(MSK_getsolution(l.task, 1, &prosta, &solsta, skc.data(), skx.data(), nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr),
            MSK_RES_OK);
  EXPECT_EQ(solsta, 1);
  // All three rows are tight at the optimum x = (10, 9, 12) / 7.
  double pobj = 0.0;
  ASSERT_EQ(MSK_getprimalobj(l.task, 1, &pobj), MSK_RES_OK);
  // With x times 7 the rows give 10 + 18 = 28, 30 + 12 = 42 and 9 + 12 = 21, which are 7 times 4,
  // 6 and 3; the objective is minus their sum 10 + 9 + 12 = 31, over 7. Each x lies strictly
  // between 0 and 10, so the three columns fill the basis.
  EXPECT_NEAR(pobj, -31.0 / 7.0, 1e-9);
  ASSERT_EQ(MSK_initbasissolve(l.task, head.data()), MSK_RES_OK);
  // Dense B from the heads: a row slack is +e_i, a column its matrix column.
  double B[3][3] = {};
  for (int k = 0; k < 3; ++k) {
    // Heads below the row count 3 name row slacks, the others a column plus 3. Head 4 is column 1,
    // which puts 2 in row 0 and 1 in row 2.
    if (head[k] < 3) {
      B[head[k]][k] = 1.0;
    } else {
      const int j = head[k] - 3;
      for (int p = aptrb[j]; p < aptre[j]; ++p) B[asub[p]][k] = aval[p];
    }
  }
  // 0 solves with B and 1 with its transpose.
  for (int transp : {0, 1}) {
    for (int e = 0; e < 3; ++e) {
      std::vector<double> val(3, 0.0);
      std::vector<int> sub(3, 0);  // room for the result's nonzeros
      // The right-hand side is 2 at position e: sub lists the nonzero positions, while val has
      // full length and is indexed by position. The call overwrites val with the result and nz
      // with its nonzero count.
      sub[0] = e;
      val[e] = 2.0;
      int nz = 1;
      ASSERT_EQ(MSK_solvewithbasis(l.task, transp, &nz, sub.data(), val.data()), MSK_RES_OK);
      for (int i = 0; i < 3; ++i) {
        double r = 0.0;
        // Multiplying the result by B, or by its transpose, must give back the right-hand side.
        for (int k = 0; k < 3; ++k) r += (transp ? B[k][i] : B[i][k]) * val[k];
        EXPECT_NEAR(r, i == e ? 2.0 : 0.0, 1e-12) << transp << " " << e << " " << i;
      }
      int listed = 0;
      for (int i = 0; i < 3; ++i) listed += val[i] != 0.0;
      EXPECT_EQ(nz, listed);
    }
  }
  // A coefficient change drops the factor.
  ASSERT_EQ(MSK_putaij(l.task, 0, 0, 5.0), MSK_RES_OK);
  // This right-hand side is well formed, so the error below comes from the changed coefficient.
  int nz = 1, sub[] = {0, 0, 0};
  double val[] = {1, 0, 0};
  EXPECT_EQ(MSK_solvewithbasis(l.task, 0, &nz, sub, val), MSK_RES_ERR_NO_BASIS_SOL);
}

}  // namespace
