// The evaluation forwarders of a reduced nonlinear model: the full model
//   min x0^2 + x1 + 3 x2   s.t.  x0 x1 + x2 = 0 (nonlinear),  x0 + x2 <= 5,  x2 fixed at 2
// is reduced to the columns x0, x1 (objective constant 6); the host's callbacks are
// registered on the full model only, and the reduced model's callbacks must hand them
// the expanded point and map indices and values both ways.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/model.h"
#include "presolve/presolve_ctx.h"
#include "presolve/presolve_nl_forward.h"
#include "presolve/presolve_unwind.h"

namespace {

struct Host {
  KXmodel full = nullptr;
  int calls = 0, hessCalls = 0;
  int lastRow = -9, lastCount = -1;
  std::vector<double> lastX, lastDir;
};

// Full-model functions: row 0 is x0 x1 + x2, the objective x0^2 + x1 + 3 x2.
int host_fde(KXmodel m, void *data, int base, int row, int mode, double *x, int, int *cols,
             int count, double *value, double *jac, int *) {
  Host *h = static_cast<Host *>(data);
  EXPECT_EQ(m, h->full);
  EXPECT_EQ(base, 0);
  EXPECT_EQ(m->pSolution, nullptr);  // detached while the host runs
  ++h->calls;
  h->lastRow = row;
  h->lastCount = count;
  h->lastX.assign(x, x + 3);
  if (mode != 2 && value)
    *value = row < 0 ? x[0] * x[0] + x[1] + 3 * x[2] : x[0] * x[1] + x[2];
  if (mode > 1) {
    for (int k = 0; k < count; ++k) {
      const int j = cols[k];
      EXPECT_TRUE(j >= 0 && j < 3);
      const double g0[3] = {2 * x[0], 1, 3}, g1[3] = {x[1], x[0], 1};
      jac[j] = row < 0 ? g0[j] : g1[j];
    }
  }
  return 0;
}

// Hessian times direction, entries of the listed columns.
int host_hess(KXmodel m, void *data, int row, double *x, double *dir, double *, double *, int,
              int count, int *cols, double *out) {
  Host *h = static_cast<Host *>(data);
  EXPECT_EQ(m, h->full);
  ++h->hessCalls;
  h->lastRow = row;
  h->lastX.assign(x, x + 3);
  h->lastDir.assign(dir, dir + 3);
  for (int k = 0; k < count; ++k) {
    const int j = cols[k];
    const double hd0[3] = {2 * dir[0], 0, 0}, hd1[3] = {dir[1], dir[0], 0};
    out[k] = row < 0 ? hd0[j] : hd1[j];
  }
  return 0;
}

struct Forwarded {
  KXenv env = nullptr;
  KXmodel F = nullptr, R = nullptr;
  PresolveRecord rec;
  Host host;

  Forwarded() {
    int err = 0;
    env = KXcreateEnv(&err);
    F = KXcreateModel(env, &err);
    R = KXcreateModel(env, &err);
    host.full = F;
    {
      const double c[] = {0, 1, 3}, b[] = {0, 5}, l[] = {-10, -10, 2}, u[] = {10, 10, 2};
      const double a[] = {0, 1, 0, 1, 1};
      const int beg[] = {0, 2, 3, 5}, idx[] = {0, 1, 0, 0, 1};
      EXPECT_EQ(KXloadLPData(F, 2, 3, KX_MIN, 0.0, c, b, "EL", 5, beg, nullptr, a, idx, l, u), 0);
      const int nb[] = {0, 1, 2}, nl[] = {1, 1, 0}, nr[] = {0, 0}, obj[] = {0};
      EXPECT_EQ(KXloadNLPData(F, nb, nl, nullptr, nr, 1, obj, nullptr), 0);
      EXPECT_EQ(KXsetFDECallback(F, host_fde, &host), 0);
      EXPECT_EQ(KXsetHessdccalc(F, host_hess, &host), 0);
    }
    {
      const double c[] = {0, 1}, b[] = {-2, 3}, l[] = {-10, -10}, u[] = {10, 10};
      const double a[] = {0, 1, 0};
      const int beg[] = {0, 2, 3}, idx[] = {0, 1, 0};
      EXPECT_EQ(KXloadLPData(R, 2, 2, KX_MIN, 6.0, c, b, "EL", 3, beg, nullptr, a, idx, l, u), 0);
      const int nb[] = {0, 1}, nl[] = {1, 1}, nr[] = {0, 0}, obj[] = {0};
      EXPECT_EQ(KXloadNLPData(R, nb, nl, nullptr, nr, 1, obj, nullptr), 0);
    }
    std::memset(&rec, 0, sizeof rec);
    EXPECT_EQ(pre_record_init(&rec, 16), 1);
    rec.model = F;
    rec.nCols = 3;
    rec.nRows = 2;
    push_ints({1, -1, -1, 1, -1, 2, LPU_COL_FIXED});
    push_reals({7.0, 0.0, 5.0, 1.0, 2.0});
    push_ints({0, 1, 2, LPU_COL_MAP, 0, 1, 2, LPU_ROW_MAP});
    const int colMap[] = {0, 1}, rowMap[] = {0, 1};
    EXPECT_EQ(pre_nl_forward_install(&rec, F, R, colMap, 2, rowMap, 2), 0);
    // As presolve links them: the parent names the top of a derivation chain (F itself
    // unless F was derived from another model), the full model is F.
    R->pParentModel = F;
    R->pFullModel = F;
    F->pPresolvedModel = R;
    F->pPresolveRecord = &rec;
  }
  ~Forwarded() {
    F->pPresolvedModel = nullptr;
    F->pPresolveRecord = nullptr;
    pre_record_free(&rec);
    KXdeleteModel(&R);
    KXdeleteModel(&F);
    KXdeleteEnv(&env);
  }
  void push_ints(std::vector<int> v) {
    int *p = pre_stack_push_ints(&rec, static_cast<int>(v.size()));
    std::copy(v.begin(), v.end(), p);
  }
  void push_reals(std::vector<double> v) {
    double *p = pre_stack_push_reals(&rec, static_cast<int>(v.size()));
    std::copy(v.begin(), v.end(), p);
  }
  KXfuncEvalFunc_t fde() const { return reinterpret_cast<KXfuncEvalFunc_t>(R->pfFuncEval); }
  KXhessdcFunc_t hess() const { return reinterpret_cast<KXhessdcFunc_t>(R->pfHessdc); }
};

}  // namespace

TEST(PresolveNlForward, ValuesAndPartialsThroughTheFullModel) {
  Forwarded t;
  ASSERT_EQ(t.R->pfFuncEval, reinterpret_cast<KXmdlAnyFn>(pre_fde_forward));
  ASSERT_EQ(t.R->pvFuncEvalData, &t.host);
  ASSERT_EQ(t.R->pvHessData, &t.host);
  double x[2] = {1.5, -4.0}, v = 0, jac[2] = {-7, -7};
  int cols[2] = {0, 1}, errs = 0;
  // Row 0, value and partials, 0-based.
  ASSERT_EQ(t.fde()(t.R, &t.host, 0, 0, 3, x, 1, cols, 2, &v, jac, &errs), 0);
  EXPECT_EQ(t.host.lastRow, 0);
  EXPECT_EQ(t.host.lastX, (std::vector<double>{1.5, -4.0, 2.0}));
  EXPECT_DOUBLE_EQ(v, 1.5 * -4.0 + 2.0);
  EXPECT_DOUBLE_EQ(jac[0], -4.0);
  EXPECT_DOUBLE_EQ(jac[1], 1.5);
  // Objective: the full value less the reduced constant 6 plus the full constant 0,
  // which is x0^2 + x1 as the reduced model sees it.
  ASSERT_EQ(t.fde()(t.R, &t.host, 0, -1, 3, x, 0, cols, 2, &v, jac, &errs), 0);
  EXPECT_EQ(t.host.lastRow, -1);
  EXPECT_DOUBLE_EQ(v, 1.5 * 1.5 - 4.0);
  EXPECT_DOUBLE_EQ(jac[0], 3.0);
  EXPECT_DOUBLE_EQ(jac[1], 1.0);
  // A 1-based list: row 1 is row 0, the partials land at list_k - 1.
  int cols1[1] = {2};
  jac[0] = jac[1] = -7;
  ASSERT_EQ(t.fde()(t.R, &t.host, 1, 1, 2, x, 0, cols1, 1, &v, jac, &errs), 0);
  EXPECT_EQ(t.host.lastRow, 0);
  EXPECT_EQ(t.host.lastCount, 1);
  EXPECT_DOUBLE_EQ(jac[0], -7.0);
  EXPECT_DOUBLE_EQ(jac[1], 1.5);
  // Equal objective constants pass the value through untouched.
  t.R->dObjConst = 0.0;
  ASSERT_EQ(t.fde()(t.R, &t.host, 0, -1, 1, x, 0, nullptr, 0, &v, nullptr, &errs), 0);
  EXPECT_DOUBLE_EQ(v, 1.5 * 1.5 - 4.0 + 6.0);
  // A row the reduced model does not have is refused before the host is asked.
  const int calls = t.host.calls;
  EXPECT_EQ(t.fde()(t.R, &t.host, 0, 2, 1, x, 0, nullptr, 0, &v, nullptr, &errs),
            KXERR_ROW_INDEX_OUT_OF_RANGE);
  double out[1];
  EXPECT_EQ(t.hess()(t.R, &t.host, 2, x, x, nullptr, nullptr, 0, 1, cols, out),
            KXERR_ROW_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(t.host.calls, calls);
  EXPECT_EQ(t.host.hessCalls, 0);
}

// A full model that was itself derived from another (as the global optimiser's local
// solves are): the reduced model's parent is that top model, and the forwarders must
// still reach the full model's functions through the full-model link.
TEST(PresolveNlForward, FullModelDerivedFromAnother) {
  Forwarded t;
  int err = 0;
  KXmodel top = KXcreateModel(t.env, &err);
  ASSERT_NE(top, nullptr);
  t.F->pParentModel = top;
  t.R->pParentModel = top;
  double x[2] = {1.5, -4.0}, v = 0, jac[2] = {-7, -7};
  int cols[2] = {0, 1}, errs = 0;
  EXPECT_EQ(t.fde()(t.R, &t.host, 0, 0, 3, x, 1, cols, 2, &v, jac, &errs), 0);
  EXPECT_EQ(t.host.calls, 1);
  EXPECT_DOUBLE_EQ(v, 1.5 * -4.0 + 2.0);
  EXPECT_DOUBLE_EQ(jac[0], -4.0);
  double dir[2] = {1.0, 0.0}, out[2] = {0, 0};
  EXPECT_EQ(t.hess()(t.R, &t.host, 0, x, dir, nullptr, nullptr, 1, 2, cols, out), 0);
  EXPECT_EQ(t.host.hessCalls, 1);
  EXPECT_DOUBLE_EQ(out[1], 1.0);
  t.F->pParentModel = nullptr;
  t.R->pParentModel = t.F;
  KXdeleteModel(&top);
}

TEST(PresolveNlForward, LinearRowsAndThePointCache) {
  Forwarded t;
  double x[2] = {1.0, 2.0}, v = 0, jac[2] = {-7, -7};
  int cols[2] = {0, 1}, errs = 0;
  // Row 1 has no nonlinear entries in the reduced model: x0 - 3 from its linear data,
  // without the host; derivatives alone give nothing.
  ASSERT_EQ(t.fde()(t.R, &t.host, 0, 1, 1, x, 1, nullptr, 0, &v, nullptr, &errs), 0);
  EXPECT_DOUBLE_EQ(v, 1.0 - 3.0);
  ASSERT_EQ(t.fde()(t.R, &t.host, 0, 1, 2, x, 0, cols, 2, &v, jac, &errs), 0);
  EXPECT_DOUBLE_EQ(jac[0], -7.0);
  EXPECT_EQ(t.host.calls, 0);
  // The same point with flag 0 is not expanded again (a planted value survives) ...
  t.rec.nlFullPoint[2] = 99.0;
  ASSERT_EQ(t.fde()(t.R, &t.host, 0, 0, 1, x, 0, nullptr, 0, &v, nullptr, &errs), 0);
  EXPECT_EQ(t.host.calls, 1);
  EXPECT_DOUBLE_EQ(t.host.lastX[2], 99.0);
  // ... a changed point is, even with flag 0.
  x[1] = 2.5;
  ASSERT_EQ(t.fde()(t.R, &t.host, 0, 0, 1, x, 0, nullptr, 0, &v, nullptr, &errs), 0);
  EXPECT_EQ(t.host.lastX, (std::vector<double>{1.0, 2.5, 2.0}));
  EXPECT_DOUBLE_EQ(v, 2.5 + 2.0);
}

TEST(PresolveNlForward, SecondDerivativesAlongADirection) {
  Forwarded t;
  double x[2] = {3.0, -1.0}, dir[2] = {0.5, -1.0}, out[2] = {0, 0};
  int cols[2] = {1, 0};
  // No function evaluation before: the point is expanded here.
  t.hess()(t.R, &t.host, 0, x, dir, nullptr, nullptr, 0, 2, cols, out);
  EXPECT_EQ(t.host.hessCalls, 1);
  EXPECT_EQ(t.host.lastX, (std::vector<double>{3.0, -1.0, 2.0}));
  EXPECT_EQ(t.host.lastDir, (std::vector<double>{0.5, -1.0, 0.0}));
  EXPECT_DOUBLE_EQ(out[0], 0.5);   // (H d)_1 = d0
  EXPECT_DOUBLE_EQ(out[1], -1.0);  // (H d)_0 = d1
  // A function evaluation at the same point between two Hessian calls leaves the
  // direction intact.
  double v = 0, jac[2];
  int errs = 0;
  ASSERT_EQ(t.fde()(t.R, &t.host, 0, 0, 3, x, 0, cols, 2, &v, jac, &errs), 0);
  t.hess()(t.R, &t.host, -1, x, dir, nullptr, nullptr, 0, 2, cols, out);
  EXPECT_EQ(t.host.lastRow, -1);
  EXPECT_EQ(t.host.lastDir, (std::vector<double>{0.5, -1.0, 0.0}));
  EXPECT_DOUBLE_EQ(out[0], 0.0);
  EXPECT_DOUBLE_EQ(out[1], 1.0);  // 2 d0
}

TEST(PresolveNlForward, RowsAddedToTheReducedModelAfterPresolve) {
  // A MIP solve on the reduced model appends cut rows to it: x0 + x1 <= 4 and
  // x0 - x1 >= -1 here.  They have no row of the full model; they are evaluated from
  // the reduced model's data (a - b at the point), and the rows presolve made keep
  // their values.
  Forwarded t;
  const double rhs[] = {4, -1}, a[] = {1, 1, 1, -1};
  const int beg[] = {0, 2, 4}, idx[] = {0, 1, 0, 1};
  ASSERT_EQ(KXaddConstraints(t.R, 2, "LG", nullptr, beg, a, idx, rhs), 0);
  double x[2] = {1.5, 2.0}, v = 0, out[2] = {-7, -7}, dir[2] = {1, 0};
  int cols[2] = {0, 1}, errs = 0;
  ASSERT_EQ(t.fde()(t.R, &t.host, 0, 2, 1, x, 1, nullptr, 0, &v, nullptr, &errs), 0);
  EXPECT_DOUBLE_EQ(v, 1.5 + 2.0 - 4.0);
  ASSERT_EQ(t.fde()(t.R, &t.host, 0, 3, 1, x, 0, nullptr, 0, &v, nullptr, &errs), 0);
  EXPECT_DOUBLE_EQ(v, 1.5 - 2.0 + 1.0);
  EXPECT_EQ(t.host.calls, 0);
  ASSERT_EQ(t.fde()(t.R, &t.host, 0, 1, 1, x, 0, nullptr, 0, &v, nullptr, &errs), 0);
  EXPECT_DOUBLE_EQ(v, 1.5 - 3.0);
  // The nonlinear row still goes to the full model, at the expanded point.
  ASSERT_EQ(t.fde()(t.R, &t.host, 0, 0, 1, x, 0, nullptr, 0, &v, nullptr, &errs), 0);
  EXPECT_EQ(t.host.lastX, (std::vector<double>{1.5, 2.0, 2.0}));
  EXPECT_DOUBLE_EQ(v, 1.5 * 2.0 + 2.0);
  ASSERT_EQ(t.hess()(t.R, &t.host, 3, x, dir, nullptr, nullptr, 1, 2, cols, out), 0);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[1], 0.0);
  EXPECT_EQ(t.host.hessCalls, 0);
}
