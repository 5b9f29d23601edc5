// The probing pass of the MIP presolve on hand-built working copies: splits of general
// integers, equations and fixings between binaries, bounds that probing does not use,
// the redundancy margin of the row queueing, the equation cap, and the substitution of
// proved relations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/probe.h"
#include "unit_mip_presolve_work.h"

using mpretest::make;
using mpretest::Work;

namespace {

int probe_pass(Work &w, int level = 4) {
  int changed = 0, status = 0;
  const int r = mprb_probe_binaries(&w.ctx, w.ctx.options, nullptr, nullptr, &w.rec, 0, &changed, 0, 0, 0, 1,
                                    &w.counts, level, 0, &status, 0);
  EXPECT_EQ(status, 0);
  return r;
}

}  // namespace

// x integer on [0, 10] with x <= y and y + z <= 4.5: the up side x >= 5 of the first
// split makes y >= 5 and the second row infeasible, so x ends at [0, 4] and is probed
// again there (its memo holds the range 4).
TEST(UnitMipPresolveProbe, InfeasibleUpSideOfGeneralInteger) {
  Work w(make({0, 0, 0}, {{1, -1, 0}, {0, 1, 1}}, {0, 4.5}, "LL", {0, 0, 0}, {10, 10, 1}), "IIC");
  EXPECT_EQ(probe_pass(w), 1);
  EXPECT_EQ(w.ctx.ub[0], 4.0);
  EXPECT_EQ(w.ctx.lb[0], 0.0);
  EXPECT_EQ(w.ctx.probeRecords[0].range, 4);
}

// x without upper bound: the split at lb + s - 1 = 0 proves nothing, the second one at
// 9999 finds x >= 10000 infeasible through y + z <= 9999.5.
TEST(UnitMipPresolveProbe, InfiniteUpperBoundSplitAt9999) {
  Work w(make({0, 0, 0}, {{1, -1, 0}, {0, 1, 1}}, {0, 9999.5}, "LL", {0, 0, 0}, {1e30, 1e30, 1}), "IIC");
  EXPECT_EQ(probe_pass(w), 1);
  EXPECT_EQ(w.ctx.ub[0], 9999.0);
}

// Two binaries tied both ways: one of them leaves through the equation (record 5, the
// kept column with coefficient a, the right-hand side b of x_s = a x_f - b).
TEST(UnitMipPresolveProbe, EquationsBetweenBinaries) {
  const struct {
    const char *name;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    double coef, rhs;
  } cases[] = {
      {"x_k = x_j", {{-1, 1}, {-1, 1}}, {0, 0}, 1.0, 0.0},
      {"x_k = 1 - x_j", {{1, 1}, {1, 1}}, {1, 1}, -1.0, -1.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Work w(make({1, 2}, c.a, c.b, "GL", {0, 0}, {1, 1}), "II");
    EXPECT_EQ(probe_pass(w), 1);
    ASSERT_EQ((w.ctx.colCount[0] < 0) + (w.ctx.colCount[1] < 0), 1);
    const std::vector<int> ints = w.ints();
    const std::vector<double> reals = w.reals();
    ASSERT_GE(ints.size(), 5u);
    EXPECT_EQ(ints.back(), MIP_UNDO_FROM_ROW);
    ASSERT_GE(reals.size(), 5u);
    // Kept column's coefficient, then -1 for the removed one and the right-hand side.
    const size_t k = reals.size() - 5;
    EXPECT_EQ(reals[k], c.coef);
    EXPECT_EQ(reals[k + 1], -1.0);
    EXPECT_EQ(reals[k + 2], c.rhs);
    EXPECT_EQ(w.counts.nvars, 1);
  }
}

// y + x_j <= 1 and y - x_j <= 0: y is 0 on both sides and is fixed for good (the first
// record fixes y at 0; x_j may follow once its rows are gone).
TEST(UnitMipPresolveProbe, ColumnFixedAlikeOnBothSides) {
  Work w(make({-1, -1}, {{1, 1}, {-1, 1}}, {1, 0}, "LL", {0, 0}, {1, 1}), "II");
  EXPECT_EQ(probe_pass(w), 1);
  EXPECT_LT(w.ctx.colCount[1], 0);
  const std::vector<int> ints = w.ints();
  ASSERT_GE(ints.size(), 3u);
  EXPECT_EQ(ints[0], 0);
  EXPECT_EQ(ints[1], 1);
  EXPECT_EQ(ints[2], MIP_UNDO_FIX_INT);
}

// c <= 1500 x_j and c >= 0.5 x_j: the up side's implied bound 1500 is not used, so the
// hull of the sides ([0.5, 2000] and [0, 0]) leaves c's bounds as they are.  (The cost
// of c favours its upper bound, which the first row holds: no dual fixing applies.)
TEST(UnitMipPresolveProbe, LargeImpliedBoundNotUsed) {
  Work w(make({0, -1}, {{-1500, 1}, {-0.5, 1}}, {0, 0}, "LG", {0, 0}, {1, 2000}), "IC");
  probe_pass(w);
  EXPECT_EQ(w.ctx.ub[1], 2000.0);
  EXPECT_EQ(w.ctx.lb[1], 0.0);
}

// An 'L' row whose maximum activity lies 1e-5 below its right-hand side is redundant
// (the row alone is listed); 5e-6 below it is not (its columns are queued).
TEST(UnitMipPresolveProbe, RedundantRowMarginOfQueueing) {
  const struct {
    double gap;
    bool redundant;
  } cases[] = {{1e-5, true}, {5e-6, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.gap);
    Work w(make({0, 0, 0}, {{1, 1, 0}, {0, 0, 1}}, {2 + c.gap, 1}, "LL", {0, 0, 0}, {1, 1, 1}), "CCC");
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    mprb_queue_rows(S, 0, 2, 100, 0);
    ASSERT_EQ(S.rowList.size(), 1u);
    EXPECT_EQ(S.rowList[0], 0);
    EXPECT_EQ(S.colMark[1] != 0, !c.redundant);
  }
}

// A probe records an equation only while fewer than 250 are held.
TEST(UnitMipPresolveProbe, EquationCap) {
  for (const int held : {249, 250}) {
    SCOPED_TRACE(held);
    Work w(make({1, 2}, {{-1, 1}, {-1, 1}}, {0, 0}, "GL", {0, 0}, {1, 1}), "II");
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    S.eqs.assign(static_cast<size_t>(held), ProbeEquation{0, 1, 1.0, -1.0, 0.0});
    EXPECT_EQ(mprb_probe_one(S, 0, 0, 1, 1, 0, 1000), 0);
    EXPECT_EQ(S.eqs.size(), 250u);
    EXPECT_EQ((w.ctx.probeRecords[1].flags & PROBE_FLAG_EXCLUDED) != 0, held == 249);
  }
}

// The substitution of relations given as rows after the model's rows: a pair whose
// removed column's bounds would tighten the kept column is given up; two pairs that
// share their kept column are both taken up (in two passes).
TEST(UnitMipPresolveProbe, SubstitutePairs) {
  // Columns x0 in [0, 1], x1 in [0, 1], x2 in [0, 1], x3 in [0, 0.5] (continuous);
  // rows x0 + x1 + x2 + x3 <= 2.
  Work w(make({1, 1, 1, 1}, {{1, 1, 1, 1}}, {2}, "L", {0, 0, 0, 0}, {1, 1, 1, 0.5}), "CCCC");
  BbLpData *lp = w.ctx.lp;
  const int m = w.ctx.m;
  lp->rowMatrix.resize(static_cast<size_t>(m) + 3);
  lp->rowSense.resize(static_cast<size_t>(m) + 3, 0);
  w.ctx.rhs.resize(static_cast<size_t>(m) + 3, 0.0);
  // x1 = x0, x2 = 1 - x0 (b = -1), x3 = x0 (x3's bound 0.5 would bound x0: given up).
  lp->rowMatrix[m] = {{0, 1.0}, {1, -1.0}};
  lp->rowMatrix[m + 1] = {{0, -1.0}, {2, -1.0}};
  lp->rowMatrix[m + 2] = {{0, 1.0}, {3, -1.0}};
  w.ctx.rhs[m] = 0, w.ctx.rhs[m + 1] = -1, w.ctx.rhs[m + 2] = 0;
  EXPECT_EQ(mprb_substitute_pairs(&w.ctx, &w.counts, 3), 1);
  EXPECT_LT(w.ctx.colCount[1], 0);
  EXPECT_LT(w.ctx.colCount[2], 0);
  EXPECT_GE(w.ctx.colCount[3], 0);
  EXPECT_EQ(lp->rowSense[m + 2], -1);
  // x0 + x0 + (1 - x0) + x3 <= 2: x0 + x3 <= 1, costs 1 + 1 - 1 on x0 and 1 constant.
  EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 0, 0), 1.0);
  EXPECT_DOUBLE_EQ(w.ctx.rhs[0], 1.0);
  EXPECT_DOUBLE_EQ(w.ctx.cost[0], 1.0);
  EXPECT_DOUBLE_EQ(lp->objConstant, 1.0);
}

// Single locking row test on the down side of a probe: min -x_k over x_k in [0, 8] whose
// side bound is 3; x_k + x_c <= 10 is its one up lock and x_k - y >= -5 a down lock.
// Any point with x_k + 1 + x_c <= 10 improves by raising x_k, so x_c > 10 - 4 (x_c >= 7
// for an integer, >= 6 for a continuous x_c).  Columns: k, c, y, and w in a fourth row.
TEST(UnitMipPresolveProbe, SingleLockingRowTest) {
  const struct {
    const char *name;
    const char *types;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *senses;
    double cUb;
    int result, infeasible;
    double cLb;
  } cases[] = {
      {"integer partner", "IIIC", {{1, 1, 0, 0}, {1, 0, -1, 0}}, {10, -5}, "LG", 10, 1, 0, 7},
      {"continuous partner", "ICIC", {{1, 1, 0, 0}, {1, 0, -1, 0}}, {10, -5}, "LG", 10, 1, 0, 6},
      // With x_c <= 5 the row keeps two units of room at x_k = 3: it stops nothing.
      {"row with room at the partner's bound", "IIIC", {{1, 1, 0, 0}, {1, 0, -1, 0}}, {10, -5}, "LG", 5, 0, 0, 0},
      {"continuous partner's bound 2000 left alone", "ICIC", {{1, 1, 0, 0}, {1, 0, -1, 0}}, {2004, -5}, "LG",
       3000, 0, 0, 0},
      {"equality row of the column", "IIIC", {{1, 1, 0, 0}, {1, 0, -1, 0}, {1, 0, 0, 1}}, {10, -5, 2}, "LGE",
       10, 0, 0, 0},
      {"two other free columns", "IIIC", {{1, 1, 0, 1}, {1, 0, -1, 0}}, {10, -5}, "LG", 10, 0, 0, 0},
      {"no down lock", "IIIC", {{1, 1, 0, 0}}, {10}, "L", 10, 0, 0, 0},
      // x_k + w <= 4.5 leaves 0.5 at x_k = 3: one unit more would bind it, a second lock.
      {"second row binds one unit further", "IIIC", {{1, 1, 0, 0}, {1, 0, -1, 0}, {1, 0, 0, 1}}, {10, -5, 4.5},
       "LGL", 10, 0, 0, 0},
      // x_k + w <= 4 is tight at x_k = 3, w = 1: the row that holds the side's bound is a
      // lock, though it cannot bind within the current bounds.
      {"row tight at the side's bound", "IIIC", {{1, 1, 0, 0}, {1, 0, -1, 0}, {1, 0, 0, 1}}, {10, -5, 4}, "LGL",
       10, 0, 0, 0},
      {"second row slack beyond one unit", "IIIC", {{1, 1, 0, 0}, {1, 0, -1, 0}, {1, 0, 0, 1}}, {10, -5, 6},
       "LGL", 10, 1, 0, 7},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Work w(make({-1, 0, 0, 0}, c.a, c.b, c.senses, {0, 0, 0, 0}, {8, c.cUb, 10, 1}), c.types);
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    mpre_set_ub(&w.ctx, 0, 3.0);
    int moved = -1, infeasible = 0;
    EXPECT_EQ(mprb_locking_row_test(S, 0, 2, 0, &moved, &infeasible), c.result);
    EXPECT_EQ(infeasible, c.infeasible);
    if (c.result && !c.infeasible) {
      EXPECT_EQ(moved, 1);
      EXPECT_EQ(w.ctx.lb[1], c.cLb);
      EXPECT_EQ(S.dualMark[1], 1);
    } else {
      EXPECT_EQ(w.ctx.lb[1], 0.0);
    }
    // The up side, the probed column itself and a column set by a dual step never move.
    EXPECT_EQ(mprb_locking_row_test(S, 0, 2, 1, &moved, &infeasible), 0);
    EXPECT_EQ(mprb_locking_row_test(S, 0, 0, 0, &moved, &infeasible), 0);
  }
}

// Dual fixing under a probe side: min cost x c with c's rows x_j + c <= 3 (an up lock
// that cannot bind) and c - y <= 9 (cannot bind either), c - y >= -9 (a down lock) or
// c - y = -9 (an equality, which also gives c <= 1).  c continuous or integer on [0, 2].
TEST(UnitMipPresolveProbe, DualFixingOfAColumn) {
  const struct {
    const char *name;
    const char *types;
    double cost;
    const char *senses;
    int hasLo, hasUp, dual;
    double value;
  } cases[] = {
      {"positive cost, all rows slack: lower bound", "ICC", 1.0, "LL", 0, 1, 1, 0.0},
      {"negative cost, all rows slack: upper bound", "ICC", -1.0, "LL", 1, 0, 1, 2.0},
      {"integer with a cost of 1e-11 stays", "IIC", 1e-11, "LL", 0, 0, 0, 0.0},
      {"continuous with no cost: lower bound", "ICC", 0.0, "LL", 0, 1, 1, 0.0},
      {"positive cost and a down lock", "ICC", 1.0, "LG", 0, 0, 0, 0.0},
      {"negative cost and a down lock: upper bound", "ICC", -1.0, "LG", 1, 0, 1, 2.0},
      {"equality row: only the row's bound", "ICC", -1.0, "LE", 0, 1, 0, 1.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const double b2 = c.senses[1] == 'L' ? 9.0 : -9.0;
    Work w(make({0, c.cost, 0}, {{1, 1, 0}, {0, 1, -1}}, {3, b2}, c.senses, {0, 0, 0}, {1, 2, 10}), c.types);
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    MprbImplied r;
    mprb_col_implied_bounds(S, 1, &r);
    EXPECT_EQ(r.hasLo, c.hasLo);
    EXPECT_EQ(r.hasUp, c.hasUp);
    EXPECT_EQ(r.dual, c.dual);
    EXPECT_EQ(c.hasLo ? r.lo : c.hasUp ? r.up : c.value, c.value);
  }
}


// Implications of a probed binary x_j become edges unless a set row of j states them:
// x_j + x_1 <= 1 states "x_j = 1 gives x_1 = 0", and -x_j + x_3 <= 0 (the set row
// (1 - x_j) + x_3 <= 1) states "x_j = 0 gives x_3 = 0"; x_j + x_2 + x_3 <= 2 is no set
// row.  Literals: u < 4 stands for x_u = 1, u + 4 for x_u = 0.
TEST(UnitMipPresolveProbe, ImplicationEdgesSkipWhatSetRowsState) {
  Work w(make({0, 0, 0, 0}, {{1, 1, 0, 0}, {1, 0, 1, 1}, {-1, 0, 0, 1}}, {1, 2, 0}, "LLL", {0, 0, 0, 0},
              {1, 1, 1, 1}),
         "IIII");
  w.ctx.lp->rowClass[0] = 3, w.ctx.lp->rowClass[1] = 1, w.ctx.lp->rowClass[2] = 3;
  cgraph_free(&w.ctx.conflicts);
  w.ctx.conflicts = cgraph_create(4, 64);
  ASSERT_NE(w.ctx.conflicts, nullptr);
  ProbeState S;
  mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
  // x_j = 1 gives x_1 = 0 and x_2 = 0; x_j = 0 gives x_3 = 0 and (say) x_3 = 1 as well.
  S.implList = {1, 2, 3};
  S.implMark[1] = 2, S.implMark[2] = 2, S.implMark[3] = 8 | 16;
  mprb_implication_edges(S, 0);
  auto nbrs = [&](int lit) {
    std::vector<int> out(9, 0);
    int cnt = 0;
    cgraph_neighbours(w.ctx.conflicts, lit, &cnt, out.data());
    out.resize(static_cast<size_t>(cnt));
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(nbrs(0), std::vector<int>({2}));
  EXPECT_EQ(nbrs(4), std::vector<int>({3 + 4}));
  EXPECT_TRUE(S.implList.empty());
  EXPECT_EQ(S.implMark[3], 0);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(S.rowMark[r], 0);
}

// Coefficient tightening of the probed column j from one propagated side: the row stays
// the same where j takes the other side's value and becomes as tight as the side allows.
// Column 0 is x (or x1), the probed column j is given; the row counters must agree with
// a fresh scan once the side's bound is taken back.
TEST(UnitMipPresolveProbe, CoefficientTighteningFromOneSide) {
  const struct {
    const char *name;
    const char *types;
    std::vector<double> a;
    double b;
    char sense;
    std::vector<double> l, u;
    int j, up, effort, cls, result;
    double coef, rhs;
  } cases[] = {
      // y = 0 leaves x <= 3: x + 10 y <= 10 becomes x + 3 y <= 3.
      {"big-M row, down side", "CI", {1, 10}, 10, 'L', {0, 0}, {3, 1}, 1, 0, 1, 0, 2, 3, 3},
      {"the same row negated", "CI", {-1, -10}, -10, 'G', {0, 0}, {3, 1}, 1, 0, 1, 0, 2, -3, -3},
      {"dry run changes nothing", "CI", {1, 10}, 10, 'L', {0, 0}, {3, 1}, 1, 0, 0, 0, 0, 10, 10},
      // The candidate 5 is more than 1e6 below 1e9: the step stops at 50 x 5.
      {"step limit", "CI", {1, 1e9}, 1e9, 'L', {0, 0}, {5, 1}, 1, 0, 1, 0, 2, 250, 250},
      {"row binding at the side", "CI", {1, 10}, 10, 'L', {0, 0}, {10, 1}, 1, 0, 1, 0, 0, 10, 10},
      // y = 1 leaves x <= 4: x - 10 y <= 0 becomes x - 4 y <= 0.
      {"big-M row, up side", "CI", {1, -10}, 0, 'L', {0, 0}, {4, 1}, 1, 1, 1, 0, 2, -4, 0},
      {"equality row, down side", "CI", {1, 10}, 10, 'E', {0, 0}, {3, 1}, 1, 0, 1, 0, 0, 10, 10},
      {"equality row, up side", "CI", {1, -10}, 0, 'E', {0, 0}, {4, 1}, 1, 1, 1, 0, 0, -10, 0},
      // A general integer j on [0, 3], down side j <= 2: x + 4 j <= 12 with x <= 2
      // becomes x + 2 j <= 6 (the same at j = 3, x <= 2 at j = 2).
      {"general integer, down side", "CI", {1, 4}, 12, 'L', {0, 0}, {2, 3}, 1, 0, 1, 0, 2, 2, 6},
      // 2 x1 + 2 x2 + 3 y + w <= 6 with w fixed at 1: on y = 0 the rest is even and at most
      // 5, so at most 4: 2 x1 + 2 x2 + 2 y + w <= 5.  On y = 1 the rest is at most 2.
      {"integral row, down side", "IIII", {2, 2, 3, 1}, 6, 'L', {0, 0, 0, 1}, {1e30, 1e30, 1, 1}, 2, 0, 1, 2, 1,
       2, 5},
      {"integral row, up side", "IIII", {2, 2, 3, 1}, 6, 'L', {0, 0, 0, 1}, {1e30, 1e30, 1, 1}, 2, 1, 1, 2, 0, 3,
       6},
      {"integral row of another class", "IIII", {2, 2, 3, 1}, 6, 'L', {0, 0, 0, 1}, {1e30, 1e30, 1, 1}, 2, 0, 1, 9,
       0, 3, 6},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string senses(1, c.sense);
    Work w(make(std::vector<double>(c.a.size(), 0.0), {c.a}, {c.b}, senses.c_str(), c.l, c.u), c.types);
    w.ctx.lp->rowClass[0] = static_cast<unsigned char>(c.cls);
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    S.effort = c.effort;
    const double lb = w.ctx.lb[c.j], ub = w.ctx.ub[c.j];
    if (c.up) mpre_set_lb(&w.ctx, c.j, lb + 1);
    else mpre_set_ub(&w.ctx, c.j, ub - 1);
    const int r = c.up ? mprb_coef_tighten_up(S, c.j, lb, ub) : mprb_coef_tighten_down(S, c.j, lb, ub);
    EXPECT_EQ(r, c.result);
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 0, c.j), c.coef);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], c.rhs);
    EXPECT_EQ((w.ctx.probeRecords[c.j].flags & PROBE_FLAG_COEF) != 0, c.effort == 0);
    if (c.up) mpre_set_lb(&w.ctx, c.j, lb);
    else mpre_set_ub(&w.ctx, c.j, ub);
    const BbLpData &lp = *w.ctx.lp;
    const int counts[3] = {lp.minCount[0], lp.maxCount[0], lp.termCount[0]};
    const double residuals[2] = {lp.minResidual[0], lp.maxResidual[0]};
    mpre_refresh_row(&w.ctx, 0);
    EXPECT_EQ(counts[0], lp.minCount[0]);
    EXPECT_EQ(counts[1], lp.maxCount[0]);
    EXPECT_EQ(counts[2], lp.termCount[0]);
    EXPECT_NEAR(residuals[0], lp.minResidual[0], 1e-9);
    EXPECT_NEAR(residuals[1], lp.maxResidual[0], 1e-9);
  }
}

// k - 3 x_j = 2 fixes the general integer k at 5 on the up side and at 2 on the down
// side: k takes only these two values and becomes the 0/1 column y of k = 2 + 3 y
// (record 10); the row reads 3 y - 3 x_j = 0.  (The row margins are those of the pass.)
TEST(UnitMipPresolveProbe, GeneralIntegerWithTwoValuesBecomesBinary) {
  Work w(make({0, 0, 1}, {{-3, 1, 0}, {0, 1, 2}}, {2, 6}, "EL", {0, 0, 0}, {1, 10, 1}), "III");
  ProbeState S;
  mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
  mprb_row_margins(&w.ctx, S.margin1, S.margin2);
  const int res = mprb_probe_one(S, 0, 0, 1, 1, 0, 1000);
  EXPECT_GE(res, 1);
  EXPECT_EQ(w.ctx.lb[1], 0.0);
  EXPECT_EQ(w.ctx.ub[1], 1.0);
  EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 0, 1), 3.0);
  EXPECT_DOUBLE_EQ(w.ctx.rhs[0], 0.0);
  EXPECT_DOUBLE_EQ(w.ctx.rhs[1], 4.0);
  // The first record is the scaling of k (y's cost then fixes it at 0 on both sides).
  const std::vector<int> ints = w.ints();
  ASSERT_GE(ints.size(), 2u);
  EXPECT_EQ(ints[0], 1);
  EXPECT_EQ(ints[1], MIP_UNDO_SCALE_SHIFT);
}

// Rows that a probe side of x_j leaves redundant and that hold at x_j's other value are
// rewritten into the implication they stand for.  Columns: x1, x2 (or c), x_j last; the
// side's bounds are set by hand (x_j at its side value, the moved column at its bound).
TEST(UnitMipPresolveProbe, RedundantRowsBecomeImplicationRows) {
  const struct {
    const char *name;
    const char *types;
    std::vector<double> a;
    double b;
    char sense;
    std::vector<double> u;
    int up;
    double sideLb0, sideUb0;  // bounds of column 0 on the side
    int result;
    std::vector<double> coefs;
    double rhs;
    int cls;
  } cases[] = {
      // x_j = 0 fixes x1 at 1: x1 + x2 + x_j >= 1 becomes x1 + x_j >= 1, a set row.
      {"covering row, down side", "III", {1, 1, 1}, 1, 'G', {1, 1, 1}, 0, 1, 1, 1, {1, 0, 1}, 1, 15},
      // The same row mirrored: -x1 - x2 - x_j <= -1 becomes -x1 - x_j <= -1.
      {"mirrored row", "III", {-1, -1, -1}, -1, 'L', {1, 1, 1}, 0, 1, 1, 1, {-1, 0, -1}, -1, 3},
      // x_j = 1 fixes x1 at 0: x1 + x2 - x_j <= 0 with x2 free would not hold at x_j = 0.
      {"row not redundant at the other value", "III", {1, 1, -1}, 0, 'L', {1, 1, 1}, 1, 0, 0, 0, {1, 1, -1}, 0,
       -1},
      // x_j = 1 fixes x1 at 0: x1 + x2 + x_j <= 2 becomes x1 + x_j <= 1.
      {"packing row, up side", "III", {1, 1, 1}, 2, 'L', {1, 1, 1}, 1, 0, 0, 1, {1, 0, 1}, 1, 3},
      {"nothing moved", "III", {1, 1, 1}, 1, 'G', {1, 1, 1}, 0, 0, 1, 0, {1, 1, 1}, 1, -1},
      // A continuous c on [0, 2] raised to 2 by the side: c + x2 + 2 x_j >= 2 becomes
      // c + 2.02 x_j >= 2 (D = 2 and the factor 1.01).
      {"continuous moved column", "CII", {1, 1, 2}, 2, 'G', {2, 1, 1}, 0, 2, 2, 1, {1, 0, 2.02}, 2, 9},
      {"column without upper bound", "CII", {1, 1, 2}, 2, 'G', {1e30, 1, 1}, 0, 2, 1e30, 0, {1, 1, 2}, 2, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string senses(1, c.sense);
    Work w(make({0, 0, 0}, {c.a}, {c.b}, senses.c_str(), {0, 0, 0}, c.u), c.types);
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    if (c.up) mpre_set_lb(&w.ctx, 2, 1);
    else mpre_set_ub(&w.ctx, 2, 0);
    mpre_set_lb(&w.ctx, 0, c.sideLb0);
    mpre_set_ub(&w.ctx, 0, c.sideUb0);
    const int cls0 = w.ctx.lp->rowClass[0];
    const int r = c.sense == 'G' ? mprb_rewrite_redundant_g(S, 0, 2, c.up, 0, 1)
                                 : mprb_rewrite_redundant_l(S, 0, 2, c.up, 0, 1);
    EXPECT_EQ(r, c.result);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 0, k), c.coefs[k]) << k;
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], c.rhs);
    EXPECT_EQ(w.ctx.lp->rowClass[0], c.cls < 0 ? cls0 : c.cls);
    // The other sense's routine leaves the row alone.
    EXPECT_EQ(c.sense == 'G' ? mprb_rewrite_redundant_l(S, 0, 2, c.up, 0, 1)
                             : mprb_rewrite_redundant_g(S, 0, 2, c.up, 0, 1),
              0);
  }
}

// A set row that the side x_j = 1 sets to 0 goes when a set row of x_j holds all of its
// literals.  Columns x1, x2, x3, x_j; row 0 is r, row 1 the set row of x_j.
TEST(UnitMipPresolveProbe, SetRowHeldByASetRowOfTheProbedColumn) {
  const struct {
    const char *name;
    std::vector<double> r, q;
    double br, bq;
    std::vector<double> sideUb;  // bounds of x1..x3 on the side (lower bounds 0)
    int removed;
  } cases[] = {
      {"held", {1, 1, 0, 0}, {1, 1, 0, 1}, 1, 1, {0, 0, 1}, 1},
      {"held with a complemented literal", {1, -1, 0, 0}, {1, -1, 1, 1}, 0, 0, {0, 1, 0}, 1},
      {"literal of the other sign", {1, 1, 0, 0}, {1, -1, 0, 1}, 1, 0, {0, 0, 1}, 0},
      {"a literal not held", {1, 1, 1, 0}, {1, 1, 0, 1}, 1, 1, {0, 0, 0}, 0},
      {"a literal left open", {1, 1, 0, 0}, {1, 1, 0, 1}, 1, 1, {0, 1, 1}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Work w(make({0, 0, 0, 0}, {c.r, c.q}, {c.br, c.bq}, "LL", {0, 0, 0, 0}, {1, 1, 1, 1}), "IIII");
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    mpre_set_lb(&w.ctx, 3, 1);
    for (int k = 0; k < 3; ++k) {
      // A complemented literal of r is 0 with its column at 1.
      if (c.r[k] < 0) mpre_set_lb(&w.ctx, k, 1);
      else mpre_set_ub(&w.ctx, k, c.sideUb[k]);
    }
    EXPECT_EQ(mprb_set_row_contained(S, 0, 3), c.removed);
    EXPECT_EQ(mpre_row_removed(&w.ctx, 0), c.removed == 1);
    EXPECT_FALSE(mpre_row_removed(&w.ctx, 1));
    for (int v : S.setMark) EXPECT_EQ(v, 0);
  }
}

// The set rows of a probed binary x_j on its down side x_j = 0, where x_j + x1 (+ x2) <= 1
// keeps x1 at 0 whenever x_j = 1.  Columns x1, x2, x3, x_j.
TEST(UnitMipPresolveProbe, SetRowsOfTheProbedBinary) {
  struct Case {
    const char *name;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *senses;
    std::vector<int> sideFixed;  // columns the side fixed, encoded c (at 0) or -1 - c (at 1)
    int effort, result;
    std::vector<int> gone;            // columns fixed for good
    std::vector<double> row1;         // row 1 afterwards
    double rhs1;
  };
  const Case cases[] = {
      // x1 is 0 on both sides; then -x1 + x3 <= 0 keeps x3 at 0, as the side has it.
      {"fixed for good, and through a set row", {{1, 1, 0, 1}, {-1, 0, 1, 0}}, {1, 0}, "LL", {0, 2}, 1, 1, {0, 2},
       {-1, 0, 1, 0}, 0},
      // x1 at 1 on the side: its literal in the set row is 1, nothing holds on both sides.
      {"fixed at 1 is kept", {{1, 1, 0, 1}, {-1, 0, 1, 0}}, {1, 0}, "LL", {-1}, 1, 0, {}, {-1, 0, 1, 0}, 0},
      // 2 x1 + x2 + x3 <= 3 has slack 1 with x1 = 0: x1 + x2 + x3 - x_j <= 2.
      {"slack moves into the pair", {{1, 0, 0, 1}, {2, 1, 1, 0}}, {1, 3}, "LL", {}, 1, 2, {}, {1, 1, 1, -1}, 2},
      // With coefficient 1 the change takes x1 out: x_j takes its place.
      {"the column is replaced by x_j", {{1, 0, 0, 1}, {1, 1, 1, 0}}, {1, 3}, "LL", {}, 1, 2, {}, {0, 1, 1, -1}, 2},
      {"dry run", {{1, 0, 0, 1}, {2, 1, 1, 0}}, {1, 3}, "LL", {}, 0, 0, {}, {2, 1, 1, 0}, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Work w(make({0, 0, 0, 0}, c.a, c.b, c.senses, {0, 0, 0, 0}, {1, 1, 1, 1}), "IIII");
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    S.effort = c.effort;
    mpre_set_ub(&w.ctx, 3, 0);
    for (int e : c.sideFixed) {
      if (e >= 0) mpre_set_ub(&w.ctx, e, 0);
      else mpre_set_lb(&w.ctx, -1 - e, 1);
      S.chg.push_back(e >= 0 ? e : -1 - e);
    }
    EXPECT_EQ(mprb_clique_reductions(S, 3, 0), c.result);
    for (int k = 0; k < 4; ++k) {
      const bool gone = std::find(c.gone.begin(), c.gone.end(), k) != c.gone.end();
      EXPECT_EQ(w.ctx.colCount[k] < 0, gone) << k;
      if (!gone) {
        EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 1, k), c.row1[k]) << k;
      }
    }
    EXPECT_DOUBLE_EQ(w.ctx.rhs[1], c.rhs1);
    EXPECT_EQ((w.ctx.probeRecords[3].flags & PROBE_FLAG_COEF) != 0, c.effort == 0);
    for (int v : S.setMark) EXPECT_EQ(v, 0);
  }
}

// A set row over x1, x2 (row 0) whose literals one value of x_j sets to 0 takes x_j's
// literal; the two-entry set rows of x_j (rows 1, 2) it then holds go.  Columns x1, x2,
// x_j; marks 2 (x_j = 1 gives 0) or 8 (x_j = 0 gives 0) on x1 and x2.
TEST(UnitMipPresolveProbe, SetRowLiftedByTheProbedBinary) {
  const struct {
    const char *name;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *senses;
    unsigned char mark1, mark2;
    int lifted;
    double coefJ, rhs0;
    bool pairsGone;
  } cases[] = {
      {"x_j = 1 empties the row", {{1, 1, 0}, {1, 0, 1}, {0, 1, 1}}, {1, 1, 1}, "LLL", 2, 2, 1, 1, 1, true},
      {"the row written as 'G'", {{-1, -1, 0}, {1, 0, 1}, {0, 1, 1}}, {-1, 1, 1}, "GLL", 2, 2, 1, -1, -1, true},
      // x_j = 0 empties it: the literal 1 - x_j joins, x1 + x2 - x_j <= 0.
      {"x_j = 0 empties the row", {{1, 1, 0}, {1, 0, -1}, {0, 1, -1}}, {1, 0, 0}, "LLL", 8, 8, 1, -1, 0, true},
      {"an equality row is kept", {{1, 1, 0}, {1, 0, 1}, {0, 1, 1}}, {1, 1, 1}, "ELL", 2, 2, 0, 0, 1, false},
      {"a literal left open", {{1, 1, 0}, {1, 0, 1}, {0, 1, 1}}, {1, 1, 1}, "LLL", 2, 8, 0, 0, 1, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Work w(make({0, 0, 0}, c.a, c.b, c.senses, {0, 0, 0}, {1, 1, 1}), "III");
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    S.implList = {0, 1};
    S.implMark[0] = c.mark1, S.implMark[1] = c.mark2;
    EXPECT_EQ(mprb_lift_set_rows(S, 2), c.lifted);
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 0, 2), c.coefJ);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], c.rhs0);
    EXPECT_EQ(mpre_row_removed(&w.ctx, 1), c.pairsGone);
    EXPECT_EQ(mpre_row_removed(&w.ctx, 2), c.pairsGone);
    for (int v : S.rowMark) EXPECT_EQ(v, 0);
  }
}

// 300 pairs of binaries tied both ways (x_{2i} = x_{2i+1}): one call records at most 250
// equations (the rest are not recorded) and substitutes those the room for appended
// rows takes, one column of a pair each.
TEST(UnitMipPresolveProbe, MoreThan250EquationsInOneCall) {
  const int pairs = 300, n = 2 * pairs;
  std::vector<std::vector<double>> a;
  std::vector<double> b;
  std::string senses;
  for (int i = 0; i < pairs; ++i) {
    std::vector<double> row(n, 0.0);
    row[2 * i] = -1, row[2 * i + 1] = 1;
    a.push_back(row), a.push_back(row);
    b.push_back(0), b.push_back(0);
    senses += "GL";
  }
  Work w(make(std::vector<double>(n, 1.0), a, b, senses.c_str(), std::vector<double>(n, 0.0),
              std::vector<double>(n, 1.0)),
         std::string(n, 'I').c_str());
  EXPECT_EQ(probe_pass(w), 1);
  int removed = 0, excluded = 0;
  for (int i = 0; i < pairs; ++i) {
    const bool gone0 = w.ctx.colCount[2 * i] < 0, gone1 = w.ctx.colCount[2 * i + 1] < 0;
    EXPECT_FALSE(gone0 && gone1) << i;
    removed += gone0 + gone1;
    for (int k : {2 * i, 2 * i + 1}) excluded += (w.ctx.probeRecords[k].flags & PROBE_FLAG_EXCLUDED) != 0;
  }
  EXPECT_GT(removed, 0);
  EXPECT_LE(removed, std::min(PROBE_MAX_EQUATIONS, w.ctx.XR));
  EXPECT_EQ(excluded, PROBE_MAX_EQUATIONS);
}
