// The interior-point items after a barrier solve whose interior point is its only
// solution (a model with quadratic terms, or an LP solved without crossover): they
// report that point's objectives and infeasibilities, solved directly or through the
// presolved model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_support.h"

namespace {

struct IpmCase {
  const char *name, *file;
  int format, preLevel, ipmSol;
  double optimum;
};

const IpmCase kCases[] = {
    {"QP", "QAFIRO.qps", 0, 0, 0, -1.5907818},
    {"QP through presolve", "QAFIRO.qps", 0, 2, 0, -1.5907818},
    {"LP without crossover", "afiro.mps", 1, 0, 1, -464.7531428571},
    {"LP without crossover through presolve", "afiro.mps", 1, 2, 1, -464.7531428571},
};

TEST(IpmItems, InteriorPointOnlySolveReportsItsPoint) {
  for (const IpmCase &c : kCases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    KXmodel m = em.model;
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(KXreadMPSFile(m, (std::string(KAVOR_TEST_DATA) + "/" + c.file).c_str(), c.format), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, c.preLevel), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SOLVER_IPMSOL, c.ipmSol), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    const double tol = 1e-6 * (1.0 + std::fabs(c.optimum));
    double pobj = 0.0, dobj = 0.0, pinf = -1.0, dinf = -1.0, recordDobj = 0.0;
    ASSERT_EQ(KXgetInfo(m, KX_DINFO_IPM_POBJ, &pobj), 0);
    ASSERT_EQ(KXgetInfo(m, KX_DINFO_IPM_DOBJ, &dobj), 0);
    ASSERT_EQ(KXgetInfo(m, KX_DINFO_IPM_PINFEAS, &pinf), 0);
    ASSERT_EQ(KXgetInfo(m, KX_DINFO_IPM_DINFEAS, &dinf), 0);
    ASSERT_EQ(KXgetInfo(m, KX_DINFO_DOBJ, &recordDobj), 0);
    EXPECT_NEAR(pobj, c.optimum, tol);
    // At an optimal interior point the dual objective meets the primal one.
    EXPECT_NEAR(dobj, c.optimum, tol);
    EXPECT_EQ(dobj, recordDobj);
    EXPECT_GE(pinf, 0.0);
    EXPECT_LT(pinf, 1e-6);
    EXPECT_GE(dinf, 0.0);
    EXPECT_LT(dinf, 1e-6);
  }
}

}  // namespace
