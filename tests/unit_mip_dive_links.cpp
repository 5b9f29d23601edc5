// The dives read the variable-upper-bound links of the context (one literal code per
// column: value + 1, binary c is c, its complement n + c, negated for several links):
// a column that a binary at 1 switches on is left to its switch by the reduced-cost
// rule and by the guided walk, and the pump rule, when it fixed too much, gives back
// the fixings of the switches of short switched rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/heur/dive_rules.h"
#include "mip/heur/tree_fixing.h"
#include "runtime/mem.h"
#include "unit_mip_support.h"

namespace {

// A hand search (rows of class 0, no conflict graph) with its own link array.
struct Linked : miptest::HandContext {
  std::vector<long long> work;
  Linked(const kxtest::DenseLp &lp, const std::string &types, const std::vector<int> &links)
      : HandContext(lp, types) {
    work.assign(2 * static_cast<size_t>(c.lpdata.nCols) + 2, 0);
    EXPECT_EQ(c.bin_link, nullptr);
    EXPECT_EQ(mem_calloc_ints(&c.bin_link, c.lpdata.nCols, MEM_HERE), 0);
    for (size_t j = 0; j < links.size(); ++j) c.bin_link[j] = links[j];
  }
  ~Linked() { mem_free(&c.bin_link); }
};

}  // namespace

TEST(DiveLinks, LinkCodesNameTheirColumn) {
  // Four columns: x1 on binary 3, x0 on the complement of binary 2, x2 on several links
  // (negated), x3 on "column 1 is positive".
  Linked h(miptest::binary_rows({{1, 1, 1, 1}}, "L", {4}), "BBBB", {4 + 2 + 1, 3 + 1, -(0 + 1), 8 + 1 + 1});
  EXPECT_EQ(heu_link_column(&h.c, 0), 2);
  EXPECT_EQ(heu_link_column(&h.c, 1), 3);
  EXPECT_EQ(heu_link_column(&h.c, 2), 0);
  EXPECT_EQ(heu_link_column(&h.c, 3), 1);
  EXPECT_FALSE(heu_link_is_plain(&h.c, 0));
  EXPECT_TRUE(heu_link_is_plain(&h.c, 1));
  EXPECT_FALSE(heu_link_is_plain(&h.c, 2));
  EXPECT_FALSE(heu_link_is_plain(&h.c, 3));
}

// All four binaries sit at a bound with a reduced cost that favours it; x1 is switched
// on by binary x3 (a plain link) and stays free.  x0 (a complement's link) and x3
// (several links) are fixed as the costs say.
TEST(DiveLinks, ReducedCostRuleLeavesSwitchedColumnsToTheirSwitch) {
  Linked h(miptest::binary_rows({{1, 1, 1, 1}}, "L", {4}), "BBBB", {4 + 0 + 1, 3 + 1, 0, -(1 + 1)});
  const std::vector<double> x = {0, 0, 1, 1}, d = {3, 2, -4, -1};
  std::vector<int> list(4, 0);
  int counter = 0, flag = 0;
  heu_rule_redcost_sorted(&h.c, d.data(), x.data(), nullptr, nullptr, 0, &counter, 100, 0, h.work.data(),
                          list.data(), &flag);
  EXPECT_TRUE(h.fixedAt(0, 0));
  EXPECT_TRUE(h.open(1));
  EXPECT_TRUE(h.fixedAt(2, 1));
  EXPECT_TRUE(h.fixedAt(3, 1));
  EXPECT_EQ(counter, 3);
}

// Six binaries in two rows, x5 fixed by the dive already, all basic: the guided walk
// fixes the integral x0, x1 and x3 at their values and leaves x2 (switched on by x4)
// and the fractional x4 free.
TEST(DiveLinks, GuidedWalkLeavesSwitchedColumnsToTheirSwitch) {
  Linked h(miptest::binary_rows({{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}}, "LL", {6, 6}), "BBBBBB", {0, 0, 4 + 1, 0, 0, 0});
  const std::vector<int> L0 = h.lows(), U0 = h.ups();
  h.fix(5, 0);
  const std::vector<double> x = {0, 1, 0, 1, 0.5, 0};
  std::vector<double> scores(6, 1.0);
  std::vector<int> cols(6, 0), rows(8, 0);
  miptest::GuidedDiveRun g(L0.data(), U0.data(), x.data(), scores.data(), cols.data(), rows.data());
  g.a.objFactor = 1e30;  // no objective bound in the propagation
  EXPECT_EQ(heu_guided_dive(&h.c, g.a), 0);
  for (int j : {0, 1, 3}) EXPECT_TRUE(h.fixedAt(j, static_cast<int>(x[j]))) << j;
  EXPECT_TRUE(h.open(2));
  EXPECT_TRUE(h.open(4));
  EXPECT_EQ(g.count, 4);
}

// Twelve binaries follow the pump point (six at 1, six at 0) and so does the switch y1
// of the continuous x1, which is too much; x0 + x1 <= 5 (class 20) is a short row of
// x0, whose switch y0 is free: the fixing of y1, the switch of its other member, is
// given back.
TEST(DiveLinks, PumpRuleGivesBackTheSwitchesOfShortSwitchedRows) {
  const int nb = 12, y0 = 12, y1 = 13, x0 = 14, x1 = 15, n = 16;
  std::vector<std::vector<double>> a(3, std::vector<double>(n, 0.0));
  a[0][x0] = a[0][x1] = 1;
  a[1][x0] = 1, a[1][y0] = -5;
  a[2][x1] = 1, a[2][y1] = -5;
  std::vector<double> ub(n, 1.0);
  ub[x0] = ub[x1] = 5;
  std::vector<int> links(n, 0);
  links[x0] = y0 + 1;
  links[x1] = y1 + 1;
  Linked h(miptest::rows(a, "LLL", {5, 0, 0}, std::vector<double>(n, 1.0), std::vector<double>(n, 0.0), ub),
           std::string(nb + 2, 'B') + "CC", links);
  h.c.lpdata.rowClass[0] = 20;
  for (short &cl : h.c.lpdata.colClass) cl = 0;
  const int nI = h.c.ipdata.nIntCols;
  ASSERT_EQ(nI, nb + 2);
  ASSERT_EQ(mem_calloc_ints(&h.c.fp_part_block, 2LL * nI + 1, MEM_HERE), 0);
  std::vector<double> x(n, 0.0);
  for (int j = 0; j < nb; ++j) {
    h.c.fp_part_block[j] = j;
    h.c.fp_part_block[nI + j] = j < 6 ? 1 : 0;
    x[j] = j < 6 ? 1.0 : 0.0;
  }
  h.c.fp_part_block[nb] = y1;
  h.c.fp_part_block[nI + nb] = 1;
  h.c.fp_part_count = nb + 1;
  x[y0] = 0.3;
  x[y1] = 1.0;
  x[x0] = 1.5;
  x[x1] = 2.0;
  const std::vector<int> L0 = h.lows(), U0 = h.ups();
  int counter = 0;
  EXPECT_EQ(heu_rule_follow_pump_point(&h.c, L0.data(), U0.data(), &counter, x.data()), 1);
  EXPECT_EQ(counter, nb);
  EXPECT_TRUE(h.open(y1));
  EXPECT_TRUE(h.open(y0));
  for (int j = 0; j < nb; ++j) EXPECT_TRUE(h.fixedAt(j, j < 6 ? 1 : 0)) << j;
  mem_free(&h.c.fp_part_block);
  h.c.fp_part_count = 0;
}
