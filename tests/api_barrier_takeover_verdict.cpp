// KXoptimize with KX_METHOD_BARRIER and presolve off on LPs where the barrier ends
// without an answer and the simplex takes over.  On the first two models (random LPs of
// a sweep against COIN-OR Clp, one with bounds of 1e20) the simplex ends "infeasible"
// although the primal simplex method finds them unbounded, so they have points: that
// end is no verdict without a Farkas ray proving it on the model, and the solve must not
// call them infeasible.  The third model is infeasible (the primal simplex and Clp agree)
// and reaches the same take-over; its verdict must stay.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"

namespace {

struct TakeOverCase {
  const char *file;
  int simplexStatus;  // the primal simplex method's verdict on the model
};

TEST(BarrierTakeOverVerdict, InfeasibleOnlyWithAFarkasRay) {
  const TakeOverCase cases[] = {
      {"lp_takeover_unbounded.mps", KX_STATUS_UNBOUNDED},
      {"lp_takeover_far_unbounded.mps", KX_STATUS_UNBOUNDED},
      {"lp_takeover_far_infeasible.mps", KX_STATUS_INFEASIBLE},
  };
  for (const TakeOverCase &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(KAVOR_TEST_DATA) + "/" + c.file;
    int simplex = -1, barrier = -1, rc = -1;
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_BARRIER}) {
      EnvModel em;
      ASSERT_NE(em.model, nullptr);
      ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
      int status = -1;
      const int r = KXoptimize(em.model, method, &status);
      if (method == KX_METHOD_PRIMAL_SIMPLEX) {
        ASSERT_EQ(r, 0);
        simplex = status;
      } else {
        rc = r, barrier = status;
      }
    }
    ASSERT_EQ(simplex, c.simplexStatus);
    if (c.simplexStatus == KX_STATUS_INFEASIBLE) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(barrier, KX_STATUS_INFEASIBLE);
    } else if (rc == 0) {
      // A model with points: unbounded is the only verdict it may get.
      EXPECT_EQ(barrier, KX_STATUS_UNBOUNDED);
    } else {
      EXPECT_EQ(rc, KXERR_NUMERICAL_INSTABILITY);  // no verdict
    }
  }
}

}  // namespace
