// The pass group at the start of the first pass loop: its steps on hand-built working
// copies (the cells it shares with the loop), and whole presolve runs with the group
// switched on against the enumerated optimum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_presolve_family.h"
#include "api_mip_presolve_family_models.h"
#include "unit_mip_presolve_work.h"

namespace {

// Columns x0 (integer in [0, 4]), y (binary), x1 (continuous in [0, 10]): the singleton
// row x0 <= 3 leaves in the core reductions; x1 - 10 y <= 0 is a variable-bound row.
kxtest::DenseLp hand_model() {
  return mpretest::make({-1, 2, -1}, {{1, 0, 0}, {0, -10, 1}, {1, 1, 1}}, {3, 0, 12}, "LLL", {0, 0, 0},
                        {4, 1, 10});
}

// The switch on for one scope.
struct GroupOn {
  bool saved = mpre_restart_group_on;
  GroupOn() { mpre_restart_group_on = true; }
  ~GroupOn() { mpre_restart_group_on = saved; }
};

}  // namespace

TEST(UnitMipPresolveRestartGroup, CellsAcrossCallsAndLevels) {
  const int full = MIP_PRE_SIMPLE | MIP_PRE_DUP | MIP_PRE_COEF;
  struct Case {
    const char *name;
    int level;
    int stateOnEntry;
  };
  const Case cases[] = {
      {"full level", full, 0},
      // Without the variable-bound bit the group ends after the second core step.
      {"without the variable-bound bit", full & ~MIP_PRE_DUP, 0},
      // A word of 5 keeps the variable-bound loop (and the rebuild) from running.
      {"state word 5", full, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    mpretest::Work w(hand_model(), "IBC");
    ASSERT_EQ(mpretest::refreshed(w), 0);
    MpreRestartCells cells;
    cells.state = c.stateOnEntry;
    EXPECT_EQ(mpre_restart_pass_group(&w.ctx, &w.counts, c.level, &cells), 0);
    // The singleton row went in the first core step.
    EXPECT_EQ(cells.changed, 1);
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
    EXPECT_LE(w.ctx.ub[0], 3.0);
    EXPECT_EQ(cells.calls, 1);
    if (!(c.level & MIP_PRE_DUP) || c.stateOnEntry == 5) {
      EXPECT_EQ(cells.coreRuns, 0);
    }
    if (!(c.level & MIP_PRE_DUP)) {
      EXPECT_NE(cells.state, 5);
    }
    // A second call counts on and changes nothing more on this model.
    cells.changed = 0;
    EXPECT_EQ(mpre_restart_pass_group(&w.ctx, &w.counts, c.level, &cells), 0);
    EXPECT_EQ(cells.calls, 2);
  }
}

// The structured family (variable-bound rows, equality knapsacks, singletons) and the
// plain random family through KXsolveMIP with the group run first: the enumerated
// optimum at the default level, at a point feasible as loaded.
TEST(UnitMipPresolveRestartGroup, FamiliesKeepTheirOptimaWithTheGroup) {
  GroupOn on;
  const int a = mipfam::expect_family_enumerated([](uint64_t s) { return mipfam::structured_model(s, false); },
                                                 150, {-1});
  const int b = mipfam::expect_family_enumerated(mipfam::random_model, 150, {-1});
  EXPECT_GT(a + b, 60);
}
