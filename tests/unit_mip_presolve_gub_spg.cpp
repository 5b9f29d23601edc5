// The 'spg' step on hand-built working copies: its entry checks (no list is built
// without set rows or class-6 rows), the order of the set rows in the set-row stage,
// the callback answers (a time limit keeps the result so far, a stop request gives 4),
// and the literal list of the closing pass.  Every change is checked against the 0-1
// points of the model as built.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "api_alloc_failure.h"
#include "env/options/lp_options.h"
#include "presolve/mip/gub_spg.h"
#include "unit_mip_presolve_gub_phase_a.h"

using namespace mpretest;

namespace {

int spg(Work &w, int closing = 1) { return gub_pass_spg(&w.ctx, &w.counts, 0, 1, closing, -1); }

int stop_always(KXmodel, int, void *) { return 1; }

// max x1 + x2 + x3 - 0.5y over x1 + x2 + x3 - 3y <= 0 (class 6) and the set row
// x1 + x2 + (1 - y) <= 1, with, from column 4 on, the equality set row x4 + x5 = 1
// whose x5 lies in no other row.
kxtest::DenseLp class6_model() {
  return make({1, 1, 1, -0.5, 1, 0}, {{1, 1, 1, -3, 0, 0}, {1, 1, 0, -1, 0, 0}, {0, 0, 0, 0, 1, 1}}, {0, 0, 1},
              "LLE", {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1});
}

}  // namespace

TEST(UnitMipPresolveGubSpg, NothingToListReturnsAtOnce) {
  struct Case {
    const char *name;
    kxtest::DenseLp lp;
    bool removeAll;
  };
  const std::vector<Case> cases = {
      {"knapsack rows only", make({1, 1, 1}, {{2, 3, 4}, {3, 1, 2}}, {5, 4}, "LL", {0, 0, 0}, {1, 1, 1}), false},
      {"set rows all removed on entry", make({1, 1, 1}, {{1, 1, 0}, {0, 1, 1}}, {1, 1}, "LL", {0, 0, 0}, {1, 1, 1}),
       true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Work w(k.lp, "III");
    ASSERT_EQ(refreshed(w), 0);
    if (k.removeAll)
      for (int r = 0; r < w.ctx.m; ++r) pre_remove_row(&w.ctx, r, &w.counts);
    const int rows = w.counts.ncons;
    int s;
    {
      // Allocations of this thread (none counted under the address sanitizer, which
      // keeps its own operator new).
      kxtest::AllocCount count;
      s = spg(w);
    }
    EXPECT_EQ(s, 0);
    EXPECT_EQ(kxtest::AllocCount::count(), 0);
    EXPECT_EQ(w.counts.ncons, rows);
  }
}

TEST(UnitMipPresolveGubSpg, SetRowsInPhaseAOrder) {
  // Rows: inequality of 3, equality of 2, inequality of 2, equality of 4, a knapsack
  // row, equality of 3, a removed inequality.
  const kxtest::DenseLp lp = make({1, 1, 1, 1, 1, 1},
                                  {{1, 1, 1, 0, 0, 0},
                                   {0, 0, 0, 1, 1, 0},
                                   {1, 0, 0, 0, 0, 1},
                                   {0, 1, 1, 1, 1, 0},
                                   {2, 3, 0, 0, 0, 4},
                                   {0, 0, 1, 0, 1, 1},
                                   {0, 1, 0, 0, 0, 1}},
                                  {1, 1, 1, 1, 5, 1, 1}, "LELELEL", {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1});
  Work w(lp, "IIIIII");
  ASSERT_EQ(refreshed(w), 0);
  pre_remove_row(&w.ctx, 6, &w.counts);
  int total = 0;
  std::vector<int> itemRow, colItemBegin;
  gub_items_build(&w.ctx, &total, &itemRow, &colItemBegin);
  EXPECT_EQ(gub_spg_set_row_order(&w.ctx, itemRow), (std::vector<int>{3, 5, 1, 2, 0}));
  // A retired item leaves the order.
  for (int &code : itemRow)
    if (code == 5) code = -2 - w.ctx.m - 5;
  EXPECT_EQ(gub_spg_set_row_order(&w.ctx, itemRow), (std::vector<int>{3, 1, 2, 0}));
}

TEST(UnitMipPresolveGubSpg, CallbackAnswers) {
  // Stage 3 turns row 0 into x3 - y <= 0 (result 2) before the set-row stage polls;
  // that stage then substitutes x4 + x5 = 1 out (level bit 0x10).
  struct Case {
    const char *name;
    double timeLimit;
    bool stop;
    int result;
    bool setRowStage;
  };
  const std::vector<Case> cases = {
      {"no limit", -1.0, false, 2, true},
      {"a time limit keeps the result so far", 0.0, false, 2, false},
      {"a stop request gives 4", -1.0, true, 4, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = class6_model();
    Work w(lp, "IIIIII");
    ASSERT_EQ(refreshed(w), 0);
    ASSERT_EQ(w.ctx.lp->rowClass[0], ROWCLASS_BIN_VUB);
    w.ctx.level = MIP_PRE_GUB | MIP_PRE_ELIM;
    w.ctx.timeLimit = k.timeLimit;
    w.ctx.start = tim_now();
    if (k.stop) {
      w.md.m->pfCallback = stop_always;
      w.md.m->pLpOptions->dCallbackFreq = 0.0;
    }
    EXPECT_EQ(spg(w), k.result);
    EXPECT_EQ(row_of(w, 0, 4), (std::vector<double>{0, 0, 1, -1}));
    EXPECT_EQ(mpre_row_removed(&w.ctx, 2), k.setRowStage);
    EXPECT_EQ(w.ctx.colCount[4] < 0 || w.ctx.colCount[5] < 0, k.setRowStage);
    // (x4 or x5 leaves through a substitution, which the point comparison does not follow.)
    if (!k.setRowStage) {
      EXPECT_TRUE(same_points(lp, w));
    }
  }
}

TEST(UnitMipPresolveGubSpg, ClosingLiteralsSkipColumnsNoLongerLive) {
  // Column 1 was fixed at 0 by the phase itself and is listed in literal form +2; the
  // list also asks for x0 = 0 (-1) and x2 = 1 (+3); 0 and out-of-range entries are
  // passed over.
  const kxtest::DenseLp lp = make({1, 1, 1, 1}, {{1, 1, 1, 1}}, {3}, "L", {0, 0, 0, 0}, {1, 1, 1, 1});
  Work w(lp, "IIII");
  ASSERT_EQ(refreshed(w), 0);
  ASSERT_EQ(gub_fix(&w.ctx, &w.counts, 1, 0.0), 1);
  const std::vector<int> list = {-1, 2, 3, 0, 9};
  int changed = 0;
  EXPECT_EQ(gub_spg_apply_literals(&w.ctx, &w.counts, list.data(), static_cast<int>(list.size()), &changed), 0);
  EXPECT_EQ(changed, 1);
  const double lo[] = {0, 0, 1, 0}, hi[] = {0, 0, 1, 1};
  for (int j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(w.ctx.lb[j], lo[j]);
    EXPECT_EQ(w.ctx.ub[j], hi[j]);
    EXPECT_EQ(w.ctx.colCount[j] < 0, j < 3);
  }
  EXPECT_DOUBLE_EQ(w.ctx.rhs[0], 2.0);
}

TEST(UnitMipPresolveGubSpg, SetRowStageActsAfterTheClassSixStage) {
  // x0 + x1 + x2 <= 1 and (1 - x0) + (1 - x1) + x3 <= 1 leave x2 = x3 = 0 to phase A;
  // the class-6 row x4 + x5 + x6 - 3 x7 <= 0 on other columns makes the class-6 stage
  // run first, which uses the item buffer as a list of its own.
  const kxtest::DenseLp lp = make({1, 1, 1, 1, 1, 1, 1, -0.5},
                                  {{1, 1, 1, 0, 0, 0, 0, 0}, {-1, -1, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 1, 1, -3}},
                                  {1, -1, 0}, "LLL", std::vector<double>(8, 0.0), std::vector<double>(8, 1.0));
  Work w(lp, "IIIIIIII");
  ASSERT_EQ(refreshed(w), 0);
  ASSERT_EQ(w.ctx.lp->rowClass[2], ROWCLASS_BIN_VUB);
  w.ctx.level = MIP_PRE_GUB;
  EXPECT_GE(spg(w), 1);
  for (int j : {2, 3}) {
    EXPECT_LT(w.ctx.colCount[j], 0) << j;
    EXPECT_EQ(w.ctx.ub[j], 0.0) << j;
  }
  // (x0 + x1 = 1 is then settled with x0 computed from the row.)
  EXPECT_TRUE(same_projected_points(lp, w));
}
