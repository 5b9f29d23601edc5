// KXoptimizeQP on a model that holds no quadratic terms: one whose terms were all
// deleted after a solve, one loaded without them, and a cone program.  Such a model is
// linear or conic, and the call must solve it as KXoptimize does, with or without
// presolve (the nonlinear method is not a solver of linear or cone programs).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

// min x0 + 4 x1 (+ 2 x0^2 + 2 x0 x1 + 0.5 x1^2 while the quadratic terms are loaded)
// s.t. -x0 + 3 x1 - 2 x2 = 0, x1 = 1, x0 >= 0, x1 in [-3, 4], x2 in [0, 5].
// With x1 = 1 the first row gives x0 = 3 - 2 x2, so x0 can reach 0 (x2 = 1.5): the QP's
// optimum is 2*0 + 3*0 + 4.5 = 4.5 and the LP's is 0 + 4 = 4, both at (0, 1, 1.5).
kxtest::DenseLp linear_part() {
  kxtest::DenseLp lp;
  lp.c = {1, 4, 0};
  lp.l = {0, -3, 0};
  lp.u = {1e30, 4, 5};
  lp.types = "EE";
  lp.b = {0, 1};
  lp.a = {{-1, 3, -2}, {0, 1, 0}};
  return lp;
}

const std::vector<kxtest::QuadTerm> kObjectiveTerms = {{-1, 0, 0, 4}, {-1, 0, 1, 2}, {-1, 1, 1, 1}};

struct Outcome {
  int rc = -1, status = -1;
  double obj = NAN;
  std::vector<double> x;
};

Outcome optimize_qp(KXmodel m, int n) {
  Outcome o;
  o.x.assign(n, NAN);
  o.rc = KXoptimizeQP(m, &o.status);
  (void)KXgetInfo(m, KX_DINFO_POBJ, &o.obj);
  (void)KXgetPrimalSolution(m, o.x.data());
  return o;
}

bool optimal(int status) { return status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL; }

TEST(ApiQpNoQuadraticTerms, LinearModelIsSolvedWithAndWithoutPresolve) {
  struct Case {
    const char *name;
    bool loadTerms;  // load the objective terms, solve, then delete them
  };
  const Case cases[] = {{"terms deleted after a solve", true}, {"loaded without terms", false}};
  for (const Case &c : cases)
    for (int prelevel : {0, 126}) {
      SCOPED_TRACE(std::string(c.name) + ", presolve " + std::to_string(prelevel));
      EnvModel em;
      const kxtest::DenseLp lp = linear_part();
      ASSERT_EQ(kxtest::load(em.model, lp), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, prelevel), 0);
      if (c.loadTerms) {
        ASSERT_EQ(kxtest::load_quad_terms(em.model, kObjectiveTerms), 0);
        const Outcome q = optimize_qp(em.model, 3);
        ASSERT_EQ(q.rc, 0);
        ASSERT_EQ(q.status, KX_STATUS_OPTIMAL);
        EXPECT_NEAR(q.obj, 4.5, 1e-6);
        int objective = -1;
        ASSERT_EQ(KXdeleteQCterms(em.model, 1, &objective), 0);
      }
      const Outcome o = optimize_qp(em.model, 3);
      ASSERT_EQ(o.rc, 0);
      EXPECT_TRUE(optimal(o.status)) << o.status;
      EXPECT_NEAR(o.obj, 4.0, 1e-7);
      EXPECT_NEAR(o.x[0], 0.0, 1e-7);
      EXPECT_NEAR(o.x[1], 1.0, 1e-7);
      EXPECT_NEAR(o.x[2], 1.5, 1e-7);
      EXPECT_LE(kxtest::row_relative_miss(lp, o.x), 1e-9);
    }
}

// min t s.t. x + y = 1 and the cone t >= ||(x, y)||: the optimum is t = sqrt(1/2) at
// x = y = 1/2 (the point of the line nearest the origin).
TEST(ApiQpNoQuadraticTerms, ConeProgramIsSolvedWithAndWithoutPresolve) {
  for (int prelevel : {0, 126}) {
    SCOPED_TRACE("presolve " + std::to_string(prelevel));
    EnvModel em;
    kxtest::DenseLp lp;
    lp.c = {1, 0, 0};
    lp.l = {0, -1e30, -1e30};
    lp.u = {1e30, 1e30, 1e30};
    lp.types = "E";
    lp.b = {1};
    lp.a = {{0, 1, 1}};
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    const int coneBeg[] = {0, 3}, coneCols[] = {0, 1, 2};
    ASSERT_EQ(KXloadConeData(em.model, 1, "Q", coneBeg, coneCols), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, prelevel), 0);
    const Outcome o = optimize_qp(em.model, 3);
    ASSERT_EQ(o.rc, 0);
    EXPECT_TRUE(optimal(o.status)) << o.status;
    EXPECT_NEAR(o.obj, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(o.x[1], 0.5, 1e-5);
    EXPECT_NEAR(o.x[2], 0.5, 1e-5);
    EXPECT_NEAR(o.x[1] + o.x[2], 1.0, 1e-8);
    EXPECT_GE(o.x[0], std::hypot(o.x[1], o.x[2]) - 1e-7);
  }
}

}  // namespace
