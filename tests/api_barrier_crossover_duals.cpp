// KXoptimize with KX_METHOD_BARRIER and presolve off on two bounded LPs (random models of
// a sweep against COIN-OR Clp) where the simplex that finishes the barrier's work ended
// "optimal" at a vertex whose row duals had the wrong signs (711 on a "<=" row with
// room below it, -2.4e5 on a ">=" row with room above it): -1.586e19 and -3.80e17
// were reported.  The optima, checked in exact arithmetic at a basis of the primal
// simplex method (primal and dual feasible there without any violation), are
// -5.421093743826864e21 and -1.519548949863218e24.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_support.h"

namespace {

struct DualsCase {
  const char *file;
  double optimum;
};

TEST(BarrierCrossoverDuals, RowDualsOfTheWrongSignAreNoOptimum) {
  const DualsCase cases[] = {
      {"lp_crossover_row_dual.mps", -5.421093743826864e21},
      {"lp_crossover_row_dual_far.mps", -1.519548949863218e24},
  };
  for (const DualsCase &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(KAVOR_TEST_DATA) + "/" + c.file;
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_BARRIER}) {
      SCOPED_TRACE("method " + std::to_string(method));
      EnvModel em;
      ASSERT_NE(em.model, nullptr);
      ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
      double obj = 0.0;
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
      EXPECT_NEAR(obj, c.optimum, 1e-9 * std::fabs(c.optimum));
    }
  }
}

}  // namespace
