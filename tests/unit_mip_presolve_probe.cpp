// The probing pass of the MIP presolve on hand-built working copies: splits of general
// integers, equations and fixings between binaries, bounds that probing does not use,
// the redundancy margin of the row queueing, the equation cap, and the substitution of
// proved relations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
