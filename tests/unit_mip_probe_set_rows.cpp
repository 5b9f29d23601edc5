// Set-row rewrites of the probing pass on hand-built working copies: a set row that a
// probe side sets to 0 merged into a set row of the probed binary, the variable-bound
// rewrite of a row whose binaries a set row of the probed binary governs, and the
// domination of set rows that gained entries.  Every case also checks that the working
// copy keeps exactly the integer points of the loaded model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/probe.h"
#include "unit_mip_presolve_work.h"

using mpretest::make;
using mpretest::Work;

namespace {

bool row_holds(double act, char sense, double b) {
  const double t = 1e-9;
  return sense == 'L' ? act <= b + t : sense == 'G' ? act >= b - t : std::fabs(act - b) <= t;
}

// The integer points of the loaded model's box that satisfy its rows, against those
// the working copy admits (fixed columns at their value, its live rows).
void expect_same_points(const kxtest::DenseLp &lp, Work &w) {
  const int n = lp.cols();
  std::vector<int> x(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) x[j] = static_cast<int>(lp.l[j]);
  int differ = 0;
  for (;;) {
    bool orig = true;
    for (int i = 0; i < lp.rows() && orig; ++i) {
      double act = 0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * x[j];
      orig = row_holds(act, lp.types[i], lp.b[i]);
    }
    bool red = true;
    for (int j = 0; j < n && red; ++j)
      if (w.ctx.colCount[j] < 0 && x[j] != w.ctx.lb[j]) red = false;
    for (int i = 0; i < w.ctx.m && red; ++i) {
      if (mpre_row_removed(&w.ctx, i)) continue;
      double act = 0;
      for (const MpreEntry &e : w.ctx.lp->rowMatrix[i]) act += e.value * x[e.index];
      const int s = w.ctx.lp->rowSense[i];
      red = row_holds(act, s == MPRE_SENSE_L ? 'L' : s == MPRE_SENSE_G ? 'G' : 'E', w.ctx.rhs[i]);
    }
    if (orig != red && ++differ <= 3) {
      std::string p;
      for (int v : x) p += std::to_string(v) + " ";
      ADD_FAILURE() << "point " << p << (orig ? "lost" : "gained");
    }
    int j = 0;
    while (j < n && x[j] == static_cast<int>(lp.u[j])) x[j] = static_cast<int>(lp.l[j]), ++j;
    if (j == n) break;
    ++x[j];
  }
}

}  // namespace

// Set row r (row 0) that the side x_j = 1 sets to 0, merged with two set rows of x_j
// (rows 1 and 2) that hold its literals between them.  Columns x1..x5, x_j.
TEST(UnitMipProbeSetRows, SetRowMergedIntoSetRowsOfTheProbedColumn) {
  const struct {
    const char *name;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    int removed;
    int grown;                      // the row that took r's literals (-1: none)
    std::vector<double> grownRow;   // that row afterwards
  } cases[] = {
      // q* = {x_j, x1, x2, x3, x5}, q2 = {x_j, x4, x5}: q2 lies in r and q*, and takes x1..x3.
      {"into the row inside r and q*",
       {{1, 1, 1, 1, 0, 0}, {1, 1, 1, 0, 1, 1}, {0, 0, 0, 1, 1, 1}}, {1, 1, 1}, 1, 2, {1, 1, 1, 1, 1, 1}},
      // q* = {x_j, x1, x2}, q2 = {x_j, x3, x5} holds q* outside r: q* takes x3.
      {"into the best row", {{1, 1, 1, 0, 0, 0}, {1, 1, 0, 0, 0, 1}, {0, 0, 1, 0, 1, 1}}, {1, 1, 1}, 1, 1,
       {1, 1, 1, 0, 0, 1}},
      // A complemented literal 1 - x3 in all three rows.
      {"with a complemented literal", {{1, 1, -1, 0, 0, 0}, {1, 1, 0, 0, 0, 1}, {0, 0, -1, 0, 1, 1}}, {0, 1, 0}, 1,
       1, {1, 1, -1, 0, 0, 1}},
      // q2 misses x4: r is not held by the two rows.
      {"a literal in neither row", {{1, 1, 1, 1, 0, 0}, {1, 1, 1, 0, 1, 1}, {0, 0, 0, 0, 1, 1}}, {1, 1, 1}, 0, -1,
       {}},
      // q2 has x3 with the other sign.
      {"a literal of the other sign", {{1, 1, 1, 0, 0, 0}, {1, 1, 0, 0, 0, 1}, {0, 0, -1, 0, 1, 1}}, {1, 1, 0}, 0,
       -1, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const kxtest::DenseLp lp = make({0, 0, 0, 0, 0, 0}, c.a, c.b, "LLL", {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1});
    Work w(lp, "IIIIII");
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    // The side x_j = 1 with r's literals at 0.
    mpre_set_lb(&w.ctx, 5, 1);
    for (int k = 0; k < 5; ++k)
      if (c.a[0][k] > 0) mpre_set_ub(&w.ctx, k, 0);
      else if (c.a[0][k] < 0) mpre_set_lb(&w.ctx, k, 1);
    EXPECT_EQ(mprb_set_row_contained(S, 0, 5), c.removed);
    EXPECT_EQ(mpre_row_removed(&w.ctx, 0), c.removed == 1);
    if (c.grown >= 0) {
      for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, c.grown, k), c.grownRow[k]) << k;
    }
    for (int v : S.setMark) EXPECT_EQ(v, 0);
    for (int k = 0; k < 6; ++k) mpre_set_lb(&w.ctx, k, 0), mpre_set_ub(&w.ctx, k, 1);
    expect_same_points(lp, w);
  }
}

// Row r (row 0) over y (integer on [0, 3], column 0), binaries b1, b2 (columns 1, 2) and
// without x_j (column 3); row 1 makes the side fix y at 0, row 2 is the set row of x_j.
TEST(UnitMipProbeSetRows, VariableBoundRewriteThroughASetRowOfTheProbedBinary) {
  const struct {
    const char *name;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *senses;
    int upSide;
    int result;
    std::vector<double> row0;  // row 0 afterwards
    double rhs0;
  } cases[] = {
      // x_j = 0 forces y = 0: y + 2 b1 + 2 b2 <= 2 becomes y - 2 x_j <= 0.
      {"down side", {{1, 2, 2, 0}, {1, 0, 0, -3}, {0, 1, 1, 1}}, {2, 0, 1}, "LLL", 0, 2, {1, 0, 0, -2}, 0},
      // The same written as 'G'.
      {"down side, 'G' row", {{-1, -2, -2, 0}, {1, 0, 0, -3}, {0, 1, 1, 1}}, {-2, 0, 1}, "GLL", 0, 2,
       {-1, 0, 0, 2}, 0},
      // x_j = 1 forces y = 0 and the set row is 1 - x_j + b1 + b2 <= 1: y + 2 x_j <= 2.
      {"up side", {{1, 2, 2, 0}, {1, 0, 0, 3}, {0, 1, 1, -1}}, {2, 3, 0}, "LLL", 1, 2, {1, 0, 0, 2}, 2},
      // b2 enters as 1 - b2: y + 2 b1 - 2 b2 <= 0 reads y + 2 b1 + 2 (1 - b2) <= 2.
      {"complemented binary", {{1, 2, -2, 0}, {1, 0, 0, -3}, {0, 1, -1, 1}}, {0, 0, 0}, "LLL", 0, 2,
       {1, 0, 0, -2}, 0},
      // b1 does not fit alone with y at 0 (the side has not fixed it): dropping b1 would
      // admit x_j = 0, b1 = 1.
      {"a binary that does not fit alone", {{1, 3, 2, 0}, {1, 0, 0, -3}, {0, 1, 1, 1}}, {2, 0, 1}, "LLL", 0, 0,
       {1, 3, 2, 0}, 2},
      // The set row of x_j lacks b2.
      {"no set row holds the binaries", {{1, 2, 2, 0}, {1, 0, 0, -3}, {0, 1, 0, 1}}, {2, 0, 1}, "LLL", 0, 0,
       {1, 2, 2, 0}, 2},
      // x_j's literal in the set row is the one that is 1 on the side.
      {"set row of the other literal", {{1, 2, 2, 0}, {1, 0, 0, -3}, {0, 1, 1, -1}}, {2, 0, 0}, "LLL", 0, 0,
       {1, 2, 2, 0}, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const kxtest::DenseLp lp = make({0, 0, 0, 0}, c.a, c.b, c.senses, {0, 0, 0, 0}, {3, 1, 1, 1});
    Work w(lp, "IIII");
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    w.ctx.lp->rowClass[0] = ROWCLASS_MIXED;
    // The side: x_j at its value, y at 0.
    const double v = c.upSide ? 1.0 : 0.0;
    mpre_set_lb(&w.ctx, 3, v), mpre_set_ub(&w.ctx, 3, v);
    mpre_set_ub(&w.ctx, 0, 0);
    EXPECT_EQ(mprb_vub_rewrite(S, 0, 3, c.upSide), c.result);
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 0, k), c.row0[k]) << k;
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], c.rhs0);
    for (int v2 : S.setMark) EXPECT_EQ(v2, 0);
    mpre_set_lb(&w.ctx, 3, 0), mpre_set_ub(&w.ctx, 3, 1), mpre_set_ub(&w.ctx, 0, 3);
    expect_same_points(lp, w);
  }
}

// Set rows of x_j (column 0) over x1..x3 (columns 1..3); `changed` lists the rows that
// gained an entry of x_j.
TEST(UnitMipProbeSetRows, SetRowDominationAfterNewEntries) {
  const struct {
    const char *name;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *senses;
    std::vector<int> changed;
    int result;
    std::vector<int> gone;      // rows removed
    std::vector<int> fixedCols; // columns fixed
    int grown;                  // a row extended (-1: none)
    std::vector<double> grownRow;
  } cases[] = {
      {"changed row held by another", {{1, 1, 0, 0}, {1, 1, 1, 0}}, {1, 1}, "LL", {0}, 1, {0}, {}, -1, {}},
      {"another row held by the changed one", {{1, 1, 1, 0}, {1, 1, 0, 0}}, {1, 1}, "LL", {0}, 1, {1}, {}, -1, {}},
      // x_j + x1 = 1 inside x_j + x1 + x2 <= 1: x2 = 0 and the larger row goes.
      {"held equality", {{1, 1, 0, 0}, {1, 1, 1, 0}}, {1, 1}, "EL", {0}, 1, {1}, {2}, -1, {}},
      // q = {x_j, x1, x2}, r = {x_j, x1, x3} and x3 + x2 <= 1: r takes x2 and holds q.
      {"pair extended through a third row", {{1, 1, 1, 0}, {1, 1, 0, 1}, {0, 0, 1, 1}}, {1, 1, 1}, "LLL", {1}, 1,
       {0}, {}, 1, {1, 1, 1, 1}},
      // x3 <= x1 and x_j + x1 + x3 <= 1: x3 = 1 would need x1 = 1 and x1 = 0.
      {"odd column fixed", {{1, 1, 1, 0}, {1, 1, 0, 1}, {0, -1, 0, 1}}, {1, 1, 0}, "LLL", {1}, 1, {}, {3}, -1, {}},
      // x3 <= x2: x3 = 1 gives x2 = 1, and q keeps x_j and x1 at 0, so r holds.
      {"row held through a third row", {{1, 1, 1, 0}, {1, 1, 0, 1}, {0, 0, -1, 1}}, {1, 1, 0}, "LLL", {1}, 1, {1}, {},
       -1, {}},
      {"nothing changed", {{1, 1, 0, 0}, {1, 1, 1, 0}}, {1, 1}, "LL", {}, 0, {}, {}, -1, {}},
      {"no third row", {{1, 1, 1, 0}, {1, 0, 0, 1}}, {1, 1}, "LL", {1}, 0, {}, {}, -1, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const kxtest::DenseLp lp = make({0, 0, 0, 0}, c.a, c.b, c.senses, {0, 0, 0, 0}, {1, 1, 1, 1});
    Work w(lp, "IIII");
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    for (int r : c.changed) mprb_note_set_changed(S, r);
    EXPECT_EQ(mprb_set_row_domination(S, 0), c.result);
    for (int i = 0; i < w.ctx.m; ++i)
      EXPECT_EQ(mpre_row_removed(&w.ctx, i), std::find(c.gone.begin(), c.gone.end(), i) != c.gone.end()) << i;
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(w.ctx.colCount[k] < 0, std::find(c.fixedCols.begin(), c.fixedCols.end(), k) != c.fixedCols.end())
          << k;
    if (c.grown >= 0) {
      for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, c.grown, k), c.grownRow[k]) << k;
    }
    for (int v : S.setMark) EXPECT_EQ(v, 0);
    for (unsigned char f : S.setChanged) EXPECT_EQ(f, 0);
    expect_same_points(lp, w);
  }
}

// A column with an int bound outside {0, 1} is left alone.
TEST(UnitMipProbeSetRows, DominationLeavesAGeneralIntegerAlone) {
  const kxtest::DenseLp lp = make({0, 0, 0}, {{1, 1, 0}, {1, 1, 1}}, {1, 1}, "LL", {0, 0, 0}, {2, 1, 1});
  Work w(lp, "III");
  ProbeState S;
  mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
  mprb_note_set_changed(S, 0);
  EXPECT_EQ(mprb_set_row_domination(S, 0), 0);
  EXPECT_FALSE(mpre_row_removed(&w.ctx, 0));
  EXPECT_FALSE(mpre_row_removed(&w.ctx, 1));
}

// Large set rows of x_j (column 0): the literals they keep at 0 join x_j's implications,
// and a column that both values of x_j give the same value is fixed for good.
TEST(UnitMipProbeSetRows, LargeSetRowsOfTheProbedBinary) {
  struct Case {
    const char *name;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    std::vector<std::pair<int, unsigned char>> marks;  // implications from the probe
    int result;
    std::vector<std::pair<int, double>> fixedAt;
    std::vector<std::pair<int, unsigned char>> marksAfter;
  };
  const int n = 103;
  auto row = [&](int j, int from, int to, std::vector<std::pair<int, double>> more) {
    std::vector<double> r(n, 0.0);
    r[0] = j;
    for (int k = from; k <= to; ++k) r[k] = 1;
    for (auto &m : more) r[m.first] = m.second;
    return r;
  };
  const Case cases[] = {
      // x_j + x1 + ... + x51 - x52 <= 0: x_j = 1 keeps x1..x51 at 0 and x52 at 1.
      {"one row", {row(1, 1, 51, {{52, -1}})}, {0}, {{1, 8}, {2, 16}, {52, 16}}, 1, {{1, 0.0}, {52, 1.0}},
       {{2, 16 | 2}, {3, 2}}},
      // x1 in x_j + x1 + x3..x52 <= 1 and in 1 - x_j + x1 + x53..x102 <= 1.
      {"two rows of both literals", {row(1, 3, 52, {{1, 1}}), row(-1, 53, 102, {{1, 1}})}, {1, 0}, {}, 1,
       {{1, 0.0}}, {{3, 2}, {53, 8}}},
      {"a short row", {row(1, 1, 40, {})}, {1}, {{1, 8}}, 0, {}, {{1, 8}, {2, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Work w(make(std::vector<double>(n, 0.0), c.a, c.b, std::string(c.a.size(), 'L').c_str(),
                std::vector<double>(n, 0.0), std::vector<double>(n, 1.0)),
           std::string(n, 'I').c_str());
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    for (auto &m : c.marks) S.implList.push_back(m.first), S.implMark[m.first] = m.second;
    // The step needs some implication of the probe.
    if (S.implList.empty()) S.implList.push_back(102), S.implMark[102] = 16;
    EXPECT_EQ(mprb_large_set_rows(S, 0), c.result);
    for (int k = 1; k < n; ++k) {
      bool fixed = false;
      for (auto &f : c.fixedAt)
        if (f.first == k) {
          fixed = true;
          EXPECT_EQ(w.ctx.colCount[k], -1) << k;
          EXPECT_EQ(w.ctx.lb[k], f.second) << k;
        }
      if (!fixed) {
        EXPECT_GE(w.ctx.colCount[k], 0) << k;
      }
    }
    for (auto &m : c.marksAfter) EXPECT_EQ(S.implMark[m.first], m.second) << m.first;
  }
}

// Set rows of x_j (column 0) over x1, x2 (columns 1, 2) that the probe's fixings left
// forcing; row 1 (and row 2) fix columns in the loaded model as the probe did.
TEST(UnitMipProbeSetRows, ForcingSetRowsOfTheProbedBinary) {
  const struct {
    const char *name;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *senses;
    std::vector<std::pair<int, double>> fixFirst;  // fixings before the step
    int result;
    std::vector<std::pair<int, double>> fixedAt;   // fixings by the step
  } cases[] = {
      // x_j = 1 leaves x1 + x2 <= 0: both at 0.
      {"packing row", {{1, 1, 1}, {1, 0, 0}}, {1, 1}, "LG", {{0, 1}}, 1, {{1, 0}, {2, 0}}},
      // x_j + x1 + (1 - x2) <= 1 with x_j = 1: x1 = 0, x2 = 1.
      {"complemented literal", {{1, 1, -1}, {1, 0, 0}}, {0, 1}, "LG", {{0, 1}}, 1, {{1, 0}, {2, 1}}},
      // The same row written as 'G': -x_j - x1 - x2 >= -1.
      {"'G' row", {{-1, -1, -1}, {1, 0, 0}}, {-1, 1}, "GG", {{0, 1}}, 1, {{1, 0}, {2, 0}}},
      // x_j + x1 + x2 = 1 with x_j = 0 is no forcing row; with x_j = 1 it is.
      {"equality", {{1, 1, 1}, {1, 0, 0}}, {1, 1}, "EG", {{0, 1}}, 1, {{1, 0}, {2, 0}}},
      {"equality left open", {{1, 1, 1}, {1, 0, 0}}, {1, 0}, "EL", {{0, 0}}, 0, {}},
      {"x_j open", {{1, 1, 1}}, {1}, "L", {}, 0, {}},
      // x_j = 1 and x1 = 1 in x_j + x1 + x2 <= 1: no point is left.
      {"infeasible", {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}}, {1, 1, 1}, "LGG", {{0, 1}, {1, 1}}, -1, {{2, 0}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const kxtest::DenseLp lp = make({0, 0, 0}, c.a, c.b, c.senses, {0, 0, 0}, {1, 1, 1});
    Work w(lp, "III");
    ASSERT_EQ(mpretest::refreshed(w), 0);
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    for (auto &f : c.fixFirst) {
      if (f.second > 0) mpre_set_lb(&w.ctx, f.first, 1.0);
      else mpre_set_ub(&w.ctx, f.first, 0.0);
      S.savedLb[f.first] = S.savedUb[f.first] = f.second;
      ASSERT_EQ(pre_fix_col_value(&w.ctx, &w.rec, f.first, &w.counts), 1);
    }
    EXPECT_EQ(mprb_forcing_set_row(S, 0), c.result);
    if (c.result < 0) continue;
    EXPECT_EQ(mpre_row_removed(&w.ctx, 0), c.result == 1);
    for (auto &f : c.fixedAt) {
      EXPECT_LT(w.ctx.colCount[f.first], 0) << f.first;
      EXPECT_EQ(w.ctx.lb[f.first], f.second) << f.first;
    }
    if (c.fixedAt.empty()) {
      for (int k = 1; k < 3; ++k) EXPECT_GE(w.ctx.colCount[k], 0) << k;
    }
    expect_same_points(lp, w);
  }
}

// Set rows without x_j (column 0) whose literals the implications of x_j's probe set to
// 0 at one value of x_j: removed when a set row of x_j holds them, lifted (taking x_j's
// literal that is 1 at that value) when fill-in is allowed or a row of x_j they then
// hold is removed for them, and rows "units <= |B| (1 - l_y)" that take x_j with the set
// row of x_j and y.  Columns x_j, x1, x2, x3 (or y).
TEST(UnitMipProbeSetRows, SetRowsLiftedByTheProbedBinary) {
  const struct {
    const char *name;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *senses;
    std::vector<std::pair<int, unsigned char>> marks;
    int allowFill, class6;
    int result;
    std::vector<int> gone;
    int changedRow;             // the row lifted (-1: none)
    std::vector<double> after;  // its coefficients afterwards, then its right-hand side
  } cases[] = {
      // x1 + x2 <= 1 inside x_j + x1 + x2 + x3 <= 1: it goes.
      {"held by a set row of x_j", {{0, 1, 1, 0}, {1, 1, 1, 1}}, {1, 1}, "LL", {{1, 2}, {2, 2}}, 1, 1, 1, {0}, -1,
       {}},
      // Without fill-in the lift needs rows of x_j that it holds: x_j + x1 <= 1 and
      // x_j + x2 <= 1 go.
      {"no fill-in, rows of x_j removed", {{0, 1, 1, 0}, {1, 1, 0, 0}, {1, 0, 1, 0}}, {1, 1, 1}, "LLL",
       {{1, 2}, {2, 2}}, 0, 1, 1, {1, 2}, 0, {1, 1, 1, 0, 1}},
      {"no fill-in, nothing removed", {{0, 1, 1, 0}, {1, 1, 0, 1}, {1, 0, 1, 1}}, {1, 1, 1}, "LLL", {{1, 2}, {2, 2}},
       0, 1, 0, {}, -1, {}},
      {"with fill-in", {{0, 1, 1, 0}, {1, 1, 0, 1}, {1, 0, 1, 1}}, {1, 1, 1}, "LLL", {{1, 2}, {2, 2}}, 1, 1, 1, {}, 0,
       {1, 1, 1, 0, 1}},
      // x1 + x2 + 2y <= 2 and x_j + y <= 1: x1 + x2 + 3y + x_j <= 3.
      {"bound row", {{0, 1, 1, 2}, {1, 0, 0, 1}}, {2, 1}, "LL", {{3, 2}}, 1, 1, 1, {1}, 0, {1, 1, 1, 3, 3}},
      // y - x_j <= 0 (x_j = 0 keeps y at 0): x1 + x2 + 3y - x_j <= 2.
      {"bound row, 1 - x_j", {{0, 1, 1, 2}, {-1, 0, 0, 1}}, {2, 0}, "LL", {{3, 8}}, 1, 1, 1, {1}, 0,
       {-1, 1, 1, 3, 2}},
      // x1 + x2 <= 2 y and x_j <= y: x1 + x2 - 3y + x_j <= 0.
      {"bound row on 1 - y", {{0, 1, 1, -2}, {1, 0, 0, -1}}, {0, 0}, "LL", {{3, 4}}, 1, 1, 1, {1}, 0,
       {1, 1, 1, -3, 0}},
      {"bound rows switched off", {{0, 1, 1, 2}, {1, 0, 0, 1}}, {2, 1}, "LL", {{3, 2}}, 1, 0, 0, {}, -1, {}},
      // Three unit literals under 2y: y = 0 does not leave them free.
      {"more units than the bound", {{0, 1, 1, 2, 1}, {1, 0, 0, 1, 0}}, {2, 1}, "LL", {{3, 2}}, 1, 1, 0, {}, -1, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.a[0].size());
    const kxtest::DenseLp lp =
        make(std::vector<double>(n, 0.0), c.a, c.b, c.senses, std::vector<double>(n, 0.0), std::vector<double>(n, 1.0));
    Work w(lp, std::string(n, 'I').c_str());
    ASSERT_EQ(mpretest::refreshed(w), 0);
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    S.allowFill = c.allowFill, S.class6 = c.class6;
    for (auto &m : c.marks) S.implList.push_back(m.first), S.implMark[m.first] = m.second;
    EXPECT_EQ(mprb_lift_set_rows(S, 0) > 0, c.result == 1);
    for (int i = 0; i < w.ctx.m; ++i)
      EXPECT_EQ(mpre_row_removed(&w.ctx, i), std::find(c.gone.begin(), c.gone.end(), i) != c.gone.end()) << i;
    if (c.changedRow >= 0) {
      for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, c.changedRow, k), c.after[k]) << k;
      EXPECT_DOUBLE_EQ(w.ctx.rhs[c.changedRow], c.after[4]);
    } else {
      EXPECT_EQ(mpre_coef(&w.ctx, 0, 0), 0.0);
    }
    for (int v : S.rowMark) EXPECT_EQ(v, 0);
    for (int v : S.setMark) EXPECT_EQ(v, 0);
    expect_same_points(lp, w);
  }
}

// Rows of a column k (column 1) that the side x_j = `side` of the probe of x_j (column
// 0) fixes at 0, with a binary c (column 2) that a side fixes too (its implication
// marks) and switched columns y1, y2 (columns 3, 4): rows that follow from a row that
// stays and the set row of the implication go, become that set row or lose k, and k
// joins a switch row of x_j (with the level bit of that step).
TEST(UnitMipProbeSetRows, RowsOfAColumnTheSideFixesAtZero) {
  const struct {
    const char *name;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *senses;
    std::vector<double> u;  // upper bounds (lower bounds 0, all integer)
    int side;
    unsigned char markC;
    int level;
    int staleClass;         // row 0 classed as a tight switch row (-1: as classified)
    int result;
    std::vector<int> gone;
    int changedRow;
    std::vector<double> after;  // its coefficients, then its right-hand side
  } cases[] = {
      // k + 3c <= 3, and x_j = 1 fixes c at 0 through x_j + c <= 1, and k - 3 x_j <= 0:
      // the row of k and c follows from the other two and goes.
      {"row of k and c removed", {{0, 1, 3}, {1, 0, 1}, {-3, 1, 0}}, {3, 1, 0}, "LLL", {1, 3, 1}, 0, 2, 0, -1, 1, {0},
       -1, {}},
      // The implication comes from 2 x_j + 2c <= 3: the row becomes x_j + c <= 1.
      {"row of k and c becomes the set row", {{0, 1, 3}, {2, 0, 2}, {-3, 1, 0}}, {3, 3, 0}, "LLL", {1, 3, 1}, 0, 2, 0,
       -1, 2, {}, 0, {1, 0, 1, 1}},
      // 2k + 3c <= 3 keeps k <= 1 at c = 0: it says more than the other rows.
      {"row of k and c bounds k", {{0, 2, 3}, {1, 0, 1}, {-3, 1, 0}}, {3, 1, 0}, "LLL", {1, 3, 1}, 0, 2, 0, -1, 0, {},
       -1, {}},
      // k - 3c <= 0 and x_j = 0 fixes c at 0 through c - x_j <= 0: k - 3 x_j <= 0 goes.
      {"row of k and x_j removed", {{0, 1, -3}, {-1, 0, 1}, {-3, 1, 0}}, {0, 0, 0}, "LLL", {1, 3, 1}, 0, 8, 0, -1, 1,
       {2}, -1, {}},
      // Through 2c - 2 x_j <= 1 instead: k - 3 x_j <= 0 becomes c - x_j <= 0.
      {"row of k and x_j becomes the set row", {{0, 1, -3}, {-2, 0, 2}, {-3, 1, 0}}, {0, 1, 0}, "LLL", {1, 3, 1}, 0, 8,
       0, -1, 2, {}, 2, {-1, 0, 1, 0}},
      // k + y1 - 4 x_j <= 0 (k, y1 on [0, 2]): k leaves it, y1 - 2 x_j <= 0.
      {"k folded out of a switch row", {{0, 1, -2, 0}, {-1, 0, 1, 0}, {-4, 1, 0, 1}}, {0, 0, 0}, "LLL", {1, 2, 1, 2}, 0,
       8, 0, -1, 2, {}, 2, {-2, 0, 0, 1, 0}},
      // x_j = 0 keeps c and so k at 0; y1 + y2 - 4 x_j <= 0 takes k: y1 + y2 + k - 6 x_j <= 0.
      {"k linked into a switch row of x_j", {{-4, 0, 0, 1, 1}, {0, 1, -2, 0, 0}, {-1, 0, 1, 0, 0}, {0, 1, 0, 1, 0}},
       {0, 0, 0, 4}, "LLLL", {1, 2, 1, 2, 2}, 0, 0, MIP_PRE_SP3, -1, 2, {}, 0, {-6, 1, 0, 1, 1, 0}},
      {"linking needs its level bit", {{-4, 0, 0, 1, 1}, {0, 1, -2, 0, 0}, {-1, 0, 1, 0, 0}, {0, 1, 0, 1, 0}},
       {0, 0, 0, 4}, "LLLL", {1, 2, 1, 2, 2}, 0, 0, 0, -1, 0, {}, -1, {}},
      // The up side: y1 + y2 + 4 x_j <= 4 and x_j = 1 keeps k at 0 (k <= 2c, c + x_j <= 1).
      {"linking on the up side", {{4, 0, 0, 1, 1}, {0, 1, -2, 0, 0}, {1, 0, 1, 0, 0}, {0, 1, 0, 1, 0}}, {4, 0, 1, 4},
       "LLLL", {1, 2, 1, 2, 2}, 1, 0, MIP_PRE_SP3, -1, 2, {}, 0, {6, 1, 0, 1, 1, 6}},
      // y1 + y2 - 3 x_j <= 0 classed as a tight switch row, but y1 + y2 reaches 4: with k
      // and -5 x_j it would admit x_j = 1, y1 = y2 = 2.
      {"a switch row its columns overrun", {{-3, 0, 0, 1, 1}, {0, 1, -2, 0, 0}, {-1, 0, 1, 0, 0}, {0, 1, 0, 1, 0}},
       {0, 0, 0, 4}, "LLLL", {1, 2, 1, 2, 2}, 0, 0, MIP_PRE_SP3, ROWCLASS_SWITCH_TIGHT, 0, {}, -1, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.u.size());
    std::vector<std::vector<double>> a = c.a;
    for (auto &row : a) row.resize(static_cast<size_t>(n), 0.0);
    const kxtest::DenseLp lp = make(std::vector<double>(n, 0.0), a, c.b, c.senses, std::vector<double>(n, 0.0), c.u);
    Work w(lp, std::string(n, 'I').c_str());
    ASSERT_EQ(mpretest::refreshed(w), 0);
    if (c.staleClass >= 0) w.ctx.lp->rowClass[0] = static_cast<unsigned char>(c.staleClass);
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    S.level = c.level;
    if (c.markC) S.implList.push_back(2), S.implMark[2] = c.markC;
    EXPECT_EQ(mprb_apply_column_findings(S, 0, 1, 0.0, 0.0, c.side), c.result);
    mprb_clear_apply_marks(S);
    for (int i = 0; i < w.ctx.m; ++i)
      EXPECT_EQ(mpre_row_removed(&w.ctx, i), std::find(c.gone.begin(), c.gone.end(), i) != c.gone.end()) << i;
    if (c.changedRow >= 0) {
      for (int k = 0; k < n; ++k) EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, c.changedRow, k), c.after[k]) << k;
      EXPECT_DOUBLE_EQ(w.ctx.rhs[c.changedRow], c.after[n]);
    } else if (c.gone.empty()) {
      for (int i = 0; i < w.ctx.m; ++i)
        for (int k = 0; k < n; ++k) EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, i, k), a[i][k]) << i << " " << k;
    }
    for (unsigned char f : S.applyMark) EXPECT_EQ(f, 0);
    expect_same_points(lp, w);
  }
  // A side that leaves k open changes nothing.
  Work w(make({0, 0, 0}, {{0, 1, 3}, {1, 0, 1}, {-3, 1, 0}}, {3, 1, 0}, "LLL", {0, 0, 0}, {1, 3, 1}), "III");
  ASSERT_EQ(mpretest::refreshed(w), 0);
  ProbeState S;
  mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
  S.implList.push_back(2), S.implMark[2] = 2;
  EXPECT_EQ(mprb_apply_column_findings(S, 0, 1, 0.0, 2.0, 0), 0);
  EXPECT_FALSE(mpre_row_removed(&w.ctx, 0));
}

// The probe of x_0 itself: x_0 = 0 keeps h (column 3) and so k (column 2) at 0, and the
// switch row y1 + y2 - 4 x_0 <= 0 takes k.  Columns x_0, x_1, k, h, y1, y2.
TEST(UnitMipProbeSetRows, ProbeLinksAColumnIntoASwitchRow) {
  const kxtest::DenseLp lp =
      make({0, 0, -1, 0, -1, -1}, {{-2, 0, 0, 1, 0, 0}, {0, 0, 1, -2, 0, 0}, {0, -2, 1, 0, 0, 0}, {-4, 0, 0, 0, 1, 1}},
           {0, 0, 0, 0}, "LLLL", {0, 0, 0, 0, 0, 0}, {1, 1, 2, 2, 2, 2});
  for (int level : {MIP_PRE_PROBE | MIP_PRE_SP3, static_cast<int>(MIP_PRE_PROBE)}) {
    SCOPED_TRACE(level);
    Work w(lp, "IIIIII");
    ASSERT_EQ(mpretest::refreshed(w), 0);
    ProbeState S;
    mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
    S.level = level;
    EXPECT_GE(mprb_probe_one(S, 0, 0, 1, 1, 0, 1000), 0);
    const bool linked = level & MIP_PRE_SP3;
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 3, 2), linked ? 1.0 : 0.0);
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 3, 0), linked ? -6.0 : -4.0);
    expect_same_points(lp, w);
  }
  // A probe of x_1 first leaves no marks behind that keep the probe of x_0 from linking.
  Work w(lp, "IIIIII");
  ASSERT_EQ(mpretest::refreshed(w), 0);
  ProbeState S;
  mprb_state_init(S, &w.ctx, &w.counts, &w.rec);
  S.level = MIP_PRE_PROBE | MIP_PRE_SP3;
  EXPECT_GE(mprb_probe_one(S, 1, 0, 1, 1, 0, 1000), 0);
  for (unsigned char f : S.applyMark) EXPECT_EQ(f, 0);
  EXPECT_GE(mprb_probe_one(S, 0, 0, 1, 1, 0, 1000), 0);
  EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 3, 2), 1.0);
  EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 3, 0), -6.0);
  expect_same_points(lp, w);
}
