// Steps of the elimination pass on hand-built working copies: the fill limit, the
// integrality of substituted integer columns, doubleton equality rows handing bounds
// to the remaining column, columns pinned by their rows, the size of updated
// coefficients and inequality rows made tight by the objective.
#include <gtest/gtest.h>

#include <vector>

#include "presolve/mip/dual.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

// j - x1 - x2 - x3 - x4 = 0, j + x5 + x6 >= 1, j - x5 + x6 <= 3 (j free, x1..x4 binary
// with a second row, x5 and x6 continuous) and rows that j is not in: substituting j
// brings x1..x4 into two rows, a net fill of one nonzero.
TEST(MipPresolveEliSteps, FillLimit) {
  std::vector<std::vector<double>> a = {
      {-1, -1, -1, -1, 0, 0, 1}, {0, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, -1, 1, 1}, {1, 1, 1, 1, 0, 0, 0}};
  for (int t = 0; t < 4; ++t) a.push_back({0, 0, 0, 0, 1, -1, 0});
  for (int fill : {0, 1}) {
    SCOPED_TRACE(fill);
    Work w(make({0, 0, 0, 0, 0, 0, 1}, a, {0, 1, 3, 4, 1, 1, 1, 1}, "EGLLLLLL", {0, 0, 0, 0, 0, 0, -1e30},
                {1, 1, 1, 1, 1, 1, 1e30}),
           "IIIICCC");
    const int nnz = w.counts.nnz;
    EXPECT_EQ(eliminate(w, fill), fill);
    EXPECT_EQ(w.ctx.colCount[6] < 0, fill == 1);
    if (fill == 1) {
      EXPECT_EQ(w.counts.nnz, nnz + 1);
      for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 1, k), 1.0);
        EXPECT_DOUBLE_EQ(w.ctx.cost[k], 1.0);
      }
    }
  }
}

// Integer column j (bounds [0, 10], implied by the pivot row) through a row over
// integer columns: only when its value stays integral for integral others.
TEST(MipPresolveEliSteps, IntegerColumnsStayIntegral) {
  struct Case {
    const char *name;
    std::vector<double> row;  // coefficients of j, x1, x2
    double b;
    const char *types;
    bool eliminated;
  };
  const Case cases[] = {
      {"unit coefficients", {1, 1, 1}, 3, "III", true},
      {"all of one magnitude below one", {0.5, 0.5, 0.5}, 1.5, "III", true},
      {"unit pivot, integral multiples", {1, 2, 2}, 4, "III", true},
      {"right-hand side not a multiple", {1, 1, 1}, 2.5, "III", false},
      {"pivot twice the others", {2, 1, 1}, 2, "III", false},
      {"a continuous column in the row", {1, 1, 1}, 3, "ICI", false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    // Row 1: j + x3 <= 5 (j's second row).
    std::string types = std::string(k.types) + "I";
    Work w(make({0, 0, 0, 0}, {{k.row[0], k.row[1], k.row[2], 0}, {1, 0, 0, 1}}, {k.b, 5}, "EL", {0, 0, 0, 0},
                {10, 1, 1, 1}),
           types.c_str());
    eliminate(w, 100);
    EXPECT_EQ(w.ctx.colCount[0] < 0, k.eliminated);
  }
}

// Integer x + y = 1 with x in [0, 10] and x + z <= 3: x leaves through its doubleton row
// and y inherits x >= 0 as y <= 1, so the integer y becomes a binary; a continuous x
// leaves the same way.  With y continuous too the pivot is refused: x's bounds would
// rest on y's value, which a reduced point holds to y's bounds only within tolerance.
TEST(MipPresolveEliSteps, DoubletonRowHandsBoundsOn) {
  for (const char *types : {"III", "CII", "CCI"}) {
    SCOPED_TRACE(types);
    const bool integer = types[1] == 'I';
    Work w(make({1, 0, 0}, {{1, 1, 0}, {1, 0, 1}}, {1, 3}, "EL", {0, 0, 0}, {10, 5, 1}), types);
    const int nbin = w.counts.nbin;
    EXPECT_EQ(eliminate(w, 100), integer ? 1 : 0);
    EXPECT_EQ(w.ctx.colCount[0] < 0, integer);
    if (!integer) continue;
    EXPECT_DOUBLE_EQ(w.ctx.lb[1], 0.0);
    EXPECT_DOUBLE_EQ(w.ctx.ub[1], 1.0);
    EXPECT_TRUE(w.ctx.isBinary[1]);
    EXPECT_EQ(w.counts.nbin, nbin + 1);
    // z + 1 - y <= 3, cost of y -1 (objective constant 1).
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 1, 1), -1.0);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[1], 2.0);
    EXPECT_DOUBLE_EQ(w.ctx.cost[1], -1.0);
    EXPECT_DOUBLE_EQ(w.ctx.lp->objConstant, 1.0);
  }
}

// x - y = 2 with x, y binary: the bounds that x hands on to y cross, and the pass says
// the model is infeasible.
TEST(MipPresolveEliSteps, CrossingBoundsOfADoubletonRow) {
  Work w(make({1, 1}, {{1, -1}, {1, 1}}, {2, 2}, "EL", {0, 0}, {1, 1}), "II");
  int infeasible = 0;
  mprb_eliminate(&w.ctx, &w.counts, 0, 100, 0, 0, &infeasible);
  EXPECT_EQ(infeasible, 1);
}

// j + x1 >= 2 with j in [0, 1] and x1 binary pins both at 1: they are fixed and the row,
// left without entries, goes.
TEST(MipPresolveEliSteps, ColumnPinnedByItsRows) {
  Work w(make({1, 1}, {{1, 1}}, {2}, "G", {0, 0}, {1, 1}), "CI");
  EXPECT_EQ(eliminate(w, 100), 1);
  EXPECT_LT(w.ctx.colCount[0], 0);
  EXPECT_LT(w.ctx.colCount[1], 0);
  EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
  EXPECT_EQ(w.counts.ncons, 0);
}

// j - x1 - x2 = 0 (j free) and a1 x1 + j + x3 <= 4: x1's new coefficient a1 + 1 in the
// second row cancels, stays, or is refused when it would be tiny.
TEST(MipPresolveEliSteps, UpdatedCoefficientSizes) {
  struct Case {
    double a1;
    bool eliminated;
    double x1After;
  };
  const Case cases[] = {{-1.0, true, 0.0}, {-0.5, true, 0.5}, {-1.0 + 1e-9, false, 0.0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.a1);
    // x1 costs 1 so that it does not merge with x2, the other singleton of the row.
    Work w(make({0, 1, 0, 0}, {{1, -1, -1, 0}, {1, k.a1, 0, 1}}, {0, 4}, "EL", {-1e30, 0, 0, 0},
                {1e30, 1, 1, 1}),
           "CCCI");
    const int nnz = w.counts.nnz;
    EXPECT_EQ(eliminate(w, 100), k.eliminated ? 1 : 0);
    EXPECT_EQ(w.ctx.colCount[0] < 0, k.eliminated);
    if (k.eliminated) {
      EXPECT_NEAR(mpre_coef(&w.ctx, 1, 1), k.x1After, 1e-12);
      // The pivot row and j's second entry leave, x2 comes into the second row.
      EXPECT_EQ(w.counts.nnz, nnz - 3 - (k.x1After == 0.0 ? 1 : 0));
    }
  }
}

// min -y with y - x1 - x2 <= 0 and y + x3 >= 0.5 (y >= 0): the objective keeps the first
// row tight, which becomes y's pivot row; the second row becomes x1 + x2 + x3 >= 0.5.
TEST(MipPresolveEliSteps, InequalityTightAtOptimum) {
  Work w(make({0, 0, 0, -1}, {{-1, -1, 0, 1}, {0, 0, 1, 1}}, {0, 0.5}, "LG", {0, 0, 0, 0}, {1, 1, 1, 1e30}),
         "IIIC");
  EXPECT_EQ(eliminate(w, 100), 1);
  EXPECT_LT(w.ctx.colCount[3], 0);
  EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 1, k), 1.0);
  EXPECT_DOUBLE_EQ(w.ctx.cost[0], -1.0);
  EXPECT_DOUBLE_EQ(w.ctx.cost[1], -1.0);
}

// Mode 1 without doubleton equality rows or short columns returns before any work.
TEST(MipPresolveEliSteps, ModeOneWithoutQuickCandidates) {
  Work w(make({1, 1, 1}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {3, 1, 2}, "EGL", {0, 0, 0}, {1, 1, 1}), "CCC");
  EXPECT_EQ(eliminate(w, 100, 1), 0);
  EXPECT_EQ(w.counts.nvars, 3);
}
