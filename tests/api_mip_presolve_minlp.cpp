// A mixed-integer nonlinear model whose functions a host callback evaluates, through
// KXsolveMIP at the default presolve level and at 0: the same optimum, at a point that
// meets the model as loaded.  With presolve on, the fixed column leaves and the reduced
// model evaluates the host's functions through the undo stack.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

using namespace mipapi;

namespace {

// Columns x (integer in [0, 5]), y in [-10, 10], z fixed at 2, w (integer in [0, 3]),
// v in [0, 5].  min (y + z)^2 + (x - 2.6)^2 + (w - 1.7)^2 + v
// s.t. x + y <= 4, x^2 + w^2 <= 10 (the host's row 1), v - x >= -1.
// Optimum 1.45 at x = 2, w = 2, y = -2, v = 1 (x = 3 allows only w <= 1: 1.65 + 2).
double objective(const double *x) {
  return (x[1] + x[2]) * (x[1] + x[2]) + (x[0] - 2.6) * (x[0] - 2.6) + (x[3] - 1.7) * (x[3] - 1.7) + x[4];
}

struct Calls {
  int count = 0;
};

int host(KXmodel, void *data, int, int row, int mode, double *x, int, int *cols, int count, double *value,
         double *jac, int *) {
  ++static_cast<Calls *>(data)->count;
  if ((mode == 1 || mode == 3) && value) *value = row < 0 ? objective(x) : x[0] * x[0] + x[3] * x[3];
  if (mode > 1 && jac && cols)
    for (int k = 0; k < count; ++k) {
      const int j = cols[k];
      double g = 0.0;
      if (row < 0) {
        const double gr[5] = {2 * (x[0] - 2.6), 2 * (x[1] + x[2]), 2 * (x[1] + x[2]), 2 * (x[3] - 1.7), 1.0};
        g = gr[j];
      } else if (j == 0 || j == 3) {
        g = 2 * x[j];
      }
      jac[j] = g;
    }
  return 0;
}

}  // namespace

TEST(ApiMipPresolveMinlp, HostFunctionsThroughTheReducedModel) {
  for (int level : {-1, 0}) {
    SCOPED_TRACE("level " + std::to_string(level));
    ::EnvModel em;
    KXmodel m = em.model;
    Calls calls;
    const double c[] = {0, 0, 0, 0, 1}, b[] = {4, 10, -1}, l[] = {0, -10, 2, 0, 0}, u[] = {5, 10, 2, 3, 5};
    // Column-wise: x in rows 0, 1, 2; y in row 0; z none; w in row 1; v in row 2.
    const int beg[] = {0, 3, 4, 4, 5, 6}, idx[] = {0, 1, 2, 0, 1, 2};
    const double a[] = {1, 0, -1, 1, 0, 1};
    ASSERT_EQ(KXloadLPData(m, 3, 5, KX_MIN, 0.0, c, b, "LLG", 6, beg, nullptr, a, idx, l, u), 0);
    const int nb[] = {0, 1, 1, 1, 2}, nl[] = {1, 0, 0, 1, 0}, nr[] = {1, 1}, obj[] = {0, 1, 2, 3};
    ASSERT_EQ(KXloadNLPData(m, nb, nl, nullptr, nr, 4, obj, nullptr), 0);
    ASSERT_EQ(KXsetFDECallback(m, host, &calls), 0);
    ASSERT_EQ(KXloadVarType(m, "ICCIC"), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_CONVEX, 1), 0);
    if (level >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, level), 0);
    }
    mipfam::log_text().clear();
    KXsetModelLogfunc(m, mipfam::keep_log, nullptr);
    KXsetModelIntParameter(m, KX_IPARAM_MIP_PREPRINTLEVEL, 1);
    const Result r = solve(m);
    if (level != 0) {
      // The fixed column z left the reduced model, which keeps 5 nonlinear positions of
      // the 6 (the objective's z).
      int n[4] = {0, 0, 0, 0};
      ASSERT_TRUE(mipfam::new_size_counts(mipfam::log_text(), n)) << mipfam::log_text();
      EXPECT_EQ(n[1], 4);
      EXPECT_EQ(n[3], 5);
    }
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 1.45, 1e-5);
    ASSERT_EQ(r.x.size(), 5u);
    EXPECT_NEAR(r.x[0], 2.0, 1e-6);
    EXPECT_NEAR(r.x[3], 2.0, 1e-6);
    EXPECT_NEAR(r.x[2], 2.0, 1e-9);
    EXPECT_NEAR(objective(r.x.data()), r.obj, 1e-6);
    EXPECT_LE(r.x[0] + r.x[1], 4 + 1e-6);
    EXPECT_LE(r.x[0] * r.x[0] + r.x[3] * r.x[3], 10 + 1e-6);
    EXPECT_GE(r.x[4] - r.x[0], -1 - 1e-6);
    EXPECT_GT(calls.count, 0);
  }
}
