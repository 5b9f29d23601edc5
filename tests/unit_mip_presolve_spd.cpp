// The dual reduction pass 'spd' on hand-built working copies: the one-entry and
// two-entry set-row rules, the unbounded free direction, and the continuous singleton
// that makes its row an equality or takes a tighter bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/dual_set_rows.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

namespace {

enum Rule { ONE, TWO, PASS };

struct Case {
  const char *name;
  kxtest::DenseLp lp;
  const char *types;
  Rule rule;
  int column;                   // the column the rule is called for
  int result;
  std::vector<double> fixedAt;  // per column: the fixed value, or -1 when it stays live
};

std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"packing row: the cheapest literal takes the row",
               make({-5, -2, 0}, {{1, 1, 1}}, {1}, "L", {0, 0, 0}, {1, 1, 1}), "III", ONE, 0, 1, {1, 0, 0}});
  c.push_back({"packing row: a literal that costs goes to 0",
               make({2, -2, 0}, {{1, 1, 1}}, {1}, "L", {0, 0, 0}, {1, 1, 1}), "III", ONE, 0, 1, {0, -1, -1}});
  c.push_back({"packing row: a cheaper literal elsewhere leaves it",
               make({-2, -5, 0}, {{1, 1, 1}}, {1}, "L", {0, 0, 0}, {1, 1, 1}), "III", ONE, 0, 0, {-1, -1, -1}});
  c.push_back({"covering row: a cheaper free literal covers it",
               make({3, 1}, {{1, 1}}, {1}, "G", {0, 0}, {1, 1}), "II", ONE, 0, 1, {0, -1}});
  c.push_back({"covering row: the other literal is dearer",
               make({3, 4}, {{1, 1}}, {1}, "G", {0, 0}, {1, 1}), "II", ONE, 0, 0, {-1, -1}});
  // Read as a packing row first: x1 + (1 - x0) <= 1, the cheapest literal 1 - x0.
  c.push_back({"covering row written negated with a complemented literal",
               make({3, -1}, {{-1, 1}}, {0}, "L", {0, 0}, {1, 1}), "II", ONE, 0, 1, {0, 0}});
  c.push_back({"literal right-hand side 2 is no set row",
               make({5, -2, 0}, {{1, 1, 1}}, {2}, "L", {0, 0, 0}, {1, 1, 1}), "III", ONE, 0, 0, {-1, -1, -1}});
  c.push_back({"literal right-hand side 2: room for the cheapest literal",
               make({-5, -2, 0}, {{1, 1, 1}}, {2}, "L", {0, 0, 0}, {1, 1, 1}), "III", ONE, 0, 1, {1, -1, -1}});
  c.push_back({"a continuous column in the row leaves it unchanged",
               make({-5, -2, 0}, {{1, 1, 1}}, {1}, "L", {0, 0, 0}, {1, 1, 1}), "IIC", ONE, 0, 0, {-1, -1, -1}});
  c.push_back({"a literal locked the other way elsewhere keeps the row",
               make({-5, -2, 0}, {{1, 1, 1}, {0, 1, 0}}, {1, 1}, "LE", {0, 0, 0}, {1, 1, 1}), "III", ONE, 0, 0,
               {-1, -1, -1}});
  c.push_back({"weighted row: a column of its weight gives way",
               make({-2, -3, -1}, {{2, 3, 2}}, {5}, "L", {0, 0, 0}, {1, 1, 1}), "III", ONE, 0, 1, {1, -1, -1}});
  c.push_back({"weighted row: no room beside the heavier columns",
               make({-5, -3, -3}, {{3, 2, 2}}, {5}, "L", {0, 0, 0}, {1, 1, 1}), "III", ONE, 0, 0, {-1, -1, -1}});
  c.push_back({"weighted row: the free columns free its weight for less",
               make({-5, -1, -1}, {{3, 2, 2}}, {5}, "L", {0, 0, 0}, {1, 1, 1}), "III", ONE, 0, 1, {1, -1, -1}});
  // Unit literals and one big literal whose weight is the right-hand side: the big one
  // at 1 keeps every unit at 0.
  c.push_back({"unit row: the unit takes the room of a dearer big literal",
               make({-5, -2, -1}, {{1, 1, 2}}, {2}, "L", {0, 0, 0}, {1, 1, 1}), "III", ONE, 0, 1, {1, -1, 0}});
  c.push_back({"unit row: a big literal cheaper than the unit stays",
               make({-5, -2, -6}, {{1, 1, 2}}, {2}, "L", {0, 0, 0}, {1, 1, 1}), "III", ONE, 0, 0, {-1, -1, -1}});
  c.push_back({"unit row: a big coefficient of 1.2 leaves the row alone",
               make({-5, 0, 0}, {{1, 1, 1.2}}, {1.2}, "L", {0, 0, 0}, {1, 1, 1}), "III", ONE, 0, 0, {-1, -1, -1}});
  c.push_back({"unit row: the big literal beats all units together",
               make({-5, -1, -1}, {{2, 1, 1}}, {2}, "L", {0, 0, 0}, {1, 1, 1}), "III", ONE, 0, 1, {1, -1, -1}});
  c.push_back({"unit row: the big literal beats the units that fit",
               make({-2.5, -1, -1, -1}, {{2, 1, 1, 1}}, {2}, "L", {0, 0, 0, 0}, {1, 1, 1, 1}), "IIII", ONE, 0, 1,
               {1, -1, -1, -1}});
  // All units fit and are worth more together (-1.2), but one alone is worth less than
  // the big literal, so no unit follows it.
  c.push_back({"unit row: the big literal between one unit and all",
               make({-0.9, -1, -0.2}, {{2, 1, 1}}, {2}, "L", {0, 0, 0}, {1, 1, 1}), "III", ONE, 0, 0, {-1, -1, -1}});
  c.push_back({"two covering rows covered by cheaper columns",
               make({5, 2, 2}, {{1, 1, 0}, {1, 0, 1}}, {1, 1}, "GG", {0, 0, 0}, {1, 1, 1}), "III", TWO, 0, 1,
               {0, -1, -1}});
  c.push_back({"two covering rows: the column is cheaper than the pair",
               make({3, 2, 2}, {{1, 1, 0}, {1, 0, 1}}, {1, 1}, "GG", {0, 0, 0}, {1, 1, 1}), "III", TWO, 0, 0,
               {-1, -1, -1}});
  c.push_back({"a column of both covering rows at no more cost",
               make({3, 2, 5}, {{1, 1, 0}, {1, 1, 1}}, {1, 1}, "GG", {0, 0, 0}, {1, 1, 1}), "III", TWO, 0, 1,
               {0, -1, -1}});
  c.push_back({"two packing rows: a dearer column of both goes",
               make({-5, -3, -1}, {{1, 1, 0}, {1, 1, 1}}, {1, 1}, "LL", {0, 0, 0}, {1, 1, 1}), "III", TWO, 0, 1,
               {-1, 0, -1}});
  c.push_back({"two packing rows: a cheaper column of both stays",
               make({-3, -5, -1}, {{1, 1, 0}, {1, 1, 1}}, {1, 1}, "LL", {0, 0, 0}, {1, 1, 1}), "III", TWO, 0, 0,
               {-1, -1, -1}});
  c.push_back({"whole pass: packing and covering rows",
               make({-5, -2, 0, 5, 2, 2}, {{1, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 0, 1}}, {1, 1, 1},
                    "LGG", {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}),
               "IIIIII", PASS, -1, 1, {1, 0, 0, 0, -1, -1}});
  // x - y <= 1 and x + y >= 2 hold whatever x does once y, free upward, rises; y keeps
  // either row satisfied at a price of 1 per unit, so raising x costs 2 per unit.
  c.push_back({"whole pass: a column that outgains its rows' price",
               make({-3, 1}, {{1, -1}, {1, 1}}, {1, 2}, "LG", {0, 0}, {5, 10}), "CC", PASS, -1, 1, {5, -1}});
  c.push_back({"whole pass: a column that gains less than its rows' price",
               make({-1.5, 1}, {{1, -1}, {1, 1}}, {1, 2}, "LG", {0, 0}, {5, 10}), "CC", PASS, -1, 0, {-1, -1}});
  c.push_back({"whole pass: an integer column sets no price",
               make({-3, 1}, {{1, -1}, {1, 1}}, {1, 2}, "LG", {0, 0}, {5, 10}), "CI", PASS, -1, 0, {-1, -1}});
  c.push_back({"whole pass: free upward without a bound",
               make({-1, 0}, {{1, 1}}, {1}, "G", {0, 0}, {1e28, 1}), "CI", PASS, -1, MPRE_UNBOUNDED, {}});
  return c;
}

}  // namespace

TEST(MipPresolveSpd, SetRowRules) {
  for (const Case &k : cases()) {
    SCOPED_TRACE(k.name);
    Work w(k.lp, k.types);
    int r = 0;
    if (k.rule == ONE) r = mprb_dual_col_singleton(&w.ctx, &w.counts, k.column);
    else if (k.rule == TWO) r = mprb_dual_col_doubleton(&w.ctx, &w.counts, k.column);
    else r = mprb_dual_reductions(&w.ctx, &w.counts, 0);
    EXPECT_EQ(r, k.result);
    for (size_t j = 0; j < k.fixedAt.size(); ++j) {
      if (k.fixedAt[j] < 0) {
        EXPECT_GE(w.ctx.colCount[j], 0) << "column " << j;
        continue;
      }
      EXPECT_LT(w.ctx.colCount[j], 0) << "column " << j;
      EXPECT_EQ(w.ctx.lb[j], k.fixedAt[j]) << "column " << j;
      EXPECT_EQ(w.ctx.ub[j], k.fixedAt[j]) << "column " << j;
    }
    int fixed = 0;
    for (double v : k.fixedAt) fixed += v >= 0;
    EXPECT_EQ(w.counts.nvars, static_cast<int>(k.lp.l.size()) - fixed);
  }
}

// min 2x + y, x + y >= 1 (x binary, y continuous): y's optimal value always makes the
// row tight, so it becomes an equality; with y >= 0.5 the row cannot always be made
// tight and y only takes the upper bound 1.
TEST(MipPresolveSpd, ContinuousSingletonRow) {
  {
    Work w(make({2, 1}, {{1, 1}}, {1}, "G", {0, 0}, {1, 5}), "IC");
    EXPECT_EQ(mprb_dual_reductions(&w.ctx, &w.counts, 0), 1);
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_E);
    EXPECT_EQ(w.ctx.ub[1], 5.0);
  }
  {
    Work w(make({2, 1}, {{1, 1}}, {1}, "G", {0, 0}, {1, 5}), "IC");
    EXPECT_EQ(mprb_dual_reductions(&w.ctx, &w.counts, 1), 0);
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_G);
  }
  {
    Work w(make({2, 1}, {{1, 1}}, {1}, "G", {0, 0.5}, {1, 5}), "IC");
    EXPECT_EQ(mprb_dual_reductions(&w.ctx, &w.counts, 0), 1);
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_G);
    EXPECT_DOUBLE_EQ(w.ctx.ub[1], 1.0);
  }
  {
    // The mirror: max y, y - x <= 0.5 with y in [0, 5]: y goes up to the row.
    kxtest::DenseLp lp = make({0, 1}, {{-1, 1}}, {0.5}, "L", {0, 0}, {1, 5});
    lp.sense = KX_MAX;
    Work w(lp, "IC");
    EXPECT_EQ(mprb_dual_reductions(&w.ctx, &w.counts, 0), 1);
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_E);
  }
}

// Two covering rows x0 + x1 >= 1 and x0 + x2 >= 1 with costs 1.5, 2 and -1: x0 pays for
// the two cheapest literals together (2 - 1) but not for x1 alone, so x0 and x1 are
// never both needed (an edge, no change of the model); at 3 it pays for both and goes
// to 0 instead.
TEST(MipPresolveSpd, CoveringPairNotesAConflict) {
  for (double c0 : {1.5, 3.0}) {
    SCOPED_TRACE(c0);
    Work w(make({c0, 2, -1}, {{1, 1, 0}, {1, 0, 1}}, {1, 1}, "GG", {0, 0, 0}, {1, 1, 1}), "III");
    w.ctx.conflicts = cgraph_create(3, 16);
    ASSERT_NE(w.ctx.conflicts, nullptr);
    EXPECT_EQ(mprb_dual_col_doubleton(&w.ctx, &w.counts, 0), c0 == 3.0 ? 1 : 0);
    std::vector<int> nbr(16);
    int cnt = 0;
    cgraph_neighbours(w.ctx.conflicts, 0, &cnt, nbr.data());
    if (c0 == 1.5) {
      EXPECT_EQ(std::vector<int>(nbr.begin(), nbr.begin() + cnt), std::vector<int>{1});
    } else {
      EXPECT_EQ(cnt, 0);
    }
  }
}

// min 0.5 x0 + 0.5 x1 - y with y - x0 - x1 <= 0 (y >= 0 continuous, x binary): an
// optimum meets the row with equality, and y, implied free there, is computed from it
// (x0 takes its cost); without equalities the pass leaves y.  (At cost 1 the x would
// go to 0 first: y keeps the row at a price of 1 per unit.)
TEST(MipPresolveSpd, SingletonOfARowTightAtOptimum) {
  for (int noEquality : {0, 1}) {
    SCOPED_TRACE(noEquality);
    Work w(make({0.5, 0.5, -1}, {{-1, -1, 1}, {1, 1, 0}}, {0, 1}, "LL", {0, 0, 0}, {1, 1, 1e30}), "IIC");
    int infeasible = 0;
    ASSERT_EQ(mpre_refresh_working_model(&w.ctx, &infeasible), 0);
    const int r = mprb_dual_reductions(&w.ctx, &w.counts, noEquality);
    EXPECT_EQ(w.ctx.colCount[2] < 0, noEquality == 0);
    if (noEquality == 0) {
      EXPECT_EQ(r, 1);
      EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
      EXPECT_DOUBLE_EQ(w.ctx.cost[0], -0.5);
    }
  }
}

// min -1.5 xj - xk - xl - 0.1 y, 2 xj + xk + xl <= 2, xk + y <= 1.5: both units beat
// xj, and either xj is 1 or both units are; each unit becomes 1 - xj (record 13), xk's
// row reads -xj + y <= 0.5, xj costs 0.5 with -2 in the objective constant, and the
// unit row goes.
TEST(MipPresolveSpd, UnitsOfABigLiteralBecomeItsComplement) {
  Work w(make({-1.5, -1, -1, -0.1}, {{2, 1, 1, 0}, {0, 1, 0, 1}}, {2, 1.5}, "LL", {0, 0, 0, 0}, {1, 1, 1, 1}),
         "IIIC");
  const double constant = w.ctx.lp->objConstant;
  EXPECT_EQ(mprb_dual_col_singleton(&w.ctx, &w.counts, 0), 1);
  EXPECT_LT(w.ctx.colCount[1], 0);
  EXPECT_LT(w.ctx.colCount[2], 0);
  EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
  EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 1, 0), -1.0);
  EXPECT_DOUBLE_EQ(w.ctx.rhs[1], 0.5);
  EXPECT_DOUBLE_EQ(w.ctx.cost[0], 0.5);
  EXPECT_DOUBLE_EQ(w.ctx.lp->objConstant - constant, -2.0);
  EXPECT_EQ(w.ctx.colCount[0], 1);
  EXPECT_EQ(w.counts.nvars, 2);
  const std::vector<int> I = w.ints();
  ASSERT_GE(I.size(), 6u);
  EXPECT_EQ(I.back(), MIP_UNDO_EQUAL);
  EXPECT_EQ(I[I.size() - 2], 2);  // x2 = 1 - x0
}
