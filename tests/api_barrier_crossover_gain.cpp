// KXoptimize with KX_METHOD_BARRIER on small LPs (random models of a sweep; optima of an
// exact rational simplex) where the barrier's iterates reach the optimum, and the
// crossover's simplex ended "optimal" at a vertex far from it.  From that vertex one
// more simplex step still gains: on the first model a row dual of -5e-11, of the wrong
// sign but within every tolerance, moves a basic column with bounds of 3e11 by 3.6e19
// before it meets one, and the step lowers the objective from -0.65 to -1.786e9.  Such
// an end is no optimum; the answer is the barrier's point or a basis that is optimal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

struct GainCase {
  const char *file;
  double optimum;
};

TEST(BarrierCrossoverGain, AVertexOneStepFromALargeGainIsNoOptimum) {
  const std::vector<GainCase> cases = {
      {"lp_crossover_gain_m1743.mps", -1786100740.522318},
      {"lp_crossover_gain_m1406.mps", -569920880.5149703},
      {"lp_crossover_gain_m8158.mps", -726252.357130699},
      {"lp_crossover_gain_m11037.mps", -0.24150510111757365},
      {"lp_crossover_gain_m22028.mps", -345.5897904701677},
      {"lp_crossover_gain_m41287.mps", -461605999.68852204},
      {"lp_crossover_gain_m105786.mps", -160627502.96442413},
      {"lp_crossover_gain_m108593.mps", -16128.202396035042},
  };
  for (const GainCase &gc : cases) {
    const std::string path = std::string(KAVOR_TEST_DATA) + "/" + gc.file;
    for (int level : {0, 126}) {
      SCOPED_TRACE(std::string(gc.file) + " presolve " + std::to_string(level));
      EnvModel em;
      ASSERT_NE(em.model, nullptr);
      ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, level), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
      ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
      // The barrier's point carries the optimum to its accuracy, about 1e-8 of it.
      const double tol = 1e-7 * (1.0 + std::fabs(gc.optimum));
      double obj = 0.0;
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
      EXPECT_NEAR(obj, gc.optimum, tol);
      int n = 0, rows = 0, nz = 0, sense = 0;
      ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_VARS, &n), 0);
      ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_CONS, &rows), 0);
      ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_NONZ, &nz), 0);
      const size_t un = static_cast<size_t>(n), um = static_cast<size_t>(rows);
      std::vector<double> x(un), c(un), l(un), u(un), b(um), val(static_cast<size_t>(nz));
      std::vector<int> begin(un + 1), count(un), index(static_cast<size_t>(nz));
      std::string types(um, ' ');
      double constant = 0.0;
      ASSERT_EQ(KXgetLPData(em.model, &sense, &constant, c.data(), b.data(), &types[0],
                            begin.data(), count.data(), val.data(), index.data(), l.data(),
                            u.data()),
                0);
      ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
      double cx = constant;
      for (int j = 0; j < n; ++j) cx += c[j] * x[j];
      EXPECT_NEAR(cx, gc.optimum, tol);
    }
  }
}

}  // namespace
