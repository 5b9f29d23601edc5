// The second presolve rounding search on hand-built row-activity records: interval
// placement of the columns, the repair pass (class-11 rows, exact moves, the pair
// shift of class-12 rows), the clean-up and objective improvement, and the repair
// schedule on a point the placement leaves violated.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/heur/presolve_round/presolve_round.h"
#include "presolve_round_rows.h"

namespace {

using rndtest::Row;

// A model of n columns (integer where isInt says so) and the given rows.
struct Model {
  BbLpData lp;
  BbIpData ip{};
  std::vector<double> lb, ub, rhs, cost, x, R;
  std::vector<int> colToInt, intCols, intLo, intUp, colMark;
  MipOptions opts{};

  Model(int n, const std::vector<Row> &rows, const std::vector<bool> &isInt, std::vector<double> l,
        std::vector<double> u, std::vector<double> c)
      : lb(std::move(l)), ub(std::move(u)), cost(std::move(c)) {
    lp = rndtest::rows_record(n, rows, &rhs);
    for (int j = 0; j < n; ++j) {
      colToInt.push_back(isInt[j] ? static_cast<int>(intCols.size()) : -1);
      if (isInt[j]) {
        intCols.push_back(j);
        intLo.push_back(static_cast<int>(std::max(lb[j], -2e9)));
        intUp.push_back(static_cast<int>(std::min(ub[j], 2e9)));
      }
    }
    ip.nIntCols = static_cast<int>(intCols.size());
    ip.intCols = intCols.data();
    ip.colToInt = colToInt.data();
    ip.colMapCapacity = n;
    ip.intLower = intLo.data();
    ip.intUpper = intUp.data();
    opts.dZeroTol = 1e-10;
    opts.dPivotTol = 1e-7;
    x.assign(n, 0.0);
    R.assign(rows.size() + 1, 0.0);
    colMark.assign(static_cast<size_t>(n) + 1, 0);
  }

  // The whole search with an integer work array of niwork entries.
  int search(int niwork) {
    std::vector<int> iwork(static_cast<size_t>(niwork) + 1, 7);
    return rnd_round_search2(&lp, &ip, lb.data(), ub.data(), rhs.data(), cost.data(), &opts, R.data(),
                             iwork.data(), 0, niwork, colMark.data(), nullptr, x.data());
  }

  // Residuals b - A x of the current point.
  void residuals() {
    for (int i = 0; i < lp.nRows; ++i) {
      R[i] = rhs[i];
      for (const BbEntry &e : lp.rowMatrix[i]) R[i] -= e.value * x[e.index];
    }
  }

  bool marks_clear() const {
    for (int j = 0; j < lp.nCols; ++j)
      if (colMark[j] != 0) return false;
    return true;
  }
};

int full_block(int n, int m) { return static_cast<int>(rnd_search2_block_size(n, m)); }

}  // namespace

// A column without rows goes to the end of its bounds that the objective prefers
// (never beyond 1e12), or to zero when it has no cost.
TEST(PresolveRoundSearch2, PlacementOfAColumnWithoutRows) {
  struct Case {
    double cost, lb, ub, sense, expect;
  } cases[] = {
      {0.0, -5, 5, 1, 0.0}, {1.0, -5, 5, 1, -5.0}, {1.0, -1e20, 5, 1, -1e12}, {2.0, -5, 5, -1, 5.0},
      {-1.0, 0, 1e30, 1, 1e12},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cost * 100 + c.lb);
    Model md(1, {}, {false}, {c.lb}, {c.ub}, {c.cost});
    md.lp.colClass[0] = 8;
    md.lp.objSign = c.sense;
    EXPECT_EQ(md.search(full_block(1, 0)), 1);
    EXPECT_EQ(md.x[0], c.expect);
    EXPECT_TRUE(md.marks_clear());
  }
}

// A class-11 equality row settles its column at rhs / a: an integer column fails on
// 2x = 3, a continuous one takes 1.5.  Fixed columns answer by b - A lb alone.
TEST(PresolveRoundSearch2, Class11RowsAndFixedColumns) {
  for (bool integer : {true, false}) {
    Model md(1, {{'E', 3.0, {{0, 2.0}}, 11}}, {integer}, {0}, {5}, {0});
    EXPECT_EQ(md.search(full_block(1, 1)), integer ? 0 : 1);
    if (!integer) {
      EXPECT_DOUBLE_EQ(md.x[0], 1.5);
    }
    EXPECT_TRUE(md.marks_clear());
  }
  for (double b : {4.0, 5.0}) {
    Model md(2, {{'G', b, {{0, 1.0}, {1, 1.0}}}}, {true, false}, {1, 3}, {1, 3}, {1, 1});
    EXPECT_EQ(md.search(full_block(2, 1)), b <= 4.0 ? 1 : 0);
    EXPECT_DOUBLE_EQ(md.R[0], b - 4.0);
    EXPECT_TRUE(md.marks_clear());
  }
}

// 2y <= 3 with integer y = 3: a class-11 row sets y from its right-hand side (one
// move), the general part moves y exactly onto the row and counts the completed row.
TEST(PresolveRoundSearch2, RepairPassMovesIntoTheRow) {
  for (int cls : {11, 9}) {
    SCOPED_TRACE(cls);
    Model md(1, {{'L', 3.0, {{0, 2.0}}, cls}}, {true}, {0}, {5}, {0});
    md.x[0] = 3.0;
    md.residuals();
    std::vector<int> down = {0}, up = {1}, skip = {0}, fixer = {0};
    const int moves = rnd_pre_repair_pass(&md.lp, &md.ip, md.lb.data(), md.ub.data(), md.rhs.data(), 1e-7,
                                          md.colMark.data(), down.data(), up.data(), skip.data(), md.x.data(),
                                          md.R.data(), 0, 1, nullptr, nullptr, 0, fixer.data());
    EXPECT_EQ(moves, cls == 11 ? 1 : 2);
    EXPECT_EQ(md.x[0], 1.0);
    EXPECT_DOUBLE_EQ(md.R[0], 1.0);
  }
}

// A rejected flip of the last 0/1 column of a class-12 row: with two entries the
// row's other column is shifted onto the row instead; a row of three entries has no
// single other column and takes no pair shift (nothing is read beyond the row).
TEST(PresolveRoundSearch2, Class12PairShiftOnlyOnTwoEntryRows) {
  for (int len : {2, 3}) {
    SCOPED_TRACE(len);
    // Columns 0 and 1 are settled partners; column 2 is the 0/1 column whose flip
    // breaks its class-1 row 1 (x2 - x3 <= 0).  Column 3 stays at 0.
    std::vector<std::pair<int, double>> terms;
    if (len == 2) terms = {{0, 1.0}, {2, 1.0}};
    else terms = {{0, 1.0}, {1, 1.0}, {2, 1.0}};
    Model md(4, {{'G', 1.0, terms, 12}, {'L', 0.0, {{2, 1.0}, {3, 1.0 * -1}}, 1}}, {false, false, true, true},
             {0, 0, 0, 0}, {5, 5, 1, 1}, {0, 0, 0, 0});
    md.colMark = {-2, -2, 0, -2, 0};
    md.residuals();
    std::vector<int> down = {1, 1, 1, 0}, up = {0, 0, 1, 0}, skip = {0, 0, 0, 0}, fixer = {0, 0};
    std::vector<int> tabu(4, 0), list(4, -1);
    const int moves = rnd_pre_repair_pass(&md.lp, &md.ip, md.lb.data(), md.ub.data(), md.rhs.data(), 1e-7,
                                          md.colMark.data(), down.data(), up.data(), skip.data(), md.x.data(),
                                          md.R.data(), 0, 1, tabu.data(), list.data(), 0, fixer.data());
    EXPECT_EQ(moves, 0);  // a pair shift is not counted
    EXPECT_EQ(md.x[2], 0.0);
    EXPECT_EQ(md.x[0], len == 2 ? 1.0 : 0.0);
    EXPECT_DOUBLE_EQ(md.R[0], len == 2 ? 0.0 : 1.0);
    EXPECT_EQ(tabu, std::vector<int>(4, 0));
  }
}

// The clean-up: rounding of one-direction candidates, their order, and an equality
// row whose absorbing column stops at its bound.  Run without the work block, so the
// objective improvement stays off.
TEST(PresolveRoundSearch2, CleanupRepairsWithOneDirectionColumns) {
  for (double need : {2.3, 2.0000000001}) {
    Model md(1, {{'G', need, {{0, 1.0}}}}, {true}, {0}, {10}, {1});
    md.lp.colClass[0] = 4;
    md.residuals();
    const RoundSearch2State st{&md.lp, &md.ip, md.lb.data(), md.ub.data(), md.rhs.data(), md.cost.data(),
                               1, 1, 1e-7, 1e-10, 1.0, md.x.data(), md.R.data(), md.colMark.data(), nullptr};
    EXPECT_EQ(rnd_search2_finish(st), 1);
    EXPECT_EQ(md.x[0], need < 2.1 ? 2.0 : 3.0);
  }
  {
    // Scores 1 and 1 + 1e-11 tie; the candidate with fewer entries (column 1) goes
    // first and covers the row, so column 0 stays.
    Model md(2, {{'G', 1.0, {{0, 1.0}, {1, 1.0}}}, {'L', 9.0, {{0, 1.0}}}}, {false, false}, {0, 0}, {5, 5},
             {1.0, 1.0 + 1e-11});
    md.lp.colClass = {4, 4};
    md.residuals();
    const RoundSearch2State st{&md.lp, &md.ip, md.lb.data(), md.ub.data(), md.rhs.data(), md.cost.data(),
                               2, 2, 1e-7, 1e-10, 1.0, md.x.data(), md.R.data(), md.colMark.data(), nullptr};
    EXPECT_EQ(rnd_search2_finish(st), 1);
    EXPECT_EQ(md.x[0], 0.0);
    EXPECT_EQ(md.x[1], 1.0);
  }
  {
    Model md(1, {{'E', 7.0, {{0, 1.0}}}}, {false}, {0}, {5}, {0});
    md.lp.colFlags[0] = 2;
    md.residuals();
    const RoundSearch2State st{&md.lp, &md.ip, md.lb.data(), md.ub.data(), md.rhs.data(), md.cost.data(),
                               1, 1, 1e-7, 1e-10, 1.0, md.x.data(), md.R.data(), md.colMark.data(), nullptr};
    EXPECT_EQ(rnd_search2_finish(st), 0);
    EXPECT_EQ(md.x[0], 5.0);
  }
}

// The objective improvement: a class-3 column with cost 5 moves down to 1, which
// loosens row 1, and the class-21 column of that row is retried and moves up; a
// class-2 column is never moved.
TEST(PresolveRoundSearch2, ImprovementFollowsLoosenedRows) {
  Model md(3, {{'G', 1.0, {{1, 1.0}}}, {'L', 5.0, {{0, 1.0}, {1, 1.0}}}, {'L', 9.0, {{2, 1.0}}}},
           {false, false, false}, {0, 0, 0}, {10, 10, 10}, {-1, 5, 1});
  md.lp.colClass = {21, 3, 2};
  md.x = {1, 4, 3};
  md.colMark = {1, 1, 1, 0};
  md.residuals();
  std::vector<int> block(static_cast<size_t>(full_block(3, 3)), 0);
  const RoundSearch2Work w = rnd_search2_carve(block.data(), 3);
  const RoundSearch2State st{&md.lp, &md.ip, md.lb.data(), md.ub.data(), md.rhs.data(), md.cost.data(),
                             3, 3, 1e-7, 1e-10, 1.0, md.x.data(), md.R.data(), md.colMark.data(), &w};
  EXPECT_EQ(rnd_search2_finish(st), 1);
  EXPECT_DOUBLE_EQ(md.x[1], 1.0);
  EXPECT_DOUBLE_EQ(md.x[0], 4.0);
  EXPECT_EQ(md.x[2], 3.0);
  EXPECT_EQ(w.move_list[0], 1);
  EXPECT_EQ(w.move_list[1], 0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(rnd_pre_row_ok(md.lp.rowSense[i], md.R[i], 1e-7));
}

// x0 + x1 + x2 = 2 over binaries: no column fits the row on its own, so the placement
// leaves all three at 0 and the repair passes fill the row; the same point whether
// the work block is borrowed or the search allocates its own.  A covering pair of
// rows is met by placement and cleared of its surplus by the improvement.
TEST(PresolveRoundSearch2, RepairScheduleAndImprovementGiveFeasiblePoints) {
  for (int spare : {0, -1}) {
    SCOPED_TRACE(spare);
    Model md(3, {{'E', 2.0, {{0, 1.0}, {1, 1.0}, {2, 1.0}}}}, {true, true, true}, {0, 0, 0}, {1, 1, 1},
             {1, 1, 1});
    EXPECT_EQ(md.search(full_block(3, 1) + spare), 1);
    EXPECT_EQ(md.x, (std::vector<double>{1, 1, 0}));
    EXPECT_EQ(md.R[0], 0.0);
    EXPECT_TRUE(md.marks_clear());
  }
  Model md(3, {{'G', 1.0, {{0, 1.0}, {1, 1.0}}, 15}, {'G', 1.0, {{1, 1.0}, {2, 1.0}}, 15}}, {true, true, true},
           {0, 0, 0}, {1, 1, 1}, {1, 1, 1});
  md.lp.colClass = {4, 4, 4};
  EXPECT_EQ(md.search(full_block(3, 2)), 1);
  EXPECT_EQ(md.x, (std::vector<double>{0, 1, 0}));
  EXPECT_TRUE(md.marks_clear());
}
