// The objective target of the search (the value that stands for the incumbent while
// the search has no feasible point, kept in the model's own objective sense) and the
// way its readers turn it into the minimisation form.
#include <gtest/gtest.h>

#include "mip/heur/fix_and_solve_run.h"
#include "unit_mip_support.h"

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
