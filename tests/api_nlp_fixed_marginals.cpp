// Reduced costs of fixed columns after the local nonlinear solve (presolve off): a fixed
// column's reduced cost is its entry of the Lagrangian's gradient, d = grad f - J'y,
// through the objective, a linear row and a nonlinear row, minimised and maximised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_nlp_support.h"
#include "api_support.h"
#include "kavor.h"

using nlptest::HostNlp;
using nlptest::kInf;
using nlptest::Result;

namespace {

// s * [(x0 - 1)^2 + 3 x1 + x0 x1 + (x2 - 2)^2]  with  x0 + 2 x1 <= 2.25,  x1 x2 <= 1.5,
// x1 = 1 fixed.  Minimised (s = 1): x0 = 0.25 and x2 = 1.5 with both rows active,
// y = (-0.5, -1) and d1 = (3 + x0) - 2 y0 - x2 y1 = 5.75; maximised (s = -1) the point
// is the same and y and d change sign.
HostNlp model(double s) {
  HostNlp h;
  h.sense = s > 0 ? KX_MIN : KX_MAX;
  h.c.assign(3, 0.0);
  h.l = {-kInf, 1, -kInf};
  h.u = {kInf, 1, kInf};
  h.b = {2.25, 1.5};
  h.types = "LL";
  h.a = {{1, 2, 0}, {0, 0, 0}};
  h.nl = {{0, 0, 0}, {0, 1, 1}};
  h.objNl = {0, 1, 2};
  h.f = [s](int row, const double *x, double *v) {
    if (row == -1)
      *v = s * ((x[0] - 1) * (x[0] - 1) + 3 * x[1] + x[0] * x[1] + (x[2] - 2) * (x[2] - 2));
    else if (row == 0)
      *v = x[0] + 2 * x[1];
    else
      *v = x[1] * x[2];
    return true;
  };
  h.grad = [s](int row, const double *x, double *g) {
    if (row == -1) {
      g[0] = s * (2 * (x[0] - 1) + x[1]);
      g[1] = s * (3 + x[0]);
      g[2] = s * 2 * (x[2] - 2);
    } else if (row == 0) {
      g[0] = 1;
      g[1] = 2;
      g[2] = 0;
    } else {
      g[0] = 0;
      g[1] = x[2];
      g[2] = x[1];
    }
  };
  return h;
}

}  // namespace

TEST(NlpFixedMarginals, ReducedCostOfAFixedColumnIsItsLagrangianGradient) {
  for (double s : {1.0, -1.0}) {
    for (int crash : {1, 0}) {
      SCOPED_TRACE(std::string(s > 0 ? "minimised" : "maximised") +
                   (crash ? ", crash start" : ", no crash start"));
      EnvModel em;
      HostNlp h = model(s);
      nlptest::load(em.model, h);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRELEVEL, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_USE_CRASH, crash), 0);
      const Result r = nlptest::solve(em.model);
      ASSERT_EQ(r.rc, 0);
      EXPECT_TRUE(r.status == KX_STATUS_LOCAL_OPTIMAL || r.status == KX_STATUS_OPTIMAL)
          << r.status;
      EXPECT_NEAR(r.obj, s * 4.0625, 1e-6);
      EXPECT_NEAR(r.x[0], 0.25, 1e-5);
      EXPECT_NEAR(r.x[1], 1.0, 1e-12);
      EXPECT_NEAR(r.x[2], 1.5, 1e-5);
      EXPECT_NEAR(r.y[0], -0.5 * s, 1e-5);
      EXPECT_NEAR(r.y[1], -1.0 * s, 1e-5);
      EXPECT_NEAR(r.d[1], 5.75 * s, 1e-5);
      EXPECT_LT(nlptest::kkt_residual(h, r), 1e-5);
    }
  }
}
