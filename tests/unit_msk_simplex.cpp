// The interior-point layer's simplex engine as the environment's external LP solver:
// solves through KXoptimize, edits passed to its task, solves with the final basis.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver/ext_solver.h"
#include "driver/ipm/mosek_simplex.h"
#include "env/env.h"
#include "kavor.h"
#include "model/model.h"

namespace {

constexpr double kInf = 1e30;

// min -x0 - x1 - x2 s.t. x0 + 2x1 <= 4, 3x0 + x2 <= 6, x1 + x2 <= 3, 0 <= x <= u.
struct Lp {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  std::vector<int> beg{0, 2, 4, 6}, rows{0, 1, 0, 2, 1, 2};
  std::vector<double> vals{1, 3, 2, 1, 1, 1};
  explicit Lp(double u0 = 10.0, bool external = true) {
    int e = 0;
    env = KXcreateEnv(&e);
    m = KXcreateModel(env, &e);
    const double c[] = {-1, -1, -1}, b[] = {4, 6, 3}, l[] = {0, 0, 0}, u[] = {u0, 10, 10};
    EXPECT_EQ(KXloadLPData(m, 3, 3, 1, 0.0, c, b, "LLL", 6, beg.data(), nullptr, vals.data(),
                           rows.data(), l, u),
              0);
    if (external) {
      EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SPLEX_USE_EXTERNAL, 1), 0);
    }
  }
  ~Lp() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  double solve(int method = KX_METHOD_DUAL_SIMPLEX) {
    int status = 0;
    EXPECT_EQ(KXoptimize(m, method, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0;
    EXPECT_EQ(KXgetObjective(m, &obj), 0);
    return obj;
  }
};

TEST(MskSimplex, SolvesThroughTheTaskAndTakesEdits) {
  Lp own(10.0, false), own1(1.0, false), ext;
  ASSERT_NE(ext.env->extSolver, nullptr);
  const double ref = own.solve(), ref1 = own1.solve();
  // All rows tight at x = (10, 9, 12) / 7; with x0 <= 1, x0 = 1 and x1 + x2 = 3.
  EXPECT_NEAR(ref, -31.0 / 7.0, 1e-9);
  EXPECT_NEAR(ref1, -4.0, 1e-9);
  EXPECT_NEAR(ext.solve(), ref, 1e-9);
  ASSERT_NE(ext.m->pExtSolverData, nullptr);
  ExtSolverRecord *rec = ext.env->extSolver;
  void *data = ext.m->pExtSolverData;

  // An upper bound passed to the task only: the next optimisation of the task sees it.
  const int col[] = {0};
  const double one[] = {1.0};
  ASSERT_EQ(rec->setUpperBounds(ext.m, data, 1, col, one), 0);
  int flag = 0, ms = 0, ps = 0, ds = 0, bs = 0;
  std::vector<int> cs(3), rs(3);
  std::vector<double> x(3), s(3), y(3), dj(3);
  double pobj = 0, dobj = 0, pinf = 0, dinf = 0;
  ASSERT_EQ(rec->optimize(ext.m, data, KX_METHOD_DUAL_SIMPLEX, &flag), 0);
  ASSERT_EQ(rec->getSolution(ext.m, data, 1, &ms, &ps, &ds, &bs, cs.data(), rs.data(), x.data(),
                             s.data(), y.data(), dj.data(), &pobj, &dobj, &pinf, &dinf),
            0);
  EXPECT_EQ(ms, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_NEAR(pobj, ref1, 1e-9);
  EXPECT_LE(x[0], 1.0 + 1e-9);

  // Basic statuses give positions in the engine's basis: FTRAN of a basic column is
  // the unit vector at its position, and BTRAN of that unit vector meets the column
  // in 1.
  int checked = 0;
  for (int j = 0; j < 3; ++j) {
    if (cs[j] < 0) continue;
    std::vector<double> a(3, 0.0), out(3, 0.0), w(3, 0.0), e(3, 0.0);
    for (int p = ext.beg[j]; p < ext.beg[j + 1]; ++p) a[ext.rows[p]] = ext.vals[p];
    ASSERT_EQ(rec->ftranDense(ext.m, data, a.data(), out.data()), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], k == cs[j] ? 1.0 : 0.0, 1e-12);
    e[cs[j]] = 1.0;
    ASSERT_EQ(rec->btranDense(ext.m, data, e.data(), w.data()), 0);
    double dot = 0.0;
    for (int i = 0; i < 3; ++i) dot += w[i] * a[i];
    EXPECT_NEAR(dot, 1.0, 1e-12);
    // The sparse forms give the same.
    int inCount = 0, outCount = 0, inIdx[3], outIdx[3];
    double inVal[3], outVal[3];
    for (int i = 0; i < 3; ++i)
      if (a[i] != 0.0) inIdx[inCount] = i, inVal[inCount++] = a[i];
    ASSERT_EQ(rec->ftranSparse(ext.m, data, &inCount, inIdx, inVal, &outCount, outIdx, outVal), 0);
    ASSERT_EQ(outCount, 1);
    EXPECT_EQ(outIdx[0], cs[j]);
    EXPECT_NEAR(outVal[0], 1.0, 1e-12);
    ++checked;
  }
  EXPECT_GT(checked, 0);

  // A coefficient change in a basic column makes the basis stale.
  int basicCol = -1;
  for (int j = 0; j < 3; ++j)
    if (cs[j] >= 0) basicCol = j;
  const int r0[] = {0};
  const double v0[] = {1.5};
  ASSERT_EQ(rec->setColumnCoefs(ext.m, data, basicCol, 1, r0, v0), 0);
  std::vector<double> in(3, 1.0), out(3);
  EXPECT_EQ(rec->btranDense(ext.m, data, in.data(), out.data()), KXERR_INVALID_BASIS);
  EXPECT_EQ(rec->ftranDense(ext.m, data, in.data(), out.data()), KXERR_INVALID_BASIS);
}

TEST(MskSimplex, ParametersReachTheTask) {
  Lp ext;
  ext.solve(KX_METHOD_PRIMAL_SIMPLEX);
  ExtSolverRecord *rec = ext.env->extSolver;
  MskSimplexTask *t = static_cast<MskSimplexTask *>(ext.m->pExtSolverData);
  ASSERT_NE(t, nullptr);
  int v = 0;
  ASSERT_EQ(rec->setIntParam(ext.m, t, KX_IPARAM_LP_ITRLMT, -1), 0);
  ASSERT_EQ(MSK_getnaintparam(t->mskTask, "MSK_IPAR_SIM_MAX_ITERATIONS", &v), 0);
  EXPECT_EQ(v, 2147483645);
  ASSERT_EQ(rec->setIntParam(ext.m, t, KX_IPARAM_LP_PRELEVEL, 16), 0);
  ASSERT_EQ(MSK_getnaintparam(t->mskTask, "MSK_IPAR_PRESOLVE_ELIMINATOR_USE", &v), 0);
  EXPECT_EQ(v, 1);
  ASSERT_EQ(MSK_getnaintparam(t->mskTask, "MSK_IPAR_PRESOLVE_LINDEP_USE", &v), 0);
  EXPECT_EQ(v, 0);
  double d = 0.0;
  ASSERT_EQ(rec->setDouParam(ext.m, t, KX_DPARAM_SOLVER_FEASTOL, 1e-12), 0);
  ASSERT_EQ(MSK_getnadouparam(t->mskTask, "MSK_DPAR_BASIS_TOL_X", &d), 0);
  EXPECT_EQ(d, 1e-9);
  double iters = -1.0;
  EXPECT_EQ(rec->getInfo(ext.m, t, 1366, &iters), 0);
  EXPECT_GE(iters, 0.0);
  EXPECT_EQ(rec->getInfo(ext.m, t, 1365, &iters), KXERR_INFORMATION_NOT_AVAILABLE);
}

// An LP that is primal and dual infeasible: an empty row that no point satisfies, and a
// column whose cost falls without bound.  The barrier proves the infeasibility without
// a basis; the engine reports the verdict as the library's own barrier does.
TEST(MskSimplex, InfeasibilityWithoutABasisIsReported) {
  struct Case {
    const char *name;
    char rowType;
    double rhs, upper0;
  } cases[] = {{"empty row >= 4", 'G', 4.0, 7.0}, {"empty row <= -1", 'L', -1.0, kInf}};
  for (const Case &k : cases) {
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
      SCOPED_TRACE(std::string(k.name) + (method == KX_METHOD_PRIMAL_SIMPLEX ? ", primal" : ", dual"));
      int e = 0;
      KXenv env = KXcreateEnv(&e);
      KXmodel m = KXcreateModel(env, &e);
      // min -2 x0 - 2 x1, the row holds no entry, 0 <= x0 <= upper0, x1 >= 0.
      const double c[] = {-2, -2}, b[] = {k.rhs}, l[] = {0, 0}, u[] = {k.upper0, kInf};
      const int beg[] = {0, 0, 0};
      const char types[] = {k.rowType, 0};
      ASSERT_EQ(KXloadLPData(m, 1, 2, 1, 0.0, c, b, types, 0, beg, nullptr, nullptr, nullptr, l, u), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SPLEX_USE_EXTERNAL, 1), 0);
      int status = -1;
      EXPECT_EQ(KXoptimize(m, method, &status), 0);
      EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
      KXdeleteModel(&m);
      KXdeleteEnv(&env);
    }
  }
}

}  // namespace
