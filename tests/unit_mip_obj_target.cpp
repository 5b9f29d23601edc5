// The objective target of the search: the value that stands for the incumbent while
// the search has no feasible point.  The root sets it to 20 times the root bound, kept
// in the model's own objective sense (the readers multiply it by the sense factor).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/heur/fix_and_solve_run.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// sign * (3 x0 + ... + 3 x29 + 2 t) minimised or maximised, 2 (x0 + ... + x29) + t = 31;
// x binary, t in [0, 0.5] continuous.  The relaxation lies at t = 0, x summing to 15.5,
// with the objective 46.5 in the minimisation form (the root bound); no integer point
// exists (t would be odd).
kxtest::DenseLp parity_model(int sense) {
  const double f = sense == KX_MIN ? 1.0 : -1.0;
  std::vector<double> row(31, 2.0), cost(31, 3.0 * f), lo(31, 0.0), up(31, 1.0);
  up[30] = 0.5;
  row[30] = 1.0;
  cost[30] = 2.0 * f;
  kxtest::DenseLp lp = miptest::rows({row}, "E", {31}, cost, lo, up);
  lp.sense = sense;
  return lp;
}
const std::string kParityTypes = std::string(30, 'B') + "C";

}  // namespace

// The root of a model without integer points: the run ends after the root (branch limit
// 0, no heuristics) and the target is 20 times the root bound, in the model's sense.
TEST(MipObjTarget, RootSetsTwentyTimesTheRootBound) {
  struct Case {
    const char *what;
    int sense;
  };
  const Case cases[] = {{"minimise", KX_MIN}, {"maximise", KX_MAX}};
  for (const Case &k : cases) {
    MipWork w;
    ASSERT_EQ(w.load(parity_model(k.sense), kParityTypes), 0) << k.what;
    ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_BRANCH_LIMIT, 0), 0);
    // A cutoff far above the bound keeps the root's enumeration (a run against the clock)
    // out of the way.
    ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_USECUTOFFOBJ, 1), 0);
    ASSERT_EQ(KXsetModelDouParameter(w.m, KX_DPARAM_MIP_CUTOFFOBJ, k.sense == KX_MIN ? 1000.0 : -1000.0), 0);
    ASSERT_EQ(w.setup(), 0) << k.what;
    const BnbContext &c = *w.ctx;
    EXPECT_EQ(c.heu_obj_target, 0.0) << k.what << ": set before the root";
    const int rc = mip_bnb_driver(w.ctx, 1);
    EXPECT_TRUE(rc == 0 || rc == KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND) << k.what << ": " << rc;
    EXPECT_EQ(c.bnb_status == 3 || c.bnb_status == 4, false) << k.what << ": the root found a point";
    const double s = c.lpdata.objSign;
    EXPECT_EQ(s, k.sense == KX_MIN ? 1.0 : -1.0) << k.what;
    // The root bound as the readers see it: 46.5 in the minimisation form.
    EXPECT_NEAR(s * c.heu_obj_target, 20.0 * 46.5, 1e-7) << k.what << ": target " << c.heu_obj_target;
  }
}

// The fix-and-solve runs' reference objective, in the minimisation form, from the
// incumbent, the target (in the model's sense) and the cutoff.
TEST(MipObjTarget, FixAndSolveReferenceObjective) {
  struct Case {
    const char *what;
    double s, target;
    bool haveInc;
    double incumbent;
    int useCutoff;
    double cutoff;
    double zRef;
    int flag;
  };
  const Case cases[] = {
      {"minimise, target", 1.0, 930.0, false, 1e30, 0, 0.0, 930.0, 0},
      {"maximise, target", -1.0, -930.0, false, -1e30, 0, 0.0, 930.0, 0},
      {"maximise, negative bound", -1.0, 930.0, false, -1e30, 0, 0.0, -930.0, 0},
      {"maximise, incumbent", -1.0, -930.0, true, -47.0, 0, 0.0, 47.0, 1},
      {"maximise, cutoff below the target", -1.0, -930.0, false, -1e30, 1, -50.0, 50.0, 1},
      {"maximise, cutoff above the target", -1.0, -930.0, false, -1e30, 1, -2000.0, 930.0, 0},
  };
  for (const Case &k : cases) {
    BnbContext c{};
    c.lpdata.objSign = k.s;
    c.heu_obj_target = k.target;
    c.incumbent_obj = k.incumbent;
    c.use_cutoff = k.useCutoff;
    c.cutoff_value = k.cutoff;
    int flag = 0;
    EXPECT_EQ(fs_reference_objective(&c, k.haveInc, &flag), k.zRef) << k.what;
    EXPECT_EQ(flag, k.flag) << k.what;
  }
}
