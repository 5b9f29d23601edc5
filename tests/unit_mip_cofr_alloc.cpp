// The coefficient-reduction separator when memory runs out: whichever allocation of the
// separation fails, the row goes back to the caller as it came (in its own direction,
// for the separators that read it next), and a cut, if one is given, is the cut of a
// separation without the failure.  The row is the set-row case of the separator's own
// tests, 5y1 + 2y2 + 3y3 + 2w >= 6 with y1 and y3 in one set row, given as its '<='
// negation, so that the separator turns it around first.
#include <gtest/gtest.h>

#include <vector>

#include "api_alloc_failure.h"
#include "mip/bb_context.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/cofr.h"
#include "unit_mip_row_root.h"

namespace {

long g_failing = 0;  // the allocation that fails in the next separation; 0: none
bool g_fired = false;

int failing_routes(BnbContext *ctx, TabChainRow *row) {
  kxtest::AllocFailure fail(g_failing);
  const int r = cofr_separate_row_routes(ctx, row, true, true);
  g_fired = kxtest::AllocFailure::fired();
  return r;
}

}  // namespace

TEST(UnitMipCofrAlloc, RowComesBackWhateverAllocationFails) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  rowroot::Root r("IIIC", {1, 1, 1, 1}, {{1, 1, 1, 0.37}}, "L", {4});
  std::vector<int> setRow(r.t.ctx->lpdata.nCols, 0);
  setRow[0] = setRow[2] = 1;
  int *saved = r.t.ctx->col_set_row;
  r.t.ctx->col_set_row = setRow.data();
  const std::vector<double> a = {-5, -2, -3, -2}, ranges = {1, 1, 1, 1};
  const std::vector<double> x = {0.005, 0.04, 0.995, 0.04};
  g_failing = 0;
  const rowroot::RowCut want = rowroot::run_row_separator(failing_routes, r, a, -6, ranges, x, 1, 0.02, 0);
  ASSERT_EQ(1, want.sense);
  EXPECT_EQ((std::vector<double>{-2, -2, 0, -2}), want.c);
  long failures = 0;
  bool completed = false;
  for (long k = 1; k <= 1000 && !completed; ++k) {
    g_failing = k;
    // run_row_separator checks that the row comes back as it went in.
    const rowroot::RowCut cut = rowroot::run_row_separator(failing_routes, r, a, -6, ranges, x, 1, 0.02, 0);
    completed = !g_fired;
    if (g_fired) ++failures;
    if (cut.sense != 0) {
      EXPECT_EQ(want.sense, cut.sense) << "allocation " << k;
      EXPECT_EQ(want.c, cut.c) << "allocation " << k;
      EXPECT_EQ(want.rhs, cut.rhs) << "allocation " << k;
    }
  }
  g_failing = 0;
  r.t.ctx->col_set_row = saved;
  EXPECT_TRUE(completed);
  EXPECT_GT(failures, 0);
}
