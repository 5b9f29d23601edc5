// Jacobian installation: a model without loaded matrix entries gets the gradients of
// its nonlinear objective (and rows) as costs and coefficients, with its statuses kept;
// a model with entries is left alone; failed row gradients are counted.
#include <gtest/gtest.h>

#include <vector>

#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/local/nlp_local.h"

namespace {

struct Host {
  bool failRows = false;
};

// Objective x0^2 + 1e-4 x1 (x1's derivative exactly 1e-4); row 0: x0 x1.
int host_fde(KXmodel, void *data, int, int row, int mode, double *x, int, int *cols, int count,
             double *value, double *jac, int *errors) {
  const Host &h = *static_cast<Host *>(data);
  if (row >= 0 && h.failRows) {
    ++*errors;
    return 0;
  }
  if (mode != 2 && value) *value = row < 0 ? x[0] * x[0] + 1e-4 * x[1] : x[0] * x[1];
  for (int k = 0; mode > 1 && k < count; ++k) {
    const int j = cols[k];
    jac[j] = row < 0 ? (j == 0 ? 2 * x[0] : 1e-4) : (j == 0 ? x[1] : x[0]);
  }
  return 0;
}

struct Fixture {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  Host h;
  explicit Fixture(bool withRow) {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    const double c[] = {0, 0}, b[] = {1}, l[] = {-5, -5}, u[] = {5, 5}, a[] = {0, 0};
    const int beg[] = {0, 1, 2}, idx[] = {0, 0};
    if (withRow) {
      EXPECT_EQ(KXloadLPData(m, 1, 2, KX_MIN, 0.0, c, b, "L", 2, beg, nullptr, a, idx, l, u), 0);
      const int nb[] = {0, 1, 2}, nl[] = {1, 1}, nr[] = {0, 0}, obj[] = {0, 1};
      EXPECT_EQ(KXloadNLPData(m, nb, nl, nullptr, nr, 2, obj, nullptr), 0);
    } else {
      const int beg0[] = {0, 0, 0};
      EXPECT_EQ(KXloadLPData(m, 0, 2, KX_MIN, 0.0, c, nullptr, nullptr, 0, beg0, nullptr, nullptr,
                             nullptr, l, u),
                0);
      const int nb[] = {0, 0, 0}, nl[] = {0, 0}, nr[] = {0}, obj[] = {0, 1};
      EXPECT_EQ(KXloadNLPData(m, nb, nl, nullptr, nr, 2, obj, nullptr), 0);
    }
    EXPECT_EQ(KXsetFDECallback(m, host_fde, &h), 0);
  }
  ~Fixture() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
};

}  // namespace

TEST(NlpJacobian, ObjectiveGradientBecomesTheCosts) {
  Fixture f(false);
  ASSERT_EQ(mdl_init_lp_solution(f.m), 0);
  LpNlpSolution *s = f.m->pSolution;
  s->nModelStatus = KX_STATUS_LOCAL_OPTIMAL;
  s->nPrimalStatus = KX_STATUS_FEASIBLE;
  s->nBasisStatus = KX_STATUS_LOADED;
  s->nDualStatus = KX_STATUS_UNKNOWN;
  double x[2] = {3.0, 1.0}, dwork[2];
  int iwork[2], errors = -1, big = -1;
  double largest = -1.0;
  ASSERT_EQ(nlp_install_jacobian(f.m, x, &errors, dwork, iwork, &largest, &big), 0);
  EXPECT_EQ(errors, 0);
  EXPECT_DOUBLE_EQ(f.m->padC[0], 6.0);
  EXPECT_DOUBLE_EQ(f.m->padC[1], 1e-4);
  EXPECT_DOUBLE_EQ(largest, 6.0);
  EXPECT_EQ(big, 1);  // 1e-4 itself is not above 1e-4
  ASSERT_EQ(f.m->pSolution, s);
  EXPECT_EQ(s->nModelStatus, KX_STATUS_LOCAL_OPTIMAL);
  EXPECT_EQ(s->nPrimalStatus, KX_STATUS_FEASIBLE);
  EXPECT_EQ(s->nBasisStatus, KX_STATUS_LOADED);
  EXPECT_EQ(s->nDualStatus, KX_STATUS_UNKNOWN);
  // Without an evaluation routine nothing is installed.
  ASSERT_EQ(KXsetFDECallback(f.m, nullptr, nullptr), 0);
  x[0] = 1.0;
  ASSERT_EQ(nlp_install_jacobian(f.m, x, &errors, dwork, iwork, &largest, &big), 0);
  EXPECT_DOUBLE_EQ(f.m->padC[0], 6.0);
  EXPECT_EQ(big, 0);
}

TEST(NlpJacobian, ModelWithMatrixEntriesIsLeftAlone) {
  Fixture f(true);
  double x[2] = {3.0, 1.0}, dwork[2];
  int iwork[2], errors = -5;
  ASSERT_EQ(nlp_install_jacobian(f.m, x, &errors, dwork, iwork, nullptr, nullptr), 0);
  EXPECT_EQ(errors, -5);
  EXPECT_EQ(f.m->padC[0], 0.0);
  EXPECT_EQ(f.m->padAcoef[f.m->paiAcols[0]], 0.0);
}

// The row branch runs for a model that counts no loaded matrix entries; here the count
// is cleared by hand to reach it.  Row gradients are installed at their positions; a
// failed row keeps its coefficients and its failures are counted.
TEST(NlpJacobian, RowGradientsAndTheirFailures) {
  Fixture f(true);
  const int kept = f.m->nNonz;
  f.m->nNonz = 0;
  double x[2] = {3.0, 2.0}, dwork[2];
  int iwork[2], errors = -1;
  ASSERT_EQ(nlp_install_jacobian(f.m, x, &errors, dwork, iwork, nullptr, nullptr), 0);
  EXPECT_EQ(errors, 0);
  EXPECT_DOUBLE_EQ(f.m->padAcoef[f.m->paiAcols[0]], 2.0);
  EXPECT_DOUBLE_EQ(f.m->padAcoef[f.m->paiAcols[1]], 3.0);
  f.h.failRows = true;
  x[0] = 7.0;
  ASSERT_EQ(nlp_install_jacobian(f.m, x, &errors, dwork, iwork, nullptr, nullptr), 0);
  EXPECT_EQ(errors, 1);
  EXPECT_DOUBLE_EQ(f.m->padAcoef[f.m->paiAcols[1]], 3.0);
  EXPECT_DOUBLE_EQ(f.m->padC[0], 14.0);
  f.m->nNonz = kept;
}
