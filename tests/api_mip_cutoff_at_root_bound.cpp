// A host cutoff (KX_DPARAM_MIP_CUTOFFOBJ) that the root bound reaches while no point has
// been found: the solve proves that nothing beats the cutoff and reports the model
// infeasible, never "optimal" with a point it did not find.  A cutoff that the optimum
// beats still gives that optimum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

// Eleven columns (seven integers, four continuous), four rows.  Minimising gives -35 at
// x* below (found by enumerating every integer assignment and solving the rest with
// Clp); the root relaxation's bound is -35.5.  With the costs negated and the sense
// KX_MAX the same point gives 35 and the root bound 35.5.
kxtest::DenseLp eleven_columns(int sense) {
  kxtest::DenseLp lp;
  lp.sense = sense;
  lp.c = {2, -4, 6, 1, -6, -5, 5, 4, 3, -3, -2};
  if (sense == KX_MAX)
    for (double &v : lp.c) v = -v;
  lp.l = {2, -3, -6, 3, 1, -1e30, -1e30, 0, -1, -6, -6};
  lp.u = {1e30, 3, -3, 10, 2, 1, 1e30, 1, 1e30, -5, -4};
  lp.a = {{-2, 0, 3, 0, -1, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 6, 1, 4, 6, 0, -6, 0},
          {-3, 0, -2, 0, -5, 0, 5, 3, -4, 0, 0},
          {1, -6, 6, -5, 6, 4, -6, 0, -5, 0, 0}};
  lp.b = {-22.5, 42, -39, -41};
  lp.types = "EEGL";
  return lp;
}

const char *const kTypes = "CIIIICCICII";

}  // namespace

TEST(ApiMipCutoffAtRootBound, NoPointBeatsTheCutoffGivesInfeasible) {
  struct Case {
    int sense;
    double cutoff;
    bool solution;  // the optimum (-35, or 35 maximising) beats the cutoff
  };
  const std::vector<Case> cases = {
      {KX_MIN, -35.5, false}, {KX_MIN, -35.2, false}, {KX_MIN, -34.5, true},
      {KX_MAX, 35.5, false},  {KX_MAX, 35.2, false},  {KX_MAX, 34.5, true},
  };
  for (const Case &k : cases) {
    for (int prelevel : {-1, 0}) {
      SCOPED_TRACE(std::string(k.sense == KX_MAX ? "max" : "min") + " cutoff " +
                   std::to_string(k.cutoff) + (prelevel ? " presolve" : " no presolve"));
      const kxtest::DenseLp lp = eleven_columns(k.sense);
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, lp, kTypes), 0);
      Original orig;
      orig.read(em.model);
      if (prelevel == 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
      }
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_CUTOFFOBJ, k.cutoff), 0);
      const Result r = solve(em.model);
      ASSERT_EQ(r.rc, 0);
      if (k.solution) {
        EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
        EXPECT_NEAR(r.obj, k.sense == KX_MAX ? 35.0 : -35.0, 1e-6);
        EXPECT_LE(orig.violation(r.x), 1e-6);
        EXPECT_NEAR(orig.objective(r.x), r.obj, 1e-6);
      } else {
        EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
      }
    }
  }
}
