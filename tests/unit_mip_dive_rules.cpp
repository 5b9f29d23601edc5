// The dive column rules on small hand nodes whose choice is known: which columns each
// rule fixes or gives back, at which value, and what it answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/cuts/row_lists.h"
#include "mip/heur/dive_rules.h"
#include "mip/heur/scheduler.h"
#include "mip/heur/tree_fixing.h"
#include "mip/prop/bb_lpdata.h"
#include "model/solution.h"
#include "runtime/mem.h"
#include "unit_mip_support.h"

namespace {

// A set-up search on a hand model with every row of class 0, no conflict graph and
// fresh activities; rows can be given classes and row groups by hand.
struct Node : miptest::HandContext {
  std::vector<long long> work;
  Node(const kxtest::DenseLp &lp, const std::string &types) : HandContext(lp, types) {
    work.assign(2 * static_cast<size_t>(c.lpdata.nCols) + 2, 0);
  }
  ~Node() { pool_class_rows_free(&c); }
  // Rows listed in group order; sizes: G1 to G7.
  void groups(const std::vector<int> &rows, const std::vector<int> &sizes) {
    ASSERT_EQ(mem_calloc_ints(&c.cut_groups.rowGroups, 2 * static_cast<long long>(c.lpdata.nRows) + 1, MEM_HERE),
              0);
    for (size_t i = 0; i < rows.size(); ++i) c.cut_groups.rowGroups[i] = rows[i];
    CutRowGroups &g = c.cut_groups;
    g.grpAllIntRows = sizes[0];
    g.grpClass15EqRows = sizes[1];
    g.grpClass15IneqRows = sizes[2];
    g.grpClass4Rows = sizes[3];
    g.grpClass6Rows = sizes[4];
    g.grpClass1Rows = sizes[5];
    g.grpClass2Rows = sizes[6];
  }
};

}  // namespace

// One 'L' row of 40 binaries: the rule fixes the columns at their lower bound only when
// enough of them sit there, with tolerance 0.01 unless half of them sit there exactly.
TEST(DiveRulesRows, SingleRowTakesTheFavouredBoundWhenEnoughSitThere) {
  struct Case {
    int exact, nearly, result, fixed;
  };
  for (const Case t : {Case{5, 0, 0, 0}, Case{15, 16, 1, 31}, Case{20, 5, 1, 20}}) {
    const int n = 40;
    Node h(miptest::binary_rows({std::vector<double>(n, 1.0)}, "L", {40}), std::string(n, 'B'));
    std::vector<double> x(n, 0.5);
    for (int j = 0; j < t.exact; ++j) x[j] = 0.0;
    for (int j = t.exact; j < t.exact + t.nearly; ++j) x[j] = 0.005;
    const std::vector<int> L0 = h.lows(), U0 = h.ups();
    int counter = 0;
    EXPECT_EQ(heu_rule_single_row(&h.c, x.data(), 0, &counter, L0.data(), U0.data()), t.result) << t.exact;
    EXPECT_EQ(counter, t.fixed) << t.exact;
    for (int j = 0; j < n; ++j) EXPECT_EQ(h.fixedAt(j, 0), j < t.fixed) << t.exact << " column " << j;
  }
}

// x1 + x2 + x3 + x4 = 2 (class 1) at (0.9, 0.8, 0.2, 0.1): the first two go to 1 and the
// rest to 0.  With a fifth column fixed at 1 the row reads x1 + .. + x5 = 3 and chooses
// the same; members below 0.6 make no candidate.
TEST(DiveRulesRows, PairRowFixesTheTwoBestMembers) {
  struct Case {
    std::vector<double> x;
    double rhs;
    bool fifthFixed;
    int result;
  };
  for (const Case &t : {Case{{0.9, 0.8, 0.2, 0.1, 0.0}, 2, false, 1}, Case{{0.9, 0.8, 0.2, 0.1, 1.0}, 3, true, 1},
                        Case{{0.55, 0.5, 0.5, 0.45, 0.0}, 2, false, 0}}) {
    Node h(miptest::binary_rows({{1, 1, 1, 1, t.fifthFixed ? 1.0 : 0.0}}, "E", {t.rhs}), "BBBBB");
    h.c.lpdata.rowClass[0] = 1;
    if (t.fifthFixed) h.fix(4, 1);
    int counter = 0;
    EXPECT_EQ(heu_rule_pair_rows(&h.c, t.x.data(), &counter), t.result);
    if (t.result) {
      EXPECT_EQ(counter, 4);
      EXPECT_TRUE(h.fixedAt(0, 1) && h.fixedAt(1, 1) && h.fixedAt(2, 0) && h.fixedAt(3, 0));
    } else {
      EXPECT_EQ(counter, 0);
      for (int j = 0; j < 4; ++j) EXPECT_TRUE(h.open(j)) << j;
    }
  }
}

// Two big-coefficient rows (class 6): the first takes its first unit member x1 (x0 has
// coefficient 2), which sits near its zero side and is fixed there; the second row's
// member sits at 0.5, which ends the rule.
TEST(DiveRulesRows, BoundRowFixesTheFirstUnitMemberOnItsZeroSide) {
  Node h(miptest::rows({{2, 1, 1, 0, 0, 5}, {0, 0, 0, 1, 1, 5}}, "LL", {5, 5}, {1, 1, 1, 1, 1, 1},
                       std::vector<double>(6, 0.0), std::vector<double>(6, 1.0)),
         "BBBBBB");
  h.c.lpdata.rowClass[0] = h.c.lpdata.rowClass[1] = 6;
  h.groups({0, 1}, {0, 0, 0, 0, 2, 0, 0});
  const std::vector<double> x = {0.5, 0.05, 0.5, 0.5, 0.5, 0.5};
  const std::vector<int> L0 = h.lows(), U0 = h.ups();
  int counter = 0;
  EXPECT_EQ(heu_rule_bound_rows(&h.c, x.data(), h.work.data(), &counter, L0.data(), U0.data(), 100), 1);
  EXPECT_EQ(counter, 1);
  EXPECT_TRUE(h.fixedAt(1, 0));
  for (int j : {0, 2, 3, 4, 5}) EXPECT_TRUE(h.open(j)) << j;
}

// Four lock rows (class 4); x0 lies in three of them and sits at 0.95: it goes to 1 and
// settles its three rows, which reaches min(4 / 2, 4 / 3) = 1; the counter holds it and
// what the implication step fixed with it.
TEST(DiveRulesRows, LockRowFixesTheColumnThatSettlesMostRows) {
  Node h(miptest::binary_rows({{1, 1, 0, 0}, {1, 1, 1, 0}, {1, 0, 0, 1}, {0, 0, 1, 1}}, "GGGG", {1, 1, 1, 1}), "BBBB");
  for (int r = 0; r < 4; ++r) h.c.lpdata.rowClass[static_cast<size_t>(r)] = 4;
  h.groups({0, 1, 2, 3}, {0, 0, 0, 4, 0, 0, 0});
  for (int j = 0; j < 4; ++j) h.t.m->padC[j] = 0.0;
  const std::vector<double> x = {0.95, 0.5, 0.2, 0.2};
  std::vector<int> up(4, 0), down(4, 0);
  int counter = 0;
  EXPECT_EQ(heu_rule_lock_rows(&h.c, x.data(), h.work.data(), &counter, up.data(), down.data()), 3);
  EXPECT_TRUE(h.fixedAt(0, 1));
  int fixedNow = 0;
  for (int j = 0; j < 4; ++j) fixedNow += h.open(j) ? 0 : 1;
  EXPECT_EQ(counter, fixedNow);
  EXPECT_EQ(up, std::vector<int>(4, 0));
  EXPECT_EQ(down, std::vector<int>(4, 0));
}

// y0 <= 10 b0 and y1 <= 10 b1 with y0 = 0.5, y1 = 0.8: b0 sits at 1 and is fixed there;
// b1 is fractional and stays.  Closing: both switched columns lie below a tenth of 10;
// with room for one, b0 (score 0.95 against 0.92) is closed.
TEST(DiveRulesVub, SettledAndCloseSwitches) {
  // Columns b0, b1, y0, y1.
  Node h(miptest::rows({{-10, 0, 1, 0}, {0, -10, 0, 1}}, "LL", {0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 10, 10}),
         "BBCC");
  const VubList saved = h.c.vub_rows;
  VubRecord rec[2] = {{0, 2, -1, 0, 0.0}, {1, 3, -1, 1, 0.0}};
  h.c.vub_rows = VubList{rec, nullptr, 2, 0};
  const std::vector<double> x = {1.0, 0.3, 0.5, 0.8}, d = {2, 3, 0, 0};
  EXPECT_EQ(heu_rule_vub_settled(&h.c, x.data(), d.data(), h.work.data(), 10), 1);
  EXPECT_TRUE(h.fixedAt(0, 1));
  EXPECT_TRUE(h.open(1));
  h.fix(0, 0);
  heu_set_int_upper(&h.c, h.k(0), 1);
  EXPECT_EQ(heu_rule_vub_close(&h.c, x.data(), h.work.data(), 1), 1);
  EXPECT_TRUE(h.fixedAt(0, 0));
  EXPECT_TRUE(h.open(1));
  h.c.vub_rows = saved;
}

// Rows of class 7 ('L'): x0 at 0 has only a positive entry (every row objects to a
// raise) and is fixed at 0; x1 at 1 meets a positive and a negative entry and stays.
TEST(DiveRulesVub, BinarySideFixesColumnsWhoseRowsAllAgree) {
  Node h(miptest::rows({{1, 1, 1}, {0, -1, 1}, {0, 0, 1}}, "LLL", {5, 5, 5}, {1, 1, 1}, {0, 0, 0}, {1, 1, 10}),
         "BBC");
  for (int r = 0; r < 3; ++r) h.c.lpdata.rowClass[static_cast<size_t>(r)] = 7;
  const std::vector<double> x = {0.0, 1.0, 2.0}, v = {1, 1, 0};
  EXPECT_EQ(heu_rule_binary_side(&h.c, x.data(), v.data(), h.work.data(), 10), 1);
  EXPECT_TRUE(h.fixedAt(0, 0));
  EXPECT_TRUE(h.open(1));
}

// Set rows x0 + x1 + x2 <= 1 and x3 + x4 + x5 <= 1 with the dive's fixings x0 = 1 (its
// partner x1 = 0) and x3 = 1: the row whose one-side fixing the point supports least
// (x0 at 0.6) is given back with its partner, which is past a quarter of the six
// columns; x3 (0.95) stays.
TEST(DiveRulesRelease, SetRowsGiveBackTheLeastSupportedFixing) {
  Node h(miptest::binary_rows({{1, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 1}}, "LL", {1, 1}), "BBBBBB");
  h.c.lpdata.rowClass[0] = h.c.lpdata.rowClass[1] = 3;
  h.groups({0, 1}, {0, 0, 2, 0, 0, 0, 0});
  for (short &cl : h.c.lpdata.colClass) cl = 1;
  const std::vector<int> L0 = h.lows(), U0 = h.ups();
  h.fix(0, 1);
  h.fix(1, 0);
  h.fix(3, 1);
  const std::vector<double> x = {0.6, 0.2, 0.2, 0.95, 0.0, 0.05};
  EXPECT_EQ(heu_rule_release_set_rows(&h.c, x.data(), h.work.data(), L0.data(), U0.data()), 2);
  EXPECT_TRUE(h.open(0) && h.open(1));
  EXPECT_TRUE(h.fixedAt(3, 1));
  for (short cl : h.c.lpdata.colClass) EXPECT_EQ(cl, 1);
}

// Three dive fixings with |d| = 0.5, 2 and 5: mode 0 gives back the smallest one and
// stops (more than n_I / 10 released); a single fixing is never given back.
TEST(DiveRulesRelease, ReducedCostReleaseStartsAtTheSmallest) {
  Node h(miptest::binary_rows({{1, 1, 1, 1}}, "L", {4}), "BBBB");
  for (short &cl : h.c.lpdata.colClass) cl = 0;
  const std::vector<int> L0 = h.lows(), U0 = h.ups();
  const std::vector<double> d = {2, 0.5, 5, 1};
  h.fix(0, 1);
  EXPECT_EQ(heu_rule_release_by_redcost(&h.c, d.data(), L0.data(), U0.data(), 0, nullptr, 0, 0.0), 0);
  EXPECT_TRUE(h.fixedAt(0, 1));
  h.fix(1, 1);
  h.fix(2, 0);
  EXPECT_EQ(heu_rule_release_by_redcost(&h.c, d.data(), L0.data(), U0.data(), 0, nullptr, 0, 0.0), 1);
  EXPECT_TRUE(h.open(1));
  EXPECT_TRUE(h.fixedAt(0, 1) && h.fixedAt(2, 0));
}

// The pump point gives six columns the value 1 and six the value 0, as the node point
// does: all are fixed except x1, whose fixing leaves x0 + x1 <= 1 out of reach.  With
// fewer than five ones, the entries at 1 are left alone.
TEST(DiveRulesPump, FollowsThePumpPointWithTheRowCheck) {
  for (const int ones : {6, 3}) {
    const int n = 12;
    std::vector<double> row(n, 0.0);
    row[0] = row[1] = 1.0;
    Node h(miptest::binary_rows({row}, "L", {1}), std::string(n, 'B'));
    for (short &cl : h.c.lpdata.colClass) cl = 0;
    ASSERT_EQ(mem_calloc_ints(&h.c.fp_part_block, 2LL * n + 1, MEM_HERE), 0);
    std::vector<double> x(n, 0.0);
    for (int j = 0; j < n; ++j) {
      h.c.fp_part_block[j] = j;
      h.c.fp_part_block[n + j] = j < ones ? 1 : 0;
      x[j] = j < ones ? 1.0 : 0.0;
    }
    h.c.fp_part_count = n;
    const std::vector<int> L0 = h.lows(), U0 = h.ups();
    int counter = 0;
    EXPECT_EQ(heu_rule_follow_pump_point(&h.c, L0.data(), U0.data(), &counter, x.data()), 1);
    if (ones == 6) {
      EXPECT_EQ(counter, n - 1);
      EXPECT_TRUE(h.fixedAt(0, 1));
      EXPECT_TRUE(h.open(1));
      for (int j = 2; j < n; ++j) EXPECT_TRUE(h.fixedAt(j, j < ones ? 1 : 0)) << j;
    } else {
      EXPECT_EQ(counter, n - ones);
      for (int j = 0; j < n; ++j) EXPECT_EQ(h.open(j), j < ones) << j;
    }
    mem_free(&h.c.fp_part_block);
    h.c.fp_part_count = 0;
  }
}

// A decomposed search with a solved component {x0, y1} and an open one {x2}: the solved
// component's columns are held at the incumbent in the context and the working model,
// each counted; the open component is left alone.
TEST(SchedulerComponents, SolvedComponentsAreHeldAtTheIncumbent) {
  miptest::MipWork w;
  w.run_root(miptest::rows({{1, 1, 0}, {0, 0, 1}}, "LL", {3, 2}, {-1, -1, -1}, {0, 0, 0}, {3, 3, 2}), "ICI");
  miptest::offer(w, {2, 1, 2});
  BnbContext &c = *w.ctx;
  int cols[3] = {0, 1, 2}, ends[2] = {2, 3}, type[2] = {4, 1};
  int *oldCols = c.tree_cols, *oldEnds = c.tree_ends, *oldType = c.tree_type;
  const int oldCount = c.tree_count, fixed0 = c.fixed_int_count, probe0 = c.probe_fixed_count;
  c.tree_cols = cols;
  c.tree_ends = ends;
  c.tree_type = type;
  c.tree_count = 2;
  EXPECT_EQ(heu_fix_solved_components(&c), 2);
  const int k0 = c.ipdata.colToInt[0], k2 = c.ipdata.colToInt[2];
  EXPECT_EQ(c.ipdata.intLower[k0], 2);
  EXPECT_EQ(c.ipdata.intUpper[k0], 2);
  EXPECT_EQ(w.m->padL[0], 2.0);
  EXPECT_EQ(w.m->padU[0], 2.0);
  EXPECT_EQ(w.m->padL[1], 1.0);
  EXPECT_EQ(w.m->padU[1], 1.0);
  EXPECT_EQ(c.col_lb[1], 1.0);
  EXPECT_EQ(c.col_ub[1], 1.0);
  EXPECT_EQ(c.ipdata.intLower[k2], 0);
  EXPECT_EQ(c.ipdata.intUpper[k2], 2);
  EXPECT_EQ(c.fixed_int_count, fixed0 + 2);
  EXPECT_EQ(c.probe_fixed_count, probe0 + 2);
  c.tree_cols = oldCols;
  c.tree_ends = oldEnds;
  c.tree_type = oldType;
  c.tree_count = oldCount;
}
