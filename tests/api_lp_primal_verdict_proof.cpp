// Small LPs on which the simplex methods gave a verdict that the data do not bear out.
// In the first two the last primal basis left a phase-1 reduced cost of about 1e-13 on a
// column without end to its room, formed only from duals below 1e-12 of the largest
// one.  Such a dual need not be rounding: in the second model it is 1.4e-7 times a
// dual of 6.3e-7 that balances the free column x3, and the feasible points need x3
// near 2.3e14.  The simplex methods called both models infeasible.  The third model is
// infeasible (x2 must lie below -6.6e10, which needs x1 above 1.4e14 beside its bound
// of 1.3e9) and leaves the same kind of reduced cost: that verdict must stay.
// In the fourth model the primal flipped column x2 across its range of 4.7e10 and
// straight back; the infeasibility that the first flip left (6.9e6 on row r1, through
// an entry too small for the ratio test) and the status that the second one set made
// a proof of infeasibility that held for neither point.  In the fifth model the primal
// took a direction for a ray after the solve had dropped a free column's move of
// 1.95e-11 (scaled), which carries a bounded logical that ends the direction after a
// step near 1e32: the LP has an optimum of -2.17e28, out of reach, and "infeasible or
// unbounded" or an error is honest, "unbounded" is not.  The last four models are
// infeasible: each has a row of 1e9 to 7e10 through an entry of 1e-7 to 1e-10, which
// scaling turns into a right-hand side of 1e16 to 1e18, and the primal raised its
// feasibility tolerance to that row's rounding (up to 7e3).  A small row missed by
// 0.9 to 345 (scaled) then passed for met and the primal called the models unbounded.
// The optima and the least row misses come from an exact rational simplex on the data.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_support.h"
#include "kavor.h"

namespace {

enum class Expect { Optimum, NoFalseVerdict, Infeasible, NoRay };

struct VerdictCase {
  const char *file;
  Expect expect;
  double optimum;  // exact optimum of a model that has one
};

const VerdictCase kCases[] = {
    {"lp_small_dual_opt1.mps", Expect::Optimum, 1.09012745530408e+17},
    // Neither method reaches the optimum (2282630789663260.5) yet; an error is honest,
    // an infeasibility verdict is not.
    {"lp_small_dual_opt2.mps", Expect::NoFalseVerdict, 2282630789663260.5},
    {"lp_small_dual_inf1.mps", Expect::Infeasible, 0.0},
    {"lp_flip_back_opt1.mps", Expect::Optimum, -1553121433472.6287},
    {"lp_lost_move_opt1.mps", Expect::NoFalseVerdict, -2.1661833416694087e+28},
    // Infeasible: "infeasible" or "infeasible or unbounded" is right, "unbounded" not.
    {"lp_raised_tol_infeasible.mps", Expect::NoRay, 0.0},
    {"lp_raised_tol_infeasible_2.mps", Expect::NoRay, 0.0},
    {"lp_raised_tol_infeasible_3.mps", Expect::NoRay, 0.0},
    // The dual hands this one to the primal, which called it unbounded.
    {"lp_raised_tol_infeasible_4.mps", Expect::NoRay, 0.0},
};

TEST(LpPrimalVerdictProof, NoVerdictThatTheDataDoNotBearOut) {
  for (const VerdictCase &vc : kCases) {
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
      for (int level : {0, 126}) {
        SCOPED_TRACE(std::string(vc.file) + " method " + std::to_string(method) + " presolve " +
                     std::to_string(level));
        EnvModel em;
        KXmodel m = em.model;
        ASSERT_NE(m, nullptr);
        int status = 0;
        ASSERT_EQ(0, KXreadMPSFile(m, (std::string(KAVOR_TEST_DATA) + "/" + vc.file).c_str(), 0));
        ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, level));
        const int rc = KXoptimize(m, method, &status);
        double obj = 0.0;
        KXgetInfo(m, KX_DINFO_POBJ, &obj);
        const bool optimal = rc == 0 && (status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL);
        switch (vc.expect) {
          case Expect::Optimum:
            EXPECT_EQ(0, rc);
            EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
            EXPECT_NEAR(obj, vc.optimum, 1e-9 * std::fabs(vc.optimum));
            break;
          case Expect::NoFalseVerdict:
            if (optimal) {
              EXPECT_NEAR(obj, vc.optimum, 1e-9 * std::fabs(vc.optimum));
            } else if (rc == 0) {
              EXPECT_NE(KX_STATUS_INFEASIBLE, status);
              EXPECT_NE(KX_STATUS_UNBOUNDED, status);
            }
            break;
          case Expect::Infeasible:
            EXPECT_EQ(0, rc);
            EXPECT_EQ(KX_STATUS_INFEASIBLE, status);
            break;
          case Expect::NoRay:
            EXPECT_EQ(0, rc);
            EXPECT_TRUE(status == KX_STATUS_INFEASIBLE || status == KX_STATUS_INFORUNB)
                << "status " << status;
            break;
        }
      }
    }
  }
}

}  // namespace
