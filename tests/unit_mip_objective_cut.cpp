// The root "BOBJ" cut and its guard: with a single objective column
// the cut links it to a 0/1 branching column; when the root objective stops rising the
// cuts stop, so that the root is not solved again without end.
#include <gtest/gtest.h>

#include "mip/tree/objective_bound_cut.h"
#include "mip/tree/search.h"
#include "mip/tree/strong_branch.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// min x0 subject to x0 - 2 x1 >= 0, x0 continuous in [0, 10], x1 0/1.
SbLog one_entry_log() {
  SbLog log;
  log.count = 1;
  SbLogEntry &e = log.entries[0];
  e.column = 1;
  e.floor = 0;
  e.fraction = 0.5f;
  e.down = SbChildResult{1, 1, 0, 1.0, 0};
  e.up = SbChildResult{1, 1, 0, 3.0, 0};
  return log;
}

}  // namespace

TEST(MipObjectiveBoundCut, CutsStopWhenTheRootObjectiveStopsRising) {
  MipWork t;
  ASSERT_EQ(t.load(miptest::rows({{1, -2}}, "G", {0}, {1, 0}, {0, 0}, {10, 1}), "CI"), 0);
  ASSERT_EQ(t.setup(), 0);
  BnbContext &c = *t.ctx;
  ASSERT_EQ(bnb_tree_start(&c, 0), 0);
  ASSERT_EQ(c.lpdata.objIndex.size(), 1u);
  if (c.obj_improve_min == 0.0) c.obj_improve_min = -1.0;
  c.bobj_last_z = -1e300;
  c.bobj_stall = c.bobj_count = 0;
  const SbLog log = one_entry_log();
  // An empty log gives 0 at once; below the root no cut is formed.
  SbLog empty;
  empty.count = 0;
  EXPECT_EQ(bnb_objective_bound_cut(&c, c.root_node, &empty, 1, 0.0, 0), 0);
  EXPECT_EQ(bnb_objective_bound_cut(&c, c.root_node, &log, 1, 0.0, 3), 0);
  EXPECT_EQ(c.bobj_count, 0);
  // A root objective that has not risen over 5 cuts in a row: no further cut.
  c.bobj_count = 3;
  c.bobj_last_z = 0.0;
  c.bobj_stall = 4;
  EXPECT_EQ(bnb_objective_bound_cut(&c, c.root_node, &log, 1, 0.0, 0), 0);
  EXPECT_EQ(c.bobj_stall, 5);
  EXPECT_EQ(c.bobj_count, 3);
  // A rising root objective starts the count again.
  (void)bnb_objective_bound_cut(&c, c.root_node, &log, 1, 0.5, 0);
  EXPECT_EQ(c.bobj_stall, 0);
  EXPECT_LE(c.bobj_count, 4);
  // After 100 cuts none is added any more.
  c.bobj_count = 100;
  c.bobj_stall = 0;
  EXPECT_EQ(bnb_objective_bound_cut(&c, c.root_node, &log, 1, 1.0, 0), 0);
  EXPECT_EQ(c.bobj_count, 100);
}
