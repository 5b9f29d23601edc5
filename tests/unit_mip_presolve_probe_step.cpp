// The probing step of the MIP pass loop: its repeat switch reaches the probing engine,
// where it turns on the row strengthening under level bit 0x200.
#include <gtest/gtest.h>

#include <vector>

#include "presolve/mip/dual.h"
#include "presolve/mip/probe.h"
#include "unit_mip_presolve_work.h"

using mpretest::make;
using mpretest::Work;

// x integer on [0, 5], j binary: x + 2 j >= 1, x - 2 j >= 0 and x - j <= 3.  On j = 1
// the second row gives x >= 2, so the first row is slack by 3 there.  With the
// strengthening the first row becomes x - j >= 1 (x >= 1 at j = 0, x >= 2 at j = 1:
// the same points); without it the probing raises x to 1, which leaves the first row
// redundant, and removes it.
TEST(UnitMipPresolveProbeStep, RepeatSwitchReachesTheEngine) {
  const struct {
    const char *name;
    int level, repeatSwitch;
    bool strengthened;
  } cases[] = {
      {"no strengthening bit, switch off", 4, 0, false},
      {"no strengthening bit, switch on", 4, 1, false},
      {"strengthening bit, switch off", 4 | 0x200, 0, false},
      {"strengthening bit, switch on", 4 | 0x200, 1, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Work w(make({0, -1}, {{1, 2}, {1, -2}, {1, -1}}, {1, 0, 3}, "GGL", {0, 0}, {5, 1}), "II");
    EXPECT_EQ(mpretest::refreshed(w), 0);
    // An earlier probing call has left j's strengthening count at one.
    w.ctx.probeRecords.resize(2, ProbeRecord{0, 0, 0, 0});
    w.ctx.probeRecords[1].strengthCount = 1;
    MpreProbeStep st;
    st.round = 3;  // a later probing round: the engine runs once
    int reduced = 0;
    EXPECT_EQ(mpre_pass_pro(&w.ctx, &w.counts, &reduced, 0, c.level, c.repeatSwitch, &st), 0);
    EXPECT_EQ(reduced, 1);
    // Both ways x ends on [1, 4].
    EXPECT_DOUBLE_EQ(w.ctx.lb[0], 1.0);
    EXPECT_DOUBLE_EQ(w.ctx.ub[0], 4.0);
    EXPECT_EQ(mpre_row_removed(&w.ctx, 0), !c.strengthened);
    if (c.strengthened) {
      EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 0, 0), 1.0);
      EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 0, 1), -1.0);
      EXPECT_DOUBLE_EQ(w.ctx.rhs[0], 1.0);
    }
    EXPECT_EQ(st.round, 4);
  }
}
