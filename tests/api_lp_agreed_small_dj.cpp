// LPs whose optimal-looking basis keeps a reduced cost of about -4e-9 beside rows of
// entries 1e9 to 4e10: the reduced cost is exact, its column may move by 1e10, and the
// objective keeps 220 to 352 of the optimum.  The check of one more step from the final
// basis once took any reduced cost below 1e-9 of its terms for rounding, so the dual
// simplex ended "optimal" at -232.5 or -364.5.  The crossover after the barrier judges
// its end by such a check of its own, and ended "optimal" there too.
//
// Known optimum: the equality row fixes x4 - x6, so 3 x4 - 3 x6 folds into the costs of
// the other columns; x4 has no upper bound and meets the two rows of large entries for
// any x3, and the folded objective -34.5 + 5.5 x3 is least at x3 = -100: -584.5.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_barrier_support.h"
#include "api_support.h"

namespace {

struct Case {
  const char *file;
  int method;
  int presolve;  // -1: the default level
};

// Exact rational optimum of all three models (min form of a maximisation): -584.5.
constexpr double kOptimum = -584.5;

const Case kCases[] = {
    {"lp_agreed_small_dj.mps", KX_METHOD_DUAL_SIMPLEX, -1},
    {"lp_agreed_small_dj.mps", KX_METHOD_DUAL_SIMPLEX, 0},
    {"lp_agreed_small_dj.mps", KX_METHOD_PRIMAL_SIMPLEX, -1},
    {"lp_agreed_small_dj_2.mps", KX_METHOD_DUAL_SIMPLEX, -1},
    {"lp_agreed_small_dj_2.mps", KX_METHOD_DUAL_SIMPLEX, 0},
    {"lp_agreed_small_dj_2.mps", KX_METHOD_PRIMAL_SIMPLEX, -1},
    {"lp_agreed_small_dj_3.mps", KX_METHOD_DUAL_SIMPLEX, -1},
    {"lp_agreed_small_dj_3.mps", KX_METHOD_DUAL_SIMPLEX, 0},
    {"lp_agreed_small_dj_3.mps", KX_METHOD_PRIMAL_SIMPLEX, -1},
};

}  // namespace

TEST(LpAgreedSmallDj, OptimumBeyondTinyReducedCost) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(c.method) + " presolve " +
                 std::to_string(c.presolve));
    EnvModel em;
    int status = -1;
    ASSERT_EQ(solve_data_file(em.model, c.file, c.method, c.presolve, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, kOptimum, 1e-6 * (1.0 + std::fabs(kOptimum)));
  }
}

// The barrier with and without its crossover, with and without presolve.  Without the
// crossover the barrier stalled near -232.5 (-364.5) and called that point optimal.
TEST(LpAgreedSmallDj, BarrierReachesOptimum) {
  for (const char *file :
       {"lp_agreed_small_dj.mps", "lp_agreed_small_dj_2.mps", "lp_agreed_small_dj_3.mps"}) {
    for (const int presolve : {-1, 0}) {
      for (const int ipmsol : {0, 1}) {
        SCOPED_TRACE(std::string(file) + " presolve " + std::to_string(presolve) +
                     (ipmsol == 0 ? ", crossover" : ", no crossover"));
        EnvModel em;
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_SOLVER_IPMSOL, ipmsol), 0);
        int status = -1;
        ASSERT_EQ(solve_data_file(em.model, file, KX_METHOD_BARRIER, presolve, &status), 0);
        EXPECT_EQ(status, ipmsol == 0 ? KX_STATUS_BASIC_OPTIMAL : KX_STATUS_OPTIMAL);
        double obj = 0.0;
        ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
        EXPECT_NEAR(obj, kOptimum, 1e-6 * (1.0 + std::fabs(kOptimum)));
      }
    }
  }
}

// The simplex without scaling from the vertex that the first gaining step reaches from
// -232.5: x3, x4, x6 and the slack of row 1 basic, rows 2 and 3 at their bounds.  There
// the wrong-signed reduced cost is row 2's dual (-4.2e-9 to -2.5e-10), below 1e-9 of the
// terms of 6 of its transformed column, and the runs ended "optimal" at -232.61 or
// -364.61 without a step.
TEST(LpAgreedSmallDj, SimplexFromBasisOfTinyRowDual) {
  // Columns 0, 1 and 5 at their upper bounds, 2 and 7 at their lower ones.
  const int cstat[8] = {KX_BASTYPE_ATUP, KX_BASTYPE_ATUP, KX_BASTYPE_ATLO, 0,
                        1,               KX_BASTYPE_ATUP, 2,               KX_BASTYPE_ATLO};
  const int rstat[4] = {KX_BASTYPE_ATLO, 3, KX_BASTYPE_ATLO, KX_BASTYPE_ATLO};
  for (const char *file :
       {"lp_agreed_small_dj.mps", "lp_agreed_small_dj_2.mps", "lp_agreed_small_dj_3.mps"}) {
    for (const int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
      SCOPED_TRACE(std::string(file) + " method " + std::to_string(method));
      EnvModel em;
      KXmodel m = em.model;
      const std::string path = std::string(KAVOR_TEST_DATA) + "/" + file;
      ASSERT_EQ(KXreadMPSFile(m, path.c_str(), 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_SCALE, 0), 0);
      ASSERT_EQ(KXloadBasis(m, cstat, rstat), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SOLVER_RESTART, 0), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(m, method, &status), 0);
      EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
      double obj = 0.0;
      ASSERT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &obj), 0);
      EXPECT_NEAR(obj, kOptimum, 1e-6 * (1.0 + std::fabs(kOptimum)));
    }
  }
}
