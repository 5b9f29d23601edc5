// Local solves on derivatives by differences (a function routine and no gradient
// routine) of models whose objective or row carries a large constant, 1e9 + g(x): the
// values differ over the relative difference step by a few units of their rounding
// only, and the solve must still reach the optimum instead of ending at its start or at
// some other point reported as optimal (or as infeasible).
#include <gtest/gtest.h>

#include <cmath>

#include "api_nlp_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

using nlptest::HostNlp;

// C + (x0 - 1)^2 + 10 (x1 + 2)^2 from (0, 0): optimum C at (1, -2).
HostNlp offset_quadratic(double C) {
  HostNlp h;
  h.c = {0, 0};
  h.l.assign(2, -nlptest::kInf);
  h.u.assign(2, nlptest::kInf);
  h.objNl = {0, 1};
  h.f = [C](int, const double *x, double *v) {
    *v = C + (x[0] - 1) * (x[0] - 1) + 10 * (x[1] + 2) * (x[1] + 2);
    return true;
  };
  return h;
}

// min (x0 - 2)^2 + (x1 - 1)^2  s.t.  C + x0 x1 <= C + 1,  x in [0.1, 10], from (3, 3):
// optimum at (1.8667604, 0.5356874) (mpmath).
HostNlp offset_product_row(double C) {
  HostNlp h;
  h.c = {0, 0};
  h.l = {0.1, 0.1};
  h.u = {10, 10};
  h.b = {C + 1};
  h.types = "L";
  h.a = {{0, 0}};
  h.nl = {{1, 1}};
  h.objNl = {0, 1};
  h.f = [C](int row, const double *x, double *v) {
    *v = row < 0 ? (x[0] - 2) * (x[0] - 2) + (x[1] - 1) * (x[1] - 1) : C + x[0] * x[1];
    return true;
  };
  return h;
}

}  // namespace

TEST(ApiNlpDifferenceConstants, OptimaOfOffsetModels) {
  const struct {
    const char *name;
    bool row;
    double C;
    int type;  // KX_IPARAM_NLP_DERIV_DIFFTYPE
    double tol;
  } cases[] = {
      {"objective 1e9, forward", false, 1e9, 0, 1e-3},
      {"objective 1e9, central", false, 1e9, 3, 1e-5},
      {"objective 1e12, forward", false, 1e12, 0, 5e-2},
      {"objective 1e12, central", false, 1e12, 3, 1e-3},
      {"row 1e12, forward", true, 1e12, 0, 1e-3},
      {"row 1e12, central", true, 1e12, 3, 1e-3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    HostNlp h = c.row ? offset_product_row(c.C) : offset_quadratic(c.C);
    nlptest::load(em.model, h, false, false);
    const double x0[2] = {c.row ? 3.0 : 0.0, c.row ? 3.0 : 0.0};
    ASSERT_EQ(KXloadVarStartPoint(em.model, x0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_DERIV_DIFFTYPE, c.type), 0);
    const nlptest::Result r = nlptest::solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_LOCAL_OPTIMAL);
    const double want[2] = {c.row ? 1.8667604 : 1.0, c.row ? 0.5356874 : -2.0};
    EXPECT_NEAR(r.x[0], want[0], c.tol);
    EXPECT_NEAR(r.x[1], want[1], c.tol);
  }
}
