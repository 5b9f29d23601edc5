// Steps of a probe on hand-built working copies: the coefficients of a binary's
// variable-bound partner after the up side, the dual bound of a column without a bound,
// what a side that fixes a column proves about that column's bounds, and the hull of a
// column that both sides pin to a narrow interval.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/prop/col_class.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/probe.h"
#include "unit_mip_presolve_work.h"

using mpretest::make;
using mpretest::Work;

namespace {

// A variable-bound record of the context that the test owns (taken out again before the
// context frees its list).
struct VubGuard {
  MipPresolveCtx &ctx;
  VubRecord rec;
  std::vector<int> of;
  VubGuard(MipPresolveCtx &c, VubRecord r) : ctx(c), rec(r), of(static_cast<size_t>(c.n) + 1, 0) {
    of[static_cast<size_t>(r.binary)] = of[static_cast<size_t>(r.column)] = 1;
    ctx.vubList = VubList{&rec, of.data(), 1, 0};
    ctx.lp->colFlags[r.binary] |= COLF_SWITCH_BINARY;
  }
  ~VubGuard() { ctx.vubList = VubList{}; }
};

}  // namespace

// Columns p (continuous on [0, 10]), the binary x_j and y on [0, 4]; p <= 10 x_j and
// p >= 2 x_j link them.  On x_j = 1 p is at least 2, so in y - 5 p <= 0 the coefficient
// of p only needs y's reach 4 over 2: y - 2 p <= 0, the same at p = 0 and still valid
// for every p >= 2.
TEST(UnitMipProbeSteps, PartnerCoefficientsFromTheUpSide) {
  const struct {
    const char *name;
    std::vector<double> row;
    double b, yUb;
    char sense;
    int effort, stale, result;
    double coef;
  } cases[] = {
      {"'L' row of the partner", {-5, 0, 1}, 0, 4, 'L', 1, 0, 2, -2},
      {"the same row negated", {5, 0, -1}, 0, 4, 'G', 1, 0, 2, 2},
      {"dry run changes nothing", {-5, 0, 1}, 0, 4, 'L', 0, 0, 0, -5},
      // y - 5 p <= 1: the rest reaches 3 above the bound when y = 4, so p needs 3 / 2.
      {"right-hand side kept", {-5, 0, 1}, 1, 4, 'L', 1, 0, 2, -1.5},
      // y - 5 p <= 4: y's reach meets the bound, p's coefficient becomes 0.
      {"coefficient removed", {-5, 0, 1}, 4, 4, 'L', 1, 0, 2, 0},
      // y - 5 p <= 5: the rest cannot reach the bound, the step needs R <= 0.
      {"row slack without p", {-5, 0, 1}, 5, 4, 'L', 1, 0, 0, -5},
      // The record names a lower link that no longer holds only p and x_j.
      {"stale record", {-5, 0, 1}, 0, 4, 'L', 1, 1, 0, -5},
      {"equality row", {-5, 0, 1}, 0, 4, 'E', 1, 0, 0, -5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string senses = std::string("LG") + c.sense;
    std::vector<double> low = {1, -2, c.stale ? 1.0 : 0.0};
    Work w(make({0, 0, 0}, {{1, -10, 0}, low, c.row}, {0, 0, c.b}, senses.c_str(), {0, 0, 0}, {10, 1, c.yUb}),
           "CIC");
    VubGuard g(w.ctx, VubRecord{1, 0, 1, 0, 2.0});
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    S.effort = c.effort;
    const MprbPartner P = mprb_vub_partner(S, 1);
    EXPECT_EQ(P.col, c.stale ? -1 : 0);
    // The up side x_j = 1 raises p to 2 through the lower link.
    mpre_set_lb(&w.ctx, 1, 1.0);
    mpre_set_lb(&w.ctx, 0, 2.0);
    EXPECT_EQ(mprb_coef_tighten_up(S, 1, 0.0, 1.0, &P), c.result);
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 2, 0), c.coef);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[2], c.b);
    EXPECT_EQ((w.ctx.probeRecords[1].flags & PROBE_FLAG_COEF) != 0, c.effort == 0);
    // The counters agree with a fresh scan once the side is taken back.
    mpre_set_lb(&w.ctx, 0, 0.0);
    mpre_set_lb(&w.ctx, 1, 0.0);
    const BbLpData &lp = *w.ctx.lp;
    const double residuals[2] = {lp.minResidual[2], lp.maxResidual[2]};
    const int counts[2] = {lp.minCount[2], lp.maxCount[2]};
    mpre_refresh_row(&w.ctx, 2);
    EXPECT_NEAR(residuals[0], lp.minResidual[2], 1e-9);
    EXPECT_NEAR(residuals[1], lp.maxResidual[2], 1e-9);
    EXPECT_EQ(counts[0], lp.minCount[2]);
    EXPECT_EQ(counts[1], lp.maxCount[2]);
  }
}

// Dual bound of a column c without a finite bound on the side its cost disfavours:
// c + y >= 3 (y on [0, 1]) holds whatever y does once c reaches 3, and c - x <= 5 (x
// unbounded above, so no bound on c) only gets looser as c falls: with cost +1 some
// optimal point has c <= 3.  Columns x, c, y; c's class is set by hand.
TEST(UnitMipProbeSteps, DualBoundOfAColumnWithoutABound) {
  const struct {
    const char *name;
    const char *types;
    double cost, coefY, coefX, b1, b2, lo, up, yLo;
    const char *senses;
    int cls, upper, bound;
    double value;
  } cases[] = {
      {"continuous: the largest value the rows need", "CCC", 1, 1, -1, 3, 5, 0, 1e30, 0, "GL", 6, 1, 1, 3},
      {"integer: rounded up", "CIC", 1, 0.5, -1, 2.5, 5, 0, 1e30, 0, "GL", 6, 1, 1, 3},
      // c + y <= -3 holds whatever y does once c is at most -4; x + c >= -10 only gets
      // looser as c grows.
      {"negative cost: the mirror", "CCC", -1, 1, 1, -3, -10, -1e30, 0, 0, "LG", 6, 0, 1, -4},
      {"class of a column in an equation", "CCC", 1, 1, -1, 3, 5, 0, 1e30, 0, "GL", 5, 1, 0, 0},
      {"equality row", "CCC", 1, 1, -1, 3, 5, 0, 1e30, 0, "GE", 6, 1, 0, 0},
      {"another unbounded term", "CCC", 1, 1, -1, 3, 5, 0, 1e30, -1e30, "GL", 6, 1, 0, 0},
      {"no cost", "CCC", 0, 1, -1, 3, 5, 0, 1e30, 0, "GL", 6, 1, 0, 0},
      {"finite upper bound", "CCC", 1, 1, -1, 3, 5, 0, 8, 0, "GL", 6, 1, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Work w(make({0, c.cost, 0}, {{0, 1, c.coefY}, {c.coefX, 1, 0}}, {c.b1, c.b2}, c.senses, {0, c.lo, c.yLo},
                {1e30, c.up, 1}),
           c.types);
    w.ctx.lp->colClass[1] = static_cast<short>(c.cls);
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    MprbImplied r;
    mprb_col_implied_bounds(S, 1, &r);
    EXPECT_EQ(r.dual, c.bound);
    if (c.bound) {
      EXPECT_EQ(c.upper ? r.hasUp : r.hasLo, 1);
      EXPECT_DOUBLE_EQ(c.upper ? r.up : r.lo, c.value);
    } else if (c.upper) {
      EXPECT_TRUE(!r.hasUp || r.up == c.up);
    }
  }
}

// x_j = 1 fixes k at 5 (k >= 5 x_j, k + 5 x_j <= 10); the down side leaves k alone, so
// the hull gives nothing.  The finding makes k's rows bound it outside the probe: with
// k + y <= b (y integer on [0, 3], without cost, so that no dual argument fixes it on a
// side) k ends at most b when b is below 10.  Columns x_j, k, y.
TEST(UnitMipProbeSteps, FindingAboutAColumnBoundsItOutsideTheProbe) {
  const struct {
    const char *name;
    double b, ub;
  } cases[] = {
      {"the row bounds k", 7, 7},
      {"the row is looser than k's bound", 12, 10},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Work w(make({0, 0, 0}, {{-5, 1, 0}, {5, 1, 0}, {0, 1, 1}}, {0, 10, c.b}, "GLL", {0, 0, 0}, {1, 10, 3}), "III");
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    mprb_row_margins(&w.ctx, S.margin1, S.margin2);
    const int res = mprb_probe_one(S, 0, 0, 1, 1, 0, 1000);
    if (c.ub < 10) {
      EXPECT_GE(res, 1);
    }
    EXPECT_TRUE(res >= 0 && res < 3);
    EXPECT_EQ(w.ctx.lb[1], 0.0);
    EXPECT_EQ(w.ctx.ub[1], c.ub);
    EXPECT_EQ(S.savedUb[1], c.ub);
    EXPECT_EQ(w.ctx.lb[0], 0.0);
    EXPECT_EQ(w.ctx.ub[0], 1.0);
  }
}

// The hull of a column that both sides pin to within d of a: the binary x_j and the
// continuous x on [-1, 1] and y on [0, 1], with
//   2x + 3y = 2a,   -10x - y <= -10a,   y - x_j <= 0,   x - (a - d + 1) x_j >= -1.
// The first two rows leave only y = 0, x = a.  The up side x_j = 1 gives x >= a - d and
// x <= a; the down side fixes y at 0 and x at a; the hull is [a - d, a].  Fixed at its
// lower end a - d, the second row misses by about 9d: a width of 4.4e-7 keeps the bounds
// (the point a stays inside), one of 1e-12 is fixed within it.
TEST(UnitMipProbeSteps, NarrowHullOfAContinuousColumnKeepsItsOnlyPoint) {
  const double a = -0.065377094181942041;
  const struct {
    const char *name;
    double d;
    bool fixed;
  } cases[] = {
      {"width 4.4e-7, coefficient 10", 4.4e-7, false},
      {"width 1e-12", 1e-12, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Work w(make({0, 0, 1}, {{0, 2, 3}, {0, -10, -1}, {-1, 0, 1}, {-(a - c.d + 1), 1, 0}}, {2 * a, -10 * a, 0, -1},
                "ELLG", {0, -1, 0}, {1, 1, 1}),
           "ICC");
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    mprb_row_margins(&w.ctx, S.margin1, S.margin2);
    const int res = mprb_probe_one(S, 0, 0, 1, 1, 0, 1000);
    EXPECT_TRUE(res >= 0 && res < 3);
    EXPECT_GE(w.ctx.lb[1], a - c.d - 1e-15);
    EXPECT_LE(w.ctx.lb[1], a);
    if (c.fixed) {
      EXPECT_EQ(w.ctx.ub[1], w.ctx.lb[1]);
    } else {
      EXPECT_GE(w.ctx.ub[1], a);
      EXPECT_GE(w.ctx.colCount[1], 0);
    }
  }
}

// Row strengthening after one side: a row the side leaves slack by delta becomes delta
// tighter where j is on the probed side and stays the same at j's other end.  Columns x
// (continuous on [0, 5]), j and y (binary); the side's bounds are set by hand.
TEST(UnitMipProbeSteps, RowsStrengthenedFromOneSide) {
  const struct {
    const char *name;
    std::vector<double> row;
    double b;
    char sense;
    double jUb, xLo;
    int up, strengthen, counter, result, counterAfter, flag;
    double coef, rhs;
  } cases[] = {
      // x + 2 j >= 1 with x >= 2 on j = 1: slack 3, so x - j >= 1.
      {"'G' row slack by 3 on the up side", {1, 2, 0}, 1, 'G', 1, 2, 1, 1, 1, 1, 1, 0, -1, 1},
      {"the same row negated", {-1, -2, 0}, -1, 'L', 1, 2, 1, 1, 1, 1, 1, 0, 1, -1},
      {"dry run changes nothing", {1, 2, 0}, 1, 'G', 1, 2, 1, 0, 1, 0, 1, 1, 2, 1},
      {"equality row", {1, 2, 0}, 1, 'E', 1, 2, 1, 1, 1, 0, 1, 0, 2, 1},
      // x + y >= 1 without j: on the first pass the new coefficient is only counted.
      // With strengthening on only the row's request is left (the counter ends at 1).
      {"new coefficient counted", {1, 0, 1}, 1, 'G', 1, 2, 1, 1, 0, 0, 1, 0, 0, 1},
      {"new coefficient inserted", {1, 0, 1}, 1, 'G', 1, 2, 1, 1, 1, 2, 1, 0, -1, 1},
      {"dry run counts the new coefficient", {1, 0, 1}, 1, 'G', 1, 2, 1, 0, 0, 0, 2, 1, 0, 1},
      // j on [0, 3], down side j <= 2 with x >= 4: x + j >= 1 becomes x + 2 j >= 4, the
      // same at j = 3.
      {"general integer, down side", {1, 1, 0}, 1, 'G', 3, 4, 0, 1, 1, 1, 1, 0, 2, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string senses(1, c.sense);
    Work w(make({0, 0, 0}, {c.row}, {c.b}, senses.c_str(), {0, 0, 0}, {5, c.jUb, 1}), "CII");
    w.ctx.lp->rowClass[0] = 9;
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    S.strengthen = c.strengthen;
    w.ctx.probeRecords[1].strengthCount = static_cast<signed char>(c.counter);
    const double lb = 0.0, ub = c.jUb;
    if (c.up) mpre_set_lb(&w.ctx, 1, 1.0);
    else mpre_set_ub(&w.ctx, 1, ub - 1.0);
    mpre_set_lb(&w.ctx, 0, c.xLo);
    EXPECT_EQ(mprb_strengthen_rows(S, {0}, 1, c.up, lb, ub), c.result);
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 0, 1), c.coef);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], c.rhs);
    EXPECT_EQ(w.ctx.probeRecords[1].strengthCount, c.counterAfter);
    EXPECT_EQ((w.ctx.probeRecords[1].flags & PROBE_FLAG_COEF) != 0, c.flag != 0);
    if (c.counter == 0 && c.row[1] == 0.0) {
      EXPECT_EQ(S.rowRequests[0], 1);
    }
    mpre_set_lb(&w.ctx, 0, 0.0);
    if (c.up) mpre_set_lb(&w.ctx, 1, lb);
    else mpre_set_ub(&w.ctx, 1, ub);
    const BbLpData &lp = *w.ctx.lp;
    const double residuals[2] = {lp.minResidual[0], lp.maxResidual[0]};
    mpre_refresh_row(&w.ctx, 0);
    EXPECT_NEAR(residuals[0], lp.minResidual[0], 1e-9);
    EXPECT_NEAR(residuals[1], lp.maxResidual[0], 1e-9);
  }
}
